#pragma once
// What a report walks: rows with values by field name. Reports ask for rows by index, so a source
// must know its rows up front (the client datasets do); field names compare without regard to case.

#include "platform/fb/money.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace rpt {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual bool hasField(const QString &field) const = 0;
    // An invalid QVariant for a null value. Unknown fields throw ReportError.
    virtual QVariant value(int row, const QString &field) const = 0;
    // A source bound to data-aware controls keeps them still while a report walks its rows; the
    // rows themselves do not change, hence const.
    virtual void disableControls() const {}
    virtual void enableControls() const {}
};

// Rows kept in memory; amounts go in as Money (QVariant::fromValue), other values as Qt types.
class MemoryRows : public RowSource {
public:
    explicit MemoryRows(const QStringList &fields);
    // One value per field, in the order of the field list.
    MemoryRows &add(const QVariantList &values);
    MemoryRows &add(std::initializer_list<QVariant> values) { return add(QVariantList(values)); }

    int rowCount() const override { return static_cast<int>(rows_.size()); }
    bool hasField(const QString &field) const override;
    QVariant value(int row, const QString &field) const override;
    const QStringList &fields() const { return fields_; }

private:
    QStringList fields_;
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
};

inline QVariant money(const Money &m) { return QVariant::fromValue(m); }

} // namespace rpt
