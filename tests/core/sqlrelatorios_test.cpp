// The statutory reports' statements, run on a small municipality whose sums can be checked by
// hand (the comments beside the rows give them).

#include "core/sqlrelatorios.h"

#include "core/funcoes.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <stdexcept>

namespace {

// Rows of a result, one "|"-joined line each (std::string, so that failures print as text).
using Linhas = std::vector<std::string>;

// Revenue codes: IPTU and IRRF (taxes, 111...), FPM (transfer, 1718012...), REND (yields,
// 13..., also 1321001_011... of the councillors' base), FUNDEB (175801...), OPCRED (credit
// operation, 21...); the deductions DFPM and DREND, and DFUNDEB (95..., the fund's share of FPM).
const char *const kMunicipio = R"SQL(
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'Prefeitura', 1);
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (3, 'Autarquia', 6);

INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1000.00.0.0.00.00.00.00', 'Receitas Correntes', 'S', '1000.00.0.0.00.00.00.00', '1000000000000000', '1000.00.0.0.00.00.00.00', NULL);
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1100.00.0.0.00.00.00.00', 'Impostos', 'S', '1100.00.0.0.00.00.00.00', '1100000000000000', '1000.00.0.0.00.00.00.00', '1100.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1300.00.0.0.00.00.00.00', 'Receita Patrimonial', 'S', '1300.00.0.0.00.00.00.00', '1300000000000000', '1000.00.0.0.00.00.00.00', '1300.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1700.00.0.0.00.00.00.00', 'Transferências Correntes', 'S', '1700.00.0.0.00.00.00.00', '1700000000000000', '1000.00.0.0.00.00.00.00', '1700.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('2000.00.0.0.00.00.00.00', 'Receitas de Capital', 'S', '2000.00.0.0.00.00.00.00', '2000000000000000', '2000.00.0.0.00.00.00.00', NULL);
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('2100.00.0.0.00.00.00.00', 'Operações de Crédito', 'S', '2100.00.0.0.00.00.00.00', '2100000000000000', '2000.00.0.0.00.00.00.00', '2100.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1112.50.0.1.00.00.00.00', 'IPTU', 'A', '1112.50.0.1.00.00.00.00', '1112500100000000', '1000.00.0.0.00.00.00.00', '1100.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1112.01.1.0.00.00.00.00', 'IRRF', 'A', '1112.01.1.0.00.00.00.00', '1112011000000000', '1000.00.0.0.00.00.00.00', '1100.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1718.01.2.1.00.00.00.00', 'FPM', 'A', '1718.01.2.1.00.00.00.00', '1718012100000000', '1000.00.0.0.00.00.00.00', '1700.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1321.00.1.1.01.10.00.00', 'Rendimentos', 'A', '1321.00.1.1.01.10.00.00', '1321001101100000', '1000.00.0.0.00.00.00.00', '1300.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('1758.01.1.1.00.00.00.00', 'FUNDEB', 'A', '1758.01.1.1.00.00.00.00', '1758011100000000', '1000.00.0.0.00.00.00.00', '1700.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('2110.00.1.1.00.00.00.00', 'Operação de crédito', 'A', '2110.00.1.1.00.00.00.00', '2110001100000000', '2000.00.0.0.00.00.00.00', '2100.00.0.0.00.00.00.00');
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('91718.01.2.1.00.00.00.00', 'Dedução do FPM', 'A', '91718.01.2.1.00.00.00.00', '91718012100000000', NULL, NULL);
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('95171.80.1.2.00.00.00.00', 'Dedução para o FUNDEB', 'A', '95171.80.1.2.00.00.00.00', '9517180120000000', NULL, NULL);
INSERT INTO RECTAB (CODRE, NOMRE, TIPO, CODRE_ORIGEM, CODRENUMERO, N1, N2) VALUES ('91321.00.1.1.01.10.00.00', 'Dedução de rendimentos', 'A', '91321.00.1.1.01.10.00.00', '91321001101100000', NULL, NULL);

INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (101, 1, '1112.50.0.1.00.00.00.00', '0001', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (102, 1, '1718.01.2.1.00.00.00.00', '0001', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (103, 1, '1321.00.1.1.01.10.00.00', '0020', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (104, 1, '1758.01.1.1.00.00.00.00', '0031', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (105, 1, '2110.00.1.1.00.00.00.00', '1000', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (106, 3, '1112.50.0.1.00.00.00.00', '0001', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (107, 1, '1718.01.2.1.00.00.00.00', '0001', 'S');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (108, 1, '1112.01.1.0.00.00.00.00', '0001', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (110, 1, '1718.01.2.1.00.00.00.00', '0020', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (201, 1, '91718.01.2.1.00.00.00.00', '0001', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (202, 1, '95171.80.1.2.00.00.00.00', '0031', 'N');
INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, FONCODIGO, EXTRA) VALUES (203, 1, '91321.00.1.1.01.10.00.00', '0020', 'N');
INSERT INTO RECORC_DEDUCOES (CODRE_REF, FICHA) VALUES ('91718.01.2.1.00.00.00.00', 102);
INSERT INTO RECORC_DEDUCOES (CODRE_REF, FICHA) VALUES ('95171.80.1.2.00.00.00.00', 102);
INSERT INTO RECORC_DEDUCOES (CODRE_REF, FICHA) VALUES ('91321.00.1.1.01.10.00.00', 103);

-- 2024, entity 1: IPTU 1500, FPM 2000 (+600 on the education source), REND 300 (80 in
-- February), FUNDEB 4000 (500 in February), OPCRED 700, IRRF 400 (and 100 in 2020);
-- deductions DFPM -200, DFUNDEB -400 (500 in February), DREND 50 (80 in February).
-- Entity 3: IPTU 50. The extra-budgetary FPM item 107 never counts.
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (101, '2024-03-10', 1000.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (101, '2024-06-10', 500.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (102, '2024-01-10', 2000.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (103, '2024-02-10', 80.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (103, '2024-07-10', 220.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (104, '2024-02-20', 500.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (104, '2024-08-20', 3500.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (105, '2024-09-01', 700.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (106, '2024-03-10', 50.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (107, '2024-03-10', 9999.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (108, '2020-06-10', 100.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (108, '2024-04-10', 400.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (110, '2024-05-10', 600.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (201, '2024-01-10', -200.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (202, '2024-02-20', 500.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (202, '2024-08-20', -900.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (203, '2024-02-10', 80.00);
INSERT INTO RECEIT (FICHA, DTLAN, VAREC) VALUES (203, '2024-07-10', -30.00);

INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('361', 'Ensino Fundamental');
INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('365', 'Educação Infantil');
INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('301', 'Atenção Básica');
INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('031', 'Ação Legislativa');
INSERT INTO TABCATEC_SUB (CATECSUB, NOME) VALUES ('3.1.90.11.74.00', 'Subsídio de vereadores');
INSERT INTO TABCATEC_SUB (CATECSUB, NOME) VALUES ('3.1.91.13.03.04', 'Contribuição de vereadores');

INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (501, 1, '0020', '12', '361', 'N', NULL, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (502, 1, '0040', '10', '301', 'N', NULL, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (503, 1, '0031', '12', '361', 'N', NULL, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (504, 1, '0001', '01', '031', 'N', NULL, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (505, 1, '0020', '12', '365', 'S', '321110000', 'N');
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (506, 3, '0020', '12', '361', 'N', NULL, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (507, 1, '0001', '01', '031', 'S', '321110000', NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, FONCODIGO, FUNCAO, SUBFUNCAO, EXTRA, BALCO, RPROC) VALUES (508, 1, '0020', '12', '361', 'S', '321110000', 'S');

INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (1, 501, NULL, '3.1.90.11.01', NULL, '01', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (2, 501, NULL, '3.3.90.30.23', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (3, 501, '0040', '3.3.90.39.99', NULL, '00', '10.301.0001', NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (4, 502, NULL, '3.3.90.39.99', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (5, 503, NULL, '3.1.90.11.01', NULL, '01', NULL, '501');
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (6, 503, NULL, '3.1.90.11.01', NULL, '01', NULL, '502');
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (7, 505, NULL, '3.3.90.39.99', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (8, 506, NULL, '3.1.90.11.01', NULL, '01', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (9, 504, NULL, '3.1.90.11.74', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (10, 507, NULL, '3.1.90.11.74', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (11, 501, NULL, '3.3.91.97.01', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (12, 504, NULL, '3.1.90.05.00', NULL, '02', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (13, 504, NULL, '3.1.90.05.00', NULL, '01', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (14, 504, NULL, '3.3.90.59.00', NULL, '00', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (15, 504, NULL, '3.1.91.13.03', NULL, '04', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (16, 501, NULL, '3.3.90.39.99', '3.1.91.13.99', '01', NULL, NULL);
INSERT INTO DESPES (PKEMP, FICHA, FRC, CATEC, CATEC_ANT, SUBDESDOBRO, CFPRO_ANT, CPECULIAR) VALUES (17, 508, NULL, '3.1.90.11.01', NULL, '01', NULL, NULL);

INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 1, '2024-03-01', 1000.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 2, '2024-05-01', 250.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (2, 1, '2024-03-01', 80.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (3, 1, '2024-04-01', 300.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (4, 1, '2024-04-01', 900.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (5, 1, '2024-06-01', 2000.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (6, 1, '2024-06-01', 700.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (7, 1, '2024-02-01', 150.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (8, 1, '2024-03-01', 60.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (9, 1, '2024-01-31', 5000.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (9, 2, '2025-01-05', 600.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (10, 1, '2024-02-15', 1200.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (11, 1, '2024-03-01', 40.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (12, 1, '2024-03-01', 100.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (13, 1, '2024-03-01', 110.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (14, 1, '2024-03-01', 70.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (15, 1, '2020-05-01', 30.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (16, 1, '2024-03-01', 20.00);
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (17, 1, '2024-03-01', 10.00);
)SQL";

// Dates are passed as text in the day.month.year form, which Firebird reads when the parts are
// separated by dots.
const QString kAno = QStringLiteral("01.01.2024");
const QString kFimAno = QStringLiteral("31.12.2024");

// One database serves the whole suite, since loading the municipality for each test would only
// repeat the same work. The tests therefore must not write to it: a row added by one would change
// the sums that the others expect, depending on the order in which they run.
class SqlRelatorios : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built once before the first test of the suite and kept in a static pointer, because the
        // static helper rows() has no fixture object to reach it through.
        db_ = new TestDatabase();
        // The script has accented names, so it is decoded as UTF-8; the expected texts below
        // contain the same accents.
        db_->exec(QString::fromUtf8(kMunicipio));
    }
    static void TearDownTestSuite()
    {
        // The suite owns the database, and deleting it here runs its destructor before the program
        // ends.
        delete db_;
        db_ = nullptr;
    }

    // The statement's rows, one "|"-joined line each; amounts with two decimals.
    static Linhas rows(const QString &sql)
    {
        fb::Transaction tx(db_->db());
        fb::Statement st(tx);
        st.prepare(sql);
        st.execute();
        Linhas out;
        while (st.fetch()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i) {
                // NULL is tested before the column's kind, because a SUM over no rows is a numeric
                // column without a value. It must show as "<null>" and not as 0.00, a difference
                // that several tests below rely on.
                if (st.isNull(i)) cells << QStringLiteral("<null>");
                else if (st.column(i).kind == fb::FieldKind::Numeric) cells << st.asMoney(i).toString(2);
                else cells << st.asString(i).trimmed();
            }
            out.push_back(cells.join(u'|').toStdString());
        }
        return out;
    }

    static TestDatabase *db_;
};

// Null until SetUpTestSuite has run, so rows() can be used only inside the suite's tests.
TestDatabase *SqlRelatorios::db_ = nullptr;

TEST_F(SqlRelatorios, EntityConditionIsAWholeNumberOnTheAlias)
{
    // The condition opens with AND and ends with a blank, so it can be appended to a WHERE clause
    // that already has a condition. The alias is the caller's choice.
    EXPECT_EQ(getFiltroEntidade("B", "3"), "  AND B.EMPRESA = 3 ");
    // The entity is converted to a number and written back, which drops the blanks and the leading
    // zero: " 03 " becomes 3.
    EXPECT_EQ(getFiltroEntidade("C", " 03 "), "  AND C.EMPRESA = 3 ");
    EXPECT_EQ(getFiltroEntidade("B", "   "), "");
    // Text that is not a whole number throws instead of reaching the statement, where "3 OR 1=1"
    // would select the rows of all entities.
    EXPECT_THROW(getFiltroEntidade("B", "3 OR 1=1"), ConversionError);

    // Every part of a statement carries the condition; a blank entity leaves none.
    struct Case { QString sql; int partes; };
    // The second value is how often the condition must occur. Statements that add two sets of
    // rows, such as receipts and deductions, need it twice; a set without it would mix in the
    // amounts of other entities while the result still looked plausible.
    const Case cases[] = {
        {getSQLReceita_Anexos("3", kAno, kFimAno, "E"), 2},
        {getSQLReceitaFonte_Anexos("3", kAno, kFimAno, "S"), 2},
        {getSQLDespesa_Anexos("3", kAno, kFimAno, "F60"), 1},
        {getSQLDespesaLiqComRendimentos("3", kAno, kFimAno, "F"), 2},
        {getSQLRetornoFUNDEB("3", kAno, kFimAno), 2},
        {getSQLRemuneracaoVereadoes("3", kAno, kFimAno, "R"), 1},
    };
    // The full text is counted with its alias and blanks, so a condition on another alias does not
    // match.
    for (const Case &c : cases)
        EXPECT_EQ(c.sql.count(QStringLiteral("  AND B.EMPRESA = 3 ")), c.partes) << c.sql.toStdString();
    EXPECT_FALSE(getSQLReceita_Anexos("", kAno, kFimAno, "OC").contains(QStringLiteral("EMPRESA")));
    // This statement has no entity parameter, so it must not mention the column at all.
    EXPECT_FALSE(getSQLReceitaTotalMunicipio(kAno, kFimAno, "D5").contains(QStringLiteral("EMPRESA")));
}

TEST_F(SqlRelatorios, RevenueWithTheAnnexShare)
{
    // TIPO | CODRE | FONCODIGO | TOTALREC | PERC
    const auto colunas = [](const Linhas &linhas) {
        // Keeps the columns at positions 1, 2, 6, 7 and 8 of each line. Those at 3 to 5 hold the
        // names and the heading, which are checked on one row at the end of this test.
        Linhas out;
        for (const std::string &l : linhas) {
            const QStringList c = QString::fromStdString(l).split(u'|');
            out.push_back(QStringList{c[1], c[2], c[6], c[7], c[8]}.join(u'|').toStdString());
        }
        return out;
    };
    // IPTU is the sum of its two receipts, 1000 and 500. FPM takes two lines because items 102 and
    // 110 have different sources. The 9999.00 of item 107 is missing since that item is marked
    // EXTRA 'S', and the deduction for FUNDEB has no line here either.
    EXPECT_EQ(colunas(rows(getSQLReceita_Anexos("1", kAno, kFimAno, "E"))),
              (Linhas{"1|1112.01.1.0.00.00.00.00|0001|400.00|100.00",
                           "1|1112.50.0.1.00.00.00.00|0001|1500.00|375.00",
                           "1|1718.01.2.1.00.00.00.00|0001|2000.00|500.00",
                           "1|1718.01.2.1.00.00.00.00|0020|600.00|150.00",
                           "2|91718.01.2.1.00.00.00.00|0001|-200.00|-50.00"}));
    // Every entity: entity 3's IPTU joins the same line.
    EXPECT_EQ(colunas(rows(getSQLReceita_Anexos("", kAno, kFimAno, "S"))).at(1),
              "1|1112.50.0.1.00.00.00.00|0001|1550.00|232.50");
    // The credit operation is listed with its full amount although its share is zero, so the rows
    // cannot be chosen by a non-zero share.
    EXPECT_EQ(colunas(rows(getSQLReceita_Anexos("", kAno, kFimAno, "OC"))),
              Linhas{"1|2110.00.1.1.00.00.00.00|1000|700.00|0.00"});
    // Source 0031 and the codes 132/175801 only: the yields (source 0020) stay out.
    EXPECT_EQ(colunas(rows(getSQLReceita_Anexos("1", kAno, kFimAno, "F60"))),
              Linhas{"1|1758.01.1.1.00.00.00.00|0031|4000.00|2400.00"});

    // The year of the period's end chooses the code list: IRRF (1112011) counts for the fund
    // up to 2020 only, whatever the period's start.
    EXPECT_EQ(colunas(rows(getSQLReceita_Anexos("1", "01.01.2020", "31.12.2020", "F"))),
              Linhas{"1|1112.01.1.0.00.00.00.00|0001|100.00|20.00"});
    // The period still contains the IRRF receipt of 100.00 from June 2020, so only the change of
    // code list can remove it. The other receipts are all from 2024 and cannot fill the result.
    EXPECT_TRUE(rows(getSQLReceita_Anexos("1", "01.01.2020", "31.12.2021", "F")).empty());

    // The fifth row is the FPM deduction. Its own RECTAB row has NULL in N1 and N2, so the heading
    // 1700 and its name cannot be read from there; the statement has to find them in another way.
    const QStringList linha = QString::fromStdString(rows(getSQLReceita_Anexos("1", kAno, kFimAno, "E")).at(4)).split(u'|');
    EXPECT_EQ(linha[3], "Dedução do FPM");
    EXPECT_EQ(linha[4], "1700.00.0.0.00.00.00.00");
    EXPECT_EQ(linha[5], "Transferências Correntes");
}

// These statements select by the source of the money and group by the second-level heading. The
// amounts are full totals without a share: 600.00 stays 600.00.
TEST_F(SqlRelatorios, RevenueBySource)
{
    // Only item 110, the FPM receipt on source 0020, qualifies. The yields of 300.00 have the same
    // source but are not listed, so the source alone does not decide.
    EXPECT_EQ(rows(getSQLReceitaFonte_Anexos("1", kAno, kFimAno, "E")),
              Linhas{"1|1|1700.00.0.0.00.00.00.00|Transferências Correntes|0020|600.00"});
    // The FUNDEB receipts are 500 and 3500. The deduction on item 202 also has source 0031, but
    // its -400.00 neither reduces this total nor gets a line of its own.
    EXPECT_EQ(rows(getSQLReceitaFonte_Anexos("", kAno, kFimAno, "F60")),
              Linhas{"1|1|1700.00.0.0.00.00.00.00|Transferências Correntes|0031|4000.00"});
    // Entity 3 does have revenue, 50.00 of IPTU, but on source 0001, so an empty result is right.
    EXPECT_TRUE(rows(getSQLReceitaFonte_Anexos("3", kAno, kFimAno, "E")).empty());
}

TEST_F(SqlRelatorios, LiquidatedExpenseBySourceAndSubfunction)
{
    // Education: 1250 on 361 (the 3.3.90.30.23 element, the 3.3.91.97 element, the
    // 3.1.91.13.99/01 element and the processed payables of 508 are left out), 150 of earlier
    // years' payables on 365, the fund's 2000; the 0040 commitment on an education allocation
    // belongs to health through its own source and functional code.
    EXPECT_EQ(rows(getSQLDespesa_Anexos("1", kAno, kFimAno, "E")),
              (Linhas{"1|0020|361 - Ensino Fundamental|1250.00", "1|0020|365 - Educação Infantil|150.00",
                           "1|0031|361 - Ensino Fundamental|2000.00"}));
    // Commitment 8, the 60.00 of entity 3, joins the same line once the entity is blank: 1250 + 60
    // = 1310.
    EXPECT_EQ(rows(getSQLDespesa_Anexos("", kAno, kFimAno, "E")).at(0), "1|0020|361 - Ensino Fundamental|1310.00");
    // The 900.00 of commitment 4 plus the 300.00 of commitment 3. The latter sits on an education
    // allocation of subfunction 361, but its own source 0040 and the 301 inside its CFPRO_ANT
    // "10.301.0001" bring it to this line.
    EXPECT_EQ(rows(getSQLDespesa_Anexos("1", kAno, kFimAno, "S")),
              Linhas{"1|0040|301 - Atenção Básica|1200.00"});
    // The fund has two commitments on the same allocation, element and date, 2000.00 and 700.00,
    // which differ in CPECULIAR ('501' and '502'). E, F and F60 take only the first.
    EXPECT_EQ(rows(getSQLDespesa_Anexos("1", kAno, kFimAno, "F")), Linhas{"1|0031|361 - Ensino Fundamental|2000.00"});
    EXPECT_EQ(rows(getSQLDespesa_Anexos("1", kAno, kFimAno, "F60")), Linhas{"1|0031|361 - Ensino Fundamental|2000.00"});
    // The counterpart of F60: only the commitment with CPECULIAR '502' counts, so the two kinds
    // never add the same amount twice.
    EXPECT_EQ(rows(getSQLDespesa_Anexos("1", kAno, kFimAno, "F60_1")), Linhas{"1|0031|361 - Ensino Fundamental|700.00"});
}

// Each statement adds partial sums into a single row. If equal partial sums were merged, as a
// plain UNION does, February would give -80.00 for the yields and 500.00 for the fund instead of
// -160.00 and 1000.00. The fixture has equal amounts in that month to expose this.
TEST_F(SqlRelatorios, OneRowSumsAddEqualParts)
{
    // Yields 300 of source 0020 and their deduction 50, sign reversed.
    EXPECT_EQ(rows(getSQLDespesaLiqComRendimentos("1", kAno, kFimAno, "E")), Linhas{"-350.00"});
    // In February the yields and their deduction are both 80: both count.
    EXPECT_EQ(rows(getSQLDespesaLiqComRendimentos("1", "01.02.2024", "29.02.2024", "E")), Linhas{"-160.00"});
    // No yields are recorded on the health source, and a sum over nothing is NULL. The statement
    // still returns its one row, so a caller has to handle NULL rather than an empty result.
    EXPECT_EQ(rows(getSQLDespesaLiqComRendimentos("1", kAno, kFimAno, "S")), Linhas{"<null>"});

    // The fund's receipts 4000 and its deduction from FPM -400; in February 500 and 500.
    EXPECT_EQ(rows(getSQLRetornoFUNDEB("1", kAno, kFimAno)), Linhas{"3600.00"});
    // With the entity blank the result is the same as for entity 1 alone, since entity 3 has no
    // item of the fund.
    EXPECT_EQ(rows(getSQLRetornoFUNDEB("", "01.02.2024", "29.02.2024")), Linhas{"1000.00"});
    // Entity 3 has neither receipts nor deductions of the fund, so this too is NULL and not 0.00.
    EXPECT_EQ(rows(getSQLRetornoFUNDEB("3", kAno, kFimAno)), Linhas{"<null>"});
}

// The 8850.00 is IPTU 1550, FPM 2600, yields 300, FUNDEB 4000 and IRRF 400. The yields are already
// inside it, and their deduction of 50 is inside the -550.00; the lines of TIPO 3 carry both with
// the sign reversed, so adding up all the lines cancels them.
TEST_F(SqlRelatorios, MunicipalityTotalRevenue)
{
    // TIPO 1: every receipt of first level 1 (8850, entity 3 included) and 2 (700); TIPO 2
    // their deductions (-200 - 400 + 50); TIPO 3 the councillors' base codes (the yields and
    // their deduction), sign reversed.
    EXPECT_EQ(rows(getSQLReceitaTotalMunicipio(kAno, kFimAno, "D5")),
              (Linhas{
                  "1|1|RECEITAS CORRENTES E DE CAPITAL|1000.00.0.0.00.00.00.00|Receitas Correntes|8850.00",
                  "1|1|RECEITAS CORRENTES E DE CAPITAL|2000.00.0.0.00.00.00.00|Receitas de Capital|700.00",
                  "1|2|(-) DEDUÇÕES DAS RECEITAS CORRENTES E DE CAPITAL|91000.00.0.0.00.00.00.00|"
                  "(R) DEDUÇÕES DAS Receitas Correntes|-550.00",
                  "1|3|DEDUÇÕES DA RECEITA|1321.00.1.1.01.10.00.00|Rendimentos|-300.00",
                  "1|3|DEDUÇÕES DA RECEITA|91321.00.1.1.01.10.00.00|Dedução de rendimentos|-50.00",
              }));
}

// The six-part code of each line is the commitment's CATEC followed by its SUBDESDOBRO:
// "3.1.90.11.74" and "00" give the key under which TABCATEC_SUB holds the name.
TEST_F(SqlRelatorios, CouncillorsRemuneration)
{
    // Commitment 9 also has 600.00 liquidated on 2025-01-05, after the period's end, so only the
    // 5000.00 of January 2024 counts. The 1200.00 on allocation 507 is left out because that
    // allocation is marked EXTRA 'S'.
    EXPECT_EQ(rows(getSQLRemuneracaoVereadoes("1", kAno, kFimAno, "O")),
              Linhas{"1|3.1.90.11.74.00|Subsídio de vereadores|5000.00"});
    // The same element under the other kind: R takes the payables on allocation 507 and leaves the
    // 5000.00 of the budget out, so the two kinds do not overlap.
    EXPECT_EQ(rows(getSQLRemuneracaoVereadoes("1", kAno, kFimAno, "R")),
              Linhas{"1|3.1.90.11.74.00|Subsídio de vereadores|1200.00"});
    // The pension contribution of councillors is on the list up to 2020 only.
    EXPECT_EQ(rows(getSQLRemuneracaoVereadoes("", "01.01.2020", "31.12.2020", "O")),
              Linhas{"1|3.1.91.13.03.04|Contribuição de vereadores|30.00"});
    // The 30.00 of May 2020 lies inside this period as well, so the empty result comes from the
    // year of the end date and not from the range.
    EXPECT_TRUE(rows(getSQLRemuneracaoVereadoes("", "01.01.2020", "31.12.2021", "O")).empty());
}

// The liquidations that make up these sums are dated 2024-03-01, yet they count with a period
// ending in 2020. The filter uses the dates only to choose the elements; limiting the period is
// left to the statement it is appended to.
TEST_F(SqlRelatorios, RetirementElementsFollowTheYear)
{
    // The filter is a piece of a WHERE clause, so "1 = 1" gives it a condition to follow. DESPES
    // has to be joined under the alias C, as the filter refers to the commitment's columns through
    // it. A SUM without grouping returns exactly one row, which makes at(0) valid.
    const auto soma = [](const QString &dtFim) {
        return rows(QStringLiteral("SELECT SUM(A.VADEM) FROM VIEWLIQ A INNER JOIN DESPES C ON C.PKEMP = A.PKEMP "
                                   "WHERE 1 = 1")
                    + getFiltroGastosComAposentadorias(kAno, dtFim))
            .at(0);
    };
    // Up to 2020: 3.1.90.05.00 with detail 02 (not the one with 01); from 2021: 3.3.90.59 and
    // 3.3.91.97.
    EXPECT_EQ(soma("31.12.2020"), "100.00");
    EXPECT_EQ(soma("31.12.2021"), "110.00");
}

TEST_F(SqlRelatorios, RefusesWhatItCannotBuild)
{
    // A kind without figures of its own would leave "SUM(A.VAREC * )" or "IN ()".
    EXPECT_THROW(getSQLReceita_Anexos("1", kAno, kFimAno, "D5"), std::invalid_argument);
    // The accepted kinds differ from one function to the next: OC is valid for the revenue with
    // its share but not by source, and F60 works for the expense but not for the yields below. A
    // new kind has to be considered in each function separately.
    EXPECT_THROW(getSQLReceitaFonte_Anexos("1", kAno, kFimAno, "OC"), std::invalid_argument);
    EXPECT_THROW(getSQLDespesa_Anexos("1", kAno, kFimAno, "OC"), std::invalid_argument);
    EXPECT_THROW(getSQLDespesaLiqComRendimentos("1", kAno, kFimAno, "F60"), std::invalid_argument);

    // The end date must yield a year, because the year chooses the code list. Text without a
    // readable one throws while the statement is being built, before the database is involved.
    EXPECT_THROW(getFiltroReceita_Anexos(kAno, "31.12.20x4", "E"), ConversionError);
    EXPECT_THROW(getSQLRetornoFUNDEB("", kAno, "31/12"), ConversionError);

    // A quote in a date stays inside its literal: the database refuses the date.
    const QString sql = getSQLRetornoFUNDEB("", "01.01.2024') OR (1=1", kFimAno);
    // The start date is not parsed when the statement is built, so the odd text gets through. Its
    // quote is doubled, which keeps the "OR" inside the literal instead of making it part of the
    // condition.
    EXPECT_TRUE(sql.contains(QStringLiteral("'01.01.2024'') OR (1=1'")));
    EXPECT_THROW(rows(sql), fb::FbError);
}

} // namespace
