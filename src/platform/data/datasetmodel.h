#pragma once
// A table model over a client dataset, so a QTableView shows its rows and fields. The rows
// are the dataset's rows in their shown order (a record being inserted appears where it will
// go); with attachSelection() the view's current row and the dataset's current record follow
// each other. Editing a cell puts the dataset in edit state; moving to another row posts.

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class QItemSelectionModel;

namespace data {

class ClientDataSet;
class RecordView;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(ClientDataSet *dataset, QObject *parent = nullptr);

    ClientDataSet *dataset() const { return ds_; }
    // The fields shown, in order; empty: every field.
    void setColumns(const QStringList &fieldNames);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    int fieldIndexOfColumn(int column) const;
    void attachSelection(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void reset();
    void onStateChanged();
    void onRowChanged(int row);
    void onCurrentChanged();
    void onViewRowChanged(const QModelIndex &current);
    void selectCurrent();
    int currentRow() const;
    RecordView rowView(int row) const;

    QPointer<ClientDataSet> ds_;
    QPointer<QItemSelectionModel> selection_;
    QStringList names_;
    std::vector<int> columns_;
    bool readOnly_ = false;
    bool inserting_ = false;
    bool syncing_ = false;
};

} // namespace data
