/*
 * Opens, creates and closes the attachment held in the Connection that this object shares with its
 * transactions and statements. attach and create both build a parameter block, call the provider,
 * and fill the Connection only after the status check, so a failed call leaves the object
 * unconnected. detach runs in a fixed order: statements are released first, then open transactions
 * are rolled back, then the attachment goes. The destructor takes the same path but swallows
 * errors, because a destructor must not throw.
 */
#include "platform/fb/database.h"

#include "platform/fb/error.h"
#include "platform/fb/internal.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <memory>

namespace fb {

using namespace detail;

namespace {

struct XpbDeleter {
    void operator()(Firebird::IXpbBuilder *b) const { b->dispose(); }
};
using Xpb = std::unique_ptr<Firebird::IXpbBuilder, XpbDeleter>;

Xpb connectionDpb(Status &st, const ConnectParams &p)
{
    // The unique_ptr disposes of the builder on each way out, including when a check throws.
    Xpb dpb(util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0));
    st.check();
    // Tells the client library that the file name is UTF-8, which is how attach and create encode
    // the path.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    if (!p.user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty()) {
        QByteArray secret = p.password.toUtf8();
        dpb->insertString(&st, isc_dpb_password, secret.constData());
        // The wipe has to follow insertString, which still reads these bytes. It clears only this
        // UTF-8 array, not p.password.
        secret.fill('\0');
    }
    if (!p.role.isEmpty()) dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, int(kDialect));
    st.check();
    return dpb;
}

Codec codecOf(const QString &charset)
{
    // Anything that is not one of the two UTF-8 names falls to Windows-1252, so "utf8" gives Utf8
    // while "NONE" gives Cp1252.
    const QString c = charset.toUpper();
    return (c == QLatin1String("UTF8") || c == QLatin1String("UNICODE_FSS")) ? Codec::Utf8 : Codec::Cp1252;
}

} // namespace

Database::Database() : conn_(std::make_shared<Connection>()) {}

Database::~Database()
{
    try {
        detach();
    } catch (...) {
        // A connection that cannot be closed cleanly (server gone) has nothing left to save.
    }
}

void Database::attach(const QString &path, const ConnectParams &params)
{
    // A second attach would overwrite conn_->att and lose the handle of the open attachment.
    if (isConnected()) throw FbError(QStringLiteral("Database is already connected"));
    Status st;
    Xpb dpb = connectionDpb(st, params);
    const QByteArray file = path.toUtf8();
    Firebird::IAttachment *att = provider()->attachDatabase(
        &st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    st.check();
    conn_->att = att;
    conn_->codec = codecOf(params.charset);
    conn_->path = path;
    conn_->charset = params.charset.toUpper();
}

void Database::create(const QString &path, const ConnectParams &params, const CreateParams &create)
{
    if (isConnected()) throw FbError(QStringLiteral("Database is already connected"));
    Status st;
    Xpb dpb = connectionDpb(st, params);
    dpb->insertInt(&st, isc_dpb_page_size, create.pageSize);
    // The default character set of the new file is independent of params.charset, which governs
    // only this connection's text.
    dpb->insertString(&st, isc_dpb_set_db_charset, create.defaultCharset.toUtf8().constData());
    st.check();
    const QByteArray file = path.toUtf8();
    Firebird::IAttachment *att = provider()->createDatabase(
        &st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    st.check();
    conn_->att = att;
    conn_->codec = codecOf(params.charset);
    conn_->path = path;
    conn_->charset = params.charset.toUpper();
}

void Database::detach()
{
    if (!conn_->att) return;
    // Cursors and prepared statements have to go before the transactions they run in. releaseAll
    // leaves the statement registered, so the list is not changed while it is walked.
    for (Statement *s : conn_->statements) s->releaseAll();
    // Work nobody committed is not kept: the server would refuse to detach with it open.
    for (Transaction *tx : conn_->transactions) {
        if (!tx->inTransaction()) continue;
        // One failed rollback must not end the loop, or later transactions would stay open and the
        // detach below would not be reached.
        try {
            tx->rollback();
        } catch (...) {
            tx->abandon();
        }
    }
    Status st;
    Firebird::IAttachment *att = conn_->att;
    // Cleared before the call, so isConnected() is false even when the detach fails and raises.
    conn_->att = nullptr;
    att->detach(&st);
    // A successful detach consumes the reference; after a failure it is still ours to release.
    if (st.failed()) {
        att->release();
        st.raise();
    }
}

bool Database::isConnected() const { return conn_->att != nullptr; }

QString Database::path() const { return conn_->path; }

QString Database::charset() const { return conn_->charset; }

void Database::executeImmediate(Transaction &tx, const QString &sql)
{
    // The local statement is released on return, while tx stays active for the caller to commit or
    // roll back.
    Statement st(tx);
    st.prepare(sql);
    st.execute();
}

Firebird::IAttachment *Database::attachment() const { return conn_->att; }

} // namespace fb
