#pragma once
// A connection to one Firebird database through the client library's object API.
// A path without a host ("/data/VURM2024.FDB") opens the file in-process with the embedded
// engine; "host:path" and "host/port:path" go to a server. SQL dialect 3 always.
// A connection with its transactions and statements is used by one thread at a time; other
// threads open connections of their own.

#include <QString>
#include <memory>

namespace Firebird { class IAttachment; }

namespace fb {

class Transaction;
namespace detail { struct Connection; }

struct ConnectParams {
    QString user;     // empty: the client library's default (ISC_USER)
    QString password; // never logged, never part of an error text
    QString role;
    // Character set of the connection. Text travels as Windows-1252 for WIN1252 and NONE
    // (NONE hands over the stored bytes untouched), as UTF-8 for UTF8.
    QString charset = QStringLiteral("WIN1252");
};

struct CreateParams {
    int pageSize = 8192;
    QString defaultCharset = QStringLiteral("WIN1252");
};

class Database {
public:
    Database();
    ~Database(); // detaches (rolling back what is still open)
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void attach(const QString &path, const ConnectParams &params = {});
    // Creates a new database file (fails when the file exists) and stays attached to it.
    void create(const QString &path, const ConnectParams &params = {}, const CreateParams &create = {});
    // Rolls back transactions still active on this connection, then detaches.
    void detach();
    bool isConnected() const;

    QString path() const;
    QString charset() const;

    // Runs one statement without parameters or results (DDL, SET GENERATOR, ...) in tx,
    // starting tx when it is not active. Nothing is committed here.
    void executeImmediate(Transaction &tx, const QString &sql);

    // For code that talks to the client library directly (benchmarks); null when detached.
    Firebird::IAttachment *attachment() const;

private:
    friend class Transaction;
    friend class Statement;
    std::shared_ptr<detail::Connection> conn_;
};

} // namespace fb
