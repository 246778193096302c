/*
 * Implements a masked date editor with a drop-down month calendar. Date rules sit in plain
 * functions: typed text is normalised to a fixed day, month, year layout, split by position,
 * checked, and formatted back. The editor reparses its text on each change, puts its mask on when
 * entered, and on a real leave either settles the text or refuses it and takes the focus back. One
 * calendar form is shared by the editors; it works on an active date, redraws its grid around it,
 * and hands the chosen date to the editor that opened it.
 */
#include "controls/edateed.h"

#include "platform/clock.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace edateed {

// Walks the locale's short date form and returns its first character that is not a letter, a
// blank, a digit or quoted text: dd/MM/yyyy gives '/', dd.MM.yyyy gives '.'.
QChar localeDateSeparator(const QLocale &locale)
{
    const QString form = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (QChar c : form) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter())
            continue;
        // A blank or digit met before a separator ends the search, and the slash below is used.
        if (c.isSpace() || c.isDigit())
            break;
        return c;
    }
    return QLatin1Char('/');
}

namespace {

// A separator that is also a mask code must be escaped with a backslash, or QLineEdit would read
// it as a rule for a typed character.
QString maskLiteral(QChar sep)
{
    static const QString meta = QStringLiteral("AaNnXx90DdHhBb#<>![]{}\\;");
    return meta.contains(sep) ? QStringLiteral("\\") + sep : QString(sep);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// In a QLineEdit mask '0' permits a digit without requiring one, so half-typed dates can stay in
// the field until it is left. The character after ';' is shown in the empty places: '/' with
// century and '_' gives 00/00/0000;_.
QString editMask(QChar sep, bool century, QChar baseChar)
{
    const QString s = maskLiteral(sep);
    return QStringLiteral("00") + s + QStringLiteral("00") + s +
           (century ? QStringLiteral("0000") : QStringLiteral("00")) + QLatin1Char(';') + baseChar;
}

QString emptyText(QChar sep, bool century)
{
    return QStringLiteral("00") + sep + QStringLiteral("00") + sep +
           (century ? QStringLiteral("0000") : QStringLiteral("00"));
}

// Brings free text to dd, separator, MM, separator, year, the layout that split() reads by
// position. Short days and months are padded with zeros, and a short year borrows its leading
// digits from currentYear.
QString normalise(const QString &text, QChar sep, int overCentury, int currentYear)
{
    QString kept;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == sep)
            kept += c;
    // Two extra separators guarantee three fields for the code below: "5/3" becomes "5/3//", which
    // gives 5, 3 and an empty year.
    kept += sep;
    kept += sep;
    const QStringList fields = kept.split(sep);
    const QString day = (QStringLiteral("00") + fields.at(0)).right(2);
    const QString month = (QStringLiteral("00") + fields.at(1)).right(2);
    // A missing year becomes 0000, not the current year, so that parse() rejects it and complete()
    // can recognise it as a part to fill in.
    QString year = fields.at(2).isEmpty() ? QStringLiteral("0000") : fields.at(2);
    if (year.size() < 4) {
        int base = currentYear;
        // The pivot moves one- and two-digit years above it a century back, and 0 switches it off.
        // With 2024 and a pivot of 30, "45" takes its first digits from 1924 and becomes 1945,
        // while "25" becomes 2025.
        if (overCentury != 0 && year.size() < 3 && year.toInt() > overCentury)
            base -= 100;
        // Takes as many leading digits as the year lacks: in 2024, "5" becomes 202 and 5, so 2025.
        year = QString::number(base).left(4 - year.size()) + year;
    }
    return day + sep + month + sep + year;
}

// Precondition: the text has the layout made by normalise(), because the parts are cut at offsets
// 0, 3 and 6 and the separators are not looked at.
Dmy split(const QString &normalised)
{
    auto piece = [&](int from, int length) {
        QString p = normalised.mid(from, length);
        p.remove(QLatin1Char(' '));
        return p.toInt(); // an empty piece gives 0
    };
    return {piece(0, 2), piece(3, 2), piece(6, 4)};
}

// Text counts as blank when it holds no digit from 1 to 9, so 00/00/0000 is as blank as an empty
// string.
bool isBlank(const QString &text)
{
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

// Gives 0 for a month outside 1 to 12, so no day can pass isValid() there. The century rule makes
// February 29 days long in 2000 but 28 in 1900.
int daysInMonth(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool isValid(const Dmy &d)
{
    return d.day >= 1 && d.month >= 1 && d.month <= 12 && d.day <= daysInMonth(d.month, d.year) &&
           d.year != 0;
}

// Blank text and an impossible date both give no value; a caller that must tell them apart has to
// ask isBlank() itself, as leave() does.
std::optional<QDate> parse(const QString &normalised)
{
    if (isBlank(normalised))
        return std::nullopt;
    const Dmy d = split(normalised);
    if (!isValid(d))
        return std::nullopt;
    return QDate(d.year, d.month, d.day);
}

// Turns a partial or impossible entry into a real date. With today 10/05/2024, 05/00/0000 becomes
// 05/05/2024 and 45/13/2024 becomes 31/12/2024.
QString complete(const QString &normalised, QChar sep, bool century, QDate today)
{
    Dmy d = split(normalised);
    if (d.year == 0)
        d.year = today.year();
    if (d.month == 0)
        d.month = today.month();
    else if (d.month > 12)
        d.month = 12;
    if (d.day == 0)
        d.day = today.day();
    // The day is limited last because the month's length depends on the month and year settled
    // above: 31/02/2024 ends as 29/02/2024.
    d.day = std::min(d.day, daysInMonth(d.month, d.year));
    return format(QDate(d.year, d.month, d.day), sep, century);
}

// No date and an invalid one both give the zero text of emptyText(), never an empty string.
QString format(std::optional<QDate> date, QChar sep, bool century)
{
    if (!date || !date->isValid())
        return emptyText(sep, century);
    const QString year = century ? QStringLiteral("%1").arg(date->year(), 4, 10, QLatin1Char('0'))
                                 : twoDigits(date->year() % 100);
    return twoDigits(date->day()) + sep + twoDigits(date->month()) + sep + year;
}

std::optional<QDate> parseText(const QString &text, const Options &options, QDate today)
{
    return parse(normalise(text, options.sep, options.overCentury, today.year()));
}

// Decides what happens to typed text when the editor is left. A valid date is rewritten in full
// form, blank text stays as typed, and anything else is completed when assumeDefault is set or
// refused. A refusal returns early with the typed text and no date.
LeaveResult leave(const QString &typed, const Options &o, QDate today)
{
    const QString n = normalise(typed, o.sep, o.overCentury, today.year());
    LeaveResult r;
    // Validity is tested first, so assumeDefault never alters a date that is already correct.
    if (isValid(split(n))) {
        r.text = complete(n, o.sep, o.century, today); // a short year is shown with four digits
    } else if (isBlank(n)) {
        r.text = typed;
    } else if (o.assumeDefault) {
        r.text = complete(n, o.sep, o.century, today);
    } else {
        r.refused = true;
        r.text = typed;
        return r;
    }
    // The date is what the shown text means by the same rules as typing, so a two-digit year
    // keeps the century that the pivot gave it.
    r.date = parseText(r.text, o, today);
    return r;
}

// Places the calendar under the editor with left edges aligned, and flips each axis on its own
// when it would pass the desktop edge. With p at 1800,1000, an editor 100 wide, a 179 by 131
// calendar and a 1920 by 1080 desktop, x becomes 1719 and y becomes 867, above the editor.
QPoint calendarPosition(QPoint p, QSize editorSize, QSize calendarSize, QRect desktop)
{
    // Edges are computed as origin plus size because QRect::right() and bottom() give the last
    // pixel inside, one less.
    const int right = desktop.x() + desktop.width();
    const int bottom = desktop.y() + desktop.height();
    const int x = p.x() + calendarSize.width() > right ? p.x() + editorSize.width() - calendarSize.width() - 2
                                                       : p.x() - 2;
    const int y = p.y() + calendarSize.height() > bottom ? p.y() - calendarSize.height() - 2
                                                         : p.y() + editorSize.height() - 3;
    return {x, y};
}

// Returns the Sunday on or before the first of the month. 1 May 2024 is a Wednesday, weekday 4
// here, so the grid starts three days earlier, on 28 April.
QDate calendarFirstCell(QDate active)
{
    const QDate first(active.year(), active.month(), 1);
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 before 1 is added.
    const int weekday = first.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    return first.addDays(1 - weekday);
}

// Moves by one month, by one year with Shift, or by ten years with Ctrl; Shift wins when both are
// held. The direction must be -1 or 1, since the month carry handles just 13 and 0.
QDate stepActiveDate(QDate active, int direction, Qt::KeyboardModifiers modifiers)
{
    int year = active.year();
    int month = active.month();
    if (modifiers & Qt::ShiftModifier) {
        year += direction;
    } else if (modifiers & Qt::ControlModifier) {
        year += 10 * direction;
    } else {
        month += direction;
        if (month == 13) {
            month = 1;
            ++year;
        } else if (month == 0) {
            month = 12;
            --year;
        }
    }
    // A step out of the four-digit year range is dropped and the date stays where it was.
    if (year < 1 || year > 9999)
        return active;
    // The day is cut to the new month's length: 31 January 2024 steps to 29 February, and stepping
    // back gives 29 January because the old day is not remembered.
    return QDate(year, month, std::min(active.day(), daysInMonth(month, year)));
}

// Tells how many square pictures lie side by side in a glyph strip: 32 by 16 gives 2. A width that
// is no multiple of the height, or more than four squares, counts as one picture.
int glyphCount(QSize size)
{
    // Also keeps a zero height away from the division below.
    if (size.isEmpty())
        return 1;
    if (size.width() % size.height() == 0 && size.width() / size.height() <= 4)
        return size.width() / size.height();
    return 1;
}

} // namespace edateed

// ---------------------------------------------------------------------------------------------

namespace {

// Draws a small calendar page, used when no glyph is set: a red band on top and three rows of four
// day marks.
QPixmap defaultGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(176, 32, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 64, 64));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(3 + col * 3, 7 + row * 2, 1, 1);
    return pm;
}

} // namespace

TEvBtnDateEdit::TEvBtnDateEdit(QWidget *parent) : QToolButton(parent)
{
    // Without this a click on the button would take the focus from the editor and could trigger
    // its leave handling before the calendar opens.
    setFocusPolicy(Qt::NoFocus);
    // A child widget inherits its parent's cursor, which here would be the text cursor of the line
    // edit.
    setCursor(Qt::ArrowCursor);
}

// Adds a two-line bevel over the style's own drawing while the button is up and enabled; pressed
// or disabled, it keeps the style's look.
void TEvBtnDateEdit::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (isDown() || !isEnabled())
        return;
    QPainter p(this);
    const QPalette &pal = palette();
    auto frame = [&](QRect r, const QColor &topLeft, const QColor &bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    const QRect r = rect();
    frame(r, pal.color(QPalette::Button), pal.color(QPalette::Shadow));
    frame(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Light), pal.color(QPalette::Dark));
}

TEvDateEdit::TEvDateEdit(QWidget *parent) : QLineEdit(parent)
{
    // The button must exist before setGlyph(), which puts the icon on it; the null pixmap passed
    // there selects the built-in picture.
    m_button = new TEvBtnDateEdit(this);
    m_button->hide();
    setGlyph(QPixmap());
    connect(m_button, &QToolButton::clicked, this, &TEvDateEdit::buttonClick);
    connect(this, &QLineEdit::textChanged, this, &TEvDateEdit::textChange);
}

TEvDateEdit::~TEvDateEdit() = default;

edateed::Options TEvDateEdit::options() const
{
    edateed::Options o;
    o.sep = edateed::localeDateSeparator(QLocale()); // read at each use: a locale change applies at once
    o.century = m_century;
    o.overCentury = m_overCentury;
    o.assumeDefault = m_assumeDefault;
    return o;
}

// Keeps m_date in step with the text, whether typed or set by code. While m_settingMask is set the
// date still follows, but OnChange stays silent, since putting a mask on or off is no edit by the
// user.
void TEvDateEdit::textChange()
{
    m_date = edateed::parseText(text(), options(), clock_::today());
    if (!m_settingMask)
        emit OnChange();
}

// Installs the mask for the current separator, century and blank character, then writes the date
// back. Text that does not parse as a date is dropped.
void TEvDateEdit::applyMask()
{
    const edateed::Options o = options();
    // The date is read into a local first, because clear() runs textChange(), which resets m_date.
    const std::optional<QDate> date = edateed::parseText(text(), o, clock_::today());
    clear();
    setInputMask(edateed::editMask(o.sep, o.century, m_baseChar));
    if (date)
        setText(edateed::format(date, o.sep, o.century));
}

// Shows m_date in the editor. With a date, setText() runs textChange(), which parses the shown
// text back into m_date.
void TEvDateEdit::refreshText()
{
    if (!m_date) {
        // No date: no mask either, so that an unfocused empty editor is blank.
        setInputMask(QString());
        clear();
    } else {
        const edateed::Options o = options();
        setText(edateed::format(m_date, o.sep, o.century));
    }
    // With the whole text selected, the next key typed replaces it.
    if (hasFocus())
        selectAll();
}

void TEvDateEdit::setDateValue(std::optional<QDate> date)
{
    // Years outside 1 to 9999 do not fit the four-digit layout and are stored as no date.
    m_date = date && date->isValid() && date->year() >= 1 && date->year() <= 9999 ? date : std::nullopt;
    refreshText();
}

QString TEvDateEdit::DateText() const
{
    const edateed::Options o = options();
    return edateed::format(m_date, o.sep, o.century);
}

// Reads the text by the same rules as typing, including the short-year pivot; text that is not a
// valid date leaves the editor without one.
void TEvDateEdit::setDateText(const QString &text)
{
    m_date = edateed::parseText(text, options(), clock_::today());
    refreshText();
}

void TEvDateEdit::setBaseChar(QChar c)
{
    if (c.isNull() || c == m_baseChar)
        return;
    m_baseChar = c;
    applyMask();
    refreshText();
    update();
}

void TEvDateEdit::setCentury(bool on)
{
    if (on == m_century)
        return;
    m_century = on;
    applyMask();
    refreshText();
    update();
}

// isEnabledTo() ignores the editor's own state, so this reports the button's setting even while
// the whole editor is disabled.
bool TEvDateEdit::EnabledBtn() const
{
    return m_button && m_button->isEnabledTo(const_cast<TEvDateEdit *>(this));
}

void TEvDateEdit::setEnabledBtn(bool on)
{
    m_button->setEnabled(on);
}

void TEvDateEdit::setGlyph(const QPixmap &glyph)
{
    m_glyph = glyph.isNull() ? defaultGlyph() : glyph;
    // The first picture of the strip is the normal icon and the second the disabled one; further
    // pictures are not used.
    const int n = edateed::glyphCount(m_glyph.size());
    const int w = m_glyph.width() / n;
    const int h = m_glyph.height();
    QIcon icon;
    icon.addPixmap(m_glyph.copy(0, 0, w, h), QIcon::Normal);
    if (n >= 2)
        icon.addPixmap(m_glyph.copy(w, 0, w, h), QIcon::Disabled);
    m_button->setIcon(icon);
    m_button->setIconSize(QSize(w, h));
}

void TEvDateEdit::setHintBtn(const QString &hint)
{
    if (hint == m_hintBtn)
        return;
    m_hintBtn = hint;
    m_button->setToolTip(hint);
}

void TEvDateEdit::setOverCentury(int pivot)
{
    // The pivot is compared with years of at most two digits, hence 0 to 99, where 0 means no
    // pivot. Text already shown is not read again.
    m_overCentury = std::clamp(pivot, 0, 99);
}

void TEvDateEdit::setShowButton(bool on)
{
    m_showButton = on;
    layoutButton();
    update();
}

// Fits a square button inside the frame at the right edge and reserves the same width as text
// margin so that text never runs under it. With height 21 and a frame of 2 the side is 17 and the
// button starts 19 pixels from the right.
void TEvDateEdit::layoutButton()
{
    if (!m_showButton) {
        m_button->hide();
        setTextMargins(0, 0, 0, 0);
        return;
    }
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int side = std::max(0, height() - 2 * fw);
    m_button->setGeometry(width() - fw - side, fw, side, side);
    m_button->show();
    setTextMargins(0, 0, side, 0);
}

void TEvDateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    layoutButton();
}

// A connected OnBtnClick replaces the built-in calendar instead of running beside it.
void TEvDateEdit::buttonClick()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TEvDateEdit::OnBtnClick)))
        emit OnBtnClick();
    else
        ShowCalendar();
}

void TEvDateEdit::ShowCalendar()
{
    TFrmDateEdCal::instance()->popUp(this);
}

// Starts an editing session: the mask goes on, OnEnter is sent and the text is selected.
// m_settingMask stays set throughout, so text changed by an OnEnter handler does not send OnChange
// either.
void TEvDateEdit::enter()
{
    m_settingMask = true;
    if (!m_focused)
        applyMask();
    emit OnEnter();
    selectAll();
    m_focused = true;
    update();
    m_settingMask = false;
}

// Ends the editing session or refuses to. On refusal m_focused stays true and OnExit is not sent,
// so when the focus comes back focusInEvent() does not call enter() again and the typed text
// survives for correction.
void TEvDateEdit::leave()
{
    const edateed::LeaveResult r = edateed::leave(text(), options(), clock_::today());
    if (r.refused) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TEvDateEdit::OnDateError)))
            emit OnDateError();
        else
            QApplication::beep();
        // Taking the focus back inside the focus change would fight it; do it right after.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    if (r.text != text())
        setText(r.text);
    // Set after setText(), so the date decided by the leave rules is the one that stands when
    // OnExit is sent.
    m_date = r.date;
    m_focused = false;
    // An editor left without a date loses its mask so that it looks blank; the flag hides these
    // two text changes from OnChange.
    if (!m_date) {
        m_settingMask = true;
        setInputMask(QString());
        clear();
        m_settingMask = false;
    }
    update();
    emit OnExit();
}

// Separates leaving the field from losing the focus for a while. On a false result m_focused stays
// set, so the return neither repeats OnEnter nor rebuilds the mask.
bool TEvDateEdit::isRealLeave(Qt::FocusReason reason) const
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::OtherFocusReason: {
        // The program moved the focus: a leave when it went to another control of this window,
        // not when the calendar, a message box or another window took it.
        const QWidget *next = QApplication::focusWidget();
        return next && next != this && next->window() == window();
    }
    default: // the window lost activation, a pop-up menu opened
        return false;
    }
}

void TEvDateEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The focus arrives before the mouse press that caused it, so the flag tells mousePressEvent()
    // that this click is the entering one.
    if (event->reason() == Qt::MouseFocusReason)
        m_selectOnClick = true;
    if (!m_focused)
        enter();
}

void TEvDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_selectOnClick = false;
    if (m_focused && isRealLeave(event->reason()))
        leave();
}

// The base class places the cursor and drops the selection made on entry, so the selection is
// restored afterwards. The flag is then cleared, and a second click can position the cursor
// normally.
void TEvDateEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectOnClick && event->button() == Qt::LeftButton)
        selectAll();
    m_selectOnClick = false;
}

void TEvDateEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Left to the form: its default and cancel buttons.
        event->ignore();
        return;
    default:
        break;
    }
    const QString t = event->text();
    // The letter C acts as a click on the button, even a hidden one, provided it is enabled; a
    // date has no use for letters.
    if ((t == QLatin1String("c") || t == QLatin1String("C")) && EnabledBtn()) {
        event->accept();
        buttonClick();
        return;
    }
    // A full stop stands for the locale's separator, so 5.3.2024 can be typed where the mask shows
    // slashes. It is sent as a key event so that the line edit applies its mask handling to it.
    if (t == QLatin1String(".")) {
        const QChar sep = options().sep;
        QKeyEvent asSeparator(event->type(), sep.unicode(), event->modifiers(), QString(sep),
                              event->isAutoRepeat(), event->count());
        QLineEdit::keyPressEvent(&asSeparator);
        // Qt looks at the original event to decide whether the parent gets the key, so the result
        // is copied back to it.
        event->setAccepted(asSeparator.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

namespace {

// QPointer turns null when the form is destroyed, so instance() can then build a new one instead
// of returning a dead pointer.
QPointer<TFrmDateEdCal> g_calendar;

// Horizontal pair of arrows: the left half steps back, the right half forward.
class MonthArrows : public QWidget {
public:
    std::function<void(int, Qt::KeyboardModifiers)> onStep;
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // -1 for the left half, 1 for the right and 0 when released; the value is both the step
        // direction and what paintEvent() uses to draw a half sunken.
        m_pressed = event->position().x() < width() / 2 ? -1 : 1;
        update();
        if (onStep)
            onStep(m_pressed, event->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        m_pressed = 0;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int half = width() / 2;
        // The right half takes the remainder, so an odd width leaves no gap.
        const QRect parts[] = {QRect(0, 0, half, height()), QRect(half, 0, width() - half, height())};
        for (int i = 0; i < 2; ++i) {
            QStyleOption opt;
            opt.initFrom(this);
            opt.rect = parts[i];
            opt.state |= (m_pressed == (i == 0 ? -1 : 1)) ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
            opt.rect = parts[i].adjusted(2, 2, -2, -2);
            style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight,
                                   &opt, &p, this);
        }
    }

private:
    int m_pressed = 0;
};

// Draws the cells entirely by itself, without the style's selection and focus marks. The form
// supplies the active date that decides which days are greyed.
class CellPainter : public QStyledItemDelegate {
public:
    CellPainter(TFrmDateEdCal *form) : QStyledItemDelegate(form), m_form(form) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &pal = option.palette;
        QColor back, text;
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (index.row() == 0) {
            back = pal.color(QPalette::Button);
            text = pal.color(QPalette::Active, QPalette::Highlight);
        } else if (view && view->currentIndex() == index) {
            back = pal.color(QPalette::Active, QPalette::Highlight);
            text = pal.color(QPalette::Active, QPalette::HighlightedText);
        } else {
            back = pal.color(QPalette::Base);
            text = pal.color(QPalette::Text);
        }
        const QDate date = index.data(Qt::UserRole).toDate();
        // Days of the neighbouring months are greyed. Comparing month numbers is enough because
        // the grid covers just 42 days.
        if (index.row() > 0 && date.isValid() && date.month() != m_form->activeDate().month())
            text = pal.color(QPalette::Disabled, QPalette::Text);
        p->save();
        p->fillRect(option.rect, back);
        if (index.row() == 0) {
            p->setPen(pal.color(QPalette::Dark));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        }
        p->setPen(text);
        p->setFont(option.font);
        p->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
    }

private:
    TFrmDateEdCal *m_form;
};

// The grid gets 177 by 113 of this size, room for seven columns of 25 and seven rows of 15, so the
// scroll bars can be switched off.
constexpr int kWidth = 179;
constexpr int kHeight = 131;

} // namespace

// Creates the shared form on first use. It has no parent to delete it, so it is deleted at
// aboutToQuit, while the application object still exists.
TFrmDateEdCal *TFrmDateEdCal::instance()
{
    if (!g_calendar) {
        g_calendar = new TFrmDateEdCal;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete g_calendar; });
    }
    return g_calendar;
}

// Unlike instance(), creates nothing and may return null.
TFrmDateEdCal *TFrmDateEdCal::existing()
{
    return g_calendar;
}

TFrmDateEdCal::TFrmDateEdCal()
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmDateEdCal"));
    setFixedSize(kWidth, kHeight);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x00, 0x40));
    setPalette(pal);
    setAutoFillBackground(true);

    PanBack = new QFrame(this);
    PanBack->setObjectName(QStringLiteral("PanBack"));
    PanBack->setFrameStyle(QFrame::Box | QFrame::Plain);
    PanBack->setLineWidth(1);
    PanBack->setGeometry(0, 0, kWidth, kHeight);

    PanMonth = new QLabel(PanBack);
    PanMonth->setObjectName(QStringLiteral("PanMonth"));
    PanMonth->setGeometry(1, 1, kWidth - 2, 16);
    PanMonth->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanMonth->setIndent(3);
    PanMonth->setAutoFillBackground(true);
    PanMonth->installEventFilter(this);

    auto *arrows = new MonthArrows(PanMonth);
    arrows->setObjectName(QStringLiteral("UpDownMonth"));
    arrows->setGeometry(127, 2, 30, 13);
    arrows->onStep = [this](int direction, Qt::KeyboardModifiers modifiers) { step(direction, modifiers); };
    UpDownMonth = arrows;

    BtnClose = new QToolButton(PanMonth);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setGeometry(159, 2, 15, 13);
    BtnClose->setFocusPolicy(Qt::NoFocus);
    BtnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    BtnClose->setIconSize(QSize(9, 9));
    connect(BtnClose, &QToolButton::clicked, this, &QDialog::reject);

    StrGrid = new QTableWidget(7, 7, PanBack);
    StrGrid->setObjectName(QStringLiteral("StrGrid"));
    StrGrid->setGeometry(1, 17, kWidth - 2, kHeight - 18);
    StrGrid->horizontalHeader()->hide();
    StrGrid->verticalHeader()->hide();
    // The minimum is lowered first, since a header's own minimum could otherwise be larger than
    // the section sizes set next.
    StrGrid->horizontalHeader()->setMinimumSectionSize(1);
    StrGrid->verticalHeader()->setMinimumSectionSize(1);
    StrGrid->horizontalHeader()->setDefaultSectionSize(25);
    StrGrid->verticalHeader()->setDefaultSectionSize(15);
    StrGrid->setFrameShape(QFrame::NoFrame);
    StrGrid->setShowGrid(false);
    StrGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StrGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StrGrid->setTabKeyNavigation(true);
    StrGrid->setItemDelegate(new CellPainter(this));
    StrGrid->installEventFilter(this);
    StrGrid->viewport()->installEventFilter(this);

    // The first row holds the day names and never takes the cursor.
    const QLocale locale;
    for (int col = 0; col < 7; ++col) {
        // Column 0 is Sunday, which QLocale numbers 7; this must agree with the Sunday start in
        // calendarFirstCell().
        auto *item = new QTableWidgetItem(locale.dayName(col == 0 ? 7 : col, QLocale::ShortFormat));
        item->setFlags(Qt::NoItemFlags);
        StrGrid->setItem(0, col, item);
        for (int row = 1; row < 7; ++row) {
            auto *day = new QTableWidgetItem;
            day->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            StrGrid->setItem(row, col, day);
        }
    }
    connect(StrGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { cellChanged(row, column); });
    connect(StrGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { pick(); });
    setCaptionColours(false);
}

// Opens the calendar at the editor on its date, or on today when it has none. exec() blocks until
// a date is picked or the form is dismissed, so the code after it runs with the calendar closed.
void TFrmDateEdCal::popUp(TEvDateEdit *owner)
{
    FOnwerEdt = owner;
    const int fw =
        owner->hasFrame() ? owner->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, owner) : 0;
    const QPoint origin = owner->mapToGlobal(QPoint(fw, fw));
    const QScreen *screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // The geometry spans the whole virtual desktop, so the calendar flips at its outer edges, not
    // at the border between two screens.
    const QRect desktop = screen ? screen->virtualGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    move(edateed::calendarPosition(origin, owner->size(), size(), desktop));
    FActiveDate = owner->DateValue().value_or(clock_::today());
    fill();
    // Asking for the id forces the native window to exist; before that windowHandle() may be null
    // and no transient parent could be set.
    winId();
    if (QWindow *w = windowHandle())
        w->setTransientParent(owner->window()->windowHandle());
    StrGrid->setFocus();
    exec();
    // Give the activation back to the editor's window unless another window has taken it.
    if (FOnwerEdt && (QApplication::activeWindow() == this || !QApplication::activeWindow()))
        FOnwerEdt->window()->activateWindow();
}

// Redraws the grid and caption from FActiveDate. Each cell keeps its full date under UserRole,
// where cellChanged() and the cell painter read it.
void TFrmDateEdCal::fill()
{
    const QDate first = edateed::calendarFirstCell(FActiveDate);
    for (int i = 0; i < 42; ++i) {
        const QDate d = first.addDays(i);
        // Row 0 holds the day names, so the weeks start at row 1.
        QTableWidgetItem *item = StrGrid->item(i / 7 + 1, i % 7);
        item->setText(QString::number(d.day()));
        item->setData(Qt::UserRole, d);
    }
    const QLocale locale;
    QString caption = locale.monthName(FActiveDate.month(), QLocale::LongFormat);
    if (!caption.isEmpty() && caption.at(0) >= QLatin1Char('a') && caption.at(0) <= QLatin1Char('z'))
        caption[0] = caption.at(0).toUpper();
    caption += edateed::localeDateSeparator(locale) +
               QStringLiteral("%1").arg(FActiveDate.year(), 4, 10, QLatin1Char('0'));
    PanMonth->setText(caption);
    // For 10 May 2024 the grid starts on 28 April, so the offset is 12 and the cursor goes to row
    // 2, column 5. The offset is at most 36, so the active date always has a cell.
    const qint64 offset = first.daysTo(FActiveDate);
    // The flag makes cellChanged() ignore this cursor move, which comes from the active date and
    // must not set it in turn.
    FChangingCel = true;
    StrGrid->setCurrentCell(int(offset / 7) + 1, int(offset % 7));
    FChangingCel = false;
    StrGrid->viewport()->update();
}

// Makes the date under the cursor the active one. Moving onto a day of a neighbouring month turns
// the grid to that month: from May 2024, the cell of 28 April redraws the grid from 31 March.
void TFrmDateEdCal::cellChanged(int row, int column)
{
    if (FChangingCel || row < 1)
        return;
    const QTableWidgetItem *item = StrGrid->item(row, column);
    if (!item)
        return;
    const QDate d = item->data(Qt::UserRole).toDate();
    if (!d.isValid())
        return;
    const bool otherMonth = d.month() != FActiveDate.month() || d.year() != FActiveDate.year();
    FActiveDate = d;
    if (otherMonth)
        fill();
    StrGrid->viewport()->update();
}

void TFrmDateEdCal::step(int direction, Qt::KeyboardModifiers modifiers)
{
    FActiveDate = edateed::stepActiveDate(FActiveDate, direction, modifiers);
    fill();
}

// Hands the active date to the editor and gives it the focus, then ends the exec() in popUp().
void TFrmDateEdCal::pick()
{
    if (TEvDateEdit *editor = FOnwerEdt) {
        editor->setDateValue(FActiveDate);
        editor->setFocus();
        editor->selectAll();
    }
    accept();
}

void TFrmDateEdCal::setCaptionColours(bool active)
{
    QPalette pal = PanMonth->palette();
    if (active) {
        pal.setColor(QPalette::Window, QColor(0x2B, 0x44, 0x53));
        pal.setColor(QPalette::WindowText, Qt::white);
    } else {
        pal.setColor(QPalette::Window, palette().color(QPalette::Inactive, QPalette::Highlight));
        pal.setColor(QPalette::WindowText, palette().color(QPalette::Inactive, QPalette::HighlightedText));
    }
    PanMonth->setPalette(pal);
}

bool TFrmDateEdCal::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        setCaptionColours(true);
    } else if (e->type() == QEvent::WindowDeactivate) {
        setCaptionColours(false);
        // The visibility test keeps a form that is already closing from being rejected a second
        // time.
        if (isVisible() && FOnwerEdt && FOnwerEdt->AutoHideCalendar())
            reject();
    }
    return QDialog::event(e);
}

// Catches Enter and Escape before the table handles them, and lets the borderless form be dragged
// by its caption or grid. Mouse events are still passed on, so clicks keep working in the grid.
bool TFrmDateEdCal::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == StrGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    if (watched == PanMonth || watched == StrGrid->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            FLast = static_cast<QMouseEvent *>(e)->position().toPoint();
        } else if (e->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(e);
            // Positions are relative to the watched widget, which moves with the form, so the
            // distance from the press point is exactly how far the form still has to go.
            if (me->buttons() & Qt::LeftButton)
                move(pos() + me->position().toPoint() - FLast);
        }
    }
    return QDialog::eventFilter(watched, e);
}
