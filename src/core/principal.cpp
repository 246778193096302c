/*
 * Builds the main window from two static tables, one of group titles and one of items, and opens
 * the window behind an item when its button is clicked. The constructor lays out the screen,
 * copies the session values and makes sure the parameter row exists; the first show event then
 * opens the connection, fills the status bar and settles whether the parameters button is visible.
 * A click carries the item's key to abreItem, which asks the navigation registry for a factory and
 * shows the result as an MDI child or a modal dialog. The data module dm must exist before the
 * window is constructed, because construction already queries through its connection.
 */
#include "core/principal.h"

#include "core/basedados.h"
#include "core/fundo.h"
#include "core/funcoes.h"
#include "core/groupbar.h"
#include "core/navregistry.h"
#include "core/trataerros.h"
#include "core/uappexception.h"
#include "platform/clock.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

TFrmPrincipalRS *FrmPrincipalRS = nullptr;

namespace {

const char *const kTitulo = "Ruvezide zo Vivude ra Doziro ro Vod Edovoz ov Eve";
const char *const kFabricante = "Lumadex Sistemas";

// The marks that keep the visual style and the focus colouring off a control.
constexpr int kTagSemEstilo = 99;

enum class TipoBotao { Speed, Bitmap };

// One row of the navigation table. montaTela turns each row into a button and keeps its key and
// opening mode in itens_; the other fields serve only to build the button.
struct DefinicaoItem {
    // Index into kGrupos, counted from 0.
    int grupo;
    const char *chave;
    const char *legenda;
    const char *nome;
    // Tooltip text; null leaves the button without one.
    const char *dica;
    TipoBotao tipo;
    ModoAbertura modo;
};

// The position of a title is its group number, so a title inserted in the middle means renumbering
// the grupo of the items after it.
const char *const kGrupos[] = {
    "S I A P C ",
    "L I C I T A C O N",
    "R E L A C I O N A M E N T O",
    "C O N F I G U R A Ç Ã O",
    "C A D A S T R O",
    "R E L A T Ó R I O S",
};

// Items enter their group in the order written here. A row with Modal or ModalFundo needs a
// factory that yields a QDialog, or abreItem throws. The kConfigParametros row has to stay, and
// stay of type Speed: montaTela casts its button to QToolButton and FormShow uses that pointer
// without a null test.
const DefinicaoItem kItens[] = {
    {0, nav::kSiapcGerarArquivos, "Gerar Arquivos", "SpeedButtonGeraPAD", "Gerar Arquivos para o SIAPC",
     TipoBotao::Speed, ModoAbertura::FilhaMDI},
    {1, nav::kLicitaconGerarArquivos, "Gerar Arquivos", "SmGeraTXT", "Gerar Arquivos  \npara o LICITACON",
     TipoBotao::Speed, ModoAbertura::FilhaMDI},
    {2, nav::kRelacionaOrgaos, "Orgãos", "btnOrgao", nullptr, TipoBotao::Bitmap, ModoAbertura::ModalFundo},
    {2, nav::kRelacionaUniOrcamReceitas, "Unid. Orçam. p/ Receitas", "BtnConfigRec", nullptr, TipoBotao::Bitmap,
     ModoAbertura::ModalFundo},
    {2, nav::kRelacionaUniOrcamEntidades, "Unid. Orçam. p/ Entidades", "BtnConfigEnt", nullptr, TipoBotao::Bitmap,
     ModoAbertura::ModalFundo},
    {2, nav::kRelacionaUnidMedida, " Unid. Medida", "btn_unidmed", nullptr, TipoBotao::Bitmap,
     ModoAbertura::ModalFundo},
    {3, nav::kConfigSequenciaContabil, "Sequência Contábil", "SequenciaContabilSpeedButton", nullptr,
     TipoBotao::Speed, ModoAbertura::Modal},
    {3, nav::kConfigParametros, "Parâmetros", "ParametrosSpeedButton", nullptr, TipoBotao::Speed,
     ModoAbertura::Modal},
    {4, nav::kCadastroArqSuplementares, "Arq. Suplementares", "SpeedButtonCadastro", nullptr, TipoBotao::Speed,
     ModoAbertura::Modal},
    {5, nav::kRelatorioSaude, "Saúde", "btnRelSaude", nullptr, TipoBotao::Speed, ModoAbertura::FilhaMDI},
    {5, nav::kRelatorioEnsino, "Ensino", "btnRelEnsino", nullptr, TipoBotao::Speed, ModoAbertura::FilhaMDI},
    {5, nav::kRelatorioLC101, "LC 101", "btnRelLC101", nullptr, TipoBotao::Speed, ModoAbertura::FilhaMDI},
    {5, nav::kRelatorioOutros, "Outros", "btnRelOutros", nullptr, TipoBotao::Speed, ModoAbertura::FilhaMDI},
};

// The header's banner: a teal band with the program's name.
class Banner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Both texts are centred vertically in shifted rectangles, which sets them one above the
    // other. At the header's height of 71 the title's rectangle ends 18 pixels early and centres
    // at 26.5, while the subtitle's starts 30 pixels down and centres at 50.5.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0x00, 0x50, 0x50));
        g.setColorAt(0.6, QColor(0x00, 0x80, 0x80));
        g.setColorAt(1, QColor(0x00, 0x20, 0x20));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setBold(true);
        f.setPointSize(20);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(16, 0, 0, -18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZUD-ER"));
        f.setPointSize(9);
        f.setBold(false);
        p.setFont(f);
        p.setPen(QColor(0xD0, 0xF0, 0xF0));
        p.drawText(rect().adjusted(18, 30, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kTitulo));
    }
};

// One match out of the four is enough. The user name, login and level are the globals that
// FormCreate fills, so this must run after it; the level is compared as text.
bool mostraParametros()
{
    return ArgumentoPosicional(2) == ChaveDesenvolvedor() || UsuarioNome == UsuarioAdministrador()
           || UsuarioLogin.contains(u'@') || NivelAcesso == QStringLiteral("1");
}

// The one row of the export parameters: created with its defaults when the table is empty, and
// its SIAPC flag set to "F" when it was left blank.
void garanteLinhaParametros()
{
    // The check and the write share this one transaction, which is committed at the end even when
    // the row needed no change.
    std::unique_ptr<fb::Transaction> tx = dm->Conexao->novaTransacao();
    bool existe = false;
    bool siapcVazio = false;
    {
        // The inner block ends the SELECT's statement before another one writes to the same table.
        fb::Statement st(*tx);
        st.prepare(QStringLiteral("SELECT FIRST 1 SIAPC FROM Lumadex_PARAM"));
        st.execute();
        if (st.fetch()) {
            existe = true;
            siapcVazio = st.isNull(0) || st.asString(0) == QStringLiteral(" ");
        }
    }
    if (existe && siapcVazio) {
        fb::Statement up(*tx);
        // The condition is repeated in the UPDATE, so if the table holds several rows, those with
        // a flag already set keep it.
        up.prepare(QStringLiteral("UPDATE Lumadex_PARAM SET SIAPC = 'F' WHERE SIAPC IS NULL OR SIAPC = ' '"));
        up.execute();
    } else if (!existe) {
        QString municipio;
        // Tells a missing client row, which stores NULL as the municipality, from a row that was
        // found and whose city is stored as read.
        bool temCidade = false;
        {
            fb::Statement cid(*tx);
            cid.prepare(QStringLiteral("SELECT FIRST 1 UPPER(CID) AS CID FROM CADCLI"));
            cid.execute();
            if (cid.fetch()) {
                temCidade = true;
                // The database folds only the letters it knows; the accents go here.
                municipio = RemoveAcentos(cid.asString(0)).toUpper();
            }
        }
        fb::Statement ins(*tx);
        // Two values are bound: index 0 is the current year for LICANO, index 1 the municipality.
        // The other defaults are written into the statement.
        ins.prepare(QStringLiteral(
            "INSERT INTO Lumadex_PARAM (SIAPC, CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, LICANO, CONTRATO_PAD, MUNICIPIO)"
            " VALUES ('F', 'C', 'S', '000', ?, 'C', ?)"));
        ins.setText(0, QString::number(clock_::today().year()).rightJustified(4, u'0'));
        if (temCidade)
            ins.setText(1, municipio);
        else
            ins.setNull(1);
        ins.execute();
    }
    tx->commit();
}

} // namespace

QString ChaveDesenvolvedor()
{
    return LeConfiguracaoLumadex(QStringLiteral("CHAVE_DESENVOLVEDOR"), QStringLiteral("ruzozi"));
}

QString UsuarioAdministrador()
{
    return LeConfiguracaoLumadex(QStringLiteral("USUARIO_ADMINISTRADOR"), QStringLiteral("ZIRADU"));
}

QString GetFileVersionText()
{
    return VersaoArquivo(QString());
}

// The date is the file's last modification in local time, so it follows the file on disk and not a
// date stored in the program.
QDate DataArquivoPrograma()
{
    const QFileInfo fi(QCoreApplication::applicationFilePath());
    if (!fi.exists()) return {};
    return fi.lastModified().date();
}

// A name that is empty or all blanks is refused before any start is tried. The trimmed copy serves
// that test alone; the name goes to the process as given.
bool ExecutaPrograma(const QString &Programa, const QStringList &Argumentos)
{
    if (Programa.trimmed().isEmpty()) return false;
    return QProcess::startDetached(Programa, Argumentos);
}

// The caller owns the window. Its constructor also publishes it in FrmPrincipalRS.
QWidget *CriaFrmPrincipalRS()
{
    return new TFrmPrincipalRS;
}

// ---- the window ------------------------------------------------------------------------------

TFrmPrincipalRS::TFrmPrincipalRS(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPrincipalRS"));
    FrmPrincipalRS = this;
    montaTela();
    try {
        FormCreate();
    } catch (...) {
        // The window is still created, as when the user dismisses the error.
        TrataExcecaoNaoTratada(this, std::current_exception());
    }
}

TFrmPrincipalRS::~TFrmPrincipalRS()
{
    // The global is cleared only while it still points here, so destroying an older window does
    // not wipe the pointer to a newer one.
    if (FrmPrincipalRS == this) FrmPrincipalRS = nullptr;
}

// Runs once, before FormCreate, which already writes to the status panels created here. Groups are
// added before items because each item is placed by its group number.
void TFrmPrincipalRS::montaTela()
{
    setWindowTitle(QString::fromUtf8(kTitulo));
    // Also sized to the work area, for desktops whose window manager does not maximise.
    if (QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);

    auto *central = new QWidget(this);
    auto *vbox = new QVBoxLayout(central);
    vbox->setContentsMargins(0, 0, 0, 0);
    vbox->setSpacing(0);

    pnlCabecalho = new QWidget(central);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setFixedHeight(71);
    pnlCabecalho->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the dark background does not spread to the banner and
    // the button inside it.
    pnlCabecalho->setStyleSheet(QStringLiteral("QWidget#pnlCabecalho { background: #002020; }"));
    setTag(pnlCabecalho, kTagSemEstilo);
    auto *cab = new QHBoxLayout(pnlCabecalho);
    cab->setContentsMargins(0, 0, 8, 0);
    auto *banner = new Banner(pnlCabecalho);
    banner->setObjectName(QStringLiteral("imgBanner"));
    cab->addWidget(banner, 1);
    spSair = new QToolButton(pnlCabecalho);
    spSair->setObjectName(QStringLiteral("spSair"));
    spSair->setText(QStringLiteral("Sair"));
    spSair->setAutoRaise(true);
    spSair->setMinimumSize(64, 48);
    spSair->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; color: white; }"));
    setTag(spSair, kTagSemEstilo);
    connect(spSair, &QToolButton::clicked, this, &TFrmPrincipalRS::spSairClick);
    cab->addWidget(spSair);
    vbox->addWidget(pnlCabecalho);

    auto *corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    Barra = new QWidget(central);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setFixedWidth(181);
    auto *barraLayout = new QVBoxLayout(Barra);
    barraLayout->setContentsMargins(0, 0, 0, 0);
    RzGroupBar1 = new GroupBar(Barra);
    RzGroupBar1->setObjectName(QStringLiteral("RzGroupBar1"));
    barraLayout->addWidget(RzGroupBar1);
    corpo->addWidget(Barra);

    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // The stretch of 1 gives the MDI area all the width that the fixed 181 pixels of the bar leave
    // over.
    corpo->addWidget(mdiArea, 1);
    vbox->addLayout(corpo, 1);
    setCentralWidget(central);

    for (const char *g : kGrupos) RzGroupBar1->addGroup(QString::fromUtf8(g));
    for (const DefinicaoItem &d : kItens) {
        QAbstractButton *b;
        if (d.tipo == TipoBotao::Speed) {
            auto *t = new QToolButton;
            t->setAutoRaise(true);
            setTag(t, kTagSemEstilo);
            b = t;
        } else {
            auto *p = new QPushButton;
            p->setFlat(true);
            setButtonKind(p, ButtonKind::RaizeBitmap);
            b = p;
        }
        b->setObjectName(QString::fromLatin1(d.nome));
        b->setText(QString::fromUtf8(d.legenda));
        if (d.dica) b->setToolTip(QString::fromUtf8(d.dica));
        b->setCursor(Qt::PointingHandCursor);
        RzGroupBar1->addItem(d.grupo, b);
        const QString chave = QString::fromLatin1(d.chave);
        // The key is captured by copy because the local variable is gone by the time the button is
        // clicked.
        connect(b, &QAbstractButton::clicked, this, [this, chave] { abreItem(chave); });
        itens_.push_back({chave, d.modo, b});
        // The cast holds because this item is of type Speed, and the branch above made its button
        // a QToolButton.
        if (chave == QLatin1String(nav::kConfigParametros)) ParametrosSpeedButton = static_cast<QToolButton *>(b);
    }
    RzGroupBar1->setOpenGroup(-1);
    atualizaItens();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Widths of panels 0 to 4: exercise year, client, a panel that FormCreate clears, program
    // version and maker. The loop bound and the fixed indexes used elsewhere depend on this count
    // and order.
    const int larguras[] = {70, 300, 130, 130, 200};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(StatusBar1);
        l->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        l->setFixedWidth(larguras[i]);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(l);
        paineis_.push_back(l);
    }
    paineis_[4]->setText(QString::fromLatin1(kFabricante));
    setStatusBar(StatusBar1);
}

// Compares keys exactly and returns the first match, or null for an unknown key.
QAbstractButton *TFrmPrincipalRS::botaoItem(const QString &chave) const
{
    for (const Item &i : itens_)
        if (i.chave == chave) return i.botao;
    return nullptr;
}

// Called while the screen is built and again on the first show, so a window registered between the
// two still gets its button enabled.
void TFrmPrincipalRS::atualizaItens()
{
    for (const Item &i : itens_) i.botao->setEnabled(nav::isRegistered(i.chave));
}

// The database step comes last: if it throws, the session globals and the panels are already
// filled and the constructor still yields a usable window.
void TFrmPrincipalRS::FormCreate()
{
    const ValoresLancamento &l = Lancamento();
    UsuarioLogin = l.login;
    UsuarioNome = l.nome;
    NivelAcesso = l.nivel;

    paineis_[2]->clear();
    paineis_[3]->setText(QStringLiteral("Versão : ") + GetFileVersionText());

    garanteLinhaParametros();
}

void TFrmPrincipalRS::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (mostrada_) return;
    // Set before FormShow runs, so neither a later show event nor one raised while an error is
    // being reported starts it a second time.
    mostrada_ = true;
    atualizaItens();
    try {
        FormShow();
    } catch (...) {
        TrataExcecaoNaoTratada(this, std::current_exception());
    }
}

void TFrmPrincipalRS::FormShow()
{
    const QDate data = DataArquivoPrograma();
    // Without a valid file date the title set by montaTela stays.
    if (data.isValid())
        setWindowTitle(QStringLiteral("VURM 8.0 - MODULO ZUD-ER - Atualizado dia ") + data.toString(QStringLiteral("dd/MM/yyyy"))
                       + QStringLiteral("   ") + QStringLiteral("Versão : ") + GetFileVersionText());

    dm->Conexao->Open();

    // qrAux is a shared query: it is closed before its SQL is replaced and closed again once the
    // panels are filled, which leaves it free for the next user.
    ConsultaSQL *q = dm->qrAux;
    q->Close();
    q->setSQL(QStringLiteral("SELECT TABEMPRESA.TIPO, CADCLI.CLNT1, CADCLI.MEXER FROM CADCLI INNER JOIN TABEMPRESA ON "
                             "TABEMPRESA.EMPRESA = CADCLI.EMPRESA"));
    q->Open();
    // The first row alone is read; an empty result blanks both panels.
    if (!q->Eof()) {
        paineis_[0]->setText(q->FieldByName(QStringLiteral("MEXER")).AsString());
        paineis_[1]->setText(q->FieldByName(QStringLiteral("CLNT1")).AsString());
    } else {
        paineis_[0]->clear();
        paineis_[1]->clear();
    }
    q->Close();

    ParametrosSpeedButton->setVisible(mostraParametros());
}

QMdiSubWindow *TFrmPrincipalRS::filhaAtiva() const
{
    QMdiSubWindow *s = mdiArea->currentSubWindow();
    if (!s) {
        // With no current child, the fallback is the last entry of the activation history, which
        // is the most recently activated one. A hidden child counts as none.
        const QList<QMdiSubWindow *> lista = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (!lista.isEmpty()) s = lista.last();
    }
    return s && s->isVisible() ? s : nullptr;
}

void TFrmPrincipalRS::abreItem(const QString &chave)
{
    const Item *item = nullptr;
    // The pointer stays valid because itens_ does not change after montaTela. The loop runs to the
    // end, so a repeated key would give the last item here but the first in botaoItem; keys must
    // be unique.
    for (const Item &i : itens_)
        if (i.chave == chave) item = &i;
    if (!item) return;
    const nav::Factory cria = nav::factory(chave);
    if (!cria) return;

    if (item->modo == ModoAbertura::FilhaMDI) {
        // The open child is closed before the factory runs, so a refusal leaves no half-made
        // window behind.
        if (QMdiSubWindow *aberta = filhaAtiva()) {
            // A child that refuses to close (a run still going) keeps its place.
            if (!aberta->close()) return;
        }
        abreFilhaMDI(cria());
        return;
    }

    // The modal window belongs to this function and is freed when the dialog ends, or when the
    // cast below fails and the exception leaves.
    std::unique_ptr<QWidget> janela(cria());
    auto *dialogo = qobject_cast<QDialog *>(janela.get());
    if (!dialogo) throw std::logic_error("a janela de um item modal precisa ser um diálogo");
    if (item->modo == ModoAbertura::Modal)
        dialogo->exec();
    else
        ExibeModalComFundo(dialogo);
}

void TFrmPrincipalRS::abreFilhaMDI(QWidget *janela)
{
    if (!janela) return;
    setUpdatesEnabled(false);
    // Turns repainting back on at every way out, exceptions included; otherwise the main window
    // would stay frozen on screen.
    struct Libera {
        QWidget *w;
        ~Libera() { w->setUpdatesEnabled(true); }
    } libera{this};
    janela->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = mdiArea->addSubWindow(janela);
    // Both the inner window and its MDI frame delete themselves on closing, so closed children do
    // not pile up in the area.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    mdiArea->setActiveSubWindow(sub);
}

// With a child open the button closes that child and nothing more; leaving the program takes
// another click once no child is visible.
void TFrmPrincipalRS::spSairClick()
{
    if (QMdiSubWindow *aberta = filhaAtiva()) {
        aberta->close();
        return;
    }
    SolicitaTerminoAplicacao(0);
}

void TFrmPrincipalRS::keyPressEvent(QKeyEvent *event)
{
    FormKeyPress(event);
    if (!event->isAccepted()) QMainWindow::keyPressEvent(event);
}

// Reports through the event's accepted flag: keyPressEvent passes whatever stays ignored to the
// base class. Key events arrive accepted, hence the ignore at the start.
void TFrmPrincipalRS::FormKeyPress(QKeyEvent *event)
{
    event->ignore();
    if (event->key() != Qt::Key_Escape) return;
    // Esc that a child window left unhandled is the child's, not the program's.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(w)) return;
    event->accept();
    close();
}
