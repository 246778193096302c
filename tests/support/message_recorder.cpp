/*
 * Puts itself in place of the program's message handler and passes each box to answer(), which
 * stores the message and picks the reply. The handler it replaced comes back on destruction, so
 * nested recorders have to end in reverse order.
 */
#include "message_recorder.h"

#include <gtest/gtest.h>

MessageRecorder::MessageRecorder()
{
    previous_ = ui::setMessageHandler([this](const ui::Message &m) { return answer(m); });
}

MessageRecorder::~MessageRecorder()
{
    ui::setMessageHandler(std::move(previous_));
    if (!script_.isEmpty())
        ADD_FAILURE() << script_.size() << " scripted answer(s) left unused after " << messages_.size()
                      << " message(s)";
}

void MessageRecorder::script(std::initializer_list<ui::Button> answers)
{
    for (ui::Button b : answers) script_.append(b);
}

const ui::Message &MessageRecorder::last() const
{
    static const ui::Message none;
    if (messages_.isEmpty()) {
        ADD_FAILURE() << "no message was shown";
        return none;
    }
    return messages_.last();
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const ui::Message &m : messages_) out.append(m.text);
    return out;
}

void MessageRecorder::clear()
{
    // Scripted answers still waiting are kept and remain due.
    messages_.clear();
    answers_.clear();
}

ui::Button MessageRecorder::answer(const ui::Message &m)
{
    messages_.append(m);
    ui::Button a = m.defaultButton;
    if (!script_.isEmpty()) {
        a = script_.takeFirst();
        // A wrong answer is reported but still recorded and returned, so the test goes on.
        if (!m.buttons.testFlag(a))
            ADD_FAILURE() << "scripted answer " << static_cast<unsigned>(a) << " is not a button of the box \""
                          << m.text.toStdString() << "\"";
    }
    answers_.append(a);
    return a;
}

void installUnexpectedMessageGuard()
{
    ui::setMessageHandler([](const ui::Message &m) {
        ADD_FAILURE() << "message box shown without a MessageRecorder: [" << m.caption.toStdString() << "] "
                      << m.text.toStdString();
        // Replying with the default button lets the test run to its end despite the failure.
        return m.defaultButton;
    });
}
