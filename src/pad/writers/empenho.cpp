// EMPENHO.txt: one record of 737 characters per commitment of the exercise up to the period's
// end.

#include "pad/writers/budgetcommon.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

namespace pad::budget {

namespace {

// The commitments and their allocations; every other table joins on its key (one row at most),
// so these rows are the records before DISTINCT.
const QString From = QStringLiteral(
    "FROM DESPES A "
    "  INNER JOIN DESDIS B ON B.FICHA = A.FICHA ");

const QString Joins = QStringLiteral(
    "  LEFT JOIN CADLICITACAO D ON D.NLICITACAO = A.NUMLIC "
    "  LEFT JOIN CADLIC E ON E.NUMLIC = D.NUMLIC "
    "  LEFT JOIN CADCONV CNV ON CNV.CONVENIO = A.CONVENIO "
    "  LEFT JOIN CADLIC_COMPARTILHADA LC ON LC.NUMLIC = A.NUMLIC_COMPARTILHADA ");

QString where(const Scope &scope)
{
    return QStringLiteral(
               "WHERE (A.VADEM <> 0.00) "
               "  AND (A.REFORCO <> 'S' OR A.REFORCO IS NULL) "
               "  AND ((B.EXTRA = 'N') OR ((B.EXTRA = 'S') AND (B.BALCO LIKE '3211%' OR B.BALCO LIKE '3212%'))) ")
        + detail::entityFilter(scope, QStringLiteral("B")) + QStringLiteral(" AND (A.DATAE <= ?) ");
}

} // namespace

QString empenhoSql(const Scope &scope)
{
    // The agreement's counterpart source is one value even when several details qualify: the
    // lowest code, so that a commitment is never written twice.
    return QStringLiteral(
               // Rows equal in every column are one record. The query sorts by every column
               // (the file's order first) and the writer drops a row equal to the one before:
               // the same as SELECT DISTINCT with an ORDER BY, with one sort instead of two.
               "SELECT "
               "  A.NEMPG, B.EMPRESA, "
               "  COALESCE(A.ANO_RESTO, CAST(EXTRACT(YEAR FROM A.DATAE) AS VARCHAR(4))) AS ANO, "
               "  A.DATAE, A.VADEM, "
               "  COALESCE(SUBSTRING(A.CODLO_ANT FROM 3 FOR 2), B.ORGAO) AS ORGAO, "
               "  COALESCE(SUBSTRING(A.CODLO_ANT FROM 5 FOR 2), B.UNIDADE) AS UNIDADE, "
               "  COALESCE(SUBSTRING(A.CFPRO_ANT FROM 1 FOR 2), B.FUNCAO) AS FUNCAO, "
               "  COALESCE(SUBSTRING(A.CFPRO_ANT FROM 4 FOR 3), B.SUBFUNCAO) AS SUBFUNCAO, "
               "  COALESCE(SUBSTRING(A.CFPRO_ANT FROM 8 FOR 4), B.PROGRAMA) AS PROGRAMA, "
               "  COALESCE(SUBSTRING(A.CFPRO_ANT FROM 13 FOR 4), B.PROJATIV) AS PROJATIV, "
               "  COALESCE(SUBSTRING(A.CATEC_ANT FROM 1 FOR 1), B.CATEGORIA) "
               "  || COALESCE(SUBSTRING(A.CATEC_ANT FROM 3 FOR 1), B.GRUPO) "
               "  || COALESCE(SUBSTRING(A.CATEC_ANT FROM 5 FOR 2), B.MODALIDADE) "
               "  || COALESCE(SUBSTRING(A.CATEC_ANT FROM 8 FOR 2), B.ELEMENTO) "
               "  || COALESCE(SUBSTRING(A.CATEC_ANT FROM 11 FOR 2), A.DESDOBRO) "
               "  || COALESCE(REPLACE(A.SUBDESDOBRO, '.', ''), '000000') AS RUBRICA_DESPESA, "
               "  COALESCE(A.FRC, B.FONCODIGO) AS FONTE, "
               "  COALESCE((SELECT MIN(CD.FONCODIGO) FROM CADCONV_DETALHE CD "
               "            WHERE CD.CONVENIO = A.CONVENIO AND CD.CONTRAPARTIDA = 'S' "
               "              AND CD.FONCODIGO <> COALESCE(A.FRC, B.FONCODIGO)), '0000') AS FONTE_CONTRAPARTIDA, "
               "  A.CODIF, "
               "  COALESCE(E.REGISTROPRECO, 'N') AS REGISTRO_PRECO, "
               "  COALESCE(CAST(E.NUMPRO AS VARCHAR(20)), D.MASCMOD) AS NR_LICITACAO, "
               "  COALESCE(E.ANOMOD, D.ANOMOD) AS ANO_LICITACAO, "
               // The history of the commitment's first row (an annulment has its own); ordered
               // along the index so that the first row is found, not searched for.
               "  (SELECT FIRST 1 X.PRODU FROM DESPES X WHERE X.NEMPG = A.NEMPG AND X.FICHA = A.FICHA "
               "   ORDER BY X.NEMPG, X.FICHA, X.PKEMP) AS PRODU, "
               "  D.TIPOOBJETO_TCE, E.ESPECIETCE, A.LICIT, "
               "  COALESCE(A.CPECULIAR, '000') AS CARACTERISTICA_PECULIAR, "
               "  CASE "
               "    WHEN COALESCE(A.CONTRATO, '') <> '' THEN '01' "
               "    WHEN COALESCE(CNV.LEGISLACAONUM, '') <> '' THEN CNV.LEGISLACAONUM "
               "    ELSE '00' "
               "  END AS LEGISLACAONUM, "
               "  COALESCE(A.FONRO, B.FONRO, '0') AS COMPLEMENTO_RECURSO_VINCULADO, "
               "  COALESCE('0' || SUBSTRING(A.FONTE_STN FROM 3 FOR 3), '0' || SUBSTRING(B.FONTE_STN FROM 3 FOR 3), "
               "           '000') AS FONTE_RECURSO, "
               "  COALESCE(A.COMPFR_STN, B.COMPFR_STN, '0000') AS COMPLEMENTO_FONTE_RECURSO, "
               "  A.LICIT_COMPARTILHADA, LC.CNPJ ")
        + From + Joins + where(scope)
        // By commitment number; the entity, the year (a payable of an earlier year may share
        // its number), date and amount and the classification fix the order of equal numbers;
        // the other columns only bring equal rows together.
        + QStringLiteral("ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
                         "24, 25, 26, 27, 28, 29");
}

qint64 writeEmpenho(fb::Transaction &tx, const Scope &scope, Output &out)
{
    detail::Records records(out, detail::countOf(tx, QStringLiteral("SELECT COUNT(*) ") + From + where(scope), scope.periodEnd));
    fb::Statement st(tx);
    st.prepare(empenhoSql(scope));
    st.setDate(0, scope.periodEnd);
    st.execute();

    using detail::column;
    const int cEmpresa = column(st, "EMPRESA"), cOrgao = column(st, "ORGAO"), cUnidade = column(st, "UNIDADE"),
              cFuncao = column(st, "FUNCAO"), cSubfuncao = column(st, "SUBFUNCAO"),
              cPrograma = column(st, "PROGRAMA"), cProjativ = column(st, "PROJATIV"),
              cRubrica = column(st, "RUBRICA_DESPESA"), cFonte = column(st, "FONTE"),
              cContrapartida = column(st, "FONTE_CONTRAPARTIDA"), cNempg = column(st, "NEMPG"),
              cData = column(st, "DATAE"), cValor = column(st, "VADEM"), cCodif = column(st, "CODIF"),
              cRegistroPreco = column(st, "REGISTRO_PRECO"), cNrLicitacao = column(st, "NR_LICITACAO"),
              cAnoLicitacao = column(st, "ANO_LICITACAO"), cProdu = column(st, "PRODU"), cAno = column(st, "ANO"),
              cTipoObjeto = column(st, "TIPOOBJETO_TCE"), cEspecie = column(st, "ESPECIETCE"),
              cLicit = column(st, "LICIT"), cPeculiar = column(st, "CARACTERISTICA_PECULIAR"),
              cLegislacao = column(st, "LEGISLACAONUM"), cFonro = column(st, "COMPLEMENTO_RECURSO_VINCULADO"),
              cFonteRecurso = column(st, "FONTE_RECURSO"), cCompFonte = column(st, "COMPLEMENTO_FONTE_RECURSO"),
              cCompartilhada = column(st, "LICIT_COMPARTILHADA"), cCnpj = column(st, "CNPJ");

    detail::CommitmentNumbers numbers(scope, QStringLiteral("EMPENHO.txt"), out);
    detail::RepeatedRows repeated(st);
    while (st.fetch()) {
        if (repeated(st)) continue;
        const QString nempg = st.asString(cNempg);
        const QString rubrica = detail::text(st, cRubrica);
        const QString nrLicitacao = detail::text(st, cNrLicitacao);
        const Money valor = st.asMoney(cValor);

        Record r(nempg);
        r.code(st.asString(cOrgao), 2)
            .code(st.asString(cUnidade), 2)
            .code(st.asString(cFuncao), 2)
            .code(st.asString(cSubfuncao), 3)
            .code(st.asString(cPrograma), 4)
            .zeros(3)
            .code(st.asString(cProjativ), 5)
            .literal(expenseElement(scope.municipio, rubrica))
            .code(st.asString(cFonte), 4)
            .code(st.asString(cContrapartida), 4);
        numbers.append(r, detail::text(st, cAno), st.asString(cEmpresa), nempg);
        r.dateCode(st.asDate(cData))
            .amount(valor, 13)
            .signColumn(valor)
            .code(st.asString(cCodif), 10)
            .blanks(165)
            .code(st.asString(cPeculiar), 3)
            .blanks(2)
            .text(st.asString(cRegistroPreco), 1)
            .blanks(20)
            .code(nrLicitacao, 20)
            .code(st.asString(cAnoLicitacao), 4)
            .freeText(st.asString(cProdu))
            .text(modality(st.asString(cTipoObjeto), st.asString(cEspecie), st.asString(cLicit)), 3)
            .code(st.asString(cLegislacao), 2)
            .literal(QString(expenseClass(rubrica)));
        if (detail::text(st, cCompartilhada) == QLatin1String("S"))
            r.literal(QStringLiteral("S")).code(st.asString(cCnpj), 14);
        else
            r.literal(nrLicitacao.isEmpty() ? QStringLiteral("X") : QStringLiteral("N")).zeros(14);
        r.code(st.asString(cFonro), 4).code(st.asString(cFonteRecurso), 4).code(st.asString(cCompFonte), 4);

        records.add(r);
    }
    return records.finish();
}

} // namespace pad::budget
