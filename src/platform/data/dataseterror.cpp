/*
 * Builds the exceptions' message texts in one place, so that code throwing an error passes the
 * variable parts and never spells out the wording. Texts about a particular dataset pass through
 * one helper that adds the owner's name; the others are returned as they stand or with one value
 * filled in. The functions only return strings, and throwing is left to the caller, usually by
 * handing the result to DataSetError.
 */
#include "platform/data/dataseterror.h"

namespace data {

// The base class gets a UTF-8 copy for what(), while message_ keeps the QString, so both report
// the same text.
DataSetError::DataSetError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

namespace texts {

// An empty owner adds nothing, not even the colon. The parts are joined with + rather than arg(),
// so a %1 inside a name is not taken for a placeholder.
static QString owned(const QString &owner, const QString &text)
{
    return owner.isEmpty() ? text : owner + QStringLiteral(": ") + text;
}

QString fieldNotFound(const QString &owner, const QString &field)
{
    return owned(owner, QStringLiteral("Field '%1' not found").arg(field));
}
QString fieldTypeMismatch(const QString &owner, const QString &field)
{
    return owned(owner, QStringLiteral("Field '%1' is not of the expected type").arg(field));
}
QString fieldRequired(const QString &displayName)
{
    return QStringLiteral("Field '%1' must have a value").arg(displayName);
}
QString datasetClosed() { return QStringLiteral("Cannot perform this operation on a closed dataset"); }
QString notEditing(const QString &owner) { return owned(owner, QStringLiteral("Dataset not in edit or insert mode")); }
QString emptyDataset(const QString &owner)
{
    return owned(owner, QStringLiteral("Cannot perform this operation on an empty dataset"));
}
QString invalidDate(const QString &text) { return QStringLiteral("'%1' is not a valid date").arg(text); }
QString invalidTime(const QString &text) { return QStringLiteral("'%1' is not a valid time").arg(text); }
QString invalidFloat(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}
QString invalidInteger(const QString &text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }
QString invalidBoolean(const QString &text) { return QStringLiteral("'%1' is not a valid boolean value").arg(text); }
QString recordChanged() { return QStringLiteral("Record not found or changed by another user"); }
QString tooManyRecords() { return QStringLiteral("Update affected more than 1 record."); }
// The two spaces after the first full stop are part of the text, as is the final full stop here
// and in tooManyRecords(); errors are recognised by their wording, so keep both.
QString noKeySpecified() { return QStringLiteral("Unable to find record.  No key specified."); }
QString noTableName() { return QStringLiteral("Unable to resolve the table to update"); }
QString noProvider(const QString &owner) { return owned(owner, QStringLiteral("Missing data provider or data packet")); }
QString parameterNotFound(const QString &name) { return QStringLiteral("Parameter '%1' not found").arg(name); }
QString noParameterValue(const QString &name) { return QStringLiteral("No value for parameter '%1'").arg(name); }
QString refreshPending(const QString &owner) { return owned(owner, QStringLiteral("Must apply updates before refreshing data")); }
QString datasetOpen(const QString &owner) { return owned(owner, QStringLiteral("Cannot perform this operation on an open dataset")); }
QString noFields(const QString &owner) { return owned(owner, QStringLiteral("Field definitions are missing")); }
QString badDataPacket(const QString &detail) { return QStringLiteral("Invalid data packet: %1").arg(detail); }

} // namespace texts
} // namespace data
