// The template database built from db/schema, and the demo municipality that lumadex_demo writes
// into a copy of it.

#include "support/test_database.h"

#include "core/funcoes.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Rows of a query as text, one "|"-joined line per row (CHAR blanks trimmed).
QStringList rows(fb::Database &db, const QString &sql)
{
    // The statement is declared after the transaction it runs in, so on every way out, an
    // exception included, it is destroyed first.
    fb::Transaction tx(db);
    fb::Statement st(tx);
    st.prepare(sql);
    st.execute();
    QStringList out;
    while (st.fetch()) {
        QStringList cells;
        // NULL gets a visible mark because an empty or all-blank column also trims to nothing;
        // without the mark the two would compare equal.
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("<null>") : st.asString(i).trimmed());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString one(fb::Database &db, const QString &sql)
{
    // A query without rows gives an empty string here, the same as a first row holding one empty
    // cell. Callers that must tell them apart check a count or split the line and test its size.
    const QStringList r = rows(db, sql);
    return r.isEmpty() ? QString() : r.first();
}

// The parameter is taken by value, so stripping the mask changes only the copy: "12.3/4-5" becomes
// "12345" and the caller's text stays masked.
QString digitsOf(QString s) { return s.remove(QRegularExpression(QStringLiteral("[^0-9]"))); }

// Primary-key columns of a table, in key order, joined by ",".
QString primaryKey(fb::Database &db, const QString &table)
{
    // The key's columns come from the segments of the index that backs the constraint. A table
    // without a primary key and a table that does not exist both give no rows, hence an empty
    // string. The name is compared with the system catalogue, where unquoted identifiers are
    // stored in upper case, so it must be passed that way.
    return rows(db, QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c "
                                   "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                   "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.RDB$RELATION_NAME = '%1' "
                                   "ORDER BY s.RDB$FIELD_POSITION")
                        .arg(table))
        .join(QLatin1Char(','));
}

} // namespace

TEST(TemplateSchema, EveryTableExistsWithItsPrimaryKey)
{
    struct Case { const char *table; const char *key; };
    // An empty key states that the table has no primary key. The order of the columns counts as
    // well: "EMPRESA,GRUPO" would not match the key of TABEMPREL.
    const Case cases[] = {
        {"VERSAO", ""},
        {"CADCLI", "CGC"},
        {"CONFIG_VURM", "MODULO,PARAMETRO"},
        {"TABEMPRESA", "EMPRESA"},
        {"TABEMPGRUPO", "GRUPO"},
        {"TABEMPREL", "GRUPO,EMPRESA"},
        {"LOGO", ""},
        {"DESFOR", "CODIF"},
        {"LUMADEX_PARAM", ""},
        {"LUMADEX_CADASTRO", "EMPRESA,SEQUENCIA"},
        {"LUMADEX_ORGAO", "ORGTIPO,ORGCODENTGRP,ORGANO,ORGCOD"},
        {"LUMADEX_UNIORCAM", "UNITIPO,UNICODENTGRP,UNIANO,UNICOD,UNICODORC"},
        {"LUMADEX_FUNCAO", "FUNCTIPO,FUNCCODENTGRP,FUNCANO,FUNCCOD"},
        {"LUMADEX_SUBFUNCAO", "SUBFUNCTIPO,SUBFUNCENTGRP,SUBFUNCANO,SUBFUNCCOD"},
        {"LUMADEX_PROGRAMA", "PROGTIPO,PROGCODENTGRP,PROGANO,PROGCOD"},
        {"LUMADEX_PROJATIV", "PROJTIPO,PROJCODENTGRP,PROJANO,PROJCOD"},
        {"LUMADEX_RUBRICA", "RUBRTIPO,RUBRCODENTGRP,RUBRANO,RUBRCOD"},
        {"LUMADEX_BREC_ANT", ""},
        {"LUMADEX_REC_ANT", "TIPO,CODENTGRP,CODRECEITA,CODORGAO,CARACPEC,CODRECVINC"},
        {"LUMADEX_BRUB_ANT", "TIPO,CODENTGRP,EMPENHO"},
        {"LUMADEX_BVER_ANT", "TIPO,CODENTGRP,CODRECEITA,CODORGAO"},
        {"LUMADEX_BVMOVANT", "TIPO,CODENTGRP,CODRECEITA,CODORGAO"},
    };
    TestDatabase t;
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        // Existence is checked apart from the key, since a missing table would also return the
        // empty key expected of VERSAO or LOGO. Both checks are non-fatal, so one run reports all
        // the tables that differ.
        EXPECT_EQ(one(t.db(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                                  .arg(table)),
                  QStringLiteral("1"));
        EXPECT_EQ(primaryKey(t.db(), table), QString::fromLatin1(c.key));
    }
}

// Each case inserts a row and then one that must clash with it. The LUMADEX_ORGAO pair differs
// only in the name, which shows that the name is no part of the key. LUMADEX_PARAM has no primary
// key, yet its second row must be refused too.
TEST(TemplateSchema, DuplicateKeysAndASecondParameterRowAreRefused)
{
    TestDatabase t;
    // The error translator recognises a key violation by the constraint's "PK_" name.
    const struct { const char *first; const char *again; const char *needle; } cases[] = {
        {"INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 1)",
         "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (3, 1)", "PK_TABEMPREL"},
        {"INSERT INTO Lumadex_ORGAO VALUES (2023, '01', 'CAMARA', 'E', 1)",
         "INSERT INTO Lumadex_ORGAO VALUES (2023, '01', 'OUTRO NOME', 'E', 1)", "PK_LUMADEX_ORGAO"},
        {"INSERT INTO Lumadex_PARAM (SIAPC) VALUES ('F')", "INSERT INTO Lumadex_PARAM (SIAPC) VALUES ('F')",
         "Lumadex_PARAM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.again);
        // The first insert stands outside the try block, so an error there fails the test instead
        // of passing for the expected refusal.
        t.exec(QString::fromLatin1(c.first) + QLatin1Char(';'));
        try {
            t.exec(QString::fromLatin1(c.again) + QLatin1Char(';'));
            // Reached only when the second insert went through. The failure is recorded without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const fb::FbError &e) {
            // The search is case-sensitive, so each needle has to be spelled as it appears in the
            // message.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.needle))) << e.message().toStdString();
        }
    }
    // The same register row under another owner is a different row.
    t.exec(QStringLiteral("INSERT INTO Lumadex_ORGAO VALUES (2023, '01', 'CAMARA', 'G', 1);"));
    // Two rows are the 'CAMARA' rows of owners 'E' and 'G'; a third would mean that 'OUTRO NOME'
    // had been stored in the loop above.
    EXPECT_EQ(one(t.db(), QStringLiteral("SELECT COUNT(*) FROM Lumadex_ORGAO")), QStringLiteral("2"));
}

TEST(TemplateSchema, SetContextoKeepsTheValueForTheSession)
{
    TestDatabase t;
    fb::Transaction tx(t.db());
    fb::Statement st(tx);
    st.prepare(QStringLiteral("EXECUTE PROCEDURE SET_CONTEXTO('_DB', '-1')"));
    st.execute();
    // The value is read back through the USER_SESSION namespace, so a procedure that stored it
    // under USER_TRANSACTION would give NULL here. RDB$DATABASE serves as a table of exactly one
    // row.
    st.prepare(QStringLiteral("SELECT RDB$GET_CONTEXT('USER_SESSION', '_DB') FROM RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.asString(0), QStringLiteral("-1"));
}

namespace {

// Runs lumadex_demo on the test's database file; the test's own connection is closed meanwhile
// (one process opens a file at a time).
int runDemo(TestDatabase &t, const QStringList &options, QString *output = nullptr)
{
    const QString exe = QStringLiteral(LUMADEX_BINARY_DIR "/db/lumadex_demo");
    // This check comes before the detach, so on this way out the test's connection is still open.
    if (!QFile::exists(exe)) {
        ADD_FAILURE() << "lumadex_demo has not been built";
        return -1;
    }
    // The order matters: detach, let the program run to its end, then attach again. The caller can
    // query through the same database object as soon as this function returns.
    t.db().detach();
    QProcess p;
    p.start(exe, QStringList{t.path()} + options);
    p.waitForFinished(60000);
    // Standard error comes first, followed by standard output, so a caller can search one string
    // whichever stream the program wrote to.
    if (output) *output = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    t.db().attach(t.path(), TestDatabase::defaultParams());
    // A crash has no meaningful exit code and is reported as -1, which a test expecting 0 cannot
    // mistake for success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(DemoMunicipality, WritesClientEntitiesGroupSuppliersAndParameters)
{
    TestDatabase t;
    // Fatal on purpose: the queries below read rows that only a successful run has written.
    ASSERT_EQ(runDemo(t, {QStringLiteral("--size"), QStringLiteral("2"), QStringLiteral("--year"), QStringLiteral("2023")}), 0);
    fb::Database &db = t.db();

    // Only a lower bound, so a database with a higher script number passes. A missing row converts
    // to 0 and fails.
    EXPECT_GE(one(db, QStringLiteral("SELECT NROSCRIPT FROM VERSAO")).toInt(), 16365);

    const QStringList client = one(db, QStringLiteral("SELECT MEXER, EST, CGC, CID, EMPRESA FROM CADCLI")).split('|');
    // Guards the indexes below. With CADCLI empty, the split yields a single empty part and the
    // test stops here.
    ASSERT_EQ(client.size(), 5);
    EXPECT_EQ(client[0], QStringLiteral("2023"));
    EXPECT_EQ(client[1], QStringLiteral("RS"));
    EXPECT_TRUE(ValidaCNPJ(digitsOf(client[2]))) << client[2].toStdString();

    // The client's entity is the executive, and it carries the client's CNPJ.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT e.TIPO, e.CGC FROM TABEMPRESA e JOIN CADCLI c ON c.EMPRESA = e.EMPRESA")),
              QStringList{QStringLiteral("1|") + client[2]});
    const QStringList entities = rows(db, QStringLiteral("SELECT EMPRESA, TIPO, CGC FROM TABEMPRESA ORDER BY TIPO"));
    ASSERT_EQ(entities.size(), 3);
    QStringList kinds;
    for (const QString &e : entities) {
        const QStringList f = e.split('|');
        kinds << f[1];
        EXPECT_TRUE(ValidaCNPJ(digitsOf(f[2]))) << e.toStdString();
    }
    EXPECT_EQ(kinds, (QStringList{"1", "2", "8"}));
    // The inner joins drop a relation whose group or entity does not exist, so three rows also
    // prove that the references resolve.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT r.EMPRESA FROM TABEMPREL r JOIN TABEMPGRUPO g ON g.GRUPO = r.GRUPO "
                                      "JOIN TABEMPRESA e ON e.EMPRESA = r.EMPRESA ORDER BY r.EMPRESA")),
              (QStringList{"1", "2", "3"}));

    EXPECT_EQ(rows(db, QStringLiteral("SELECT MODULO, PARAMETRO FROM CONFIG_VURM ORDER BY PARAMETRO")),
              (QStringList{"CONTAS|CTA_PAG_DESCO", "CONTAS|RECEITA_DETALHE"}));

    // The parameter row as the program creates it at its first start.
    const QString city = one(db, QStringLiteral("SELECT UPPER(CID) FROM CADCLI"));
    // LICANO follows the --year option, and MUNICIPIO is the client's city in upper case without
    // accents. The last two columns must be NULL, not empty text.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT SIAPC, CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, LICANO, MUNICIPIO, "
                                      "CONTRATO_PAD, FORMA_IMPORTA_ARQAUX, PATH_ARQUIVO_EXEC_UG FROM Lumadex_PARAM")),
              QStringList{QStringLiteral("F|C|S|000|2023|") + RemoveAcentos(city) + QStringLiteral("|C|<null>|<null>")});

    // Suppliers scale with the size; every document is unique, masked and has valid check digits.
    const QStringList suppliers = rows(db, QStringLiteral("SELECT INSMF, CODTIP FROM DESFOR ORDER BY CODIF"));
    EXPECT_EQ(suppliers.size(), 50);
    QSet<QString> seen;
    for (const QString &s : suppliers) {
        const QStringList f = s.split('|');
        const QString d = digitsOf(f[0]);
        // The lengths prove the mask: a CNPJ has 14 digits and 4 separators, 18 characters in all,
        // and a CPF 11 digits and 3 separators, 14 in all. A CODTIP other than "01" or "02" fails
        // in the second branch.
        if (f[1] == QLatin1String("01")) EXPECT_TRUE(d.size() == 14 && ValidaCNPJ(d) && f[0].size() == 18) << s.toStdString();
        else EXPECT_TRUE(f[1] == QLatin1String("02") && d.size() == 11 && ValidaCPF(d) && f[0].size() == 14) << s.toStdString();
        // The bare digits are collected, so one number masked in two ways would still count as a
        // repetition.
        seen.insert(d);
    }
    EXPECT_EQ(seen.size(), suppliers.size());
}

TEST(DemoMunicipality, SameOptionsGiveTheSameRowsAndAFilledDatabaseIsRefused)
{
    TestDatabase a(QStringLiteral("A.FDB"));
    TestDatabase b(QStringLiteral("B.FDB"));
    ASSERT_EQ(runDemo(a, {}), 0);
    ASSERT_EQ(runDemo(b, {}), 0);
    // Ordering by CODIF makes the two lists comparable row by row.
    const QString suppliers = QStringLiteral("SELECT CODIF, NOME, INSMF, ENDER, CEP, TELEF FROM DESFOR ORDER BY CODIF");
    const QStringList rowsA = rows(a.db(), suppliers);
    EXPECT_EQ(rowsA.size(), 25);
    EXPECT_EQ(rowsA, rows(b.db(), suppliers));
    // The run had no --year option, so this pins the default year.
    EXPECT_EQ(one(a.db(), QStringLiteral("SELECT MEXER FROM CADCLI")), QStringLiteral("2024"));

    QString message;
    // A crash, reported as -1, would also differ from 0; the check that the message names CADCLI
    // tells a deliberate refusal from it.
    EXPECT_NE(runDemo(a, {QStringLiteral("--size"), QStringLiteral("3")}, &message), 0);
    EXPECT_TRUE(message.contains(QStringLiteral("CADCLI"))) << message.toStdString();
    // The refused run asked for another size, so unchanged rows show that it left the suppliers
    // alone.
    EXPECT_EQ(rows(a.db(), suppliers), rowsA);
}
