// The PAD run on an embedded database, through a recording window: checks before the run, the
// entity filter, the run's items, the file frame, the error list and the data repairs.

#include "support/pad_run.h"

#include "core/funcoes.h"
#include "core/trataerros.h"
#include "pad/padframe.h"
#include "platform/clock.h"
#include "platform/data/clientdataset.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Rows 90 and 91 must stay out of a March run by entity 5. Row 90 is dated inside the month but
// hangs on FICHA 2, which belongs to entity 6. Row 91 reaches entity 5 through FICHA 1 but is
// dated 1 April, one day past the period. A run that kept either one would change the record
// counts expected below.
const char *const kEntidade5 =
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (5, 'PREFEITURA MUNICIPAL DE TESTE', 1, '11.222.333/0001-81');"
    "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (6, 'FUNDO DE PREVIDENCIA', 8, '22.333.444/0001-55');"
    "INSERT INTO DESDIS (FICHA, EMPRESA, VINGRUPO, VINCODIGO, EXTRA) VALUES (1, 5, 1, 1, 'N');"
    "INSERT INTO DESDIS (FICHA, EMPRESA, VINGRUPO, VINCODIGO, EXTRA) VALUES (2, 6, 1, 1, 'N');"
    "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (90, 190, 2, 1, '2023-03-10', 50.00);"
    "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (91, 191, 1, 1, '2023-04-01', 70.00);";

QString text(const char *s) { return QString::fromUtf8(s); }

// Runs the query in a transaction of its own, so it sees only committed changes, and joins the
// cells of all rows with one separator. Row ends are not marked and NULL becomes "<null>": two
// rows of two columns read as "1112|91112|1113|777". A query that returns several rows needs an
// ORDER BY to compare reliably.
QString um(fb::Database &db, const QString &sql)
{
    fb::Transaction tx(db);
    fb::Statement st(tx);
    st.prepare(sql);
    st.execute();
    QStringList cells;
    while (st.fetch())
        for (int i = 0; i < st.columnCount(); ++i) cells << (st.isNull(i) ? QStringLiteral("<null>") : st.asString(i).trimmed());
    return cells.join(QLatin1Char('|'));
}

// Base for the tests that go through PadRun. The clock is held at 5 April 2023, a day outside the
// month being run, so the two dates can be told apart: a status row shows 05/04/2023 while the
// file header carries 31032023.
class PadRunTest : public ::testing::Test {
protected:
    void SetUp() override { clock_::setFixed(QDateTime(QDate(2023, 4, 5), QTime(10, 0))); }
    // The fixed time is set through a free function and outlives the fixture, so it has to be
    // taken off here or later tests in the same process would still run on 5 April 2023.
    void TearDown() override { clock_::setFixed(std::nullopt); }

    // Entities 5 and 6 (and the rows given), a run by entity 5 for March 2023.
    static void emMarcoNaEntidade5(PadRun &r, const QString &maisLinhas = QString())
    {
        // The extra rows follow the base rows in the same script because they build on them: some
        // refer to FICHA 1, others update the two entities just inserted.
        r.sql(text(kEntidade5) + maisLinhas);
        r.porEntidade(QStringLiteral("5"));
        r.tela.escolheMes(3, 2023);
    }
};

// ---- file frame through a run ------------------------------------------------------------------

TEST_F(PadRunTest, MonthWithoutRowsWritesHeaderAndTrailerOnly)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));

    ASSERT_TRUE(r.gera()) << r.tela.memo.join(u'\n').toStdString();

    EXPECT_TRUE(r.pastaRun().endsWith(QStringLiteral("/2023_MES_03/UG_5/"))) << r.pastaRun().toStdString();
    const QByteArray bytes = r.arquivo(QStringLiteral("EMPENHO.txt"));
    // The header has 14 + 8 + 8 + 8 + 80 = 118 bytes, its line break 2, and the trailer 21: the 11
    // letters of FINALIZADOR and a count of 10 digits. The total of 141 also proves that no line
    // break follows the trailer.
    ASSERT_EQ(bytes.size(), 118 + 2 + 21);
    EXPECT_EQ(bytes.mid(0, 14), "11222333000181");
    EXPECT_EQ(bytes.mid(14, 8), "01012023");
    // The period starts on 1 January although only March was chosen, which is why rows dated in
    // January and February count as records in the tests below. The date after the period end is
    // 31 March too, not the fixed clock's day.
    EXPECT_EQ(bytes.mid(22, 8), "31032023");
    EXPECT_EQ(bytes.mid(30, 8), "31032023");
    EXPECT_EQ(bytes.mid(38, 80), QByteArray("PREFEITURA MUNICIPAL DE TESTE").leftJustified(80, ' '));
    EXPECT_EQ(bytes.mid(118), "\r\nFINALIZADOR0000000000");

    ASSERT_EQ(r.tela.status.size(), 1u);
    // The image tells the outcome of a file: 3 here for one without records, 1 for one with
    // records and 0 when an error was listed for it.
    EXPECT_EQ(r.tela.status[0].imagem, 3);
    EXPECT_EQ(r.mensagens.last().text, QStringLiteral("Nenhum Arquivo para Ser Exportado!"));
    EXPECT_EQ(r.mensagens.last().kind, ui::MessageKind::Warning);
    EXPECT_FALSE(ERROS_GERADOS);
}

TEST_F(PadRunTest, ThreeRecordsMakeFiveLinesAndAStatusRowWithDetails)
{
    PadRun r;
    // The three rows try the edges of a record: a plain amount, a negative one on the last day of
    // the period, and a single cent. Row 102 is dated after row 103 but is still expected before
    // it, so the order of the file does not follow the date.
    emMarcoNaEntidade5(r, QStringLiteral(
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (1, 101, 1, 1, '2023-01-10', 100.00);"
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (2, 102, 1, 1, '2023-03-31', -1234.50);"
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (3, 103, 1, 1, '2023-02-01', 0.01);"));
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));

    ASSERT_TRUE(r.gera());

    const QByteArray bytes = r.arquivo(QStringLiteral("EMPENHO.txt"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at the line feed gives header, three records and trailer. The trailer has no line
    // break, so there is no empty sixth part, and the earlier parts keep their carriage return,
    // which the expected texts include.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], "0001010000000010000+\r");
    // Amounts are written in cents without a separator and with the sign at the end: -1234.50
    // becomes 0000000123450 followed by a minus, after the six digits 000102.
    EXPECT_EQ(lines[2], "0001020000000123450-\r");
    EXPECT_EQ(lines[3], "0001030000000000001+\r");
    EXPECT_EQ(lines[4], "FINALIZADOR0000000003");
    const QString path = QDir(r.pastaRun()).filePath(QStringLiteral("EMPENHO.txt"));
    EXPECT_EQ(r.pad.CONTA_LINHAS(path), 5);

    const RecordingRunView::StatusRow *row = r.tela.linhaStatus(QStringLiteral("EMPENHO.txt"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->imagem, 1);
    EXPECT_EQ(row->linhas, QStringLiteral("5"));
    EXPECT_EQ(row->data, QStringLiteral("05/04/2023"));
    // The bytes are 120 for the header line, 3 x 22 for the records and 21 for the trailer. 207 /
    // 1024 is 0.202, shown with two decimals and a comma.
    EXPECT_EQ(row->tamanho, QStringLiteral("0,20 Kb")); // 207 bytes
    EXPECT_EQ(nativePath(row->caminho), path);

    EXPECT_EQ(r.mensagens.last().text, QStringLiteral("Arquivos Gerados Com Sucesso!"));
    // The maximum is the number of files that all items write together, 29, although a single item
    // is ticked in this run.
    EXPECT_EQ(r.tela.todosMax, 29);
    EXPECT_EQ(r.tela.todosPos, 0);
    EXPECT_EQ(r.tela.rotulo, QString());
    EXPECT_TRUE(r.tela.geraArqHabilitado);
    EXPECT_TRUE(r.tela.visualizarHabilitado);
    EXPECT_FALSE(r.tela.visualizarVisivel);
}

// Checks that the size stays in Kb above one megabyte. 2000 records of 600 characters and a line
// break make 1,204,000 bytes; with 120 for the header line and 21 for the trailer the file has
// 1,204,141 bytes, which is 1175.92 Kb.
TEST_F(PadRunTest, StatusRowSizeOfAFileOverOneMegabyte)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, [](TdmPAD &p) {
        pad::PadFile f(p, QStringLiteral("EMPENHO.txt"), QStringLiteral("1.1. EMPENHO "));
        f.startRecords(2000);
        for (int i = 0; i < 2000; ++i) f.write(pad::Record().text(QStringLiteral("A"), 600));
        f.finish();
    });

    ASSERT_TRUE(r.gera());

    const qint64 size = QFileInfo(QDir(r.pastaRun()).filePath(QStringLiteral("EMPENHO.txt"))).size();
    ASSERT_GT(size, 1024 * 1024);
    // The expected text is built with the Brazilian locale, which uses a comma for decimals and a
    // point between thousands, so the result does not depend on the locale of the machine that
    // runs the test.
    const QString expected = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(size / 1024.0, 'f', 2);
    EXPECT_EQ(r.tela.status.at(0).tamanho, expected + QStringLiteral(" Kb"));
    EXPECT_EQ(r.tela.status.at(0).linhas, QStringLiteral("2002"));
}

TEST_F(PadRunTest, ValueWiderThanItsFieldIsWrittenAndListedAsAnError)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, [](TdmPAD &p) {
        pad::PadFile f(p, QStringLiteral("EMPENHO.txt"), QStringLiteral("1.1. EMPENHO "));
        f.startRecords(1);
        // The code has five digits for a field of four. The record keeps the last four, 2345, so
        // the fields after it do not move: the amount 1.00 still follows as 0100 and the line
        // reads 23450100.
        f.write(pad::Record(QStringLiteral("EMP 7")).code(QStringLiteral("12345"), 4).amount(Money(1, 0), 4));
        f.finish();
    });

    ASSERT_TRUE(r.gera());

    EXPECT_EQ(r.arquivo(QStringLiteral("EMPENHO.txt")).split('\n').at(1), "23450100\r");
    EXPECT_EQ(r.tela.status.at(0).imagem, 0);
    EXPECT_TRUE(ERROS_GERADOS);
    EXPECT_EQ(r.mensagens.last().text, QStringLiteral("Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!"));
    // One error takes five lines of the list: kind, key, error text, solution and a line with a
    // single space that separates it from the next.
    ASSERT_GE(r.tela.memo.size(), 5);
    EXPECT_EQ(r.tela.memo[0], QStringLiteral("TIPO: EMPENHO.txt"));
    EXPECT_EQ(r.tela.memo[1], QStringLiteral("ID: EMP 7 (posição 1)"));
    EXPECT_TRUE(r.tela.memo[2].startsWith(QStringLiteral("ERRO: Arquivo EMPENHO.txt, registro EMP 7: o valor 12345 ")));
    EXPECT_TRUE(r.tela.memo[2].contains(QStringLiteral("2345")));
    EXPECT_EQ(r.tela.memo[4], QStringLiteral(" "));
}

// The writer fails after one record, at a statement on a table that does not exist, so PadFile is
// destroyed without finish(). The run must then leave neither the partial file nor an older file
// of the same name, because the older one could be taken for the result of this run.
TEST_F(PadRunTest, WriterErrorLeavesNoFileUnderTheName)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, [](TdmPAD &p) {
        pad::PadFile f(p, QStringLiteral("EMPENHO.txt"), QStringLiteral("1.1. EMPENHO "));
        f.startRecords(2);
        f.write(pad::Record().code(QStringLiteral("1"), 3));
        fb::Transaction tx(p.Conexao());
        fb::Statement st(tx);
        st.prepare(QStringLiteral("SELECT X FROM TABELA_QUE_NAO_EXISTE"));
    });
    // checa() and GERA_PAD() are called one after the other instead of through gera(), so that the
    // old file can be placed in the run's folder between the two steps.
    ASSERT_TRUE(r.checa());
    {
        QFile old(QDir(r.pastaRun()).filePath(QStringLiteral("EMPENHO.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("arquivo do mes anterior");
    }

    EXPECT_THROW(r.pad.GERA_PAD(), fb::FbError);

    // Hidden files are included in the listing so that a leftover under a temporary name would
    // show up as well.
    EXPECT_EQ(QDir(r.pastaRun()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(r.tela.geraArqHabilitado);
    EXPECT_EQ(r.tela.rotulo, QString());
    EXPECT_EQ(r.tela.partePos, 0);
}

// ---- items of the run ----------------------------------------------------------------------------

TEST_F(PadRunTest, ChamberSkipsRevenueItemsAndOnlyDecemberWritesTheClosingBalance)
{
    // The writers stay in the vector until the end of the test, so both runs below use them. Item
    // 26 is created with the second argument true, which shows as twelve extra zeros in the header
    // of its files.
    std::vector<std::unique_ptr<ScopedItemWriter>> writers;
    for (int i = 0; i < pad::kItemCount; ++i)
        writers.push_back(std::make_unique<ScopedItemWriter>(i, emptyWriter(i, i == 26)));
    // Gives the files expected in the status list, taken from the run's own item table and in its
    // order. Comparing with it therefore checks the sequence of the run as well as which files are
    // there. An item may name several files.
    auto filesOf = [](std::initializer_list<int> skipped) {
        QStringList out;
        for (int i = 0; i < pad::kItemCount; ++i)
            if (std::find(skipped.begin(), skipped.end(), i) == skipped.end()) out << pad::runItem(i).files;
        return out;
    };

    {
        PadRun r;
        r.sql(QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (7, 'CAMARA', 2, '1');"));
        r.porEntidade(QStringLiteral("7"));
        r.tela.escolheMes(11, 2023);
        r.tela.marcaTodos(true);
        ASSERT_TRUE(r.gera()) << r.tela.memo.join(u'\n').toStdString();
        EXPECT_EQ(r.pad.TIPO_ENTIDADE, 2);
        // This run differs from the one below in both conditions at once: an entity of TIPO 2 and
        // a month other than December. Six items fall away here, and none does for TIPO 1 in
        // December.
        EXPECT_EQ(r.tela.arquivosStatus(), filesOf({3, 4, 7, 20, 21, 22}));
        for (const char *absent : {"BAL_REC.txt", "RECEITA.txt", "BVER_ENC.txt", "CTA_OPER.txt", "BREC_ANT.TXT", "REC_ANT.txt"})
            EXPECT_FALSE(r.existe(QString::fromLatin1(absent))) << absent;
    }
    {
        PadRun r;
        r.sql(text(kEntidade5));
        r.porEntidade(QStringLiteral("5"));
        r.tela.escolheMes(12, 2023);
        r.tela.marcaTodos(true);
        ASSERT_TRUE(r.gera());
        const QStringList all = filesOf({});
        // There are more files than items: item 26 alone stands for the last three names,
        // TCE_4111.txt, CADASTRO.txt and LEIAME.txt.
        ASSERT_EQ(all.size(), 29);
        EXPECT_EQ(r.tela.arquivosStatus(), all);
        EXPECT_EQ(all.mid(26), (QStringList{"TCE_4111.txt", "CADASTRO.txt", "LEIAME.txt"}));
        for (const QString &f : all.mid(26)) {
            const QByteArray bytes = r.arquivo(f);
            // The first line break comes at byte 130 instead of 118, because the header of these
            // three files ends with twelve more digits.
            EXPECT_EQ(bytes.indexOf("\r\n"), 130) << f.toStdString();
            EXPECT_EQ(bytes.mid(118, 12), "000000000000");
        }
        // Bytes 22 to 37 of the header are the end of the period and the date after it, both 31
        // December.
        EXPECT_EQ(r.arquivo(QStringLiteral("BVER_ENC.txt")).left(38).right(16), "3112202331122023");
    }
}

// A ticked item whose writer is null does not abort the run: gera() still returns true. The item
// gets no file and no status row, but an error line names its file, the error flag is set and the
// error page is shown last.
TEST_F(PadRunTest, ItemWithoutItsWriterIsListedAndWritesNothing)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[5] = true;
    ScopedItemWriter none(5, nullptr);

    ASSERT_TRUE(r.gera());

    EXPECT_FALSE(r.existe(QStringLiteral("BAL_DESP.txt")));
    EXPECT_TRUE(r.tela.status.empty());
    EXPECT_TRUE(ERROS_GERADOS);
    EXPECT_TRUE(r.tela.memo.contains(QStringLiteral("ERRO: O arquivo BAL_DESP.txt ainda não é produzido por esta versão do programa.")));
    EXPECT_EQ(r.tela.eventos.last(), QStringLiteral("tsErro"));
    EXPECT_TRUE(r.tela.visualizarVisivel);
}

// Item 1 is being written when the cancel arrives. Its file has to be completed with the trailer,
// item 2 must not start, and the files already written stay. Each finished file holds one record,
// row 101, as the base rows lie outside the filter or the period.
TEST_F(PadRunTest, CancelEndsTheRunAfterTheFileBeingWritten)
{
    PadRun r;
    emMarcoNaEntidade5(r, QStringLiteral(
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (1, 101, 1, 1, '2023-01-10', 100.00);"));
    r.tela.itens[0] = r.tela.itens[1] = r.tela.itens[2] = true;
    ScopedItemWriter w0(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));
    ScopedItemWriter w1(1, commitmentWriter(QStringLiteral("LIQUIDAC.txt")));
    ScopedItemWriter w2(2, commitmentWriter(QStringLiteral("PAGAMENT.txt")));
    // "Cancelar" clicked while LIQUIDAC.txt is being written: the click waits in the queue.
    r.tela.aoAdicionarStatus = [&](const QString &file) {
        // The queued call runs only when the run next handles events, as a real click would.
        // Setting Parar directly here would test a change in the middle of adding the status row
        // instead.
        if (file == u"LIQUIDAC.txt")
            QMetaObject::invokeMethod(qApp, [&] { r.pad.Parar = true; }, Qt::QueuedConnection);
    };

    ASSERT_TRUE(r.gera());

    for (const char *done : {"EMPENHO.txt", "LIQUIDAC.txt"})
        EXPECT_TRUE(r.arquivo(QString::fromLatin1(done)).endsWith("\r\nFINALIZADOR0000000001")) << done;
    EXPECT_FALSE(r.existe(QStringLiteral("PAGAMENT.txt")));
    EXPECT_EQ(r.tela.arquivosStatus(), (QStringList{"EMPENHO.txt", "LIQUIDAC.txt"}));
    EXPECT_EQ(r.tela.status.at(1).imagem, 1);
    EXPECT_EQ(r.mensagens.last().text, QStringLiteral("Operação Cancelada pelo Usuário!"));
    EXPECT_EQ(r.mensagens.count(), 1);
    EXPECT_TRUE(r.tela.geraArqHabilitado);
    EXPECT_TRUE(r.tela.pararHabilitado);
}

// The cancel is queued before GERA_PAD() starts, so it takes effect the first time the run handles
// events. CODAUDESP still being NULL in both entities proves that the run stopped ahead of the
// repairs. The message differs from the one given when files have been written.
TEST_F(PadRunTest, CancelBeforeTheRepairsWritesNothing)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));
    ASSERT_TRUE(r.checa());
    QMetaObject::invokeMethod(qApp, [&] { r.pad.Parar = true; }, Qt::QueuedConnection);

    r.pad.GERA_PAD();

    EXPECT_EQ(r.mensagens.last().text, QStringLiteral("Operação Cancelada!"));
    EXPECT_EQ(r.mensagens.last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(r.tela.status.empty());
    EXPECT_EQ(um(r.db.db(), QStringLiteral("SELECT COUNT(*) FROM TABEMPRESA WHERE CODAUDESP IS NULL")), QStringLiteral("2"));
    EXPECT_TRUE(r.tela.geraArqHabilitado);
}

// ---- checks before the run -----------------------------------------------------------------------

TEST_F(PadRunTest, CodeOfEntityOrGroupMustBeGivenAsANumber)
{
    // In por, 0 selects the entity code and 1 the group code. A code of blanks counts as missing.
    // Anything that is not a whole number is refused here, before it can become part of the SQL
    // text that the filter is made of.
    struct Case { int por; const char *codigo; const char *mensagem; };
    const Case cases[] = {
        {0, "", "Informe a Entidade Contábil!"},
        {1, "  ", "Informe o Grupo de Entidade Contábil!"},
        {0, "5a", "O código da Entidade Contábil (5a) não é um número válido!"},
        {1, "3 OR 1=1", "O código do Grupo de Entidade Contábil (3 OR 1=1) não é um número válido!"},
    };
    for (const Case &c : cases) {
        PadRun r;
        r.tela.geraPor = c.por;
        (c.por ? r.tela.codigoGrupo : r.tela.codigoEmpresa) = QString::fromLatin1(c.codigo);
        EXPECT_FALSE(r.pad.ValidaGerarPADPor());
        EXPECT_EQ(r.mensagens.texts(), QStringList{text(c.mensagem)});
        EXPECT_EQ(r.mensagens.last().kind, ui::MessageKind::Information);
        EXPECT_EQ(r.tela.memo, QStringList{text(c.mensagem)});
        EXPECT_TRUE(r.pad.TipoEntidade.isEmpty());
    }
    PadRun r;
    // Blanks around the code and a leading zero are accepted, and the code is kept as the number
    // 3.
    r.porGrupo(QStringLiteral(" 03 "));
    EXPECT_TRUE(r.pad.ValidaGerarPADPor());
    EXPECT_EQ(r.pad.TipoEntidade, QStringLiteral("G"));
    EXPECT_EQ(r.pad.CodGrpEnt, 3);
}

// Follows the filter from the chosen entity or group to the SQL condition, the CNPJ and name for
// the header, and the output folder. Several checks run on one PadRun, which also shows that each
// one replaces what the one before it left.
TEST_F(PadRunTest, EntityAndGroupFilters)
{
    PadRun r;
    r.sql(text(kEntidade5) + QStringLiteral(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (1, 'PREFEITURA DO GRUPO', 1, '33.444.555/0001-66');"
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (4, 'INSTITUTO', 8, '44.555.666/0001-77');"
        "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (3, 'CONSOLIDADO');"
        "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 4);"
        "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 1);"
        "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (8, 'SO O INSTITUTO');"
        "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (8, 4);"
        "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (9, 'VAZIO');"));
    r.tela.escolheMes(3, 2023);
    r.tela.itens[0] = true;

    r.porEntidade(QStringLiteral("5"));
    ASSERT_TRUE(r.checa());
    EXPECT_EQ(r.pad.FILTRO_EMPRESA, QStringLiteral(" AND (TABEMPRESA.EMPRESA = '5') "));
    EXPECT_EQ(r.pad.filtro(QStringLiteral("B")), QStringLiteral(" AND (B.EMPRESA = '5') "));

    // A check leaves the run's own folder in tela.pasta. The output root is put back before the
    // next check, since the month and entity folders would otherwise be added below those of the
    // previous run.
    r.tela.pasta = r.saida.path();
    r.porGrupo(QStringLiteral("3"));
    ASSERT_TRUE(r.checa());
    // The members were inserted as 4 and then 1, but the filter lists them as 1 and 4. Entity 1
    // also gives the CNPJ, reduced to its digits, and the name. Group 8 has entity 4 alone, so
    // that entity's CNPJ is used.
    EXPECT_EQ(r.pad.FILTRO_EMPRESA, QStringLiteral(" AND (TABEMPRESA.EMPRESA=1 OR TABEMPRESA.EMPRESA=4)"));
    EXPECT_EQ(r.pad.CNPJ, QStringLiteral("33444555000166"));
    EXPECT_EQ(r.pad.NOMEENTIDADE, QStringLiteral("PREFEITURA DO GRUPO"));
    EXPECT_TRUE(r.pastaRun().endsWith(QStringLiteral("/2023_MES_03/GRUPO_3/")));

    r.tela.pasta = r.saida.path();
    r.porGrupo(QStringLiteral("8"));
    ASSERT_TRUE(r.checa());
    EXPECT_EQ(r.pad.CNPJ, QStringLiteral("44555666000177"));

    // Neither a group without members nor an unknown entity may run under the last entity found.
    const struct { int por; const char *codigo; const char *linha; } refused[] = {
        {1, "9", "Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\")!"},
        {0, "99", "Nenhuma Entidade Contábil foi Encontrada com o Código 99!"},
    };
    for (const auto &c : refused) {
        r.mensagens.clear();
        r.tela.pasta = r.saida.path();
        if (c.por) r.porGrupo(QString::fromLatin1(c.codigo));
        else r.porEntidade(QString::fromLatin1(c.codigo));
        EXPECT_FALSE(r.checa());
        EXPECT_EQ(r.tela.memo, QStringList{text(c.linha)});
        EXPECT_EQ(r.mensagens.texts(), QStringList{text(c.linha)});
        // These values were filled by the accepted checks above, so finding them empty shows that
        // a refused check clears them and does not merely leave them unset.
        EXPECT_TRUE(r.pad.FILTRO_EMPRESA.isEmpty());
        EXPECT_TRUE(r.pad.CNPJ.isEmpty());
        EXPECT_TRUE(r.pad.NOMEENTIDADE.isEmpty());
    }
}

TEST_F(PadRunTest, NothingTickedNoMonthAndShortExerciseListThreeProblems)
{
    // The exercise is given as two digits, which is one of the three problems. The check collects
    // all of them instead of stopping at the first, so the user sees three messages and the list
    // gets three lines.
    PadRun r(QStringLiteral("23"));
    r.sql(text(kEntidade5));
    r.porEntidade(QStringLiteral("5"));

    ASSERT_TRUE(r.pad.ValidaGerarPADPor());
    EXPECT_TRUE(r.pad.TEM_ERRO());

    ASSERT_EQ(r.mensagens.count(), 3);
    EXPECT_TRUE(r.mensagens.messages()[0].captioned);
    EXPECT_EQ(r.mensagens.messages()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens.messages()[0].icon, ui::Icon::Information);
    EXPECT_EQ(r.mensagens.messages()[0].text, QStringLiteral("Marque pelo menos um Arquivo para Gerar!"));
    EXPECT_FALSE(r.mensagens.messages()[1].captioned);
    EXPECT_EQ(r.mensagens.messages()[1].text, QStringLiteral("Informe o Mês de Referência !"));
    EXPECT_FALSE(r.mensagens.messages()[2].captioned);
    EXPECT_EQ(r.mensagens.messages()[2].text, QStringLiteral("O Exercício (23) não é Válido!"));
    EXPECT_EQ(r.tela.memo, (QStringList{"Marque pelo menos um Arquivo para Gerar", text("Informe o Mês de Referência"),
                                        text("O Exercício (23) não é Válido!")}));
    EXPECT_TRUE(r.tela.eventos.contains(QStringLiteral("tsGerador")));
}

// Liquidation 123/1 has two invoices and stops the run, while 125/1 with a single one is accepted.
// 124/2 has two invoices as well but is not named in the expected list. The refusal is shown in
// the list alone, without a message box.
TEST_F(PadRunTest, LiquidationWithTwoInvoicesStopsTheRun)
{
    PadRun r;
    emMarcoNaEntidade5(r, QStringLiteral(
        "INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FORNECEDOR');"
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO) VALUES (1, 1);"
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (1, 123, 1, 1, '2023-01-10', 100.00);"
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (2, 124, 1, 1, '2023-01-11', 100.00);"
        "INSERT INTO DESPES (PKEMP, NEMPG, FICHA, CODIF, DATAE, VADEM) VALUES (3, 125, 1, 1, '2023-01-12', 100.00);"
        "INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 1, '2023-02-01', 50.00);"
        "INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (2, 2, '2023-02-02', 50.00);"
        "INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (3, 1, '2023-02-03', 50.00);"
        "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (1, 1, '10', 'A');"
        "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (1, 1, '11', 'A');"
        "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (2, 2, '20', 'A');"
        "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (2, 2, '21', 'A');"
        "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (3, 1, '30', 'A');"));
    r.tela.itens[1] = true;

    EXPECT_FALSE(r.checa());
    EXPECT_EQ(r.tela.memo, (QStringList{text("ERRO: Empenho/Liquidação: 123/1 com mais de uma nota informada."), QString()}));
    EXPECT_EQ(r.mensagens.count(), 0);

    // The same liquidations after the period end do not count.
    r.tela.pasta = r.saida.path();
    // With January chosen the period ends on 31 January. The commitments fall inside it, but the
    // liquidations are dated from 1 February on, so the same data passes the check.
    r.tela.escolheMes(1, 2023);
    EXPECT_TRUE(r.checa());
}

TEST_F(PadRunTest, UnnumberedJournalLinesRefuseTheJournalFile)
{
    PadRun r;
    // None of these four lines blocks the file, each for its own reason: IE is 35, the date is
    // after March, the UG is 6, or SEQ_SAGRES is already filled.
    emMarcoNaEntidade5(r, QStringLiteral(
        "INSERT INTO CONPLA_TCE (BALCO, TIPO) VALUES ('111110100', 'A');"
        "INSERT INTO CONDIA_TCE (UG, BALCO, DATAE, IE, SEQ_SAGRES) VALUES (5, '111110100', '2023-03-02', 35, NULL);"
        "INSERT INTO CONDIA_TCE (UG, BALCO, DATAE, IE, SEQ_SAGRES) VALUES (5, '111110100', '2023-04-02', 5, NULL);"
        "INSERT INTO CONDIA_TCE (UG, BALCO, DATAE, IE, SEQ_SAGRES) VALUES (6, '111110100', '2023-03-02', 5, NULL);"
        "INSERT INTO CONDIA_TCE (UG, BALCO, DATAE, IE, SEQ_SAGRES) VALUES (5, '111110100', '2023-03-02', 5, 1);"));
    r.tela.itens[26] = true;
    EXPECT_TRUE(r.checa());

    // This line has no number, belongs to UG 5 and lies on the last day of the period. Its IE of
    // 34, against the 35 accepted above, is enough to refuse the run.
    r.sql(QStringLiteral("INSERT INTO CONDIA_TCE (UG, BALCO, DATAE, IE, SEQ_SAGRES) VALUES (5, '111110100', '2023-03-31', 34, NULL);"));
    r.tela.pasta = r.saida.path();
    EXPECT_FALSE(r.checa());
    EXPECT_TRUE(r.tela.memo.last().startsWith(QStringLiteral("O registro TCE_4111, esta marcado para geração")));
}

// ---- error list ----------------------------------------------------------------------------------

TEST_F(PadRunTest, SecondErrorWithTheSameKindAndKeyIsDropped)
{
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[9] = true;
    bool afterFirst = false;
    ScopedItemWriter w(9, [&](TdmPAD &p) {
        p.ADICIONA_ERRO(*p.cdsXML_Erros, QStringLiteral("DEC_04"), QStringLiteral("DECRETO"), QStringLiteral("10/2023"),
                        QStringLiteral("Decreto sem lei."), QString(300, u's'));
        // The flag is read between the two calls to show that the first error sets it at once, not
        // the end of the run.
        afterFirst = ERROS_GERADOS;
        p.ADICIONA_ERRO(*p.cdsXML_Erros, QStringLiteral("DEC_05"), QStringLiteral("decreto"), QStringLiteral("10/2023"),
                        QStringLiteral("Outro erro."), QStringLiteral("x"));
    });

    ASSERT_TRUE(r.gera());

    EXPECT_TRUE(afterFirst);
    data::ClientDataSet &ds = *r.pad.cdsXML_Erros;
    ASSERT_EQ(ds.recordCount(), 1);
    ds.first();
    EXPECT_EQ(ds.field(u"SEQ").asString().trimmed(), QStringLiteral("DEC_04"));
    EXPECT_EQ(ds.field(u"STATUS").asString(), QStringLiteral("E"));
    // The stored column is cut at 250 characters, while the list on screen, checked below, shows
    // all 300.
    EXPECT_EQ(ds.field(u"CORRIGIR").asString(), QString(250, u's'));
    EXPECT_EQ(r.tela.memo, (QStringList{"TIPO: DECRETO", "ID: 10/2023", "ERRO: Decreto sem lei.",
                                        QStringLiteral("SOLUCAO: ") + QString(300, u's'), " "}));
    EXPECT_EQ(r.mensagens.last().kind, ui::MessageKind::Warning);
}

TEST_F(PadRunTest, ErrorRowOutsideARunStartsTheList)
{
    PadRun r;
    // The flag is global and may still be set by an earlier test, so it is cleared to make the
    // check at the end mean something. No check or run comes first here: the call itself has to
    // make the error list ready.
    ERROS_GERADOS = false;
    r.pad.ADICIONA_ERRO(*r.pad.cdsXML_Erros, QStringLiteral("TAMANHO"), QStringLiteral("BVMOVANT_2023.TXT"),
                        QStringLiteral("1 (posição 5)"), QStringLiteral("Valor grande."), QStringLiteral("Corrija."));
    EXPECT_EQ(r.pad.cdsXML_Erros->recordCount(), 1);
    EXPECT_TRUE(ERROS_GERADOS);
}

TEST_F(PadRunTest, ErrorLogIsSavedBesideTheProgramOrInTheUserFolder)
{
    // In Qt's test mode the standard folders point to separate test locations, so the log written
    // further down does not land in the real data folder of the user.
    QStandardPaths::setTestModeEnabled(true);
    PadRun r;
    emMarcoNaEntidade5(r);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));

    ASSERT_TRUE(r.gera());
    const QString beside = QDir(r.programa.path()).filePath(QStringLiteral("LOG_ERROS_LUMADEXR.XML"));
    EXPECT_EQ(r.pad.caminhoLogErros(), beside);
    QFile f(beside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    for (const char *field : {"SEQ", "STATUS", "TIPO", "ID", "ERRO", "SOLUCAO"}) EXPECT_TRUE(xml.contains(field)) << field;

    // A program folder that cannot be written to.
    QFile blocker(QDir(r.programa.path()).filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The program folder is placed below a regular file, so it can neither exist nor be created.
    // This also holds when the tests run as an administrator, whom missing write permission would
    // not stop.
    setExecutableFolder(blocker.fileName() + QStringLiteral("/pasta"));
    r.tela.pasta = r.saida.path();
    ASSERT_TRUE(r.gera());
    const QString user = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                             .filePath(QStringLiteral("LOG_ERROS_LUMADEXR.XML"));
    EXPECT_EQ(r.pad.caminhoLogErros(), user);
    EXPECT_TRUE(QFile::exists(user));
    QFile::remove(user);
    QStandardPaths::setTestModeEnabled(false);
}

// ---- data repairs ----------------------------------------------------------------------------------

// The suite refuses changes to a locked entity; the repair lifts the locks around its update.
const char *const kTravaImpedeAlteracao =
    "CREATE EXCEPTION E_ENTIDADE_TRAVADA 'Entidade travada';\n"
    "SET TERM ^ ;\n"
    "CREATE TRIGGER TABEMPRESA_TRAVA FOR TABEMPRESA BEFORE UPDATE AS BEGIN\n"
    "  IF ((OLD.TRAVA IS NOT NULL AND NEW.TRAVA IS NOT NULL) AND NEW.CODAUDESP IS DISTINCT FROM OLD.CODAUDESP)\n"
    "  THEN EXCEPTION E_ENTIDADE_TRAVADA; END^\n"
    "SET TERM ; ^\n";

// The trigger refuses a new CODAUDESP while TRAVA is filled before and after the update, so the
// run succeeds only if the repair empties TRAVA first and restores it later. The repair covers
// entity 6 as well, although the run is for entity 5 and entity 6 is marked INCORPORADO.
TEST_F(PadRunTest, RepairsFillCourtCodesAndKeepTheLocks)
{
    PadRun r;
    r.sql(text(kEntidade5) + QStringLiteral(
        "UPDATE TABEMPRESA SET TRAVA = '2023-02-28', TRAVADIARIO = '2023-03-15' WHERE EMPRESA = 5;"
        "UPDATE TABEMPRESA SET TRAVADIARIO = '2022-12-31', INCORPORADO = 'S' WHERE EMPRESA = 6;"
        "INSERT INTO RECORC_DEDUCOES (CODRE_REF, FICHA, CODRE, COD_TCE) VALUES ('1112', 1, '1112', NULL);"
        "INSERT INTO RECORC_DEDUCOES (CODRE_REF, FICHA, CODRE, COD_TCE) VALUES ('1113', 1, '1113', '777');")
        + text(kTravaImpedeAlteracao));
    r.porEntidade(QStringLiteral("5"));
    r.tela.escolheMes(3, 2023);
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));

    ASSERT_TRUE(r.gera());

    // A missing COD_TCE becomes CODRE with a 9 in front, so 1112 gives 91112. The 777 that was
    // already there is kept.
    EXPECT_EQ(um(r.db.db(), QStringLiteral("SELECT CODRE, COD_TCE FROM RECORC_DEDUCOES ORDER BY CODRE")),
              QStringLiteral("1112|91112|1113|777"));
    EXPECT_EQ(um(r.db.db(), QStringLiteral("SELECT EMPRESA, CODAUDESP, TRAVA, TRAVADIARIO FROM TABEMPRESA ORDER BY EMPRESA")),
              QStringLiteral("5|5|2023-02-28|2023-03-15|6|6|<null>|2022-12-31"));
}

// The trigger refuses the new code for entity 6 only. Entity 5 must still end without a code and
// with both locks unchanged, so the repair of all entities has to succeed or be undone as a whole.
// No file is started after such a failure.
TEST_F(PadRunTest, FailedRepairLeavesEveryLockAsItWas)
{
    PadRun r;
    emMarcoNaEntidade5(r, QStringLiteral(
        "UPDATE TABEMPRESA SET TRAVA = '2023-02-28', TRAVADIARIO = '2023-03-15' WHERE EMPRESA = 5;"
        "CREATE EXCEPTION E_CODIGO_RECUSADO 'Codigo recusado';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER TABEMPRESA_RECUSA FOR TABEMPRESA BEFORE UPDATE AS BEGIN\n"
        "  IF (NEW.EMPRESA = 6 AND NEW.CODAUDESP IS NOT NULL) THEN EXCEPTION E_CODIGO_RECUSADO; END^\n"
        "SET TERM ; ^\n"));
    r.tela.itens[0] = true;
    ScopedItemWriter w(0, commitmentWriter(QStringLiteral("EMPENHO.txt")));
    ASSERT_TRUE(r.checa());

    EXPECT_THROW(r.pad.GERA_PAD(), fb::FbError);

    EXPECT_EQ(um(r.db.db(), QStringLiteral("SELECT EMPRESA, CODAUDESP, TRAVA, TRAVADIARIO FROM TABEMPRESA ORDER BY EMPRESA")),
              QStringLiteral("5|<null>|2023-02-28|2023-03-15|6|<null>|<null>|<null>"));
    EXPECT_TRUE(r.tela.status.empty());
    EXPECT_TRUE(r.tela.geraArqHabilitado);
}

// With no parameter row the fields get defaults, but MUNICIPIO keeps its former value. With a row,
// CTA_DISP and CONTRATO_PAD are not copied: they select the piece of SQL stored in the global.
TEST_F(PadRunTest, ParameterValuesOfTheUnit)
{
    PadRun r;
    MUNICIPIO = QStringLiteral("ANTERIOR");
    r.pad.LeParametros();
    EXPECT_EQ(SQL_CONTA_DISP, QStringLiteral("a.CONTA,"));
    EXPECT_EQ(CAD_RELAC_FICHA, QStringLiteral("N"));
    EXPECT_EQ(RUBZEROS, QStringLiteral("0"));
    EXPECT_EQ(MUNICIPIO, QStringLiteral("ANTERIOR"));

    r.sql(QStringLiteral("INSERT INTO Lumadex_PARAM (CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, MUNICIPIO, CONTRATO_PAD) "
                         "VALUES ('R', 'S', '00', 'SALVENTA', 'C');"));
    r.pad.LeParametros();
    EXPECT_EQ(SQL_CONTA_DISP, QStringLiteral("a.CONTAC as CONTA, "));
    EXPECT_EQ(CAD_RELAC_FICHA, QStringLiteral("S"));
    EXPECT_EQ(RUBZEROS, QStringLiteral("00"));
    EXPECT_EQ(MUNICIPIO, QStringLiteral("SALVENTA"));
    EXPECT_EQ(SQL_NUMERO_CONTRATO, QStringLiteral("SUBSTRING(CTR.CODIGO FROM 1 FOR 4)"));
    // Both are globals that outlive this test, so they are emptied again for the tests that
    // follow.
    MUNICIPIO.clear();
    SQL_NUMERO_CONTRATO.clear();
}

} // namespace
