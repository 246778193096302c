#pragma once
// Drawing built pages on any paint device: the preview, a PDF/A file, a printer.

#include "platform/report/page.h"

class QPainter;
class QPrinter;

namespace rpt {

// Paints a page with its top-left corner at the painter's origin, pxPerMm device pixels to the
// millimetre. A valid highlight (mm) is marked as a search hit.
void paintPage(QPainter &painter, const Page &page, double pxPerMm, const QRectF &highlight = QRectF());

// Writes the pages as PDF/A-1b with the fonts embedded; the file appears only when complete.
// creator: the maker's name, written as the document's creator. Throws ReportError.
void writePdf(const Document &doc, const QString &path, const QString &creator);

// Sends the pages to a printer already set up (by a print dialog), honouring its page range.
void printDocument(const Document &doc, QPrinter &printer);

} // namespace rpt
