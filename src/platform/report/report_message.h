#pragma once
// The few boxes the report viewer shows, in one place so they follow the program's message service.

#include <QString>
#include <functional>

class QWidget;

namespace rpt {

enum class MessageKind { Information, Warning, Error };

void showMessage(MessageKind kind, const QString &text, QWidget *parent = nullptr);

// Replaces the box with a recorder (tests); an empty handler brings the box back.
using MessageHandler = std::function<void(MessageKind, const QString &)>;
void setMessageHandler(MessageHandler handler);

} // namespace rpt
