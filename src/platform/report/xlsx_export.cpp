/*
 * Turns positioned page elements into a worksheet by grouping their coordinates into rows and
 * columns, filling a map of cells, and writing that through libxlsxwriter. Report number formats
 * are translated to Excel's on the way. The workbook goes first to a scratch file, which must be
 * closed before it is read back; its application properties entry is then swapped at the zip
 * level, and the result is saved to the requested path. Failures surface as ReportError, and those
 * raised before the final save leave the requested path untouched.
 */
#include "platform/report/xlsx_export.h"

#include "platform/report/number_format.h"
#include "platform/report/text_metrics.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

namespace rpt {

namespace detail {

// Table-driven CRC-32 in its reflected form, the one zip uses: each table entry holds the effect
// of eight single-bit steps, so the loop below handles a byte at a time. The register starts as
// all ones and is inverted at the end; "123456789" gives 0xCBF43926.
quint32 crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data) c = table[(c ^ static_cast<quint8>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

// Checks the range before touching memory, so offsets taken from a damaged archive end in
// ReportError instead of a read past the buffer. u32 does the same for four bytes.
quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size()) throw ReportError(QStringLiteral("Arquivo de planilha inválido"));
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size()) throw ReportError(QStringLiteral("Arquivo de planilha inválido"));
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void put16(QByteArray &b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// An entry to be written without compression. The crc must be that of content, because both
// headers repeat it.
struct Stored {
    QByteArray name;
    QByteArray content;
    quint32 crc;
};

// Builds the 30-byte local header followed by name and content. Compressed and uncompressed size
// are the same number because the method is 0.
QByteArray storedLocal(const Stored &s)
{
    QByteArray b;
    put32(b, 0x04034b50);
    put16(b, 20);      // version needed
    put16(b, 0);       // flags
    put16(b, 0);       // stored
    put16(b, 0);       // time
    put16(b, 0x21);    // date: 1980-01-01
    put32(b, s.crc);
    put32(b, static_cast<quint32>(s.content.size()));
    put32(b, static_cast<quint32>(s.content.size()));
    put16(b, static_cast<quint16>(s.name.size()));
    put16(b, 0);
    b += s.name;
    b += s.content;
    return b;
}

// Builds the 46-byte directory record for the same entry. Its crc, sizes and name must match the
// local header, and offset must be where that header starts in the finished archive.
QByteArray storedCentral(const Stored &s, quint32 offset)
{
    QByteArray b;
    put32(b, 0x02014b50);
    put16(b, 20);      // made by
    put16(b, 20);      // needed
    put16(b, 0);
    put16(b, 0);
    put16(b, 0);
    put16(b, 0x21);
    put32(b, s.crc);
    put32(b, static_cast<quint32>(s.content.size()));
    put32(b, static_cast<quint32>(s.content.size()));
    put16(b, static_cast<quint16>(s.name.size()));
    put16(b, 0);       // extra
    put16(b, 0);       // comment
    put16(b, 0);       // disk
    put16(b, 0);       // internal attributes
    put32(b, 0);       // external attributes
    put32(b, offset);
    b += s.name;
    return b;
}

} // namespace

// Rebuilds the archive by walking its central directory: local entries are collected in body and
// directory records in central, then joined with a new end record. Since the replacement may
// differ in length, later entries move and their recorded offsets are rewritten.
QByteArray replaceZipEntry(const QByteArray &zip, const QString &nameText, const QByteArray &content)
{
    const QByteArray name = nameText.toUtf8();
    qsizetype eocd = -1;
    // The end record is 22 bytes plus a comment of up to 65535 bytes, so the search runs backwards
    // over that range. Input shorter than 22 bytes skips the loop and is rejected below.
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 22 - 65535; --i) {
        if (u32(zip, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) throw ReportError(QStringLiteral("Arquivo de planilha inválido"));
    const quint16 entries = u16(zip, eocd + 10);
    qsizetype at = u32(zip, eocd + 16);

    const Stored replacement{name, content, crc32(content)};
    QByteArray body, central;
    bool replaced = false;
    for (quint16 e = 0; e < entries; ++e) {
        if (u32(zip, at) != 0x02014b50) throw ReportError(QStringLiteral("Arquivo de planilha inválido"));
        const quint16 flags = u16(zip, at + 8);
        const quint32 csize = u32(zip, at + 20);
        const quint16 nameLen = u16(zip, at + 28);
        const quint16 extraLen = u16(zip, at + 30);
        const quint16 commentLen = u16(zip, at + 32);
        const quint32 local = u32(zip, at + 42);
        const QByteArray entryName = zip.mid(at + 46, nameLen);
        const qsizetype centralLen = 46 + nameLen + extraLen + commentLen;
        // Taken before anything is appended, so it is the start of this entry in the new archive:
        // 0 for the first, then the summed length of those before it.
        const quint32 newOffset = static_cast<quint32>(body.size());
        if (entryName == name) {
            body += storedLocal(replacement);
            central += storedCentral(replacement, newOffset);
            replaced = true;
        } else {
            if (u32(zip, local) != 0x04034b50) throw ReportError(QStringLiteral("Arquivo de planilha inválido"));
            // Name and extra lengths come from the local header, whose extra field may differ from
            // the directory's. The compressed size comes from the directory, since a local header
            // may hold zero there when flag bit 3 is set.
            qsizetype len = 30 + u16(zip, local + 26) + u16(zip, local + 28) + csize;
            // With bit 3 set, a data descriptor follows the data: 16 bytes when it opens with its
            // optional signature, otherwise 12. It has to be copied along with the entry.
            if (flags & 0x8) len += (u32(zip, local + len) == 0x08074b50) ? 16 : 12;
            if (local + len > zip.size()) throw ReportError(QStringLiteral("Arquivo de planilha inválido"));
            body += zip.mid(local, len);
            QByteArray entry = zip.mid(at, centralLen);
            // Byte 42 of a directory record holds the offset of the local header; the rest of the
            // record stays as it was.
            qToLittleEndian(newOffset, entry.data() + 42);
            central += entry;
        }
        at += centralLen;
    }
    quint16 count = entries;
    if (!replaced) {
        // The directory record comes first because its offset is the size of body before the new
        // entry is appended.
        central += storedCentral(replacement, static_cast<quint32>(body.size()));
        body += storedLocal(replacement);
        ++count;
    }
    QByteArray out = body;
    // Must be read before central is appended, as the end record points at the directory's first
    // byte.
    const quint32 centralOffset = static_cast<quint32>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<quint32>(central.size()));
    put32(out, centralOffset);
    // The new end record has a zero comment length, so an archive comment is not carried over.
    put16(out, 0);
    return out;
}

} // namespace detail

namespace {

// Leaves an empty literal empty, so no stray pair of quotes appears, and a lone minus bare, so it
// still acts as a sign. Other text is wrapped: kg becomes "kg".
QString quoted(const QString &literal)
{
    if (literal.isEmpty() || literal == QLatin1String("-")) return literal;
    QString q = literal;
    q.replace('"', QLatin1String("\\\""));
    return '"' + q + '"';
}

// Reads one section character by character, counting placeholders and collecting literals before
// and after the digits, then builds the Excel form from the counts. For -#,0.00 the prefix is -,
// the comma after # turns grouping on and the decimals count 2, giving -#,##0.00.
QString excelSection(const QString &section)
{
    QString prefix, suffix;
    int intZeros = 0, minDec = 0, maxDec = 0;
    bool grouping = false, afterPoint = false, digits = false;
    QChar quote;
    for (const QChar c : section) {
        QString &lit = digits ? suffix : prefix;
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else lit += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '0' || c == '#') {
            digits = true;
            if (afterPoint) {
                ++maxDec;
                // A zero makes the decimals up to it mandatory, while a later # stays optional:
                // 0.0# ends with minDec 1 and maxDec 2 and comes out as 0.0#.
                if (c == '0') minDec = maxDec;
            } else if (c == '0') {
                ++intZeros;
            }
        } else if (c == ',' && !afterPoint && digits) {
            grouping = true;
        } else if (c == '.' && !afterPoint) {
            // The point also counts as the start of the digits, so .00 has no integer zeros and
            // becomes 0.00 through the minimum of one.
            afterPoint = digits = true;
        } else {
            lit += c;
        }
    }
    // Without a placeholder the section is plain text; an empty section stays empty and keeps its
    // place between the semicolons.
    if (!digits) return quoted(prefix + suffix);
    // Excel groups when a comma sits between digit placeholders of the integer part.
    QString number = grouping ? QStringLiteral("#,##0") : QString(std::max(1, intZeros), '0');
    if (maxDec > 0) number += '.' + QString(minDec, '0') + QString(maxDec - minDec, '#');
    return quoted(prefix) + number + quoted(suffix);
}

} // namespace

// Splits at semicolons outside quotes and translates each section by itself. The quote marks are
// kept in the pieces because excelSection needs them to tell literals from placeholders: 0;'a;b'
// has two sections, not three.
QString excelNumberFormat(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    QStringList sections;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;
    for (const QString &s : sections) out << excelSection(s);
    return out.join(';');
}

namespace {

// What one worksheet cell will hold. When number is set it is written in place of text, and format
// matters only then.
struct Cell {
    QString text;
    std::optional<double> number;
    QString format;
    Font font;
    Align align = Align::Left;
    int lines = 1;
};

// The op pointer refers into the document's pages, so the document must stay alive and unchanged
// while items are in use.
struct Item {
    double x;      // column anchor, mm
    double top;    // mm from the top of the first page
    const DrawOp *op;
};

// Positions closer than the tolerance share a row or a column.
std::vector<double> clusters(std::vector<double> values, double tolerance)
{
    // Sorting lets one pass find the gaps. Each value is compared with its predecessor, not with
    // the start of its group, so close values chain: 0, 3, 6 and 12 with tolerance 4 give the
    // starts 0 and 12.
    std::sort(values.begin(), values.end());
    std::vector<double> starts;
    double previous = 0;
    for (double v : values) {
        if (starts.empty() || v - previous > tolerance) starts.push_back(v);
        previous = v;
    }
    return starts;
}

// Finds the last start not greater than v: with starts 0 and 12, a value of 6 belongs to index 0
// and 12 to index 1. The maximum keeps a value before the first start at 0.
int indexIn(const std::vector<double> &starts, double v)
{
    const auto it = std::upper_bound(starts.begin(), starts.end(), v);
    return std::max(0, static_cast<int>(it - starts.begin()) - 1);
}

QString xmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// Fills the properties part for a workbook with exactly one sheet; the counts in the text are
// fixed at 1. The three values go through a single arg call, so a %2 inside one of them is not
// substituted again.
QByteArray appXml(const SpreadsheetOptions &o)
{
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                       "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                       "<Application>%1</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
                       "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
                       "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
                       "<TitlesOfParts><vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>%2</vt:lpstr></vt:vector>"
                       "</TitlesOfParts><Company>%3</Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
                       "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>")
            .arg(xmlEscaped(o.application), xmlEscaped(o.sheetName), xmlEscaped(o.author));
    return xml.toUtf8();
}

// Owns the libxlsxwriter workbook. close() clears the pointer whatever the result, since the
// library has freed the book by then and the destructor must not close it twice. Check get() for
// null before use.
class Workbook {
public:
    explicit Workbook(const QString &path) : book_(workbook_new(QFile::encodeName(path).constData())) {}
    ~Workbook()
    {
        // workbook_close also frees; an abandoned book still has to release its memory.
        if (book_) workbook_close(book_);
    }
    lxw_workbook *get() const { return book_; }
    lxw_error close()
    {
        const lxw_error e = workbook_close(book_);
        book_ = nullptr;
        return e;
    }

private:
    lxw_workbook *book_;
};

} // namespace

void writeXlsx(const Document &doc, const QString &path, const SpreadsheetOptions &options)
{
    // Cells are laid out from every text's and picture's position, pages one under the other.
    std::vector<Item> items;
    // Sum of the heights of the pages before: after a 297 mm page, an element 20 mm down the
    // second one lies at 317.
    double pageTop = 0;
    for (const Page &page : doc.pages) {
        for (const DrawOp &op : page.ops) {
            if (op.kind == DrawOp::Kind::Text) {
                if (op.text.text().trimmed().isEmpty()) continue;
                // Anchoring at the aligned edge puts right-aligned amounts of different widths
                // into one column, where their left edges would scatter them.
                const double x = op.text.align == Align::Right    ? op.rect.right()
                                 : op.text.align == Align::Center ? op.rect.center().x()
                                                                  : op.rect.left();
                items.push_back({x, pageTop + op.rect.top(), &op});
            } else if (op.kind == DrawOp::Kind::Image) {
                items.push_back({op.rect.left(), pageTop + op.rect.top(), &op});
            }
        }
        pageTop += page.size.height();
    }
    std::vector<double> xs, ys;
    for (const Item &it : items) {
        xs.push_back(it.x);
        ys.push_back(it.top);
    }
    // Elements of one column rarely start more than a few millimetres apart; separate columns of
    // a layout lie much further apart than that.
    const std::vector<double> cols = clusters(xs, 4.0);
    // Rows get a tighter tolerance than columns: tops up to 1 mm from their neighbour count as one
    // row.
    const std::vector<double> rows = clusters(ys, 1.0);

    std::map<std::pair<int, int>, Cell> cells;
    struct Picture {
        int row, col;
        QByteArray png;
        double xScale, yScale;
    };
    std::vector<Picture> pictures;
    std::map<int, double> colWidth; // mm
    for (const Item &it : items) {
        const int r = indexIn(rows, it.top);
        const int c = indexIn(cols, it.x);
        if (it.op->kind == DrawOp::Kind::Image) {
            QImage img = it.op->image.convertToFormat(QImage::Format_ARGB32);
            img.setDotsPerMeterX(3780); // 96 dpi, the resolution the scales below assume
            img.setDotsPerMeterY(3780);
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
            // The rectangle is converted from millimetres to pixels at 96 dpi and the picture
            // fitted inside it. An image of 192 by 96 pixels in a 25.4 mm square becomes 96 by 48,
            // a scale of 0.5 both ways.
            const QSizeF target = QSizeF(img.size()).scaled(it.op->rect.size() * (96 / 25.4), Qt::KeepAspectRatio);
            pictures.push_back({r, c, png, target.width() / img.width(), target.height() / img.height()});
            continue;
        }
        const TextRun &t = it.op->text;
        Cell &cell = cells[{r, c}];
        const QString text = t.lines.join('\n');
        // Font, alignment and line count remain those of the text that came first.
        if (!cell.text.isEmpty()) {
            // Two texts in one cell: keep both, as text.
            cell.text += ' ' + text;
            cell.number.reset();
            continue;
        }
        cell.text = text;
        cell.font = t.font;
        cell.align = t.align;
        cell.lines = static_cast<int>(t.lines.size());
        if (t.value.isValid()) {
            // A value that does not convert to Money leaves number unset, so the cell is written
            // as its text.
            if (const auto m = toMoney(t.value)) {
                cell.number = m->toDouble();
                cell.format = t.format;
            }
        }
        // Left-aligned text may run over into empty cells; numbers and right-aligned texts must fit.
        if (cell.number || t.align != Align::Left || c + 1 == static_cast<int>(cols.size())) {
            double width = 0;
            for (const QString &l : t.lines) width = std::max(width, textWidth(t.font, l));
            // Keeps the widest text seen in the column plus 2 mm of room; a missing entry starts
            // at 0.
            colWidth[c] = std::max(colWidth[c], width + 2);
        }
    }

    const QFileInfo target(path);
    QTemporaryFile scratch(target.absolutePath() + QStringLiteral("/.planilha-XXXXXX.xlsx"));
    if (!scratch.open())
        throw ReportError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, scratch.errorString()));
    // Closing keeps the file and its name, so the library can open it by that name. It is removed
    // when scratch goes out of scope.
    scratch.close();

    {
        Workbook book(scratch.fileName());
        if (!book.get()) throw ReportError(QStringLiteral("Não foi possível criar a planilha %1").arg(path));
        // props holds bare pointers into these two arrays, so they must be named variables that
        // outlive the call, not temporaries.
        const QByteArray title = doc.title.toUtf8();
        const QByteArray author = options.author.toUtf8();
        lxw_doc_properties props{};
        props.title = const_cast<char *>(title.constData());
        props.author = const_cast<char *>(author.constData());
        props.company = const_cast<char *>(author.constData());
        workbook_set_properties(book.get(), &props);
        // Excel allows 31 characters in a sheet name. The cut comes before the UTF-8 conversion,
        // so it cannot split a multi-byte character.
        const QByteArray sheetName = options.sheetName.left(31).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName.constData());
        if (!sheet) throw ReportError(QStringLiteral("Não foi possível criar a planilha %1").arg(path));

        QMap<QString, lxw_format *> formats;
        // Cells that look alike share one format. The key has to include whatever the code below
        // reads from the cell; a property missing from it would give some cells another cell's
        // look.
        auto formatFor = [&](const Cell &cell) {
            const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                    .arg(cell.font.family)
                                    .arg(cell.font.size)
                                    .arg(cell.font.bold)
                                    .arg(cell.font.italic)
                                    .arg(int(cell.align))
                                    .arg(cell.number ? cell.format : QString())
                                    .arg(cell.lines > 1);
            if (lxw_format *f = formats.value(key)) return f;
            lxw_format *f = workbook_add_format(book.get());
            const QByteArray family = cell.font.family.toUtf8();
            format_set_font_name(f, family.constData());
            format_set_font_size(f, cell.font.size);
            if (cell.font.bold) format_set_bold(f);
            if (cell.font.italic) format_set_italic(f);
            format_set_align(f, cell.align == Align::Right    ? LXW_ALIGN_RIGHT
                                : cell.align == Align::Center ? LXW_ALIGN_CENTER
                                                              : LXW_ALIGN_LEFT);
            // Does not undo the call above: the library keeps horizontal and vertical alignment
            // separately.
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            if (cell.lines > 1) format_set_text_wrap(f);
            if (cell.number && !cell.format.isEmpty())
                format_set_num_format(f, excelNumberFormat(cell.format).toUtf8().constData());
            formats.insert(key, f);
            return f;
        };

        for (const auto &[pos, cell] : cells) {
            const lxw_row_t r = static_cast<lxw_row_t>(pos.first);
            const lxw_col_t c = static_cast<lxw_col_t>(pos.second);
            lxw_format *f = formatFor(cell);
            lxw_error e = cell.number ? worksheet_write_number(sheet, r, c, *cell.number, f)
                                      : worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), f);
            if (e != LXW_NO_ERROR)
                throw ReportError(QStringLiteral("Erro ao gravar a planilha: %1").arg(QString::fromUtf8(lxw_strerror(e))));
            if (cell.lines > 1) {
                // Excel measures row heights in points: three lines of 5 mm come to 15 * 72 /
                // 25.4, about 42.5.
                const double points = cell.lines * lineHeight(cell.font) * 72 / 25.4;
                worksheet_set_row(sheet, r, points, nullptr);
            }
        }
        for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
            // As wide as the layout's column, or wider to fit its numbers.
            const double gap = c + 1 < static_cast<int>(cols.size()) ? cols[c + 1] - cols[c] : 0;
            const double mm = std::max(gap, colWidth[c]);
            // One character of the default font is about 1.9 mm wide.
            const double chars = std::clamp(mm / 1.9, 2.0, 120.0);
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), chars, nullptr);
        }
        for (const Picture &p : pictures) {
            lxw_image_options o{};
            o.x_scale = p.xScale;
            o.y_scale = p.yScale;
            worksheet_insert_image_buffer_opt(sheet, static_cast<lxw_row_t>(p.row), static_cast<lxw_col_t>(p.col),
                                              reinterpret_cast<const unsigned char *>(p.png.constData()),
                                              static_cast<size_t>(p.png.size()), &o);
        }
        // The library assembles and writes the file at this point, so disk errors show up here and
        // not in the calls above. Closing explicitly is what makes them reportable, as the
        // destructor drops the result.
        const lxw_error e = book.close();
        if (e != LXW_NO_ERROR)
            throw ReportError(QStringLiteral("Erro ao gravar a planilha %1: %2").arg(path, QString::fromUtf8(lxw_strerror(e))));
    }

    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível ler a planilha gerada: %1").arg(written.errorString()));
    // The library names itself as the file's application; the file carries ours instead.
    const QByteArray finished = detail::replaceZipEntry(written.readAll(), QStringLiteral("docProps/app.xml"), appXml(options));
    written.close();

    QSaveFile out(path);
    // Nothing replaces the target until commit succeeds; a failed open or a short write stops the
    // chain before it, leaving a previous file at this path as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(finished) != finished.size() || !out.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, out.errorString()));
}

} // namespace rpt
