// Server errors keep their whole text line by line, with SQLCODE and GDS codes; the layer
// refuses what would run outside the caller's transaction.

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/test_database.h"

#include <firebird/Interface.h>
#include <gtest/gtest.h>

namespace {

TEST(FbError, UniqueViolationNamesTheConstraintOnItsOwnLine)
{
    TestDatabase t;
    t.exec("CREATE TABLE X (ID INTEGER NOT NULL, NOME VARCHAR(20), CONSTRAINT PK_X PRIMARY KEY (ID));"
           "INSERT INTO X VALUES (1, 'um');");
    fb::Transaction tx(t.db());
    fb::Statement ins(tx);
    ins.prepare("INSERT INTO X VALUES (?, ?)");
    ins.setInt32(0, 1);
    ins.setText(1, QString::fromUtf8("município"));
    try {
        ins.execute();
        FAIL() << "duplicate key accepted";
    } catch (const fb::FbError &e) {
        const QStringList lines = e.lines();
        EXPECT_GE(lines.size(), 2) << e.what();
        EXPECT_TRUE(lines.contains(R"(violation of PRIMARY or UNIQUE KEY constraint "PK_X" on table "X")")) << e.what();
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_TRUE(e.hasGds(isc_unique_key_violation));
        EXPECT_FALSE(e.hasGds(isc_update_conflict));
        EXPECT_EQ(std::string(e.what()), e.message().toStdString());
    }
    // The transaction survives the failed statement.
    ins.setInt32(0, 2);
    ins.execute();
    tx.commit();
}

TEST(FbError, SyntaxErrorsAndRefusedStatements)
{
    TestDatabase t;
    fb::Transaction tx(t.db());
    fb::Statement st(tx);
    try {
        st.prepare("SELEC 1 FROM RDB$DATABASE");
        FAIL() << "bad SQL prepared";
    } catch (const fb::FbError &e) {
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_TRUE(e.lines().contains("Token unknown - line 1, column 1")) << e.what();
    }
    // Commit and rollback go through Transaction, never as SQL text behind its back.
    EXPECT_THROW(st.prepare("COMMIT"), fb::FbError);
    EXPECT_THROW(st.prepare("SET TRANSACTION"), fb::FbError);
    EXPECT_TRUE(tx.inTransaction());
}

} // namespace
