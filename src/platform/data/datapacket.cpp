// The client dataset's XML data packet:
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="SEQ" fieldtype="string" WIDTH="10"/>
//   ...</FIELDS><PARAMS/></METADATA><ROWDATA><ROW SEQ="DEC_04" .../></ROWDATA></DATAPACKET>
// Stored fields only (calculated ones are computed again when the packet is loaded); a NULL
// value is an absent attribute. Rows are saved with their current values and load unchanged.

#include "platform/data/clientdataset.h"
#include "platform/data/fieldvalue.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QLocale>

namespace data {

using detail::storageOf;

namespace {

// An empty subtype means that saveToXml() writes no SUBTYPE attribute for the field.
struct XmlType {
    QString fieldtype, subtype;
};

// Whatever is written here has to be understood by defFromXml(), which rebuilds the type from the
// pair. Memo and Blob both go out as bin.hex, so the subtype Text or Binary is what tells them
// apart on loading.
XmlType xmlTypeOf(const FieldDef &d)
{
    switch (d.type) {
    case FieldType::String: return {QStringLiteral("string"), {}};
    case FieldType::FixedChar: return {QStringLiteral("string"), QStringLiteral("FixedChar")};
    case FieldType::Memo: return {QStringLiteral("bin.hex"), QStringLiteral("Text")};
    case FieldType::SmallInt: return {QStringLiteral("i2"), {}};
    case FieldType::Integer: return {QStringLiteral("i4"), {}};
    case FieldType::LargeInt: return {QStringLiteral("i8"), {}};
    case FieldType::Boolean: return {QStringLiteral("boolean"), {}};
    case FieldType::Float: return {QStringLiteral("r8"), d.currency ? QStringLiteral("Money") : QString()};
    case FieldType::Bcd: return {QStringLiteral("fixed"), {}};
    case FieldType::Date: return {QStringLiteral("date"), {}};
    case FieldType::Time: return {QStringLiteral("time"), {}};
    case FieldType::DateTime: return {QStringLiteral("dateTime"), {}};
    case FieldType::Blob: return {QStringLiteral("bin.hex"), QStringLiteral("Binary")};
    }
    // The switch has no default, so a compiler can warn when a new FieldType lacks a case; this
    // line catches values outside the enumeration.
    return {QStringLiteral("string"), {}};
}

// Accepts more type names than xmlTypeOf() writes, such as i1, r4 and fixedFMT, and folds them
// into the nearest FieldType. An unknown name gives nullopt, on which loadFromXml() rejects the
// whole packet. A missing WIDTH or DECIMALS reads as 0, because toInt() returns 0 for empty text.
std::optional<FieldDef> defFromXml(const QXmlStreamAttributes &a)
{
    FieldDef d;
    d.name = a.value(QLatin1String("attrname")).toString();
    const QString t = a.value(QLatin1String("fieldtype")).toString();
    const QString sub = a.value(QLatin1String("SUBTYPE")).toString();
    const int width = a.value(QLatin1String("WIDTH")).toInt();
    if (t == u"string" || t == u"string.uni") {
        d.type = sub == u"FixedChar" ? FieldType::FixedChar : FieldType::String;
        // For string.uni the width is taken as two bytes per character, so WIDTH="20" gives a size
        // of 10, while a plain string with WIDTH="20" keeps 20.
        d.size = t == u"string.uni" ? width / 2 : width;
    } else if (t == u"bin.hex") {
        d.type = sub == u"Text" || sub == u"WideText" ? FieldType::Memo : FieldType::Blob;
    } else if (t == u"i1" || t == u"ui1" || t == u"i2" || t == u"ui2") {
        d.type = FieldType::SmallInt;
    } else if (t == u"i4" || t == u"ui4") {
        d.type = FieldType::Integer;
    } else if (t == u"i8") {
        d.type = FieldType::LargeInt;
    } else if (t == u"boolean") {
        d.type = FieldType::Boolean;
    } else if (t == u"r8" || t == u"r4") {
        d.type = FieldType::Float;
        d.currency = sub == u"Money";
    } else if (t == u"fixed" || t == u"fixedFMT") {
        d.type = FieldType::Bcd;
        d.size = width;
        d.scale = a.value(QLatin1String("DECIMALS")).toInt();
    } else if (t == u"date") {
        d.type = FieldType::Date;
    } else if (t == u"time") {
        d.type = FieldType::Time;
    } else if (t == u"dateTime" || t == u"SQLdateTime") {
        d.type = FieldType::DateTime;
    } else {
        return std::nullopt;
    }
    d.required = a.value(QLatin1String("required")) == u"true";
    d.readOnly = a.value(QLatin1String("readonly")) == u"true";
    return d;
}

// Needs a non-null value holding the alternative that belongs to d.type; std::get throws
// std::bad_variant_access otherwise. saveToXml() skips nulls before it calls this.
QString cellText(const FieldDef &d, const Value &v)
{
    switch (d.type) {
    case FieldType::Float: return QString::number(std::get<double>(v), 'g', QLocale::FloatingPointShortest);
    case FieldType::Bcd: return std::get<Money>(v).toString();
    case FieldType::Boolean: return std::get<bool>(v) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Date: return std::get<QDate>(v).toString(QStringLiteral("yyyyMMdd"));
    // Milliseconds follow the seconds with no separator, so 14:05:09.030 becomes 14:05:09030.
    // cellValue() parses with the same pattern, and the two must change together.
    case FieldType::Time: return std::get<QTime>(v).toString(QStringLiteral("hh:mm:sszzz"));
    case FieldType::DateTime: return std::get<QDateTime>(v).toString(QStringLiteral("yyyyMMddThh:mm:sszzz"));
    case FieldType::Blob: return QString::fromLatin1(std::get<QByteArray>(v).toHex());
    default: return detail::toText(v);
    }
}

// The reverse of cellText(). Text that does not parse as a number, date or time throws
// DataSetError, which makes loadFromXml() drop the rows it has loaded so far.
Value cellValue(const FieldDef &d, const QString &t)
{
    switch (d.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // Empty text fails here too: a number that is NULL has to be an absent attribute, not an
        // empty one.
        if (!ok) throw DataSetError(texts::invalidInteger(t));
        return std::int64_t(n);
    }
    case FieldType::Float: {
        bool ok = false;
        const double x = t.toDouble(&ok);
        if (!ok) throw DataSetError(texts::invalidFloat(t));
        return x;
    }
    case FieldType::Bcd: {
        const auto m = Money::parse(t);
        if (!m) throw DataSetError(texts::invalidFloat(t));
        // The scale comes from the definition passed in. For a field that existed before the load
        // this is the dataset's own scale, not the packet's DECIMALS.
        return m->rescaled(d.scale);
    }
    case FieldType::Boolean: return t.compare(u"TRUE", Qt::CaseInsensitive) == 0;
    case FieldType::Date: {
        const QDate x = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!x.isValid()) throw DataSetError(texts::invalidDate(t));
        return x;
    }
    case FieldType::Time: {
        const QTime x = QTime::fromString(t, QStringLiteral("hh:mm:sszzz"));
        if (!x.isValid()) throw DataSetError(texts::invalidTime(t));
        return x;
    }
    case FieldType::DateTime: {
        QDateTime x = QDateTime::fromString(t, QStringLiteral("yyyyMMddThh:mm:sszzz"));
        if (!x.isValid()) throw DataSetError(texts::invalidDate(t));
        // fromString() yields a local time. Changing the spec afterwards keeps the digits and
        // relabels them, so 14:05 in the packet stays 14:05 instead of being shifted by the zone's
        // offset.
        x.setTimeSpec(Qt::UTC);
        return x;
    }
    case FieldType::Blob: return QByteArray::fromHex(t.toLatin1());
    // Empty text becomes a null value, so for text fields an empty attribute and an absent one
    // load alike.
    default: return t.isEmpty() ? Value() : Value(t);
    }
}

} // namespace

// Writes the field definitions first and remembers their indexes in stored, so that each row
// writes the same set of fields that FIELDS declares. The whole packet is built in memory.
QByteArray ClientDataSet::saveToXml() const
{
    requireActive();
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    std::vector<int> stored;
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef &d = fieldDef(i);
        if (d.kind != FieldKind::Data) continue;
        stored.push_back(i);
        const XmlType t = xmlTypeOf(d);
        // Attributes written after writeEmptyElement() still belong to that element until the next
        // element starts, so no end call is needed for FIELD or ROW.
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), d.name);
        w.writeAttribute(QStringLiteral("fieldtype"), t.fieldtype);
        // A Bcd field of size 15 and scale 2 gets DECIMALS="2" WIDTH="15", which defFromXml()
        // reads back into scale and size.
        if (d.type == FieldType::Bcd) w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(d.scale));
        if (d.type == FieldType::String || d.type == FieldType::FixedChar || d.type == FieldType::Bcd)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.size));
        if (!t.subtype.isEmpty()) w.writeAttribute(QStringLiteral("SUBTYPE"), t.subtype);
        if (d.required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (d.readOnly) w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
    }
    w.writeEndElement(); // FIELDS
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement(); // METADATA
    w.writeStartElement(QStringLiteral("ROWDATA"));
    // loadFromXml() fills natural_ in packet order, so walking it here keeps the row order through
    // a save and a load. Entries whose kind is not Live are left out.
    for (std::uint32_t row : natural_) {
        if (kind_[row] != Live) continue;
        w.writeEmptyElement(QStringLiteral("ROW"));
        for (int i : stored) {
            const FieldSlot &s = slot(i);
            const Value v = readCell({&data_, row, s.col}, s.def);
            if (isNull(v)) continue;
            w.writeAttribute(s.def.name, cellText(s.def, v));
        }
    }
    w.writeEndElement(); // ROWDATA
    w.writeEndElement(); // DATAPACKET
    w.writeEndDocument();
    return out;
}

void ClientDataSet::saveToFile(const QString &path) const
{
    const QByteArray xml = saveToXml();
    // QSaveFile writes to a temporary file and replaces the target in commit(). If opening, a
    // short write or the commit fails, an existing file at that path keeps its old content.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit())
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
}

// A file that cannot be opened throws before the dataset is touched.
void ClientDataSet::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    loadFromXml(f.readAll());
}

// Works in two passes: the whole packet is parsed into defs and rows first, and the dataset is
// changed after that. A malformed packet or an unknown field type therefore throws while the
// current data is still in place.
void ClientDataSet::loadFromXml(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    std::vector<FieldDef> defs;
    std::vector<QXmlStreamAttributes> rows;
    bool packet = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const auto n = r.name();
        if (n == u"DATAPACKET") {
            packet = true;
        } else if (n == u"FIELD") {
            auto d = defFromXml(r.attributes());
            if (!d) throw DataSetError(texts::badDataPacket(QStringLiteral("field type \"%1\"").arg(r.attributes().value(QLatin1String("fieldtype")))));
            defs.push_back(*d);
        } else if (n == u"ROW") {
            rows.push_back(r.attributes());
        }
    }
    // atEnd() also turns true on a parse error, so the loop ends normally for a truncated document
    // and the error has to be asked for here.
    if (r.hasError()) throw DataSetError(texts::badDataPacket(r.errorString()));
    if (!packet) throw DataSetError(texts::badDataPacket(QStringLiteral("no DATAPACKET")));

    close();
    // Data fields still present after close() decide the mode: with at least one, the packet must
    // fit the existing fields; with none, the fields are created from the packet.
    bool persistent = false;
    for (const auto &f : fields_) persistent = persistent || f.def.kind == FieldKind::Data;
    if (persistent) {
        for (const auto &f : fields_) {
            if (f.def.kind != FieldKind::Data) continue;
            auto it = std::find_if(defs.begin(), defs.end(),
                                   [&](const FieldDef &d) { return d.name.compare(f.def.name, Qt::CaseInsensitive) == 0; });
            if (it == defs.end()) throw DataSetError(texts::fieldNotFound(ownerName(), f.def.name));
            // Storage is compared rather than the exact type, so types that share a storage may
            // stand in for each other. Packet fields without a counterpart in the dataset are
            // ignored.
            if (storageOf(it->type) != storageOf(f.def.type))
                throw DataSetError(texts::fieldTypeMismatch(ownerName(), f.def.name));
        }
    } else {
        for (const FieldDef &d : defs) {
            FieldSlot s;
            s.def = d;
            // The mark lets the error path below remove these fields again without touching the
            // others.
            s.dynamic = true;
            fields_.push_back(s);
        }
        rebuildNameIndex();
    }
    prepareStorage();
    try {
        for (const auto &attrs : rows) {
            // Absent attributes are skipped below, so this relies on allocRow() handing out a row
            // whose cells are NULL.
            const std::uint32_t row = allocRow();
            natural_.push_back(row);
            for (const auto &f : fields_) {
                if (f.def.kind != FieldKind::Data || !attrs.hasAttribute(f.def.name)) continue;
                writeCell(data_, row, f.col, f.def, detail::normalize(f.def, cellValue(f.def, attrs.value(f.def.name).toString())));
            }
        }
    } catch (...) {
        // One bad cell undoes the whole load: the rows go, the dynamic fields go, and the name
        // index is rebuilt because erasing shifts field positions. The exception then continues to
        // the caller.
        clearRows();
        fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const FieldSlot &f) { return f.dynamic; }),
                      fields_.end());
        rebuildNameIndex();
        throw;
    }
    afterLoad();
}

} // namespace data
