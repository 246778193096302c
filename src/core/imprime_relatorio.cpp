/*
 * Turns a report into pages and sends them either to the print dialog or to a modal preview.
 * ImprimeRelatorio builds the pages first, then chooses by the report's device. The preview takes
 * its options from OpcoesPadraoRelatorio, which copies the shared settings at each call, so a
 * change to them reaches the next report.
 */
#include "core/imprime_relatorio.h"

#include "platform/report/layout.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

// Keeps the controls of the report's rows still for as long as the report runs, errors included.
class ControlsDisabled {
public:
    explicit ControlsDisabled(const std::shared_ptr<const rpt::RowSource> &rows)
    {
        if (rows && rows->rowCount() > 0) {
            // Set only when controls are really disabled, so the destructor makes exactly one
            // matching call; the shared pointer also keeps the rows alive until then.
            rows_ = rows;
            rows_->disableControls();
        }
    }
    ~ControlsDisabled()
    {
        if (rows_) rows_->enableControls();
    }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    std::shared_ptr<const rpt::RowSource> rows_;
};

} // namespace

rpt::OutputSettings &ConfiguracaoRelatorios()
{
    static rpt::OutputSettings settings;
    return settings;
}

rpt::ViewerOptions OpcoesPadraoRelatorio()
{
    rpt::ViewerOptions o;
    o.settings = ConfiguracaoRelatorios();
    o.continuous = true;
    o.zoomPercent = 100;
    o.searchVisible = true;
    o.defaultFile = rpt::FileKind::Pdf;
    o.openSpreadsheetAfterExport = true;
    o.mailEnabled = true;
    return o;
}

void ImprimeRelatorio(rpt::Report &relatorio, QWidget *parent)
{
    // Declared first and so destroyed last, after the preview or print dialog has gone.
    const ControlsDisabled still(relatorio.rows);
    rpt::Document pages = rpt::buildPages(relatorio);
    if (relatorio.device == rpt::Device::Printer) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(pages.title);
        QPrintDialog dialog(&printer, parent);
        dialog.setMinMax(1, static_cast<int>(pages.pages.size()));
        if (dialog.exec() == QDialog::Accepted) rpt::printDocument(pages, printer);
        return;
    }
    rpt::ReportViewer viewer(std::move(pages), OpcoesPadraoRelatorio(), parent);
    viewer.exec();
}
