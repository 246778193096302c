#pragma once
// The SIAPC/PAD export window: month, period and folders, entity or entity group, the checklist
// of the 27 files, the status list and error tab that the run fills, and seven tabs on which the
// register working tables of the chosen entity or group are edited. The run itself belongs to
// the PAD module; this window is its view (IPadRunView).

#include "pad/padrunview.h"

#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEvDateEdit;

namespace data { class FieldBinding; }
namespace pad { class GradePAD; enum class Tabela; }

class TfrmGeraArquivoTXT : public QWidget, public IPadRunView {
    Q_OBJECT
public:
    explicit TfrmGeraArquivoTXT(QWidget *parent = nullptr);
    ~TfrmGeraArquivoTXT() override;

    // ---- fields --------------------------------------------------------------------------------
    QString CAM_USR;                 // the user's application-data folder, with its separator
    QString CaminhoPadraodoArquivo;  // Lumadex_PARAM.PATH_ARQUIVO_EXEC_UG
    QString FORMA_IMPORTA_ARQAUX;    // Lumadex_PARAM.FORMA_IMPORTA_ARQAUX
    QString Chamou;                  // "Abertura" while the mode key of an activation is handled
    QVariant vRetorno;               // the last counts of the working tables

    // ---- components ----------------------------------------------------------------------------
    QLabel *pTitulo;
    QComboBox *CboMesSIAPC;
    TEvDateEdit *edIni;
    TEvDateEdit *edFim;
    QLineEdit *edCaminho;
    QToolButton *btnAbrir;
    QComboBox *cbGeraPadPor;
    QGroupBox *PAINELEMPRESA;
    QLineEdit *edEmpresa;
    QToolButton *btnEntidade;
    QLabel *lblNome;
    QGroupBox *PAINELGRUPO;
    QLineEdit *edgrupo;
    QToolButton *spGrupo;
    QLabel *LBLGRUPO;
    QGroupBox *gbArqAnt;
    QLineEdit *edCaminhoAnt;
    QToolButton *btnAbrirAnt;
    QProgressBar *gParte;
    QProgressBar *GTodos;
    QLabel *lblStatus;
    QPushButton *btnVisualizar;
    QPushButton *btnGeraArq;
    QPushButton *btnCarregarArquivoBMOVANT;
    QPushButton *btnParar;
    QPushButton *btnArqAuxAnt;
    QPushButton *btnCarregarArquivoAnoAnt;
    QGroupBox *GroupBoxArquivosAnt;
    QLabel *BREC_ANTLabel;
    QLabel *REC_ANTLabel;
    QLabel *BRUB_ANTLabel;
    QLabel *BVER_ANTLabel;
    QLabel *BVMOVANTLabel;
    QTabWidget *pgPrincipal;
    QWidget *tsGerador;
    QTreeWidget *lstStatus;
    QWidget *tsArquivo;
    QCheckBox *ckTodos;
    QListWidget *ckItens;
    QWidget *tsErro;
    QPlainTextEdit *mErro;
    // The state images of the status list: 0 invalid data, 1 written, 2 being written, 3 empty.
    std::array<QIcon, 4> imgStatus;

    // One register tab: its edit panel (named as the panel), grid, bar and panel buttons.
    struct Registro {
        pad::Tabela tabela;
        QString painel;          // "Função", "Orgão", ... (the edit panel's name)
        QWidget *aba = nullptr;  // tsFuncao ...
        QTableView *grade = nullptr; // dgFuncao ...
        QPushButton *incluir = nullptr, *alterar = nullptr, *excluir = nullptr;
        QWidget *painelEdicao = nullptr;
        QPushButton *confirmar = nullptr, *cancelar = nullptr; // RzBitBtn2 / RzBitBtn3 ...
        QLineEdit *edAno = nullptr, *edCodigo = nullptr, *edNome = nullptr;
        std::vector<QWidget *> extras; // the further edits and lists, in the panel's order
        pad::GradePAD *modelo = nullptr;
        std::vector<data::FieldBinding *> ligacoes;
    };
    // Function, organ, programme, project/activity, rubric, subfunction, budget unit.
    std::array<Registro, 7> registros;
    Registro &registro(const QString &painel);
    QComboBox *cbPROJINDENT = nullptr;
    QComboBox *cbRUBRTPNIVEL = nullptr;
    QComboBox *cbUNIINDENT = nullptr;

    // ---- public methods ------------------------------------------------------------------------
    bool VerificaPanelEdicao() const;
    void DesabilitaBotoes(const QString &Panel, bool Habilita);
    void FechaPanel(const QString &Panel);
    void MostrarQtdeRegistrosAnt();
    // A run is under way (between the click on "Gerar Arquivos" and its end).
    bool emExecucao() const { return rodando_; }
    // Where the per-user settings are kept (CAM_USR + LumadexPARAM.INI, in its letter case).
    QString arquivoIni() const;

    // ---- handlers ------------------------------------------------------------------------------
    void FormShow();
    void FormActivate();
    void FormKeyDown(int key);
    void CboMesSIAPCChange();
    void edEmpresaExit();
    void edgrupoExit();
    void btnEntidadeClick();
    void spGrupoClick();
    void btnAbrirClick();
    void btnAbrirAntClick();
    void btnGeraArqClick();
    void btnPararClick();
    void lstStatusDblClick();
    void ckTodosClick();
    void BtnIncluirClick(Registro &r);
    void BtnAlterarClick(Registro &r);
    void BtnExcluirClick(Registro &r);
    void ConfirmarClick(Registro &r);
    void CancelarClick(Registro &r);
    void tsRegistroShow(Registro &r);

    // ---- IPadRunView ---------------------------------------------------------------------------
    int geraPadPor() const override;
    QString empresa() const override;
    QString grupo() const override;
    int mes() const override;
    QDate dataInicial() const override;
    QDate dataFinal() const override;
    QString caminho() const override;
    void setCaminho(const QString &caminho) override;
    QString caminhoAnt() const override;
    void setCaminhoAnt(const QString &caminho) override;
    void focaCaminhoAnt() override;
    bool itemMarcado(int indice) const override;
    void limpaErros() override;
    void adicionaLinhaErro(const QString &linha) override;
    void mostraGerador() override;
    void mostraErros() override;
    void limpaStatus() override;
    int adicionaStatus(const QString &arquivo, int imagem) override;
    void focaStatus() override;
    void defineStatusImagem(int linha, int imagem) override;
    void defineStatusDetalhes(int linha, const QString &linhas, const QString &data, const QString &tamanho,
                              const QString &caminho) override;
    void defineRotulo(const QString &texto) override;
    void defineParteMaximo(int maximo) override;
    void definePartePosicao(int posicao) override;
    void avancaParte() override;
    void defineTodosMaximo(int maximo) override;
    void defineTodosPosicao(int posicao) override;
    void avancaTodos() override;
    void repinta() override;
    void setVisualizarVisivel(bool visivel) override;
    void setVisualizarHabilitado(bool habilitado) override;
    void setGeraArqHabilitado(bool habilitado) override;
    void setPararHabilitado(bool habilitado) override;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void montaTela();
    void montaRegistros();
    void montaRegistro(Registro &r);
    void mostraPainelGeraPor();
    void gravaIni();
    void abreRegistros();
    bool HabilitaArqAuxCadAnt();
    bool HabilitaArqAuxMovAnt();
    QList<int> GetQtdeRegistrosAnt();
    bool checaRegistro(Registro &r);
    void reabreRegistro(Registro &r);
    QTreeWidgetItem *linhaStatus(int linha) const;

    bool mostrado_ = false;
    bool rodando_ = false;
};

// The window while it exists.
extern TfrmGeraArquivoTXT *frmGeraArquivoTXT;
