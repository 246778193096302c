#pragma once
// The entity-group lookup: lists the groups of TABEMPGRUPO; after an Ok result the caller reads
// GRUPO and DESCRICAO of cdsLocGrupo's current row.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace data {
class ClientDataSet;
class DataSetModel;
class Provider;
} // namespace data

class TFLocalizaEmpGrupo : public QDialog {
    Q_OBJECT
public:
    explicit TFLocalizaEmpGrupo(QWidget *parent = nullptr);
    ~TFLocalizaEmpGrupo() override;

    data::ClientDataSet *cdsLocGrupo;
    QLabel *pnlTitulo;
    QTableView *DBGrid1;
    QPushButton *btnConfirmar;
    QPushButton *btnCancelar;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    std::unique_ptr<data::Provider> dspLocGrupo;
    data::DataSetModel *modelo_;
};
