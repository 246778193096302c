// Transactions against a real embedded database with two connections: visibility of
// committed and uncommitted work, isolation options, and waits on a locked row.

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/test_database.h"

#include <firebird/Interface.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The statement is local, so it is gone before the caller commits or rolls back. Sorting by ID
// makes the result comparable with a literal list.
QList<int> ids(fb::Transaction &tx)
{
    fb::Statement st(tx);
    st.prepare("SELECT ID FROM T ORDER BY ID");
    st.execute();
    QList<int> out;
    while (st.fetch()) out << st.asInt32(0);
    return out;
}

// Leaves the row uncommitted; the caller decides what becomes of it.
void insert(fb::Transaction &tx, int id)
{
    fb::Statement st(tx);
    st.prepare("INSERT INTO T (ID, V) VALUES (?, 'x')");
    st.setInt32(0, id);
    st.execute();
}

class FbTransaction : public ::testing::Test {
protected:
    // Each test has its own fixture object and therefore a new database with an empty T.
    void SetUp() override { t.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"); }
    TestDatabase t;
};

TEST_F(FbTransaction, OtherConnectionsSeeCommittedWorkOnly)
{
    fb::Transaction a(t.db());
    insert(a, 1);
    a.commit();
    insert(a, 2); // started again by the statement, not committed

    fb::Database other;
    other.attach(t.path(), TestDatabase::defaultParams());
    fb::Transaction readCommitted(other);
    // Both transactions belong to the second connection and differ only in isolation, so a
    // difference in what they see comes from that alone.
    fb::Transaction snapshot(other, {fb::Isolation::Snapshot});
    EXPECT_EQ(ids(readCommitted), QList<int>({1}));
    EXPECT_EQ(ids(snapshot), QList<int>({1}));

    // Publishes row 2 but keeps the transaction active. The read committed reader sees the row in
    // its next query without being restarted.
    a.commitRetaining();
    EXPECT_TRUE(a.inTransaction());
    EXPECT_EQ(ids(readCommitted), QList<int>({1, 2}));
    EXPECT_EQ(ids(snapshot), QList<int>({1})); // its view was fixed when it started
    // Ending the transaction gives up its old view; the next query starts a new one, which
    // includes row 2.
    snapshot.commit();
    EXPECT_EQ(ids(snapshot), QList<int>({1, 2}));

    // The options are isolation, waiting, lock timeout in seconds and read-only, in this order.
    fb::Transaction readOnly(other, {fb::Isolation::ReadCommittedRecordVersion, true, 0, true});
    try {
        insert(readOnly, 3);
        FAIL() << "a read-only transaction wrote";
    } catch (const fb::FbError &e) {
        EXPECT_TRUE(e.hasGds(isc_read_only_trans)) << e.what();
    }
}

TEST_F(FbTransaction, WorkNotCommittedIsRolledBack)
{
    {
        fb::Transaction a(t.db());
        insert(a, 1);
    } // destroyed while active
    fb::Transaction b(t.db());
    insert(b, 2);
    fb::Statement open(b); // a statement still prepared does not keep the work either
    open.prepare("SELECT ID FROM T");
    // Detaching ends the active transaction, so row 2 is lost just as row 1 was when its object
    // was destroyed.
    t.db().detach();
    EXPECT_FALSE(b.inTransaction());
    // Without a connection a start must throw, not appear to succeed.
    EXPECT_THROW(b.start(), fb::FbError);

    t.db().attach(t.path(), TestDatabase::defaultParams());
    fb::Transaction c(t.db());
    EXPECT_TRUE(ids(c).isEmpty());
    insert(b, 3); // the old transaction object works again on the reopened connection
    b.commit();
    // Transaction c is still the one from the earlier query; being read committed, it sees row 3
    // as soon as b commits.
    EXPECT_EQ(ids(c), QList<int>({3}));
}

// One side holds an uncommitted update of row 1; the other updates it in a waiting read
// committed transaction on its own connection and thread.
struct Outcome {
    // Set only after the commit, so true means that the whole update went through.
    bool ok = false;
    QString error;
    bool conflict = false;
    std::chrono::milliseconds took{};
};

// Connecting and preparing come before the clock starts, so took covers only the update and its
// commit. An FbError from these two ends up in the result; one from the setup leaves the function.
Outcome updateFromOtherConnection(const QString &path, const fb::TransactionOptions &options,
                                  std::atomic<bool> &started)
{
    Outcome out;
    fb::Database db;
    db.attach(path, TestDatabase::defaultParams());
    fb::Transaction tx(db, options);
    fb::Statement st(tx);
    st.prepare("UPDATE T SET V = 'b' WHERE ID = 1");
    const auto t0 = std::chrono::steady_clock::now();
    // Set as late as possible. Raised before the attach, it would let the caller mistake a slow
    // connection for a wait on the row.
    started = true;
    try {
        st.execute();
        tx.commit();
        out.ok = true;
    } catch (const fb::FbError &e) {
        out.error = e.message();
        out.conflict = e.hasGds(isc_update_conflict) || e.hasGds(isc_read_conflict);
    }
    out.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    return out;
}

TEST_F(FbTransaction, ConflictingUpdateWaitsForTheOtherSide)
{
    for (const bool otherCommits : {true, false}) {
        SCOPED_TRACE(otherCommits ? "other side commits" : "other side rolls back");
        // Puts row 1 back to its first state, so the second round does not depend on how the first
        // one ended.
        t.exec("DELETE FROM T; INSERT INTO T VALUES (1, 'o');");
        fb::Transaction a(t.db());
        fb::Statement upd(a);
        upd.prepare("UPDATE T SET V = 'a' WHERE ID = 1");
        upd.execute();
        ASSERT_EQ(upd.rowsAffected(), 1u);

        std::atomic<bool> started{false};
        // The async policy forces a separate thread; a deferred call would not run until get, and
        // the loop below would never see the flag. std::ref is needed because async copies its
        // arguments.
        auto other = std::async(std::launch::async, updateFromOtherConnection, t.path(), fb::TransactionOptions{},
                                std::ref(started));
        while (!started) std::this_thread::sleep_for(5ms);
        // No result after 400 ms means that the other update is still blocked by the row held
        // here.
        ASSERT_EQ(other.wait_for(400ms), std::future_status::timeout) << "the update did not wait";
        if (otherCommits) a.commit();
        else a.rollback();
        ASSERT_EQ(other.wait_for(20s), std::future_status::ready);
        const Outcome out = other.get();
        // The clock started before the flag was set and the 400 ms began after it was seen, so the
        // measured time cannot be shorter.
        EXPECT_GE(out.took, 400ms);
        // A commit leaves a newer version of the row, and the waiting update fails with a
        // conflict. A rollback restores the old version and the update goes through.
        if (otherCommits) {
            EXPECT_FALSE(out.ok);
            EXPECT_TRUE(out.conflict) << out.error.toStdString();
            EXPECT_TRUE(out.error.contains("update conflicts with concurrent update")) << out.error.toStdString();
        } else {
            EXPECT_TRUE(out.ok) << out.error.toStdString();
        }
    }
}

// The first transaction holds row 1 through both cases and never ends it, so the other side can
// only give up. No second thread is needed because each call returns by itself.
TEST_F(FbTransaction, NoWaitFailsAtOnceAndLockTimeoutAfterItsSeconds)
{
    t.exec("INSERT INTO T VALUES (1, 'o');");
    fb::Transaction a(t.db());
    fb::Statement upd(a);
    upd.prepare("UPDATE T SET V = 'a' WHERE ID = 1");
    upd.execute();

    struct Case { fb::TransactionOptions options; std::chrono::milliseconds atLeast, below; };
    // Without waiting the error must come in under 900 ms. With a timeout of 2 s, anything from
    // 1000 ms up to 10 s passes, which leaves room for the ticks and for a slow machine.
    const Case cases[] = {
        {{fb::Isolation::ReadCommittedRecordVersion, false, 0, false}, 0ms, 900ms},
        // The lock manager counts the timeout in whole-second ticks.
        {{fb::Isolation::ReadCommittedNoRecordVersion, true, 2, false}, 1000ms, 10s},
    };
    for (const Case &c : cases) {
        // The function requires the flag, but nobody reads it here.
        std::atomic<bool> started{false};
        const Outcome out = updateFromOtherConnection(t.path(), c.options, started);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.conflict) << out.error.toStdString();
        EXPECT_GE(out.took, c.atLeast) << out.error.toStdString();
        EXPECT_LT(out.took, c.below);
    }
}

} // namespace
