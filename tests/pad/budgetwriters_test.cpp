// The commitment, liquidation and payment files on a small month of March 2023: entity 5 (a
// pension fund) with ordinary commitments, an annulment, a commitment row typed twice (one
// record), payables of 2022 (processed 3211, not processed 3212, other) and the rows every file
// leaves out; the executive (1) with a unit
// that has no court code; the chamber (2); and entity 12, whose code has two digits.

#include "pad/writers/budgetwriters.h"

#include "support/pad_run.h"
#include "support/test_database.h"

#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the three budget writers at two levels over one set of rows. BudgetRules tests the
// formatting rules on plain strings. BudgetFiles calls a writer directly with a hand-built scope,
// collects its output in memory and reads fields by character position. BudgetFilesRun loads the
// same rows through PadRun, generates whole files and compares their bytes. The expected strings
// and the golden files are derived from the keys, dates and amounts below, so a changed row means
// working those out again.
const char *const Fixture = R"SQL(
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (1, 'PREFEITURA MUNICIPAL DE VALE AZUL', 1, '11.222.333/0001-81');
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (2, 'CÂMARA MUNICIPAL DE VALE AZUL', 2, '22.333.444/0001-05');
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (5, 'FUNDO DE PREVIDÊNCIA DE VALE AZUL', 8, '33.444.555/0001-20');
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC) VALUES (12, 'AUTARQUIA DE ÁGUA DE VALE AZUL', 6, '44.555.666/0001-40');

INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (1, '02', '01', 'GABINETE', '01', 10201);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (1, '03', '01', 'OBRAS', NULL, 10301);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (2, '01', '01', 'CÂMARA', '02', 20101);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (5, '01', '01', 'FUNDO', '05', 50101);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (12, '01', '01', 'AUTARQUIA', '06', 120101);

INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (10, 'COMERCIAL SILVA LTDA', '55.666.777/0001-07');
INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (4321, 'JOSÉ DA SILVA', '123.456.789-09');
INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO) VALUES (1, 1);

INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (501, 5, '01', '01', '09', '272', '0050', '2050', '3', '1', '90', '11', '0050', '0000', '1.800', '0000', 'N', NULL, 1, 1, 50101);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (502, 5, '01', '02', '09', '272', '0050', '2051', '3', '3', '90', '39', '0001', NULL, NULL, NULL, 'N', NULL, 1, 1, 50102);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (503, 5, '01', '01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0050', NULL, '2.800', NULL, 'S', '321210000', 1, 1, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (504, 5, '01', '01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0050', NULL, '2.800', NULL, 'S', '321110000', 1, 1, NULL);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (505, 5, '01', '01', '09', '272', '0050', '2050', '3', '3', '90', '30', '0050', NULL, NULL, NULL, 'S', '218810000', 1, 1, 50101);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (101, 1, '02', '01', '04', '122', '0001', '2001', '3', '1', '90', '13', '0001', '0000', '1.500', '0000', 'N', NULL, 1, 1, 10201);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (102, 1, '03', '01', '15', '451', '0030', '1030', '4', '4', '90', '51', '0001', '0000', '1.500', '0000', 'N', NULL, 1, 1, 10301);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (201, 2, '01', '01', '01', '031', '0001', '2001', '3', '3', '90', '14', '0001', '0000', '1.500', '0000', 'N', NULL, 1, 1, 20101);
INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, VINGRUPO, VINCODIGO, CODLO)
  VALUES (121, 12, '01', '01', '17', '512', '0070', '2070', '3', '3', '90', '30', '0001', '0000', '1.500', '0000', 'N', NULL, 1, 1, 120101);

INSERT INTO CADLIC (NUMLIC, NUMPRO, ANOMOD, REGISTROPRECO, ESPECIETCE) VALUES (70, 15, '2023', 'S', '8');
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, TIPOOBJETO_TCE) VALUES (700, 70, NULL);
INSERT INTO CADLIC (NUMLIC, NUMPRO, ANOMOD, REGISTROPRECO, ESPECIETCE) VALUES (71, 16, '2023', 'N', '8');
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, TIPOOBJETO_TCE) VALUES (701, 71, 'CNC-MPR-OBR');
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, MASCMOD, ANOMOD) VALUES (702, NULL, '000031', '2022');
INSERT INTO CADLIC_COMPARTILHADA (NUMLIC, CNPJ) VALUES (9, '66.777.888/0001-99');
INSERT INTO CONTRATOS (CODIGO, CONTRATONUM, ANO, INSTRUMENTO) VALUES ('0012/23', '12/2023', '2023', 'C');
INSERT INTO CADCONV (CONVENIO, LEGISLACAONUM) VALUES (1, '03');
INSERT INTO CADCONV_DETALHE (CODIGO, CONVENIO, FONCODIGO, CONTRAPARTIDA) VALUES (1, 1, '1040', 'S');
INSERT INTO CADCONV_DETALHE (CODIGO, CONVENIO, FONCODIGO, CONTRAPARTIDA) VALUES (2, 1, '0040', 'S');
INSERT INTO CADCONV_DETALHE (CODIGO, CONVENIO, FONCODIGO, CONTRAPARTIDA) VALUES (3, 1, '0001', 'S');
INSERT INTO CADCONV_DETALHE (CODIGO, CONVENIO, FONCODIGO, CONTRAPARTIDA) VALUES (4, 1, '0030', 'N');

INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CATEC, DESDOBRO, SUBDESDOBRO, CPECULIAR, NUMLIC, CONTRATO, BALCO_CREDITO, PRODU)
  VALUES (1, 501, 123, '2023-03-10', 1500.00, 10, '3.1.90.11.01', '01', '00.00.00', '001', 700, '0012/23', '213110101', 'Aquisição de material' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'de expediente "A4"');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (2, 501, 123, '2023-03-20', -10.00, 10, '01', 'ANULAÇÃO PARCIAL');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CATEC, DESDOBRO, SUBDESDOBRO, LICIT, CONVENIO, PRODU)
  VALUES (3, 502, 125, '2023-03-22', 300.00, 4321, '3.3.90.39.72', '72', '000000', 'DISPENSA (ART. 24)', 1, NULL);
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, ANO_RESTO, CODLO_ANT, CFPRO_ANT, CATEC_ANT, SUBDESDOBRO, LICIT_COMPARTILHADA, NUMLIC_COMPARTILHADA, NUMLIC, PRODU)
  VALUES (4, 503, 87, '2022-11-05', 800.00, 10, '2022', '050101', '09.272.0050.2050', '3.3.90.30.01', '000000', 'S', 9, 702, 'RESTOS NÃO PROCESSADOS');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, ANO_RESTO, CODLO_ANT, CFPRO_ANT, CATEC_ANT, SUBDESDOBRO, PRODU)
  VALUES (5, 504, 88, '2022-12-01', 200.00, 10, '2022', '050101', '09.272.0050.2050', '3.1.90.94.01', '000000', 'RESTOS PROCESSADOS');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (6, 505, 128, '2023-03-01', 50.00, 10, '01', 'CONSIGNAÇÃO');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, REFORCO, PRODU)
  VALUES (7, 501, 129, '2023-03-05', 70.00, 10, '01', 'S', 'REFORÇO');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (8, 501, 130, '2023-04-02', 90.00, 10, '01', 'DEPOIS DO PERÍODO');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (9, 501, 131, '2023-03-06', 0.00, 10, '01', 'SEM VALOR');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, NUMLIC, PRODU)
  VALUES (10, 501, 132, '2023-03-07', 2500.00, 10, '01', 701, 'OBRA');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, NUMLIC, PRODU)
  VALUES (11, 501, 132, '2023-03-07', 2500.00, 10, '01', 701, 'LANÇADO EM DUPLICIDADE');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (20, 101, 200, '2023-03-02', 4000.00, 4321, '02', 'OBRIGAÇÕES PATRONAIS');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (21, 102, 201, '2023-03-03', 9000.00, 10, '00', 'PAVIMENTAÇÃO');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (30, 201, 300, '2023-03-04', 350.00, 4321, '01', 'DIÁRIAS');
INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, DESDOBRO, PRODU)
  VALUES (40, 121, 400, '2023-03-08', 120.00, 10, '01', 'CLORO');

INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (1, 1, '2023-03-15', 1000.00, 'LIQUIDAÇÃO NF 4521');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (1, 2, '2023-03-28', 490.00, '');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (1, 3, '2023-04-05', 10.00, 'DEPOIS DO PERÍODO');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (3, 1, '2023-03-25', 300.00, 'SERVIÇO PRESTADO');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (4, 1, '2023-02-10', 800.00, 'LIQUIDAÇÃO DE RESTOS');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (5, 1, '2023-01-20', 200.00, 'RESTOS PROCESSADOS');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (20, 1, '2023-03-10', 4000.00, 'FOLHA');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (21, 1, '2023-03-20', 9000.00, 'MEDIÇÃO 1');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (30, 1, '2023-03-05', 350.00, 'DIÁRIAS');
INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (40, 1, '2023-03-09', 120.00, 'CLORO');
INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (1, 1, '4521', '1');
INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (3, 1, '0', NULL);

INSERT INTO DESCON (CONTA, EMPRESA, NOME, BALCO_TCE) VALUES (1, 5, 'MOVIMENTO', '111111903');
INSERT INTO DESCON (CONTA, EMPRESA, NOME, BALCO_TCE) VALUES (2, 5, 'APLICAÇÃO', '111111906');
INSERT INTO DESCON (CONTA, EMPRESA, NOME, BALCO_TCE) VALUES (3, 1, 'MOVIMENTO', '111111901');
INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (1, 1, 1);
INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (1, 2, 2);
INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (4, 1, 1);
INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (20, 1, 1);
INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ) VALUES (21, 1, 1);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (1, 123, 1, 55, '2023-03-16', 600.00, 1);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (1, 123, 1, 55, '2023-03-16', 400.00, 2);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (1, 123, 2, 58, '2023-04-01', 490.00, 1);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (3, 125, 7, 57, '2023-03-30', 300.00, 1);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (4, 87, 1, 56, '2023-02-15', 800.00, 1);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (6, 128, 1, 59, '2023-03-02', 50.00, 1);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (20, 200, 1, 60, '2023-03-12', 4000.00, 3);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (21, 201, 1, 61, '2023-03-21', 5000.00, 3);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (21, 201, 1, 61, '2023-03-21', 4000.00, 3);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (30, 300, 1, 62, '2023-03-06', 350.00, 3);
INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) VALUES (40, 400, 1, 63, '2023-03-10', 120.00, 3);
)SQL";

// Keeps the arguments of one error() call, so that a test can check after the writer has returned
// how many errors came, for which id, and whether they were flagged invalid.
struct ErrorRow {
    QString seq, tipo, id, erro, solucao;
    bool invalid = false;
};

// Stands in for the real file output. A writer must call start() with its row count before the
// first record; records and errors are then kept in the order they arrive.
struct Collected : pad::budget::Output {
    // Starts at -1 rather than 0, because start(0) is a valid call for an empty file and must
    // differ from start() never having been called.
    qint64 announced = -1;
    std::vector<QString> lines;
    std::vector<ErrorRow> errors;
    void start(qint64 rows) override { announced = rows; }
    void record(const pad::Record &r) override
    {
        EXPECT_GE(announced, 0) << "records before the count";
        // Keeps the finished text and not the reference, so the collected lines do not depend on
        // what the writer does with its record after this call.
        lines.push_back(r.line());
    }
    void error(const QString &seq, const QString &tipo, const QString &id, const QString &erro,
               const QString &solucao, bool invalid) override
    {
        errors.push_back({seq, tipo, id, erro, solucao, invalid});
    }
};

// Builds by hand the scope of a single entity for March 2023. The filter is a piece of SQL that
// begins with AND because it extends a condition, and it must name the same entity as `code`. The
// contract expression takes the first four characters of the key, so '0012/23' gives the 0012
// expected in the liquidation record.
pad::budget::Scope entityScope(int code, const QString &municipio = {})
{
    pad::budget::Scope s;
    s.entityFilter = QStringLiteral(" AND (TABEMPRESA.EMPRESA = '%1') ").arg(code);
    s.periodEnd = QDate(2023, 3, 31);
    s.municipio = municipio;
    s.contractNumberSql = QStringLiteral("SUBSTRING(CTR.CODIGO FROM 1 FOR 4)");
    s.code = code;
    return s;
}

class BudgetFiles : public ::testing::Test {
protected:
    // The literal holds accented names, so it has to be decoded as UTF-8 before the statements are
    // executed. gtest creates a new BudgetFiles object for each test, so these inserts run once
    // for each db_.
    void SetUp() override { db_.exec(QString::fromUtf8(Fixture)); }

    // Runs one writer and checks what must hold for whichever of the three is passed: the returned
    // count equals the records received, and the announced count agrees with them. Tests go
    // through here so that these checks are not repeated. The transaction lasts until the return,
    // by which time the lines are plain strings in the result.
    Collected run(qint64 (*writer)(fb::Transaction &, const pad::budget::Scope &, pad::budget::Output &),
                  const pad::budget::Scope &scope)
    {
        fb::Transaction tx(db_.db());
        Collected c;
        const qint64 written = writer(tx, scope, c);
        EXPECT_EQ(written, qint64(c.lines.size()));
        // The count sizes the progress bar: never below what is written, zero only for nothing.
        EXPECT_GE(c.announced, qint64(c.lines.size()));
        EXPECT_EQ(c.announced == 0, c.lines.empty());
        return c;
    }

    // As a member it exists before SetUp() fills it and outlives each transaction opened in run().
    TestDatabase db_;
};


// Characters pos..pos+width-1 (1-based) of a record.
QString at(const QString &line, int pos, int width)
{
    // Layout positions count from 1 and mid() from 0, so position 45 with width 13 reads indexes
    // 44 to 56. Beyond the end mid() returns fewer characters or none, so a record that is too
    // short shows up as a mismatch.
    return line.mid(pos - 1, width);
}

// The record whose commitment number (at `pos`) ends with the given digits; fails when there
// is not exactly one.
QString theRecord(const std::vector<QString> &lines, int pos, const QString &number)
{
    // Matches are gathered instead of stopping at the first, because a second record with the same
    // number is a failure too. The match is on the ending, so "125" finds 0002023000125, while
    // "123" would fail here: the annulment shares that number.
    std::vector<QString> found;
    for (const QString &l : lines)
        if (at(l, pos, 13).endsWith(number)) found.push_back(l);
    EXPECT_EQ(found.size(), 1u) << "número " << number.toStdString();
    // The expectation above does not stop the test, so an empty string is returned when nothing
    // matched; front() on an empty vector would be undefined.
    return found.empty() ? QString() : found.front();
}

void expectWidth(const std::vector<QString> &lines, int width)
{
    // Counts characters, not bytes. The tests of whole files check the same widths on the encoded
    // bytes.
    for (const QString &l : lines) EXPECT_EQ(l.size(), width) << l.toStdString();
}

// The commitment numbers (at `pos`) of the records, blank-separated.
std::string numbers(const std::vector<QString> &lines, int pos)
{
    // Order and repeated numbers are kept, so one string comparison checks which records came, how
    // often and in what sequence.
    QStringList out;
    for (const QString &l : lines) out << at(l, pos, 13);
    return out.join(u' ').toStdString();
}

// Compares all 13 characters, unlike theRecord(), and accepts repeats: commitment 123 has two
// records in each of the three files.
bool hasNumber(const std::vector<QString> &lines, int pos, const char *number)
{
    for (const QString &l : lines)
        if (at(l, pos, 13) == QLatin1String(number)) return true;
    return false;
}

} // namespace

TEST(BudgetRules, ModalityByProcurementKindThenDispensation)
{
    // Kind n stands at index n - 1, so kind 8 is "PRE" and kind 22, the last one known, is "DPV".
    // The order of this list is the rule itself.
    const char *codes[] = {"CHP", "CNC", "CNS", "CNV", "CPC", "LEI", "MAI", "PRE", "PRP", "PRD", "PRI",
                           "RDC", "RPO", "RIN", "TMP", "CPP", "LEE", "RDE", "EST", "ESE", "PDE", "DPV"};
    for (int n = 1; n <= 22; ++n)
        EXPECT_EQ(pad::budget::modality({}, QString::number(n), {}), QString::fromLatin1(codes[n - 1])) << n;

    struct Case { const char *tipoObjeto, *especie, *licit, *expected; };
    // Each row isolates one step of the precedence. The first three letters of the object type win
    // over everything; a blank type counts as empty; "08" is read as the number 8. The
    // dispensation text counts only when the kind is empty, so kind 23, outside 1 to 22, gives NSA
    // even with that text. "DISPENSA" without the article is not enough for DPV.
    const Case cases[] = {
        {"CNC-MPR-OBR", "8", "DISPENSA (ART. 24)", "CNC"}, // the procurement's own court code first
        {"", "08", "", "PRE"},
        {"   ", "8", "", "PRE"},
        {"", "", "DISPENSA (ART. 24)", "DPV"},
        {"", "", "DISPENSA", "NSA"},
        {"", "23", "DISPENSA (ART. 24)", "NSA"},
        {"", "", "", "NSA"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pad::budget::modality(QString::fromLatin1(c.tipoObjeto), QString::fromLatin1(c.especie),
                                        QString::fromLatin1(c.licit)),
                  QString::fromLatin1(c.expected))
            << c.tipoObjeto << "/" << c.especie << "/" << c.licit;
}

TEST(BudgetRules, ExpenseClassLetters)
{
    // Neighbouring codes show which digits decide. 31900415 and 31900416 differ only in the eighth
    // digit and give O and F, so the subdivision counts there. Element 13 gives O under 3190, 3191
    // and 3391 but X under 3390, so the element alone does not decide. An empty code falls to X.
    const std::pair<const char *, char> cases[] = {
        {"31901101000000", 'F'}, {"31900415000000", 'O'}, {"31900416000000", 'F'}, {"31901301000000", 'O'},
        {"31909401000000", 'I'}, {"33903001000000", 'X'}, {"33903972000000", 'I'}, {"33903941000000", 'I'},
        {"33901400000000", 'I'}, {"33901301000000", 'X'}, {"44905200000000", 'X'}, {"31911301000000", 'O'},
        {"33911300000000", 'O'}, {"", 'X'},
    };
    for (const auto &[code, letter] : cases)
        EXPECT_EQ(pad::budget::expenseClass(QString::fromLatin1(code)), QChar(letter)) << code;
}

TEST(BudgetRules, ExpenseElementAndCommitmentNumberByMunicipality)
{
    using pad::budget::expenseElement;
    // The code has 14 digits and the field 15. The extra zero goes in front, except for MIRANTELO,
    // where it goes at the end.
    EXPECT_EQ(expenseElement(QStringLiteral("TELVO"), QStringLiteral("31901101000000")), QStringLiteral("031901101000000"));
    EXPECT_EQ(expenseElement(QStringLiteral("MIRANTELO"), QStringLiteral("31901101000000")), QStringLiteral("319011010000000"));
    // A code that already has 15 digits is cut to its first 14 before the zero is added: the final
    // 9 disappears and the result equals that of the 14-digit code.
    EXPECT_EQ(expenseElement({}, QStringLiteral("319011010000009")), QStringLiteral("031901101000000"));

    struct Case { const char *municipio, *empresa, *expected; bool fits; };
    // The number has 13 characters: 000, the year and six digits. For the municipalities that use
    // the entity code, the first of those six holds it, so entity 5 and number 123 give 000 2023 5
    // 00123. There is room for one digit, so entity 12 leaves its last digit, 2, and the function
    // returns false. MIRANTELO also has entity 12, but its number holds no code, so it fits.
    const Case cases[] = {
        {"", "5", "0002023000123", true},
        {"MIRANTELO", "12", "0002023000123", true},
        {"BORDESSA", "5", "0002023500123", true},
        {"QUARENDA", "5", "0002023500123", true},
        {"PENTUVA", "5", "0002023500123", true},
        {"ROSALDINA", "5", "0002023500123", true},
        {"SALVENTA", "5", "0002023500123", true},
        {"Salventa", "5", "0002023000123", true}, // compared exactly
        {"SALVENTA", "12", "0002023200123", false},
    };
    for (const Case &c : cases) {
        // The function appends to the record it is given, so each case needs an empty one.
        pad::Record r;
        EXPECT_EQ(pad::budget::appendCommitmentNumber(r, QString::fromLatin1(c.municipio), QStringLiteral("2023"),
                                                      QString::fromLatin1(c.empresa), QStringLiteral("123")),
                  c.fits)
            << c.municipio << "/" << c.empresa;
        // Checked for the false case as well: a code that does not fit is reported, but the number
        // still takes 13 characters, so the fields after it stay in place.
        EXPECT_EQ(r.line(), QString::fromLatin1(c.expected)) << c.municipio << "/" << c.empresa;
    }
}

TEST_F(BudgetFiles, CommitmentRecordsOfAnEntity)
{
    const Collected c = run(pad::budget::writeEmpenho, entityScope(5));
    expectWidth(c.lines, pad::budget::EmpenhoWidth);
    EXPECT_TRUE(c.errors.empty());
    // In number order; reinforcements, commitments after the period, zero amounts and
    // extra-budgetary rows other than 3211/3212 stay out; the annulment of 123 is its own record.
    EXPECT_EQ(numbers(c.lines, 45), "0002022000087 0002022000088 0002023000123 0002023000123 0002023000125 0002023000132");

    // The year is part of the number, so the two payables of 2022 come first. Index 2 is therefore
    // the original row of commitment 123 and index 3 its annulment, which the positions used below
    // rely on.
    const QString first = c.lines[2];
    // Read from the budget row 501: 01, 01, 09, 272 and 0050, then the project 2050 filled with
    // zeros to eight digits, 21 characters in all.
    EXPECT_EQ(at(first, 1, 21), QStringLiteral("010109272005000002050")); // organ .. project, "000" before it
    // 3.1.90.11.01 loses its dots, is filled on the right to 14 digits and gets the leading zero,
    // since this scope names no municipality.
    EXPECT_EQ(at(first, 22, 15), QStringLiteral("031901101000000"));
    EXPECT_EQ(at(first, 37, 8), QStringLiteral("00500000"));               // source, no counterpart
    EXPECT_EQ(at(first, 58, 8), QStringLiteral("10032023"));
    // Amounts are in cents without a decimal mark, 13 digits followed by the sign: 1500.00 becomes
    // 150000 and a plus.
    EXPECT_EQ(at(first, 66, 14), QStringLiteral("0000000150000+"));
    EXPECT_EQ(at(first, 80, 10), QStringLiteral("0000000010"));
    EXPECT_EQ(at(first, 90, 165), QString(165, u' '));
    EXPECT_EQ(at(first, 255, 6), QStringLiteral("001  S"));
    // The procurement is reached in two steps: the commitment's 700 leads to CADLIC 70, whose
    // process 15 of 2023 is written as 20 digits and the year. The S checked just above comes from
    // the same CADLIC row.
    EXPECT_EQ(at(first, 281, 24), QStringLiteral("000000000000000000152023"));
    // The stored text has accents, small letters, quotes and a line break. The accents and quotes
    // go, letters become capitals and the CR LF pair becomes one blank; a line break left inside
    // would split the record in two.
    EXPECT_EQ(at(first, 305, 400).trimmed(), QStringLiteral("AQUISICAO DE MATERIAL DE EXPEDIENTE A4"));
    // PRE comes from kind 8, as the procurement has no object type of its own. F is the class of
    // 319011 and N says that the procurement is not shared, so the 14 digits for the CNPJ of a
    // shared one are zeros.
    EXPECT_EQ(at(first, 705, 33), QStringLiteral("PRE01FN00000000000000000008000000"));

    // The annulment: its own sign, and the history of the commitment's first row.
    const QString annulment = c.lines[3];
    // Date and amount are read together: 20 March, then -10.00 as 1000 cents with the minus after
    // the digits.
    EXPECT_EQ(at(annulment, 58, 22), QStringLiteral("200320230000000001000-"));
    // The annulment row has its own text, 'ANULAÇÃO PARCIAL', which must not appear; both records
    // carry the text of the first row.
    EXPECT_EQ(at(annulment, 305, 400), at(first, 305, 400));
    // The procurement is not taken over in the same way. The annulment row names none, so it gets
    // NSA, and X in place of N.
    EXPECT_EQ(at(annulment, 705, 7), QStringLiteral("NSA00FX"));

    // A dispensation: DPV; the agreement's counterpart is the lowest qualifying source, once.
    const QString dispensation = theRecord(c.lines, 45, QStringLiteral("125"));
    // Agreement 1 has four sources. 0030 is not marked as counterpart, and 0001, the commitment's
    // own source, is not chosen. Of 0040 and 1040 the lower is taken, so the field is source 0001
    // followed by 0040. Joining each source to the commitment would instead give several records.
    EXPECT_EQ(at(dispensation, 22, 23), QStringLiteral("03390397200000000010040"));
    // The history of this row is null. The replacement text has 14 characters and 386 blanks fill
    // the field of 400.
    EXPECT_EQ(at(dispensation, 305, 400), QStringLiteral("NADA INFORMADO") + QString(386, u' '));
    EXPECT_EQ(at(dispensation, 705, 7), QStringLiteral("DPV03IX"));

    // The procurement's court modality wins over the process's kind.
    EXPECT_EQ(at(theRecord(c.lines, 45, QStringLiteral("132")), 705, 7), QStringLiteral("CNC00FN"));

    // A payable of 2022: classification of its own year, shared procurement with its CNPJ.
    const QString payable = c.lines[0];
    // The budget row 503 has no classification of its own, so these 36 characters come from the
    // old-year columns of the commitment: the last four digits of 050101, then 09.272.0050.2050
    // and 3.3.90.30.01.
    EXPECT_EQ(at(payable, 1, 36), QStringLiteral("010109272005000002050033903001000000"));
    EXPECT_EQ(at(payable, 58, 8), QStringLiteral("05112022"));
    // Procurement 702 has no CADLIC row behind it, so number and year come from its own MASCMOD
    // 000031 and ANOMOD 2022.
    EXPECT_EQ(at(payable, 281, 24), QStringLiteral("000000000000000000312022"));
    // S marks a shared procurement, found by its own key 9, and its CNPJ follows without
    // punctuation. No kind is known, so the modality stays NSA.
    EXPECT_EQ(at(payable, 705, 33), QStringLiteral("NSA00XS66777888000199000008000000"));
    EXPECT_EQ(at(c.lines[1], 705, 7), QStringLiteral("NSA00IX"));
}

TEST_F(BudgetFiles, LiquidationAndPaymentRecordsOfAnEntity)
{
    const Collected liq = run(pad::budget::writeLiquidac, entityScope(5));
    expectWidth(liq.lines, pad::budget::LiquidacWidth);
    // The liquidation of the unprocessed payable (3212) is not delivered; nor what comes after
    // the period.
    EXPECT_EQ(numbers(liq.lines, 1), "0002022000088 0002023000123 0002023000123 0002023000125");
    // Index 0 is the payable of 2022, so this is the liquidation of 15 March, the only one here
    // with a usable invoice number.
    const QString withInvoice = liq.lines[1];
    // The liquidation number takes 20 digits, the date 8 and the amount 14 with its sign, which
    // makes the 42 characters read here.
    EXPECT_EQ(at(withInvoice, 14, 42), QStringLiteral("0000000000000000000115032023") + QStringLiteral("0000000100000+"));
    EXPECT_EQ(at(withInvoice, 56, 195), QString(165, u' ') + QString(30, u'0'));
    EXPECT_EQ(at(withInvoice, 251, 400).trimmed(), QStringLiteral("LIQUIDACAO NF 4521"));
    // S says that there is a contract. Its number follows twice, as 20 digits and as text filled
    // with blanks to 20, then the year. The second S says that there is an invoice: 4521 in nine
    // digits, series 1 in three characters, and the closing C of the contract's instrument.
    EXPECT_EQ(at(withInvoice, 651, 59), QStringLiteral("S00000000000000000012") + QStringLiteral("0012") + QString(16, u' ')
                                            + QStringLiteral("2023S0000045211  C"));
    // Here the history is an empty string, not null, and the same replacement text is written.
    EXPECT_EQ(at(liq.lines[2], 251, 14), QStringLiteral("NADA INFORMADO"));
    // The second liquidation of the same commitment has no NOTA row, so the invoice part is N with
    // zeros and blanks, while the contract's C remains.
    EXPECT_EQ(at(liq.lines[2], 696, 14), QStringLiteral("N000000000   C"));
    // No contract: 'N' outside personnel expense, 'X' for it; empty contract fields.
    EXPECT_EQ(at(liq.lines[3], 651, 59), QStringLiteral("N") + QString(20, u'0') + QString(20, u' ')
                                             + QStringLiteral("0000N000000000   X"));
    EXPECT_EQ(at(liq.lines[0], 651, 1), QStringLiteral("X"));

    const Collected pag = run(pad::budget::writePagament, entityScope(5));
    expectWidth(pag.lines, pad::budget::PagamentWidth);
    EXPECT_TRUE(pag.errors.empty());
    // Payable 88 has no payment row, the second liquidation of 123 is paid on 1 April, after the
    // period, and commitment 128 is extra-budgetary, so none of them appears. The two records of
    // 123 are the shares of one payment.
    EXPECT_EQ(numbers(pag.lines, 1), "0002022000087 0002023000123 0002023000123 0002023000125");
    const QString share = pag.lines[1];
    // The payment order 55 fills 20 digits, then come 16 March and this share's 600.00 in cents.
    // The order is not unique in the file: the other share, of 400.00, carries the same number.
    EXPECT_EQ(at(share, 14, 42), QStringLiteral("0000000000000000005516032023") + QStringLiteral("0000000060000+"));
    EXPECT_EQ(at(share, 56, 150), QString(150, u' '));
    // The first account is the liability of the commitment, 213110101; the second is the court
    // code of the bank account that paid this share, 111111903 for account 1. Each is filled to 20
    // digits.
    EXPECT_EQ(at(share, 206, 48), QStringLiteral("00000000000213110101") + QStringLiteral("0101")
                                      + QStringLiteral("00000000000111111903") + QStringLiteral("0101"));
    EXPECT_EQ(at(share, 254, 400).trimmed(), QStringLiteral("AQUISICAO DE MATERIAL DE EXPEDIENTE A4"));
    // The liquidation number is looked up in DESSUB from the payment's NUMSUB, and both are 1 for
    // this share.
    EXPECT_EQ(at(share, 654, 20), QStringLiteral("00000000000000000001"));
    // The second share differs in its bank account: account 2 brings 111111906 into the same
    // field.
    EXPECT_EQ(at(pag.lines[2], 226, 28), QStringLiteral("0101") + QStringLiteral("00000000000111111906") + QStringLiteral("0101"));
    // A share without a payment order counts as liquidation 1; a commitment without a liability
    // account is paid from 213110100.
    EXPECT_EQ(at(pag.lines[3], 206, 20), QStringLiteral("00000000000213110100"));
    // The payment row has NUMSUB 7, which has no DESSUB row, so this 1 can only come from the
    // fallback.
    EXPECT_EQ(at(pag.lines[3], 654, 20), QStringLiteral("00000000000000000001"));
}

// A payable of an earlier year not yet processed (3212) is committed and paid, but its
// liquidation is not delivered.
TEST_F(BudgetFiles, UnprocessedPayableInCommitmentsAndPaymentsOnly)
{
    // Commitment 87 hangs on budget row 503, whose account begins with 3212. It does have a
    // liquidation, dated 10 February and so within the period, which means that its absence below
    // comes from the rule and not from missing data.
    const char *number = "0002022000087";
    EXPECT_TRUE(hasNumber(run(pad::budget::writeEmpenho, entityScope(5)).lines, 45, number));
    EXPECT_FALSE(hasNumber(run(pad::budget::writeLiquidac, entityScope(5)).lines, 1, number));
    EXPECT_TRUE(hasNumber(run(pad::budget::writePagament, entityScope(5)).lines, 1, number));
}

TEST_F(BudgetFiles, EntityCodeInTheCommitmentNumberNeverShiftsARecord)
{
    // Pairs each writer with the place of the commitment number in its record, 45 in the first
    // file and 1 in the others, so that one loop can check all three. The name is also the start
    // of the expected error id.
    struct File { qint64 (*writer)(fb::Transaction &, const pad::budget::Scope &, pad::budget::Output &); int pos, width; const char *name; };
    const File files[] = {{pad::budget::writeEmpenho, 45, pad::budget::EmpenhoWidth, "EMPENHO.txt"},
                          {pad::budget::writeLiquidac, 1, pad::budget::LiquidacWidth, "LIQUIDAC.txt"},
                          {pad::budget::writePagament, 1, pad::budget::PagamentWidth, "PAGAMENT.txt"}};
    for (const File &f : files) {
        // Entity 5 is the case that fits: the single digit enters the number and nothing is
        // reported.
        const Collected five = run(f.writer, entityScope(5, QStringLiteral("SALVENTA")));
        expectWidth(five.lines, f.width);
        EXPECT_TRUE(hasNumber(five.lines, f.pos, "0002023500123")) << f.name;
        EXPECT_TRUE(five.errors.empty()) << f.name;

        const Collected twelve = run(f.writer, entityScope(12, QStringLiteral("SALVENTA")));
        // Entity 12 has one commitment with one liquidation and one payment, so each file gets one
        // record. The assertion stops the test here because the next lines read index 0.
        ASSERT_EQ(twelve.lines.size(), 1u) << f.name;
        expectWidth(twelve.lines, f.width);
        // Of the code 12 the last digit is kept, followed by 00400, so the number remains 13
        // characters wide.
        EXPECT_EQ(at(twelve.lines[0], f.pos, 13), QStringLiteral("0002023200400")) << f.name;
        ASSERT_EQ(twelve.errors.size(), 1u) << f.name;
        EXPECT_EQ(twelve.errors[0].id, QString::fromLatin1(f.name) + QStringLiteral(" - ENTIDADE 12"));
        EXPECT_TRUE(twelve.errors[0].erro.contains(QStringLiteral("entidade 12"))) << twelve.errors[0].erro.toStdString();
        // The record is delivered with an ambiguous entity digit, so the error is flagged invalid,
        // unlike the rows left out of the executive's payments. In a whole run this flag turns the
        // file's status image to 0.
        EXPECT_TRUE(twelve.errors[0].invalid);
    }
}

TEST_F(BudgetFiles, ExecutivePaymentsLeaveOutChamberUnitsAndListUnitsWithoutCourtCode)
{
    // The executive alone: the works unit has no court code; its payments are listed, not lost
    // silently.
    const Collected executive = run(pad::budget::writePagament, entityScope(1));
    // Commitment 201 belongs to unit 03.01, which has no court code, so its two payments are
    // missing here and only 200 remains.
    EXPECT_EQ(numbers(executive.lines, 1), "0002023000200");
    ASSERT_EQ(executive.errors.size(), 1u);
    EXPECT_EQ(executive.errors[0].id, QStringLiteral("ENTIDADE 1 - UNIDADE 03.01 (10301)"));
    // The message adds up what was left out of the unit: 5000.00 and 4000.00 make two payments of
    // 9000,00, so one error covers both rows.
    EXPECT_TRUE(executive.errors[0].erro.contains(QStringLiteral("2 pagamentos até 31/03/2023, no valor de 9000,00")))
        << executive.errors[0].erro.toStdString();
    EXPECT_FALSE(executive.errors[0].invalid); // the file is as the court wants it; the list says what it lacks

    // Another kind of entity delivers its units whatever their court code.
    EXPECT_TRUE(hasNumber(run(pad::budget::writePagament, entityScope(5)).lines, 1, "0002023000125"));
    EXPECT_EQ(numbers(run(pad::budget::writePagament, entityScope(2)).lines, 1), "0002023000300");

    // A group with the executive: the chamber's unit ('02') stays out without a word, the units
    // without a court code (one without a TABUNIDADE row at all) stay out and are listed, the
    // other units of the group are delivered.
    pad::budget::Scope group = entityScope(0);
    // For a group, `code` is the number of the group and no longer an entity, so the filter made
    // by entityScope(0) has to be replaced by one that names the members.
    group.group = true;
    group.code = 3;
    group.entityFilter = QStringLiteral(" AND (TABEMPRESA.EMPRESA=1 OR TABEMPRESA.EMPRESA=2 OR TABEMPRESA.EMPRESA=5)");
    const Collected all = run(pad::budget::writePagament, group);
    // The executive's record comes first and then those of entity 5, so numbers are in order only
    // within an entity. Missing are 300 of the chamber, 201 of unit 03.01 and 125 of unit 01.02.
    EXPECT_EQ(numbers(all.lines, 1), "0002023000200 0002022000087 0002023000123 0002023000123");
    QStringList ids;
    for (const ErrorRow &e : all.errors) ids << e.id;
    // The exact list also proves that the chamber's unit is not reported and that each unit is
    // named once.
    EXPECT_EQ(ids.join(u'|').toStdString(), "ENTIDADE 1 - UNIDADE 03.01 (10301)|ENTIDADE 5 - UNIDADE 01.02 (50102)");
}

namespace {

// The parameter values a run reads are process-wide; a test that sets them puts them back.
class ParameterGuard {
public:
    // Takes the current values when it is created, so it must exist before anything loads new
    // parameters.
    ParameterGuard() : municipio_(MUNICIPIO), contrato_(SQL_NUMERO_CONTRATO) {}
    // Restoring in the destructor also covers a test that a failed assertion ends early; otherwise
    // the next test would run with this one's municipality.
    ~ParameterGuard()
    {
        MUNICIPIO = municipio_;
        SQL_NUMERO_CONTRATO = contrato_;
    }

private:
    QString municipio_, contrato_;
};

// Reads a reference file from the source tree. If it cannot be opened the failure is recorded and
// an empty array is returned, so the caller's comparison fails too, instead of passing unnoticed.
QByteArray golden(const QString &name)
{
    QFile f(QStringLiteral(LUMADEX_SOURCE_DIR "/tests/pad/golden/") + name);
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "sem o arquivo de referência " << name.toStdString();
    return f.readAll();
}

// A March 2023 run of the three files, with the module's parameter row of a municipality whose
// commitment numbers carry no entity code.
struct BudgetRun {
    // Declared before `run` on purpose: members are built in this order and destroyed in reverse,
    // so the values are saved before the run can change them and restored after it is gone.
    ParameterGuard guard;
    PadRun run;

    // The steps depend on each other. The rows and the parameter row go in first, LeParametros()
    // then reads that row, and last the month and the first three items are chosen. The caller
    // still has to select an entity or a group before gera().
    explicit BudgetRun(const QString &municipio = QStringLiteral("VALE AZUL"))
    {
        run.sql(QString::fromUtf8(Fixture));
        run.sql(QStringLiteral("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (3, 'CONSOLIDADO');"
                               "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 1);"
                               "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 2);"
                               "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 5);"
                               "INSERT INTO Lumadex_PARAM (MUNICIPIO, CONTRATO_PAD) VALUES ('%1', 'C');")
                    .arg(municipio));
        // Must follow the insert of the parameter row, since this call brings the municipality and
        // the contract setting into the process-wide values.
        run.pad.LeParametros();
        run.tela.escolheMes(3, 2023);
        run.tela.itens[0] = run.tela.itens[1] = run.tela.itens[2] = true;
    }
};

} // namespace

// Whole files as the run writes them: Windows-1252, CRLF after every line but the trailer.
TEST(BudgetFilesRun, EntityAndGroupFilesAsDelivered)
{
    struct Case { const char *kind, *code, *suffix; };
    for (const Case &c : {Case{"E", "5", "UG_5"}, Case{"G", "3", "GRUPO_3"}}) {
        // A new run for each case, so the group files cannot contain anything left by the entity
        // run.
        BudgetRun b;
        if (QLatin1String(c.kind) == u"E") b.run.porEntidade(QString::fromLatin1(c.code));
        else b.run.porGrupo(QString::fromLatin1(c.code));
        ASSERT_TRUE(b.run.gera()) << b.run.tela.memo.join(u'\n').toStdString();

        // In the same order as the file names in the loop below; `i` keeps the two in step.
        const int widths[] = {pad::budget::EmpenhoWidth, pad::budget::LiquidacWidth, pad::budget::PagamentWidth};
        int i = 0;
        for (const char *file : {"EMPENHO", "LIQUIDAC", "PAGAMENT"}) {
            const QString name = QString::fromLatin1(file) + QStringLiteral(".txt");
            const QByteArray bytes = b.run.arquivo(name);
            EXPECT_EQ(bytes, golden(QString::fromLatin1(file) + u'_' + QString::fromLatin1(c.suffix) + QStringLiteral(".txt")))
                << c.suffix << " " << file;
            // The trailer has no line break after it, so the last piece is the trailer itself and
            // not an empty string.
            const QList<QByteArray> lines = bytes.split('\n');
            // A header, at least one record and the trailer. This is an assertion because the
            // checks below take the first and last lines and assume records between them.
            ASSERT_GE(lines.size(), 3) << file;
            EXPECT_EQ(lines.first().size(), 118 + 1) << file; // with its carriage return
            // Starts after the header and stops before the trailer, which have other lengths. The
            // extra 1 is the carriage return that stays when splitting at the line feed.
            for (qsizetype l = 1; l + 1 < lines.size(); ++l) EXPECT_EQ(lines[l].size(), widths[i] + 1) << file << " " << l;
            // The trailer counts records only, so header and trailer are taken off: a file of six
            // lines must end in 0000000004.
            EXPECT_EQ(lines.last(), "FINALIZADOR" + QByteArray::number(lines.size() - 2).rightJustified(10, '0')) << file;
            EXPECT_EQ(b.run.tela.linhaStatus(name)->imagem, 1) << file;
            ++i;
        }
    }
}

// In a group with the executive the payments of units without a court code are left out of
// the file and listed on the "Erros" tab; the file itself is complete.
TEST(BudgetFilesRun, PaymentsLeftOutAreListedAfterTheRun)
{
    BudgetRun b;
    b.run.porGrupo(QStringLiteral("3"));
    ASSERT_TRUE(b.run.gera());
    // Two separate results are checked: the run as a whole reports errors, while the payment file
    // keeps status image 1 because these errors are not flagged invalid.
    EXPECT_TRUE(ERROS_GERADOS);
    EXPECT_EQ(b.run.tela.linhaStatus(QStringLiteral("PAGAMENT.txt"))->imagem, 1);
    const QStringList memo = b.run.tela.memo;
    EXPECT_TRUE(memo.contains(QStringLiteral("ID: ENTIDADE 1 - UNIDADE 03.01 (10301)"))) << memo.join(u'\n').toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("ID: ENTIDADE 5 - UNIDADE 01.02 (50102)"))) << memo.join(u'\n').toStdString();
    EXPECT_EQ(b.run.mensagens.last().text, QStringLiteral("Arquivos Gerados Com Erro, Clique em Visualizar Erros para Conferir!"));
}

// Entity 12 where the commitment number holds one digit of the entity: records keep their
// width, each file is marked as holding invalid data and the entity is named once per file.
TEST(BudgetFilesRun, TwoDigitEntityWhereTheNumberHoldsOne)
{
    // The municipality reaches the writers through the parameter row here, not through a scope
    // built by the test, so this also covers how the run passes it on.
    BudgetRun b(QStringLiteral("SALVENTA"));
    b.run.porEntidade(QStringLiteral("12"));
    ASSERT_TRUE(b.run.gera());
    const int widths[] = {pad::budget::EmpenhoWidth, pad::budget::LiquidacWidth, pad::budget::PagamentWidth};
    int i = 0;
    for (const char *file : {"EMPENHO.txt", "LIQUIDAC.txt", "PAGAMENT.txt"}) {
        const QList<QByteArray> lines = b.run.arquivo(QString::fromLatin1(file)).split('\n');
        ASSERT_EQ(lines.size(), 3) << file;
        // gtest evaluates the argument once, so the increment inside the macro moves exactly one
        // width per file.
        EXPECT_EQ(lines[1].size(), widths[i++] + 1) << file;
        // Image 0 is the effect of the invalid flag; a file without such an error shows 1.
        EXPECT_EQ(b.run.tela.linhaStatus(QString::fromLatin1(file))->imagem, 0) << file;
        EXPECT_TRUE(b.run.tela.memo.contains(QStringLiteral("ID: %1 - ENTIDADE 12").arg(QString::fromLatin1(file)))) << file;
    }
}

namespace {

// Returns the first column of the first row, or -1 when there is no row, which cannot be mistaken
// for a count of zero. It opens its own transaction, so it reads what has been committed by then.
qint64 count(fb::Database &db, const QString &sql)
{
    fb::Transaction tx(db);
    fb::Statement st(tx);
    st.prepare(sql);
    st.execute();
    return st.fetch() ? st.asInt64(0) : -1;
}

} // namespace

// The demo municipality's month through a group run: every record at its width, nothing left
// out but what the files leave out by rule (the chamber's payments in the executive's group,
// the liquidations of unprocessed payables), no error.
TEST(BudgetFilesRun, DemoMonthOfTheConsolidatedGroup)
{
    ParameterGuard guard;
    PadRun r(QStringLiteral("2024"));
    r.sql(QStringLiteral("DELETE FROM CADCLI;"));
    // The demo program is a separate process that writes to the same database file, so this
    // connection is closed before it starts and opened again once it has finished.
    r.db.db().detach();
    QProcess demo;
    demo.start(QStringLiteral(LUMADEX_BINARY_DIR "/db/lumadex_demo"), {r.db.path(), QStringLiteral("--year"), QStringLiteral("2024")});
    ASSERT_TRUE(demo.waitForFinished(60000));
    r.db.db().attach(r.db.path(), TestDatabase::defaultParams());
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();

    fb::Database &db = r.db.db();
    // These fixed sizes give the later comparison its value. The expected counts are queried from
    // the same database, and on an empty one they would all be zero.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM DESPES")), 250);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM DESLIQ")), 375);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM RATEIO_PAGAMENTO")), 500);

    r.pad.LeParametros();
    r.porGrupo(QStringLiteral("1"));
    r.tela.escolheMes(1, 2024);
    r.tela.itens[0] = r.tela.itens[1] = r.tela.itens[2] = true;
    ASSERT_TRUE(r.gera()) << r.tela.memo.join(u'\n').toStdString();
    EXPECT_FALSE(ERROS_GERADOS) << r.tela.memo.join(u'\n').toStdString();
    EXPECT_EQ(r.mensagens.last().text, QStringLiteral("Arquivos Gerados Com Sucesso!"));

    // The rules are written again as plain SQL, independent of the writers: every commitment;
    // liquidations of budget rows that are not extra or whose account begins with 3211; payments
    // of every entity except 2, the chamber in this group.
    const qint64 expected[] = {
        count(db, QStringLiteral("SELECT COUNT(*) FROM DESPES")),
        count(db, QStringLiteral("SELECT COUNT(*) FROM DESLIQ L JOIN DESPES P ON P.PKEMP = L.PKEMP "
                                 "JOIN DESDIS B ON B.FICHA = P.FICHA WHERE B.EXTRA = 'N' OR B.BALCO LIKE '3211%'")),
        count(db, QStringLiteral("SELECT COUNT(*) FROM RATEIO_PAGAMENTO R JOIN DESPES P ON P.PKEMP = R.PKEMP "
                                 "JOIN DESDIS B ON B.FICHA = P.FICHA WHERE B.EMPRESA <> 2")),
    };
    const int widths[] = {pad::budget::EmpenhoWidth, pad::budget::LiquidacWidth, pad::budget::PagamentWidth};
    int i = 0;
    for (const char *file : {"EMPENHO.txt", "LIQUIDAC.txt", "PAGAMENT.txt"}) {
        const QList<QByteArray> lines = r.arquivo(QString::fromLatin1(file)).split('\n');
        // Two lines are not records, the header and the trailer.
        EXPECT_EQ(lines.size() - 2, expected[i]) << file;
        // An assertion here, so that one wrong width ends the test instead of repeating the
        // message for hundreds of records.
        for (qsizetype l = 1; l + 1 < lines.size(); ++l) ASSERT_EQ(lines[l].size(), widths[i] + 1) << file << " " << l;
        EXPECT_EQ(lines.last(), "FINALIZADOR" + QByteArray::number(expected[i]).rightJustified(10, '0')) << file;
        ++i;
    }
}
