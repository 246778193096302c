#pragma once
// The one service behind every message box and question the program shows. The program calls
// messageDialog (a dialog of a kind with that kind's caption) or messageBox (a box with a caption of
// its own); both end in the installed handler, which by default shows a modal QMessageBox. Tests
// install a handler that records the message and answers as scripted.

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace ui {

enum class MessageKind { Warning, Error, Information, Confirmation, Custom };

enum class Icon { None, Information, Warning, Error, Question };

// Listed in the order in which a dialog shows them.
enum class Button : unsigned {
    None = 0,
    Yes = 1u << 0,
    No = 1u << 1,
    Ok = 1u << 2,
    Cancel = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
    Close = 1u << 11,
};
using Buttons = QFlags<Button>;

// What one box shows, as the caller gave it. The text keeps its carriage returns.
struct Message {
    MessageKind kind = MessageKind::Custom;
    bool captioned = false; // shown by messageBox with a caption of the caller's
    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons;
    Button defaultButton = Button::None; // the button that Enter presses
    Button escapeButton = Button::None;  // the answer when the box is closed without a button
};

// Shows the message and returns the button pressed.
using MessageHandler = std::function<Button(const Message &)>;

// A dialog of a kind, with the kind's standard caption and icon. Without a default button (or with
// one not among the buttons) Ok is the default when present, else Yes, else the first button.
// An empty set of buttons means Ok alone.
Button messageDialog(MessageKind kind, const QString &text, Buttons buttons = Button::Ok,
                     Button defaultButton = Button::None);

// A plain box with a caption of the caller's ("Atenção", "Erro na Base de Dados", ...).
Button messageBox(const QString &caption, const QString &text, Icon icon, Buttons buttons = Button::Ok,
                  Button defaultButton = Button::None);

// Installs the handler behind every box and returns the one it replaces; an empty handler restores
// the default (a modal QMessageBox).
MessageHandler setMessageHandler(MessageHandler handler);

// The standard caption and icon of a kind.
QString kindCaption(MessageKind kind);
Icon kindIcon(MessageKind kind);
// The text of a button on screen.
QString buttonText(Button button);

// The single buttons of a set, in display order.
QList<Button> buttonList(Buttons buttons);

// The default handler, also usable directly: builds the box and runs it modally over the active
// window. Without a widget application it writes the message to the error output and returns the
// default button.
Button showMessageBox(const Message &message);
// The box that showMessageBox runs (the caller owns it); buttonOf tells which of our buttons a
// button of that box is.
QMessageBox *createMessageBox(const Message &message, QWidget *parent = nullptr);
Button buttonOf(const QMessageBox &box, const QAbstractButton *button);

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::Buttons)
