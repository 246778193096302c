/*
 * Keeps rows as value lists beside a map from upper-cased field name to position, which is how
 * lookups ignore case.
 */
#include "platform/report/rows.h"

namespace rpt {

MemoryRows::MemoryRows(const QStringList &fields) : fields_(fields)
{
    for (int i = 0; i < fields_.size(); ++i) index_.insert(fields_[i].toUpper(), i);
}

MemoryRows &MemoryRows::add(const QVariantList &values)
{
    if (values.size() != fields_.size())
        throw ReportError(QStringLiteral("Linha com %1 valores para %2 campos").arg(values.size()).arg(fields_.size()));
    rows_.push_back(values);
    return *this;
}

bool MemoryRows::hasField(const QString &field) const
{
    return index_.contains(field.toUpper());
}

QVariant MemoryRows::value(int row, const QString &field) const
{
    const auto it = index_.constFind(field.toUpper());
    if (it == index_.constEnd()) throw ReportError(QStringLiteral("Campo não encontrado: %1").arg(field));
    // The field is checked first: an unknown name throws even for a row out of range, which by
    // itself yields an invalid QVariant.
    if (row < 0 || row >= rowCount()) return QVariant();
    return rows_[static_cast<size_t>(row)][it.value()];
}

} // namespace rpt
