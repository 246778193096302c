#pragma once
// The parameters form: the one row of Lumadex_PARAM (account form of the cash file, budget unit
// tied to the allocation, rubric mask, first LicitaCon year, municipality, contract number,
// import mode of the auxiliary files, default output folder). It holds the row in edit mode
// from its creation to its closing; "&Confirmar" saves it in a transaction of its own.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmPAD;

namespace data {
class ClientDataSet;
class FieldBinding;
}

class TFrmParametros : public QDialog {
    Q_OBJECT
public:
    // cdsParam: the parameter dataset; the PAD module's when not given.
    explicit TFrmParametros(QWidget *parent = nullptr, data::ClientDataSet *cdsParam = nullptr);
    ~TFrmParametros() override;

    QComboBox *CTA_DISPDBComboBox;
    QComboBox *CAD_RELAC_FICHADBComboBox;
    QLineEdit *edMascOrcamentaria;
    QLineEdit *LICANODBEdit;
    QLineEdit *MUNICIPIODBEdit;
    QComboBox *CONTRATO_PADDBComboBox;
    QComboBox *DBComboBox1;
    QToolButton *SpeedButtonAjudaArqAux;
    QLineEdit *PATH_ARQUIVO_EXEC_UGDBEdit;
    QToolButton *btnAbrir;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    void BtnOkClick();
    void BtnCancelClick();
    void btnAbrirClick();
    void SpeedButtonAjudaArqAuxClick();

    data::ClientDataSet *dataset() const { return cds_; }

protected:
    void reject() override; // Esc and the window's close button cancel like "Cancela&r"

private:
    void FormCreate();
    void commitaEdicoes();

    data::ClientDataSet *cds_;
    QList<data::FieldBinding *> bindings_;
};

// cdsParam of the PAD module: "select * from Lumadex_PARAM" through dm.Conexao.
data::ClientDataSet &cdsParamPAD(TdmPAD &modulo);
data::ClientDataSet &cdsParamPAD(); // of dmPAD

// The help text of the two import modes of the auxiliary files, shown as information.
void AjudaImportaArqAuxiliar();
