#pragma once
// The program's standard display of a report: the preview with continuous pages at 100 %, text
// search, PDF/A as the default file kind, spreadsheet export (opened afterwards), e-mail, and a blank
// page when there is no data.

#include "platform/report/output_settings.h"

class QWidget;

namespace rpt {
class Report;
}

// The maker's name and the spreadsheet application name that every report export carries; the
// program's configuration sets them at start-up.
rpt::OutputSettings &ConfiguracaoRelatorios();

// The viewer options of the standard display, with the settings above.
rpt::ViewerOptions OpcoesPadraoRelatorio();

// Builds the report's pages and shows them in the preview, returning when it is closed; a report
// set to the printer goes to the print dialog instead. While it runs, the controls bound to the
// report's rows are kept still when there are rows. Errors of the report engine reach the caller.
void ImprimeRelatorio(rpt::Report &relatorio, QWidget *parent = nullptr);
