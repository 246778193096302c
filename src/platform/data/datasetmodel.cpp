/*
 * Keeps a Qt table and a dataset cursor in step in both directions. Dataset signals reset the
 * model, repaint a row or move the view's selection, and a row change in the view moves the
 * dataset's record. Model rows count from 0 and record numbers from 1, so the code converts at
 * each crossing. A pending insert adds one extra row, tracked by inserting_, and syncing_ stops
 * one side's move from echoing back through the other.
 */
#include "platform/data/datasetmodel.h"

#include "platform/data/clientdataset.h"
#include "platform/data/uierror.h"

#include <QItemSelectionModel>

namespace data {

DataSetModel::DataSetModel(ClientDataSet *dataset, QObject *parent) : QAbstractTableModel(parent), ds_(dataset)
{
    connect(ds_, &ClientDataSet::dataReset, this, &DataSetModel::reset);
    connect(ds_, &ClientDataSet::stateChanged, this, &DataSetModel::onStateChanged);
    connect(ds_, &ClientDataSet::rowChanged, this, &DataSetModel::onRowChanged);
    connect(ds_, &ClientDataSet::currentChanged, this, &DataSetModel::onCurrentChanged);
    // Must be set before setColumns(), because the reset it triggers makes views ask for
    // rowCount(), which depends on it.
    inserting_ = ds_->state() == DataSetState::Insert;
    setColumns({});
}

void DataSetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    names_ = fieldNames;
    columns_.clear();
    if (ds_) {
        if (names_.isEmpty()) {
            for (int i = 0; i < ds_->fieldCount(); ++i) columns_.push_back(i);
        } else {
            for (const QString &n : names_) {
                // Names the dataset does not have are skipped, so later columns move left. names_
                // keeps them, and they can appear after a later reset().
                const int i = ds_->fieldIndex(n);
                if (i >= 0) columns_.push_back(i);
            }
        }
    }
    endResetModel();
    selectCurrent();
}

int DataSetModel::fieldIndexOfColumn(int column) const
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge number.
    return column >= 0 && std::size_t(column) < columns_.size() ? columns_[std::size_t(column)] : -1;
}

void DataSetModel::reset()
{
    inserting_ = ds_ && ds_->state() == DataSetState::Insert;
    setColumns(names_); // fields come and go with open and close
}

void DataSetModel::onStateChanged()
{
    const bool inserting = ds_ && ds_->state() == DataSetState::Insert;
    // Entering or leaving insert changes the row count and needs a reset. Other changes, such as
    // browse to edit, do not, and a reset there would close the cell editor in the view.
    if (inserting != inserting_) reset();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !ds_ || !ds_->isActive()) return 0;
    return ds_->recordCount() + (inserting_ ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

int DataSetModel::currentRow() const
{
    if (!ds_ || !ds_->isActive()) return -1;
    return ds_->recNo() - 1;
}

// Maps a model row to a record while an insert is pending; recordAt(-1) is the record being
// inserted. With 3 records and recNo 2, row 0 is record 0, row 1 the new one, and rows 2 and 3 are
// records 1 and 2.
RecordView DataSetModel::rowView(int row) const
{
    if (inserting_) {
        const int at = ds_->recNo() - 1;
        if (row == at) return ds_->recordAt(-1);
        return ds_->recordAt(row > at ? row - 1 : row);
    }
    return ds_->recordAt(row);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !ds_ || !ds_->isActive() || index.row() >= rowCount()) return {};
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0) return {};
    const FieldDef &def = ds_->fieldDef(f);
    if (role == Qt::TextAlignmentRole) {
        switch (def.type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Bcd: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    try {
        return rowView(index.row()).field(f).asString();
    } catch (...) {
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const int f = fieldIndexOfColumn(section);
    return f < 0 || !ds_ ? QVariant() : QVariant(ds_->fieldDef(f).displayName());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int f = fieldIndexOfColumn(index.column());
    if (!readOnly_ && f >= 0 && ds_) {
        const FieldDef &d = ds_->fieldDef(f);
        if (!d.readOnly && d.kind != FieldKind::Calculated) fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !ds_ || readOnly_) return false;
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0) return false;
    try {
        // The move comes first, so that edit() and the new value apply to the edited cell's row.
        // If it is refused, nothing is written and the error is reported.
        if (index.row() != currentRow()) ds_->setRecNo(index.row() + 1);
        ds_->edit();
        ds_->field(f).setAsString(value.toString());
        return true;
    } catch (...) {
        reportUiError(std::current_exception());
        return false;
    }
}

void DataSetModel::onRowChanged(int row)
{
    if (row < 0 || row >= rowCount() || columns_.empty()) return;
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void DataSetModel::onCurrentChanged() { selectCurrent(); }

void DataSetModel::attachSelection(QItemSelectionModel *selection)
{
    if (selection_) disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    if (selection_)
        connect(selection_, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current, const QModelIndex &) { onViewRowChanged(current); });
    selectCurrent();
}

void DataSetModel::selectCurrent()
{
    if (!selection_ || syncing_) return;
    const int row = currentRow();
    // setCurrentIndex() emits currentRowChanged at once, which leads into onViewRowChanged(); the
    // flag makes that call return.
    syncing_ = true;
    if (row < 0 || row >= rowCount() || columns_.empty()) {
        selection_->clearCurrentIndex();
    } else if (selection_->currentIndex().row() != row) {
        // Keeps the view's column where possible: no current index gives -1 and so column 0, and
        // column 7 of a table with 5 columns becomes 4.
        const int col = std::max(0, selection_->currentIndex().column());
        selection_->setCurrentIndex(index(row, std::min(col, int(columns_.size()) - 1)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    syncing_ = false;
}

void DataSetModel::onViewRowChanged(const QModelIndex &current)
{
    if (syncing_ || !ds_ || !ds_->isActive() || !current.isValid()) return;
    if (current.row() == currentRow()) return;
    syncing_ = true;
    try {
        ds_->setRecNo(current.row() + 1);
    } catch (...) {
        // Cleared before selectCurrent(), which would otherwise return at once and leave the view
        // on the refused row.
        syncing_ = false;
        selectCurrent(); // the record stays where it was (a refused post, for one)
        reportUiError(std::current_exception());
        return;
    }
    syncing_ = false;
    // The currentChanged signal was ignored while the flag was set, so the view is aligned here
    // with the row the dataset actually ended on.
    selectCurrent();
}

} // namespace data
