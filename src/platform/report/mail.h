#pragma once
// Hands a report to the desktop's mail program as a PDF attachment.

#include "platform/report/page.h"

namespace rpt {

enum class MailResult { Started, NoMailProgram, Failed };

// Writes the pages as PDF/A into a folder of this session and starts `program` with
// "--subject <title> --attach <file>" (the xdg-email convention). error: why it failed.
MailResult sendPdfByMail(const Document &doc, const QString &creator, const QString &program, QString *error = nullptr);

} // namespace rpt
