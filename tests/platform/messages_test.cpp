/*
 * Checks message boxes at two levels. The first tests install a MessageRecorder, which answers
 * ui::messageDialog and ui::messageBox without showing anything and keeps each ui::Message for
 * inspection. The last two work on the QMessageBox itself: one builds it without showing it, the
 * other runs it modally and clicks from a timer. A recorder is in force from its construction to
 * its destruction, so its scope decides which calls it answers. The tests with real boxes need a
 * running QApplication.
 */
#include "platform/ui/messages.h"

#include "support/message_recorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

using ui::Button;

TEST(Messages, DialogKindsCarryTheirCaptionIconAndText)
{
    struct Case {
        ui::MessageKind kind;
        const char *caption;
        ui::Icon icon;
    };
    const Case cases[] = {{ui::MessageKind::Warning, "Aviso", ui::Icon::Warning},
                          {ui::MessageKind::Error, "Erro", ui::Icon::Error},
                          {ui::MessageKind::Information, "Informação", ui::Icon::Information},
                          {ui::MessageKind::Confirmation, "Confirmação", ui::Icon::Question}};
    // One recorder serves the whole loop, so last() is the message just shown while count() adds
    // up to 4.
    MessageRecorder rec;
    for (const Case &c : cases) {
        EXPECT_EQ(ui::messageDialog(c.kind, QStringLiteral("Linha 1\rLinha 2"), Button::Ok), Button::Ok);
        const ui::Message &m = rec.last();
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.text, QStringLiteral("Linha 1\rLinha 2")); // recorded as given
        EXPECT_EQ(m.buttons, ui::Buttons(Button::Ok));
        // False because the caption came from the kind; messageBox, where the caller passes a
        // caption, records true.
        EXPECT_FALSE(m.captioned);
    }
    EXPECT_EQ(rec.count(), 4);
}

TEST(Messages, RecorderAnswersAsScriptedThenWithTheDefaultButton)
{
    MessageRecorder rec;
    // Answers are used up in order: No for the first question, Yes for the second, even though the
    // second has No as its default.
    rec.script({Button::No, Button::Yes});
    const ui::Buttons yesNo = Button::Yes | Button::No;
    EXPECT_EQ(ui::messageDialog(ui::MessageKind::Confirmation, "Primeira?", yesNo), Button::No);
    EXPECT_EQ(ui::messageBox(QStringLiteral("Atenção"), "Segunda?", ui::Icon::Question, yesNo, Button::No),
              Button::Yes);
    // Nothing scripted: the default button answers; without a chosen one Ok, else Yes, else the first.
    EXPECT_EQ(ui::messageBox(QStringLiteral("Atenção"), "Terceira?", ui::Icon::Question, yesNo, Button::No),
              Button::No);
    EXPECT_EQ(ui::messageDialog(ui::MessageKind::Confirmation, "Quarta?", yesNo | Button::Cancel), Button::Yes);
    EXPECT_EQ(ui::messageDialog(ui::MessageKind::Warning, "Quinta", Button::Ok | Button::Cancel), Button::Ok);
    // Neither Ok nor Yes is among these buttons, so the first one, Abort, answers.
    EXPECT_EQ(ui::messageDialog(ui::MessageKind::Error, "Sexta", Button::Abort | Button::Retry | Button::Ignore),
              Button::Abort);
    EXPECT_EQ(ui::messageDialog(ui::MessageKind::Error, "Sétima", {}), Button::Ok); // no buttons: Ok alone

    EXPECT_EQ(rec.texts(), QStringList({"Primeira?", "Segunda?", "Terceira?", "Quarta?", "Quinta", "Sexta",
                                        QStringLiteral("Sétima")}));
    EXPECT_EQ(rec.answers(), QList<Button>({Button::No, Button::Yes, Button::No, Button::Yes, Button::Ok,
                                            Button::Abort, Button::Ok}));
    // Index 1 is "Segunda?", the first message sent through messageBox.
    const ui::Message &box = rec.messages().at(1);
    EXPECT_TRUE(box.captioned);
    EXPECT_EQ(box.caption, QStringLiteral("Atenção"));
    EXPECT_EQ(box.icon, ui::Icon::Question);
    EXPECT_EQ(box.defaultButton, Button::No);
    EXPECT_EQ(box.escapeButton, Button::No);
}

TEST(Messages, RecordersNestAndRestoreTheHandlerTheyReplaced)
{
    MessageRecorder outer;
    {
        // While it lives, inner takes the messages; its destructor must put outer back before
        // "fora" is sent. That outer lists only "fora" shows that "dentro" did not reach both.
        MessageRecorder inner;
        ui::messageDialog(ui::MessageKind::Information, "dentro");
        EXPECT_EQ(inner.count(), 1);
    }
    ui::messageDialog(ui::MessageKind::Information, "fora");
    EXPECT_EQ(outer.texts(), QStringList({"fora"}));
}

// A test that forgets the recorder, or scripts a question that never comes, fails instead of
// blocking or passing.
TEST(Messages, MisusedRecorderFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(ui::messageDialog(ui::MessageKind::Error, "sem gravador"), "without a MessageRecorder");
    // The recorder reports unused answers from its destructor, so the inner braces have to end its
    // life inside the statement the macro watches.
    EXPECT_NONFATAL_FAILURE(
        {
            MessageRecorder rec;
            rec.script({Button::Yes});
        },
        "left unused");
    // The macro accepts exactly one failure, so the rejected Yes must count as used; otherwise the
    // destructor would add a second one.
    EXPECT_NONFATAL_FAILURE(
        {
            MessageRecorder rec;
            rec.script({Button::Yes});
            ui::messageDialog(ui::MessageKind::Information, "Salvo com sucesso!");
        },
        "is not a button");
}

TEST(Messages, BoxShowsPortugueseButtonsPlainTextAndLineBreaks)
{
    ui::Message m;
    m.caption = QStringLiteral("Atenção");
    // The tags must appear literally, hence the check for plain text. \r\n becomes one \n rather
    // than two, and a lone \r becomes \n too.
    m.text = QStringLiteral("<b>Linha 1</b>\r\nLinha 2\rLinha 3");
    m.icon = ui::Icon::Warning;
    m.buttons = Button::Yes | Button::No | Button::Cancel | Button::All | Button::NoToAll | Button::YesToAll |
                Button::Abort | Button::Retry | Button::Ignore | Button::Help | Button::Close | Button::Ok;
    m.defaultButton = Button::No;
    // The caller owns the box that createMessageBox returns.
    std::unique_ptr<QMessageBox> box(ui::createMessageBox(m));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Atenção"));
    EXPECT_EQ(box->text(), QStringLiteral("<b>Linha 1</b>\nLinha 2\nLinha 3"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);

    QStringList texts;
    for (QAbstractButton *b : box->buttons()) {
        texts.append(b->text());
        // A round trip: the widget is mapped back to its Button, whose text must equal the one on
        // the widget.
        EXPECT_EQ(ui::buttonText(ui::buttonOf(*box, b)), b->text());
    }
    // Sorting makes the comparison independent of the order in which buttons() lists them.
    texts.sort();
    QStringList expected = {"Sim",     "Não",    "OK",    "Cancelar", "Anular", "Repetir",
                            "Ignorar", "Todos",  "Não para Todos", "Sim para Todos", "Ajuda", "Fechar"};
    expected.sort();
    EXPECT_EQ(texts, expected);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Não"));
    // m names no escape button, so one is chosen from the set: Cancel, although No is present too.
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancelar"));
}

// The real box runs modally; the answer is the button clicked, or the escape button when the box
// is closed without one.
TEST(Messages, ModalBoxReturnsTheButtonPressed)
{
    ui::Message m;
    m.caption = QStringLiteral("Atenção");
    m.text = QStringLiteral("Deseja continuar?");
    m.buttons = Button::Yes | Button::No;
    m.defaultButton = Button::Yes;

    // showMessageBox blocks until the box closes, so the click has to be arranged beforehand. The
    // timer fires inside the box's own event loop and looks for the active modal widget every 5
    // ms.
    auto pressWhenShown = [](const QString &text) {
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, text] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The box is not up yet; the timer keeps running and tries again.
            if (!box) return;
            // Stopped before the click, so that it cannot act on a later box. The timer is
            // emitting its signal at this moment, so it is freed through deleteLater rather than
            // delete.
            timer->stop();
            timer->deleteLater();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == text) return b->click();
            // No button has this text, so the box is closed without a click; otherwise the test
            // would hang.
            box->reject();
        });
        timer->start();
    };
    pressWhenShown(QStringLiteral("Não"));
    EXPECT_EQ(ui::showMessageBox(m), Button::No);
    pressWhenShown(QStringLiteral("(nenhum)"));
    EXPECT_EQ(ui::showMessageBox(m), Button::No); // closed: No is the escape of Yes/No
}
