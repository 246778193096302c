#pragma once
// The registration form of the people responsible for the court delivery (Lumadex_CADASTRO):
// one row per entity and sequence naming the heads of the entity, the IT service company and
// its responsible person, who generated the data, the accountant and the internal control.
// It alternates between browse mode (Inserir, Alterar, Excluir) and edit mode (Confirmar,
// Cancelar); the people are picked with the person search.

#include <QDialog>

#include <array>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class TdmPAD;

namespace data {
class ClientDataSet;
class FieldBinding;
}
namespace pad { class GradePAD; }

class TFrmCadastro : public QDialog {
    Q_OBJECT
public:
    // cdsCadastro: the register's dataset; the PAD module's when not given.
    explicit TFrmCadastro(QWidget *parent = nullptr, data::ClientDataSet *cdsCadastro = nullptr);
    ~TFrmCadastro() override;

    QTabWidget *pgCadastro;
    QLineEdit *edEmpresa;
    QLineEdit *edNomeEmpresa;
    QPushButton *btnEntidade;
    QLineEdit *edSequencia;
    // The seven people in the form's order, each with its name and, where there is one, its
    // position, telephone or CRC.
    std::array<QLineEdit *, 7> edNomes{};
    std::array<QLineEdit *, 7> edComplementos{}; // null where the person has none
    std::array<QPushButton *, 7> btnPesq{};      // btnPesq1 .. btnPesq7
    QLineEdit *edObs30;
    QPlainTextEdit *mmObs;
    QTableView *gdCadastro;
    QPushButton *BtnInserir;
    QPushButton *BtnAlterar;
    QPushButton *BtnExcluir;
    QPushButton *BtnOk;     // "&Confirmar"
    QPushButton *BtnCancel; // "Cancela&r"
    QPushButton *BtnSair;   // "Sair (Esc)"

    void BtnInserirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnOkClick();
    void BtnCancelClick();
    void BtnSairClick();
    void btnEntidadeClick();
    void btnPesqClick(int pessoa); // 0 to 6
    void edEmpresaExit();

    // Edit mode (controls editable, Confirmar/Cancelar available).
    bool emEdicao() const { return emEdicao_; }
    data::ClientDataSet *dataset() const { return cds_; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc and the close button: "Sair (Esc)"

private:
    void FormShow();
    void modoNavegacao();
    void modoEdicao();
    void commitaEdicoes();
    void reabre();
    bool editando() const;

    data::ClientDataSet *cds_;
    pad::GradePAD *grade_ = nullptr;
    QList<data::FieldBinding *> bindings_;
    bool emEdicao_ = false;
    bool mostrado_ = false;
};

// cdsCadastro of the PAD module: "select * from Lumadex_CADASTRO" through dm.Conexao, with the
// names, positions and telephone of the entity and of the people as display columns.
data::ClientDataSet &cdsCadastroPAD(TdmPAD &modulo);
data::ClientDataSet &cdsCadastroPAD(); // of dmPAD
// Reads the entity and person lookup sets of the display columns again.
void recarregaPesquisasCadastro(data::ClientDataSet &cdsCadastro);
