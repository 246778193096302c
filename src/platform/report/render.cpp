/*
 * Draws built pages through QPainter, into a PDF file, onto a printer or on a painter the caller
 * supplies. Positions stay in millimetres until one factor k, device pixels per millimetre, turns
 * them into device units. writePdf and printDocument set up their device's page layout, derive k
 * from its resolution and hand the pages one by one to paintPage, which draws the operations in
 * two passes. Both throw ReportError when painting cannot start on the device.
 */
#include "platform/report/render.h"

#include "platform/report/text_metrics.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace rpt {
namespace {

Qt::Alignment qtAlign(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QRectF scaled(const QRectF &r, double k)
{
    return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
}

// Qt describes a landscape page as a portrait size plus an orientation, so a wide size is turned
// first: 297 x 210 becomes 210 x 297 with Landscape. Margins are zero because page positions count
// from the paper's corner.
QPageLayout layoutFor(const QSizeF &sizeMm)
{
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    QPageSize size(portrait, QPageSize::Millimeter);
    // A size within half a millimetre of A4 becomes the named format instead of a custom one.
    if (qAbs(portrait.width() - 210) < 0.5 && qAbs(portrait.height() - 297) < 0.5) size = QPageSize(QPageSize::A4);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void paintOp(QPainter &painter, const DrawOp &op, double k, double fontScale)
{
    switch (op.kind) {
    case DrawOp::Kind::Box: {
        const QRectF r = scaled(op.rect, k);
        if (op.fill.isValid()) painter.fillRect(r, op.fill);
        if (op.pen.isValid()) {
            QPen pen(op.pen);
            // An outline is at least one device pixel wide: 0.2 mm at k = 3.78 would be 0.76 and
            // is drawn as 1.
            pen.setWidthF(qMax(op.penWidth * k, 1.0));
            painter.setPen(pen);
            // drawRect also fills with the current brush, which would cover the fill painted just
            // before.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        break;
    }
    case DrawOp::Kind::Line: {
        QPen pen(op.pen.isValid() ? op.pen : QColor(Qt::black));
        pen.setWidthF(qMax(op.penWidth * k, 1.0));
        // Flat caps end the line exactly at its coordinates; QPen's default square cap would add
        // half the pen width at both ends.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(op.rect.left() * k, op.rect.top() * k),
                         QPointF(op.rect.right() * k, op.rect.bottom() * k));
        break;
    }
    case DrawOp::Kind::Image: {
        const QRectF r = scaled(op.rect, k);
        // The picture keeps its proportions and is centred in its box: 200 x 100 pixels in a 40 x
        // 40 area become 40 x 20, set 10 below the top.
        QSizeF s = QSizeF(op.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2,
                            s.width(), s.height());
        QImage picture = op.image;
        if (picture.hasAlphaChannel()) {
            // PDF/A-1 allows no transparency: the picture is laid on white paper first.
            QImage flat(picture.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawImage(0, 0, picture);
            p.end();
            picture = flat;
        }
        painter.drawImage(target, picture);
        break;
    }
    case DrawOp::Kind::Text: {
        const TextRun &t = op.text;
        painter.setFont(qtFont(t.font, t.font.size * fontScale));
        painter.setPen(t.color.isValid() ? t.color : QColor(Qt::black));
        // The text arrives already broken into lines, so Qt must neither wrap nor clip it; a line
        // wider than its box runs past the edge. With a lineHeight of 4, the third line starts 8
        // mm below the top.
        const int flags = int(qtAlign(t.align)) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        for (int i = 0; i < t.lines.size(); ++i) {
            const QRectF line(op.rect.left(), op.rect.top() + i * t.lineHeight, op.rect.width(), t.lineHeight);
            painter.drawText(scaled(line, k), flags, t.lines[i]);
        }
        break;
    }
    }
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double k, const QRectF &highlight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Point sizes are taken against the device's resolution; this brings them to k pixels per mm.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // On a 96 dpi device k = 7.56 gives a factor of 2, so 10-point text is drawn at 20 points.
    const double fontScale = k / (dpi / 25.4);

    // Texts go last, over every fill and rule, and over the search mark.
    for (const bool textPass : {false, true}) {
        // The default highlight is an empty rectangle, hence invalid, and leaves no mark. The
        // extra edge around a mark is in device pixels, so it does not grow with k.
        if (textPass && highlight.isValid())
            painter.fillRect(scaled(highlight, k).adjusted(-2, -1, 2, 1), QColor(255, 230, 0));
        for (const DrawOp &op : page.ops) {
            // Within a pass the operations keep their order in the page, so a later fill covers an
            // earlier one.
            if ((op.kind == DrawOp::Kind::Text) != textPass) continue;
            paintOp(painter, op, k, fontScale);
        }
    }
    painter.restore();
}

// QSaveFile collects the output in a temporary file and puts it in place at commit, so an
// exception before that leaves an existing file at path untouched.
void writePdf(const Document &doc, const QString &path, const QString &creator)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, file.errorString()));
    {
        // The inner block ends the writer's life before the commit, since the writer still uses
        // the file until then.
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setCreator(creator);
        writer.setTitle(doc.title);
        writer.setResolution(1200);
        // A document without pages still gives a PDF, with a blank A4 portrait page.
        const QSizeF first = doc.pages.empty() ? QSizeF(210, 297) : doc.pages.front().size;
        writer.setPageLayout(layoutFor(first));
        QPainter painter;
        if (!painter.begin(&writer)) throw ReportError(QStringLiteral("Não foi possível gerar o PDF %1").arg(path));
        const double k = writer.resolution() / 25.4;
        for (size_t i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) {
                // The layout must be set before newPage, which starts the new page with it.
                writer.setPageLayout(layoutFor(doc.pages[i].size));
                writer.newPage();
            }
            paintPage(painter, doc.pages[i], k);
        }
        painter.end();
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

void printDocument(const Document &doc, QPrinter &printer)
{
    if (doc.pages.empty()) return;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(doc.pages.front().size));
    // Qt reports 0 when no range was chosen, which here means the first or the last page. The
    // numbers are 1-based and the end is clamped: 4 to 20 in a 6-page document prints 4 to 6.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : static_cast<int>(doc.pages.size());
    to = qMin(to, static_cast<int>(doc.pages.size()));
    QPainter painter;
    if (!painter.begin(&printer)) throw ReportError(QStringLiteral("Não foi possível iniciar a impressão"));
    const double k = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        // Starting the painter already opened the first sheet, so a new one is needed only between
        // pages.
        if (i > from) printer.newPage();
        paintPage(painter, doc.pages[static_cast<size_t>(i - 1)], k);
    }
    painter.end();
}

} // namespace rpt
