// Values through the Firebird layer against real embedded databases: exact decimals, text in
// WIN1252 and NONE, dates and times, NULL, blobs, procedures and the description of columns.

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/text/cp1252.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace {

QString money(const Money &m) { return m.toString(); }

// The same numbers go in twice, as SQL literals and as parameters, and come back twice, as Money
// and as text made by the server. An error in one direction therefore cannot hide behind the same
// error in the other.
TEST(FbValues, NumericColumnsAreExactWhateverTheirStorage)
{
    TestDatabase t;
    // NUMERIC(18,4) and (15,2) are BIGINT on disk, (9,2) INTEGER, (4,2) SMALLINT.
    t.exec("CREATE TABLE M (ID INTEGER NOT NULL PRIMARY KEY, A NUMERIC(18,4), B NUMERIC(15,2), "
           "C NUMERIC(9,2), D NUMERIC(4,2));"
           "INSERT INTO M VALUES (1, 12345678901234.5678, 9999999999999.99, 9999999.99, 99.99);"
           "INSERT INTO M VALUES (2, -12345678901234.5678, -1234567890123.45, -0.01, -0.05);");
    struct Row { Money a, b, c, d; };
    // Each value is an integer and its number of decimals: Money(-5, 2) is -0.05. The first two
    // rows repeat the SQL literals above, so the expected list holds them twice.
    const Row written[] = {
        {Money(123456789012345678, 4), Money(999999999999999, 2), Money(999999999, 2), Money(9999, 2)},
        {Money(-123456789012345678, 4), Money(-123456789012345, 2), Money(-1, 2), Money(-5, 2)},
        {Money(1, 4), Money(10, 2), Money(0, 2), Money(1, 2)},
    };
    fb::Transaction tx(t.db());
    tx.start();
    fb::Statement ins(tx);
    ins.prepare("INSERT INTO M (ID, A, B, C, D) VALUES (?, ?, ?, ?, ?)");
    // IDs 10 to 12 sort after the literal rows 1 and 2 and before the rounded row 20, which fixes
    // the order of the expected list.
    for (int k = 0; k < 3; ++k) {
        ins.setInt32(0, 10 + k);
        ins.setMoney(1, written[k].a);
        ins.setMoney(2, written[k].b);
        ins.setMoney(3, written[k].c);
        ins.setMoney(4, written[k].d);
        ins.execute();
    }
    // A value with more decimals than the column is rounded half away from zero.
    ins.setInt32(0, 20);
    // -1.23455 becomes -1.2346, 12.345 becomes 12.35, -12.345 becomes -12.35 and 0.005 becomes
    // 0.01. Rounding half to even would give 12.34, -12.34 and 0.00 for the last three, so these
    // inputs tell the two rules apart.
    ins.setMoney(1, Money(-123455, 5));
    ins.setMoney(2, Money(12345, 3));
    ins.setMoney(3, Money(-12345, 3));
    ins.setMoney(4, Money(5, 3));
    ins.execute();
    tx.commit();

    // Reading in a new transaction after the commit means that the values come from committed
    // rows.
    tx.start();
    fb::Statement sel(tx);
    // The casts let the server write A and B as text, a check that does not pass through Money at
    // all.
    sel.prepare("SELECT ID, A, B, C, D, CAST(A AS VARCHAR(30)), CAST(B AS VARCHAR(30)) FROM M ORDER BY ID");
    sel.execute();
    ASSERT_EQ(sel.column(1).kind, fb::FieldKind::Numeric);
    // Decimals are given as a negative scale, so NUMERIC(18,4) has -4.
    EXPECT_EQ(sel.column(1).scale, -4);
    ASSERT_EQ(sel.column(4).kind, fb::FieldKind::Numeric);
    std::vector<QStringList> got;
    while (sel.fetch()) {
        QStringList row;
        for (int c = 1; c <= 4; ++c) row << money(sel.asMoney(c));
        row << sel.asString(5) << sel.asString(6);
        got.push_back(row);
    }
    const std::vector<QStringList> expected = {
        {"12345678901234.5678", "9999999999999.99", "9999999.99", "99.99", "12345678901234.5678", "9999999999999.99"},
        {"-12345678901234.5678", "-1234567890123.45", "-0.01", "-0.05", "-12345678901234.5678", "-1234567890123.45"},
        {"12345678901234.5678", "9999999999999.99", "9999999.99", "99.99", "12345678901234.5678", "9999999999999.99"},
        {"-12345678901234.5678", "-1234567890123.45", "-0.01", "-0.05", "-12345678901234.5678", "-1234567890123.45"},
        {"0.0001", "0.10", "0.00", "0.01", "0.0001", "0.10"},
        {"-1.2346", "12.35", "-12.35", "0.01", "-1.2346", "12.35"},
    };
    EXPECT_EQ(got, expected);
}

// Writes with one connection charset and reads with another; the bytes on disk must be the
// Windows-1252 form of the text in both the WIN1252 and the NONE column.
TEST(FbValues, AccentedTextRoundTripsThroughWin1252AndNone)
{
    // The euro sign, the curly quotes and the dash exist in Windows-1252 but not in Latin-1, so a
    // Latin-1 conversion would fail on the last two texts.
    const QString texts[] = {QString::fromUtf8("Atenção"), QString::fromUtf8("Município"), QString::fromUtf8("€"),
                             QString::fromUtf8("“aspas” ‘simples’ – fim")};
    TestDatabase t;
    t.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, W VARCHAR(40), N VARCHAR(40) CHARACTER SET NONE, "
           "C CHAR(30))");
    const QString path = t.path();
    // From here on only connections with an explicitly chosen charset touch the table.
    t.db().detach();

    int id = 0;
    // Two writing charsets times two reading ones give four combinations, and all of them must
    // return the same text.
    for (const char *writeCs : {"WIN1252", "NONE"}) {
        fb::Database w;
        w.attach(path, {"SYSDBA", {}, {}, writeCs});
        fb::Transaction wtx(w);
        fb::Statement ins(wtx);
        ins.prepare("INSERT INTO T (ID, W, N, C) VALUES (?, ?, ?, ?)");
        // The ID runs on over both writing rounds to keep the primary key unique. The first round
        // writes 1 to 4 and the second 5 to 8; firstId lets the readers find the rows of their own
        // round.
        const int firstId = id + 1;
        for (const QString &text : texts) {
            ins.setInt32(0, ++id);
            ins.setText(1, text);
            ins.setText(2, text);
            ins.setText(3, text);
            ins.execute();
        }
        wtx.commit();
        w.detach();

        for (const char *readCs : {"WIN1252", "NONE"}) {
            SCOPED_TRACE(QString("written %1, read %2").arg(writeCs, readCs).toStdString());
            fb::Database r;
            r.attach(path, {"SYSDBA", {}, {}, readCs});
            fb::Transaction rtx(r);
            fb::Statement sel(rtx);
            // The cast to OCTETS returns the stored bytes of W without a charset conversion.
            // OCTET_LENGTH does a similar job for N, where one byte per character is expected:
            // "Atenção" has 7 bytes here but would have 9 in UTF-8.
            sel.prepare("SELECT W, N, C, CAST(W AS VARCHAR(40) CHARACTER SET OCTETS), OCTET_LENGTH(N) "
                        "FROM T WHERE ID = ?");
            for (int k = 0; k < 4; ++k) {
                sel.setInt32(0, firstId + k);
                sel.execute();
                ASSERT_TRUE(sel.fetch());
                const QString &text = texts[k];
                EXPECT_EQ(sel.asString(0), text);
                EXPECT_EQ(sel.asString(1), text);
                EXPECT_EQ(sel.asString(2), text.leftJustified(30, ' ')); // CHAR keeps its blanks
                EXPECT_EQ(sel.asBytes(3), cp1252::encode(text));
                EXPECT_EQ(sel.asInt64(4), text.size());
                // ID is the primary key, so a second row would mean that the parameter was not
                // applied. The same prepared statement is then executed again with the next ID.
                EXPECT_FALSE(sel.fetch());
            }
        }
    }
}

TEST(FbValues, DatesTimesAndTimestampsAgreeWithTheServerCalendar)
{
    TestDatabase t;
    t.exec("CREATE TABLE D (ID INTEGER NOT NULL PRIMARY KEY, D DATE, T TIME, TS TIMESTAMP)");
    struct Case { QDate d; QTime t; QDateTime ts; const char *serverD, *serverT, *serverTs; };
    // Each case pairs the client's values with the text the server must print for them. The dates
    // cover a leap day, both ends of the calendar from year 1 to 9999, and 17 November 1858, day
    // zero of Firebird's date count, with the day before it as a negative number.
    const Case cases[] = {
        {QDate(2024, 2, 29), QTime(23, 59, 59, 999), QDateTime(QDate(2023, 12, 31), QTime(0, 0), Qt::UTC),
         "2024-02-29", "23:59:59.9990", "2023-12-31 00:00:00.0000"},
        {QDate(1858, 11, 17), QTime(0, 0), QDateTime(QDate(1858, 11, 16), QTime(12, 30, 1, 5), Qt::UTC),
         "1858-11-17", "00:00:00.0000", "1858-11-16 12:30:01.0050"},
        {QDate(1, 1, 1), QTime(12, 0, 0, 1), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
         "0001-01-01", "12:00:00.0010", "9999-12-31 23:59:59.9990"},
    };
    fb::Transaction tx(t.db());
    fb::Statement ins(tx);
    ins.prepare("INSERT INTO D VALUES (?, ?, ?, ?)");
    int id = 0;
    for (const Case &c : cases) {
        ins.setInt32(0, ++id);
        ins.setDate(1, c.d);
        ins.setTime(2, c.t);
        ins.setDateTime(3, c.ts);
        ins.execute();
    }
    fb::Statement sel(tx);
    // The text casts catch an encoding error that decoding would cancel out. The server prints
    // four decimals of a second, so 5 ms appear as .0050.
    sel.prepare("SELECT D, T, TS, CAST(D AS VARCHAR(30)), CAST(T AS VARCHAR(30)), CAST(TS AS VARCHAR(30)) "
                "FROM D ORDER BY ID");
    sel.execute();
    for (const Case &c : cases) {
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.asDate(0), c.d);
        EXPECT_EQ(sel.asTime(1), c.t);
        EXPECT_EQ(sel.asDateTime(2), c.ts);
        EXPECT_EQ(sel.asString(3), c.serverD);
        EXPECT_EQ(sel.asString(4), c.serverT);
        EXPECT_EQ(sel.asString(5), c.serverTs);
    }
    EXPECT_FALSE(sel.fetch());

    // Literals written by the server decode to the same calendar days.
    fb::Statement lit(tx);
    // Here nothing was encoded by the client, so decoding is tested by itself; the half second
    // must arrive as 500 ms.
    lit.prepare("SELECT DATE '2000-03-01', TIMESTAMP '1999-12-31 23:59:59.5', TIME '07:08:09' FROM RDB$DATABASE");
    lit.execute();
    ASSERT_TRUE(lit.fetch());
    EXPECT_EQ(lit.asDate(0), QDate(2000, 3, 1));
    EXPECT_EQ(lit.asDateTime(1), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 500), Qt::UTC));
    EXPECT_EQ(lit.asTime(2), QTime(7, 8, 9));
}

TEST(FbValues, NullBindsAndReadsForEveryKind)
{
    TestDatabase t;
    t.exec("CREATE TABLE N (ID INTEGER NOT NULL PRIMARY KEY, I INTEGER, B BIGINT, M NUMERIC(15,2), "
           "F DOUBLE PRECISION, S VARCHAR(10), C CHAR(3), D DATE, T TIME, TS TIMESTAMP, X BLOB SUB_TYPE TEXT)");
    fb::Transaction tx(t.db());
    fb::Statement ins(tx);
    ins.prepare("INSERT INTO N VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < 6; ++i) ins.setNull(i);
    ins.setDate(6, QDate());
    ins.setTime(7, QTime());
    ins.setDateTime(8, QDateTime());
    ins.setNull(9);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1u);

    fb::Statement sel(tx);
    // The subquery lets the server count the rows in which all ten columns are NULL. Without it, a
    // wrong value written and then misread as NULL would go unnoticed.
    sel.prepare("SELECT I, B, M, F, S, C, D, T, TS, X, "
                "(SELECT COUNT(*) FROM N WHERE I IS NULL AND B IS NULL AND M IS NULL AND F IS NULL AND S IS NULL "
                " AND C IS NULL AND D IS NULL AND T IS NULL AND TS IS NULL AND X IS NULL) FROM N");
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(sel.isNull(i)) << i;
    EXPECT_EQ(sel.asInt64(10), 1);
    // Reading NULL does not throw but gives an empty text, a zero amount or an invalid date. A
    // caller that must tell NULL from such a value has to ask isNull.
    EXPECT_EQ(sel.asString(4), QString());
    EXPECT_TRUE(sel.asMoney(2).isZero());
    EXPECT_FALSE(sel.asDate(6).isValid());

    // A parameter left without a value is refused rather than sent as anything.
    fb::Statement again(tx);
    again.prepare("INSERT INTO N (ID, I) VALUES (2, ?)");
    // Only the missing value can cause the error, since ID 2 is not in use.
    EXPECT_THROW(again.execute(), fb::FbError);
}

TEST(FbValues, BlobsRoundTrip)
{
    TestDatabase t;
    t.exec("CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, TXT BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY)");
    QString text;
    // Both contents are longer than 65535 bytes, the most that one blob segment can hold, so
    // writing and reading have to work in several pieces.
    for (int i = 0; text.size() < 100000; ++i) text += QString::fromUtf8("Atenção € %1 – município\r\n").arg(i);
    QByteArray bin;
    // 7 and 256 have no common factor, so every run of 256 bytes contains each byte value once,
    // zero included. A blob treated as text or cut at a zero byte would show.
    for (int i = 0; i < 70000; ++i) bin.append(char(i * 7 % 256));

    fb::Transaction tx(t.db());
    fb::Statement ins(tx);
    ins.prepare("INSERT INTO B VALUES (?, ?, ?)");
    ins.setInt32(0, 1);
    ins.setText(1, text);
    ins.setBytes(2, bin);
    ins.execute();
    tx.commit();

    tx.start();
    fb::Statement sel(tx);
    sel.prepare("SELECT TXT, BIN, CHAR_LENGTH(TXT), OCTET_LENGTH(TXT) FROM B");
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.column(0).kind, fb::FieldKind::TextBlob);
    EXPECT_EQ(sel.column(1).kind, fb::FieldKind::BinaryBlob);
    EXPECT_EQ(sel.asString(0), text);
    EXPECT_EQ(sel.asBytes(1), bin);
    // Equal counts of characters and bytes show the single-byte form; in UTF-8 the accents and the
    // euro sign would make the second number larger.
    EXPECT_EQ(sel.asInt64(2), text.size());
    EXPECT_EQ(sel.asInt64(3), text.size()); // one byte per character: stored as Windows-1252
}

TEST(FbValues, ProceduresAndBlocksReturnTheirOutputs)
{
    TestDatabase t;
    // The body holds semicolons as statement ends and one inside a literal, so the terminator is
    // changed to send the procedure to the server in one piece.
    t.exec("SET TERM ^ ;\n"
           "CREATE PROCEDURE SOMA (A INTEGER, B NUMERIC(15,2)) RETURNS (S NUMERIC(15,2), T VARCHAR(30)) AS\n"
           "BEGIN\n"
           "  S = A + B; -- the total\n"
           "  T = 'soma de ' || A || ';';\n"
           "END^\n"
           "SET TERM ; ^\n");
    fb::Transaction tx(t.db());
    fb::Statement proc(tx);
    proc.prepare("EXECUTE PROCEDURE SOMA(?, ?)");
    EXPECT_EQ(proc.type(), fb::StatementType::ExecProcedure);
    proc.setInt32(0, 7);
    // The amount is -123456789.01; adding 7 gives the -123456782.01 expected below.
    proc.setMoney(1, Money(-12345678901, 2));
    proc.execute();
    ASSERT_EQ(proc.columnCount(), 2);
    EXPECT_EQ(proc.column(0).alias, "S");
    EXPECT_EQ(money(proc.asMoney(0)), "-123456782.01");
    EXPECT_EQ(proc.asString(1), "soma de 7;");
    // The outputs can be read right after execute, as the checks above do. For loops written as
    // for a query, fetch still reports that single row once and then the end.
    EXPECT_TRUE(proc.fetch());
    EXPECT_FALSE(proc.fetch());

    fb::Statement block(tx);
    // Each SUSPEND hands out one row, so with N = 3 the block acts like a query with three rows.
    // It also takes an input parameter, which is bound like that of any other statement.
    block.prepare("EXECUTE BLOCK (N INTEGER = ?) RETURNS (I INTEGER, Q VARCHAR(10)) AS\n"
                  "BEGIN I = 0; WHILE (I < N) DO BEGIN I = I + 1; Q = 'n' || I; SUSPEND; END END");
    block.setInt32(0, 3);
    block.execute();
    QStringList rows;
    while (block.fetch()) rows << QString("%1:%2").arg(block.asInt64(0)).arg(block.asString(1));
    EXPECT_EQ(rows, QStringList({"1:n1", "2:n2", "3:n3"}));
}

TEST(FbValues, ColumnsAreDescribed)
{
    TestDatabase t;
    t.exec("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, V NUMERIC(15,2), C CHAR(5), S VARCHAR(10))");
    fb::Transaction tx(t.db());
    fb::Statement sel(tx);
    // The statement is never executed: type and columns are known after prepare. The alias and the
    // computed column are there to separate what comes from the table from what comes from the
    // query.
    sel.prepare("SELECT ID, V, C, S AS NOME, ID + 1 FROM K");
    EXPECT_EQ(sel.type(), fb::StatementType::Select);
    ASSERT_EQ(sel.columnCount(), 5);
    const fb::Column &id = sel.column(0), &v = sel.column(1), &c = sel.column(2), &s = sel.column(3);
    EXPECT_EQ(id.relation, "K");
    // ID is declared NOT NULL, while V has no such rule and is reported as nullable.
    EXPECT_FALSE(id.nullable);
    EXPECT_EQ(id.kind, fb::FieldKind::Integer);
    EXPECT_TRUE(v.nullable);
    EXPECT_EQ(v.scale, -2);
    EXPECT_EQ(c.kind, fb::FieldKind::Char);
    EXPECT_EQ(c.length, 5u);
    EXPECT_EQ(c.charset, 53u); // WIN1252
    // The name is that of the table column, the alias the one given in the query.
    EXPECT_EQ(s.name, "S");
    EXPECT_EQ(s.alias, "NOME");
    EXPECT_EQ(s.kind, fb::FieldKind::VarChar);
    // The lookup goes by alias and ignores case, so nome finds NOME at index 3. An unknown name
    // gives -1, which a caller must check before using it as an index.
    EXPECT_EQ(sel.columnIndex(u"nome"), 3);
    EXPECT_EQ(sel.columnIndex(u"missing"), -1);
    // ID + 1 is computed and belongs to no table, so its relation is empty.
    EXPECT_TRUE(sel.column(4).relation.isEmpty());
}

} // namespace
