#pragma once
// Private to the fb layer: the client library's interfaces and the shared connection state.

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>
#include <vector>

namespace fb {
class Statement;
class Transaction;
}

namespace fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

enum class Codec { Cp1252, Utf8 };

QByteArray encode(Codec codec, const QString &text);
QString decode(Codec codec, const char *data, qsizetype size);
// Metadata names and server messages: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeLoose(const char *data, qsizetype size);

// A status object of the client library with the layer's way of turning errors into FbError.
class Status {
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::CheckStatusWrapper *operator&() { return &wrapper_; }
    bool failed() const;
    // Throws FbError when the last call failed.
    void check() const { if (failed()) raise(); }
    [[noreturn]] void raise() const;

private:
    Firebird::IStatus *status_;
    mutable Firebird::CheckStatusWrapper wrapper_;
};

// State shared by a Database and the transactions and statements made on it, so that none of
// them points at a connection that has gone away.
struct Connection {
    Firebird::IAttachment *att = nullptr;
    Codec codec = Codec::Cp1252;
    QString path;
    QString charset;
    // Open cursors and prepared statements must be closed before their transaction ends and
    // before the connection goes: the client library does not survive touching them later.
    std::vector<fb::Transaction *> transactions;
    std::vector<fb::Statement *> statements;

    Firebird::IAttachment *require() const;
};

constexpr unsigned kDialect = 3;

} // namespace fb::detail
