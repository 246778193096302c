#pragma once

#include "platform/report/page.h"

namespace rpt {

// Builds the pages of a report. A report whose rows are empty prints its page header and footer,
// title and summary (a blank report); a report without rows prints its detail once. Throws
// ReportError for a layout that names a field its rows do not have.
Document buildPages(const Report &report);

} // namespace rpt
