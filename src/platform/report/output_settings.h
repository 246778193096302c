#pragma once
// How a report is shown and exported: the maker's name written into the files and the viewer's
// options. The program's configuration fills OutputSettings; the standard display sets the rest.

#include <QString>

namespace rpt {

struct OutputSettings {
    QString makerName = QStringLiteral("Lumadex Sistemas");        // PDF creator, spreadsheet author
    QString spreadsheetApplication = QStringLiteral("VURM 8.0");
};

enum class FileKind { Pdf, Spreadsheet };

struct ViewerOptions {
    OutputSettings settings;
    bool continuous = true;          // pages one under the other
    int zoomPercent = 100;
    bool searchVisible = true;
    FileKind defaultFile = FileKind::Pdf;
    bool openSpreadsheetAfterExport = true;
    bool mailEnabled = true;
    bool maximized = true;
    QString mailProgram = QStringLiteral("xdg-email");
};

} // namespace rpt
