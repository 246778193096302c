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
