#pragma once
// Records every message box shown while it lives and answers each with the next scripted button,
// or with the box's default button when nothing is scripted. No real box is ever shown.

#include "platform/ui/messages.h"

#include <QList>
#include <QStringList>

#include <initializer_list>

class MessageRecorder {
public:
    MessageRecorder();
    // Fails the running test when scripted answers were left unused (the question never came).
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Answers for the next boxes, in order (appended to those not yet used). An answer that is not
    // among the box's buttons fails the running test.
    void script(std::initializer_list<ui::Button> answers);

    const QList<ui::Message> &messages() const { return messages_; }
    // The last message; fails the running test when there is none.
    const ui::Message &last() const;
    qsizetype count() const { return messages_.size(); }
    QStringList texts() const;
    // The answer given to each box, in order.
    const QList<ui::Button> &answers() const { return answers_; }
    void clear();

private:
    ui::Button answer(const ui::Message &m);

    QList<ui::Message> messages_;
    QList<ui::Button> answers_;
    QList<ui::Button> script_;
    ui::MessageHandler previous_;
};

// Installed by the test main: a box shown while no recorder listens fails the test and is answered
// with its default button instead of blocking.
void installUnexpectedMessageGuard();
