#include "core/trataerrobanco.h"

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
    return int(U.indexOf(padrao)) + 1;
}

} // namespace

QString MaiusculasAscii(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

QString TrechoAteAspas(int inicio, const QString &M)
{
    QString r = QStringLiteral("\n");
    for (qsizetype i = qMax(inicio, 1) - 1; i < M.size(); ++i) {
        r += M[i];
        if (M[i] == u'"') break;
    }
    return r;
}

TraducaoErroBanco TraduzErroBanco(const QString &M, ConsultasErroBanco &consultas)
{
    TraducaoErroBanco t;
    const QString U = MaiusculasAscii(M);
    bool tratado = false;

    if (U.contains(u"UNQ1_DESCON_DETALHE") && U.contains(u"_RECEIT_DESCON_DETALHE")
        && U.contains(u"_DESCSUB") && U.contains(u"_SUBORD")) {
        try {
            const auto p = consultas.parametrosDesconto();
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
        t.terminaAplicacao = true;
        tratado = true;
    }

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

    if (U.contains(u"OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!") || U.contains(u"FALHA CATASTRóFICA")) {
        try {
            const auto b = consultas.bloqueio();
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
            tratado = false;
        }
    }

    if (!tratado) t.caixas << caixaErro("Ocorreram Problemas..." + CR + M);
    return t;
}
