#pragma once
// The entity lookup: lists the entities of TABEMPRESA; after an Ok result the caller reads
// EMPRESA and NOME of cdsLocEmpresa's current row.

#include <QDialog>

#include <memory>

class QPushButton;
class QTableView;

namespace data {
class ClientDataSet;
class DataSetModel;
class Provider;
} // namespace data

class TFrmPesquisaEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPesquisaEmpresa(QWidget *parent = nullptr);
    ~TFrmPesquisaEmpresa() override;

    data::ClientDataSet *cdsLocEmpresa;
    QTableView *gridpesquisa;
    QPushButton *btnOk;
    QPushButton *btnVoltar;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    std::unique_ptr<data::Provider> dspLocEmpresa;
    data::DataSetModel *modelo_;
};

// The look and behaviour that the lookup grids share: read-only, whole rows selected, the current
// row following the dataset's, alternating row colours and the light blue of the selected row.
void ConfiguraGradePesquisa(QTableView *grade, data::DataSetModel *modelo);
// A provider on the current year's connection (connecting it when needed).
std::unique_ptr<data::Provider> ProvedorConexao();
