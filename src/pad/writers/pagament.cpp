// PAGAMENT.txt: one record of 673 characters per payment share (a payment order's part paid
// from one bank account) of the exercise up to the period's end.
//
// The executive's delivery (alone or in a group) leaves out the budget units whose court code
// is '02' or not set: the chamber's units are delivered by the chamber. A unit without a court
// code is not the chamber's, though, so each one that has payments is listed in the run's
// errors; otherwise its payments would vanish from the file without a word. The writer reads
// those rows with the others and sets them aside itself, so that one pass over the payments
// gives both the file and the list.

#include "pad/writers/budgetcommon.h"

#include "core/funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <map>
#include <tuple>

namespace pad::budget {

namespace {

const QString Where = QStringLiteral(
    "WHERE (A.DTLAN <= ?) "
    "  AND ((C.EXTRA = 'N') OR ((C.EXTRA = 'S') AND (C.BALCO LIKE '3211%' OR C.BALCO LIKE '3212%'))) "
    "  AND (B.REFORCO <> 'S' OR B.REFORCO IS NULL) "
    "  AND (B.VADEM <> 0.00) ");

// A unit without a court code and what the executive's file leaves out of it.
struct LeftOut {
    qint64 count = 0;
    Money total = Money(0, 2);
};
using UnitKey = std::tuple<qint64, QString, QString>; // entity, "organ.unit", CODLO

void reportUnitsWithoutCourtCode(const std::map<UnitKey, LeftOut> &units, const Scope &scope, Output &out)
{
    const QString end = scope.periodEnd.toString(QStringLiteral("dd/MM/yyyy"));
    for (const auto &[key, left] : units) {
        const QString empresa = QString::number(std::get<0>(key));
        const QString &unidade = std::get<1>(key);
        const QString &codlo = std::get<2>(key);
        out.error(QStringLiteral("PAG_UNID"), QStringLiteral("UNIDADE SEM CÓDIGO DO TCE"),
                  QStringLiteral("ENTIDADE %1 - UNIDADE %2 (%3)").arg(empresa, unidade, codlo),
                  QStringLiteral("A unidade orçamentária %1 (CODLO %2) da entidade %3 não tem o código do TCE: "
                                 "%4 até %5, no valor de %6, não constam do arquivo PAGAMENT.txt.")
                      .arg(unidade, codlo, empresa,
                           left.count == 1 ? QStringLiteral("1 pagamento")
                                           : QStringLiteral("%1 pagamentos").arg(left.count),
                           end, FormataFixo(2, left.total)),
                  QStringLiteral("Informe o código do TCE da unidade em Relacionamento > Orgãos e gere o arquivo "
                                 "novamente."),
                  false);
    }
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

QString pagamentSql(const Scope &scope)
{
    return QStringLiteral(
               "SELECT "
               "  C.EMPRESA, A.NEMPG, A.ORDPGSEQ, COALESCE(E.NUMLIQ, 1) AS NUMLIQ, B.DATAE, A.DTLAN, A.VALOR, "
               "  B.PRODU, C.ORGAO || C.UNIDADE AS CODLO, D.BALCO_TCE AS CREDITO, T.CODTCE, "
               "  COALESCE(B.ANO_RESTO, CAST(EXTRACT(YEAR FROM B.DATAE) AS VARCHAR(4))) AS ANO, "
               "  CASE "
               "    WHEN SUBSTRING(COALESCE(B.BALCO_CREDITO, '0') FROM 1 FOR 1) = '2' THEN B.BALCO_CREDITO "
               "    ELSE '213110100' "
               "  END AS DEBITO, "
               "  B.CODLO_ANT, COALESCE(B.CODLO_ANT, C.CODLO) AS CODLO_UNIDADE "
               "FROM RATEIO_PAGAMENTO A "
               "  INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
               "  INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
               "  INNER JOIN DESCON D ON D.CONTA = A.CONTA "
               "  LEFT JOIN DESSUB E ON E.PKEMP = A.PKEMP AND E.NUMSUB = A.NUMSUB "
               "  LEFT JOIN TABUNIDADE T ON T.CODLO = COALESCE(B.CODLO_ANT, C.CODLO) ")
        + Where + detail::entityFilter(scope, QStringLiteral("C"))
        // By entity, commitment and liquidation; date, order and share fix the rest.
        + QStringLiteral(" ORDER BY 1, 2, 4, A.DTLAN, A.ORDPGSEQ, A.ID");
}

qint64 writePagament(fb::Transaction &tx, const Scope &scope, Output &out)
{
    const bool executive = executiveInScope(tx, scope);
    detail::Records records(
        out, detail::countOf(tx,
                             QStringLiteral("SELECT COUNT(*) FROM RATEIO_PAGAMENTO A "
                                            "  INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
                                            "  INNER JOIN DESDIS C ON C.FICHA = B.FICHA ")
                                 + Where + detail::entityFilter(scope, QStringLiteral("C")),
                             scope.periodEnd));
    fb::Statement st(tx);
    st.prepare(pagamentSql(scope));
    st.setDate(0, scope.periodEnd);
    st.execute();

    using detail::column;
    const int cEmpresa = column(st, "EMPRESA"), cNempg = column(st, "NEMPG"), cOrdem = column(st, "ORDPGSEQ"),
              cNumliq = column(st, "NUMLIQ"), cData = column(st, "DTLAN"), cValor = column(st, "VALOR"),
              cProdu = column(st, "PRODU"), cCodlo = column(st, "CODLO"), cCredito = column(st, "CREDITO"),
              cCodTce = column(st, "CODTCE"), cAno = column(st, "ANO"), cDebito = column(st, "DEBITO"),
              cCodloAnt = column(st, "CODLO_ANT"), cUnidade = column(st, "CODLO_UNIDADE");

    detail::CommitmentNumbers numbers(scope, QStringLiteral("PAGAMENT.txt"), out);
    std::map<UnitKey, LeftOut> leftOut;
    while (st.fetch()) {
        const Money valor = st.asMoney(cValor);
        if (executive) {
            if (st.isNull(cCodTce)) {
                // The unit as the court knows it: that of the commitment's own year for a payable.
                const QString ant = detail::text(st, cCodloAnt);
                const QString codlo = detail::text(st, cCodlo);
                const QString unidade = st.isNull(cCodloAnt) ? codlo.left(2) + u'.' + codlo.mid(2, 2)
                                                              : ant.mid(2, 2) + u'.' + ant.mid(4, 2);
                LeftOut &l = leftOut[{st.asInt64(cEmpresa), unidade, detail::text(st, cUnidade)}];
                ++l.count;
                l.total += valor;
                continue;
            }
            if (detail::text(st, cCodTce) == QLatin1String("02")) continue;
        }
        const QString nempg = st.asString(cNempg);
        const QString codlo = st.asString(cCodlo);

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
        records.add(r);
    }
    const qint64 written = records.finish();
    reportUnitsWithoutCourtCode(leftOut, scope, out);
    return written;
}

} // namespace pad::budget
