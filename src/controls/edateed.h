#pragma once
// Date editor of the program's forms: a masked one-line edit for a day/month/year date that accepts
// partial input, completes it when the user leaves the field, and opens a pop-up month calendar.
//
// The text rules live in namespace edateed as pure functions (no widget, today passed in), so the
// completion can be checked as tables; the widgets only apply them.

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <optional>

class QLabel;
class QFrame;
class QLocale;
class QTableWidget;

namespace edateed {

// How an editor writes and reads its text.
struct Options {
    QChar sep = QLatin1Char('/'); // the locale's date separator
    bool century = true;          // four-digit year
    int overCentury = 0;          // pivot for years typed with one or two digits; 0 = none
    bool assumeDefault = true;    // complete an unusable date on leaving instead of refusing it
};

struct Dmy {
    int day = 0;
    int month = 0;
    int year = 0;
};

// The separator of the locale's short date form; "/" when that form has none (a space, as in the
// C locale, is no separator for a typed date).
QChar localeDateSeparator(const QLocale &locale);

// Qt input mask: optional digits, so that partial input stays possible.
QString editMask(QChar sep, bool century, QChar baseChar);
// The text that stands for "no date": "00/00/0000" (or "00/00/00" without century).
QString emptyText(QChar sep, bool century);

// Any text to day sep month sep year, the year widened to four digits from the current year (or
// the previous century when the pivot says so).
QString normalise(const QString &text, QChar sep, int overCentury, int currentYear);
// Numbers of a normalised text; an empty piece counts as 0.
Dmy split(const QString &normalised);
// No digit from 1 to 9.
bool isBlank(const QString &text);
int daysInMonth(int month, int year);
bool isValid(const Dmy &d);
// The date of a normalised text, or no date when it is blank or unusable.
std::optional<QDate> parse(const QString &normalised);
// Fills in what is missing (today's year, month or day) and clamps the rest to a real date.
QString complete(const QString &normalised, QChar sep, bool century, QDate today);
// The date in the display form, or the empty text for no date.
QString format(std::optional<QDate> date, QChar sep, bool century);
// normalise + parse: what a text in the field means.
std::optional<QDate> parseText(const QString &text, const Options &options, QDate today);

// What leaving the field makes of the typed text.
struct LeaveResult {
    bool refused = false;      // unusable date and no completion wanted: the focus stays
    QString text;              // text to show (the typed text when refused or blank)
    std::optional<QDate> date; // the date that text stands for
};
LeaveResult leave(const QString &typed, const Options &options, QDate today);

// Calendar placement: below the editor, left-aligned; right-aligned when it would leave the desktop
// on the right, above the editor when it would leave it at the bottom.
QPoint calendarPosition(QPoint clientOrigin, QSize editorSize, QSize calendarSize, QRect desktop);
// The Sunday on or before the 1st of the active month: the date of the calendar's first cell.
QDate calendarFirstCell(QDate active);
// One click of the month arrows: a month, a year with Shift, ten years with Ctrl; the day is
// lowered to the length of the new month. Steps that leave the years 1 to 9999 are ignored.
QDate stepActiveDate(QDate active, int direction, Qt::KeyboardModifiers modifiers);
// Pictures in a glyph strip (normal, disabled, ...): width / height when that divides evenly and
// gives at most 4, else 1.
int glyphCount(QSize size);

} // namespace edateed

// The calendar button: a tool button framed in 3-D while it is up.
class TEvBtnDateEdit : public QToolButton {
    Q_OBJECT
public:
    explicit TEvBtnDateEdit(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TEvDateEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString DateText READ DateText WRITE setDateText)
    Q_PROPERTY(bool DateEmpty READ DateEmpty)
    Q_PROPERTY(bool AssumeDefault READ AssumeDefault WRITE setAssumeDefault)
    Q_PROPERTY(bool AutoHideCalendar READ AutoHideCalendar WRITE setAutoHideCalendar)
    Q_PROPERTY(QChar BaseChar READ BaseChar WRITE setBaseChar)
    Q_PROPERTY(bool Century READ Century WRITE setCentury)
    Q_PROPERTY(bool EnabledBtn READ EnabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE setGlyph)
    Q_PROPERTY(QString HintBtn READ HintBtn WRITE setHintBtn)
    Q_PROPERTY(int OverCentury READ OverCentury WRITE setOverCentury)
    Q_PROPERTY(bool ShowButton READ ShowButton WRITE setShowButton)

public:
    explicit TEvDateEdit(QWidget *parent = nullptr);
    ~TEvDateEdit() override;

    // The date; empty when no date is set. It follows every change of the text.
    std::optional<QDate> DateValue() const { return m_date; }
    void setDateValue(std::optional<QDate> date);
    // The date in the display form, or "00/00/0000" when empty; written texts are read leniently,
    // an unusable one giving no date.
    QString DateText() const;
    void setDateText(const QString &text);
    bool DateEmpty() const { return !m_date.has_value(); }

    bool AssumeDefault() const { return m_assumeDefault; }
    void setAssumeDefault(bool on) { m_assumeDefault = on; }
    bool AutoHideCalendar() const { return m_autoHideCalendar; }
    void setAutoHideCalendar(bool on) { m_autoHideCalendar = on; }
    QChar BaseChar() const { return m_baseChar; }
    void setBaseChar(QChar c);
    bool Century() const { return m_century; }
    void setCentury(bool on);
    bool EnabledBtn() const;
    void setEnabledBtn(bool on);
    QPixmap Glyph() const { return m_glyph; }
    void setGlyph(const QPixmap &glyph); // a null pixmap restores the built-in picture
    QString HintBtn() const { return m_hintBtn; }
    void setHintBtn(const QString &hint);
    int OverCentury() const { return m_overCentury; }
    void setOverCentury(int pivot);
    bool ShowButton() const { return m_showButton; }
    void setShowButton(bool on);

    // Opens the shared calendar (modal) on this editor's date, or on today when it is empty.
    void ShowCalendar();

signals:
    void OnChange();
    void OnEnter();
    void OnExit();
    // When connected, replaces the calendar on a button click (and on the "C" key).
    void OnBtnClick();
    // When connected, replaces the beep for an unusable date on leaving (AssumeDefault off).
    void OnDateError();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    edateed::Options options() const;
    void textChange();
    void applyMask();
    void refreshText();
    void enter();
    void leave();
    void buttonClick();
    void layoutButton();
    bool isRealLeave(Qt::FocusReason reason) const;

    std::optional<QDate> m_date;
    bool m_assumeDefault = true;
    bool m_autoHideCalendar = true;
    QChar m_baseChar = QLatin1Char('_');
    bool m_century = true;
    bool m_focused = false;     // entered: the mask is in force and leaving has not run yet
    bool m_settingMask = false; // entering: text changes are not reported
    bool m_selectOnClick = false;
    bool m_showButton = false;
    int m_overCentury = 0;
    QString m_hintBtn;
    QPixmap m_glyph;
    TEvBtnDateEdit *m_button = nullptr;
};

// The pop-up month calendar; one instance serves every editor of the process.
class TFrmDateEdCal : public QDialog {
    Q_OBJECT
public:
    static TFrmDateEdCal *instance(); // created at the first opening, kept afterwards
    static TFrmDateEdCal *existing(); // nullptr before the first opening

    // Places the calendar at the editor, takes its date (or today) and runs it modally.
    void popUp(TEvDateEdit *owner);
    QDate activeDate() const { return FActiveDate; }
    TEvDateEdit *owner() const { return FOnwerEdt; }

    QFrame *PanBack = nullptr;
    QLabel *PanMonth = nullptr;
    QTableWidget *StrGrid = nullptr;
    QWidget *UpDownMonth = nullptr;
    QToolButton *BtnClose = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFrmDateEdCal();
    void fill();
    void cellChanged(int row, int column);
    void step(int direction, Qt::KeyboardModifiers modifiers);
    void pick();
    void setCaptionColours(bool active);

    QDate FActiveDate;
    bool FChangingCel = false;
    QPoint FLast;
    QPointer<TEvDateEdit> FOnwerEdt;
};
