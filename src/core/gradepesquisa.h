#pragma once
// What the lookup dialogs (entities, entity groups, suppliers) share.

#include <QString>

#include <memory>

class QLabel;
class QTableView;
class QWidget;

namespace data {
class ClientDataSet;
class DataSetModel;
class Provider;
} // namespace data

// The look and behaviour that the lookup grids share: read-only, whole rows selected, the current
// row following the dataset's, alternating row colours and the light blue of the selected row.
void ConfiguraGradePesquisa(QTableView *grade, data::DataSetModel *modelo);
// A provider on the current year's connection (connecting it when needed).
std::unique_ptr<data::Provider> ProvedorConexao();
// The bold caption band at the top of a lookup, named pnlTitulo.
QLabel *TituloPesquisa(const QString &texto, QWidget *parent);
// Reopens the lookup's rows through a new provider on the current connection; the grid takes the
// focus.
void AbrePesquisa(data::ClientDataSet *cds, std::unique_ptr<data::Provider> &provedor, QTableView *grade);
