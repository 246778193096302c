/*
 * Runs the data module against one database file per year, to check how connections open and fail,
 * how queries bind parameters, how the client record is read and written, how database errors
 * become messages and how entity lock dates move. The fixture puts the databases on disk first and
 * builds the data module second, so a test begins with files present and connections still closed.
 * Tests seed rows through the installation helper, act through the data module or the free
 * functions, and read back with a small query helper or the recorded message boxes. The request to
 * end the program is shared by the whole process, so it is cleared around each test.
 */
#include "core/basedados.h"
#include "core/classe_cadcli.h"
#include "core/trataerrobanco.h"
#include "core/trataerros.h"
#include "core/uappexception.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include "platform/data/clientdataset.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// An installation with this year's and last year's databases and the shared data module on it.
class BaseDados : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both files exist before Tdm is built, so a test that needs a missing database removes
        // the file itself.
        inst.criaBanco(2024);
        inst.criaBanco(2023);
        LimpaTerminoSolicitado();
        dm = new Tdm;
    }
    // The data module goes first, while inst and boxes still exist; those members are destroyed
    // only with the fixture object, after TearDown.
    void TearDown() override
    {
        delete dm;
        dm = nullptr;
        // A request left by a test that ends the program would otherwise still be set for whatever
        // runs next in this process.
        LimpaTerminoSolicitado();
    }
    // Returns the first column of the first row as text. "<eof>" means no row at all, while a NULL
    // column gives an empty string, so the two cases stay distinct. It replaces the SQL of the
    // shared qrAux, so no caller may still be reading a result there.
    QString valor(const QString &sql)
    {
        dm->qrAux->setSQL(sql);
        dm->qrAux->Open();
        const QString r = dm->qrAux->Eof() ? QStringLiteral("<eof>") : dm->qrAux->Fields(0).AsString();
        dm->qrAux->Close();
        return r;
    }

    // Declared before boxes, so it is constructed first and destroyed last.
    InstalacaoTeste inst;
    MessageRecorder boxes;
};

} // namespace

TEST_F(BaseDados, ConnectionsFollowTheYearOfTheConfiguration)
{
    dm->Conexao->Open();
    EXPECT_EQ(dm->Conexao->database().path(), RetornaDiretorio(QStringLiteral("B")) + "VURM2024.FDB");
    // Compares with the file the fixture created, so a wrong folder from RetornaDiretorio cannot
    // pass just because both sides of the check above used it.
    EXPECT_EQ(dm->Conexao->database().path(), inst.caminhoBanco(2024));
    dm->ConexaoAnt->Open();
    EXPECT_EQ(dm->ConexaoAnt->database().path(), RetornaDiretorio(QStringLiteral("BA")) + "VURM2023.FDB");
    EXPECT_EQ(dm->ConexaoAnt->database().path(), inst.caminhoBanco(2023));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BaseDados, FirstQueryConnectsLazily)
{
    // Written through inst and not through dm, since the next line relies on Conexao being
    // untouched so far.
    inst.exec(2024, QStringLiteral("INSERT INTO VERSAO (NROSCRIPT) VALUES (16400);"));
    EXPECT_FALSE(dm->Conexao->Connected());
    EXPECT_EQ(valor(QStringLiteral("SELECT NROSCRIPT FROM VERSAO")), QStringLiteral("16400"));
    EXPECT_TRUE(dm->Conexao->Connected());
}

TEST_F(BaseDados, MissingCurrentDatabaseEndsTheProgramAfterItsMessage)
{
    // Removed after Tdm was built, so the absence is met when the connection opens. The exception
    // stops the caller, the box tells the user and the termination request ends the program; all
    // three are checked.
    QFile::remove(inst.caminhoBanco(2024));
    EXPECT_THROW(dm->Conexao->Open(), OperacaoAbortada);
    EXPECT_FALSE(dm->Conexao->Connected());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Base de Dados do sistema não encontrada !!! O Sistema será finalizado."));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Erro na Base de Dados"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
    EXPECT_TRUE(TerminoSolicitado());
    // The exact code is left open; it only has to differ from 0.
    EXPECT_NE(CodigoTerminoSolicitado(), 0);
}

// Unlike the current year, a missing previous year is survivable: one warning, no connection and
// no request to end the program.
TEST_F(BaseDados, MissingLastYearDatabaseWarnsOnceAndDoesNotConnect)
{
    QFile::remove(inst.caminhoBanco(2023));
    InstalaTratadorExcecoes();
    // The exception type is left open here; what matters is that Open does not return normally and
    // that the handler stays quiet about it.
    try {
        dm->ConexaoAnt->Open();
        ADD_FAILURE() << "connected to a missing database";
    } catch (...) {
        // What reaches the application's handler shows nothing more.
        TrataExcecaoNaoTratada(nullptr, std::current_exception());
    }
    EXPECT_FALSE(dm->ConexaoAnt->Connected());
    // Counted after the handler has run, so a second box for the same failure would make this 2.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Atençao"));
    EXPECT_EQ(boxes.last().icon, ui::Icon::Warning);
    EXPECT_TRUE(boxes.last().text.startsWith(u"Não foi encontrada a Base de Dados do ano Anterior !"));
    EXPECT_FALSE(TerminoSolicitado());

    // This route reports the missing file by its result instead of an exception. Once the file is
    // back the same call succeeds, so an earlier failure must not be remembered.
    EXPECT_FALSE(dm->AbreConexaoAnoAnterior(QStringLiteral("2023"), QStringLiteral("1"), true));
    inst.criaBanco(2023);
    EXPECT_TRUE(dm->AbreConexaoAnoAnterior(QStringLiteral("2023"), QStringLiteral("1"), true));
}

TEST_F(BaseDados, MissingChartOfAccountsEndsTheProgram)
{
    // SetUp creates only the 2024 and 2023 databases, so this third connection has no file to open
    // and fails as harshly as the current year does.
    EXPECT_THROW(dm->ConexaoPCASP->Open(), OperacaoAbortada);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Base de Dados do sistema não encontrada TCE_PCASP.FDB!!! O Sistema será finalizado."));
    EXPECT_TRUE(TerminoSolicitado());
}

TEST_F(BaseDados, TestOfADatabaseNeedsTheClientLibrary)
{
    EXPECT_TRUE(TestaConexaoBanco(QStringLiteral("VURM2024.FDB"), QStringLiteral("D")));
    EXPECT_TRUE(TestaConexaoBanco(QStringLiteral("VURM2023.FDB"), QStringLiteral("DA")));
    // The folder code that worked for 2023 fails here because no 2022 file was created.
    EXPECT_FALSE(TestaConexaoBanco(QStringLiteral("VURM2022.FDB"), QStringLiteral("DA")));
    // The database is still there, but the setting now names a library that does not exist, so the
    // call that passed at the top must fail. If the default text stopped containing an empty DLL
    // line, replace would change nothing and the last check would fail.
    inst.escreveIni(inst.iniPadrao().replace(QStringLiteral("DLL=\n"), QStringLiteral("DLL=libnaoexiste.so\n")));
    EXPECT_FALSE(TestaConexaoBanco(QStringLiteral("VURM2024.FDB"), QStringLiteral("D")));
}

namespace {
// Same fixture, but with a database account taken from the settings file.
class ContaDoBanco : public BaseDados {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, so that both the creation of the databases and the
        // construction of Tdm find the changed account in place.
        inst.escreveIni(inst.iniPadrao().replace(QStringLiteral("USUARIO_BD=SYSDBA"),
                                                 QStringLiteral("USUARIO_BD=OUTRO\nSENHA_BD=segredo")));
        BaseDados::SetUp();
    }
};
} // namespace

TEST_F(ContaDoBanco, AccountComesFromTheSetting)
{
    EXPECT_EQ(ParametrosConexaoPadrao().user, QStringLiteral("OUTRO"));
    EXPECT_EQ(ParametrosConexaoPadrao().password, QStringLiteral("segredo"));
    // Asks the server who is logged in, which proves that the configured account is used for the
    // connection and not merely returned by ParametrosConexaoPadrao.
    EXPECT_EQ(valor(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")), QStringLiteral("OUTRO"));

    // Without the setting, the suite's own account.
    inst.escreveIni(QStringLiteral("[VURM]\nAno=2024\n[Lumadex]\nUSUARIO_BD=\n"));
    // The user entry is present but blank and the password entry is gone; blank counts as not set.
    EXPECT_EQ(ParametrosConexaoPadrao().user, QStringLiteral("PTOGWPB4"));
    EXPECT_EQ(ParametrosConexaoPadrao().password, QStringLiteral("qolm"));
    // The rewritten settings name no character set, so this value does not come from them.
    EXPECT_EQ(ParametrosConexaoPadrao().charset, QStringLiteral("WIN1252"));
}

TEST_F(BaseDados, QueriesBindNamedParameters)
{
    // The doubled quote is SQL escaping; the stored text is it's :X, and its colon must come back
    // as plain data.
    inst.exec(2024, QStringLiteral("INSERT INTO CONFIG_VURM (MODULO, PARAMETRO, VALOR) VALUES ('M', 'P', 'it''s :X');"));
    dm->qrAux->setSQL(QStringLiteral("SELECT VALOR FROM CONFIG_VURM WHERE MODULO = :MOD AND PARAMETRO = :par -- :X"));
    // Names are upper-cased and listed in order of appearance. The :X after the comment mark is
    // not a parameter.
    EXPECT_EQ(dm->qrAux->nomesParametros(), (QStringList{QStringLiteral("MOD"), QStringLiteral("PAR")}));
    // Lower case on purpose: lookup by name ignores case for parameters, and for fields as well,
    // as the read of "valor" shows.
    dm->qrAux->ParamByName(QStringLiteral("mod"), QStringLiteral("M"));
    dm->qrAux->ParamByName(QStringLiteral("PAR"), QStringLiteral("P"));
    dm->qrAux->Open();
    ASSERT_FALSE(dm->qrAux->Eof());
    EXPECT_EQ(dm->qrAux->FieldByName(QStringLiteral("valor")).AsString(), QStringLiteral("it's :X"));
    // An unknown field is an error, not an empty value.
    EXPECT_THROW(dm->qrAux->FieldByName(QStringLiteral("NADA")), data::DataSetError);
    dm->qrAux->Close();

    dm->qrAtualiza->setSQL(QStringLiteral("UPDATE CONFIG_VURM SET VALOR = :V WHERE MODULO = 'M'"));
    dm->qrAtualiza->ParamByName(QStringLiteral("V"), QStringLiteral("novo"));
    dm->qrAtualiza->ExecSQL();
    EXPECT_EQ(dm->qrAtualiza->RowsAffected(), 1u);
    // The table holds a single row, so the query needs no condition.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM CONFIG_VURM")), QStringLiteral("novo"));
}

// ---- TCadCli ------------------------------------------------------------------------------------

TEST_F(BaseDados, FiltraDBDependsOnSelectorAndSchema)
{
    // A multi-client database: one client row per selector.
    inst.exec(2024, QStringLiteral("ALTER TABLE CADCLI ADD DB INTEGER;"
                                   "INSERT INTO VERSAO (NROSCRIPT) VALUES (15344);"
                                   "INSERT INTO CADCLI (CGC, MEXER, CID, DB) VALUES ('1', '2023', 'OUTRA', 1);"
                                   "INSERT INTO CADCLI (CGC, MEXER, CID, DB) VALUES ('3', '2024', 'VILA', 3);"));
    // The extra column, the schema number and both client rows must be in place before a record is
    // created on the open connection.
    dm->Conexao->Open();
    // Alias and keyword are trimmed. With a keyword the text starts with two blanks, as in "
    // WHERE A.DB = 3 "; with a blank keyword only one remains, as in " A.DB = 3 ". An empty alias
    // also drops the dot.
    struct Caso {
        QString alias, tipo, esperado;
    } casos[] = {
        {QStringLiteral("A"), QStringLiteral("WHERE"), QStringLiteral("  WHERE A.DB = 3 ")},
        {QStringLiteral(" B "), QStringLiteral(" AND "), QStringLiteral("  AND B.DB = 3 ")},
        {QString(), QStringLiteral("WHERE"), QStringLiteral("  WHERE DB = 3 ")},
        {QStringLiteral("A"), QStringLiteral("  "), QStringLiteral(" A.DB = 3 ")},
        {QString(), QString(), QStringLiteral(" DB = 3 ")},
    };
    TCadCli comSeletor(dm->Conexao, 3);
    for (const auto &c : casos) EXPECT_EQ(comSeletor.FiltraDB(c.alias, c.tipo), c.esperado);
    // Loaded at creation because the connection is open.
    EXPECT_EQ(comSeletor.Exercicio, QStringLiteral("2024"));
    // The row with DB = 1 holds OUTRA and 2023, so VILA and 2024 prove that selector 3 picked its
    // own row.
    EXPECT_EQ(comSeletor.CIDADE, QStringLiteral("VILA"));

    // The program's own record uses no selector: never a filter, whatever the schema.
    EXPECT_EQ(dm->Cadcli->FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")), QString());
    // The free function answers as the program's own record does.
    EXPECT_EQ(FiltraDBCliente(QStringLiteral("A"), QStringLiteral("WHERE")), QString());
    // Created before the first connection, its client fields stay empty.
    EXPECT_EQ(dm->Cadcli->CIDADE, QString());

    // One below the 15344 used above: the filter exists from 15344 on and is empty at 15343, even
    // though the DB column is still there.
    inst.exec(2024, QStringLiteral("UPDATE VERSAO SET NROSCRIPT = 15343;"));
    // A new record is built after the update, so the test does not depend on when comSeletor read
    // the schema number.
    TCadCli antigo(dm->Conexao, 3);
    EXPECT_EQ(antigo.FiltraDB(QStringLiteral("A"), QStringLiteral("WHERE")), QString());
    // The requested selector 3 is given up; -1 stands for none in use.
    EXPECT_EQ(antigo.DB(), -1);
}

TEST_F(BaseDados, RetornaParametroReadsTheTableOnce)
{
    inst.exec(2024, QStringLiteral("INSERT INTO CONFIG_VURM (MODULO, PARAMETRO, VALOR) VALUES ('CONTAS', 'X', '  S  ');"
                                   "INSERT INTO CONFIG_VURM (MODULO, PARAMETRO, VALOR) VALUES ('CONTAS', 'Y', NULL);"));
    // This early call must not count as the one read of the table, or the lookup of X after Open
    // would stay empty.
    EXPECT_EQ(dm->Cadcli->RETORNA_PARAMETRO(QStringLiteral("CONTAS"), QStringLiteral("X")), QString())
        << "no answer before the connection is open";
    dm->Conexao->Open();
    // Stored values are trimmed, NULL and unknown parameters both give an empty string, and the
    // module name is matched with its case.
    struct Caso {
        QString modulo, parametro, esperado;
    } casos[] = {
        {QStringLiteral("CONTAS"), QStringLiteral("X"), QStringLiteral("S")},
        {QStringLiteral("CONTAS"), QStringLiteral("Y"), QString()},
        {QStringLiteral("contas"), QStringLiteral("X"), QString()},
        {QStringLiteral("CONTAS"), QStringLiteral("Z"), QString()},
    };
    for (const auto &c : casos) EXPECT_EQ(dm->Cadcli->RETORNA_PARAMETRO(c.modulo, c.parametro), c.esperado);
    // Changed behind the record's back. The old S still comes out, so a running program does not
    // see later changes through the same record.
    inst.exec(2024, QStringLiteral("UPDATE CONFIG_VURM SET VALOR = 'N' WHERE PARAMETRO = 'X';"));
    EXPECT_EQ(dm->Cadcli->RETORNA_PARAMETRO(QStringLiteral("CONTAS"), QStringLiteral("X")), QStringLiteral("S"));
}

TEST_F(BaseDados, SetCampoAcceptsOnlyColumnsOfTheClientRecordAndBindsTheValue)
{
    // EMPRESA 7 ties the client row to its TABEMPRESA row, from which EmpresaTipo gets its 2
    // further down.
    inst.exec(2024, QStringLiteral("INSERT INTO CADCLI (CGC, CLNT1, EMPRESA) VALUES ('1', 'PREFEITURA', 7);"
                                   "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (7, 'CAMARA', 2);"));
    dm->Conexao->Open();
    TCadCli &c = *dm->Cadcli;
    // The column name is accepted in any case, and the quote and semicolon in the value must be
    // stored as ordinary characters.
    c.SetCampo(QStringLiteral("clnt1"), QStringLiteral("D'AVILA; DROP TABLE X"));
    EXPECT_EQ(c.GetCampo(QStringLiteral("CLNT1")), QStringLiteral("D'AVILA; DROP TABLE X"));

    // A column name cannot be bound like a value, so it has to match a real column. Pasted into
    // the statement, the first of these would assign two columns.
    for (const QString &campo : {QStringLiteral("CLNT1 = 'X', CGC"), QStringLiteral("NAOEXISTE"), QString()})
        EXPECT_THROW(c.SetCampo(campo, QStringLiteral("X")), std::runtime_error) << campo.toStdString();
    // Refused calls must leave the row as it was, including the CGC column named in the first one.
    EXPECT_EQ(c.GetCampo(QStringLiteral("CLNT1")), QStringLiteral("D'AVILA; DROP TABLE X"));
    EXPECT_EQ(c.GetCampo(QStringLiteral("CGC")), QStringLiteral("1"));

    // Day comes first: 05/02/2024 is 5 February, so the month is 2. Read month first it would be
    // 5.
    c.SetCampo(QStringLiteral("TRAVA"), QStringLiteral("05/02/2024"));
    EXPECT_EQ(valor(QStringLiteral("SELECT EXTRACT(MONTH FROM TRAVA) FROM CADCLI")), QStringLiteral("2"));
    EXPECT_EQ(c.TRAVA(), QStringLiteral("05/02/2024"));
    c.setTRAVADIARIO(QDate(2024, 3, 31));
    EXPECT_EQ(c.GetCampo(QStringLiteral("TRAVADIARIO")), QStringLiteral("31/03/2024"));
    c.SetCampo(QStringLiteral("CLNT1"), QString());
    // COALESCE replaces only NULL, so this tells NULL from a stored empty string.
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CLNT1, 'nulo') FROM CADCLI")), QStringLiteral("nulo"));

    EXPECT_EQ(c.Empresa(), QStringLiteral("7"));
    EXPECT_EQ(c.EmpresaTipo(), QStringLiteral("2"));
    // Caught by hand because EXPECT_THROW checks the type but not the text.
    try {
        c.GetCampo(QStringLiteral("NAOEXISTE"));
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Campo: NAOEXISTE não encontrado na tabela cadcli.\rPor favor atualizar o sistema ou "
                                 "entra em contato com o nosso suporte"));
    }
}

TEST(LinhaComando, LoginSwitchAndOptions)
{
    // Options may stand between positional arguments without joining them. The login is the first
    // positional, and the level is cut to three characters, 1234 becoming 123.
    const ValoresLancamento v = LeLinhaComando({QStringLiteral("ana@prefeitura"), QStringLiteral("--nivel=1234"),
                                                QStringLiteral("ruzozi"), QStringLiteral("--usuario-nome=ANA MARIA")});
    EXPECT_EQ(v.login, QStringLiteral("ana@prefeitura"));
    EXPECT_EQ(v.nome, QStringLiteral("ANA MARIA"));
    EXPECT_EQ(v.nivel, QStringLiteral("123"));
    EXPECT_EQ(v.posicionais, (QStringList{QStringLiteral("ana@prefeitura"), QStringLiteral("ruzozi")}));
    EXPECT_EQ(LeLinhaComando({}).login, QString());
}

TEST_F(BaseDados, ErrorTranslatorReadsOnASeparateConnection)
{
    inst.exec(2024, QStringLiteral("INSERT INTO CONFIG_VURM (MODULO, PARAMETRO, VALOR) VALUES ('CONTAS', 'RECEITA_DETALHE', ' ME ');"
                                   "INSERT INTO CADCLI (CGC, BLOQBANCO, BLOQNOME, BLOQMSG) VALUES ('1', 'S', 'JOSE', 'backup');"));
    ConsultasErroBancoConexao consultas;
    EXPECT_EQ(consultas.parametrosDesconto().receitaDetalhe, QStringLiteral("ME"));
    EXPECT_EQ(consultas.parametrosDesconto().ctaPagDesco, QString());
    EXPECT_EQ(consultas.bloqueio().bloqNome, QStringLiteral("JOSE"));
    // The lookups above really read the database, yet the data module's connection is still
    // closed, so they used one of their own.
    EXPECT_FALSE(dm->Conexao->Connected());

    TrataErroBanco(QStringLiteral("Falha catastrófica"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(u"Usuário responsável pelo bloqueio: JOSE\rMensagem do usuário: backup"));

    // With the database gone the lock details cannot be read. The translator must then show the
    // bare error in a single box, without failing itself.
    QFile::remove(inst.caminhoBanco(2024));
    boxes.clear();
    TrataErroBanco(QStringLiteral("Falha catastrófica"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ocorreram Problemas...\rFalha catastrófica")});
}

TEST_F(BaseDados, LockDatesOnlyMoveForward)
{
    const QDate antes(2024, 3, 31), guardada(2024, 4, 30), depois(2024, 5, 31);
    // TRA moves TRAVA and TDO moves TRAVADIARIO, each leaving the other column alone. From 30/04,
    // a call with 31/05 advances the date and one with 31/03 changes nothing; with no date stored,
    // 31/03 is accepted. A null date, an unknown or lower-case kind and an unknown entity change
    // nothing.
    struct Caso {
        QString kind;
        std::optional<QDate> guardada; // TRAVA and TRAVADIARIO before the call
        QDate data;
        QString entidade;
        std::optional<QDate> trava, travaDiario; // expected afterwards
    } casos[] = {
        {QStringLiteral("TRA"), guardada, antes, QStringLiteral("1"), guardada, guardada},
        {QStringLiteral("TRA"), guardada, guardada, QStringLiteral("1"), guardada, guardada},
        {QStringLiteral("TRA"), guardada, depois, QStringLiteral("1"), depois, guardada},
        {QStringLiteral("TRA"), std::nullopt, antes, QStringLiteral("1"), antes, std::nullopt},
        {QStringLiteral("TDO"), guardada, depois, QStringLiteral("1"), guardada, depois},
        {QStringLiteral("TDO"), guardada, antes, QStringLiteral("1"), guardada, guardada},
        {QStringLiteral("XYZ"), guardada, depois, QStringLiteral("1"), guardada, guardada},
        {QStringLiteral("tra"), guardada, depois, QStringLiteral("1"), guardada, guardada},
        {QStringLiteral("TRA"), guardada, QDate(), QStringLiteral("1"), guardada, guardada},
        {QStringLiteral("TRA"), guardada, depois, QStringLiteral("9"), guardada, guardada},
    };
    // Entity 2 carries its own date, to show that calls for entity 1 or 9 never reach it.
    inst.exec(2024, QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA');"
                                   "INSERT INTO TABEMPRESA (EMPRESA, NOME, TRAVA) VALUES (2, 'CAMARA', '2020-01-31');"));
    for (const auto &c : casos) {
        // The UPDATE below bypasses this dataset, so rows still loaded from the previous case
        // would be out of date.
        dm->CdsTravaEntidade->close();
        dm->qrAtualiza->setSQL(QStringLiteral("UPDATE TABEMPRESA SET TRAVA = :T, TRAVADIARIO = :T WHERE EMPRESA = 1"));
        // One bind fills both uses of :T, and an empty QVariant stores NULL.
        dm->qrAtualiza->ParamByName(QStringLiteral("T"), c.guardada ? QVariant(*c.guardada) : QVariant());
        dm->qrAtualiza->ExecSQL();

        TravaEntidade(c.kind, c.entidade, c.data);
        const QString msg = c.kind + " " + c.entidade + " " + c.data.toString(Qt::ISODate);
        // A missing date becomes an empty string, which is what valor returns for NULL.
        auto texto = [](const std::optional<QDate> &d) { return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        EXPECT_EQ(valor(QStringLiteral("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 1")), texto(c.trava)) << msg.toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT TRAVADIARIO FROM TABEMPRESA WHERE EMPRESA = 1")), texto(c.travaDiario))
            << msg.toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 2")), QStringLiteral("31/01/2020"));

    DestravaEntidade(QStringLiteral("TRA"), QStringLiteral("2"));
    // The cast gives COALESCE text on both sides; a date and 'nulo' would not share a type.
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CAST(TRAVA AS VARCHAR(10)), 'nulo') FROM TABEMPRESA WHERE EMPRESA = 2")),
              QStringLiteral("nulo"));
    DestravaEntidade(QStringLiteral("TDO"), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COALESCE(CAST(TRAVADIARIO AS VARCHAR(10)), 'nulo') FROM TABEMPRESA WHERE EMPRESA = 1")),
              QStringLiteral("nulo"));
    // The dataset shows what was written.
    ASSERT_TRUE(dm->CdsTravaEntidade->isActive());
    // Entity 2 was unlocked first and entity 1 after it, so the dataset has to reflect the earlier
    // write too.
    dm->CdsTravaEntidade->findKey({data::intValue(2)});
    EXPECT_TRUE(dm->CdsTravaEntidade->field(u"TRAVA").isNull());
}
