/*
 * Passes each message to an installed handler, or, when none is set, to a Qt box picked by the
 * message's kind. Both public functions share one handler without a lock, so they belong on one
 * thread.
 */
#include "platform/report/report_message.h"

#include <QMessageBox>

namespace rpt {
namespace {

MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}

} // namespace

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

void showMessage(MessageKind kind, const QString &text, QWidget *parent)
{
    if (handler()) {
        // The parent widget is not passed on.
        handler()(kind, text);
        return;
    }
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent, QStringLiteral("Informação"), text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, QStringLiteral("Aviso"), text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent, QStringLiteral("Erro"), text);
        break;
    }
}

} // namespace rpt
