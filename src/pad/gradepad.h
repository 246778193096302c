#pragma once
// The grids of the PAD forms: a dataset's rows with the column titles of the form, optionally
// in the alternating colours of the register grids (odd records 226/241/241, even records
// 184/220/220, the selected cell 255/184/149, text always black).

#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"

#include <QStringList>

class QTableView;

namespace pad {

class GradePAD : public data::DataSetModel {
    Q_OBJECT
public:
    GradePAD(data::ClientDataSet *dataset, const QStringList &campos, const QStringList &titulos,
             bool coresAlternadas, QObject *parent);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Puts the grid on the view, read-only, whole rows selected, the view's current row
    // following the dataset's current record.
    void instala(QTableView *view);

private:
    QStringList titulos_;
    bool cores_;
};

} // namespace pad
