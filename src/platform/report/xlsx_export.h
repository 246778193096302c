#pragma once
// Built pages as one worksheet: each text and picture goes to the cell of its position (pages one
// under the other); rules and boxes are left out. Amounts become numbers with their display format.

#include "platform/report/page.h"

namespace rpt {

struct SpreadsheetOptions {
    QString author;                                    // also written as the company
    QString application = QStringLiteral("VURM 8.0");  // the file's application name
    QString sheetName = QStringLiteral("Relatório");
};

// Writes the file; it appears only when complete. Throws ReportError.
void writeXlsx(const Document &doc, const QString &path, const SpreadsheetOptions &options);

// The Excel form of a report number format ("#,0.00;-#,0.00" -> "#,##0.00;-#,##0.00"); literal
// text, the percent sign included, is quoted so Excel shows the value as it stands.
QString excelNumberFormat(const QString &format);

namespace detail {
// Replaces (or adds) one entry of a zip archive, stored uncompressed; the other entries are copied
// as they are. Throws ReportError on an archive it cannot read.
QByteArray replaceZipEntry(const QByteArray &zip, const QString &name, const QByteArray &content);
quint32 crc32(const QByteArray &data);
} // namespace detail

} // namespace rpt
