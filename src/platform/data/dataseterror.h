#pragma once
// Errors of the client datasets. Their texts are the data-access platform's English messages,
// because the application's error translator recognises a situation by those texts.

#include <QString>
#include <stdexcept>

namespace data {

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString &message);
    const QString &message() const { return message_; }

private:
    QString message_;
};

// A data packet file that cannot be written or read.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Ends an operation without a message: the user has already been told (an aborted post).
class Aborted : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// The texts, built in one place. `owner` is the dataset's name; the platform puts it in front
// ("cdsAux: Field 'X' not found") where the translator expects it and leaves it out where the
// translator compares the whole text.
namespace texts {
QString fieldNotFound(const QString &owner, const QString &field);
QString fieldTypeMismatch(const QString &owner, const QString &field);
QString fieldRequired(const QString &displayName);
QString datasetClosed();
QString notEditing(const QString &owner);
QString emptyDataset(const QString &owner);
QString invalidDate(const QString &text);
QString invalidTime(const QString &text);
QString invalidFloat(const QString &text);
QString invalidInteger(const QString &text);
QString invalidBoolean(const QString &text);
QString recordChanged();
QString tooManyRecords();
QString noKeySpecified();
QString noTableName();
QString noProvider(const QString &owner);
QString parameterNotFound(const QString &name);
QString noParameterValue(const QString &name);
QString refreshPending(const QString &owner);
QString datasetOpen(const QString &owner);
QString noFields(const QString &owner);
QString badDataPacket(const QString &detail);
} // namespace texts

} // namespace data
