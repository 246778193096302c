// The PAD export window driven by its component names, offscreen, on an embedded database with
// the PAD module and the writers that exist.

#include "pad/paditems.h"
#include "pad/padframe.h"
#include "pad/pesquisaspad.h"
#include "pad/tabelastrabalho.h"
#include "pad/udmpad.h"
#include "pad/ugeraarquivotxt.h"

#include "controls/edateed.h"
#include "core/basedados.h"
#include "core/uappexception.h"
#include "platform/data/clientdataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/text/inifile.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString t(const char *s) { return QString::fromUtf8(s); }

// Entity 5 is the ordinary case and the only member of group 3. Entity 7 has no TIPO, which the
// window must report when its code is entered.
const char *const kEntidades =
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (5, 'PREFEITURA MUNICIPAL DE TESTE', 1, "
    "'11.222.333/0001-81');"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (7, 'ENTIDADE SEM TIPO', NULL, '22.333.444/0001-55');"
    "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (3, 'CONSOLIDADO');"
    "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 5);";

// A liquidation of entity 5 with two invoices, which the checks before a run refuse.
const char *const kDuasNotas =
    "INSERT INTO DESDIS (FICHA, EMPRESA, VINGRUPO, VINCODIGO, EXTRA) VALUES (1, 5, 1, 1, 'N');"
    "INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FORNECEDOR');"
    "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO) VALUES (1, 1);"
    "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (1, 123, 1, 1, '2023-01-10', 100.00);"
    "INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 1, '2023-02-01', 50.00);"
    "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (1, 1, '10', 'A');"
    "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (1, 1, '11', 'A');";

// Plugs a writer into the run's item table for the lifetime of the object.
class Escritor {
public:
    // setItemWriter() returns the writer it replaces, and keeping it lets the destructor put it
    // back even when a test leaves early or an exception passes through. The scope of the object
    // decides which click runs with the replaced writer.
    Escritor(int indice, pad::ItemWriter w) : indice_(indice), anterior_(pad::setItemWriter(indice, std::move(w))) {}
    ~Escritor() { pad::setItemWriter(indice_, std::move(anterior_)); }

private:
    int indice_;
    pad::ItemWriter anterior_;
};

// Gives each test an installation of its own: temporary folders for settings and output, a
// database for 2023, the global modules dm and dmPAD, and searches that open no dialog. The window
// itself is created by abre(), so a test can change the data first. What is global is put back in
// TearDown().
class JanelaPAD : public ::testing::Test {
protected:
    void SetUp() override
    {
        appDataAnterior = qgetenv("APPDATA");
        // The user's settings file is looked for below APPDATA, so the variable is redirected
        // before a window can read or write it.
        qputenv("APPDATA", QDir::toNativeSeparators(appData.path()).toLocal8Bit());
        // The request to end the program is global. A leftover from an earlier test would make the
        // checks on TerminoSolicitado() meaningless.
        LimpaTerminoSolicitado();
        inst.criaBanco(2023);
        dm = new Tdm;
        dmPAD = new TdmPAD;
        // MEXER is the exercise that the window shows and works with, and PATH_ARQUIVO_EXEC_UG is
        // the default output folder. Tests that need other values update these rows before they
        // open the window.
        sql(QStringLiteral("INSERT INTO CADCLI (CGC, CID, MEXER) VALUES ('11222333000181', 'CIDADE', '2023');"
                           "INSERT INTO Lumadex_PARAM (SIAPC, CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, CONTRATO_PAD, "
                           "PATH_ARQUIVO_EXEC_UG) VALUES ('F', 'C', 'S', '000', 'C', '%1');")
                .arg(padrao()));
        sql(t(kEntidades));
        pesquisasAnteriores = pad::substituiPesquisas(pesquisasDeTeste());
    }
    void TearDown() override
    {
        // The window goes first, while the modules it works with still exist, and the modules
        // follow in the reverse order of their creation. The searches are put back as well,
        // because the replaced ones hold a pointer to this fixture.
        janela.reset();
        pad::substituiPesquisas(pesquisasAnteriores);
        delete dmPAD;
        dmPAD = nullptr;
        delete dm;
        dm = nullptr;
        LimpaTerminoSolicitado();
        // A null value means that APPDATA was not set at all. It is then removed again rather than
        // left behind as an empty variable.
        if (appDataAnterior.isNull()) qunsetenv("APPDATA");
        else qputenv("APPDATA", appDataAnterior);
    }

    // Stands for a user who closes the search without choosing. Only the number of calls is kept,
    // so a test can tell that the window offered the search and see how it handles an empty
    // answer.
    pad::Pesquisas pesquisasDeTeste()
    {
        pad::Pesquisas p;
        p.empresa = [this](QWidget *) -> std::optional<pad::Escolha> {
            ++pesquisasEmpresa;
            return std::nullopt;
        };
        p.grupo = [this](QWidget *) -> std::optional<pad::Escolha> {
            ++pesquisasGrupo;
            return std::nullopt;
        };
        return p;
    }

    // The default output folder as the parameters keep it, with its final separator.
    QString padrao() const { return saida.path() + QStringLiteral("/PAD/"); }

    void sql(const QString &script) { inst.exec(2023, script); }
    // Reads the first column only, joined over the rows, so a test that needs several columns
    // concatenates them in the SQL. It uses the connection of dm and therefore works only between
    // SetUp() and TearDown().
    QString valor(const QString &consulta)
    {
        fb::Transaction tx(dm->Conexao->database());
        fb::Statement st(tx);
        st.prepare(consulta);
        st.execute();
        QStringList r;
        while (st.fetch()) r << st.asString(0).trimmed();
        return r.join(u'|');
    }

    TfrmGeraArquivoTXT &abre()
    {
        // The new window is built before the assignment destroys the former one. A test that needs
        // the old window gone first calls janela.reset() itself.
        janela = std::make_unique<TfrmGeraArquivoTXT>();
        janela->resize(1200, 800);
        janela->show();
        return *janela;
    }
    static void digita(QLineEdit *e, const QString &texto)
    {
        // insert() is checked by the edit's validator like typed text, which setText() is not. The
        // signal is emitted by hand because the edit does not lose the focus here.
        e->selectAll();
        e->del();
        e->insert(texto);
        emit e->editingFinished();
    }
    void entidade(const QString &codigo) { digita(janela->edEmpresa, codigo); }
    void marcaSomente(std::initializer_list<int> itens)
    {
        // Everything is cleared first, since the window opens with all items ticked when a default
        // folder is set.
        for (int i = 0; i < janela->ckItens->count(); ++i) janela->ckItens->item(i)->setCheckState(Qt::Unchecked);
        for (int i : itens) janela->ckItens->item(i)->setCheckState(Qt::Checked);
    }
    QStringList arquivosStatus() const
    {
        QStringList r;
        for (int i = 0; i < janela->lstStatus->topLevelItemCount(); ++i) r << janela->lstStatus->topLevelItem(i)->text(0);
        return r;
    }
    int marcados() const
    {
        int n = 0;
        for (int i = 0; i < janela->ckItens->count(); ++i) n += janela->ckItens->item(i)->checkState() == Qt::Checked;
        return n;
    }

    QByteArray appDataAnterior;
    QTemporaryDir appData;
    QTemporaryDir saida;
    InstalacaoTeste inst{2023};
    MessageRecorder boxes;
    pad::Pesquisas pesquisasAnteriores;
    int pesquisasEmpresa = 0, pesquisasGrupo = 0;
    // Declared last, so the window is also the first member to be destroyed.
    std::unique_ptr<TfrmGeraArquivoTXT> janela;
};

// Takes the month from a list that counts from 0, so index 1 is February. The cases cover a leap
// year, a common year and December. Each pass changes the exercise before a new window is opened,
// because the title already shows it on opening.
TEST_F(JanelaPAD, MonthGivesThePeriodOfTheExercise)
{
    struct Caso {
        const char *ano;
        int mes;
        const char *ini, *fim;
    } casos[] = {{"2024", 1, "01/02/2024", "29/02/2024"},
                 {"2023", 1, "01/02/2023", "28/02/2023"},
                 {"2023", 11, "01/12/2023", "31/12/2023"}};
    for (const Caso &c : casos) {
        sql(QStringLiteral("UPDATE CADCLI SET MEXER = '%1';").arg(t(c.ano)));
        abre();
        EXPECT_EQ(janela->pTitulo->text(), QStringLiteral("          S I A P C .::: %1 :::. ").arg(t(c.ano)));
        // No month is chosen for the user on opening; the period is filled in by the choice.
        EXPECT_EQ(janela->CboMesSIAPC->currentIndex(), -1);
        janela->CboMesSIAPC->setCurrentIndex(c.mes);
        EXPECT_EQ(janela->edIni->DateText(), t(c.ini)) << c.ano << " " << c.mes;
        EXPECT_EQ(janela->edFim->DateText(), t(c.fim)) << c.ano << " " << c.mes;
    }
}

TEST_F(JanelaPAD, DefaultFolderDecidesWhetherEveryItemIsTicked)
{
    abre();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(janela->edCaminho->text(), padrao());
    EXPECT_FALSE(janela->edCaminho->isEnabled());
    ASSERT_EQ(janela->ckItens->count(), 27);
    EXPECT_EQ(janela->ckItens->item(0)->text(), QStringLiteral("EMPENHO"));
    EXPECT_EQ(janela->ckItens->item(26)->text(), QStringLiteral("TCE_4111"));
    EXPECT_EQ(marcados(), 27);
    // The box starts ticked along with the items, so one click clears them all.
    janela->ckTodos->click();
    EXPECT_EQ(marcados(), 0);

    // Without a default folder the window reports it on opening and leaves every item unticked.
    // The folder is removed while no window is open.
    janela.reset();
    sql(QStringLiteral("UPDATE Lumadex_PARAM SET PATH_ARQUIVO_EXEC_UG = NULL;"));
    abre();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, t("Atenção.! Caminho padrão para geração dos arquivos, não foi definido \r"
                                   "Acesse Menu Principal\\Configuração\\Parâmetros"));
    EXPECT_EQ(boxes.last().kind, ui::MessageKind::Information);
    EXPECT_EQ(marcados(), 0);
}

// The first click is refused by the checks, the second runs after the data is corrected. Both have
// to start from the default folder; if the refused click left its month and entity folders in
// edCaminho, the second would write into a nested folder.
TEST_F(JanelaPAD, RefusedFirstClickAndAcceptedSecondOneWriteIntoTheSameFolder)
{
    sql(t(kDuasNotas));
    abre();
    janela->CboMesSIAPC->setCurrentIndex(2);
    entidade(QStringLiteral("5"));
    EXPECT_EQ(janela->lblNome->text(), QStringLiteral("PREFEITURA MUNICIPAL DE TESTE"));
    marcaSomente({0, 1, 2});

    janela->btnGeraArq->click();
    EXPECT_FALSE(TerminoSolicitado());
    EXPECT_EQ(janela->pgPrincipal->currentWidget(), janela->tsErro);
    EXPECT_TRUE(janela->mErro->toPlainText().contains(t("ERRO: Empenho/Liquidação: 123/1 com mais de uma nota informada.")));
    EXPECT_EQ(janela->edCaminho->text(), padrao());

    // Leaves liquidation 123/1 with a single invoice, which removes the reason for the refusal.
    sql(QStringLiteral("DELETE FROM NOTA WHERE NOTA = '11';"));
    boxes.clear();
    janela->btnGeraArq->click();

    const QString pasta = saida.path() + QStringLiteral("/PAD/2023_MES_03/UG_5/");
    for (const char *nome : {"EMPENHO.txt", "LIQUIDAC.txt", "PAGAMENT.txt"})
        EXPECT_TRUE(QFile::exists(pasta + t(nome))) << nome;
    EXPECT_FALSE(QDir(pasta + QStringLiteral("2023_MES_03")).exists());
    EXPECT_EQ(arquivosStatus(), (QStringList{"EMPENHO.txt", "LIQUIDAC.txt", "PAGAMENT.txt"}));
    // Column 4 holds the full path in the notation of the platform, so either separator is
    // accepted.
    EXPECT_TRUE(janela->lstStatus->topLevelItem(0)->text(4).endsWith(QStringLiteral("UG_5\\EMPENHO.txt"))
                || janela->lstStatus->topLevelItem(0)->text(4).endsWith(QStringLiteral("UG_5/EMPENHO.txt")));
    EXPECT_EQ(janela->edCaminho->text(), padrao());
    ASSERT_GE(boxes.count(), 1);
    // An accepted run asks the program to end, while the refused one above did not.
    EXPECT_TRUE(TerminoSolicitado()) << boxes.texts().join(u'\n').toStdString();

    // The run remembered its choices for this user.
    const txt::IniFile ini(janela->arquivoIni());
    EXPECT_EQ(ini.readString(QStringLiteral("Lumadex"), QStringLiteral("GERAPADPOR")), QStringLiteral("ENTIDADE"));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Lumadex"), QStringLiteral("CAMINHO_ANT")));
}

// Starts a real process: the configured editor is a small shell script that writes its first
// argument to a file, and the test reads back which path it was given. This needs a system with
// /bin/sh.
TEST_F(JanelaPAD, DoubleClickOpensTheWrittenFileInTheConfiguredEditor)
{
    // An "editor" that notes the argument it was started with.
    const QString nota = saida.path() + QStringLiteral("/aberto.txt");
    const QString editor = inst.pasta() + QStringLiteral("editor.sh");
    {
        QFile f(editor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(nota).toUtf8());
        f.close();
        // Without the execute permission the script could not be started as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    txt::IniFile(inst.pasta() + QStringLiteral("VURM.INI"))
        .writeString(QStringLiteral("Lumadex"), QStringLiteral("BLOCO_NOTAS"), editor);

    abre();
    janela->CboMesSIAPC->setCurrentIndex(2);
    entidade(QStringLiteral("5"));
    marcaSomente({0});
    Escritor empenho(0, [](TdmPAD &pad) {
        pad::PadFile f(pad, QStringLiteral("EMPENHO.txt"), QStringLiteral("1.1. EMPENHO "));
        f.startRecords(1);
        f.writeLine(QStringLiteral("REGISTRO"));
        f.finish();
    });
    janela->btnGeraArq->click();
    QTreeWidgetItem *linha = janela->lstStatus->topLevelItem(0);
    ASSERT_NE(linha, nullptr);
    // Column 1 counts the lines of the file: header, one record and trailer.
    EXPECT_EQ(linha->text(1), QStringLiteral("3"));
    janela->lstStatus->setCurrentItem(linha);
    emit janela->lstStatus->itemDoubleClicked(linha, 0);

    QFile aberto(nota);
    // The editor runs as a process of its own, so its note may appear later. The loop waits up to
    // 100 x 50 ms, or five seconds, and keeps handling events meanwhile.
    for (int i = 0; i < 100 && !aberto.exists(); ++i) QTest::qWait(50);
    ASSERT_TRUE(aberto.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(aberto.readAll()),
              QDir::cleanPath(saida.path() + QStringLiteral("/PAD/2023_MES_03/UG_5/EMPENHO.txt")));
}

// An exception in a writer must not leave the window in its running state: the folder is put back,
// emExecucao() is false and the button can be used again. The second click then proves it by
// writing to the usual folder.
TEST_F(JanelaPAD, AFailedRunStillPutsTheDefaultFolderBack)
{
    abre();
    janela->CboMesSIAPC->setCurrentIndex(2);
    entidade(QStringLiteral("5"));
    marcaSomente({0});
    {
        Escritor falha(0, [](TdmPAD &) { throw std::runtime_error("disco cheio"); });
        // The handler is called directly because Qt does not support exceptions that travel out of
        // a slot through a signal. The inner block ends before the next click, so that click has
        // the former writer back.
        EXPECT_THROW(janela->btnGeraArqClick(), std::runtime_error);
    }
    EXPECT_EQ(janela->edCaminho->text(), padrao());
    EXPECT_FALSE(janela->emExecucao());
    EXPECT_TRUE(janela->btnGeraArq->isEnabled());

    janela->btnGeraArq->click();
    EXPECT_TRUE(QFile::exists(saida.path() + QStringLiteral("/PAD/2023_MES_03/UG_5/EMPENHO.txt")));
    EXPECT_FALSE(QDir(saida.path() + QStringLiteral("/PAD/2023_MES_03/UG_5/2023_MES_03")).exists());
}

// An unknown code opens the search, and as nothing is chosen there, the code and the name are
// cleared without a message. An entity without TIPO is found and its name shown, but a warning
// appears and the register pages stay closed.
TEST_F(JanelaPAD, EntityCodeIsCheckedWhenLeft)
{
    // The row belongs to entity 7, so the register would have something to show. That its page
    // stays hidden is due to the missing TIPO and not to an empty table.
    sql(QStringLiteral("INSERT INTO Lumadex_FUNCAO VALUES (2023, '04', 'ADMINISTRACAO', 'E', 7);"));
    abre();
    entidade(QStringLiteral("99"));
    EXPECT_EQ(pesquisasEmpresa, 1);
    EXPECT_EQ(janela->edEmpresa->text(), QString());
    EXPECT_EQ(janela->lblNome->text(), QString());
    EXPECT_EQ(boxes.count(), 0);
    // A code that is no number (pasted past the edit's own check) finds no entity either.
    janela->edEmpresa->setText(QStringLiteral("5' OR '1'='1"));
    emit janela->edEmpresa->editingFinished();
    EXPECT_EQ(pesquisasEmpresa, 2);
    EXPECT_EQ(janela->edEmpresa->text(), QString());
    EXPECT_EQ(janela->lblNome->text(), QString());

    entidade(QStringLiteral("7"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, t("Geração de Arquivos Texto Interrompido!!!"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Warning);
    EXPECT_EQ(boxes.last().text, t("Tipo da Entidade Não Definido!\rEntre no módulo contas, no menu \"Cadastro "
                                   "Auxiliares\" - \"14-Entidades Contábeis\" - \"TIPO DE ENTIDADE\""));
    EXPECT_EQ(janela->lblNome->text(), QStringLiteral("ENTIDADE SEM TIPO"));
    // The register tables were not opened for it.
    EXPECT_FALSE(pad::tabelasTrabalho().cds(pad::Tabela::FUNCAO)->isActive());
    EXPECT_FALSE(janela->pgPrincipal->isTabVisible(janela->pgPrincipal->indexOf(janela->registros[0].aba)));

    // A group code is checked the same way, against the groups.
    janela->cbGeraPadPor->setCurrentIndex(1);
    // isHidden() reports the widget's own state. isVisible() would also depend on whether the page
    // that contains the panel is in front.
    EXPECT_TRUE(janela->PAINELEMPRESA->isHidden());
    EXPECT_FALSE(janela->PAINELGRUPO->isHidden());
    digita(janela->edgrupo, QStringLiteral("8"));
    EXPECT_EQ(pesquisasGrupo, 1);
    EXPECT_EQ(janela->edgrupo->text(), QString());
    digita(janela->edgrupo, QStringLiteral("3"));
    EXPECT_EQ(janela->LBLGRUPO->text(), QStringLiteral("CONSOLIDADO"));
}

// Errors listed by a writer do not stop the file, which is finished and gets its status row. They
// do change the end of the run: the program is not asked to close, the error page comes to the
// front and the button to view the errors appears.
TEST_F(JanelaPAD, DecreeErrorsKeepTheWindowOpenWithTheErrorsListed)
{
    Escritor decreto(9, [](TdmPAD &pad) {
        pad::PadFile f(pad, QStringLiteral("DECRETO.txt"), QStringLiteral("1.10. DECRETO "));
        f.startRecords(0);
        pad.ADICIONA_ERRO(*pad.cdsXML_Erros, QStringLiteral("DEC_04"), QStringLiteral("DECRETO"),
                          QStringLiteral("12/2023"), QStringLiteral("Decreto sem lei autorizativa"),
                          QStringLiteral("Informe a lei do decreto"));
        f.markInvalid();
        f.finish();
    });
    abre();
    janela->CboMesSIAPC->setCurrentIndex(2);
    entidade(QStringLiteral("5"));
    marcaSomente({9});
    janela->btnGeraArq->click();

    EXPECT_FALSE(TerminoSolicitado());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!"));
    EXPECT_EQ(janela->pgPrincipal->currentWidget(), janela->tsErro);
    EXPECT_TRUE(janela->pgPrincipal->isTabVisible(janela->pgPrincipal->indexOf(janela->tsErro)));
    EXPECT_TRUE(janela->mErro->toPlainText().contains(QStringLiteral("TIPO: DECRETO\nID: 12/2023\nERRO: Decreto sem lei "
                                                                     "autorizativa\nSOLUCAO: Informe a lei do decreto")));
    EXPECT_FALSE(janela->btnVisualizar->isHidden());
    EXPECT_EQ(arquivosStatus(), QStringList{QStringLiteral("DECRETO.txt")});
    EXPECT_EQ(janela->edCaminho->text(), padrao());
}

// The writer acts as the user in the middle of a run. Closing has to be refused with a warning,
// and the cancel takes effect only after the file in progress is complete. Once the run is over,
// the window can be closed.
TEST_F(JanelaPAD, CancelStopsAfterTheCurrentFileAndTheWindowWaitsForIt)
{
    abre();
    janela->CboMesSIAPC->setCurrentIndex(2);
    entidade(QStringLiteral("5"));
    marcaSomente({0, 1, 2});
    // Starts as true so that the later check fails if the writer was never called.
    bool fechou = true;
    Escritor primeiro(0, [&](TdmPAD &pad) {
        // The user tries to close the window, then clicks "Cancelar", while the file is written.
        fechou = janela->close();
        janela->btnParar->click();
        pad::PadFile f(pad, QStringLiteral("EMPENHO.txt"), QStringLiteral("1.1. EMPENHO "));
        f.startRecords(0);
        f.finish();
    });
    boxes.clear();
    janela->btnGeraArq->click();

    EXPECT_FALSE(fechou);
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.messages().first().kind, ui::MessageKind::Warning); // closing refused while it runs
    EXPECT_EQ(boxes.last().text, t("Operação Cancelada pelo Usuário!"));
    EXPECT_EQ(arquivosStatus(), QStringList{QStringLiteral("EMPENHO.txt")});
    EXPECT_FALSE(QFile::exists(saida.path() + QStringLiteral("/PAD/2023_MES_03/UG_5/LIQUIDAC.txt")));
    // A cancelled run also asks the program to end, unlike a refused one or one with errors.
    EXPECT_TRUE(TerminoSolicitado());
    EXPECT_TRUE(janela->close());
}

// Walks one register row through its stages: refused with everything that is missing, blocking a
// run while it is open, and saved once it is complete.
TEST_F(JanelaPAD, RegisterRowWithMissingFieldsSavesNothing)
{
    sql(QStringLiteral("INSERT INTO Lumadex_FUNCAO VALUES (2023, '04', 'ADMINISTRACAO', 'E', 5);"));
    abre();
    entidade(QStringLiteral("5"));
    TfrmGeraArquivoTXT::Registro &funcao = janela->registro(t("Função"));
    ASSERT_TRUE(janela->pgPrincipal->isTabVisible(janela->pgPrincipal->indexOf(funcao.aba)));
    EXPECT_EQ(funcao.aba->objectName(), QStringLiteral("tsFuncao"));
    EXPECT_EQ(funcao.grade->model()->rowCount(), 1);

    funcao.incluir->click();
    EXPECT_TRUE(janela->VerificaPanelEdicao());
    EXPECT_FALSE(funcao.incluir->isEnabled());
    EXPECT_EQ(funcao.edAno->text(), QStringLiteral("2023"));
    digita(funcao.edAno, QStringLiteral("23"));
    boxes.clear();
    funcao.confirmar->click();
    // The checks do not stop at the first problem, so one click gives three messages. The row
    // stays in edit and the table still holds only the row inserted above.
    EXPECT_EQ(boxes.texts(), (QStringList{t("Informe o ano com 4 dígitos !"), t("Informe o código da função !"),
                                          t("Informe o nome da função !")}));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from Lumadex_FUNCAO")), QStringLiteral("1"));
    EXPECT_TRUE(janela->VerificaPanelEdicao());

    // No run while a register is being edited.
    boxes.clear();
    janela->btnGeraArq->click();
    EXPECT_EQ(boxes.texts(), QStringList{t("Existe(m) cadastro(s) auxiliar(es) em edição, verifique")});

    // Completed, the row is saved for the entity.
    digita(funcao.edAno, QStringLiteral("2023"));
    digita(funcao.edCodigo, QStringLiteral("10"));
    digita(funcao.edNome, QStringLiteral("saúde"));
    boxes.clear();
    funcao.confirmar->click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_FALSE(janela->VerificaPanelEdicao());
    EXPECT_TRUE(funcao.incluir->isEnabled());
    // The name was typed as "saúde" and is stored in capitals, accent included. The E and the 5
    // were not typed: they come from the entity chosen in the window.
    EXPECT_EQ(valor(QStringLiteral("select FUNCCOD || ':' || trim(FUNCNOME) || ':' || FUNCTIPO || FUNCCODENTGRP "
                                   "from Lumadex_FUNCAO order by FUNCCOD")),
              t("04:ADMINISTRACAO:E5|10:SAÚDE:E5"));
}

TEST_F(JanelaPAD, BudgetUnitShowsItsKindAndChecksItsCnpj)
{
    sql(QStringLiteral("INSERT INTO Lumadex_UNIORCAM VALUES (2023, '01', '02', 'CAMARA', '02', '11222333000181', 'E', 5);"));
    abre();
    entidade(QStringLiteral("5"));
    TfrmGeraArquivoTXT::Registro &uni = janela->registro(QStringLiteral("UnidOrcam"));
    uni.alterar->click();
    EXPECT_EQ(janela->cbUNIINDENT->currentText(), t("02 - Câmara Municipal"));

    auto *cnpj = uni.painelEdicao->findChild<QLineEdit *>(QStringLiteral("edUNICNPJ"));
    ASSERT_NE(cnpj, nullptr);
    // The first number has 13 digits instead of 14. The second has the right length but ends in 2
    // where the check digit must be 1, so the calculation is tested as well as the length.
    for (const char *errado : {"1122233300018", "11222333000182"}) {
        digita(cnpj, t(errado));
        boxes.clear();
        uni.confirmar->click();
        EXPECT_EQ(boxes.texts(), QStringList{t("CNPJ Inválido !!!")}) << errado;
    }
    janela->cbUNIINDENT->setCurrentIndex(4);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. Index 4 stands for the code 05 that is expected in the table.
    emit janela->cbUNIINDENT->activated(4);
    digita(cnpj, QStringLiteral("11222333000181"));
    boxes.clear();
    uni.confirmar->click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("select UNIINDENT from Lumadex_UNIORCAM")), QStringLiteral("05"));

    // Deleting asks first and removes the row.
    boxes.script({ui::Button::Yes});
    uni.excluir->click();
    EXPECT_EQ(boxes.last().caption, QStringLiteral("ZUD-ER"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from Lumadex_UNIORCAM")), QStringLiteral("0"));
}

// Covers both directions: the choices in the file are shown when the window opens, and the new
// choice is written back by the time it has closed. The path with backslashes must appear exactly
// as stored.
TEST_F(JanelaPAD, RemembersTheGroupChoiceOfTheUser)
{
    {
        QDir().mkpath(appData.path());
        txt::IniFile ini(appData.path() + QStringLiteral("/lumadexparam.ini"));
        ini.writeString(QStringLiteral("Lumadex"), QStringLiteral("GERAPADPOR"), QStringLiteral("GRUPO DE ENTIDADE"));
        ini.writeString(QStringLiteral("Lumadex"), QStringLiteral("CAMINHO_ANT"), QStringLiteral("C:\\ANT\\"));
    }
    abre();
    EXPECT_EQ(janela->cbGeraPadPor->currentIndex(), 1);
    EXPECT_FALSE(janela->PAINELGRUPO->isHidden());
    EXPECT_TRUE(janela->PAINELEMPRESA->isHidden());
    EXPECT_EQ(janela->edCaminhoAnt->text(), QStringLiteral("C:\\ANT\\"));

    janela->cbGeraPadPor->setCurrentIndex(0);
    janela->close();
    const txt::IniFile ini(appData.path() + QStringLiteral("/lumadexparam.ini"));
    // The file now holds ENTIDADE in place of the group choice that it started with.
    EXPECT_EQ(ini.readString(QStringLiteral("Lumadex"), QStringLiteral("GERAPADPOR")), QStringLiteral("ENTIDADE"));
    // Only the one file, whatever its letter case.
    EXPECT_EQ(QDir(appData.path()).entryList(QDir::Files).size(), 1);
}

} // namespace

// ---- from the main window, on the demo municipality ----------------------------------------------

#include "core/navregistry.h"
#include "core/principal.h"
#include "pad/janelaspad.h"

#include <QAbstractButton>
#include <QProcess>

namespace {

// Goes the way of a user, from the item in the main window to the written files, with the demo
// data and the item table as it stands. It has no fixture, so it sets up the modules, the settings
// folder and the window registration itself.
TEST(JanelaPADNoPrograma, DemoMonthIsExportedFromTheSiapcItem)
{
    QTemporaryDir appData, saida;
    // Whatever stops this test early, the tests after it find none of its modules, windows or settings.
    struct Arrumacao {
        // Read when the object is created, so it holds the value from before APPDATA is redirected
        // below. The object is declared ahead of the main window and is therefore destroyed after
        // it, which keeps the modules alive as long as the window.
        QByteArray appDataAnterior = qgetenv("APPDATA");
        ~Arrumacao()
        {
            for (const char *k : {nav::kSiapcGerarArquivos, nav::kConfigParametros, nav::kCadastroArqSuplementares})
                nav::unregisterWindow(QString::fromLatin1(k));
            delete dmPAD;
            dmPAD = nullptr;
            delete dm;
            dm = nullptr;
            LimpaTerminoSolicitado();
            if (appDataAnterior.isNull()) qunsetenv("APPDATA");
            else qputenv("APPDATA", appDataAnterior);
        }
    } arrumacao;
    qputenv("APPDATA", QDir::toNativeSeparators(appData.path()).toLocal8Bit());
    LimpaTerminoSolicitado();
    InstalacaoTeste inst(2024);
    inst.criaBanco(2024);
    {
        QProcess demo;
        demo.start(QStringLiteral(LUMADEX_BINARY_DIR "/db/lumadex_demo"),
                   {inst.caminhoBanco(2024), QStringLiteral("--year"), QStringLiteral("2024")});
        // The demo program fills the database from a separate process and must have ended without
        // error before the modules are created. It gets up to one minute.
        ASSERT_TRUE(demo.waitForFinished(60000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    }
    // The default folder, as the parameters form keeps it.
    inst.exec(2024, QStringLiteral("UPDATE Lumadex_PARAM SET PATH_ARQUIVO_EXEC_UG = '%1/';").arg(saida.path()));

    MessageRecorder boxes;
    dm = new Tdm;
    dmPAD = new TdmPAD;
    RegistraJanelasPAD();
    auto principal = std::make_unique<TFrmPrincipalRS>();
    principal->resize(1440, 900);
    principal->show();

    QAbstractButton *item = principal->botaoItem(QString::fromLatin1(nav::kSiapcGerarArquivos));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->click();
    ASSERT_NE(frmGeraArquivoTXT, nullptr);
    TfrmGeraArquivoTXT &w = *frmGeraArquivoTXT;
    EXPECT_EQ(w.edCaminho->text(), saida.path() + QStringLiteral("/"));

    w.CboMesSIAPC->setCurrentIndex(2);
    w.edEmpresa->setText(QStringLiteral("1"));
    emit w.edEmpresa->editingFinished();
    EXPECT_FALSE(w.lblNome->text().isEmpty());
    w.pgPrincipal->setCurrentWidget(w.tsArquivo);
    for (int i = 0; i < w.ckItens->count(); ++i) w.ckItens->item(i)->setCheckState(i <= 2 ? Qt::Checked : Qt::Unchecked);
    w.pgPrincipal->setCurrentWidget(w.tsGerador);
    w.btnGeraArq->click();

    const QString pasta = saida.path() + QStringLiteral("/2024_MES_03/UG_1/");
    QStringList status;
    for (int i = 0; i < w.lstStatus->topLevelItemCount(); ++i) status << w.lstStatus->topLevelItem(i)->text(0);
    EXPECT_EQ(status, (QStringList{"EMPENHO.txt", "LIQUIDAC.txt", "PAGAMENT.txt"}));
    // The demo's January is in the files of March: header, records and the trailer that counts them.
    for (const QString &nome : status) {
        QFile f(pasta + nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const QByteArray conteudo = f.readAll();
        // Each line except the trailer ends with a line feed, and one of them is the header's. A
        // file with 3 records has 4 line feeds, so taking 1 away leaves the number that the
        // trailer must repeat, filled with zeros to 10 digits.
        const qsizetype registros = conteudo.count('\n') - 1;
        EXPECT_GT(registros, 0) << nome.toStdString();
        EXPECT_TRUE(conteudo.endsWith("\r\nFINALIZADOR" + QByteArray::number(registros).rightJustified(10, '0')))
            << nome.toStdString();
    }
    EXPECT_EQ(boxes.last().text, QStringLiteral("Arquivos Gerados Com Sucesso!"));
    EXPECT_TRUE(TerminoSolicitado()) << boxes.texts().join(u'\n').toStdString();

    // A picture of the window after the run, when asked for.
    const QString captura = qEnvironmentVariable("LUMADEX_CAPTURA");
    if (!captura.isEmpty()) principal->grab().save(captura);

    // The main window is destroyed here, while dm and dmPAD still exist; they are deleted when
    // arrumacao goes out of scope.
    principal.reset();
}

} // namespace
