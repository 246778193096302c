#pragma once
// An explicit transaction on one connection. Nothing runs outside one: statements execute in
// the transaction they are given, and work is kept only by commit().

#include <memory>

namespace Firebird { class ITransaction; }

namespace fb {

class Database;
namespace detail { struct Connection; }

enum class Isolation {
    ReadCommittedRecordVersion,   // sees the last committed version of a row
    ReadCommittedNoRecordVersion, // waits for (or fails on) a row another transaction changed
    Snapshot,                     // "concurrency": a stable view from the start
    Consistency,                  // snapshot with table stability
};

struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommittedRecordVersion;
    bool wait = true;           // wait on a lock conflict instead of failing at once
    int lockTimeoutSeconds = 0; // with wait: 0 waits as long as it takes
    bool readOnly = false;
};

class Transaction {
public:
    explicit Transaction(Database &db, const TransactionOptions &options = {});
    ~Transaction(); // rolls back when still active
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Options take effect at the next start().
    void setOptions(const TransactionOptions &options) { options_ = options; }
    const TransactionOptions &options() const { return options_; }

    void start(); // throws when already active
    void commit();
    void rollback();
    void commitRetaining(); // commits and keeps the transaction (and its cursors) open
    bool inTransaction() const { return tra_ != nullptr; }

    // Starts the transaction when it is not active (statements call this before they run).
    void ensureStarted() { if (!tra_) start(); }

    Firebird::ITransaction *handle() const { return tra_; }
    Database &database() const { return *db_; } // valid while that Database object lives

private:
    friend class Database;
    friend class Statement;
    void abandon(); // the connection is going away
    void closeCursors();
    Database *db_;
    std::shared_ptr<detail::Connection> conn_;
    TransactionOptions options_;
    Firebird::ITransaction *tra_ = nullptr;
};

} // namespace fb
