/*
 * Builds the window that drives a SIAPC/PAD export and acts as the screen side of the run in
 * TdmPAD, which reads the choices and reports progress through the IPadRunView methods at the end.
 * montaTela creates the fixed controls, then montaRegistros adds one tab for each entry of the
 * definicoes table. On the first show FormShow loads year, settings and default folder before
 * FormActivate sets the import mode. Leaving the entity or group code opens the register tables,
 * and btnGeraArqClick checks, saves the settings and runs. rodando_ blocks closing, editing and a
 * second run meanwhile, and an open edit panel blocks the run.
 */
#include "pad/ugeraarquivotxt.h"
#include "platform/ui/validators.h"

#include "pad/gradepad.h"
#include "pad/padframe.h"
#include "pad/paditems.h"
#include "pad/pesquisaspad.h"
#include "pad/tabelastrabalho.h"
#include "pad/udmpad.h"
#include "pad/uparametros.h"

#include "controls/edateed.h"
#include "core/basedados.h"
#include "core/funcoes.h"
#include "core/principal.h"
#include "core/trataerrobanco.h"
#include "core/trataerros.h"
#include "core/uappexception.h"
#include "platform/data/clientdataset.h"
#include "platform/data/fieldbinding.h"
#include "platform/data/provider.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/text/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <functional>
#include <stdexcept>

// The constructor points this at the newest window. The destructor clears it only while it still
// holds that same window, so destroying an older one leaves a newer one registered.
TfrmGeraArquivoTXT *frmGeraArquivoTXT = nullptr;

namespace {

// Section name shared by two different files: the user's settings in kIni and the Vurm.ini next to
// the executable that lstStatusDblClick reads.
const QString kSecao = QStringLiteral("Lumadex");
const QString kIni = QStringLiteral("LumadexPARAM.INI");
const QString kEmEdicao = QStringLiteral("Existe(m) cadastro(s) auxiliar(es) em edição, verifique");
const QString kErroGravar = QStringLiteral("Erro ao Gravar o Regitro!!!");

// Turns the UTF-8 literals of the tables below into QString. Accented captions such as "Função"
// are stored as plain char pointers, so they must pass through here before they reach a widget.
QString s(const char *t) { return QString::fromUtf8(t); }

// Input turned to capitals as it is typed.
QValidator *soDigitos(QObject *pai, int maximo)
{
    // Accepts digits only, from none up to maximo. The lower bound of zero matters: QLineEdit
    // holds back editingFinished while its validator does not accept the text, so without it a
    // cleared code would never reach the exit handler that clears the name beside it.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maximo)), pai);
}

// The row of a typed code, read in a short read-only transaction of its own and handed to le;
// false when the text is no whole number or no row has it. Only the number reaches the query,
// and as a parameter.
bool leCodigo(const QString &sql, const QString &codigo, const std::function<void(fb::Statement &)> &le)
{
    const std::optional<int> numero = pad::codigoDigitado(codigo);
    // A missing data module gives the same answer as an unknown code, so the callers need one "not
    // found" path only.
    if (!numero || !dm) return false;
    fb::TransactionOptions o;
    o.readOnly = true;
    fb::Transaction tx(dm->Conexao->database(), o);
    fb::Statement st(tx);
    st.prepare(sql);
    // Parameters and columns are numbered from zero here: 0 is the only parameter, and asString(1)
    // in a callback is the second column of the select.
    st.setInt32(0, *numero);
    st.execute();
    const bool achou = st.fetch();
    // The callback runs while the cursor is still on the row and before the statement closes. It
    // must copy what it needs into the caller's variables and keep no reference to the statement.
    if (achou) le(st);
    st.close();
    tx.commit();
    return achou;
}

// The four state images of the status list.
QIcon imagemEstado(int estado)
{
    // The number is the index in imgStatus. The legend in montaTela picks its picture by the
    // integer value of pad::FileStatus, so the cases must stay in step with that enumeration.
    // Whatever is not 0, 1 or 2 gets the dash.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (estado) {
    case 0: // invalid data: a red cross
        g.setPen(QPen(QColor(200, 30, 30), 3));
        g.drawLine(3, 3, 13, 13);
        g.drawLine(13, 3, 3, 13);
        break;
    case 1: // written: a green tick
        g.setPen(QPen(QColor(20, 150, 40), 3));
        g.drawLine(2, 9, 6, 13);
        g.drawLine(6, 13, 14, 3);
        break;
    case 2: // being written: an amber disc
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(235, 170, 20));
        g.drawEllipse(2, 2, 12, 12);
        break;
    default: // nothing found: a grey dash
        g.setPen(QPen(QColor(130, 130, 130), 3));
        g.drawLine(3, 8, 13, 8);
        break;
    }
    return QIcon(p);
}

// The file of that name in the folder, in whatever letter case it is stored; the name as given
// when there is none.
QString arquivoNaPasta(const QString &pasta, const QString &nome)
{
    // The result is a plain concatenation, so pasta must already end in a separator. The directory
    // is listed through nativePath, but the path returned keeps the form in which the caller gave
    // it. With two names that differ only in case, the first one listed wins.
    const QDir dir(nativePath(pasta));
    if (dir.exists()) {
        for (const QString &f : dir.entryList(QDir::Files)) {
            if (f.compare(nome, Qt::CaseInsensitive) == 0) return pasta + f;
        }
    }
    return pasta + nome;
}

// ---- the register tabs -------------------------------------------------------------------------

enum class TipoCampo { Ano, Texto, Nome, Lista, ListaCodigo };

// One input of a register's edit panel. montaRegistro turns tipo into a widget: Ano, Texto and
// Nome give a line edit, Lista a combo bound straight to the field, and ListaCodigo a combo that
// shows a long text but stores its first two characters. checaRegistro later uses the same entry
// to decide which fields may not be empty.
struct CampoRegistro {
    const char *campo;
    const char *rotulo;
    // Besides the widget, the type selects the check: Ano wants four digits, while the others only
    // have to be non-blank.
    TipoCampo tipo;
    QStringList itens; // lists
    const char *legenda;
    const char *mensagem; // "Informe ..." when the field is empty
};

// Everything needed to build one register tab without code of its own. To add a field, extend
// campos for the panel and colunas for the grid; the two lists are independent, so a field can
// appear in one and not in the other.
struct DefRegistro {
    pad::Tabela tabela;
    const char *caption;
    // Serves as the object name of the edit panel and as the key that registro(), FechaPanel and
    // DesabilitaBotoes search by, so it must be unique among the definitions.
    const char *painel;
    const char *aba;
    const char *grade;
    // Completes the names of the three action buttons: "Funcao" gives BtnIncluirFuncao,
    // BtnAlterarFuncao and BtnExcluirFuncao.
    const char *sufixo;
    int confirmar; // RzBitBtn<n>, Cancela&r is n + 1
    std::vector<CampoRegistro> campos;
    std::vector<std::pair<const char *, const char *>> colunas; // field, title
};

// The position and the two leading digits must agree and run without gaps from 01. The digits are
// what the field stores, while BtnAlterarClick finds the entry again as code minus one, so "02"
// selects index 1. Inserting an entry in the middle would show the wrong text for stored rows.
QStringList unidades()
{
    return {s("01 - Prefeitura Municipal"), s("02 - Câmara Municipal"), s("03 - Secretaria da Educação"),
            s("04 - Secretaria da Saúde"), s("05 - RPPS (exceto Autarquia)"), s("06 - Autarquia (exceto RPPS)"),
            s("07 - Autarquia (RPPS)"), s("08 - Fundação"), s("09 - Empresa Estatal Dependente"),
            s("10 - Empresa Estatal Não Dependente"), s("11 - Consórcio"), s("12 - Outras")};
}

const std::vector<DefRegistro> &definicoes()
{
    using T = TipoCampo;
    // Built once, on the first call, and never changed afterwards, so references to its entries
    // stay valid for the life of the program. The order matters: montaRegistros gives entry i to
    // registros[i], which also fixes the order of the tabs. Each entry must have one Ano field,
    // because the edit buttons put the focus on r.edAno without testing it.
    static const std::vector<DefRegistro> d{
        {pad::Tabela::FUNCAO, "Função", "Função", "tsFuncao", "dgFuncao", "Funcao", 2,
         {{"FUNCANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano da função !"},
          {"FUNCCOD", "Código", T::Texto, {}, nullptr, "Informe o código da função !"},
          {"FUNCNOME", "Nome", T::Nome, {}, nullptr, "Informe o nome da função !"}},
         {{"FUNCANO", "Exercício"}, {"FUNCCOD", "Código"}, {"FUNCNOME", "Nome"}}},
        {pad::Tabela::ORGAO, "Orgão", "Orgão", "tsOrgao", "dgOrgao", "Orgao", 4,
         {{"ORGANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano do orgão !"},
          {"ORGCOD", "Código", T::Texto, {}, nullptr, "Informe o código do orgão !"},
          {"ORGNOME", "Nome", T::Nome, {}, nullptr, "Informe o nome do orgão  !"}},
         {{"ORGANO", "Exercício"}, {"ORGCOD", "Código"}, {"ORGNOME", "Nome"}}},
        {pad::Tabela::PROGRAMA, "Programa", "Programa", "tsPrograma", "dgPrograma", "Programa", 6,
         {{"PROGANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano do programa !"},
          {"PROGCOD", "Código", T::Texto, {}, nullptr, "Informe o código do programa !"},
          {"PROGNOME", "Nome", T::Nome, {}, nullptr, "Informe o nome do programa !"}},
         {{"PROGANO", "Exercício"}, {"PROGCOD", "Código"}, {"PROGNOME", "Nome"}}},
        {pad::Tabela::PROJATIV, "Projeto\\Atividade", "ProjetoAtividade", "tsProjAtiv", "dgProjAtiv", "ProjAtiv", 8,
         {{"PROJANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano do projeto/atividade !"},
          {"PROJCOD", "Código", T::Texto, {}, nullptr, "Informe o código do projeto\\atividade !"},
          {"PROJNOME", "Nome", T::Nome, {}, nullptr, "Informe o nome do projeto\\atividade !"},
          {"PROJINDENT", "Identificador", T::Lista, {s("01"), s("02")}, "01 - RPPS\n02 - Demais Proj./Ativ./Op. Esp",
           "Informe o identificador do projeto\\atividade !"}},
         {{"PROJANO", "Exercício"}, {"PROJCOD", "Código"}, {"PROJNOME", "Nome"}, {"PROJINDENT", "Identificador"}}},
        {pad::Tabela::RUBRICA, "Rubrica", "Rubrica", "tsRubrica", "dgRubrica", "Rubrica", 10,
         {{"RUBRANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano da rubrica !"},
          {"RUBRCOD", "Código", T::Texto, {}, nullptr, "Informe o código da rubrica !"},
          {"RUBRNOME", "Nome", T::Nome, {}, nullptr, "Informe o nome da rubrica !"},
          {"RUBRTPNIVEL", "Identificador", T::Lista, {s("A"), s("S")}, "A=Analítica, S=Sintética",
           "Informe o tipo de nível da rubrica !"},
          {"RUBRNUMNIVEL", "Número do nível", T::Texto, {}, nullptr, "Informe o número do nível da rubrica !"}},
         {{"RUBRANO", "Exercício"}, {"RUBRCOD", "Código"}, {"RUBRNOME", "Nome"}, {"RUBRTPNIVEL", "Identificador"},
          {"RUBRNUMNIVEL", "Número do nível"}}},
        {pad::Tabela::SUBFUNCAO, "Subfunções", "SubFunção", "tsSubFuncoes", "dgSubFuncao", "SubFunc", 12,
         {{"SUBFUNCANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano da subfunção !"},
          {"SUBFUNCCOD", "Código", T::Texto, {}, nullptr, "Informe o código da subfunção !"},
          {"SUBFUNCNOME", "Nome", T::Nome, {}, nullptr, "Informe o nome da subfunção !"}},
         {{"SUBFUNCANO", "Exercício"}, {"SUBFUNCCOD", "Código"}, {"SUBFUNCNOME", "Nome"}}},
        {pad::Tabela::UNIORCAM, "Unidades orçamentárias", "UnidOrcam", "tsUnidOrcam", "dgUnidOrcam", "UnidOrc", 14,
         {{"UNIANO", "Exercício", T::Ano, {}, nullptr, "Informe o ano da unidade orçamentária !"},
          {"UNICOD", "Código do orgão", T::Texto, {}, nullptr, "Informe o código do orgão !"},
          {"UNICODORC", "Código da unidade", T::Texto, {}, nullptr, "Informe o código da unidade orçamentária !"},
          {"UNINOME", "Nome", T::Nome, {}, nullptr, "Informe o nome da unidade orçamentária !"},
          {"UNIINDENT", "Identificador", T::ListaCodigo, unidades(), nullptr,
           "Informe o identificador da unidade orçamentária !"},
          {"UNICNPJ", "CNPJ", T::Texto, {}, nullptr, "Informe o CNPJ da unidade orçamentária !"}},
         {{"UNIANO", "Exercício"}, {"UNICOD", "Código"}, {"UNICODORC", "Nome"}, {"UNINOME", "Nome"},
          {"UNIINDENT", "Identificador"}, {"UNICNPJ", "CNPJ"}}},
    };
    return d;
}

const DefRegistro &defRegistro(pad::Tabela t)
{
    for (const DefRegistro &d : definicoes())
        if (d.tabela == t) return d;
    // Reached only when a table has no definition, which is a mistake in the table above and not
    // something a user can cause.
    throw std::out_of_range("register tab");
}

// A row counts as being edited both when it is new and when it is an existing one under change.
// Field writes and post() are guarded with this, because a row that is merely being browsed is not
// open for writing.
bool editando(const data::ClientDataSet &ds)
{
    return ds.state() == data::DataSetState::Edit || ds.state() == data::DataSetState::Insert;
}

// The folder picked from the one in the edit, put back into it with its final separator.
void escolhePasta(QWidget *pai, QLineEdit *campo)
{
    // With no folder picker registered nothing happens, and an empty answer leaves the edit as it
    // was. The final separator is required because file names are appended to the folder directly.
    const auto &escolhe = pad::pesquisas().pasta;
    if (!escolhe) return;
    const QString pasta = escolhe(pai, campo->text());
    if (!pasta.isEmpty()) campo->setText(pad::comSeparadorFinal(pasta));
}

// Used after a save has already failed. A second failure in the rollback is swallowed so that the
// caller can still show its own message, and a transaction that never started is left alone.
void reverte(data::UpdateTransaction &tx)
{
    if (!tx.inTransaction()) return;
    try {
        tx.rollback();
    } catch (const std::exception &) {
    }
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

TfrmGeraArquivoTXT::TfrmGeraArquivoTXT(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGeraArquivoTXT"));
    setWindowTitle(QStringLiteral("Geração de Arquivos SIAPC"));
    frmGeraArquivoTXT = this;
    // The images must exist before montaTela, which copies them into the legend. montaTela must in
    // turn come before montaRegistros, which adds its tabs to pgPrincipal. The view is handed to
    // dmPAD last, when every control that the view methods touch has been created.
    for (int i = 0; i < 4; ++i) imgStatus[std::size_t(i)] = imagemEstado(i);
    montaTela();
    montaRegistros();
    if (dmPAD) dmPAD->setView(this);
}

TfrmGeraArquivoTXT::~TfrmGeraArquivoTXT()
{
    // Bindings and grid models are released by hand because Qt destroys the child widgets only
    // after this body ends. Here the edits and grids that they refer to still exist.
    for (Registro &r : registros) {
        for (data::FieldBinding *b : r.ligacoes) delete b;
        r.ligacoes.clear();
        delete r.modelo;
        r.modelo = nullptr;
    }
    // Only this window's own registration is withdrawn. If another window has since become the
    // view, clearing it would cut that one off from the run.
    if (dmPAD && dmPAD->view() == this) dmPAD->setView(nullptr);
    if (frmGeraArquivoTXT == this) frmGeraArquivoTXT = nullptr;
}

// Creates the controls, arranges them and connects the signals last. Because of that order, the
// starting values set on the way, such as the index of cbGeraPadPor, do not trigger handlers that
// would use controls not created yet.
void TfrmGeraArquivoTXT::montaTela()
{
    auto grupo = [this](const char *nome, const QString &titulo) {
        auto *g = new QGroupBox(titulo, this);
        if (nome) g->setObjectName(s(nome));
        return g;
    };
    auto botao = [this](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(s(nome));
        b->setAutoDefault(false);
        return b;
    };

    pTitulo = new QLabel(this);
    pTitulo->setObjectName(QStringLiteral("pTitulo"));
    pTitulo->setStyleSheet(QStringLiteral("background: #1f3b63; color: white; font-size: 16pt; font-weight: bold; "
                                          "padding: 6px;"));

    auto *gMes = grupo(nullptr, QStringLiteral(" Selecione o Mês"));
    CboMesSIAPC = new QComboBox(gMes);
    CboMesSIAPC->setObjectName(QStringLiteral("CboMesSIAPC"));
    CboMesSIAPC->addItems({s("01 - Janeiro"), s("02 - Fevereiro"), s("03 - Março"), s("04 - Abril"), s("05 - Maio"),
                           s("06 - Junho"), s("07 - Julho"), s("08 - Agosto"), s("09 - Setembro"), s("10 - Outubro"),
                           s("11 - Novembro"), s("12 - Dezembro")});
    CboMesSIAPC->setPlaceholderText(QStringLiteral(" <Escolha o Mês>"));
    // Starts with no month chosen. mes() then returns -1, and CboMesSIAPCChange finds no two-digit
    // month and leaves the dates alone.
    CboMesSIAPC->setCurrentIndex(-1);
    (new QVBoxLayout(gMes))->addWidget(CboMesSIAPC);

    auto *gPeriodo = grupo(nullptr, QStringLiteral(" Período"));
    edIni = new TEvDateEdit(gPeriodo);
    edIni->setObjectName(QStringLiteral("edIni"));
    edFim = new TEvDateEdit(gPeriodo);
    edFim->setObjectName(QStringLiteral("edFim"));
    for (TEvDateEdit *e : {edIni, edFim})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 34);
    {
        auto *h = new QHBoxLayout(gPeriodo);
        h->addWidget(new QLabel(QStringLiteral("De:"), gPeriodo));
        h->addWidget(edIni);
        h->addWidget(new QLabel(QStringLiteral("Até:"), gPeriodo));
        h->addWidget(edFim);
    }

    auto *gCaminho = grupo(nullptr, QStringLiteral(" Salvar Arquivos em: "));
    edCaminho = new QLineEdit(gCaminho);
    edCaminho->setObjectName(QStringLiteral("edCaminho"));
    // The destination cannot be typed: its text comes from the parameters in FormShow or from the
    // run through setCaminho, and btnGeraArqClick puts the default back afterwards.
    edCaminho->setEnabled(false);
    btnAbrir = new QToolButton(gCaminho);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnAbrir->setText(QStringLiteral("..."));
    btnAbrir->setEnabled(false);
    {
        auto *h = new QHBoxLayout(gCaminho);
        h->addWidget(edCaminho);
        h->addWidget(btnAbrir);
    }

    // The object name is more than a label: tsRegistroShow finds the box by it to move the focus
    // here when no valid choice has been made.
    auto *gPor = grupo("gbGeraPadPor", QStringLiteral("Gerar PAD por:"));
    gPor->setFocusPolicy(Qt::StrongFocus);
    cbGeraPadPor = new QComboBox(gPor);
    cbGeraPadPor->setObjectName(QStringLiteral("cbGeraPadPor"));
    cbGeraPadPor->addItems({QStringLiteral("ENTIDADE"), QStringLiteral("GRUPO DE ENTIDADE")});
    cbGeraPadPor->setCurrentIndex(0);
    (new QVBoxLayout(gPor))->addWidget(cbGeraPadPor);

    // A typed code, its lookup button and the name found for it, in a row.
    auto painelCodigo = [&](const char *nomePainel, const QString &titulo, QLineEdit *&codigo, const char *nomeCodigo,
                            QToolButton *&pesquisa, const char *nomePesquisa, QLabel *&nome, const char *nomeNome) {
        QGroupBox *painel = grupo(nomePainel, titulo);
        codigo = new QLineEdit(painel);
        codigo->setObjectName(s(nomeCodigo));
        // Nine digits at most, so the largest code, 999999999, still fits the 32-bit parameter
        // that leCodigo sets.
        codigo->setValidator(soDigitos(codigo, 9));
        codigo->setMaximumWidth(90);
        pesquisa = new QToolButton(painel);
        pesquisa->setObjectName(s(nomePesquisa));
        pesquisa->setText(QStringLiteral("..."));
        nome = new QLabel(painel);
        nome->setObjectName(s(nomeNome));
        // The width that the text asks for is ignored, so a long entity name is cut off at the
        // space available instead of widening the window.
        nome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *h = new QHBoxLayout(painel);
        h->addWidget(codigo);
        h->addWidget(pesquisa);
        h->addWidget(nome, 1);
        return painel;
    };
    PAINELEMPRESA = painelCodigo("PAINELEMPRESA", QStringLiteral("Entidade"), edEmpresa, "edEmpresa", btnEntidade,
                                 "btnEntidade", lblNome, "lblNome");
    PAINELGRUPO = painelCodigo("PAINELGRUPO", QStringLiteral("Grupo de Entidade"), edgrupo, "edgrupo", spGrupo, "spGrupo",
                               LBLGRUPO, "LBLGRUPO");
    // Matches index 0, ENTIDADE, chosen above. From then on mostraPainelGeraPor keeps exactly one
    // of the two panels showing.
    PAINELGRUPO->hide();

    gbArqAnt = grupo("gbArqAnt", QStringLiteral(" Carregar Arquivos Auxiliares Gravados em: "));
    edCaminhoAnt = new QLineEdit(gbArqAnt);
    edCaminhoAnt->setObjectName(QStringLiteral("edCaminhoAnt"));
    btnAbrirAnt = new QToolButton(gbArqAnt);
    btnAbrirAnt->setObjectName(QStringLiteral("btnAbrirAnt"));
    btnAbrirAnt->setText(QStringLiteral("..."));
    {
        auto *v = new QVBoxLayout(gbArqAnt);
        auto *aviso = new QLabel(QStringLiteral("É necessário para gerar o SIAPC os arquivos transmitidas em Dezembro do "
                                                "ano anterior. Selecione o diretório onde estes arquivos estão gravados "
                                                "para continuar!!!"),
                                 gbArqAnt);
        aviso->setWordWrap(true);
        aviso->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        aviso->setMinimumHeight(aviso->fontMetrics().lineSpacing() * 3);
        v->addWidget(aviso);
        auto *h = new QHBoxLayout;
        h->addWidget(edCaminhoAnt);
        h->addWidget(btnAbrirAnt);
        v->addLayout(h);
    }

    gParte = new QProgressBar(this);
    gParte->setObjectName(QStringLiteral("gParte"));
    GTodos = new QProgressBar(this);
    GTodos->setObjectName(QStringLiteral("GTodos"));
    for (QProgressBar *b : {gParte, GTodos}) {
        b->setRange(0, 100);
        b->setValue(0);
    }
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    btnVisualizar = botao("btnVisualizar", QStringLiteral("Imprimir Erros"));
    btnVisualizar->hide();
    btnGeraArq = botao("btnGeraArq", QStringLiteral("Gerar Arquivos"));
    btnCarregarArquivoBMOVANT = botao("btnCarregarArquivoBMOVANT", QStringLiteral("Arquivo BVMOVANT.TXT"));
    btnParar = botao("btnParar", QStringLiteral("Cancelar"));
    btnArqAuxAnt = botao("btnArqAuxAnt", QStringLiteral("Arquivos Auxiliares"));
    btnCarregarArquivoAnoAnt = botao("btnCarregarArquivoAnoAnt", QStringLiteral("Arquivos do ano anterior"));
    // The imports of last year's files and of the register files, and the movement file
    // builder, are not part of this version: their buttons are there but do nothing.
    for (QPushButton *b : {btnCarregarArquivoBMOVANT, btnArqAuxAnt, btnCarregarArquivoAnoAnt}) {
        // F7 and abreRegistros may show these buttons again, but they stay disabled. The
        // visibility of btnCarregarArquivoAnoAnt also serves as a flag: the counts of last year's
        // rows are only read and displayed while that button is not hidden.
        b->setEnabled(false);
        b->hide();
    }

    GroupBoxArquivosAnt = grupo("GroupBoxArquivosAnt", QString());
    {
        auto *h = new QHBoxLayout(GroupBoxArquivosAnt);
        auto rotulo = [&](QLabel *&l, const char *nome) {
            l = new QLabel(GroupBoxArquivosAnt);
            l->setObjectName(s(nome));
            h->addWidget(l);
        };
        rotulo(BREC_ANTLabel, "BREC_ANTLabel");
        rotulo(REC_ANTLabel, "REC_ANTLabel");
        rotulo(BRUB_ANTLabel, "BRUB_ANTLabel");
        rotulo(BVER_ANTLabel, "BVER_ANTLabel");
        rotulo(BVMOVANTLabel, "BVMOVANTLabel");
    }
    GroupBoxArquivosAnt->hide();

    pgPrincipal = new QTabWidget(this);
    pgPrincipal->setObjectName(QStringLiteral("pgPrincipal"));

    tsGerador = new QWidget(pgPrincipal);
    tsGerador->setObjectName(QStringLiteral("tsGerador"));
    lstStatus = new QTreeWidget(tsGerador);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setColumnCount(5);
    // The column order is a contract with defineStatusDetalhes, which fills columns 1 to 4, and
    // with lstStatusDblClick, which takes the path of the file to open from column 4.
    lstStatus->setHeaderLabels({QStringLiteral("Arquivo Gerado"), QStringLiteral("Linhas"), QStringLiteral("Data"),
                                QStringLiteral("Tamanho"), QStringLiteral("Arquivo Gerado em...")});
    lstStatus->setRootIsDecorated(false);
    lstStatus->setUniformRowHeights(true);
    lstStatus->setSelectionMode(QAbstractItemView::SingleSelection);
    lstStatus->header()->resizeSection(0, 180);
    lstStatus->header()->resizeSection(1, 70);
    lstStatus->header()->resizeSection(2, 90);
    lstStatus->header()->resizeSection(3, 90);
    {
        auto *v = new QVBoxLayout(tsGerador);
        v->addWidget(lstStatus, 1);
        auto *legenda = new QHBoxLayout;
        for (pad::FileStatus st : {pad::FileStatus::GeradoComSucesso, pad::FileStatus::DadosIncorretos,
                                   pad::FileStatus::SendoPreenchido, pad::FileStatus::NenhumaInformacao}) {
            auto *icone = new QLabel(tsGerador);
            icone->setPixmap(imgStatus[std::size_t(int(st))].pixmap(16, 16));
            legenda->addWidget(icone);
            legenda->addWidget(new QLabel(pad::statusCaption(st), tsGerador));
            legenda->addSpacing(18);
        }
        legenda->addStretch();
        v->addLayout(legenda);
    }
    pgPrincipal->addTab(tsGerador, QStringLiteral("Geração de Arquivos"));

    tsArquivo = new QWidget(pgPrincipal);
    tsArquivo->setObjectName(QStringLiteral("tsArquivo"));
    ckTodos = new QCheckBox(QStringLiteral("Marcar/Desmarcar Todos."), tsArquivo);
    ckTodos->setObjectName(QStringLiteral("ckTodos"));
    ckItens = new QListWidget(tsArquivo);
    ckItens->setObjectName(QStringLiteral("ckItens"));
    // The row in this list is the index of the run item, and itemMarcado looks the mark up by that
    // number. Sorting or filtering the list would make the run read the wrong marks.
    for (int i = 0; i < pad::kItemCount; ++i) {
        auto *it = new QListWidgetItem(pad::runItem(i).name, ckItens);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        it->setCheckState(Qt::Unchecked);
    }
    {
        auto *v = new QVBoxLayout(tsArquivo);
        v->addWidget(ckTodos);
        v->addWidget(ckItens, 1);
    }
    pgPrincipal->addTab(tsArquivo, QStringLiteral("Arquivos a Gerar"));

    tsErro = new QWidget(pgPrincipal);
    tsErro->setObjectName(QStringLiteral("tsErro"));
    mErro = new QPlainTextEdit(tsErro);
    mErro->setObjectName(QStringLiteral("mErro"));
    mErro->setReadOnly(true);
    (new QVBoxLayout(tsErro))->addWidget(mErro);
    // addTab returns the new index, which is used at once to hide the tab. It stays hidden until
    // mostraErros has something to show.
    pgPrincipal->setTabVisible(pgPrincipal->addTab(tsErro, QStringLiteral("Erros")), false);

    // Layout.
    auto *topo = new QHBoxLayout;
    topo->addWidget(gMes);
    topo->addWidget(gPeriodo);
    topo->addWidget(gPor);
    topo->addWidget(PAINELEMPRESA, 1);
    topo->addWidget(PAINELGRUPO, 1);
    auto *pastas = new QHBoxLayout;
    pastas->addWidget(gCaminho, 1);
    pastas->addWidget(gbArqAnt, 1);
    auto *barra = new QHBoxLayout;
    for (QPushButton *b : {btnVisualizar, btnGeraArq, btnCarregarArquivoBMOVANT, btnParar, btnArqAuxAnt,
                           btnCarregarArquivoAnoAnt})
        barra->addWidget(b);
    barra->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addWidget(pTitulo);
    v->addLayout(topo);
    v->addLayout(pastas);
    v->addWidget(gParte);
    v->addWidget(GTodos);
    v->addWidget(lblStatus);
    v->addLayout(barra);
    v->addWidget(GroupBoxArquivosAnt);
    v->addWidget(pgPrincipal, 1);

    // Events.
    connect(CboMesSIAPC, &QComboBox::currentIndexChanged, this, [this](int) { CboMesSIAPCChange(); });
    // Shares the month handler, since that one also switches the panels. A side effect is that
    // changing between entity and group sets the dates of the chosen month again, replacing any
    // that were typed.
    connect(cbGeraPadPor, &QComboBox::currentIndexChanged, this, [this](int) { CboMesSIAPCChange(); });
    connect(edEmpresa, &QLineEdit::editingFinished, this, &TfrmGeraArquivoTXT::edEmpresaExit);
    connect(edgrupo, &QLineEdit::editingFinished, this, &TfrmGeraArquivoTXT::edgrupoExit);
    connect(btnEntidade, &QToolButton::clicked, this, &TfrmGeraArquivoTXT::btnEntidadeClick);
    connect(spGrupo, &QToolButton::clicked, this, &TfrmGeraArquivoTXT::spGrupoClick);
    connect(btnAbrir, &QToolButton::clicked, this, &TfrmGeraArquivoTXT::btnAbrirClick);
    connect(btnAbrirAnt, &QToolButton::clicked, this, &TfrmGeraArquivoTXT::btnAbrirAntClick);
    connect(btnGeraArq, &QPushButton::clicked, this, &TfrmGeraArquivoTXT::btnGeraArqClick);
    connect(btnParar, &QPushButton::clicked, this, &TfrmGeraArquivoTXT::btnPararClick);
    connect(lstStatus, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) { lstStatusDblClick(); });
    // clicked reports the user's action only. A setChecked from code does not raise it, which is
    // why FormShow calls ckTodosClick itself after ticking the box.
    connect(ckTodos, &QCheckBox::clicked, this, [this](bool) { ckTodosClick(); });
    // Compares the page widget and not the index, so hidden tabs or a change of order do not
    // matter. The null test covers registers whose tab has not been built yet.
    connect(pgPrincipal, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget *aba = pgPrincipal->widget(i);
        for (Registro &r : registros)
            if (r.aba && r.aba == aba) tsRegistroShow(r);
    });
    // These edits get the Enter and arrow navigation of eventFilter. The inputs of the register
    // panels are added to the same filter one by one in montaRegistro.
    for (QWidget *w : {static_cast<QWidget *>(edIni), static_cast<QWidget *>(edFim), static_cast<QWidget *>(edEmpresa),
                       static_cast<QWidget *>(edgrupo)})
        w->installEventFilter(this);
}

void TfrmGeraArquivoTXT::montaRegistros()
{
    const auto &defs = definicoes();
    // The handlers connected in montaRegistro keep references to these elements, so registros must
    // not be resized or reordered once this loop has run. definicoes must have at least as many
    // entries as registros.
    for (std::size_t i = 0; i < registros.size(); ++i) {
        registros[i].tabela = defs[i].tabela;
        registros[i].painel = s(defs[i].painel);
        montaRegistro(registros[i]);
    }
}

// Builds one tab from its definition: three action buttons, the grid, and an edit panel that takes
// the grid's place while a row is being edited. If the data modules are missing or the table's
// dataset cannot be obtained, the tab is still built, but without bindings and without a grid
// model.
void TfrmGeraArquivoTXT::montaRegistro(Registro &r)
{
    const DefRegistro &d = defRegistro(r.tabela);
    data::ClientDataSet *ds = nullptr;
    try {
        if (dmPAD && dm) ds = pad::tabelasTrabalho().cds(r.tabela);
    } catch (const std::exception &) {
        ds = nullptr;
    }

    r.aba = new QWidget(pgPrincipal);
    r.aba->setObjectName(s(d.aba));
    auto botao = [&](const QString &nome, const QString &texto, QWidget *pai) {
        auto *b = new QPushButton(texto, pai);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        return b;
    };
    const QString sufixo = s(d.sufixo);
    r.incluir = botao(QStringLiteral("BtnIncluir") + sufixo, QStringLiteral("&Incluir"), r.aba);
    r.alterar = botao(QStringLiteral("BtnAlterar") + sufixo, QStringLiteral("&Alterar"), r.aba);
    r.excluir = botao(QStringLiteral("BtnExcluir") + sufixo, QStringLiteral("&Excluir"), r.aba);
    r.grade = new QTableView(r.aba);
    r.grade->setObjectName(s(d.grade));

    r.painelEdicao = new QWidget(r.aba);
    r.painelEdicao->setObjectName(r.painel);
    auto *grade = new QGridLayout(r.painelEdicao);
    int linha = 0;
    for (const CampoRegistro &c : d.campos) {
        const QString campo = s(c.campo);
        grade->addWidget(new QLabel(s(c.rotulo), r.painelEdicao), linha, 0);
        QWidget *w = nullptr;
        if (c.tipo == TipoCampo::Lista || c.tipo == TipoCampo::ListaCodigo) {
            auto *cb = new QComboBox(r.painelEdicao);
            cb->setObjectName(QStringLiteral("cb") + campo);
            cb->addItems(c.itens);
            cb->setCurrentIndex(-1);
            // These combos are also kept in members. cbUNIINDENT needs this because no
            // FieldBinding feeds it: the Incluir, Alterar and Confirmar handlers move its value
            // themselves.
            if (campo == u"PROJINDENT") cbPROJINDENT = cb;
            if (campo == u"RUBRTPNIVEL") cbRUBRTPNIVEL = cb;
            if (campo == u"UNIINDENT") cbUNIINDENT = cb;
            if (ds && c.tipo == TipoCampo::Lista) r.ligacoes.push_back(new data::FieldBinding(ds, campo, cb));
            if (ds && c.tipo == TipoCampo::ListaCodigo) {
                // The list shows "02 - Câmara Municipal"; the field keeps "02".
                connect(cb, &QComboBox::activated, this, [ds, campo, cb](int) {
                    // activated fires for a choice made by the user, not for setCurrentIndex, so
                    // preparing the panel in BtnAlterarClick does not write to the row. The state
                    // test skips a choice made while no row is open for editing.
                    if (editando(*ds) && cb->currentIndex() >= 0)
                        ds->field(campo).setAsString(cb->currentText().left(2));
                });
            }
            w = cb;
        } else {
            auto *e = new QLineEdit(r.painelEdicao);
            e->setObjectName(QStringLiteral("ed") + campo);
            if (c.tipo == TipoCampo::Ano) {
                e->setMaxLength(4);
                e->setValidator(soDigitos(e, 4));
                r.edAno = e;
            } else if (c.tipo == TipoCampo::Nome) {
                e->setValidator(new ui::Maiusculas(e));
                r.edNome = e;
            } else if (!r.edCodigo) {
                // Only the first plain text field becomes the code edit. In the unit register that
                // is UNICOD; UNICODORC and UNICNPJ come later and end up in extras together with
                // the combo.
                r.edCodigo = e;
            }
            if (ds) r.ligacoes.push_back(new data::FieldBinding(ds, campo, e));
            w = e;
        }
        setDataField(w, campo);
        w->installEventFilter(this);
        grade->addWidget(w, linha, 1);
        if (c.legenda) grade->addWidget(new QLabel(s(c.legenda), r.painelEdicao), linha, 2);
        if (w != r.edAno && w != r.edCodigo && w != r.edNome) r.extras.push_back(w);
        ++linha;
    }
    r.confirmar = botao(QStringLiteral("RzBitBtn%1").arg(d.confirmar), QStringLiteral("&Confirmar"), r.painelEdicao);
    r.cancelar = botao(QStringLiteral("RzBitBtn%1").arg(d.confirmar + 1), QStringLiteral("Cancela&r"), r.painelEdicao);
    {
        auto *h = new QHBoxLayout;
        h->addWidget(r.confirmar);
        h->addWidget(r.cancelar);
        h->addStretch();
        // After the loop linha is the number of fields. Rubrica, with five, uses rows 0 to 4, has
        // its buttons in row 5, and the stretch in row 6 pushes everything to the top.
        grade->addLayout(h, linha, 0, 1, 3);
        grade->setRowStretch(linha + 1, 1);
        grade->setColumnStretch(1, 1);
    }
    r.painelEdicao->hide();

    auto *barra = new QHBoxLayout;
    barra->addWidget(r.incluir);
    barra->addWidget(r.alterar);
    barra->addWidget(r.excluir);
    barra->addStretch();
    auto *v = new QVBoxLayout(r.aba);
    v->addLayout(barra);
    v->addWidget(r.grade, 1);
    v->addWidget(r.painelEdicao, 1);

    if (ds) {
        QStringList campos, titulos;
        for (const auto &[campo, titulo] : d.colunas) {
            campos << s(campo);
            titulos << s(titulo);
        }
        r.modelo = new pad::GradePAD(ds, campos, titulos, true, this);
        r.modelo->instala(r.grade);
    }
    r.grade->installEventFilter(this);
    // The handlers capture r by reference, so all registers share one set of methods and each
    // receives its own Registro. A double click on the grid does the same as the Alterar button.
    connect(r.grade, &QTableView::doubleClicked, this, [this, &r](const QModelIndex &) { BtnAlterarClick(r); });
    connect(r.incluir, &QPushButton::clicked, this, [this, &r] { BtnIncluirClick(r); });
    connect(r.alterar, &QPushButton::clicked, this, [this, &r] { BtnAlterarClick(r); });
    connect(r.excluir, &QPushButton::clicked, this, [this, &r] { BtnExcluirClick(r); });
    connect(r.confirmar, &QPushButton::clicked, this, [this, &r] { ConfirmarClick(r); });
    connect(r.cancelar, &QPushButton::clicked, this, [this, &r] { CancelarClick(r); });

    // Shown once the chosen entity or group has rows in the table.
    pgPrincipal->setTabVisible(pgPrincipal->addTab(r.aba, s(d.caption)), false);
}

TfrmGeraArquivoTXT::Registro &TfrmGeraArquivoTXT::registro(const QString &painel)
{
    for (Registro &r : registros)
        if (r.painel == painel) return r;
    // The names come from the definitions, so a miss means that a caller passed a wrong constant.
    throw std::out_of_range("no register panel named " + painel.toStdString());
}

// ---- settings ----------------------------------------------------------------------------------

QString TfrmGeraArquivoTXT::arquivoIni() const
{
    return arquivoNaPasta(CAM_USR, kIni);
}

void TfrmGeraArquivoTXT::gravaIni()
{
    // The settings are a convenience: a folder that cannot be written must not stop a run or
    // the closing of the window.
    try {
        // Without a user folder there is nowhere to write, and a bare file name would land in the
        // current directory.
        if (CAM_USR.isEmpty()) return;
        QDir().mkpath(nativePath(CAM_USR));
        txt::IniFile ini(arquivoIni());
        ini.writeString(kSecao, QStringLiteral("CAMINHO_ANT"), edCaminhoAnt->text());
        // The visible text of the combo is what gets stored, and FormShow compares it with "GRUPO
        // DE ENTIDADE". Rewording that item would make saved settings fall back to ENTIDADE.
        ini.writeString(kSecao, QStringLiteral("GERAPADPOR"), cbGeraPadPor->currentText());
    } catch (const std::exception &) {
    }
}

// ---- window events -----------------------------------------------------------------------------

void TfrmGeraArquivoTXT::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Showing the window again, for instance after it was hidden, must not reload the settings
    // over what the user has typed since. mostrado_ limits the whole set-up to the first show.
    if (mostrado_) return;
    mostrado_ = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates antes, Qt::WindowStates agora) {
            // Reacts only to the change from inactive to active. Other state changes, such as
            // maximizing a window that is already active, would otherwise run FormActivate again.
            if (!(antes & Qt::WindowActive) && (agora & Qt::WindowActive)) FormActivate();
        });
    }
    // FormShow must come first because FormActivate decides by FORMA_IMPORTA_ARQAUX, which
    // FormShow reads from the parameters.
    FormShow();
    FormActivate();
}

bool TfrmGeraArquivoTXT::event(QEvent *e)
{
    // Covers the window when it stands alone. Inside an MDI area the connection made in showEvent
    // does this job, and the parent test keeps the two from both firing. mostrado_ holds it back
    // until the settings are loaded.
    if (e->type() == QEvent::WindowActivate && mostrado_ && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        FormActivate();
    return QWidget::event(e);
}

void TfrmGeraArquivoTXT::FormShow()
{
    // 1
    CAM_USR = pad::comSeparadorFinal(userDataFolder());
    // 2
    if (dm) {
        dm->Conexao->Open();
        dm->qrCliente->close();
        dm->qrCliente->open();
        // Mexer holds the year as text, or nothing when the query has no row. The period dates,
        // the year given to new register rows and the "previous year" title are all derived from
        // it.
        dm->Mexer = dm->qrCliente->isEmpty() ? QString() : dm->qrCliente->field(u"MEXER").asString().trimmed();
        dm->qrCliente->close();
    }
    const QString mexer = dm ? dm->Mexer : QString();
    pTitulo->setText(QStringLiteral("          S I A P C .::: ") + mexer + QStringLiteral(" :::. "));
    // 3
    {
        const txt::IniFile ini(arquivoIni());
        edCaminhoAnt->setText(ini.readString(kSecao, QStringLiteral("CAMINHO_ANT")));
        const bool porGrupo = ini.readString(kSecao, QStringLiteral("GERAPADPOR")) == u"GRUPO DE ENTIDADE";
        // Any other text than the group caption selects ENTIDADE. The panels are then switched
        // explicitly, because setting the index that the combo already has raises no change
        // signal.
        cbGeraPadPor->setCurrentIndex(porGrupo ? 1 : 0);
        mostraPainelGeraPor();
    }
    // 4
    if (dmPAD) {
        dmPAD->LeParametros();
        data::ClientDataSet &param = cdsParamPAD(*dmPAD);
        param.close();
        param.open();
        if (!param.isEmpty()) {
            FORMA_IMPORTA_ARQAUX = param.field(u"FORMA_IMPORTA_ARQAUX").asString().trimmed();
            // Kept apart from the edit because a run overwrites edCaminho. This copy is what
            // btnGeraArqClick restores. With no parameter row it keeps its earlier value.
            CaminhoPadraodoArquivo = param.field(u"PATH_ARQUIVO_EXEC_UG").asString();
            edCaminho->setText(CaminhoPadraodoArquivo);
        }
        param.close();
    }
    // 5
    if (!CaminhoPadraodoArquivo.trimmed().isEmpty()) {
        // All items start marked, but only when a default folder is configured; otherwise they
        // stay unmarked and the user is told where to set it.
        ckTodos->setChecked(true);
        ckTodosClick();
    } else {
        ExibeMensagem(QStringLiteral("Atenção.! Caminho padrão para geração dos arquivos, não foi definido ") + QChar(u'\r')
                          + QStringLiteral("Acesse Menu Principal\\Configuração\\Parâmetros"),
                      ui::MessageKind::Information);
    }
}

// Runs on each activation and replays a key: F7 when the parameter is "N", F8 otherwise. Setting
// Chamou to "Abertura" tells FormKeyDown that this F7 comes from the program and not from the
// keyboard.
void TfrmGeraArquivoTXT::FormActivate()
{
    int tecla = Qt::Key_F8;
    if (FORMA_IMPORTA_ARQAUX == u"N") {
        Chamou = QStringLiteral("Abertura");
        tecla = Qt::Key_F7;
    }
    FormKeyDown(tecla);
}

void TfrmGeraArquivoTXT::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F7 || e->key() == Qt::Key_F8) {
        FormKeyDown(e->key());
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmGeraArquivoTXT::FormKeyDown(int key)
{
    if (key == Qt::Key_F7) {
        if (dmPAD) dmPAD->ImpArqAntTabela = true;
        // With "N" and Chamou at "Abertura" both tests fail, so activation turns the mode on but
        // hides the controls. When the user then presses F7, Chamou has been cleared, the second
        // test holds and the controls appear. With another parameter value F7 shows them every
        // time.
        const bool mostra = FORMA_IMPORTA_ARQAUX != u"N" || Chamou != u"Abertura";
        for (QWidget *w : {static_cast<QWidget *>(gbArqAnt), static_cast<QWidget *>(btnArqAuxAnt),
                           static_cast<QWidget *>(btnCarregarArquivoBMOVANT),
                           static_cast<QWidget *>(btnCarregarArquivoAnoAnt),
                           static_cast<QWidget *>(GroupBoxArquivosAnt)})
            w->setVisible(mostra);
        // Cleared at once so that the mark applies to a single call and the next F7 counts as the
        // user's own.
        Chamou.clear();
        const int ano = dm ? dm->Mexer.toInt() : 0;
        GroupBoxArquivosAnt->setTitle(QStringLiteral("Arquivos principais do exercício anterior : ")
                                      + QString::number(ano - 1));
        BREC_ANTLabel->setText(QStringLiteral("BREC_ANT - 0 Registro(s)"));
        REC_ANTLabel->setText(QStringLiteral("REC_ANT - 0 Registro(s)"));
        BRUB_ANTLabel->setText(QStringLiteral("BRUB_ANT - 0 Registro(s)"));
        BVER_ANTLabel->setText(QStringLiteral("BVER_ANT - 0 Registro(s)"));
        BVMOVANTLabel->setText(QStringLiteral("BVMOVANT - 0 Registro(s)"));
        // The labels have just been set to zero. This call replaces them with real counts only if
        // btnCarregarArquivoAnoAnt was made visible above; otherwise it returns without querying
        // anything.
        MostrarQtdeRegistrosAnt();
    } else if (key == Qt::Key_F8) {
        btnArqAuxAnt->hide();
        btnCarregarArquivoBMOVANT->hide();
        btnCarregarArquivoAnoAnt->hide();
        // F8 turns the mode off and hides the controls that F7 shows, except gbArqAnt, whose
        // visibility it does not touch.
        if (dmPAD) dmPAD->ImpArqAntTabela = false;
        GroupBoxArquivosAnt->hide();
    }
}

bool TfrmGeraArquivoTXT::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        for (Registro &r : registros) {
            // In a register grid Enter edits the row and Delete removes it. Other keys return
            // false, so the arrows still move through the rows instead of changing the focus.
            if (watched == r.grade) {
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    BtnAlterarClick(r);
                    return true;
                }
                if (k->key() == Qt::Key_Delete) {
                    BtnExcluirClick(r);
                    return true;
                }
                return false;
            }
        }
        // A combo needs Up and Down to move through its list, so there only Enter goes to the next
        // field.
        const bool lista = qobject_cast<QComboBox *>(watched) != nullptr;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter || (!lista && k->key() == Qt::Key_Down)) {
            // The key is consumed here, so a line edit never sees Enter. Its editingFinished then
            // comes from losing the focus, which is how the code edits still reach their exit
            // handlers.
            focusNextChild();
            return true;
        }
        if (!lista && k->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmGeraArquivoTXT::closeEvent(QCloseEvent *e)
{
    if (rodando_) {
        // The run writes into this window's controls until its current file is done.
        ExibeMensagem(QStringLiteral("Geração de arquivos em andamento. Clique em \"Cancelar\" e aguarde o término "
                                     "do arquivo atual para fechar a janela."),
                      ui::MessageKind::Warning);
        e->ignore();
        return;
    }
    gravaIni();
    if (dm && dmPAD) {
        try {
            pad::TabelasTrabalho &t = pad::tabelasTrabalho();
            // The first table that fails to close ends the loop, and the window closes all the
            // same, since the handler below swallows the error.
            for (pad::Tabela tb : {pad::Tabela::FUNCAO, pad::Tabela::ORGAO, pad::Tabela::PROGRAMA, pad::Tabela::PROJATIV,
                                   pad::Tabela::RUBRICA, pad::Tabela::SUBFUNCAO, pad::Tabela::UNIORCAM,
                                   pad::Tabela::BREC_ANT, pad::Tabela::REC_ANT, pad::Tabela::BVER_ANT,
                                   pad::Tabela::BVMOVANT})
                t.fecha(tb);
        } catch (const std::exception &) {
        }
    }
    e->accept();
}

// ---- choices -----------------------------------------------------------------------------------

void TfrmGeraArquivoTXT::mostraPainelGeraPor()
{
    const bool grupo = cbGeraPadPor->currentIndex() == 1;
    PAINELGRUPO->setVisible(grupo);
    PAINELEMPRESA->setVisible(!grupo);
}

void TfrmGeraArquivoTXT::CboMesSIAPCChange()
{
    // The items begin with the month in two digits, which is both the number and the text used in
    // the date. "03 - Março" with the year 2024 gives 01/03/2024 to 31/03/2024. With no month
    // chosen the text is empty and only the panels are updated.
    const QString mm = CboMesSIAPC->currentText().left(2);
    const int mes = mm.toInt();
    if (mm.size() == 2 && mes >= 1 && mes <= 12) {
        const QString ano = dm ? dm->Mexer : QString();
        edIni->setDateText(QStringLiteral("01/") + mm + QStringLiteral("/") + ano);
        edFim->setDateText(QStringLiteral("%1/").arg(UltimoDiaMes(quint16(mes), quint16(ano.toInt())), 2, 10, QLatin1Char('0'))
                           + mm + QStringLiteral("/") + ano);
    }
    mostraPainelGeraPor();
}

void TfrmGeraArquivoTXT::edEmpresaExit()
{
    const QString codigo = edEmpresa->text().trimmed();
    if (codigo.isEmpty()) {
        lblNome->clear();
        return;
    }
    bool semTipo = false;
    QString nome;
    const bool achou = leCodigo(QStringLiteral("select empresa, nome, codaudesp, TIPO from TABEMPRESA where empresa = ?"),
                                codigo, [&](fb::Statement &st) {
                                    nome = st.asString(1);
                                    // Columns follow the select: 1 is the name and 3 is TIPO. A
                                    // blank TIPO counts the same as null.
                                    semTipo = st.isNull(3) || st.asString(3).trimmed().isEmpty();
                                });
    if (!achou) {
        // An unknown code is removed and the search opens in its place. The search fills in code
        // and name only; the register tables are opened by this handler once the code has been
        // found in the database.
        edEmpresa->clear();
        lblNome->clear();
        btnEntidadeClick();
        return;
    }
    lblNome->setText(nome);
    // The name stays visible, but the register tables are not opened for an entity without a type.
    if (semTipo) {
        ui::messageBox(QStringLiteral("Geração de Arquivos Texto Interrompido!!!"),
                       QStringLiteral("Tipo da Entidade Não Definido!") + QChar(u'\r')
                           + QStringLiteral("Entre no módulo contas, no menu \"Cadastro Auxiliares\" - \"14-Entidades "
                                            "Contábeis\" - \"TIPO DE ENTIDADE\""),
                       ui::Icon::Warning);
        return;
    }
    abreRegistros();
}

void TfrmGeraArquivoTXT::edgrupoExit()
{
    const QString codigo = edgrupo->text().trimmed();
    if (codigo.isEmpty()) {
        LBLGRUPO->clear();
        return;
    }
    QString descricao;
    // Same course as edEmpresaExit, without the type check: a group only needs to exist.
    const bool achou = leCodigo(QStringLiteral("select GRUPO, DESCRICAO  from TABEMPGRUPO where GRUPO = ?"), codigo,
                                [&](fb::Statement &st) { descricao = st.asString(1); });
    if (!achou) {
        edgrupo->clear();
        LBLGRUPO->clear();
        spGrupoClick();
        return;
    }
    LBLGRUPO->setText(descricao);
    abreRegistros();
}

// The register tables of the chosen entity or group, and (with the new import mode) what the
// working tables hold for it.
void TfrmGeraArquivoTXT::abreRegistros()
{
    // Stays false both when the choice is refused and when a table fails to open, so the two cases
    // end in the same message, which is also added to the error memo.
    bool aberto = false;
    if (dmPAD && dmPAD->ValidaGerarPADPor()) {
        try {
            pad::TabelasTrabalho &t = pad::tabelasTrabalho();
            t.abreRegistros(dmPAD->TipoEntidade, dmPAD->CodGrpEnt);
            for (Registro &r : registros) {
                const int indice = pgPrincipal->indexOf(r.aba);
                // A register gets a tab only if the selection already has rows in it. This is set
                // again for each newly chosen entity or group, so a tab can disappear as well as
                // appear.
                pgPrincipal->setTabVisible(indice, !t.cds(r.tabela)->isEmpty());
            }
            aberto = true;
        } catch (const std::exception &) {
            aberto = false;
        }
    }
    if (!aberto) {
        const QString m = QStringLiteral("Ocorreu erro na abertura dos arquivos auxiliares!");
        ExibeMensagem(m, ui::MessageKind::Information);
        mErro->appendPlainText(m);
        return;
    }
    if (FORMA_IMPORTA_ARQAUX == u"N") {
        // Counted once and passed on, because each count is a query. Positions 0 to 4 are the
        // movement tables and 5 to 11 the registers.
        const QList<int> n = GetQtdeRegistrosAnt();
        btnArqAuxAnt->setVisible(HabilitaArqAuxCadAnt(n));
        // The folder for last year's files is offered only while the movement tables are empty.
        // The call also updates ImpArqAntTabela in dmPAD, so it must not be dropped as a mere
        // visibility test.
        gbArqAnt->setVisible(HabilitaArqAuxMovAnt(n));
        if (!btnCarregarArquivoAnoAnt->isHidden()) MostrarQtdeRegistrosAnt(n);
        vRetorno = QVariant::fromValue(n);
        bool vazio = true;
        // The warning needs all five movement counts at zero. value(i) gives 0 for a position that
        // the list does not have, so a short list would be read as empty and not crash.
        for (int i = 0; i < 5; ++i) vazio = vazio && n.value(i) == 0;
        if (vazio)
            ExibeMensagem(QStringLiteral("A configuração no parâmetro, para geração dos arquivos auxiliares esta como "
                                         "(N)ova ")
                              + QChar(u'\r')
                              + QStringLiteral("porém não há dados importados nas tabelas de movimentos anteriores"),
                          ui::MessageKind::Information);
    }
}

// Rows of the selection in BREC_ANT, REC_ANT, BRUB_ANT, BVER_ANT, BVMOVANT and the seven
// registers, in that order; zeros while no entity or group is chosen.
QList<int> TfrmGeraArquivoTXT::GetQtdeRegistrosAnt()
{
    QList<int> n;
    // The other methods address the result by fixed position, so this order cannot change without
    // changing the index ranges in HabilitaArqAuxCadAnt, HabilitaArqAuxMovAnt, abreRegistros and
    // the labels.
    const pad::Tabela ordem[] = {pad::Tabela::BREC_ANT, pad::Tabela::REC_ANT,  pad::Tabela::BRUB_ANT,
                                 pad::Tabela::BVER_ANT, pad::Tabela::BVMOVANT, pad::Tabela::FUNCAO,
                                 pad::Tabela::ORGAO,    pad::Tabela::PROGRAMA, pad::Tabela::PROJATIV,
                                 pad::Tabela::RUBRICA,  pad::Tabela::SUBFUNCAO, pad::Tabela::UNIORCAM};
    const bool escolhido = dmPAD && (dmPAD->TipoEntidade == u"E" || dmPAD->TipoEntidade == u"G");
    for (pad::Tabela t : ordem) {
        int c = 0;
        if (escolhido && dm) {
            try {
                // Negative results and failed queries both become 0, so one unreadable table does
                // not stop the others and the list still has its twelve entries.
                c = std::max(0, pad::tabelasTrabalho().conta(t, dmPAD->TipoEntidade, dmPAD->CodGrpEnt));
            } catch (const std::exception &) {
                c = 0;
            }
        }
        n << c;
    }
    return n;
}

bool TfrmGeraArquivoTXT::HabilitaArqAuxCadAnt(const QList<int> &n)
{
    // True only when the seven registers, positions 5 to 11, have no rows for the selection.
    for (int i = 5; i < 12; ++i)
        if (n.value(i) != 0) return false;
    return true;
}

bool TfrmGeraArquivoTXT::HabilitaArqAuxMovAnt(const QList<int> &n)
{
    // Looks at positions 0, 1, 3 and 4; BRUB_ANT at position 2 takes no part. If BREC_ANT has 10
    // rows and the others none, the result is false and ImpArqAntTabela becomes true.
    const bool vazio = n.value(0) == 0 && n.value(1) == 0 && n.value(3) == 0 && n.value(4) == 0;
    if (dmPAD) dmPAD->ImpArqAntTabela = !vazio;
    return vazio;
}

void TfrmGeraArquivoTXT::MostrarQtdeRegistrosAnt()
{
    // Skips the twelve count queries when the result would not be shown. isHidden tells whether
    // the button itself was hidden, so the answer is right even while the window is not on screen
    // yet.
    if (btnCarregarArquivoAnoAnt->isHidden()) return;
    MostrarQtdeRegistrosAnt(GetQtdeRegistrosAnt());
}

void TfrmGeraArquivoTXT::MostrarQtdeRegistrosAnt(const QList<int> &n)
{
    vRetorno = QVariant::fromValue(n);
    GroupBoxArquivosAnt->show();
    const QString r = QStringLiteral(" Registro(s)");
    BREC_ANTLabel->setText(QStringLiteral("BREC_ANT - %1").arg(n.value(0)) + r);
    REC_ANTLabel->setText(QStringLiteral("REC_ANT - %1").arg(n.value(1)) + r);
    BRUB_ANTLabel->setText(QStringLiteral("BRUB_ANT - %1").arg(n.value(2)) + r);
    BVER_ANTLabel->setText(QStringLiteral("BVER_ANT - %1").arg(n.value(3)) + r);
    BVMOVANTLabel->setText(QStringLiteral("BVMOVANT - %1").arg(n.value(4)) + r);
}

void TfrmGeraArquivoTXT::btnEntidadeClick()
{
    const auto &pesquisa = pad::pesquisas().empresa;
    if (pesquisa) {
        // The search is a replaceable function that may be absent, and it returns nothing when no
        // entity is picked. In both cases the code and name stay as they are and only the focus
        // moves.
        if (const auto e = pesquisa(this)) {
            edEmpresa->setText(QString::number(e->codigo));
            lblNome->setText(e->nome);
        }
    }
    if (edEmpresa->isEnabled()) edEmpresa->setFocus();
}

void TfrmGeraArquivoTXT::spGrupoClick()
{
    const auto &pesquisa = pad::pesquisas().grupo;
    if (pesquisa) {
        if (const auto g = pesquisa(this)) {
            edgrupo->setText(QString::number(g->codigo));
            LBLGRUPO->setText(g->nome);
        }
    }
    if (edgrupo->isEnabled()) edgrupo->setFocus();
}

void TfrmGeraArquivoTXT::btnAbrirClick()
{
    escolhePasta(this, edCaminho);
}

void TfrmGeraArquivoTXT::btnAbrirAntClick()
{
    escolhePasta(this, edCaminhoAnt);
}

void TfrmGeraArquivoTXT::ckTodosClick()
{
    const Qt::CheckState estado = ckTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
    // Works in one direction: the box sets every item, but unticking a single item does not change
    // the box.
    for (int i = 0; i < ckItens->count(); ++i) ckItens->item(i)->setCheckState(estado);
}

// ---- the run -----------------------------------------------------------------------------------

void TfrmGeraArquivoTXT::btnGeraArqClick()
{
    // rodando_ stops a second click from starting a run inside the one in progress.
    if (rodando_ || !dmPAD) return;
    // 1
    if (VerificaPanelEdicao()) {
        ExibeMensagem(kEmEdicao, ui::MessageKind::Warning);
        return;
    }
    // Claims the view again before each run, since another window may have registered itself since
    // this one was built.
    dmPAD->setView(this);
    // 2
    if (!dmPAD->ValidaGerarPADPor()) return;

    rodando_ = true;
    // The checks and the run write the run's own folder into edCaminho; whatever happens, the
    // default folder comes back, or the next run would write into a folder inside this one.
    struct Restaura {
        // Restoring in a destructor covers the normal end, the early return when TEM_ERRO finds
        // something, and an exception out of the run. Without it rodando_ could stay true and the
        // window would refuse to close.
        TfrmGeraArquivoTXT *w;
        ~Restaura()
        {
            w->edCaminho->setText(w->CaminhoPadraodoArquivo);
            w->rodando_ = false;
        }
    } restaura{this};

    // 3
    if (dmPAD->TEM_ERRO()) {
        mostraErros();
        mErro->setFocus();
        return;
    }
    // 4
    gravaIni();
    dmPAD->GERA_PAD();
    // 5 (by restaura), 6
    if (!ERROS_GERADOS) SolicitaTerminoAplicacao();
}

void TfrmGeraArquivoTXT::btnPararClick()
{
    // Only raises the flag; the run stops when it next looks at it. Processing the pending events
    // lets the screen react to the click straight away.
    if (dmPAD) dmPAD->Parar = true;
    QCoreApplication::processEvents();
}

void TfrmGeraArquivoTXT::lstStatusDblClick()
{
    try {
        QTreeWidgetItem *it = lstStatus->currentItem();
        if (!it) return;
        // The path column is filled by defineStatusDetalhes, so a row that has not received its
        // details yet has no file to open.
        const QString arquivo = it->text(4);
        if (arquivo.trimmed().isEmpty() || !QFileInfo::exists(nativePath(arquivo))) return;
        const txt::IniFile ini(arquivoNaPasta(executableFolder(), QStringLiteral("Vurm.ini")));
        const QString editor = ini.readString(kSecao, QStringLiteral("BLOCO_NOTAS"));
        // The editor is optional. If none is configured, or the configured program does not exist,
        // the double click does nothing.
        if (editor.isEmpty() || !QFileInfo::exists(nativePath(editor))) return;
        ExecutaPrograma(nativePath(editor), {nativePath(arquivo)});
    } catch (...) {
        // Opening the editor is a convenience; nothing to report.
    }
}

// ---- register tabs -----------------------------------------------------------------------------

bool TfrmGeraArquivoTXT::VerificaPanelEdicao() const
{
    // Tests isHidden and not isVisible on purpose: a panel on a tab that is not in front is not
    // visible, yet it may still hold a row being edited. That row must block the run too.
    for (const Registro &r : registros)
        if (r.painelEdicao && !r.painelEdicao->isHidden()) return true;
    return false;
}

// Despite its name it sets the state given: true enables the three buttons, false disables them.
// They are off while the edit panel is open, so a second edit cannot begin in the same register.
void TfrmGeraArquivoTXT::DesabilitaBotoes(const QString &Panel, bool Habilita)
{
    Registro &r = registro(Panel);
    r.incluir->setEnabled(Habilita);
    r.alterar->setEnabled(Habilita);
    r.excluir->setEnabled(Habilita);
}

void TfrmGeraArquivoTXT::FechaPanel(const QString &Panel)
{
    Registro &r = registro(Panel);
    r.painelEdicao->hide();
    r.grade->show();
    r.grade->setFocus();
}

void TfrmGeraArquivoTXT::tsRegistroShow(Registro &)
{
    // During a run the choices are not validated again. At other times an invalid choice sends the
    // focus to the "Gerar PAD por" box, but the tab stays open.
    if (!dmPAD || rodando_) return;
    if (!dmPAD->ValidaGerarPADPor()) {
        if (auto *g = findChild<QWidget *>(QStringLiteral("gbGeraPadPor"))) g->setFocus();
    }
}

// Makes sure that the dataset holds the rows of the entity or group now chosen. It reopens only
// when type, code or open state differ, so the row selected in the grid stays current for editing
// or deleting. Callers must have checked dmPAD and validated the choice first.
void TfrmGeraArquivoTXT::reabreRegistro(Registro &r)
{
    pad::TabelasTrabalho &t = pad::tabelasTrabalho();
    if (t.tipoAberto(r.tabela) != dmPAD->TipoEntidade || t.codigoAberto(r.tabela) != dmPAD->CodGrpEnt
        || !t.cds(r.tabela)->isActive())
        t.abre(r.tabela, dmPAD->TipoEntidade, dmPAD->CodGrpEnt);
}

void TfrmGeraArquivoTXT::BtnIncluirClick(Registro &r)
{
    if (rodando_ || !dmPAD || !dmPAD->ValidaGerarPADPor()) return;
    reabreRegistro(r);
    data::ClientDataSet &ds = *pad::tabelasTrabalho().cds(r.tabela);
    const pad::DefinicaoTabela &d = pad::definicao(r.tabela);
    r.grade->hide();
    r.painelEdicao->show();
    // The new row gets year, type and code at once, which ties it to the current selection. The
    // year is only a suggestion, since the user can change it on the panel.
    ds.append();
    ds.field(d.campoAno).setAsInteger(dm ? dm->Mexer.toInt() : 0);
    ds.field(d.campoTipo).setAsString(dmPAD->TipoEntidade);
    ds.field(d.campoCodigo).setAsInteger(dmPAD->CodGrpEnt);
    // No binding refreshes this combo, so the choice left by the previous row has to be cleared by
    // hand.
    if (r.tabela == pad::Tabela::UNIORCAM && cbUNIINDENT) cbUNIINDENT->setCurrentIndex(-1);
    DesabilitaBotoes(r.painel, false);
    r.edAno->setFocus();
}

void TfrmGeraArquivoTXT::BtnAlterarClick(Registro &r)
{
    if (rodando_ || !dmPAD || !dmPAD->ValidaGerarPADPor()) return;
    reabreRegistro(r);
    data::ClientDataSet &ds = *pad::tabelasTrabalho().cds(r.tabela);
    // With nothing to edit, it returns before the grid is swapped for the panel.
    if (ds.isEmpty()) return;
    r.grade->hide();
    r.painelEdicao->show();
    ds.edit();
    DesabilitaBotoes(r.painel, false);
    r.edAno->setFocus();
    if (r.tabela == pad::Tabela::UNIORCAM && cbUNIINDENT) {
        const int codigo = ds.field(u"UNIINDENT").asString().trimmed().toInt();
        // Code "02" selects index 1. A blank, non-numeric or out-of-range code, such as "00" or
        // "13", selects nothing.
        cbUNIINDENT->setCurrentIndex(codigo >= 1 && codigo <= cbUNIINDENT->count() ? codigo - 1 : -1);
    }
}

void TfrmGeraArquivoTXT::BtnExcluirClick(Registro &r)
{
    if (rodando_ || !dmPAD || !dmPAD->ValidaGerarPADPor()) return;
    reabreRegistro(r);
    data::ClientDataSet &ds = *pad::tabelasTrabalho().cds(r.tabela);
    if (ds.isEmpty()) return;
    if (ui::messageBox(QStringLiteral("ZUD-ER"), QStringLiteral("Deseja Realmente Excluir o registro selecionado ?"),
                       ui::Icon::Question, ui::Button::Yes | ui::Button::No)
        != ui::Button::Yes)
        return;
    data::UpdateTransaction tx(ds.provider()->database());
    bool erro = false;
    try {
        tx.start();
        ds.deleteRecord();
        // applyUpdates returns the number of rows that failed, so anything above zero counts as an
        // error. With no change pending there is nothing to send.
        if (ds.changeCount() > 0) erro = ds.applyUpdates(-1, tx) > 0;
    } catch (const std::exception &e) {
        erro = true;
        TrataErroBanco(QString::fromUtf8(e.what()));
    }
    if (erro) {
        reverte(tx);
        ExibeMensagem(kErroGravar, ui::MessageKind::Error);
        return;
    }
    tx.commit();
    // Read again with the type and code it was opened with, so the grid shows the same selection
    // as the database now has it.
    pad::tabelasTrabalho().abre(r.tabela, pad::tabelasTrabalho().tipoAberto(r.tabela),
                                pad::tabelasTrabalho().codigoAberto(r.tabela));
}

// Every check runs, each failing one saying so at once.
bool TfrmGeraArquivoTXT::checaRegistro(Registro &r)
{
    data::ClientDataSet &ds = *pad::tabelasTrabalho().cds(r.tabela);
    const DefRegistro &d = defRegistro(r.tabela);
    bool ok = true;
    // Records the failure and carries on, so an incomplete row produces one message for each
    // problem instead of stopping at the first.
    auto falha = [&](const QString &m) {
        ok = false;
        ExibeMensagem(m, ui::MessageKind::Information);
    };
    for (const CampoRegistro &c : d.campos) {
        const data::Field f = ds.field(s(c.campo));
        if (c.tipo == TipoCampo::Ano) {
            // The length is taken from the number, not from the typed text: 999 has three digits
            // and is refused, "0999" becomes 999 and is refused as well, and 2024 passes.
            if (f.isNull()) falha(s(c.mensagem));
            else if (QString::number(f.asInteger()).size() <= 3) falha(QStringLiteral("Informe o ano com 4 dígitos !"));
        } else if (f.isNull() || f.asString().trimmed().isEmpty()) {
            falha(s(c.mensagem));
        }
    }
    if (r.tabela == pad::Tabela::UNIORCAM) {
        const QString cnpj = ds.field(u"UNICNPJ").asString().trimmed();
        // An empty CNPJ was already reported by the loop above, so it is not reported twice.
        if (!cnpj.isEmpty()) {
            // Anything under 14 characters is refused without calling ValidaCNPJ. An exception
            // from that function also counts as an invalid number and does not leave this check.
            bool valido = cnpj.size() >= 14;
            if (!valido) {
                falha(QStringLiteral("CNPJ Inválido !!!"));
            } else {
                try {
                    valido = ValidaCNPJ(cnpj);
                } catch (const std::exception &) {
                    valido = false;
                }
                if (!valido) falha(QStringLiteral("CNPJ Inválido !!!"));
            }
        }
    }
    return ok;
}

void TfrmGeraArquivoTXT::ConfirmarClick(Registro &r)
{
    data::ClientDataSet &ds = *pad::tabelasTrabalho().cds(r.tabela);
    // Brings what is on screen into the row before the checks, because checaRegistro reads the
    // dataset fields and not the widgets.
    for (data::FieldBinding *b : r.ligacoes) b->commit();
    if (r.tabela == pad::Tabela::UNIORCAM && cbUNIINDENT && cbUNIINDENT->currentIndex() >= 0 && editando(ds))
        ds.field(u"UNIINDENT").setAsString(cbUNIINDENT->currentText().left(2));
    // A failed check leaves the panel open and the row in edit state, so the user can correct it
    // and confirm again.
    if (!checaRegistro(r)) return;

    data::UpdateTransaction tx(ds.provider()->database());
    bool erro = false;
    try {
        // post() ends the edit in the local dataset; applyUpdates then sends the change to the
        // database inside the transaction. The state test covers a row that is already posted, for
        // which a second post would be wrong.
        if (editando(ds)) ds.post();
        tx.start();
        erro = ds.applyUpdates(-1, tx) > 0;
    } catch (const std::exception &e) {
        erro = true;
        TrataErroBanco(QString::fromUtf8(e.what()));
    }
    if (erro) {
        reverte(tx);
        ExibeMensagem(kErroGravar, ui::MessageKind::Error);
        // The row stays on the panel, pending, for another try.
        if (!ds.isEmpty() && !editando(ds)) ds.edit();
        return;
    }
    // The panel closes only after the commit. While it is open VerificaPanelEdicao reports a
    // pending edit, so a run cannot begin with a row that has not been saved.
    tx.commit();
    FechaPanel(r.painel);
    DesabilitaBotoes(r.painel, true);
}

void TfrmGeraArquivoTXT::CancelarClick(Registro &r)
{
    data::ClientDataSet &ds = *pad::tabelasTrabalho().cds(r.tabela);
    // Two steps are needed: cancel() drops the edit in progress, and cancelUpdates() drops changes
    // already posted locally, such as those of a Confirmar whose save failed. Without the second,
    // they would go out with the next save.
    ds.cancel();
    ds.cancelUpdates();
    FechaPanel(r.painel);
    DesabilitaBotoes(r.painel, true);
}

// ---- IPadRunView -------------------------------------------------------------------------------

int TfrmGeraArquivoTXT::geraPadPor() const { return cbGeraPadPor->currentIndex(); }
QString TfrmGeraArquivoTXT::empresa() const { return edEmpresa->text(); }
QString TfrmGeraArquivoTXT::grupo() const { return edgrupo->text(); }
// Zero-based: March is 2, and -1 means that no month is chosen.
int TfrmGeraArquivoTXT::mes() const { return CboMesSIAPC->currentIndex(); }
// A blank or unreadable date becomes an invalid QDate, so the caller has to test isValid().
QDate TfrmGeraArquivoTXT::dataInicial() const { return edIni->DateValue().value_or(QDate()); }
QDate TfrmGeraArquivoTXT::dataFinal() const { return edFim->DateValue().value_or(QDate()); }
QString TfrmGeraArquivoTXT::caminho() const { return edCaminho->text(); }
void TfrmGeraArquivoTXT::setCaminho(const QString &c) { edCaminho->setText(c); }
QString TfrmGeraArquivoTXT::caminhoAnt() const { return edCaminhoAnt->text(); }
void TfrmGeraArquivoTXT::setCaminhoAnt(const QString &c) { edCaminhoAnt->setText(c); }
void TfrmGeraArquivoTXT::focaCaminhoAnt() { edCaminhoAnt->setFocus(); }

bool TfrmGeraArquivoTXT::itemMarcado(int indice) const
{
    // item() returns null for an index outside the list, which then counts as not marked.
    const QListWidgetItem *it = ckItens->item(indice);
    return it && it->checkState() == Qt::Checked;
}

void TfrmGeraArquivoTXT::limpaErros() { mErro->clear(); }
void TfrmGeraArquivoTXT::adicionaLinhaErro(const QString &linha) { mErro->appendPlainText(linha); }
void TfrmGeraArquivoTXT::mostraGerador() { pgPrincipal->setCurrentWidget(tsGerador); }

void TfrmGeraArquivoTXT::mostraErros()
{
    // The tab begins hidden and must be made visible before it can be selected. It stays visible
    // afterwards.
    pgPrincipal->setTabVisible(pgPrincipal->indexOf(tsErro), true);
    pgPrincipal->setCurrentWidget(tsErro);
}

void TfrmGeraArquivoTXT::limpaStatus() { lstStatus->clear(); }

int TfrmGeraArquivoTXT::adicionaStatus(const QString &arquivo, int imagem)
{
    auto *it = new QTreeWidgetItem(lstStatus, QStringList{arquivo});
    // The image number is clamped to the four icons: -1 becomes 0 and 7 becomes 3, so a bad number
    // cannot read outside the array.
    it->setIcon(0, imgStatus[std::size_t(std::clamp(imagem, 0, 3))]);
    lstStatus->scrollToItem(it);
    // The returned position is the handle that the later status calls expect. It holds until
    // limpaStatus empties the list.
    return lstStatus->indexOfTopLevelItem(it);
}

void TfrmGeraArquivoTXT::focaStatus() { lstStatus->setFocus(); }

QTreeWidgetItem *TfrmGeraArquivoTXT::linhaStatus(int linha) const
{
    // TdmPAD starts with row -1, meaning that no file is being written. That and a row past the
    // end both give null, and the callers then do nothing.
    return linha >= 0 ? lstStatus->topLevelItem(linha) : nullptr;
}

void TfrmGeraArquivoTXT::defineStatusImagem(int linha, int imagem)
{
    if (QTreeWidgetItem *it = linhaStatus(linha)) it->setIcon(0, imgStatus[std::size_t(std::clamp(imagem, 0, 3))]);
}

void TfrmGeraArquivoTXT::defineStatusDetalhes(int linha, const QString &linhas, const QString &data,
                                              const QString &tamanho, const QString &caminho)
{
    QTreeWidgetItem *it = linhaStatus(linha);
    if (!it) return;
    it->setText(1, linhas);
    it->setText(2, data);
    it->setText(3, tamanho);
    it->setText(4, caminho);
}

void TfrmGeraArquivoTXT::defineRotulo(const QString &texto) { lblStatus->setText(texto); }
// A negative count becomes 0. With minimum and maximum both at 0, QProgressBar shows a busy
// indicator instead of a percentage.
void TfrmGeraArquivoTXT::defineParteMaximo(int maximo) { gParte->setMaximum(std::max(0, maximo)); }
void TfrmGeraArquivoTXT::definePartePosicao(int posicao) { gParte->setValue(posicao); }

void TfrmGeraArquivoTXT::avancaParte()
{
    // QProgressBar ignores values above its maximum, so the step is capped: at 3 of 3 a further
    // call stays at 3. repaint() draws at once, without waiting for the event loop that a long run
    // keeps busy.
    gParte->setValue(std::min(gParte->maximum(), gParte->value() + 1));
    gParte->repaint();
}

void TfrmGeraArquivoTXT::defineTodosMaximo(int maximo) { GTodos->setMaximum(std::max(0, maximo)); }
void TfrmGeraArquivoTXT::defineTodosPosicao(int posicao) { GTodos->setValue(posicao); }

void TfrmGeraArquivoTXT::avancaTodos()
{
    // Same capped step as avancaParte, for the bar that covers the whole run.
    GTodos->setValue(std::min(GTodos->maximum(), GTodos->value() + 1));
    GTodos->repaint();
}

void TfrmGeraArquivoTXT::repinta() { repaint(); }
void TfrmGeraArquivoTXT::setVisualizarVisivel(bool visivel) { btnVisualizar->setVisible(visivel); }
void TfrmGeraArquivoTXT::setVisualizarHabilitado(bool habilitado) { btnVisualizar->setEnabled(habilitado); }
void TfrmGeraArquivoTXT::setGeraArqHabilitado(bool habilitado) { btnGeraArq->setEnabled(habilitado); }
void TfrmGeraArquivoTXT::setPararHabilitado(bool habilitado) { btnParar->setEnabled(habilitado); }
