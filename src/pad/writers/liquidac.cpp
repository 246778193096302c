// LIQUIDAC.txt: one record of 709 characters per liquidation (and invoice) of the exercise up
// to the period's end. Payables of earlier years not yet processed (3212) have no liquidation
// to deliver here.

#include "pad/writers/budgetcommon.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

namespace pad::budget {

namespace {

const QString From = QStringLiteral(
    "FROM VIEWLIQ A "
    "  INNER JOIN DESPES P ON P.PKEMP = A.PKEMP "
    "  INNER JOIN DESDIS B ON B.FICHA = P.FICHA ");

const QString Joins = QStringLiteral(
    "  INNER JOIN DESFOR C ON C.CODIF = P.CODIF "
    "  INNER JOIN VINCODIGO V ON V.VINGRUPO = B.VINGRUPO AND V.VINCODIGO = B.VINCODIGO "
    "  LEFT JOIN NOTA N ON N.PKEMP = A.PKEMP AND N.NUMSUB = A.NUMSUB "
    "  LEFT JOIN CONTRATOS CTR ON CTR.CODIGO = P.CONTRATO ");

QString where(const Scope &scope)
{
    return QStringLiteral(
               "WHERE (A.DATAE <= ?) "
               "  AND ((B.EXTRA = 'N') OR ((B.EXTRA = 'S') AND (B.BALCO LIKE '3211%'))) "
               "  AND (P.REFORCO <> 'S' OR P.REFORCO IS NULL) "
               "  AND (A.VADEM <> 0.00) ")
        + detail::entityFilter(scope, QStringLiteral("B"));
}

} // namespace

QString liquidacSql(const Scope &scope)
{
    // Before the parameter row is read the contract-number expression is not set; the contract's
    // own number is what the parameter gives for every choice but "C".
    const QString numero =
        scope.contractNumberSql.trimmed().isEmpty() ? QStringLiteral("CTR.CONTRATONUM") : scope.contractNumberSql;
    return QStringLiteral(
               "SELECT "
               "  B.EMPRESA, P.NEMPG, A.NUMSUB, A.DATAE, P.DATAE AS DATA_EMPENHO, A.PRODU, N.NOTA, N.SERIE, "
               "  CASE WHEN COALESCE(N.NOTA, '0') <> '0' THEN 'S' ELSE 'N' END AS EXISTE_NOTA, "
               "  COALESCE(P.ANO_RESTO, CAST(EXTRACT(YEAR FROM P.DATAE) AS VARCHAR(4))) AS ANO, "
               "  CASE "
               "    WHEN COALESCE(P.CONTRATO, '') <> '' THEN 'S' "
               "    WHEN (COALESCE(SUBSTRING(P.CATEC FROM 1 FOR 3), SUBSTRING(P.CATEC_ANT FROM 1 FOR 3)) <> '3.1') "
               "         AND COALESCE(P.CONTRATO, '') = '' THEN 'N' "
               "    ELSE 'X' "
               "  END AS EXISTECT, "
               "  CASE WHEN COALESCE(P.CONTRATO, '') <> '' THEN COALESCE(%1, '0000') ELSE '' END AS NUMERO_TCE, "
               "  CASE WHEN COALESCE(P.CONTRATO, '') <> '' THEN COALESCE(%1, '0000') ELSE '' END AS NUMERO, "
               "  CASE WHEN COALESCE(P.CONTRATO, '') <> '' THEN COALESCE(CTR.ANO, '0000') ELSE '' END AS ANOC, "
               "  COALESCE(CTR.INSTRUMENTO, 'X') AS TP_INSTRUMENTO, "
               "  SUM(COALESCE(A.VADEM, 0)) AS VAPAG ")
               .arg(numero)
        + From + Joins + where(scope)
        // By commitment number, entity and liquidation; the remaining grouped columns only fix
        // the order of what is left equal.
        + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 "
                         "ORDER BY 2, 1, 10, 3, 4, 5, 7, 8, 6, 9, 11, 12, 13, 14, 15");
}

qint64 writeLiquidac(fb::Transaction &tx, const Scope &scope, Output &out)
{
    // The liquidations of the run's allocations: one record each, unless a supplier or a
    // resource link is missing (then fewer).
    detail::Records records(out, detail::countOf(tx, QStringLiteral("SELECT COUNT(*) ") + From + where(scope), scope.periodEnd));
    fb::Statement st(tx);
    st.prepare(liquidacSql(scope));
    st.setDate(0, scope.periodEnd);
    st.execute();

    using detail::column;
    const int cEmpresa = column(st, "EMPRESA"), cNempg = column(st, "NEMPG"), cNumsub = column(st, "NUMSUB"),
              cData = column(st, "DATAE"), cProdu = column(st, "PRODU"), cNota = column(st, "NOTA"),
              cSerie = column(st, "SERIE"), cExisteNota = column(st, "EXISTE_NOTA"), cAno = column(st, "ANO"),
              cExisteCt = column(st, "EXISTECT"), cNumeroTce = column(st, "NUMERO_TCE"),
              cNumero = column(st, "NUMERO"), cAnoC = column(st, "ANOC"),
              cInstrumento = column(st, "TP_INSTRUMENTO"), cValor = column(st, "VAPAG");

    detail::CommitmentNumbers numbers(scope, QStringLiteral("LIQUIDAC.txt"), out);
    while (st.fetch()) {
        const QString nempg = st.asString(cNempg);
        const Money valor = st.asMoney(cValor);

        Record r(nempg);
        numbers.append(r, detail::text(st, cAno), st.asString(cEmpresa), nempg);
        r.code(st.asString(cNumsub), 20)
            .dateText(st.asDate(cData))
            .amount(valor, 13)
            .signColumn(valor)
            .blanks(165)
            .zeros(30)
            .freeText(st.asString(cProdu))
            .text(st.asString(cExisteCt), 1)
            .code(st.asString(cNumeroTce), 20)
            .text(st.asString(cNumero), 20)
            .code(st.asString(cAnoC), 4)
            .text(st.asString(cExisteNota), 1)
            .code(st.asString(cNota), 9)
            .text(st.asString(cSerie), 3)
            .text(st.asString(cInstrumento), 1);

        records.add(r);
    }
    return records.finish();
}

} // namespace pad::budget
