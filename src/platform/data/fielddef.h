#pragma once
// What a dataset's field is: its type, size, whether it must have a value, how it is computed
// and how the provider writes it back.

#include <QString>
#include <cstdint>

namespace data {

enum class FieldType : std::uint8_t {
    String,    // variable text up to size characters
    FixedChar, // fixed text of size characters (kept as given, blanks included)
    Memo,      // text of any length
    SmallInt,
    Integer,
    LargeInt,
    Boolean,
    Float,     // double; `currency` only changes how it is shown
    Bcd,       // exact decimal: precision digits, `scale` after the point, kept as Money units
    Date,
    Time,
    DateTime,
    Blob,      // bytes
};

enum class FieldKind : std::uint8_t {
    Data,         // stored, read from the provider or the data packet
    InternalCalc, // stored; set by onCalcFields in the InternalCalc state when a record is posted or loaded
    Calculated,   // not stored; set by onCalcFields in the CalcFields state whenever it is read
};

// How the provider uses a field when it writes a change back to the table.
enum ProviderFlag : std::uint8_t {
    InUpdate = 1, // written by INSERT and UPDATE
    InWhere = 2,  // compared in the WHERE clause in the where-all and where-changed modes
    InKey = 4,    // part of the key that finds the row
    Hidden = 8,
};
using ProviderFlags = std::uint8_t;

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;      // characters for String/FixedChar; precision for Bcd
    int scale = 0;     // digits after the point for Bcd
    bool required = false;
    FieldKind kind = FieldKind::Data;
    ProviderFlags providerFlags = InUpdate | InWhere;
    bool readOnly = false;
    bool currency = false;
    QString displayLabel;
    // Table and column the value comes from; filled from the query's metadata when the dataset
    // opens (empty for an expression). The provider writes a field to this column.
    QString originTable;
    QString originColumn;

    QString displayName() const { return displayLabel.isEmpty() ? name : displayLabel; }
    bool isStored() const { return kind != FieldKind::Calculated; }

    // Short builders for field lists written in code.
    static FieldDef string(const QString &name, int size, bool required = false)
    {
        FieldDef d; d.name = name; d.type = FieldType::String; d.size = size; d.required = required; return d;
    }
    static FieldDef fixedChar(const QString &name, int size, bool required = false)
    {
        FieldDef d = string(name, size, required); d.type = FieldType::FixedChar; return d;
    }
    static FieldDef memo(const QString &name)
    {
        FieldDef d; d.name = name; d.type = FieldType::Memo; return d;
    }
    static FieldDef of(const QString &name, FieldType type, bool required = false)
    {
        FieldDef d; d.name = name; d.type = type; d.required = required; return d;
    }
    static FieldDef bcd(const QString &name, int precision, int scale, bool required = false)
    {
        FieldDef d; d.name = name; d.type = FieldType::Bcd; d.size = precision; d.scale = scale;
        d.required = required; return d;
    }
};

QString fieldTypeName(FieldType type);
bool isTextType(FieldType type);

} // namespace data
