/*
 * Turns a built report into a PDF in a temporary folder and starts the mail program with that file
 * attached. The program is looked up first, so a station without one gets its answer before any
 * folder or file is made. Failures come back as a result and a text.
 */
#include "platform/report/mail.h"

#include "platform/report/render.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace rpt {
namespace {

// The attachments must outlive the call: the mail program reads them after it has started.
QString attachmentFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    // Made on first use and kept for the process; an invalid folder is tried again on the next
    // call.
    if (!dir || !dir->isValid()) dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/relatorio-XXXXXX"));
    return dir->isValid() ? dir->path() : QString();
}

QString safeFileName(const QString &title)
{
    QString name = title.trimmed();
    // A run of such characters becomes one underscore: "Vendas 01/02" gives "Vendas_01_02.pdf".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]+")), QStringLiteral("_"));
    if (name.isEmpty()) name = QStringLiteral("Relatorio");
    return name.left(80) + QStringLiteral(".pdf");
}

} // namespace

MailResult sendPdfByMail(const Document &doc, const QString &creator, const QString &program, QString *error)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) return MailResult::NoMailProgram;
    const QString folder = attachmentFolder();
    if (folder.isEmpty()) {
        if (error) *error = QStringLiteral("Não foi possível criar a pasta temporária do anexo.");
        return MailResult::Failed;
    }
    const QString file = QDir(folder).filePath(safeFileName(doc.title));
    try {
        writePdf(doc, file, creator);
    } catch (const std::exception &e) {
        if (error) *error = QString::fromUtf8(e.what());
        return MailResult::Failed;
    }
    QStringList args;
    if (!doc.title.isEmpty()) args << QStringLiteral("--subject") << doc.title;
    args << QStringLiteral("--attach") << file;
    // Success here means that the program started, not that a message was sent.
    if (!QProcess::startDetached(executable, args)) {
        if (error) *error = QStringLiteral("Não foi possível iniciar %1.").arg(program);
        return MailResult::Failed;
    }
    return MailResult::Started;
}

} // namespace rpt
