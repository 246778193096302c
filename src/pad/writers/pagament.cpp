// PAGAMENT.txt: one record of 673 characters per payment share (a payment order's part paid
// from one bank account) of the exercise up to the period's end.
//
// The executive's delivery (alone or in a group) leaves out the budget units whose court code
// is '02' or not set: the chamber's units are delivered by the chamber. A unit without a court
// code is not the chamber's, though, so each one that has payments is listed in the run's
// errors; otherwise its payments would vanish from the file without a word.

#include "pad/writers/budgetcommon.h"

#include "core/funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

namespace pad::budget {

namespace {

const QString From = QStringLiteral(
    "FROM RATEIO_PAGAMENTO A "
    "  INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
    "  INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
    "  INNER JOIN DESCON D ON D.CONTA = A.CONTA "
    "  LEFT JOIN DESSUB E ON E.PKEMP = A.PKEMP AND E.NUMSUB = A.NUMSUB "
    "  LEFT JOIN TABUNIDADE T ON T.CODLO = COALESCE(B.CODLO_ANT, C.CODLO) "
    "WHERE (A.DTLAN <= ?) "
    "  AND ((C.EXTRA = 'N') OR ((C.EXTRA = 'S') AND (C.BALCO LIKE '3211%' OR C.BALCO LIKE '3212%'))) "
    "  AND (B.REFORCO <> 'S' OR B.REFORCO IS NULL) "
    "  AND (B.VADEM <> 0.00) ");

void reportUnitsWithoutCourtCode(fb::Transaction &tx, const Scope &scope, Output &out)
{
    fb::Statement st(tx);
    st.prepare(QStringLiteral("SELECT C.EMPRESA, "
                              "  COALESCE(SUBSTRING(B.CODLO_ANT FROM 3 FOR 2), C.ORGAO) AS ORGAO, "
                              "  COALESCE(SUBSTRING(B.CODLO_ANT FROM 5 FOR 2), C.UNIDADE) AS UNIDADE, "
                              "  COALESCE(B.CODLO_ANT, C.CODLO) AS CODLO, COUNT(*) AS QTDE, SUM(A.VALOR) AS VALOR ")
               + From + detail::entityFilter(scope, QStringLiteral("C"))
               + QStringLiteral(" AND T.CODTCE IS NULL GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4"));
    st.setDate(0, scope.periodEnd);
    st.execute();
    const QString end = scope.periodEnd.toString(QStringLiteral("dd/MM/yyyy"));
    while (st.fetch()) {
        const QString empresa = st.asString(0);
        const QString unidade = detail::text(st, 1) + u'.' + detail::text(st, 2);
        const QString codlo = detail::text(st, 3);
        const qint64 count = st.asInt64(4);
        out.error(QStringLiteral("PAG_UNID"), QStringLiteral("UNIDADE SEM CÓDIGO DO TCE"),
                  QStringLiteral("ENTIDADE %1 - UNIDADE %2 (%3)").arg(empresa, unidade, codlo),
                  QStringLiteral("A unidade orçamentária %1 (CODLO %2) da entidade %3 não tem o código do TCE: "
                                 "%4 até %5, no valor de %6, não constam do arquivo PAGAMENT.txt.")
                      .arg(unidade, codlo, empresa,
                           count == 1 ? QStringLiteral("1 pagamento") : QStringLiteral("%1 pagamentos").arg(count),
                           end, FormataFixo(2, st.asMoney(5))),
                  QStringLiteral("Informe o código do TCE da unidade em Relacionamento > Orgãos e gere o arquivo "
                                 "novamente."),
                  false);
    }
}

QString exclusion(bool executive)
{
    return executive ? QStringLiteral(" AND T.CODTCE <> '02'") : QString();
}

} // namespace

bool executiveInScope(fb::Transaction &tx, const Scope &scope)
{
    fb::Statement st(tx);
    if (scope.group) {
        st.prepare(QStringLiteral("SELECT TIPO, CGC FROM TABEMPRESA WHERE TIPO = 1 ") + scope.entityFilter);
    } else {
        st.prepare(QStringLiteral("SELECT TIPO, CGC FROM TABEMPRESA WHERE EMPRESA = ?"));
        st.setInt32(0, scope.code);
    }
    st.execute();
    return st.fetch() && st.asInt64(0) == 1;
}

QString pagamentSql(const Scope &scope, bool executive)
{
    return QStringLiteral(
               "SELECT "
               "  C.EMPRESA, A.NEMPG, A.ORDPGSEQ, COALESCE(E.NUMLIQ, 1) AS NUMLIQ, B.DATAE, A.DTLAN, A.VALOR, "
               "  B.PRODU, C.ORGAO || C.UNIDADE AS CODLO, D.BALCO_TCE AS CREDITO, T.CODTCE, "
               "  COALESCE(B.ANO_RESTO, CAST(EXTRACT(YEAR FROM B.DATAE) AS VARCHAR(4))) AS ANO, "
               "  CASE "
               "    WHEN SUBSTRING(COALESCE(B.BALCO_CREDITO, '0') FROM 1 FOR 1) = '2' THEN B.BALCO_CREDITO "
               "    ELSE '213110100' "
               "  END AS DEBITO ")
        + From + detail::entityFilter(scope, QStringLiteral("C"))
        + exclusion(executive)
        // By entity, commitment and liquidation; date, order and share fix the rest.
        + QStringLiteral(" ORDER BY 1, 2, 4, A.DTLAN, A.ORDPGSEQ, A.ID");
}

qint64 writePagament(fb::Transaction &tx, const Scope &scope, Output &out)
{
    const bool exclude = executiveInScope(tx, scope);
    out.start(detail::countOf(
        tx, QStringLiteral("SELECT COUNT(*) ") + From + detail::entityFilter(scope, QStringLiteral("C")) + exclusion(exclude),
        scope.periodEnd));
    fb::Statement st(tx);
    st.prepare(pagamentSql(scope, exclude));
    st.setDate(0, scope.periodEnd);
    st.execute();

    using detail::column;
    const int cEmpresa = column(st, "EMPRESA"), cNempg = column(st, "NEMPG"), cOrdem = column(st, "ORDPGSEQ"),
              cNumliq = column(st, "NUMLIQ"), cData = column(st, "DTLAN"), cValor = column(st, "VALOR"),
              cProdu = column(st, "PRODU"), cCodlo = column(st, "CODLO"), cCredito = column(st, "CREDITO"),
              cAno = column(st, "ANO"), cDebito = column(st, "DEBITO");

    detail::CommitmentNumbers numbers(scope, QStringLiteral("PAGAMENT.txt"), out);
    qint64 written = 0;
    while (st.fetch()) {
        const QString nempg = st.asString(cNempg);
        const QString codlo = st.asString(cCodlo);
        const Money valor = st.asMoney(cValor);

        Record r(nempg);
        numbers.append(r, detail::text(st, cAno), st.asString(cEmpresa), nempg);
        r.code(st.asString(cOrdem), 20)
            .dateText(st.asDate(cData))
            .amount(valor, 13)
            .signColumn(valor)
            .blanks(120)
            .blanks(30)
            .code(st.asString(cDebito), 20)
            .code(codlo, 4)
            .code(st.asString(cCredito), 20)
            .code(codlo, 4)
            .freeText(st.asString(cProdu))
            .code(st.asString(cNumliq), 20);

        out.record(r);
        ++written;
    }
    if (exclude) reportUnitsWithoutCourtCode(tx, scope, out);
    return written;
}

} // namespace pad::budget
