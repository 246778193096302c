/*
 * Tests the main window together with the modal backdrops, the wait form and the launching of
 * programs. Much of the state is global: the backdrop pointers, the registry of windows, the
 * clock, the launch values, the data module and the request to end the program. The fixture
 * therefore sets up the launch values and the data module before a window is created, and undoes
 * the registrations, the clock and the end request afterwards. Modal calls block, so timers queued
 * beforehand look at the screen from inside them and close the dialogs. Child windows are followed
 * by counting live objects, after deferred deletions have been carried out.
 */
#include "core/aguardevista.h"
#include "core/basedados.h"
#include "core/fundo.h"
#include "core/groupbar.h"
#include "core/navregistry.h"
#include "core/principal.h"
#include "core/uappexception.h"
#include "platform/clock.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolButton>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Which backdrops are busy, as a row of 0/1 from the first to the fifth.
QString backdropsBusy()
{
    QString s;
    // A backdrop is taken while its global pointer is set and free again once it is null.
    for (bool b : {FrmFundo != nullptr, FrmFundo2 != nullptr, FrmFundo3 != nullptr, FrmFundo4 != nullptr,
                   FrmFundo5 != nullptr})
        s += b ? u'1' : u'0';
    return s;
}

// A dialog that, once on screen, notes the busy backdrops, opens the next level over a backdrop
// and closes with the result that call gave.
class Level : public QDialog {
public:
    // Nested levels get the same three vectors by reference, so they append to one record, and the
    // vectors must outlive the outermost dialog.
    Level(int depth, int deepest, std::vector<QString> &busy, std::vector<int> &results, std::vector<int> &shown)
        : depth_(depth), deepest_(deepest), busy_(busy), results_(results), shown_(shown)
    {
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        shown_.push_back(depth_);
        // Put off until the event loop runs, so opening the next level does not happen inside the
        // show event. With this as context, the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Noted before the next level opens, so level 3 records 11100.
            busy_.push_back(backdropsBusy());
            if (depth_ < deepest_) {
                Level next(depth_ + 1, deepest_, busy_, results_, shown_);
                // Blocks until the next level has closed, so the results are stored from the
                // innermost call outwards.
                results_.push_back(ExibeModalComFundo(&next));
            }
            // Accepts whatever the nested call returned, so the refusal of level 6 does not alter
            // the mrOk of level 5.
            accept();
        });
    }

private:
    int depth_, deepest_;
    std::vector<QString> &busy_;
    std::vector<int> &results_;
    std::vector<int> &shown_;
};

} // namespace

TEST(Backdrops, NestedFormsTakeTheNextFreeBackdropAndTheSixthIsRefused)
{
    std::vector<QString> busy;
    std::vector<int> results, shown;
    Level first(1, 6, busy, results, shown);
    // The outermost result is kept apart in r. The results vector receives the five calls made
    // inside levels 1 to 5, for levels 6 down to 2.
    const int r = ExibeModalComFundo(&first);

    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(busy, (std::vector<QString>{"10000", "11000", "11100", "11110", "11111"}));
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5})); // the sixth level never appears
    // Innermost call first: the refused sixth level gives 0, each shown level its Ok.
    EXPECT_EQ(results, (std::vector<int>{0, mrOk, mrOk, mrOk, mrOk}));
    // Each call gives its backdrop back on return, so all five are free again.
    EXPECT_EQ(backdropsBusy(), "00000");
}

TEST(Backdrops, CoverTheWorkAreaAndPassTheFormsResultOn)
{
    struct Case {
        int done; // what the form ends with
        int expected;
    };
    // Qt's Accepted and Rejected are translated to mrOk and mrCancel, while another code such as 7
    // passes through unchanged.
    for (const Case c : {Case{QDialog::Accepted, mrOk}, Case{QDialog::Rejected, mrCancel}, Case{7, 7}}) {
        QDialog form;
        QRect backdrop;
        Qt::WindowFlags flags;
        double opacity = 0;
        // The delay gives backdrop and form time to appear. The values are copied here because the
        // backdrop no longer exists once the call returns.
        QTimer::singleShot(150, &form, [&] {
            ASSERT_NE(FrmFundo, nullptr);
            backdrop = FrmFundo->geometry();
            flags = FrmFundo->windowFlags();
            opacity = FrmFundo->windowOpacity();
            form.done(c.done);
        });
        EXPECT_EQ(ExibeModalComFundo(&form), c.expected) << c.done;
        EXPECT_EQ(backdrop.topLeft(), QPoint(0, 0));
        EXPECT_EQ(backdrop.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        // 200 of 255 is about 0.784; the tolerance leaves room for rounding.
        EXPECT_NEAR(opacity, 200.0 / 255.0, 0.01);
        EXPECT_EQ(FrmFundo, nullptr);
    }
}

TEST(WaitForm, ShowsTheGaugeOnlyForARealRange)
{
    TfrmAguardeVista f;
    EXPECT_EQ(f.size(), QSize(187, 45));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    f.lblCaption->setText(QStringLiteral("Calculando"));
    f.show();
    EXPECT_FALSE(f.PROGRESS->isVisible()); // range 0 to 1: nothing to show
    // Showing the form replaces the caption set before it.
    EXPECT_EQ(f.lblCaption->text(), QStringLiteral("Aguarde..."));
    f.hide();

    f.PROGRESS->Initialize(0, 50);
    f.PROGRESS->SetMaxValue(-3); // not above the minimum: ignored
    // Adding 80 to a range that ends at 50 stops at 50.
    f.PROGRESS->Add(80);
    EXPECT_EQ(f.PROGRESS->MaxValue(), 50);
    EXPECT_EQ(f.PROGRESS->Progress(), 50);
    f.show();
    // With a range of 0 to 50 the gauge appears, even though it is already full.
    EXPECT_TRUE(f.PROGRESS->isVisible());
}
TEST(ExecutaPrograma, PassesTheFileAsOneArgumentWithoutAShell)
{
    QTemporaryDir dir;
    // Blanks and shell syntax in the path are part of the file name, nothing more.
    const QString name = dir.path() + QStringLiteral("/pasta com espaço; touch injetado");
    ASSERT_TRUE(ExecutaPrograma(QStringLiteral("touch"), {name}));
    // The program may still be running when the call returns, so the test polls for the file, for
    // up to five seconds.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(name) && t.elapsed() < 5000) QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(name));
    // A little longer, so that a second file made by mistake would have time to show up before its
    // absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"pasta com espaço; touch injetado"});
    // Had a shell split the name at the semicolon, the second command would have left its file in
    // the current directory.
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/injetado")));

    // An empty program name and a program that does not exist both report failure through the
    // return value.
    EXPECT_FALSE(ExecutaPrograma(QString(), {name}));
    EXPECT_FALSE(ExecutaPrograma(dir.path() + QStringLiteral("/nao-existe"), {name}));
}

namespace {

// An installation with this year's database holding a client and its entity, the shared data
// module on it, and the launch values of a plain user.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        inst.criaBanco(2024);
        // The client points to entity 1. Its name appears in the status bar, and its city, without
        // accents and in capitals, becomes the default MUNICIPIO.
        inst.exec(2024, QStringLiteral(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'PREFEITURA MUNICIPAL', 1);"
            "INSERT INTO CADCLI (CGC, CLNT1, CID, MEXER, EMPRESA) VALUES ('00000000000191', "
            "'PREFEITURA MUNICIPAL DE SÃO JOÃO', 'São João', '2024', 1);"));
        // The year is deliberately not that of the database: 2024 is expected in the status bar,
        // 2025 as the default LICANO.
        clock_::setFixed(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
        LimpaTerminoSolicitado();
        // The launch values are in place before the data module and the main window are created.
        lanca({QStringLiteral("ana")});
        dm = new Tdm;
    }
    void TearDown() override
    {
        // The registry outlives the test, and the registered factories refer to local variables of
        // the test body.
        for (const QString &k : nav::registeredKeys()) nav::unregisterWindow(k);
        delete dm;
        dm = nullptr;
        clock_::setFixed(std::nullopt);
        LimpaTerminoSolicitado();
    }
    // Takes effect for windows created afterwards, so tests with other arguments call it before
    // abre.
    static void lanca(const QStringList &args) { DefineLancamento(LeLinhaComando(args)); }
    // The window as the program shows it.
    std::unique_ptr<TFrmPrincipalRS> abre()
    {
        // The caller owns the window. As a local of the test body it is destroyed before TearDown
        // deletes the data module.
        auto w = std::make_unique<TFrmPrincipalRS>();
        w->show();
        return w;
    }
    // Gives the first column of the first row. The marker for no rows keeps that case apart from
    // an empty value.
    QString valor(const QString &sql)
    {
        dm->qrAux->setSQL(sql);
        dm->qrAux->Open();
        const QString r = dm->qrAux->Eof() ? QStringLiteral("<eof>") : dm->qrAux->Fields(0).AsString();
        dm->qrAux->Close();
        return r;
    }
    // Objects passed to deleteLater go only when their deferred event is handled, which a test
    // body without a running event loop has to force. The null receiver means every object.
    static void limpaExcluidos() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    InstalacaoTeste inst;
    MessageRecorder boxes;
};

// A window that counts how many of its kind exist.
class Janela : public QWidget {
public:
    explicit Janela(int &vivas) : vivas_(vivas) { ++vivas_; }
    ~Janela() override { --vivas_; }

private:
    // Belongs to the test and must outlive the window, so tests that open one declare the counter
    // before the main window.
    int &vivas_;
};

} // namespace

TEST_F(MainWindow, SixGroupsWithTheirItemsAllClosedAndOneOpenAtATime)
{
    auto w = abre();
    GroupBar *bar = w->RzGroupBar1;
    struct Grupo {
        const char *legenda;
        QStringList itens;
    };
    // Captions are compared exactly, including the trailing blanks and the leading blank of the
    // last item in the third group.
    const Grupo esperado[] = {
        {"S I A P C ", {"Gerar Arquivos"}},
        {"L I C I T A C O N", {"Gerar Arquivos"}},
        {"R E L A C I O N A M E N T O", {"Orgãos", "Unid. Orçam. p/ Receitas", "Unid. Orçam. p/ Entidades", " Unid. Medida"}},
        {"C O N F I G U R A Ç Ã O", {"Sequência Contábil", "Parâmetros"}},
        {"C A D A S T R O", {"Arq. Suplementares"}},
        {"R E L A T Ó R I O S", {"Saúde", "Ensino", "LC 101", "Outros"}},
    };
    ASSERT_EQ(bar->groupCount(), 6);
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(bar->groupCaption(g), QString::fromUtf8(esperado[g].legenda));
        QStringList legendas;
        for (QAbstractButton *b : bar->items(g)) legendas << b->text();
        EXPECT_EQ(legendas, esperado[g].itens) << g;
        EXPECT_FALSE(bar->groupBody(g)->isVisible()) << g;
    }
    // Minus one means no group is open.
    EXPECT_EQ(bar->openGroup(), -1);

    bar->groupButton(2)->click();
    EXPECT_TRUE(bar->groupBody(2)->isVisible());
    bar->groupButton(5)->click();
    EXPECT_EQ(bar->openGroup(), 5);
    EXPECT_FALSE(bar->groupBody(2)->isVisible());
    EXPECT_TRUE(bar->groupBody(5)->isVisible());
    bar->groupButton(5)->click(); // the open group's caption closes it
    EXPECT_EQ(bar->openGroup(), -1);
    EXPECT_FALSE(bar->groupBody(5)->isVisible());

    // Items are named, and usable only once their window is registered.
    EXPECT_EQ(w->botaoItem(nav::kLicitaconGerarArquivos)->objectName(), QStringLiteral("SmGeraTXT"));
    EXPECT_EQ(w->botaoItem(nav::kRelatorioLC101)->objectName(), QStringLiteral("btnRelLC101"));
    for (QAbstractButton *b : w->RzGroupBar1->findChildren<QAbstractButton *>()) {
        // The group captions are buttons too, but their parent is the bar itself; this leaves only
        // the items inside the group bodies.
        if (b->parentWidget() != bar) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
    }
    int vivas = 0;
    nav::registerWindow(nav::kRelatorioSaude, [&] { return new Janela(vivas); });
    // The items are refreshed explicitly, as this registration came after the window was created.
    w->atualizaItens();
    EXPECT_TRUE(w->botaoItem(nav::kRelatorioSaude)->isEnabled());
    EXPECT_FALSE(w->botaoItem(nav::kRelatorioEnsino)->isEnabled());
}

TEST_F(MainWindow, OpeningAChildClosesTheOpenOneAndSairClosesItBeforeEndingTheProgram)
{
    int pad = 0, saude = 0;
    nav::registerWindow(nav::kSiapcGerarArquivos, [&] { return new Janela(pad); });
    nav::registerWindow(nav::kRelatorioSaude, [&] { return new Janela(saude); });
    auto w = abre();
    w->atualizaItens();

    w->botaoItem(nav::kSiapcGerarArquivos)->click();
    ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(w->mdiArea->subWindowList().first()->isMaximized());
    w->botaoItem(nav::kRelatorioSaude)->click();
    // Closing may only schedule the child's deletion, so it is carried out before the live objects
    // are counted.
    limpaExcluidos();
    EXPECT_EQ(pad, 0);
    EXPECT_EQ(saude, 1);
    ASSERT_EQ(w->mdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(w->mdiArea->subWindowList().first()->isMaximized());

    w->spSair->click(); // a child is open: only the child goes
    limpaExcluidos();
    EXPECT_EQ(saude, 0);
    EXPECT_TRUE(w->mdiArea->subWindowList().isEmpty());
    // The first click must use itself up on the child; only the second one, with nothing open,
    // asks the program to end.
    EXPECT_FALSE(TerminoSolicitado());
    EXPECT_TRUE(w->isVisible());

    w->spSair->click(); // nothing open: the program ends
    EXPECT_TRUE(TerminoSolicitado());
    EXPECT_EQ(CodigoTerminoSolicitado(), 0);
}

TEST_F(MainWindow, ModalItemsOpenTheirDialogOverABackdropWhereTheItemSaysSo)
{
    struct Visto {
        bool aberto = false;
        bool sobreFundo = false;
        bool liberado = false;
    } param, orgaos;
    // Builds a factory that reports into the given record. Its dialog notes after 150 ms whether
    // it is visible and over a backdrop, then accepts itself so that the blocking click returns.
    // The destroyed signal marks when it was freed.
    auto fabrica = [](Visto &v) {
        return [&v]() -> QWidget * {
            auto *d = new QDialog;
            QObject::connect(d, &QObject::destroyed, [&v] { v.liberado = true; });
            QTimer::singleShot(150, d, [&v, d] {
                v.aberto = d->isVisible();
                v.sobreFundo = FrmFundo != nullptr;
                d->accept();
            });
            return d;
        };
    };
    nav::registerWindow(nav::kConfigParametros, fabrica(param));
    nav::registerWindow(nav::kRelacionaOrgaos, fabrica(orgaos));
    auto w = abre();
    w->atualizaItens();

    w->botaoItem(nav::kConfigParametros)->click();
    EXPECT_TRUE(param.aberto);
    EXPECT_FALSE(param.sobreFundo);
    // Checked without forcing deferred deletions: the dialog is already gone when the click
    // returns.
    EXPECT_TRUE(param.liberado);
    w->botaoItem(nav::kRelacionaOrgaos)->click();
    EXPECT_TRUE(orgaos.aberto);
    EXPECT_TRUE(orgaos.sobreFundo);
    EXPECT_TRUE(orgaos.liberado);
    EXPECT_EQ(FrmFundo, nullptr);
    // Modal items open on their own and never become children of the MDI area.
    EXPECT_TRUE(w->mdiArea->subWindowList().isEmpty());
}

TEST_F(MainWindow, EscClosesTheWindowUnlessAChildHasTheFocus)
{
    int vivas = 0;
    nav::registerWindow(nav::kRelatorioOutros, [&] {
        auto *j = new Janela(vivas);
        // Gives the child something that can hold the focus, which the first half of the test
        // needs.
        auto *campo = new QLineEdit(j);
        campo->setObjectName(QStringLiteral("campo"));
        return j;
    });
    auto w = abre();
    w->atualizaItens();
    w->botaoItem(nav::kRelatorioOutros)->click();
    auto *campo = w->mdiArea->findChild<QLineEdit *>(QStringLiteral("campo"));
    ASSERT_NE(campo, nullptr);
    QApplication::setActiveWindow(w.get());
    campo->setFocus();
    // With the focus inside the child, Esc must not reach the main window's closing.
    QTest::keyClick(campo, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());

    w->spSair->click();
    // The child must really be gone, focus included, before the same key is tried on the main
    // window.
    limpaExcluidos();
    w->setFocus();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindow, StatusBarAndCaptionShowTheExerciseTheClientAndTheVersion)
{
    auto w = abre();
    EXPECT_EQ(w->painelStatus(0)->text(), QStringLiteral("2024"));
    EXPECT_EQ(w->painelStatus(1)->text(), QStringLiteral("PREFEITURA MUNICIPAL DE SÃO JOÃO"));
    EXPECT_EQ(w->painelStatus(2)->text(), QString());
    EXPECT_EQ(w->painelStatus(3)->text(), QStringLiteral("Versão : ") + GetFileVersionText());
    // The version is four parts separated by dots.
    EXPECT_EQ(GetFileVersionText().split(u'.').size(), 4);
    const int larguras[] = {70, 300, 130, 130, 200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w->painelStatus(i)->width(), larguras[i]) << i;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VURM 8.0 - MODULO ZUD-ER - Atualizado dia ")
                                    + DataArquivoPrograma().toString(QStringLiteral("dd/MM/yyyy")) + "   Versão : "
                                    + GetFileVersionText());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindow, ParameterRowIsCreatedWithItsDefaultsOrGetsItsSiapcFlag)
{
    struct Caso {
        const char *linha; // the row before the start; empty: no row
        const char *esperado;
    };
    // With no row, one is created from defaults, the year coming from the fixed clock. A blank or
    // NULL SIAPC becomes F while the other columns stay as they were, and a row already holding C
    // is left untouched.
    const Caso casos[] = {
        {"", "F|C|S|000|2025|SAO JOAO|C|<null>|<null>"},
        {"' ', 'R', 'N', '00', '2019', 'X', 'N', 'A', '/PAD/'", "F|R|N|00|2019|X|N|A|/PAD/"},
        {"NULL, 'R', 'N', '00', '2019', 'X', 'N', 'A', '/PAD/'", "F|R|N|00|2019|X|N|A|/PAD/"},
        {"'C', 'R', 'N', '00', '2019', 'X', 'N', NULL, NULL", "C|R|N|00|2019|X|N|<null>|<null>"},
    };
    for (const Caso &c : casos) {
        inst.exec(2024, QStringLiteral("DELETE FROM Lumadex_PARAM;"));
        if (*c.linha)
            inst.exec(2024, QStringLiteral("INSERT INTO Lumadex_PARAM (SIAPC, CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, LICANO, "
                                           "MUNICIPIO, CONTRATO_PAD, FORMA_IMPORTA_ARQAUX, PATH_ARQUIVO_EXEC_UG) VALUES (")
                                + QString::fromUtf8(c.linha) + QStringLiteral(");"));
        // Creating the window is enough to check the parameter row; it is never shown here.
        TFrmPrincipalRS w;
        // One row in each case: an existing row is updated, not joined by a second.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM Lumadex_PARAM"), "1") << c.linha;
        // Joining a NULL with || makes the whole text NULL, so the columns that may be NULL are
        // replaced by a marker first.
        EXPECT_EQ(valor("SELECT COALESCE(CAST(SIAPC AS VARCHAR(1)), '<null>') || '|' || CTA_DISP || '|' || CAD_RELAC_FICHA || '|' || RUBZEROS "
                        "|| '|' || LICANO || '|' || MUNICIPIO || '|' || CONTRATO_PAD || '|' || "
                        "COALESCE(FORMA_IMPORTA_ARQAUX, '<null>') || '|' || COALESCE(PATH_ARQUIVO_EXEC_UG, '<null>') "
                        "FROM Lumadex_PARAM").toStdString(),
                  c.esperado)
            << c.linha;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainWindow, ParametersItemOnlyForDevelopersAdministratorsEmailLoginsAndLevelOne)
{
    struct Caso {
        QStringList args;
        bool visivel;
    };
    // One condition is enough: the developer word as second argument in its exact case, the
    // administrator's user name, a login with an at sign, even at level 9, or level 1.
    const Caso casos[] = {
        {{"ana", "--usuario-nome=ANA", "--nivel=3"}, false},
        {{"ana", "ruzozi", "--usuario-nome=ANA", "--nivel=3"}, true},
        {{"ana", "RUZOZI", "--usuario-nome=ANA", "--nivel=3"}, false},
        {{"ana", "--usuario-nome=ZIRADU", "--nivel=3"}, true},
        {{"ana@prefeitura.rs.gov.br", "--usuario-nome=ANA", "--nivel=9"}, true},
        {{"ana", "--usuario-nome=ANA", "--nivel=1"}, true},
    };
    for (const Caso &c : casos) {
        lanca(c.args);
        auto w = abre();
        // The group is closed, so isVisible would be false for any item. isVisibleTo asks whether
        // the button would show if the group's body did.
        EXPECT_EQ(w->ParametrosSpeedButton->isVisibleTo(w->RzGroupBar1->groupBody(3)), c.visivel)
            << c.args.join(u' ').toStdString();
    }
    // The developer switch and the administrator are settings of the module.
    inst.escreveIni(inst.iniPadrao(QStringLiteral("CHAVE_DESENVOLVEDOR=outra\nUSUARIO_ADMINISTRADOR=BETO")));
    // The configured values replace the defaults rather than adding to them: the former word and
    // the former administrator no longer show the item.
    for (const Caso &c : {Caso{{"ana", "outra", "--nivel=3"}, true}, Caso{{"ana", "ruzozi", "--nivel=3"}, false},
                          Caso{{"ana", "--usuario-nome=BETO", "--nivel=3"}, true},
                          Caso{{"ana", "--usuario-nome=ZIRADU", "--nivel=3"}, false}}) {
        lanca(c.args);
        auto w = abre();
        EXPECT_EQ(w->ParametrosSpeedButton->isVisibleTo(w->RzGroupBar1->groupBody(3)), c.visivel)
            << c.args.join(u' ').toStdString();
    }
}
