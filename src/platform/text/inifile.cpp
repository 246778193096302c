/*
 * Reads and edits INI files while keeping the bytes of untouched lines. Each call loads the file
 * into a Document, which pairs the raw lines with a parsed entry for each; lookups go through the
 * entries, while saving joins the raw lines again. The two lists must stay the same length and in
 * the same order, because an index found in one is used in the other. Writers load the file,
 * change or insert or remove lines, and save the whole through a temporary file; nothing is cached
 * between calls.
 */
#include "platform/text/inifile.h"

#include "platform/text/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>
#include <stdexcept>

namespace {

// One line of the file as it is on disk: its bytes and its own line end ("\r\n", "\n" or none for a
// last line without one). Lines we do not change are written back from these bytes.
struct Line {
    QByteArray content;
    QByteArray ending;
};

enum class Kind { Other, Section, Key };

// The parsed view of one line. An entry of kind Other (blank, comment or unrecognised text)
// carries no name, but its line is still written back from its bytes.
struct Entry {
    Kind kind = Kind::Other;
    QString name;  // section name or key, trimmed, as spelled
    QString value; // trimmed (keys only)
    qsizetype equals = -1; // byte position of '=' (keys only)
};

struct Document {
    QList<Line> lines;
    QList<Entry> entries; // one per line

    static Document parse(const QByteArray &bytes)
    {
        Document doc;
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            const qsizetype nl = bytes.indexOf('\n', pos);
            Line line;
            if (nl < 0) {
                line.content = bytes.mid(pos);
                pos = bytes.size();
            } else {
                // The CR belongs to the line end only when it lies within this line; without the
                // nl > pos test an empty line would look at the byte before its own start. For
                // "ab\r\n" at position 0, nl is 3 and end is 2, giving content "ab" and a two-byte
                // ending.
                const qsizetype end = (nl > pos && bytes.at(nl - 1) == '\r') ? nl - 1 : nl;
                line.content = bytes.mid(pos, end - pos);
                line.ending = bytes.mid(end, nl + 1 - end);
                pos = nl + 1;
            }
            // Classified before the line is moved into the list, as the move may leave its content
            // empty.
            doc.entries.append(classify(line.content));
            doc.lines.append(std::move(line));
        }
        return doc;
    }

    static Entry classify(const QByteArray &content)
    {
        Entry e;
        const QString text = cp1252::decode(content);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) return e;
        if (trimmed.startsWith(u'[')) {
            // The last ']' closes the name, so "[a]b]" is section "a]b", and text after it is
            // ignored. A '[' line without ']' is not a section and goes on to the key test: "[a=1"
            // reads as a key named "[a".
            const qsizetype close = trimmed.lastIndexOf(u']');
            if (close > 0) {
                e.kind = Kind::Section;
                e.name = trimmed.mid(1, close - 1).trimmed();
                return e;
            }
        }
        // Searched in the untrimmed text, because the position must also hold for the raw bytes,
        // leading spaces included. The first '=' splits the line, so "a=b=c" has key "a" and value
        // "b=c".
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0) return e;
        const QString key = text.left(eq).trimmed();
        if (key.isEmpty()) return e;
        e.kind = Kind::Key;
        e.name = key;
        e.value = text.mid(eq + 1).trimmed();
        e.equals = eq; // one byte per character in Windows-1252
        return e;
    }

    // Parsing drops no byte and this adds none, so a document that was parsed and not changed
    // gives back exactly the bytes it came from.
    QByteArray serialize() const
    {
        qsizetype size = 0;
        for (const Line &l : lines) size += l.content.size() + l.ending.size();
        QByteArray out;
        out.reserve(size);
        for (const Line &l : lines) {
            out.append(l.content);
            out.append(l.ending);
        }
        return out;
    }

    // Calls f(index) for every key line of the section, in file order. A section that appears more
    // than once is read as one.
    template <typename F>
    void forEachKeyOf(const QString &section, F f) const
    {
        // Each section header switches the flag on or off, so keys above the first header belong
        // to no section and a repeated section resumes where it reappears. The callback returns
        // true to go on and false to stop the walk.
        bool inside = false;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Entry &e = entries.at(i);
            if (e.kind == Kind::Section)
                inside = e.name.compare(section, Qt::CaseInsensitive) == 0;
            else if (inside && e.kind == Kind::Key && !f(i))
                return;
        }
    }

    // Gives the first match in file order, so with a duplicate key the earliest line supplies the
    // value read and is the one a write changes.
    std::optional<qsizetype> findKey(const QString &section, const QString &key) const
    {
        std::optional<qsizetype> found;
        forEachKeyOf(section, [&](qsizetype i) {
            if (entries.at(i).name.compare(key, Qt::CaseInsensitive) != 0) return true;
            found = i;
            return false;
        });
        return found;
    }

    std::optional<qsizetype> findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).kind == Kind::Section && entries.at(i).name.compare(section, Qt::CaseInsensitive) == 0)
                return i;
        return std::nullopt;
    }

    void insertLine(qsizetype at, const QByteArray &content)
    {
        // The line before may be a last line without line end; it gets one so that ours is a line.
        if (at > 0 && lines[at - 1].ending.isEmpty()) lines[at - 1].ending = "\r\n";
        lines.insert(at, Line{content, QByteArrayLiteral("\r\n")});
        // Inserted at the same index as the line, which keeps both lists in step. Callers holding
        // indexes at or beyond this one must count them one higher afterwards.
        entries.insert(at, classify(content));
    }
};

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

QString stripQuotes(const QString &value)
{
    // The size test keeps a lone quote from being taken as both ends of a pair. Only one pair is
    // removed, and only when both ends are the same mark; a value of two quotes alone becomes
    // empty.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

std::optional<QByteArray> readBytes(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// A file that is missing, cannot be opened or is empty gives the same empty document, which is how
// readers come to return their defaults.
Document loadForReading(const QString &fileName)
{
    const std::optional<QByteArray> bytes = readBytes(fileName);
    return bytes ? Document::parse(*bytes) : Document();
}

// A write must start from the whole file as it is: an existing file that cannot be read is never
// replaced by one holding only our key.
Document loadForWriting(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) return Document();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw txt::FileError(QStringLiteral("Não foi possível ler o arquivo ") + fileName + QStringLiteral(": ") +
                                 f.errorString(),
                             fileName);
    return Document::parse(f.readAll());
}

void save(const QString &fileName, const Document &doc)
{
    QSaveFile f(fileName);
    const QByteArray bytes = doc.serialize();
    // The steps run in order and stop at the first failure. The target is replaced only by commit;
    // if an earlier step fails, QSaveFile discards its temporary file when it goes out of scope.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw txt::FileError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral(": ") +
                                 f.errorString(),
                             fileName);
}

void checkName(const QString &section, const QString &key)
{
    // Rejects names that the parser would not read back as the same section or key. A key "a=b",
    // for instance, would come back as key "a", and one starting with ';' would turn into a
    // comment.
    const QString s = section.trimmed();
    if (s.isEmpty() || s.contains(u']') || hasLineBreak(s))
        throw std::invalid_argument("IniFile: invalid section name");
    const QString k = key.trimmed();
    if (k.isEmpty() || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') || k.startsWith(u'#') ||
        hasLineBreak(k))
        throw std::invalid_argument("IniFile: invalid key name");
}

} // namespace

namespace txt {

IniFile::IniFile(const QString &fileName) : fileName_(fileName) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Document doc = loadForReading(fileName_);
    const std::optional<qsizetype> i = doc.findKey(section.trimmed(), key.trimmed());
    // The default is for an absent key only: a line "Key=" exists and reads as an empty string.
    return i ? stripQuotes(doc.entries.at(*i).value) : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // An absent key gives an empty string here, which does not convert, so it ends in the default
    // just like an empty value, "12a" or a number too large for int.
    const int v = readString(section, key).toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::sectionExists(const QString &section) const
{
    return loadForReading(fileName_).findSection(section.trimmed()).has_value();
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return loadForReading(fileName_).findKey(section.trimmed(), key.trimmed()).has_value();
}

QStringList IniFile::readSection(const QString &section) const
{
    const Document doc = loadForReading(fileName_);
    QStringList keys;
    doc.forEachKeyOf(section.trimmed(), [&](qsizetype i) {
        const QString &k = doc.entries.at(i).name;
        // For a key repeated in other letter case, the spelling that comes first in the file is
        // the one returned.
        if (!keys.contains(k, Qt::CaseInsensitive)) keys.append(k);
        return true;
    });
    return keys;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkName(section, key);
    if (hasLineBreak(value)) throw std::invalid_argument("IniFile: a value cannot hold a line break");
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    Document doc = loadForWriting(fileName_);

    if (const std::optional<qsizetype> i = doc.findKey(s, k)) {
        Line &line = doc.lines[*i];
        const qsizetype eq = doc.entries.at(*i).equals;
        // Compares encoded bytes, not text: characters that become '?' on disk would otherwise
        // differ from the file at every call and cause a needless rewrite. Outer spaces are
        // ignored, as reading trims them anyway.
        if (line.content.mid(eq + 1).trimmed() == cp1252::encode(value).trimmed()) return;
        // The key's own spelling and the spacing around '=' stay as the file had them.
        qsizetype keep = eq + 1;
        while (keep < line.content.size() && (line.content.at(keep) == ' ' || line.content.at(keep) == '\t')) ++keep;
        // With "Port = 1" the '=' is at 5, keep stops at 7, and writing 25 gives "Port = 25".
        // Whatever followed the old value on the line, such as trailing spaces, goes with it; the
        // line end is held apart and stays.
        line.content = line.content.left(keep) + cp1252::encode(value);
        doc.entries[*i] = Document::classify(line.content);
        save(fileName_, doc);
        return;
    }

    const QByteArray newLine = cp1252::encode(k + u'=' + value);
    if (const std::optional<qsizetype> header = doc.findSection(s)) {
        // After the last key of the section's first block, or right under its header.
        qsizetype at = *header + 1;
        // Blank and comment lines after the last key stay below the new one. With the header at 3,
        // a key at 4, a blank line at 5 and the next header at 6, the new line goes in at 5.
        for (qsizetype i = *header + 1; i < doc.entries.size() && doc.entries.at(i).kind != Kind::Section; ++i)
            if (doc.entries.at(i).kind == Kind::Key) at = i + 1;
        doc.insertLine(at, newLine);
    } else {
        // The header must go in before the key, and the size is read anew for the second insertion
        // so that the key lands below it.
        doc.insertLine(doc.lines.size(), cp1252::encode(u'[' + s + u']'));
        doc.insertLine(doc.lines.size(), newLine);
    }
    save(fileName_, doc);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (!QFileInfo::exists(fileName_)) return;
    Document doc = loadForWriting(fileName_);
    QList<qsizetype> doomed;
    const QString k = key.trimmed();
    // Collects every duplicate in the section, since removing only the first would let a later one
    // become the value that is read.
    doc.forEachKeyOf(section.trimmed(), [&](qsizetype i) {
        if (doc.entries.at(i).name.compare(k, Qt::CaseInsensitive) == 0) doomed.append(i);
        return true;
    });
    if (doomed.isEmpty()) return;
    // Goes from the last index to the first, so a removal does not shift the indexes still to be
    // handled. It also lets a missing final line end move up step by step when several doomed
    // lines close the file.
    for (qsizetype n = doomed.size() - 1; n >= 0; --n) {
        const qsizetype i = doomed.at(n);
        // A removed last line without line end passes that state to the line before it.
        if (doc.lines.at(i).ending.isEmpty() && i > 0) doc.lines[i - 1].ending.clear();
        doc.lines.removeAt(i);
        doc.entries.removeAt(i);
    }
    save(fileName_, doc);
}

} // namespace txt
