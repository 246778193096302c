#pragma once
// The provider between a client dataset and the database: it runs the dataset's command text on
// a connection to fill it, and writes its change log back as parameterised INSERT, UPDATE and
// DELETE statements on one table.
//
// Transactions. Reading runs in the transaction given by setReadTransaction() or, without one,
// in a short read-only transaction of its own. Writing runs in an UpdateTransaction:
//
//     data::UpdateTransaction tx(db);
//     tx.start();
//     const int errors = cds.applyUpdates(-1, tx); // or provider.setUpdateTransaction(&tx)
//     errors ? tx.rollback() : tx.commit();
//
// The rows the apply wrote are "applied in tx": they stay in the dataset's change log until tx
// commits, and a rollback makes them pending again, so nothing the user changed is lost by a
// failed save. Commit and roll back through the UpdateTransaction (not through its
// transaction()), because that is how the datasets hear of the outcome. An apply with no active
// update transaction runs in its own transaction, committed when the number of refused rows is
// within maxErrors and rolled back otherwise.

#include "platform/data/clientdataset.h"
#include "platform/fb/transaction.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

namespace fb {
class Database;
class Statement;
}

namespace data {

namespace detail {
// One run of a transaction, shared with the change-log entries written in it.
struct Epoch {
    enum State { Active, Committed, RolledBack };
    State state = Active;
};
} // namespace detail

class UpdateTransaction {
public:
    explicit UpdateTransaction(fb::Database &db, const fb::TransactionOptions &options = {});
    ~UpdateTransaction(); // rolls back when still active
    UpdateTransaction(const UpdateTransaction &) = delete;
    UpdateTransaction &operator=(const UpdateTransaction &) = delete;

    void start();
    void commit();
    void rollback();
    bool inTransaction() const { return tx_.inTransaction(); }
    // For statements that run beside the apply in the same transaction.
    fb::Transaction &transaction() { return tx_; }
    fb::Database &database() const { return tx_.database(); }

private:
    friend class Provider;
    friend struct detail::ApplyRun;
    void end(detail::Epoch::State how);
    fb::Transaction tx_;
    std::shared_ptr<detail::Epoch> epoch_;
};

enum class UpdateMode {
    WhereAll,     // the row is found by every field marked InWhere
    WhereChanged, // by the key and the fields this change touched
    WhereKeyOnly, // by the key alone
};

class Provider {
public:
    explicit Provider(fb::Database &db);
    ~Provider();
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

    fb::Database &database() const { return *db_; }
    void setReadTransaction(fb::Transaction *tx) { readTx_ = tx; }
    fb::Transaction *readTransaction() const { return readTx_; }
    void setUpdateTransaction(UpdateTransaction *tx) { updateTx_ = tx; }
    UpdateTransaction *updateTransaction() const { return updateTx_; }

    void setUpdateMode(UpdateMode mode) { mode_ = mode; }
    UpdateMode updateMode() const { return mode_; }
    // The table that changes are written to. Without it: onGetTableName, and failing that the
    // one table the query reads from.
    void setTableName(const QString &table) { table_ = table; }
    const QString &tableName() const { return table_; }

    std::function<QString(const ClientDataSet &)> onGetTableName;
    // Before each row is written; may change the fields' provider flags for that row.
    std::function<void(ClientDataSet &, UpdateKind)> beforeUpdateRecord;
    std::function<void(ClientDataSet &, UpdateKind)> afterUpdateRecord;

private:
    friend class ClientDataSet;
    friend struct detail::ApplyRun;
    void fetch(ClientDataSet &ds);
    int apply(ClientDataSet &ds, int maxErrors, UpdateTransaction *given);
    void bindParams(const ClientDataSet &ds, fb::Statement &st) const;
    QStringList primaryKey(fb::Transaction &tx, const QString &table);

    fb::Database *db_;
    fb::Transaction *readTx_ = nullptr;
    UpdateTransaction *updateTx_ = nullptr;
    UpdateMode mode_ = UpdateMode::WhereAll;
    QString table_;
    QHash<QString, QStringList> keys_; // primary key columns by table
};

// "Lumadex_FUNCAO" as the server stores an unquoted name (LUMADEX_FUNCAO); a quoted name keeps
// its case. The result is ready to be put in SQL between double quotes.
QString storedIdentifier(const QString &name);
QString quotedIdentifier(const QString &storedName);

} // namespace data
