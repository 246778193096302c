/*
 * Starts and ends a Firebird transaction on a shared connection. start() turns the options into a
 * parameter block and opens the transaction; commit() and rollback() close the cursors of the
 * statements bound to this object, then end it. A non-null tra_ is what active means, so start()
 * needs it null and the ending calls need it set. The connection holds plain pointers to its
 * transactions and statements, so construction and destruction must keep those lists in step.
 */
#include "platform/fb/transaction.h"

#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/internal.h"
#include "platform/fb/statement.h"

#include <algorithm>

namespace fb {

using namespace detail;

Transaction::Transaction(Database &db, const TransactionOptions &options)
    : db_(&db), conn_(db.conn_), options_(options)
{
    conn_->transactions.push_back(this);
}

Transaction::~Transaction()
{
    // An exception must not leave a destructor, so a failed rollback is swallowed. abandon() still
    // matters when closing a cursor threw before the handle was dropped.
    if (tra_) {
        try {
            rollback();
        } catch (...) {
            abandon();
        }
    }
    // Statements may outlive this object, so their pointer to it is cleared.
    for (Statement *s : conn_->statements)
        if (s->tx_ == this) s->tx_ = nullptr;
    auto &list = conn_->transactions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Transaction::start()
{
    if (tra_) throw FbError(QStringLiteral("Transaction is already active"));
    Firebird::IAttachment *att = conn_->require();
    Status st;
    Firebird::IXpbBuilder *tpb = util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0);
    st.check();
    switch (options_.isolation) {
    case Isolation::ReadCommittedRecordVersion:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        break;
    case Isolation::ReadCommittedNoRecordVersion:
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_no_rec_version);
        break;
    case Isolation::Snapshot: tpb->insertTag(&st, isc_tpb_concurrency); break;
    case Isolation::Consistency: tpb->insertTag(&st, isc_tpb_consistency); break;
    }
    tpb->insertTag(&st, options_.readOnly ? isc_tpb_read : isc_tpb_write);
    if (options_.wait) {
        tpb->insertTag(&st, isc_tpb_wait);
        if (options_.lockTimeoutSeconds > 0) tpb->insertInt(&st, isc_tpb_lock_timeout, options_.lockTimeoutSeconds);
    } else {
        tpb->insertTag(&st, isc_tpb_nowait);
    }
    if (st.failed()) {
        // The builder is disposed by hand because raise() leaves the function.
        tpb->dispose();
        st.raise();
    }
    Firebird::ITransaction *tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
    tra_ = tra;
}

void Transaction::closeCursors()
{
    for (Statement *s : conn_->statements)
        if (s->tx_ == this && s->cursor_) s->close();
}

void Transaction::commit()
{
    if (!tra_) throw FbError(QStringLiteral("Transaction is not active"));
    // Cursors stay closed even if the commit below fails.
    closeCursors();
    Status st;
    tra_->commit(&st);
    st.check(); // on failure the transaction stays active for the caller to roll back
    tra_ = nullptr;
}

void Transaction::rollback()
{
    if (!tra_) throw FbError(QStringLiteral("Transaction is not active"));
    closeCursors();
    Status st;
    tra_->rollback(&st);
    if (st.failed()) {
        // Unlike after a failed commit, the object becomes inactive here and can be started again.
        abandon();
        st.raise();
    }
    tra_ = nullptr;
}

void Transaction::commitRetaining()
{
    if (!tra_) throw FbError(QStringLiteral("Transaction is not active"));
    Status st;
    tra_->commitRetaining(&st);
    st.check();
}

void Transaction::abandon()
{
    if (tra_) tra_->release();
    tra_ = nullptr;
}

} // namespace fb
