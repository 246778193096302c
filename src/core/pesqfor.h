#pragma once
// The supplier and person search over DESFOR: by the words of a name and/or by a CPF or CNPJ;
// after an Ok result the caller reads CODIF of QueryFor's current row.

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace data {
class ClientDataSet;
class DataSetModel;
class Provider;
} // namespace data

class TFrmpesqFor : public QDialog {
    Q_OBJECT
public:
    explicit TFrmpesqFor(QWidget *parent = nullptr);
    ~TFrmpesqFor() override;

    data::ClientDataSet *QueryFor;
    QLabel *pnlTitulo;
    QLineEdit *ednome;
    QLineEdit *EDTCNPJ;
    QPushButton *btnProcurar;
    QTableView *DBGrid1;
    QPushButton *btnConfirmar;
    QPushButton *btnCancelar;
    QPushButton *btnIncluir;

    void btnProcurarClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void EDTCNPJEnter();
    // Checks the document when the focus leaves it; false (after the message) when it is not a
    // valid CPF or CNPJ.
    bool EDTCNPJExit();
    void DBGrid1TitleClick(int coluna);

    std::unique_ptr<data::Provider> dspFor;
    data::DataSetModel *modelo_;
    bool documentoRecusado_ = false;
};
