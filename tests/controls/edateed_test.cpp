/*
 * Checks the date editor in two layers. The first tests call the functions of edateed directly
 * with fixed dates, covering completion of typed text, formats and masks, calendar steps and
 * placement, without creating a widget. The DateEditWidget tests then put two editors and a plain
 * line edit in a real window and drive them with keys and mouse. They need an active window, a
 * fixed clock and a Brazilian locale, which the fixture sets up and restores. Tests of the modal
 * calendar go through whileCalendarOpen, which runs their checks from inside the calendar's own
 * event loop.
 */
#include "controls/edateed.h"

#include "platform/clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Compared as text so that failures print readably.
std::string str(const QString &s)
{
    return s.toStdString();
}
// A missing optional and an invalid QDate both print as "no date", so an optional result can be
// compared with a plain expected date. An optional that holds an invalid date prints as an empty
// string and would not match.
std::string str(std::optional<QDate> d)
{
    return d ? d->toString(Qt::ISODate).toStdString() : "no date";
}
std::string str(QDate d)
{
    return d.isValid() ? d.toString(Qt::ISODate).toStdString() : "no date";
}
std::string str(QChar c)
{
    return QString(c).toStdString();
}
std::string str(QPoint p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

const QDate kToday(2024, 3, 31); // a 31st: day completion has to be clamped to shorter months

// One row of the table: the typed text and three options go in, and the last three fields are what
// leaving the editor must give.
struct LeaveCase {
    const char *typed;
    bool assumeDefault;
    // Pivot for short years. With 50, the year 95 becomes 1995 and 40 becomes 2040; in the rows
    // with 0, short years stay in the current century, so 7 becomes 2027.
    int overCentury;
    // False shows two year digits. The date itself still has the full year: 05/03/95 stands for
    // 1995.
    bool century;
    bool refused;
    // On refusal this equals the typed text, so the user can correct it.
    const char *shown;
    QDate date; // null: no date
};

// Empty on purpose: it gives the parameterised suite its name and its parameter type.
class LeaveTable : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveTable, CompletesOrRefusesTheTypedText)
{
    const LeaveCase &c = GetParam();
    edateed::Options o;
    o.assumeDefault = c.assumeDefault;
    o.overCentury = c.overCentury;
    o.century = c.century;
    // Today is passed in, so the completed parts do not depend on the day the tests run. For
    // example "15//" takes month 3 and year 2024 from kToday.
    const edateed::LeaveResult r = edateed::leave(QString::fromUtf8(c.typed), o, kToday);
    EXPECT_EQ(r.refused, c.refused);
    EXPECT_EQ(str(r.text), c.shown);
    EXPECT_EQ(str(r.date), str(c.date));
}

// Typed texts are given as QLineEdit::text() returns them under the mask (blanks dropped).
INSTANTIATE_TEST_SUITE_P(
    DateEdit, LeaveTable,
    ::testing::Values(
        // days beyond the month are lowered to its last day; leap years by the 4/100/400 rule
        LeaveCase{"31/02/2023", true, 0, true, false, "28/02/2023", QDate(2023, 2, 28)},
        LeaveCase{"29/02/2024", true, 0, true, false, "29/02/2024", QDate(2024, 2, 29)},
        LeaveCase{"29/02/1900", true, 0, true, false, "28/02/1900", QDate(1900, 2, 28)},
        LeaveCase{"29/02/2000", true, 0, true, false, "29/02/2000", QDate(2000, 2, 29)},
        // missing parts come from today
        LeaveCase{"15//", true, 0, true, false, "15/03/2024", QDate(2024, 3, 15)},
        LeaveCase{"00/13/2024", true, 0, true, false, "31/12/2024", QDate(2024, 12, 31)},
        LeaveCase{"00/02/2023", true, 0, true, false, "28/02/2023", QDate(2023, 2, 28)},
        LeaveCase{"15/04", true, 0, true, false, "15/04/2024", QDate(2024, 4, 15)},
        // short years take the current century, or the previous one above the pivot
        LeaveCase{"5/3/24", true, 0, true, false, "05/03/2024", QDate(2024, 3, 5)},
        LeaveCase{"5/3/7", true, 0, true, false, "05/03/2027", QDate(2027, 3, 5)},
        LeaveCase{"5/3/95", true, 50, true, false, "05/03/1995", QDate(1995, 3, 5)},
        LeaveCase{"5/3/40", true, 50, true, false, "05/03/2040", QDate(2040, 3, 5)},
        // two-digit display: the date keeps the century the pivot gave it
        LeaveCase{"5/3/95", true, 50, false, false, "05/03/95", QDate(1995, 3, 5)},
        LeaveCase{"5/3/24", true, 0, false, false, "05/03/24", QDate(2024, 3, 5)},
        // nothing typed: no date, text left alone
        LeaveCase{"00/00/0000", true, 0, true, false, "00/00/0000", QDate()},
        LeaveCase{"", true, 0, true, false, "", QDate()},
        LeaveCase{"//", true, 0, true, false, "//", QDate()},
        LeaveCase{"  /  /    ", false, 0, true, false, "  /  /    ", QDate()},
        // no completion wanted: unusable dates are refused and mean no date meanwhile
        LeaveCase{"31/02/2023", false, 0, true, true, "31/02/2023", QDate()},
        LeaveCase{"15//", false, 0, true, true, "15//", QDate()},
        LeaveCase{"28/02/2023", false, 0, true, false, "28/02/2023", QDate(2023, 2, 28)}));

// Normalising works on the text alone and does not look for a valid date: missing parts become
// zeros and a five-digit year stays as it is. In "a1b.2" the dot is not the separator given, so it
// is dropped with the letters and the digits 1 and 2 join into day 12.
TEST(DateEditText, NormaliseKeepsDigitsAndSeparatorsOnly)
{
    struct {
        const char *in;
        char sep;
        const char *out;
    } cases[] = {
        {"5/3/24", '/', "05/03/2024"},
        {"123/5", '/', "23/05/0000"},   // the last two digits of a long day count
        {"a1b.2", '/', "12/00/0000"},   // other characters are dropped
        {"5.3.24", '.', "05.03.2024"},  // the locale's separator
        {"1/2/3/4", '/', "01/02/2023"}, // fields after the third are ignored
        {"01/01/12345", '/', "01/01/12345"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(edateed::normalise(QString::fromLatin1(c.in), QLatin1Char(c.sep), 0, 2024)), c.out)
            << c.in;
}

TEST(DateEditText, EmptyValueTextsAndMask)
{
    EXPECT_EQ(str(edateed::format(std::nullopt, QLatin1Char('/'), true)), "00/00/0000");
    EXPECT_EQ(str(edateed::format(std::nullopt, QLatin1Char('/'), false)), "00/00/00");
    // Year 24 is written as 0024: formatting does not widen years, as completion of typed text
    // does.
    EXPECT_EQ(str(edateed::format(QDate(24, 3, 5), QLatin1Char('/'), true)), "05/03/0024");
    // In a Qt input mask 0 is an optional digit, so a half-typed date is accepted while editing.
    // The character after the semicolon is shown in the blank places.
    EXPECT_EQ(str(edateed::editMask(QLatin1Char('/'), true, QLatin1Char('_'))), "00/00/0000;_");
    EXPECT_EQ(str(edateed::editMask(QLatin1Char('.'), false, QLatin1Char('_'))), "00.00.00;_");
    // Today is passed here too, but a text with no digit other than zero means no date and takes
    // nothing from it.
    for (const char *text : {"00/00/0000", "", "  /  /    ", "0/0/0"})
        EXPECT_FALSE(edateed::parseText(QString::fromLatin1(text), {}, kToday).has_value()) << text;
}

TEST(DateEditText, LocaleSeparator)
{
    EXPECT_EQ(str(edateed::localeDateSeparator(QLocale(QLocale::Portuguese, QLocale::Brazil))), "/");
    EXPECT_EQ(str(edateed::localeDateSeparator(QLocale(QLocale::German, QLocale::Germany))), ".");
    EXPECT_EQ(str(edateed::localeDateSeparator(QLocale::c())), "/"); // "d MMM yyyy" has none
}

// A plain step moves one month, Shift one year and Control ten years. The day is lowered where the
// target month is shorter, so 31 March goes to 30 April and 29 February 2024 goes to 28 February
// 2025. Ten years back from year 5 has no valid target, and the date stays unchanged.
TEST(DateEditCalendar, MonthArrowSteps)
{
    struct {
        QDate from;
        int direction;
        Qt::KeyboardModifiers modifiers;
        QDate to;
    } cases[] = {
        {QDate(2024, 3, 31), 1, Qt::NoModifier, QDate(2024, 4, 30)},
        {QDate(2024, 1, 31), 1, Qt::NoModifier, QDate(2024, 2, 29)},
        {QDate(2023, 12, 15), 1, Qt::NoModifier, QDate(2024, 1, 15)},
        {QDate(2024, 1, 15), -1, Qt::NoModifier, QDate(2023, 12, 15)},
        {QDate(2024, 2, 29), 1, Qt::ShiftModifier, QDate(2025, 2, 28)},
        {QDate(2024, 5, 10), -1, Qt::ControlModifier, QDate(2014, 5, 10)},
        {QDate(5, 5, 10), -1, Qt::ControlModifier, QDate(5, 5, 10)}, // no year 0
    };
    for (const auto &c : cases)
        EXPECT_EQ(str(edateed::stepActiveDate(c.from, c.direction, c.modifiers)), str(c.to)) << str(c.from);
}

TEST(DateEditCalendar, FirstCellIsTheSundayOnOrBeforeThe1st)
{
    // 1 March 2024 is a Friday, so the grid starts five days earlier, on 25 February. The day
    // within the month does not matter, as passing the 31st shows.
    EXPECT_EQ(str(edateed::calendarFirstCell(QDate(2024, 3, 31))), "2024-02-25");
    EXPECT_EQ(str(edateed::calendarFirstCell(QDate(2024, 9, 20))), "2024-09-01"); // 1st is a Sunday
    EXPECT_EQ(str(edateed::calendarFirstCell(QDate(2024, 6, 1))), "2024-05-26");  // 1st is a Saturday
}

TEST(DateEditCalendar, PlacementStaysOnTheDesktop)
{
    // The calendar opens 2 pixels left of the editor and 3 above its lower edge: 100 - 2 = 98 and
    // 100 + 21 - 3 = 118. At x 900 it would end at 1077, beyond 1000, so it lines up with the
    // editor's right side: 900 + 100 - 179 - 2 = 819. At y 600 it would end at 749, beyond 700, so
    // it goes above: 600 - 131 - 2 = 467.
    const QRect desk(0, 0, 1000, 700);
    const QSize ed(100, 21), cal(179, 131);
    EXPECT_EQ(str(edateed::calendarPosition({100, 100}, ed, cal, desk)), "98,118");
    EXPECT_EQ(str(edateed::calendarPosition({900, 100}, ed, cal, desk)), "819,118"); // right-aligned
    EXPECT_EQ(str(edateed::calendarPosition({100, 600}, ed, cal, desk)), "98,467");  // above
    // a desktop that starts left of 0 (monitor on the left) is measured by its right edge
    EXPECT_EQ(str(edateed::calendarPosition({700, 100}, ed, cal, QRect(-1000, 0, 1800, 700))), "619,118");
}

// A strip holds square glyphs side by side, so 64 by 16 gives four. A width that is no multiple of
// the height, a strip of five and an invalid size all count as one glyph.
TEST(DateEditButton, GlyphStrips)
{
    EXPECT_EQ(edateed::glyphCount(QSize(16, 16)), 1);
    EXPECT_EQ(edateed::glyphCount(QSize(32, 16)), 2);
    EXPECT_EQ(edateed::glyphCount(QSize(64, 16)), 4);
    EXPECT_EQ(edateed::glyphCount(QSize(80, 16)), 1);
    EXPECT_EQ(edateed::glyphCount(QSize(24, 16)), 1);
    EXPECT_EQ(edateed::glyphCount(QSize()), 1);
}

// -- widgets ----------------------------------------------------------------------------------

class DateEditWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the editors exist, so completion and the calendar see 31 March 2024 as today
        // from the start.
        clock_::setFixed(QDateTime(kToday, QTime(10, 0)));
        m_savedLocale = QLocale();
        // Gives the slash as separator and the Portuguese month names that the calendar tests
        // expect, such as "Março/2024".
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(window.get());
        // Created without a parent; adding it to the row makes it a child of the window, which
        // then deletes it.
        edIni = new TEvDateEdit;
        edIni->setObjectName(QStringLiteral("edIni"));
        edFim = new TEvDateEdit;
        edFim->setObjectName(QStringLiteral("edFim"));
        other = new QLineEdit;
        row->addWidget(edIni);
        row->addWidget(edFim);
        row->addWidget(other);
        window->show();
        activate();
    }
    void TearDown() override
    {
        // The window goes first, so the editors are destroyed while the test's locale and clock
        // still apply.
        window.reset();
        QLocale::setDefault(m_savedLocale);
        clock_::setFixed(std::nullopt);
    }
    // A widget has keyboard focus only in the active window, and activation arrives
    // asynchronously, so the wait has to come before any focus check.
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
    }
    void focus(QWidget *w)
    {
        // Focus is given as if by Tab, because Qt passes the reason to the widget's focus handling
        // and the tests expect what a user tabbing in would get.
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    // Runs `inside` while the calendar is open, then makes sure it is closed.
    void whileCalendarOpen(TEvDateEdit *editor, const std::function<void(TFrmDateEdCal *)> &inside,
                           bool openWithKey = true)
    {
        // Stays false if the calendar never opened or the assertion in the timer callback returned
        // early. An ASSERT there leaves the callback and not the test, so this flag makes the
        // failure visible after the call.
        bool ran = false;
        // Queued before the calendar opens, because the opening call returns when the calendar
        // closes. The calendar's own event loop then fires the timer, and the checks run while it
        // is open.
        QTimer::singleShot(0, [&] {
            TFrmDateEdCal *cal = TFrmDateEdCal::existing();
            ASSERT_NE(cal, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == cal; }));
            ran = true;
            inside(cal);
            // Without this, a callback that leaves the calendar open would keep the modal loop
            // running and the test would hang.
            if (cal->isVisible())
                cal->reject();
        });
        if (openWithKey)
            QTest::keyClick(editor, Qt::Key_C);
        else
            editor->ShowCalendar();
        EXPECT_TRUE(ran);
        // the form gets the activation back from the closed calendar
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
    }

    std::unique_ptr<QWidget> window;
    // Not owned here: these pointers are valid as long as the window lives.
    TEvDateEdit *edIni = nullptr;
    TEvDateEdit *edFim = nullptr;
    QLineEdit *other = nullptr;

private:
    QLocale m_savedLocale;
};

TEST_F(DateEditWidget, TypingThenTabCompletes)
{
    QSignalSpy exits(edIni, &TEvDateEdit::OnExit);
    focus(edIni);
    // Only the day is typed. While typing nothing is completed, so there is no date yet; Tab then
    // adds month and year from the fixed today.
    QTest::keyClicks(edIni, QStringLiteral("15"));
    EXPECT_EQ(str(edIni->DateValue()), "no date"); // month still missing
    QTest::keyClick(edIni, Qt::Key_Tab);
    EXPECT_TRUE(edFim->hasFocus());
    EXPECT_EQ(str(edIni->text()), "15/03/2024");
    EXPECT_EQ(str(edIni->DateValue()), "2024-03-15");
    EXPECT_EQ(str(edIni->DateText()), "15/03/2024");
    EXPECT_EQ(exits.count(), 1);

    // "." types the separator; the year is widened on leaving
    QTest::keyClicks(edFim, QStringLiteral("5.4.24"));
    // The value already has the full year while the text still shows two digits.
    EXPECT_EQ(str(edFim->DateValue()), "2024-04-05");
    QTest::keyClick(edFim, Qt::Key_Backtab);
    EXPECT_TRUE(edIni->hasFocus());
    EXPECT_EQ(str(edFim->text()), "05/04/2024");
}

TEST_F(DateEditWidget, RefusedDateKeepsTheFocus)
{
    // With completion on, 31/02 would be lowered to 28/02 and nothing would be refused.
    edIni->setAssumeDefault(false);
    QSignalSpy errors(edIni, &TEvDateEdit::OnDateError);
    QSignalSpy exits(edIni, &TEvDateEdit::OnExit);
    focus(edIni);
    // Digits alone are enough, as the input mask puts in the separators.
    QTest::keyClicks(edIni, QStringLiteral("31022023"));
    QTest::keyClick(edIni, Qt::Key_Tab);
    // Lets pending focus events finish, so the checks see where the focus ends up.
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(edIni->hasFocus());
    EXPECT_EQ(str(edIni->text()), "31/02/2023");
    // The wrong text stays visible, yet the editor reports no date until it is corrected.
    EXPECT_TRUE(edIni->DateEmpty());
    // Selected as a whole, so the next key typed replaces it.
    EXPECT_EQ(str(edIni->selectedText()), str(edIni->text()));
}

TEST_F(DateEditWidget, OpeningTheCalendarDoesNotLeaveTheField)
{
    // Makes the incomplete "15//" an error on leaving. If opening the calendar counted as leaving,
    // OnDateError would fire and the count below would not be 0.
    edIni->setAssumeDefault(false);
    QSignalSpy errors(edIni, &TEvDateEdit::OnDateError);
    QSignalSpy exits(edIni, &TEvDateEdit::OnExit);
    focus(edIni);
    QTest::keyClicks(edIni, QStringLiteral("15"));
    // "C" opens it although the button is hidden
    whileCalendarOpen(edIni, [&](TFrmDateEdCal *cal) {
        EXPECT_EQ(errors.count(), 0);
        EXPECT_EQ(str(edIni->text()), "15//");
        // an editor without a date opens on today
        EXPECT_EQ(str(cal->activeDate()), str(kToday));
        EXPECT_EQ(str(cal->findChild<QLabel *>(QStringLiteral("PanMonth"))->text()), "Março/2024");
        QTest::keyClick(cal->StrGrid, Qt::Key_Escape);
        EXPECT_FALSE(cal->isVisible());
    });
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(edIni->hasFocus());
    EXPECT_EQ(str(edIni->text()), "15//"); // Esc changes nothing
}

TEST_F(DateEditWidget, PickingInTheCalendarSetsTextAndDate)
{
    focus(edIni);
    edIni->setDateValue(QDate(2024, 3, 31));
    whileCalendarOpen(edIni, [&](TFrmDateEdCal *cal) {
        auto *grid = cal->findChild<QTableWidget *>(QStringLiteral("StrGrid"));
        // 31 March 2024 is a Sunday in the sixth week row; to its right lies 1 April
        EXPECT_EQ(grid->currentRow(), 6);
        EXPECT_EQ(grid->currentColumn(), 0);
        // The step crosses into the next month, so the month label has to change along with the
        // date.
        QTest::keyClick(grid, Qt::Key_Right);
        EXPECT_EQ(str(cal->activeDate()), "2024-04-01");
        EXPECT_EQ(str(cal->PanMonth->text()), "Abril/2024");
        QTest::keyClick(grid, Qt::Key_Return);
    });
    EXPECT_EQ(str(edIni->DateValue()), "2024-04-01");
    EXPECT_EQ(str(edIni->text()), "01/04/2024");
    EXPECT_TRUE(edIni->hasFocus());
}

TEST_F(DateEditWidget, ReadOnlyEditorTakesTheCalendarDate)
{
    edFim->setReadOnly(true);
    edFim->setShowButton(true);
    QSignalSpy enters(edFim, &TEvDateEdit::OnEnter);
    whileCalendarOpen(
        edFim,
        [&](TFrmDateEdCal *cal) {
            // next month from the 31st lands on April's 30th
            auto *arrows = cal->findChild<QWidget *>(QStringLiteral("UpDownMonth"));
            // Three pixels from the right edge hits the arrow that goes forward.
            QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(arrows->width() - 3, 5));
            EXPECT_EQ(str(cal->activeDate()), "2024-04-30");
            QTest::keyClick(cal->StrGrid, Qt::Key_Enter);
        },
        false);
    EXPECT_EQ(str(edFim->DateValue()), "2024-04-30");
    EXPECT_EQ(str(edFim->text()), "30/04/2024");
    EXPECT_TRUE(edFim->hasFocus());
    // The test never gives the editor focus itself. Opening the calendar brings it there, and its
    // return after closing must not count as a second entry.
    EXPECT_EQ(enters.count(), 1);
}

TEST_F(DateEditWidget, ButtonKeyAndHandler)
{
    // The spy's connection counts as a handler for the button, which is why the key press below
    // does not end up in a modal loop.
    QSignalSpy clicks(edIni, &TEvDateEdit::OnBtnClick);
    focus(edIni);
    QTest::keyClick(edIni, Qt::Key_C); // the handler replaces the calendar: nothing modal opens
    EXPECT_EQ(clicks.count(), 1);
    // Disabling the button also disables its key, so the count stays at 1.
    edIni->setEnabledBtn(false);
    QTest::keyClick(edIni, Qt::Key_C);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(str(edIni->DateValue()), "no date");
}

TEST_F(DateEditWidget, ClearingGivesTheEmptyValue)
{
    edIni->setDateValue(QDate(2024, 3, 5));
    EXPECT_EQ(str(edIni->text()), "05/03/2024");
    edIni->setDateValue(std::nullopt);
    EXPECT_TRUE(edIni->DateEmpty());
    EXPECT_EQ(str(edIni->DateText()), "00/00/0000");
    EXPECT_EQ(str(edIni->text()), ""); // unfocused and empty: blank

    for (const char *text : {"00/00/0000", "", "   ", "31/02/2023"}) {
        // A real date goes in first, so each pass proves that the second text clears it. Here
        // 31/02/2023 is not lowered to 28/02/2023 as it would be after typing; a text set by code
        // that is no valid date means no date.
        edIni->setDateText(QStringLiteral("01/01/2024"));
        edIni->setDateText(QString::fromLatin1(text));
        EXPECT_TRUE(edIni->DateEmpty()) << text;
        EXPECT_EQ(str(edIni->DateText()), "00/00/0000") << text;
    }

    // the user wipes the field
    edIni->setDateValue(QDate(2024, 3, 5));
    focus(edIni);
    QTest::keyClick(edIni, Qt::Key_Delete); // all text is selected on entry
    EXPECT_TRUE(edIni->DateEmpty());
    QTest::keyClick(edIni, Qt::Key_Tab);
    EXPECT_TRUE(edIni->DateEmpty());
    EXPECT_EQ(str(edIni->DateText()), "00/00/0000");
    EXPECT_EQ(str(edIni->text()), "");
    // The mask is removed too, since with it the empty field would still show its separators.
    EXPECT_EQ(str(edIni->inputMask()), "");
}

} // namespace
