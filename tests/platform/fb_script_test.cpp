// Splitting isql-style scripts, and the schema tool that builds a database from them.

#include "platform/fb/database.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Terminators count only outside quoted strings, quoted identifiers and comments. The script puts
// a semicolon or a caret into each of these places, so a splitter that misses one state returns
// extra pieces, and the size check stops the test before the indexing.
TEST(FbScript, SplitsOnTerminatorsOutsideQuotesAndComments)
{
    const QString script = QString::fromUtf8(
        "/* header; with a semicolon */\n"
        "CREATE TABLE A (S VARCHAR(10) DEFAULT 'a;b', \"Odd;Name\" INTEGER); -- trailing; comment\n"
        "INSERT INTO A (S) VALUES ('it''s; ok');\n"
        "\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS\n"
        "BEGIN\n"
        "  INSERT INTO A (S) VALUES ('^;'); -- comment ^\n"
        "END^\n"
        "set term ; ^\n"
        "  ;  ;\n"
        "-- only a comment;\n"
        "INSERT INTO A (S) VALUES ('Atenção')");
    const auto got = fb::splitScript(script);
    // Four statements remain because both SET TERM lines are consumed, the lone semicolons yield
    // nothing and a comment without a statement is dropped.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].sql, "CREATE TABLE A (S VARCHAR(10) DEFAULT 'a;b', \"Odd;Name\" INTEGER)");
    EXPECT_EQ(got[0].line, 2);
    EXPECT_EQ(got[1].sql, "INSERT INTO A (S) VALUES ('it''s; ok')");
    EXPECT_EQ(got[1].line, 3);
    // A comment inside a statement is kept with its line breaks. Only the caret after END is
    // removed, since it was the terminator in force there.
    EXPECT_EQ(got[2].sql, "CREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO A (S) VALUES ('^;'); -- comment ^\nEND");
    EXPECT_EQ(got[2].line, 6);
    EXPECT_EQ(got[3].sql, QString::fromUtf8("INSERT INTO A (S) VALUES ('Atenção')"));
    // The last statement has no terminator; the end of the text closes it.
    EXPECT_EQ(got[3].line, 13);
}

class MkdbTool : public ::testing::Test {
protected:
    // Gives the tool's exit code, or -1 when it did not start, ran past 60 s or crashed. Its
    // stderr goes to output, which the next finished run replaces.
    int run(const QString &target, const QString &schema)
    {
        QProcess p;
        p.start(QStringLiteral(LUMADEX_BINARY_DIR "/db/lumadex_mkdb"), {target, schema});
        if (!p.waitForFinished(60000)) {
            p.kill();
            return -1;
        }
        output = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // ASSERT_TRUE leaves only this helper, not the calling test. The file is closed by its
    // destructor on return, so the tool started afterwards reads the full text.
    void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList leftovers() const { return QDir(dir.path()).entryList({"*.part*"}, QDir::Files); }

    QTemporaryDir dir;
    QByteArray output;
};

TEST_F(MkdbTool, RunsTheScriptsInNameOrderIntoADialect3Win1252Database)
{
    const QString schema = dir.filePath("schema");
    QDir().mkpath(schema);
    // The later name is written first. Its INSERT needs the table from 010_tables.sql, so running
    // in order of creation would fail.
    write(schema + "/020_data.sql", "INSERT INTO T (ID) VALUES (1);\nSET TERM ^ ;\n"
                                   "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 41; END^\nSET TERM ; ^\n");
    write(schema + "/010_tables.sql", "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);");
    // Running this file would be a syntax error, so exit code 0 shows that it was passed over.
    write(schema + "/notes.txt", "not sql;");
    const QString target = dir.filePath("OUT.FDB");
    ASSERT_EQ(run(target, schema), 0) << output.constData();
    EXPECT_TRUE(leftovers().isEmpty());

    fb::Database db;
    db.attach(target, TestDatabase::defaultParams());
    fb::Transaction tx(db);
    fb::Statement st(tx);
    st.prepare("SELECT (SELECT COUNT(*) FROM T), MON$SQL_DIALECT, MON$PAGE_SIZE, "
               "(SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE) FROM MON$DATABASE");
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.asInt64(0), 1);
    EXPECT_EQ(st.asInt64(1), 3);
    EXPECT_EQ(st.asInt64(2), 8192);
    EXPECT_EQ(st.asString(3), "WIN1252");
}

TEST_F(MkdbTool, AFailingScriptLeavesTheExistingTargetAlone)
{
    const QString schema = dir.filePath("schema");
    QDir().mkpath(schema);
    write(schema + "/010.sql", "CREATE TABLE T (ID INTEGER);\n\nCREATE TABLE T (ID INTEGER);\n");
    const QString target = dir.filePath("OUT.FDB");
    // The target is plain text here, which makes a byte comparison enough to prove that it was not
    // touched.
    write(target, "previous");
    EXPECT_EQ(run(target, schema), 1);
    EXPECT_TRUE(output.contains("010.sql:3:")) << output.constData();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "previous");
    EXPECT_TRUE(leftovers().isEmpty());

    // An empty schema folder still gives a usable database.
    const QString empty = dir.filePath("empty");
    QDir().mkpath(empty);
    ASSERT_EQ(run(dir.filePath("EMPTY.FDB"), empty), 0) << output.constData();
    fb::Database db;
    db.attach(dir.filePath("EMPTY.FDB"), TestDatabase::defaultParams());
    EXPECT_TRUE(db.isConnected());
}

} // namespace

namespace {

TEST(TestDatabaseFixture, SecondDatabasesAreSeparateCopiesOfTheTemplate)
{
    TestDatabase t;
    // Only the main database gets this row, so the counts below tell it from the other two: 1
    // there and 0 in each copy.
    t.exec("INSERT INTO VERSAO (NROSCRIPT) VALUES (16365);");
    fb::Database &last = t.openSecond(TestDatabase::Second::LastYear);
    // Asking again for the same kind must return the same object, hence the comparison of
    // addresses.
    EXPECT_EQ(&t.openSecond(TestDatabase::Second::LastYear), &last);
    fb::Database &chart = t.openSecond(TestDatabase::Second::ChartOfAccounts, "TCE_PCASP.FDB");
    EXPECT_TRUE(t.secondPath(TestDatabase::Second::ChartOfAccounts).endsWith("/TCE_PCASP.FDB"));
    for (fb::Database *db : {&t.db(), &last, &chart}) {
        fb::Transaction tx(*db);
        fb::Statement st(tx);
        st.prepare("SELECT COUNT(*) FROM VERSAO");
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.asInt64(0), db == &t.db() ? 1 : 0) << db->path().toStdString();
    }
}

} // namespace
