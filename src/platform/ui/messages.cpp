/*
 * Shows message dialogs with Portuguese captions and button texts and returns the button chosen.
 * The entry points fill a Message and pass it to show, which settles the buttons, the default and
 * the escape answer, then calls the installed handler or, without one, the real message box. The
 * box tags each push button with its own button value so that the click can be turned back into an
 * answer. Without a QApplication the text goes to stderr and the default is the answer.
 */
#include "platform/ui/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr const char *kButtonProperty = "lumadexButton";

// The order here is the order in which buttonList returns a set, hence the order in which buttons
// are added to a box and the one that decides the fallback default.
const QList<ui::Button> &allButtons()
{
    static const QList<ui::Button> list = {ui::Button::Yes,     ui::Button::No,     ui::Button::Ok,
                                           ui::Button::Cancel,  ui::Button::Abort,  ui::Button::Retry,
                                           ui::Button::Ignore,  ui::Button::All,    ui::Button::NoToAll,
                                           ui::Button::YesToAll, ui::Button::Help,  ui::Button::Close};
    return list;
}

ui::MessageHandler &installedHandler()
{
    // Built at the first call, so a handler can be installed even while other static objects are
    // still being initialised.
    static ui::MessageHandler handler;
    return handler;
}

// Picks the wanted button only if it is in the set, then Ok, then Yes, then the first in list
// order. Retry with Ignore and no wish gives Retry; None comes back only for a set without known
// buttons.
ui::Button effectiveDefault(ui::Buttons buttons, ui::Button wanted)
{
    if (wanted != ui::Button::None && buttons.testFlag(wanted)) return wanted;
    if (buttons.testFlag(ui::Button::Ok)) return ui::Button::Ok;
    if (buttons.testFlag(ui::Button::Yes)) return ui::Button::Yes;
    const QList<ui::Button> list = ui::buttonList(buttons);
    return list.isEmpty() ? ui::Button::None : list.first();
}

// Chooses the answer for a dialog closed without a click, trying the refusing buttons before Ok.
// Yes with No gives No, Ok alone gives Ok, and Retry with Ignore has none of these and gives the
// default.
ui::Button effectiveEscape(ui::Buttons buttons, ui::Button def)
{
    for (ui::Button b : {ui::Button::Cancel, ui::Button::No, ui::Button::Ok, ui::Button::Close, ui::Button::Abort})
        if (buttons.testFlag(b)) return b;
    return def;
}

ui::Button show(ui::Message m)
{
    // Completed before the handler is asked, so a handler sees the same buttons, default and
    // escape answer that the real box would use. The default has to come first, as the escape
    // choice may fall back on it.
    if (!m.buttons) m.buttons = ui::Button::Ok;
    m.defaultButton = effectiveDefault(m.buttons, m.defaultButton);
    m.escapeButton = effectiveEscape(m.buttons, m.defaultButton);
    const ui::MessageHandler &handler = installedHandler();
    return handler ? handler(m) : ui::showMessageBox(m);
}

// The role tells Qt how to arrange and treat the button on each platform. Several buttons share
// one role, so the answer is taken from the property on the button and not from the role.
QMessageBox::ButtonRole roleOf(ui::Button b)
{
    switch (b) {
    case ui::Button::Yes:
    case ui::Button::YesToAll:
    case ui::Button::All: return QMessageBox::YesRole;
    case ui::Button::No:
    case ui::Button::NoToAll: return QMessageBox::NoRole;
    case ui::Button::Cancel:
    case ui::Button::Abort:
    case ui::Button::Close: return QMessageBox::RejectRole;
    case ui::Button::Help: return QMessageBox::HelpRole;
    default: return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon qtIcon(ui::Icon icon)
{
    switch (icon) {
    case ui::Icon::Information: return QMessageBox::Information;
    case ui::Icon::Warning: return QMessageBox::Warning;
    case ui::Icon::Error: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Message texts break lines with carriage returns.
QString displayText(const QString &text)
{
    QString out = text;
    // Pairs must be replaced before single carriage returns; the other way round, each CRLF would
    // become two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

} // namespace

namespace ui {

QString kindCaption(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("Aviso");
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Information: return QStringLiteral("Informação");
    case MessageKind::Confirmation: return QStringLiteral("Confirmação");
    case MessageKind::Custom: break;
    }
    // A custom message, or a kind outside the enumeration, takes the application's display name as
    // its caption.
    return QGuiApplication::applicationDisplayName();
}

Icon kindIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return Icon::Warning;
    case MessageKind::Error: return Icon::Error;
    case MessageKind::Information: return Icon::Information;
    case MessageKind::Confirmation: return Icon::Question;
    case MessageKind::Custom: break;
    }
    return Icon::None;
}

QString buttonText(Button button)
{
    switch (button) {
    case Button::Yes: return QStringLiteral("Sim");
    case Button::No: return QStringLiteral("Não");
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancelar");
    case Button::Abort: return QStringLiteral("Anular");
    case Button::Retry: return QStringLiteral("Repetir");
    case Button::Ignore: return QStringLiteral("Ignorar");
    case Button::All: return QStringLiteral("Todos");
    case Button::NoToAll: return QStringLiteral("Não para Todos");
    case Button::YesToAll: return QStringLiteral("Sim para Todos");
    case Button::Help: return QStringLiteral("Ajuda");
    case Button::Close: return QStringLiteral("Fechar");
    case Button::None: break;
    }
    return QString();
}

// Turns the flag set into a list in the fixed order of allButtons, whatever order the caller
// combined the flags in.
QList<Button> buttonList(Buttons buttons)
{
    QList<Button> out;
    for (Button b : allButtons())
        if (buttons.testFlag(b)) out.append(b);
    return out;
}

Button messageDialog(MessageKind kind, const QString &text, Buttons buttons, Button defaultButton)
{
    Message m;
    m.kind = kind;
    m.caption = kindCaption(kind);
    m.text = text;
    m.icon = kindIcon(kind);
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return show(m);
}

Button messageBox(const QString &caption, const QString &text, Icon icon, Buttons buttons, Button defaultButton)
{
    Message m;
    m.kind = MessageKind::Custom;
    // Marks a caption given by the caller, which messageDialog leaves unset because it derives the
    // caption from the kind.
    m.captioned = true;
    m.caption = caption;
    m.text = text;
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return show(m);
}

// Returns the handler that was in place, so that a caller can restore it later by passing it back.
// An empty handler brings back the real message box.
MessageHandler setMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

// Builds the box without showing it. The caller deletes it, unless a parent is given and destroys
// it first.
QMessageBox *createMessageBox(const Message &message, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(message.caption);
    box->setTextFormat(Qt::PlainText); // texts come from data too; nothing in them is markup
    box->setText(displayText(message.text));
    box->setIcon(qtIcon(message.icon));
    // Buttons, default and escape are settled again here because a Message may arrive without
    // having gone through show. An escape button named by the message counts only if it is in the
    // set.
    const Buttons buttons = message.buttons ? message.buttons : Buttons(Button::Ok);
    const Button def = effectiveDefault(buttons, message.defaultButton);
    const Button esc = message.escapeButton != Button::None && buttons.testFlag(message.escapeButton)
                           ? message.escapeButton
                           : effectiveEscape(buttons, def);
    for (Button b : buttonList(buttons)) {
        QPushButton *pb = box->addButton(buttonText(b), roleOf(b));
        // The value is stored as an unsigned number, and buttonOf reads it back the same way; both
        // sides must change together.
        pb->setProperty(kButtonProperty, static_cast<unsigned>(b));
        if (b == def) box->setDefaultButton(pb);
        if (b == esc) box->setEscapeButton(pb);
    }
    return box;
}

Button buttonOf(const QMessageBox &box, const QAbstractButton *button)
{
    // A null pointer or a button belonging to another box gives None. The cast is needed only
    // because the box's list holds non-const pointers; the button is not modified.
    if (!button || !box.buttons().contains(const_cast<QAbstractButton *>(button))) return Button::None;
    return static_cast<Button>(button->property(kButtonProperty).toUInt());
}

Button showMessageBox(const Message &message)
{
    const Buttons buttons = message.buttons ? message.buttons : Buttons(Button::Ok);
    const Button def = effectiveDefault(buttons, message.defaultButton);
    // The cast fails both when no application object exists and when it is one without widgets,
    // and a QMessageBox can be created in neither case.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(message.caption), qUtf8Printable(displayText(message.text)));
        return def;
    }
    // An open modal dialog is preferred as the parent, so that the message appears above it and
    // not behind it; with no active window either, the box has no parent.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox *box = createMessageBox(message, parent);
    box->exec();
    // The answer must be read before the box is deleted, since the clicked button belongs to it.
    Button answer = buttonOf(*box, box->clickedButton());
    if (answer == Button::None) answer = effectiveEscape(buttons, def);
    delete box;
    return answer;
}

} // namespace ui
