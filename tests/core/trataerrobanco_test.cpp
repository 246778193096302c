/*
 * Checks how a database error message is turned into the boxes shown to the user. TraduzErroBanco
 * matches the message against known patterns and, for a few of them, asks a ConsultasErroBanco for
 * parameters or the block state before choosing the text. ConsultasFixas supplies those answers
 * from memory and counts the requests, so the tests need no database. They compare the text of the
 * boxes and, where it matters, their order, title, icon and the flag that ends the program.
 */
#include "core/trataerrobanco.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// Box lines are separated by a bare carriage return, while excerpts of the message keep their line
// feeds, so the two must not be swapped in the expected texts.
const QString CR = QStringLiteral("\r");

// Scripted answers of the two database reads; a missing answer throws as a lost connection would.
struct ConsultasFixas : ConsultasErroBanco {
    std::optional<ParametrosDesconto> desconto;
    std::optional<Bloqueio> bloq;
    int leituras = 0;
    ParametrosDesconto parametrosDesconto() override
    {
        // Counted before the answer is looked up, so a read that throws is counted too.
        ++leituras;
        if (!desconto) throw std::runtime_error("unavailable");
        return *desconto;
    }
    Bloqueio bloqueio() override
    {
        ++leituras;
        if (!bloq) throw std::runtime_error("unavailable");
        return *bloq;
    }
};

QStringList textos(const TraducaoErroBanco &t)
{
    QStringList r;
    for (const auto &c : t.caixas) r << c.texto;
    return r;
}

} // namespace

TEST(TrataErroBanco, TrechoAteAspasStopsAfterTheFirstQuoteOrAtTheEnd)
{
    // The start position counts from 1: position 3 is the first quote itself, position 4 the F
    // after it. The result begins with a line feed and includes the closing quote if one is found;
    // a start past the end leaves just the line feed.
    EXPECT_EQ(TrechoAteAspas(3, QStringLiteral("ab\"FK\" x\"")), QStringLiteral("\n\""));
    EXPECT_EQ(TrechoAteAspas(4, QStringLiteral("ab\"FK\" x\"")), QStringLiteral("\nFK\""));
    EXPECT_EQ(TrechoAteAspas(2, QStringLiteral("abc")), QStringLiteral("\nbc"));
    EXPECT_EQ(TrechoAteAspas(9, QStringLiteral("abc")), QStringLiteral("\n"));
}

TEST(TrataErroBanco, UpperCasingLeavesAccentedLettersAlone)
{
    EXPECT_EQ(MaiusculasAscii(QStringLiteral("Falha catastrófica ç")), QStringLiteral("FALHA CATASTRóFICA ç"));
}

TEST(TrataErroBanco, KnownPatternsGiveTheirBoxes)
{
    // The excerpt runs from FK_ABC to the next quote, so the table name further on does not reach
    // the box.
    const QString fk = QStringLiteral(
        "violation of FOREIGN KEY constraint \"FK_ABC\" on table \"EMPENHO\"\nForeign key references are present");
    // The key name is in mixed case because this box repeats the whole message in capitals:
    // PK_Despes comes out as PK_DESPES.
    const QString pk = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_Despes\" on table \"DESPES\"");
    struct Caso {
        QString m;
        QString esperado;
    } casos[] = {
        {fk, "Atenção!!! " + CR + CR
                 + "Existem Registros que dependem do Registro que você está tentando alterar ou excluir..." + CR
                 + "A Operação será cancelada." + CR + CR + " Erro de chave estrangeira:\nFK_ABC\""},
        {pk, "Atenção!!! " + CR + CR + "Violação de Chave Primária! Registro já Existe..." + CR + CR
                 + "A Operação será cancelada." + CR + MaiusculasAscii(pk)},
        {QStringLiteral("exception 3\nVALOR_MENOR_ANULADO\nvalor \"menor\" que anulado"),
         "Atenção!!! " + CR + CR
             + "Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma anulação! "
             + CR + "A Operação será cancelada." + CR + CR + " Checagem:\nVALOR_MENOR_ANULADO\nvalor \""},
        {QStringLiteral("Field 'NOME' must have a value"),
         "Atenção!!! " + CR + CR + "Campo de Preenchimento Obrigatório!!!" + CR + CR + "Favor Informar um Valor"},
        {QStringLiteral("Column unknown\nXYZ"),
         "Atenção!!! " + CR + CR + "Campo não encontrado na Tabela do Banco de Dados..." + CR
             + "Efetuar Atualização do TABDEF..." + CR + CR
             + "Pode ser Necessário Atualizar o Banco do Exercicio Anterior" + CR + CR
             + "Erro Campo Não Encontrado:COLUMN UNKNOWN\nXYZ"},
        {QStringLiteral("something odd"), "Ocorreram Problemas..." + CR + "something odd"},
    };
    for (const auto &c : casos) {
        ConsultasFixas consultas;
        const auto t = TraduzErroBanco(c.m, consultas);
        // Fatal on purpose of the indexing below: with no box, caixas[0] would be out of range.
        ASSERT_EQ(t.caixas.size(), 1) << c.m.toStdString();
        EXPECT_EQ(t.caixas[0].texto, c.esperado);
        EXPECT_EQ(t.caixas[0].titulo, QStringLiteral("Erro"));
        EXPECT_EQ(t.caixas[0].icone, CaixaErro::Icone::Erro);
        EXPECT_FALSE(t.caixas[0].naJanelaAplicacao);
        EXPECT_FALSE(t.terminaAplicacao);
        // None of these patterns may touch the database, which might be the very thing that
        // failed.
        EXPECT_EQ(consultas.leituras, 0);
    }
}

TEST(TrataErroBanco, DeadlockAndForeignKeyShowTwoBoxesAndEndTheProgram)
{
    ConsultasFixas consultas;
    // Matches two patterns at once. The excerpt for the second box starts at the first FK_X, so it
    // ends at the quote that opens the second one.
    const QString m = QStringLiteral("deadlock\nupdate conflicts with concurrent update\nFK_X \"FK_X\"");
    const auto t = TraduzErroBanco(m, consultas);
    ASSERT_EQ(t.caixas.size(), 2);
    EXPECT_TRUE(t.terminaAplicacao);
    EXPECT_TRUE(t.caixas[0].texto.startsWith(u"Ocorreram Problemas e o sistema será finalizado!"));
    EXPECT_TRUE(t.caixas[0].texto.endsWith("Descrição do problema: " + CR + m));
    EXPECT_EQ(t.caixas[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(t.caixas[0].icone, CaixaErro::Icone::Aviso);
    EXPECT_TRUE(t.caixas[0].naJanelaAplicacao);
    EXPECT_TRUE(t.caixas[1].texto.endsWith(u" Erro de chave estrangeira:\nFK_X \""));
}

TEST(TrataErroBanco, DiscountDetailKeyDependsOnTheParameters)
{
    // Also holds the wording that gives the primary key box in the table above, yet each row below
    // expects a single box, and not that one.
    const QString m = QStringLiteral(
        "violation of PRIMARY or UNIQUE KEY constraint \"UNQ1_DESCON_DETALHE\" on table \"DESCON_DETALHE\"\n"
        "Problematic key value is (\"X_RECEIT_DESCON_DETALHE\" = 1, \"ID_DESCSUB\" = 2, \"ID_SUBORD\" = 3)");
    // The detail box appears when the first parameter is N or ME, or the second is N. A lower-case
    // n does not count, and a failed read (nullopt) falls back to the generic box instead of
    // letting the exception out.
    struct Caso {
        std::optional<ConsultasErroBanco::ParametrosDesconto> p;
        bool caixaDetalhe;
    } casos[] = {
        {ConsultasErroBanco::ParametrosDesconto{"N", "S"}, true},
        {ConsultasErroBanco::ParametrosDesconto{"ME", "S"}, true},
        {ConsultasErroBanco::ParametrosDesconto{"S", "N"}, true},
        {ConsultasErroBanco::ParametrosDesconto{"S", "S"}, false},
        {ConsultasErroBanco::ParametrosDesconto{"n", ""}, false},
        {std::nullopt, false},
    };
    for (const auto &c : casos) {
        ConsultasFixas consultas;
        consultas.desconto = c.p;
        const auto t = TraduzErroBanco(m, consultas);
        const QStringList ts = textos(t);
        ASSERT_EQ(ts.size(), 1);
        if (c.caixaDetalhe) {
            EXPECT_TRUE(ts[0].startsWith(u"Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!"));
            EXPECT_TRUE(ts[0].endsWith("Descrição do problema: " + CR + m));
            EXPECT_EQ(t.caixas[0].icone, CaixaErro::Icone::Aviso);
        } else {
            EXPECT_EQ(ts[0], "Ocorreram Problemas..." + CR + m);
        }
    }
}

TEST(TrataErroBanco, BlockedDatabaseNamesWhoBlockedIt)
{
    const QString m = QStringLiteral("exception 1\nOperação não permitida, banco de dados bloqueado!");
    ConsultasFixas bloqueado;
    // The S says the database is blocked; the name and the note that follow are copied into the
    // box, which ends with the original message.
    bloqueado.bloq = ConsultasErroBanco::Bloqueio{"S", "ANA", "backup"};
    auto t = TraduzErroBanco(m, bloqueado);
    ASSERT_EQ(t.caixas.size(), 1);
    EXPECT_EQ(t.caixas[0].texto, "Atenção!!! " + CR + CR
                                     + "Operação não permitida, banco de dados bloqueado para manutenção!" + CR + CR
                                     + "A Operação será cancelada." + CR + CR
                                     + "Usuário responsável pelo bloqueio: ANA" + CR + "Mensagem do usuário: backup"
                                     + CR + CR + "Erro:" + m);

    ConsultasFixas livre;
    // With N the block is not confirmed, so the box holds just the message, without the lead used
    // by the generic box.
    livre.bloq = ConsultasErroBanco::Bloqueio{"N", "", ""};
    t = TraduzErroBanco(QStringLiteral("Falha catastrófica"), livre);
    EXPECT_EQ(textos(t), QStringList{QStringLiteral("Falha catastrófica")});

    // Upper-casing the accented letters would not match: the pattern keeps them in lower case.
    ConsultasFixas naoConsultado;
    // No answer is scripted here, so a read would throw, but it would still show in the counter.
    t = TraduzErroBanco(QStringLiteral("FALHA CATASTRÓFICA"), naoConsultado);
    EXPECT_EQ(naoConsultado.leituras, 0);

    // A failed read of the block columns leaves the generic box, even after another box.
    ConsultasFixas falha;
    t = TraduzErroBanco(QStringLiteral("FK_A\" Falha catastrófica"), falha);
    // FK_A gives the foreign key box first, which puts the generic one at index 1.
    ASSERT_EQ(t.caixas.size(), 2);
    EXPECT_EQ(t.caixas[1].texto, "Ocorreram Problemas..." + CR + "FK_A\" Falha catastrófica");
}
