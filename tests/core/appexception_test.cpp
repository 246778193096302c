/*
 * Checks how exceptions become message boxes. The first tests call TraduzExcecao, which shows
 * nothing and returns the box to show, if there is one, and whether to reconnect; they go through
 * the message tables for dataset, conversion and other errors. The Tratador tests then throw real
 * exceptions into the installed handler and read the recorded boxes, including the one
 * reconnection attempt and the request to end the program. That handler works with the global dm,
 * so the fixture creates it for each test and deletes it afterwards.
 */
#include "core/basedados.h"
#include "core/funcoes.h"
#include "core/uappexception.h"

#include "platform/data/dataseterror.h"
#include "platform/fb/error.h"

#include "support/message_recorder.h"

#include <gtest/gtest.h>

namespace {

const QString CR = QStringLiteral("\r");
const QString DQ = QStringLiteral("\"");

QString textoDe(ClasseExcecao c, const QString &m)
{
    const auto t = TraduzExcecao(c, m);
    return t.caixa ? t.caixa->texto : QStringLiteral("<none>");
}

} // namespace

TEST(AppException, DatasetErrorsFollowTheTableInOrder)
{
    // "Key violation" alone and "Key violation. x" have different answers, so the rule for the
    // bare text must not catch the longer one. In the range errors the value and the upper limit
    // get a percent sign and the lower limit does not; PercConsumo is shown under a readable name,
    // while Desconto keeps its own. An unknown text passes through unchanged, and an empty one
    // gives no box.
    struct Caso {
        QString m;
        QString esperado;
    } casos[] = {
        {QStringLiteral("Field 'NOME' must have a value"), QStringLiteral("O Campo 'NOME' deve ser preenchido!!")},
        {QStringLiteral("Key violation"), QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!")},
        {QStringLiteral("Key violation. x"), "Violação de chave primária! Código já existe! Verifique! " + CR + "Key violation. x"},
        {QStringLiteral("Master has detail records. Cannot delete or modify."),
         "Não é possivel deletar este registro." + CR + "Está sendo utilizado em outro(s) cadastro(s)." + CR + CR
             + "Verifique e tente novamente..."},
        {QStringLiteral("'32/01/2024' is not a valid date"), QStringLiteral("Data inválida, favor redigitá-la.")},
        {QStringLiteral("Field value required. Field: CODIGO"), QStringLiteral("O Campo CODIGO deve ser preenchido!!")},
        {QStringLiteral("Table does not exist. File: LOGO.DB"), QStringLiteral("O Arquivo não existe. -> LOGO.DB")},
        {QStringLiteral("Record/Key deleted"), QStringLiteral("Este registro foi excluído por outro usuário!!")},
        {QStringLiteral("Cannot perform this operation on a closed dataset"),
         QStringLiteral("Um Arquivo utilizado por esta janela não está Aberto!!")},
        {QStringLiteral("'1,2,3' is not a valid floating point value"), QStringLiteral("Número inválido favor redigitá-lo!")},
        {QStringLiteral("10 is not a valid value for field 'PercConsumo'. The allowed range is 0 to 100"),
         QStringLiteral("O Valor Informado de: <10%> é Inválido!!  O Valor do Campo  <Percentual de Consumo>  deve "
                        "estar entre  <0>  e  <100%>")},
        {QStringLiteral("-1 is not a valid value for field 'Desconto'. The allowed range is 0 to 5"),
         QStringLiteral("O Valor Informado de: <-1%> é Inválido!!  O Valor do Campo  <Desconto>  deve estar entre  "
                        "<0>  e  <5%>")},
        {QStringLiteral("Unable to complete network request"),
         QStringLiteral("FALHA DE CONEXÃO. TENTE NOVAMENTE!!Unable to complete network request")},
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QString(), QStringLiteral("<none>")},
    };
    for (const auto &c : casos) EXPECT_EQ(textoDe(ClasseExcecao::ErroDataset, c.m), c.esperado) << c.m.toStdString();
}

TEST(AppException, StructureBoxesNameTheFieldAndTheDataset)
{
    // The part before the colon is taken as the dataset and the quoted part as the field; both
    // appear in the text.
    auto t = TraduzExcecao(ClasseExcecao::ErroDataset, QStringLiteral("cdsParam: Field 'SIAPC' not found"));
    ASSERT_TRUE(t.caixa);
    EXPECT_EQ(t.caixa->titulo, QStringLiteral("ERRO DE ESTRUTURA"));
    EXPECT_EQ(t.caixa->icone, CaixaErro::Icone::Informacao);
    EXPECT_TRUE(t.caixa->texto.startsWith("O Campo " + DQ + "SIAPC" + DQ + " não foi encontrado na tabela cdsParam!! " + CR));

    t = TraduzExcecao(ClasseExcecao::ErroDataset, QStringLiteral("cdsParam: Field 'VALOR' is not of the expected type"));
    EXPECT_TRUE(t.caixa->texto.startsWith("O Tipo do Campo " + DQ + "VALOR" + DQ + " foi modificado !!  " + CR));
}

TEST(AppException, OtherErrorsCutNamesAtTheLineFeed)
{
    const QString tabela = QStringLiteral("A Tabela ") + DQ;
    const QString campo = QStringLiteral("O Campo ") + DQ;
    struct Caso {
        QString m;
        QString inicio;
    } casos[] = {
        {QStringLiteral("Table unknown XYZ"), tabela + "XYZ" + DQ + " não foi encontrada no banco de dados !! "},
        {QStringLiteral("Dynamic SQL Error\nSQL error code = -204\nTable unknown\nVERSAO2\nAt line 1, column 15"),
         tabela + "VERSAO2" + DQ},
        {QStringLiteral("Column unknown\nXYZ"), campo + "XYZ" + DQ + " não foi encontrado na tabela !! "},
        {QStringLiteral("Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nA.MEXER2\nAt line 1, column 8"),
         campo + "A.MEXER2" + DQ},
        {QStringLiteral("Column unknown"), campo + DQ},
        {QStringLiteral("boom"), "O seguinte erro ocorreu..." + CR + "Erro:boom"},
    };
    for (const auto &c : casos) {
        const auto t = TraduzExcecao(ClasseExcecao::Outra, c.m);
        ASSERT_TRUE(t.caixa);
        EXPECT_TRUE(t.caixa->texto.startsWith(c.inicio)) << t.caixa->texto.toStdString();
        // None of these messages is about the connection; the network message below is the one
        // that asks for a reconnect.
        EXPECT_FALSE(t.reconecta);
    }
    const auto t = TraduzExcecao(ClasseExcecao::Outra, QStringLiteral("Unable to complete network request to host"));
    EXPECT_TRUE(t.reconecta);
    EXPECT_EQ(t.caixa->texto, QStringLiteral("FALHA DE CONEXÃO. TENTE NOVAMENTE!!Unable to complete network request to host"));
}

TEST(AppException, ConversionErrorQuotesTheMessage)
{
    EXPECT_EQ(textoDe(ClasseExcecao::Conversao, QStringLiteral("'x' is not a valid integer value")),
              "Data ou Número Inválido." + CR
                  + " Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro Ocorreu:'x' is "
                    "not a valid integer value");
}

// ---- the installed handler ----------------------------------------------------------------------

namespace {

class Tratador : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The request to end is global state, so it is cleared before and after, and a test that
        // sets it cannot affect the next one.
        LimpaTerminoSolicitado();
        InstalaTratadorExcecoes();
        dm = new Tdm;
    }
    void TearDown() override
    {
        delete dm;
        // Leaves no dangling global behind for code that tests dm against null.
        dm = nullptr;
        LimpaTerminoSolicitado();
    }
    // Throws a copy of type E and hands it over from within the catch block, where
    // current_exception refers to it. The handler so gets the concrete class, which decides the
    // table it uses.
    template <class E>
    void lanca(const E &e)
    {
        try {
            throw e;
        } catch (...) {
            TrataExcecaoNaoTratada(nullptr, std::current_exception());
        }
    }
    // As a member it exists before SetUp and outlives TearDown, so boxes from either are recorded
    // as well.
    MessageRecorder boxes;
};

} // namespace

TEST_F(Tratador, EachExceptionClassHasItsTable)
{
    lanca(data::DataSetError(QStringLiteral("Field 'NOME' must have a value")));
    lanca(fb::FbError(QStringLiteral("Dynamic SQL Error\nSQL error code = -206\nColumn unknown\nXYZ\nAt line 1, column 8"), -206));
    lanca(ConversionError(QStringLiteral("'abc' is not a valid integer value")));
    lanca(std::runtime_error("boom"));
    // The two abort exceptions are silent: six exceptions are thrown and four boxes expected.
    lanca(data::Aborted());
    lanca(OperacaoAbortada());
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("O Campo 'NOME' deve ser preenchido!!"));
    EXPECT_EQ(boxes.messages()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(boxes.messages()[0].icon, ui::Icon::Information);
    EXPECT_TRUE(boxes.messages()[1].text.startsWith("O Campo " + DQ + "XYZ" + DQ + " não foi encontrado na tabela !! "));
    EXPECT_EQ(boxes.messages()[1].caption, QStringLiteral("ERRO DE ESTRUTURA"));
    EXPECT_TRUE(boxes.messages()[2].text.startsWith(u"Data ou Número Inválido."));
    EXPECT_EQ(boxes.messages()[3].text, "O seguinte erro ocorreu..." + CR + "Erro:boom");
}

TEST_F(Tratador, LostConnectionIsRetriedOnceAndTheFailedRetryIsNotRetried)
{
    int tentativas = 0;
    // Stands in for a server that cannot be reached: it counts each attempt and fails before any
    // connection is made.
    dm->Conexao->BeforeConnect = [&](ConexaoSQL &) {
        ++tentativas;
        throw fb::FbError(QStringLiteral("Unable to complete network request to host \"srv\".\nFailed to establish a connection."));
    };
    lanca(fb::FbError(QStringLiteral("Unable to complete network request to host \"srv\".")));
    EXPECT_EQ(tentativas, 1);
    // The first box reports the lost connection, the second the failed attempt to restore it. That
    // second error is also a network error and would ask for another attempt, so a count of 1
    // proves that the handler does not loop.
    ASSERT_EQ(boxes.count(), 2);
    for (const auto &m : boxes.messages()) EXPECT_TRUE(m.text.startsWith(u"FALHA DE CONEXÃO. TENTE NOVAMENTE!!"));
    EXPECT_FALSE(dm->Conexao->Connected());
}

TEST_F(Tratador, DeadlockWithForeignKeyShowsTwoBoxesAndEndsTheProgram)
{
    // Both queries fail, as they may when the database itself is in trouble. The boxes and the
    // request to end must come all the same, without these exceptions reaching the test.
    struct SemBanco : ConsultasErroBanco {
        ParametrosDesconto parametrosDesconto() override { throw std::runtime_error("x"); }
        Bloqueio bloqueio() override { throw std::runtime_error("x"); }
    } consultas;
    // The message contains both the deadlock and the foreign key violation, the combination that
    // leads to the warning followed by the error box.
    EXPECT_TRUE(TrataErroBanco(QStringLiteral("deadlock\nviolation of FOREIGN KEY constraint \"FK_A\""), consultas));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.messages()[0].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(boxes.messages()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(boxes.messages()[1].caption, QStringLiteral("Erro"));
    EXPECT_EQ(boxes.messages()[1].icon, ui::Icon::Error);
    // This is a request that the test can read; the process goes on, and TearDown clears it.
    EXPECT_TRUE(TerminoSolicitado());
}
