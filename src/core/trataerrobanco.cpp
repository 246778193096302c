/*
 * Turns the text of a database error into message boxes, shows them and, after a deadlock, asks
 * the application to end. The translator searches an upper-cased copy of the message for known
 * fragments and collects one box per matching rule, with a generic box when none settles the
 * error. Two of the rules need settings from the database; these are read through an interface
 * whose real implementation opens its own short-lived connection, apart from the one that failed.
 * Showing starts only when the whole list is ready.
 */
#include "core/trataerrobanco.h"

#include "core/basedados.h"
#include "core/trataerros.h"
#include "core/uappexception.h"

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/messages.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

const QString CR = QStringLiteral("\r");

CaixaErro caixaErro(const QString &texto)
{
    return {texto, QStringLiteral("Erro"), CaixaErro::Icone::Erro, false};
}

CaixaErro caixaAtencaoAviso(const QString &texto)
{
    return {texto, QStringLiteral("Atenção"), CaixaErro::Icone::Aviso, true};
}

// 1-based position of the pattern in U, 0 when absent.
int posicao(const QString &U, const QString &padrao)
{
    // indexOf gives -1 for an absent pattern, so adding 1 yields 0 there and 1 for a match at the
    // very start; callers test for p > 0.
    return int(U.indexOf(padrao)) + 1;
}

} // namespace

QString MaiusculasAscii(const QString &texto)
{
    // Full Unicode upper-casing can lengthen a text, as when ß becomes SS. That would shift the
    // positions found in the copy, which TraduzErroBanco applies to the original message.
    QString r = texto;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

QString TrechoAteAspas(int inicio, const QString &M)
{
    QString r = QStringLiteral("\n");
    // A position below 1 is treated as 1, and one past the end yields just the line feed. For the
    // text "FK_A" on B with its quotes, position 2 gives FK_A and the closing quote.
    for (qsizetype i = qMax(inicio, 1) - 1; i < M.size(); ++i) {
        r += M[i];
        if (M[i] == u'"') break;
    }
    return r;
}

// The rules are separate tests, not alternatives, so one message can add several boxes, in the
// order of the code. tratado only records whether the generic box at the end is still needed.
TraducaoErroBanco TraduzErroBanco(const QString &M, ConsultasErroBanco &consultas)
{
    TraducaoErroBanco t;
    const QString U = MaiusculasAscii(M);
    bool tratado = false;

    // All four fragments must occur together; a message with only some of them skips the parameter
    // read and its connection.
    if (U.contains(u"UNQ1_DESCON_DETALHE") && U.contains(u"_RECEIT_DESCON_DETALHE")
        && U.contains(u"_DESCSUB") && U.contains(u"_SUBORD")) {
        try {
            const auto p = consultas.parametrosDesconto();
            // With other parameter values no box is added here and tratado stays false, leaving
            // the error to the rules below.
            if (p.receitaDetalhe == u"N" || p.receitaDetalhe == u"ME" || p.ctaPagDesco == u"N") {
                t.caixas << caixaAtencaoAviso(
                    "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!" + CR + CR
                    + "Conforme parametrizado, o sistema está controlando o saldo financeiro do desconto pelo "
                      "Detalhamento da Ficha de Receita. " + CR + CR
                    + "Verifique se existe Detalhamento da Conta Corrente igual o Detalhamento da Ficha de "
                      "Receita. " + CR + CR
                    + "OBS: Esta verificação ocorre independente do Detalhamento da Conta Corrente possuir "
                      "data de encerramento. " + CR + CR
                    + "Descrição do problema: " + CR + M);
                tratado = true;
            }
        } catch (...) {
            // An unreadable parameter leaves the error to the generic box.
        }
    }

    if (U.contains(u"DEADLOCK")) {
        t.caixas << caixaAtencaoAviso(
            "Ocorreram Problemas e o sistema será finalizado!" + CR + CR
            + "Tente novamente! Se persistir o problema entre em contato com seu representante ou suporte "
              "técnico, informando o problema abaixo." + CR + CR
            + "Descrição do problema: " + CR + M);
        // This only sets a flag. TrataErroBanco acts on it after showing the boxes, so the user
        // sees the explanation first.
        t.terminaAplicacao = true;
        tratado = true;
    }

    // The position comes from U but the extract is cut from M, so the constraint name is shown in
    // its original case.
    if (const int p = posicao(U, QStringLiteral("VALOR_MENOR_ANULADO")); p > 0) {
        t.caixas << caixaErro(
            "Atenção!!! " + CR + CR
            + "Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma "
              "anulação! " + CR
            + "A Operação será cancelada." + CR + CR + " Checagem:" + TrechoAteAspas(p, M));
        tratado = true;
    }

    if (const int p = posicao(U, QStringLiteral("FK_")); p > 0) {
        t.caixas << caixaErro(
            "Atenção!!! " + CR + CR
            + "Existem Registros que dependem do Registro que você está tentando alterar ou excluir..." + CR
            + "A Operação será cancelada." + CR + CR + " Erro de chave estrangeira:" + TrechoAteAspas(p, M));
        tratado = true;
    }

    if (U.contains(u"UNIQUE INDEX") || U.contains(u"PK_")) {
        t.caixas << caixaErro("Atenção!!! " + CR + CR + "Violação de Chave Primária! Registro já Existe..."
                              + CR + CR + "A Operação será cancelada." + CR + U);
        tratado = true;
    }

    if (U.contains(u"MUST HAVE A VALUE")) {
        t.caixas << caixaErro("Atenção!!! " + CR + CR + "Campo de Preenchimento Obrigatório!!!" + CR + CR
                              + "Favor Informar um Valor");
        tratado = true;
    }

    if (U.contains(u"COLUMN UNKNOWN")) {
        t.caixas << caixaErro("Atenção!!! " + CR + CR + "Campo não encontrado na Tabela do Banco de Dados..."
                              + CR + "Efetuar Atualização do TABDEF..." + CR + CR
                              + "Pode ser Necessário Atualizar o Banco do Exercicio Anterior" + CR + CR
                              + "Erro Campo Não Encontrado:" + U);
        tratado = true;
    }

    // The accented letters are in lower case on purpose: MaiusculasAscii changes a to z only, so
    // "Operação não" becomes "OPERAçãO NãO" in U. Fully capitalised patterns would not match such
    // a message.
    if (U.contains(u"OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!") || U.contains(u"FALHA CATASTRóFICA")) {
        try {
            const auto b = consultas.bloqueio();
            // The lock details are shown only when the database confirms the lock with "S";
            // otherwise the box carries the message as received.
            if (b.bloqBanco == u"S")
                t.caixas << caixaErro("Atenção!!! " + CR + CR
                                      + "Operação não permitida, banco de dados bloqueado para manutenção!" + CR
                                      + CR + "A Operação será cancelada." + CR + CR
                                      + "Usuário responsável pelo bloqueio: " + b.bloqNome + CR
                                      + "Mensagem do usuário: " + b.bloqMsg + CR + CR + "Erro:" + M);
            else
                t.caixas << caixaErro(M);
            tratado = true;
        } catch (...) {
            // When the lock cannot be read, the generic box is added, even if an earlier rule has
            // already produced one.
            tratado = false;
        }
    }

    // Each path that leaves tratado true has added a box, so the list returned is never empty.
    if (!tratado) t.caixas << caixaErro("Ocorreram Problemas..." + CR + M);
    return t;
}

// ---- showing the boxes ------------------------------------------------------------------------

void ExibeCaixaErro(const CaixaErro &caixa)
{
    ui::Icon icone = ui::Icon::Error;
    switch (caixa.icone) {
    case CaixaErro::Icone::Erro:
        icone = ui::Icon::Error;
        break;
    case CaixaErro::Icone::Aviso:
        icone = ui::Icon::Warning;
        break;
    case CaixaErro::Icone::Informacao:
        icone = ui::Icon::Information;
        break;
    }
    ui::messageBox(caixa.titulo, caixa.texto, icone);
}

bool TrataErroBanco(const QString &M, ConsultasErroBanco &consultas)
{
    // Translation, with any database read it needs, is complete before the first box appears.
    const TraducaoErroBanco t = TraduzErroBanco(M, consultas);
    for (const CaixaErro &c : t.caixas) {
        QCoreApplication::processEvents();
        ExibeCaixaErro(c);
    }
    if (t.terminaAplicacao) SolicitaTerminoAplicacao(1);
    return true;
}

bool TrataErroBanco(const QString &M)
{
    // Creating this object opens no connection; one is made only when a rule calls one of its
    // reads.
    ConsultasErroBancoConexao consultas;
    return TrataErroBanco(M, consultas);
}

// ---- the separate connection of the two reads -------------------------------------------------

namespace {

// A connection of its own to the current year's database, as the configuration file names it.
struct ConexaoSeparada {
    fb::Database db;
    ConexaoSeparada()
    {
        // The settings are read again for each connection, and the client library is checked
        // before attaching, so a missing library gives its own error text.
        const VurmSettings s = LeConfiguracaoVurm();
        if (!BibliotecaClienteDisponivel(s.dll))
            throw std::runtime_error("biblioteca do cliente Firebird não encontrada");
        db.attach(LocalizacaoBanco(RetornaDiretorio(QStringLiteral("B")) + "VURM" + s.ano + ".FDB"),
                  ParametrosConexaoPadrao());
    }
};

QString valorParametro(fb::Database &db, const QString &parametro)
{
    fb::TransactionOptions o;
    o.readOnly = true;
    fb::Transaction tx(db, o);
    fb::Statement st(tx);
    st.prepare("SELECT A.* FROM CONFIG_VURM A WHERE A.modulo = 'CONTAS' AND A.parametro = ? "
               + FiltraDBCliente(QStringLiteral("A"), QStringLiteral("AND")));
    // The parameter name is bound to the placeholder and so needs no quoting in the SQL text.
    st.setText(0, parametro);
    st.execute();
    QString valor;
    // The query selects every column, so VALOR is located by name. A missing row returns an empty
    // text, which matches none of the values TraduzErroBanco tests for.
    if (st.fetch()) valor = st.asString(st.columnIndex(u"VALOR")).trimmed();
    st.close();
    tx.commit();
    return valor;
}

} // namespace

ConsultasErroBanco::ParametrosDesconto ConsultasErroBancoConexao::parametrosDesconto()
{
    // Both parameters share this connection, each in its own read-only transaction; the connection
    // lives until the function returns.
    ConexaoSeparada c;
    ParametrosDesconto p;
    p.receitaDetalhe = valorParametro(c.db, QStringLiteral("RECEITA_DETALHE"));
    p.ctaPagDesco = valorParametro(c.db, QStringLiteral("CTA_PAG_DESCO"));
    return p;
}

ConsultasErroBanco::Bloqueio ConsultasErroBancoConexao::bloqueio()
{
    ConexaoSeparada c;
    fb::TransactionOptions o;
    o.readOnly = true;
    fb::Transaction tx(c.db, o);
    fb::Statement st(tx);
    st.prepare(QStringLiteral("SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI"));
    st.execute();
    Bloqueio b;
    // Only the first row counts. Without a row the fields stay empty, and the translator then
    // shows the original message.
    if (st.fetch()) {
        b.bloqBanco = st.asString(0);
        b.bloqNome = st.asString(1);
        b.bloqMsg = st.asString(2);
    }
    st.close();
    tx.commit();
    return b;
}
