/*
 * Lays form titles, row colours and read-only whole-row selection over a dataset model. While
 * painting, the view asks headerData and data, which answer the roles they handle and pass the
 * rest to DataSetModel. instala joins the model to a view and the view's selection to the dataset.
 */
#include "pad/gradepad.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QTableView>

namespace pad {

GradePAD::GradePAD(data::ClientDataSet *dataset, const QStringList &campos, const QStringList &titulos,
                   bool coresAlternadas, QObject *parent)
    : data::DataSetModel(dataset, parent), titulos_(titulos), cores_(coresAlternadas)
{
    setColumns(campos);
    setReadOnly(true);
}

QVariant GradePAD::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Columns past the end of titulos_ get the base class's header, so the title list may be
    // shorter than the field list.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titulos_.size())
        return titulos_.at(section);
    return data::DataSetModel::headerData(section, orientation, role);
}

QVariant GradePAD::data(const QModelIndex &index, int role) const
{
    if (cores_ && index.isValid()) {
        // Record numbers count from 1: the first row is an odd record.
        if (role == Qt::BackgroundRole)
            return QBrush(index.row() % 2 == 0 ? QColor(226, 241, 241) : QColor(184, 220, 220));
        if (role == Qt::ForegroundRole) return QBrush(Qt::black);
    }
    return data::DataSetModel::data(index, role);
}

void GradePAD::instala(QTableView *view)
{
    view->setModel(this);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setVisible(false);
    // A selected cell is painted from the palette, not from BackgroundRole, so its colour is set
    // here.
    if (cores_) {
        QPalette p = view->palette();
        p.setColor(QPalette::Highlight, QColor(255, 184, 149));
        p.setColor(QPalette::HighlightedText, Qt::black);
        view->setPalette(p);
    }
    // Must follow setModel, which gives the view a new selection model.
    attachSelection(view->selectionModel());
}

} // namespace pad
