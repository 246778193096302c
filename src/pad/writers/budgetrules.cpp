/*
 * Turns accounting data into coded values for the budget files: commitment number, modality,
 * expense class and expense element. The functions keep no changing state of their own. The
 * municipality's name picks the layout of the number and of the element.
 */
#include "pad/writers/budgetwriters.h"

#include <array>

namespace pad::budget {

// The comparison is exact: "Bordessa" is not found and gets the layout without an entity.
bool entityInCommitmentNumber(const QString &municipio)
{
    static const std::array names{QStringLiteral("BORDESSA"), QStringLiteral("QUARENDA"), QStringLiteral("PENTUVA"),
                                  QStringLiteral("ROSALDINA"), QStringLiteral("SALVENTA")};
    for (const QString &n : names)
        if (municipio == n) return true;
    return false;
}

// Both layouts fill 3 + 4 + 6 positions; the second splits the six into one for the entity and
// five for the number. False concerns only the entity code, and the record is complete even then.
bool appendCommitmentNumber(Record &record, const QString &municipio, const QString &ano, const QString &empresa,
                            const QString &nempg)
{
    record.zeros(3).code(ano, 4);
    if (!entityInCommitmentNumber(municipio)) {
        record.code(nempg, 6);
        return true;
    }
    // One position for the entity: the digit stays where the court reads it, and a longer code
    // is reported instead of pushing every later field out of place.
    const bool fits = !pad::code(empresa, 1).overflow;
    record.literal(pad::code(empresa, 1).text);
    record.code(nempg, 5);
    return fits;
}

QString modality(const QString &tipoObjetoTce, const QString &especieTce, const QString &licit)
{
    if (!tipoObjetoTce.trimmed().isEmpty()) return tipoObjetoTce.left(3);

    // The position is the key: species 1 is CHP, 8 is PRE, 22 is DPV. Inserting or reordering
    // entries changes the meaning of stored numbers.
    static const std::array codes{
        QStringLiteral("CHP"), QStringLiteral("CNC"), QStringLiteral("CNS"), QStringLiteral("CNV"),
        QStringLiteral("CPC"), QStringLiteral("LEI"), QStringLiteral("MAI"), QStringLiteral("PRE"),
        QStringLiteral("PRP"), QStringLiteral("PRD"), QStringLiteral("PRI"), QStringLiteral("RDC"),
        QStringLiteral("RPO"), QStringLiteral("RIN"), QStringLiteral("TMP"), QStringLiteral("CPP"),
        QStringLiteral("LEE"), QStringLiteral("RDE"), QStringLiteral("EST"), QStringLiteral("ESE"),
        QStringLiteral("PDE"), QStringLiteral("DPV"),
    };
    const QString especie = especieTce.trimmed();
    if (!especie.isEmpty()) {
        bool ok = false;
        const int n = especie.toInt(&ok);
        if (ok && n >= 1 && n <= int(codes.size())) return codes[std::size_t(n - 1)];
        // An unusable species ends the search; licit is not consulted.
        return QStringLiteral("NSA");
    }
    if (licit.trimmed() == QLatin1String("DISPENSA (ART. 24)")) return QStringLiteral("DPV");
    return QStringLiteral("NSA");
}

// Each prefix block returns, so the final "13" test never sees 3190 or 3390: "339013" gives X,
// "319113" gives O.
QChar expenseClass(const QString &e)
{
    if (e.startsWith(QLatin1String("3190"))) {
        if (e.left(8) == QLatin1String("31900415") || e.left(6) == QLatin1String("319013")) return u'O';
        if (e.left(6) == QLatin1String("319094")) return u'I';
        return u'F';
    }
    if (e.startsWith(QLatin1String("3390"))) {
        if (e.left(8) == QLatin1String("33903972") || e.left(8) == QLatin1String("33903941")
            || e.left(6) == QLatin1String("339014"))
            return u'I';
        return u'X';
    }
    if (e.mid(4, 2) == QLatin1String("13")) return u'O';
    return u'X';
}

// "339030" becomes "3390300" for MIRANTELO and "0339030" elsewhere, before fitting to 15
// positions.
QString expenseElement(const QString &municipio, const QString &elementCode)
{
    const QString value = municipio == QLatin1String("MIRANTELO") ? elementCode + u'0' : u'0' + elementCode;
    return pad::code(value.left(15), 15).text;
}

} // namespace pad::budget
