/*
 * Composes the SQL text of the annex and remuneration reports; nothing is executed here. Each
 * getSQL function picks its constants by annex or type, obtains the code filters for the period
 * and joins the pieces into one statement. The pieces depend on shared aliases: in revenue
 * statements B is the budget item and Z the origin classification, in expense statements C is the
 * DESPES row and B its budget item. Filters begin with AND, so they must follow a piece that has
 * opened the WHERE. Dates go in as literals, and the year of the period's end chooses between the
 * code lists up to 2020 and those from 2021 on.
 */
#include "core/sqlrelatorios.h"

#include "core/funcoes.h"
#include "platform/fb/sqlliteral.h"

#include <QStringList>

#include <initializer_list>
#include <stdexcept>

namespace {

// The pieces of a statement joined by single blanks; empty pieces (a condition that does not
// apply) leave no trace.
QString junta(std::initializer_list<QString> pecas)
{
    QStringList out;
    for (const QString &p : pecas)
        if (!p.isEmpty())
            out << p;
    return out.join(u' ');
}

// Blanks around the number are accepted, so " 2020 " gives 2020. Empty or non-numeric text throws,
// and the message quotes the text as received.
int inteiro(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return v;
}

// The period's year: characters 7 to 10 of "dd.mm.yyyy".
int anoDoPeriodo(const QString &dtFim) { return inteiro(dtFim.mid(6, 4)); }

// Marked noreturn so that a caller such as fontesDoAnexo can end with this call and needs no
// return value after it.
[[noreturn]] void anexoDesconhecido(const char *funcao, const QString &anexo)
{
    throw std::invalid_argument(QStringLiteral("%1: tipo de anexo desconhecido: \"%2\"")
                                    .arg(QLatin1String(funcao), anexo)
                                    .toStdString());
}

// Leads from the receipt A through its item B and the item's code C to the origin code Z. The code
// filters test Z.CODRENUMERO, so a receipt is classified by its origin and not by its own code.
// These are inner joins: a receipt lacking any link of the chain drops out of the sums.
const QString kJuncaoReceita = QStringLiteral(
    "FROM RECEIT A INNER JOIN RECDIS B ON b.FICHA = a.ficha INNER JOIN RECTAB C ON C.CODRE = B.CODRE "
    "INNER JOIN RECTAB Z ON Z.CODRE = C.CODRE_ORIGEM");

// A deduction item B reduces, through RECORC_DEDUCOES, the revenue item W; W's code Y gives the
// classification Z.
const QString kJuncaoDeducao = QStringLiteral(
    "FROM RECEIT A INNER JOIN RECDIS B ON B.FICHA = A.ficha INNER JOIN RECTAB C ON C.CODRE = B.CODRE "
    "INNER JOIN RECORC_DEDUCOES D ON D.CODRE_REF = B.CODRE INNER JOIN RECDIS W ON W.FICHA = D.FICHA "
    "INNER JOIN RECTAB Y ON Y.CODRE = W.CODRE INNER JOIN RECTAB Z ON Z.CODRE = Y.CODRE_ORIGEM");

const QString kReceitaOrcamentaria = QStringLiteral("AND B.EXTRA = 'N' AND C.TIPO = 'A'");
const QString kNaoDeducao = QStringLiteral("AND (B.CODRE NOT LIKE '9%')");
// Strict and broad differ in the codes that begin with 95: the strict form leaves them out and the
// broad form keeps them. Both drop 999. So a code starting with 951 counts in the broad form
// alone, one starting with 91 in both.
const QString kDeducaoEstrita = QStringLiteral(
    "AND ((B.CODRE LIKE '9%') AND (B.CODRE NOT LIKE '999%') AND (B.CODRE NOT LIKE '95%'))");
const QString kDeducaoAmpla = QStringLiteral("AND ((B.CODRE LIKE '9%') AND (B.CODRE NOT LIKE '999%'))");

// Opens the WHERE clause, so it has to come before every other condition. BETWEEN includes both
// the first and the last day.
QString periodoReceita(const QString &dtIni, const QString &dtFim)
{
    return junta({QStringLiteral("WHERE (A.DTLAN BETWEEN"), fb::sqlLiteral(dtIni), QStringLiteral("AND"),
                  fb::sqlLiteral(dtFim), QStringLiteral(")")});
}

// The result has no outer parentheses. A caller must add them, because OR binds more weakly than
// AND and the conditions around it would otherwise apply to one alternative alone.
QString ouDeLikes(const QString &campo, const QStringList &padroes)
{
    QStringList conds;
    for (const QString &p : padroes)
        conds << QStringLiteral("(%1 LIKE %2)").arg(campo, fb::sqlLiteral(p));
    return conds.join(QStringLiteral(" OR "));
}

// An expense element pattern, with the detail pattern when one is given.
struct Elemento {
    const char *padrao;
    // Pattern for SUBDESDOBRO; null means the element counts whatever its detail.
    const char *detalhe = nullptr;
};

// Builds one parenthesised group of alternatives. The earlier category CATEC_ANT takes precedence
// over CATEC when it is filled. The pair "3.1.90.05.00%" and "02%" becomes one alternative that
// requires both matches, while an element without detail tests the category alone. At least one
// element must be given, or the parentheses would come out empty.
QString filtroElementos(std::initializer_list<Elemento> lista, const std::vector<Elemento> &extra = {})
{
    const QString k = QStringLiteral("COALESCE(C.CATEC_ANT, C.CATEC)");
    QStringList conds;
    auto add = [&](const Elemento &e) {
        const QString cond = QStringLiteral("(%1 LIKE %2)").arg(k, fb::sqlLiteral(QLatin1String(e.padrao)));
        if (e.detalhe)
            conds << QStringLiteral("(%1 AND (C.SUBDESDOBRO LIKE %2))").arg(cond, fb::sqlLiteral(QLatin1String(e.detalhe)));
        else
            conds << cond;
    };
    for (const Elemento &e : lista) add(e);
    for (const Elemento &e : extra) add(e);
    return QStringLiteral("  AND (") + conds.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

// Resource sources of an annex, as an SQL list.
QString fontesDoAnexo(const char *funcao, const QString &anexo, bool aceitaF60)
{
    // The values come back already quoted, ready to stand inside IN (...). F60 shares the source
    // of F but is accepted only when the caller allows it; other annexes throw.
    if (anexo == u"E") return QStringLiteral("'0020', '0031'");
    if (anexo == u"S") return QStringLiteral("'0040'");
    if (anexo == u"F" || (aceitaF60 && anexo == u"F60")) return QStringLiteral("'0031'");
    anexoDesconhecido(funcao, anexo);
}

} // namespace

// An empty entity returns no condition, so the statement covers all entities. Otherwise the text
// is converted to a number and that number is written into the SQL: "007" with alias B gives "AND
// B.EMPRESA = 7". Text that is not a whole number throws.
QString getFiltroEntidade(const QString &alias, const QString &entidade)
{
    const QString codigo = entidade.trimmed();
    if (codigo.isEmpty())
        return {};
    bool ok = false;
    const qlonglong n = codigo.toLongLong(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(entidade));
    return QStringLiteral("  AND %1.EMPRESA = %2 ").arg(alias).arg(n);
}

QString getFiltroReceita_Anexos(const QString &dtIni, const QString &dtFim, const QString &anexo)
{
    // Only the end of the period decides: a period that starts in 2020 and ends in 2021 uses the
    // later list throughout.
    const bool ate2020 = anoDoPeriodo(dtFim) <= 2020;
    QStringList p;
    if (anexo == u"F") {
        if (ate2020) p << QStringLiteral("1112011%");
        p << QStringLiteral("1718012%") << QStringLiteral("1718015%") << QStringLiteral("171806%")
          << QStringLiteral("1728011%") << QStringLiteral("1728012%") << QStringLiteral("1728013%");
    } else if (anexo == u"F60") {
        p << QStringLiteral("132%") << QStringLiteral("175801%");
    } else if (anexo == u"OC") {
        p << QStringLiteral("21%");
    } else if (anexo == u"D5") {
        // In LIKE an underscore stands for exactly one character, so "1321001_0103%" accepts any
        // character in the eighth position. Patterns may overlap, as "171812%" does with "17181%";
        // joined by OR, they still count a row once.
        for (const char *s : {"1218%", "1219%", "1321001_0103%", "1321001_0107%", "1321001_0108%",
                              "1321001_0109%", "1321001_011%", "1321004%", "171803%", "171812%", "171805%",
                              "1728031%", "1738011%", "17181%", "17281%", "17381%", "174801%", "176801%",
                              "1990031%", "1990991_01%", "1990991_02%", "1990991_03%", "2213001_01%",
                              "2220001_01%", "241803%", "241804%", "2418051%", "2428031%", "2428051%",
                              "24181%", "24281%", "24381%", "2448%", "2990001_01%"})
            p << QLatin1String(s);
    } else {
        // Serves E and S and also any annex not named above, so this function does not reject an
        // unknown one; callers that need that check make it themselves. Here "111%" already takes
        // in 1112011, which is why that code has no year test as it has under F.
        p << QStringLiteral("111%") << QStringLiteral("1118024%") << QStringLiteral("1718012%")
          << QStringLiteral("1718013%") << QStringLiteral("1718014%") << QStringLiteral("1718015%");
        if (ate2020) p << QStringLiteral("1718018%");
        p << QStringLiteral("171806%") << QStringLiteral("1728011%") << QStringLiteral("1728012%")
          << QStringLiteral("1728013%");
    }
    return QStringLiteral(" AND (") + ouDeLikes(QStringLiteral("Z.CODRENUMERO"), p) + u')';
}

QString getFiltroGastosComAposentadorias(const QString &dtIni, const QString &dtFim)
{
    if (anoDoPeriodo(dtFim) < 2021)
        return filtroElementos({
            {"3.1.90.01.01%"}, {"3.1.90.01.06%"}, {"3.1.90.01.99%"}, {"3.1.90.03%"}, {"3.1.90.08.03%"},
            {"3.1.90.08.07%"}, {"3.1.90.08.11%"}, {"3.1.90.08.13%"}, {"3.1.90.08.15%"}, {"3.1.90.08.18%"},
            {"3.1.90.91.23%"}, {"3.1.90.91.36%"}, {"3.1.90.92.02%"}, {"3.1.90.92.06%"}, {"3.1.90.92.12%"},
            {"3.1.90.92.24%"}, {"3.1.90.92.25%"}, {"3.1.90.94.03%"}, {"3.1.90.94.13%"}, {"3.1.91.13.10%"},
            {"3.1.91.13.12%"}, {"3.1.91.92.06%"}, {"3.3.20.01%"}, {"3.3.20.03%"},
            {"3.1.90.05.00%", "02%"}, {"3.1.90.05.00%", "03%"}, {"3.1.91.13.03%", "02%"},
            {"3.1.91.13.03%", "03%"},
        });
    return filtroElementos({
        {"3.1.90.03%"}, {"3.1.90.91.23%"}, {"3.1.90.91.36%"}, {"3.1.90.92.02%"}, {"3.1.90.92.06%"},
        {"3.1.90.92.12%"}, {"3.1.90.92.24%"}, {"3.1.90.92.25%"}, {"3.1.90.94.03%"}, {"3.1.90.94.13%"},
        {"3.1.91.13.10%"}, {"3.1.91.13.12%"}, {"3.1.91.92.06%"}, {"3.3.20.01%"}, {"3.3.20.03%"},
        {"3.1.90.01%"}, {"3.1.91.13.21%"}, {"3.1.91.13.23%"}, {"3.1.91.92.08%"}, {"3.1.91.92.10%"},
        {"3.1.91.92.12%"}, {"3.3.90.08.01%", "02%"}, {"3.3.90.08.05%", "02%"}, {"3.3.90.08.53%", "02%"},
        {"3.3.90.08.01%", "03%"}, {"3.3.90.08.11%", "02%"}, {"3.3.90.08.11%", "03%"},
        {"3.3.90.08.56%", "02%"}, {"3.3.90.59%"}, {"3.1.91.13.20%"}, {"3.1.91.13.22%"}, {"3.1.91.92.09%"},
        {"3.1.91.92.11%"}, {"3.3.91.97%"},
    });
}

QString getFiltroRemuneracaoVereadores(const QString &dtIni, const QString &dtFim)
{
    std::vector<Elemento> ate2020;
    // Up to 2020 element 3.1.91.13.03 counts here with detail 04. The retirement filter takes
    // details 02 and 03 of the same element, so one expense does not fall under both.
    if (anoDoPeriodo(dtFim) < 2021)
        ate2020.push_back({"3.1.91.13.03%", "04%"});
    return filtroElementos({{"3.1.30.13.40%", "01%"}, {"3.1.40.13.40%", "01%"}, {"3.1.90.11.74%"},
                            {"3.1.90.11.75%"}, {"3.1.90.13.02%", "03%"}, {"3.1.90.13.02%", "04%"},
                            {"3.1.90.13.02%", "05%"}, {"3.1.90.16.04%"}, {"3.1.90.16.99%", "01%"},
                            {"3.1.90.16.99%", "03%"}},
                           ate2020);
}

QString getSQLReceita_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                             const QString &anexo)
{
    QString perc;
    QString fonte;
    // The percentage is kept as text and placed into SUM(A.VAREC * ...). For E a total of 1000
    // gives 250 in PERC; for OC the column is zero. F60 also narrows both halves to one source. An
    // annex missing from this chain throws here, before the filter function could answer with its
    // general list.
    if (anexo == u"E") perc = QStringLiteral("0.25");
    else if (anexo == u"S") perc = QStringLiteral("0.15");
    else if (anexo == u"F") perc = QStringLiteral("0.20");
    else if (anexo == u"F60") { perc = QStringLiteral("0.60"); fonte = QStringLiteral("AND B.FONCODIGO = '0031'"); }
    else if (anexo == u"OC") perc = QStringLiteral("0");
    else anexoDesconhecido("getSQLReceita_Anexos", anexo);

    const QString entidadeB = getFiltroEntidade(QStringLiteral("B"), entidade);
    const QString codigos = getFiltroReceita_Anexos(dtIni, dtFim, anexo);
    const QString periodo = periodoReceita(dtIni, dtFim);
    const QString juncaoX = QStringLiteral("INNER JOIN RECTAB X ON X.CODRE = Z.N2");
    // The first half lists revenue as TIPO 1, the second its deductions as TIPO 2. A deduction
    // appears under the code of the revenue it reduces with a 9 in front, so W.CODRE 1112 shows as
    // 91112. Both halves must keep the same columns in the same order, since the UNION, the GROUP
    // BY and the ORDER BY work by position. UNION merges no rows between them because TIPO
    // differs.
    return junta({
        QStringLiteral("SELECT  1 AS GRUPO,  1 AS TIPO,  B.CODRE,  C.NOMRE,  Z.N2,  X.NOMRE AS NOME2,  B.FONCODIGO,  "
                       "SUM(A.VAREC) AS TOTALREC,  SUM(A.VAREC *"),
        perc, QStringLiteral(") AS PERC"), kJuncaoReceita, juncaoX, periodo, entidadeB, kReceitaOrcamentaria,
        fonte, kNaoDeducao, codigos, QStringLiteral("GROUP BY 1,2,3,4,5,6,7"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 1 AS GRUPO, 2 AS TIPO, '9' || W.CODRE AS CODRE, C.NOMRE, Z.N2, X.NOMRE AS NOME2, "
                       "B.FONCODIGO, SUM(A.VAREC) AS TOTALREC, SUM(A.VAREC *"),
        perc, QStringLiteral(") AS PERC"), kJuncaoDeducao, juncaoX, periodo, entidadeB, kReceitaOrcamentaria,
        fonte, kDeducaoEstrita, codigos, QStringLiteral("GROUP BY 1,2,3,4,5,6,7"),
        // Column 7 (the source) settles rows of one code, so the listing does not change between runs.
        QStringLiteral("ORDER BY 3, 7"),
    });
}

QString getSQLReceitaFonte_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                  const QString &anexo)
{
    const QString fontes = fontesDoAnexo("getSQLReceitaFonte_Anexos", anexo, true);
    const QString extra = anexo == u"E"
        ? QStringLiteral("AND NOT ((B.FONCODIGO = '0031') AND (Z.CODRENUMERO LIKE '175801%'))")
        : QString();
    const QString entidadeB = getFiltroEntidade(QStringLiteral("B"), entidade);
    const QString codigos = getFiltroReceita_Anexos(dtIni, dtFim, anexo);
    const QString periodo = periodoReceita(dtIni, dtFim);
    const QString juncaoX = QStringLiteral("INNER JOIN RECTAB X ON X.CODRE = Z.N2");
    const QString emFontes = QStringLiteral("AND B.FONCODIGO IN (") + fontes + u')';
    // Totals per origin group Z.N2 and source, without the single item codes. On the deduction
    // side groups starting with 11, 17 and 19 get fixed titles and the others keep the name from
    // RECTAB. The order is source first, then revenue before deductions, then group code.
    return junta({
        QStringLiteral("SELECT  1 AS GRUPO,  1 AS TIPO,  Z.N2,  X.NOMRE AS NOME2,  B.FONCODIGO,  SUM(A.VAREC) AS TOTALREC"),
        kJuncaoReceita, juncaoX, periodo, entidadeB, kReceitaOrcamentaria, kNaoDeducao, emFontes, extra,
        codigos, QStringLiteral("GROUP BY 1,2,3,4,5"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 1 AS GRUPO, 2 AS TIPO, Z.N2, CASE"
                       " WHEN (Z.N2 LIKE '11%') THEN '(R) Deduções da Receita Tributária'"
                       " WHEN (Z.N2 LIKE '17%') THEN '(R) Deduções das Receitas de Transferências Correntes'"
                       " WHEN (Z.N2 LIKE '19%') THEN '(R) Deduções das Outras Receitas Correntes'"
                       " ELSE X.NOMRE END AS NOME2, B.FONCODIGO, SUM(A.VAREC) AS TOTALREC"),
        kJuncaoDeducao, juncaoX, periodo, entidadeB, kReceitaOrcamentaria, kDeducaoEstrita, emFontes, extra,
        codigos, QStringLiteral("GROUP BY 1,2,3,4,5"),
        QStringLiteral("ORDER BY 5,2,3"),
    });
}

QString getSQLDespesa_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                             const QString &anexo)
{
    const QString exclusao = QStringLiteral(
        "AND NOT ((COALESCE(C.CATEC_ANT, C.CATEC) LIKE '3.3.90.30.23%') OR (COALESCE(C.CATEC_ANT, C.CATEC) LIKE "
        "'3.3.90.36.38%') OR (COALESCE(C.CATEC_ANT, C.CATEC) LIKE '3.3.90.39.70%'))");
    // COALESCE lets expenses with no CPECULIAR through. Compared directly, NULL <> '502' is
    // neither true nor false, and those rows would disappear.
    const QString nao502 = QStringLiteral("AND COALESCE(C.CPECULIAR, '000') <> '502'");
    QString fontes, funcao, cpeculiar, excluidos;
    // F, F60 and F60_1 read the same source and function and differ in CPECULIAR: F takes
    // everything but 502, F60 takes 501 and F60_1 takes 502. An expense marked 501 can therefore
    // count in F and in F60. The excluded elements apply to E and F alone.
    if (anexo == u"E") {
        fontes = QStringLiteral("'0020', '0031'"); funcao = QStringLiteral("'12'"); cpeculiar = nao502; excluidos = exclusao;
    } else if (anexo == u"S") {
        fontes = QStringLiteral("'0040'"); funcao = QStringLiteral("'10'"); cpeculiar = nao502;
    } else if (anexo == u"F") {
        fontes = QStringLiteral("'0031'"); funcao = QStringLiteral("'12'"); cpeculiar = nao502; excluidos = exclusao;
    } else if (anexo == u"F60") {
        fontes = QStringLiteral("'0031'"); funcao = QStringLiteral("'12'");
        cpeculiar = QStringLiteral("AND COALESCE(C.CPECULIAR, '000') = '501'");
    } else if (anexo == u"F60_1") {
        fontes = QStringLiteral("'0031'"); funcao = QStringLiteral("'12'");
        cpeculiar = QStringLiteral("AND COALESCE(C.CPECULIAR, '000') = '502'");
    } else {
        anexoDesconhecido("getSQLDespesa_Anexos", anexo);
    }
    // Values on the expense C take precedence over those of its budget item B: FRC for the source,
    // CFPRO_ANT for the function (characters 1 and 2) and the subfunction (characters 4 to 6).
    // From "12.361" come 12 and 361. The subfunction table is a LEFT JOIN, so an expense whose
    // subfunction is not listed still counts, under a null label.
    return junta({
        QStringLiteral("SELECT   1 AS GRUPO,   COALESCE(C.FRC, B.FONCODIGO) AS FONCODIGO,   "
                       "D.SUBFUNCAO ||' - '|| D.NOME AS SUBFUNCAO,   SUM(A.VADEM) AS VALORLIQ "
                       "FROM VIEWLIQ A INNER JOIN DESPES C ON C.PKEMP = A.PKEMP INNER JOIN DESDIS B ON B.FICHA = C.FICHA "
                       "LEFT JOIN TABSUBFUNCAO D ON D.SUBFUNCAO = COALESCE(SUBSTRING(C.CFPRO_ANT FROM 4 FOR 3), B.SUBFUNCAO) "
                       "WHERE ((B.EXTRA = 'N') OR (B.BALCO LIKE '3211%'))"),
        cpeculiar, getFiltroEntidade(QStringLiteral("B"), entidade),
        QStringLiteral("AND A.DATAE BETWEEN"), fb::sqlLiteral(dtIni), QStringLiteral("AND"), fb::sqlLiteral(dtFim),
        QStringLiteral("AND COALESCE(C.FRC, B.FONCODIGO) IN (") + fontes + u')',
        QStringLiteral("AND COALESCE(SUBSTRING(C.CFPRO_ANT FROM 1 FOR 2), B.FUNCAO) =") + u' ' + funcao,
        QStringLiteral("AND COALESCE(B.RPROC, 'N') = 'N'"),
        QStringLiteral("AND NOT ( ((COALESCE(C.CATEC_ANT, C.CATEC) = '3.1.91.13.99') AND (C.SUBDESDOBRO LIKE '01%')) "
                       "OR (COALESCE(C.CATEC_ANT, C.CATEC) LIKE '3.3.91.97%') )"),
        excluidos, QStringLiteral("GROUP BY 1,2,3"), QStringLiteral("ORDER BY 2,3"),
    });
}

// Returns one value, the total of revenue and deductions on origin codes starting with 13, with
// its sign turned: sums of 500 and -20 give -480. With no matching receipts both sums are NULL and
// so is the result. The parenthesis opened after TAB AS closes in the last condition of the second
// half, so pieces added to that half must stay before it.
QString getSQLDespesaLiqComRendimentos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                       const QString &anexo)
{
    const QString emFontes = QStringLiteral("AND B.FONCODIGO IN (")
                             + fontesDoAnexo("getSQLDespesaLiqComRendimentos", anexo, false) + u')';
    const QString entidadeB = getFiltroEntidade(QStringLiteral("B"), entidade);
    const QString periodo = periodoReceita(dtIni, dtFim);
    // UNION ALL: the two sums are added even when they are equal.
    return junta({
        QStringLiteral("WITH RECURSIVE TAB AS (SELECT  SUM(A.VAREC) AS TOTALREC"), kJuncaoReceita, periodo, entidadeB,
        kReceitaOrcamentaria, kNaoDeducao, QStringLiteral("AND (Z.CODRENUMERO LIKE '13%')"), emFontes,
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT SUM(A.VAREC) AS TOTALREC"), kJuncaoDeducao, periodo, entidadeB, kReceitaOrcamentaria,
        kDeducaoAmpla, emFontes, QStringLiteral("AND (Z.CODRENUMERO LIKE '13%'))"),
        QStringLiteral("SELECT SUM(TOTALREC) * -1 AS VALOR FROM TAB"),
    });
}

QString getSQLRetornoFUNDEB(const QString &entidade, const QString &dtIni, const QString &dtFim)
{
    // The text ends in OR because the second half continues the list with 171 and 172. Up to 2020
    // code 1112011 is part of it as well.
    const QString origens = anoDoPeriodo(dtFim) < 2021
        ? QStringLiteral("(Z.CODRENUMERO LIKE '175801%') OR (Z.CODRENUMERO LIKE '1112011%') OR")
        : QStringLiteral("(Z.CODRENUMERO LIKE '175801%') OR");
    const QString entidadeB = getFiltroEntidade(QStringLiteral("B"), entidade);
    const QString periodo = periodoReceita(dtIni, dtFim);
    // UNION ALL: the two sums are added even when they are equal.
    return junta({
        QStringLiteral("WITH RECURSIVE TAB AS (SELECT  SUM(A.VAREC) AS TOTALREC"), kJuncaoReceita, periodo, entidadeB,
        kReceitaOrcamentaria, kNaoDeducao, QStringLiteral("AND (Z.CODRENUMERO LIKE '175801%')"),
        QStringLiteral("AND B.FONCODIGO = '0031'"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT SUM(A.VAREC) AS TOTALREC"), kJuncaoDeducao, periodo, entidadeB, kReceitaOrcamentaria,
        QStringLiteral("AND B.CODRE LIKE '95%'"), QStringLiteral("AND B.FONCODIGO = '0031'"), QStringLiteral("AND ("),
        origens, QStringLiteral("(Z.CODRENUMERO LIKE '171%') OR (Z.CODRENUMERO LIKE '172%')"), QStringLiteral("))"),
        QStringLiteral("SELECT SUM(TOTALREC) AS VALOR FROM TAB"),
    });
}

// Has no entity filter, so the totals span all entities. An annex unknown to
// getFiltroReceita_Anexos raises no error here and gets that function's general list.
QString getSQLReceitaTotalMunicipio(const QString &dtIni, const QString &dtFim, const QString &anexo)
{
    const QString codigos = getFiltroReceita_Anexos(dtIni, dtFim, anexo);
    const QString inicio = junta({QStringLiteral("WHERE B.EXTRA = 'N' AND C.TIPO = 'A' AND A.DTLAN BETWEEN"),
                                  fb::sqlLiteral(dtIni), QStringLiteral("AND"), fb::sqlLiteral(dtFim)});
    const QString juncaoX = QStringLiteral("INNER JOIN RECTAB X ON X.CODRE = Z.N1");
    const QString grupo = QStringLiteral("GROUP BY 1,2,3,4,5");
    const QString receita = QStringLiteral(
        "SELECT  1 AS GRUPO,  1 AS TIPO,  'RECEITAS CORRENTES E DE CAPITAL' AS TIPO_TITULO,  X.CODRE,  X.NOMRE,  "
        "SUM(A.VAREC) AS TOTALREC");
    const QString deducao = QStringLiteral(
        "SELECT 1 AS GRUPO, 2 AS TIPO, '(-) DEDUÇÕES DAS RECEITAS CORRENTES E DE CAPITAL' AS TIPO_TITULO, "
        "'9' || X.CODRE AS CODRE, '(R) DEDUÇÕES DAS ' || X.NOMRE, SUM(A.VAREC) AS TOTALREC");
    // Six selects share one column layout. TIPO 1 holds revenue and TIPO 2 deductions, each once
    // for origin codes starting with 1 and once for 2, grouped by the level Z.N1. TIPO 3 lists the
    // annex's own codes with the sum negated, so 300 received shows as -300. Sorting by type and
    // then by code keeps the three blocks apart.
    return junta({
        receita, kJuncaoReceita, juncaoX, inicio, QStringLiteral("AND Z.CODRENUMERO LIKE '1%'"), grupo,
        QStringLiteral("UNION"),
        receita, kJuncaoReceita, juncaoX, inicio, QStringLiteral("AND Z.CODRENUMERO LIKE '2%'"), grupo,
        QStringLiteral("UNION"),
        deducao, kJuncaoDeducao, juncaoX, inicio, kDeducaoAmpla, QStringLiteral("AND Z.CODRENUMERO LIKE '1%'"), grupo,
        QStringLiteral("UNION"),
        deducao, kJuncaoDeducao, juncaoX, inicio, kDeducaoAmpla, QStringLiteral("AND Z.CODRENUMERO LIKE '2%'"), grupo,
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 1 AS GRUPO, 3 AS TIPO, 'DEDUÇÕES DA RECEITA' AS TIPO_TITULO, B.CODRE AS CODRE, C.NOMRE, "
                       "SUM(A.VAREC) * -1 AS TOTALREC"),
        kJuncaoReceita, inicio, codigos, grupo,
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 1 AS GRUPO, 3 AS TIPO, 'DEDUÇÕES DA RECEITA' AS TIPO_TITULO, '9' || W.CODRE AS CODRE, "
                       "C.NOMRE, SUM(A.VAREC) * -1 AS TOTALREC"),
        kJuncaoDeducao, inicio, kDeducaoAmpla, codigos, grupo,
        QStringLiteral("ORDER BY 1,2,4,5"),
    });
}

QString getSQLRemuneracaoVereadoes(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                   const QString &tipo)
{
    // Only "R" selects the extra-budget items, limited to BALCO starting with 3211 and RPROC empty
    // or 'N'. Any other type, an empty one included, reads the budget items.
    const QString especie = tipo == u"R"
        ? QStringLiteral("((B.EXTRA = 'S') AND (B.BALCO LIKE '3211%') AND (COALESCE(B.RPROC, 'N') = 'N'))")
        : QStringLiteral("B.EXTRA = 'N'");
    // The name is looked up by category and detail joined with a dot: 3.1.90.11.75 and 01 give
    // 3.1.90.11.75.01. Expenses without a match stay in the total, grouped under a null code and
    // name. The first piece ends in WHERE, so the condition chosen above must follow it directly.
    return junta({
        QStringLiteral("SELECT   1 AS GRUPO,   D.CATECSUB,   D.NOME,   SUM(A.VADEM) AS TOTALLIQ "
                       "FROM VIEWLIQ A INNER JOIN DESPES C ON C.PKEMP = A.PKEMP INNER JOIN DESDIS B ON B.FICHA = C.FICHA "
                       "LEFT JOIN TABCATEC_SUB D ON D.CATECSUB = C.CATEC ||'.'|| C.SUBDESDOBRO WHERE"),
        especie, getFiltroEntidade(QStringLiteral("B"), entidade),
        QStringLiteral("AND A.DATAE BETWEEN"), fb::sqlLiteral(dtIni), QStringLiteral("AND"), fb::sqlLiteral(dtFim),
        getFiltroRemuneracaoVereadores(dtIni, dtFim),
        QStringLiteral("GROUP BY 1,2,3"), QStringLiteral("ORDER BY 2,3"),
    });
}
