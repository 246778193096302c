/*
 * Helpers shared by the program: text cleaning and fixed-width padding, decimal formatting, dates
 * and paths, message boxes, SQL LIKE filters, CPF and CNPJ check digits, and the switch of forms
 * between browsing and editing. The text functions build on each other and return new strings,
 * leaving their arguments alone. The form switch sorts the child widgets of a form into groups and
 * sets state and colour by group and tag. It reads dynamic properties, so setTag, setDataField and
 * setButtonKind must have been called on the widgets before DesabilitaEdicao or HabilitaEdicao
 * runs.
 */
#include "core/funcoes.h"

#include "core/tcetexto.h"
#include "platform/fb/sqlliteral.h"
#include "platform/text/textfile.h"
#include "platform/ui/messages.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

ConversionError::ConversionError(const QString &message)
    : std::invalid_argument(message.toStdString())
{
}

namespace {

// ASCII digits only. QChar::isDigit also accepts digits of other scripts, which would break the
// subtraction of '0' in documentDigits.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString digitsOnly(const QString &texto, bool keepX)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (isDigit(c) || (keepX && (c == u'x' || c == u'X'))) out += c;
    }
    return out;
}

// Pads on the left and, when the text is too long, keeps its last n characters: "7" with n = 3
// gives "007", "12345" gives "345".
QString leftPadRight(const QString &texto, int n)
{
    if (n <= 0) return QString();
    return Direita(texto.rightJustified(n, u'0'), n);
}

} // namespace

// ---- cleaning, padding and numbers -------------------------------------------------------------

QString LimpaTexto(const QString &texto)
{
    using namespace tce_detail;
    // Runs from the innermost call outwards: blanks go first, then accents, and only then the
    // change to capitals, which so meets plain letters.
    return trimControls(upperAscii(RemoveAcentos(RemoveEspacos(replaceRemoveAndHalveBlanks(texto)))));
}

// Replaces one character by one, so the length stays the same. Only the composed letters listed
// here change; others, like "º" or a separate combining accent, pass through.
QString RemoveAcentos(const QString &texto)
{
    QString out = texto;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case u'á': case u'â': case u'ã': case u'à': case u'ä': case u'å': c = u'a'; break;
        case u'Á': case u'Â': case u'Ã': case u'À': case u'Ä': case u'Å': c = u'A'; break;
        case u'é': case u'ê': case u'è': case u'ë': c = u'e'; break;
        case u'É': case u'Ê': case u'È': case u'Ë': c = u'E'; break;
        case u'í': case u'î': case u'ì': case u'ï': c = u'i'; break;
        case u'Í': case u'Î': case u'Ì': case u'Ï': c = u'I'; break;
        case u'ó': case u'ô': case u'õ': case u'ò': case u'ö': c = u'o'; break;
        case u'Ó': case u'Ô': case u'Õ': case u'Ò': case u'Ö': c = u'O'; break;
        case u'ú': case u'û': case u'ù': case u'ü': c = u'u'; break;
        case u'Ú': case u'Û': case u'Ù': case u'Ü': c = u'U'; break;
        case u'ç': c = u'c'; break;
        case u'Ç': c = u'C'; break;
        case u'ñ': c = u'n'; break;
        case u'Ñ': c = u'N'; break;
        case u'ý': case u'ÿ': c = u'y'; break;
        case u'Ý': c = u'Y'; break;
        default: break;
        }
    }
    return out;
}

QString SoNumeros(const QString &texto)
{
    return digitsOnly(texto, false);
}

QString RemovePontos(const QString &texto)
{
    QString out = texto;
    out.remove(u'.');
    return out;
}

QString RemoveEspacos(const QString &texto)
{
    QString out = texto;
    out.remove(u' ');
    return out;
}

QString SubstituiQuebras(const QString &texto, const QString &separador)
{
    QString out;
    for (const QChar c : texto) {
        // Each break character adds its own separator after trimming what was gathered so far, so
        // "a\r\nb" with "-" becomes "a--b".
        if (c == u'\t' || c == u'\n' || c == u'\r') out = tce_detail::trimControls(out) + separador;
        else out += c;
    }
    return out;
}

// True for an empty text as well; tabs and line breaks do not count as blank.
bool TextoVazio(const QString &texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c == u' '; });
}

bool EhDigito(const QString &texto)
{
    return texto.size() == 1 && isDigit(texto[0]);
}

QString RepeteCaractere(int n, QChar c)
{
    return n <= 0 ? QString() : QString(n, c);
}

QString Direita(const QString &texto, int n)
{
    // The length test comes first, so a short text is returned whole. The test of n below covers
    // negative counts, for which QString::right would give back the entire text.
    if (texto.size() <= n) return texto;
    return n <= 0 ? QString() : texto.right(n);
}

QString CompletaEspacosDireita(int n, const QString &texto)
{
    if (n <= 0) return QString();
    // Keeps the first n characters: "ABCDE" with n = 3 gives "ABC", "AB" gives "AB ".
    return texto.left(n).leftJustified(n, u' ');
}

QString CompletaZerosEsquerda(const QString &texto, int n)
{
    if (n <= 0) return QString();
    // Cuts from the right, unlike ZerosEsquerdaNumeros: "12345" with n = 3 gives "123" here and
    // "345" there.
    return texto.left(n).rightJustified(n, u'0');
}

QString CompletaZerosDireita(const QString &texto, int n)
{
    if (n <= 0) return QString();
    return texto.left(n).leftJustified(n, u'0');
}

QString ZerosEsquerdaNumeros(const QString &texto, int n)
{
    // Punctuation goes before the width is applied: "12.345-6" with n = 5 becomes "123456" and
    // then "23456".
    return leftPadRight(digitsOnly(texto, false), n);
}

QString ZerosEsquerdaNumerosX(const QString &texto, int n)
{
    return leftPadRight(digitsOnly(texto, true), n);
}

QString ZerosEsquerdaInteiro(int i, int n)
{
    return leftPadRight(QString::number(i), n);
}

QString NumeroLimpoZeros(const QString &texto, int n)
{
    return ZerosEsquerdaNumeros(RemoveEspacos(tce_detail::trimControls(LimpaTexto(RemovePontos(texto)))), n);
}

QString FormataFixo(int casas, const Money &x)
{
    // Out-of-range decimal counts are pulled into 0 to kMaxScale rather than refused.
    casas = std::clamp(casas, 0, Money::kMaxScale);
    QString text = x.toString(casas);
    text.replace(u'.', QChar(kDecimalSeparator));
    return text;
}

namespace {

// Magnitudes beyond the exact type (about 9.2e18 units) only occur in no real amount; they are
// still formatted rather than refused.
QString formatLargeDouble(int casas, double x)
{
    if (std::isnan(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    QString text = QString::number(x, 'f', casas);
    text.replace(u'.', QChar(kDecimalSeparator));
    return text;
}

} // namespace

QString FormataFixo(int casas, double x)
{
    casas = std::clamp(casas, 0, Money::kMaxScale);
    if (std::isfinite(x)) {
        try {
            // The Money argument selects the other overload, so this is no recursion. Values Money
            // refuses by throwing fall through to the plain formatting below.
            return FormataFixo(casas, Money::fromDouble(x, casas));
        } catch (const std::exception &) {
        }
    }
    return formatLargeDouble(casas, x);
}

double Arredonda(int casas, double x)
{
    casas = std::clamp(casas, 0, Money::kMaxScale);
    // NaN and infinities come back unchanged, since there is nothing to round.
    if (!std::isfinite(x)) return x;
    try {
        return Money::fromDouble(x, casas).toDouble();
    } catch (const std::exception &) {
        return QString::number(x, 'f', casas).toDouble();
    }
}

QVariant SeVariant(bool flag, const QVariant &a, const QVariant &b)
{
    return flag ? a : b;
}

QString BoolParaSN(bool valor)
{
    return valor ? QStringLiteral("S") : QStringLiteral("N");
}

bool SNParaBool(const QString &texto)
{
    // Exact match: "s", " S" and an empty text are all false.
    return texto == QLatin1String("S");
}

// ---- dates and files ---------------------------------------------------------------------------

QString DataDDMMAAAA(const QDate &data)
{
    if (data.isNull()) return QString();
    return data.toString(QStringLiteral("ddMMyyyy"));
}

int UltimoDiaMes(quint16 mes, quint16 ano)
{
    const QDate first(ano, mes, 1);
    if (!first.isValid())
        throw ConversionError(QStringLiteral("Mês inválido: %1/%2").arg(mes).arg(ano));
    // One month on and one day back gives the month's end without a table: February 2024 goes to 1
    // March and back to 29. December passes into the next year by itself. Month 13 or year 0 has
    // no valid first day and has already thrown.
    return first.addMonths(1).addDays(-1).day();
}

bool DataVazia(const QString &texto)
{
    // Texts that stand for no date: empty, 30 December 1899 written day first or month first, all
    // zeros, and an unfilled date mask. The mask is listed without outer blanks because the
    // comparison uses the trimmed text. A null string matches the empty entry, as Qt compares the
    // two as equal.
    static const QStringList empties = {
        QString(),
        QStringLiteral("30.12.1899"), QStringLiteral("12.30.1899"),
        QStringLiteral("30/12/1899"), QStringLiteral("12/30/1899"),
        QStringLiteral("30121899"), QStringLiteral("12301899"),
        QStringLiteral("00/00/0000"), QStringLiteral("00.00.0000"), QStringLiteral("00000000"),
        QStringLiteral("/  /"),
    };
    return empties.contains(tce_detail::trimControls(texto));
}

QString nativePath(const QString &programPath)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(programPath);
#else
    QString path = programPath;
    // Outside Windows a backslash is an ordinary file name character that toNativeSeparators would
    // leave alone, so paths written Windows style are converted by hand.
    path.replace(u'\\', u'/');
    return path;
#endif
}

bool VerificaDiretorio(const QString &pasta, bool cria)
{
    // Refused early because QDir takes an empty path as the current folder, which would make the
    // check succeed.
    if (pasta.isEmpty()) throw std::invalid_argument("VerificaDiretorio: pasta vazia");
    const QString native = nativePath(pasta);
    if (QDir(native).exists()) return true;
    if (!cria) return false;
    QDir().mkpath(native);
    // The answer comes from looking again, not from mkpath, so false means the folder is still not
    // there. mkpath also creates missing parent folders.
    return QDir(native).exists();
}

int ContaLinhas(const QString &arquivo)
{
    return static_cast<int>(txt::countLines(nativePath(arquivo)));
}

QString VersaoArquivo(const QString &prefixo)
{
    QStringList parts = QStringLiteral(LUMADEX_VERSION_TEXT).split(u'.');
    while (parts.size() < 4) parts << QStringLiteral("0");
    for (QString &p : parts) p = QString::number(p.toUInt());
    const QString version = parts.mid(0, 4).join(u'.');
    if (TextoVazio(tce_detail::trimControls(prefixo))) return version;
    return prefixo + QStringLiteral(" (") + version + u')';
}

// ---- message dialogs ---------------------------------------------------------------------------

void ExibeMensagem(const QString &texto, ui::MessageKind tipo, ui::Buttons botoes)
{
    ui::messageDialog(tipo, texto, botoes);
}

ui::Button MensagemDlg(const QString &texto, ui::MessageKind tipo, ui::Buttons botoes)
{
    return ui::messageDialog(tipo, texto, botoes);
}

// ---- SQL filter fragments ----------------------------------------------------------------------

namespace {

// Pieces of a ";" list; all but the last are trimmed.
QStringList splitList(const QString &lista)
{
    // An empty list still yields one empty piece, so the filters built from it contain a single
    // condition with the pattern "%" instead of nothing.
    QStringList pieces = lista.split(u';');
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) pieces[i] = tce_detail::trimControls(pieces[i]);
    return pieces;
}

// A pattern as an SQL text literal, its control characters dropped.
QString likeLiteral(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size());
    for (const QChar c : pattern)
        if (c.unicode() >= 32 && c.unicode() != 127) out += c;
    // Quoting comes last, so it works on exactly the characters that reach the statement.
    return fb::sqlLiteral(out);
}

} // namespace

// For "COD" and "a;b" the result has the form (COD like 'A%') OR (COD like 'B%'). Only the pattern
// is put in capitals, not the column, so under a case-sensitive collation this finds values stored
// in capitals. campo is inserted as it stands and must be a valid column expression. The OR is not
// bracketed as a whole; a caller adding further conditions has to do that.
QString FiltroLikeOu(const QString &campo, const QString &lista)
{
    QStringList parts;
    for (const QString &piece : splitList(lista)) {
        const QString pattern = likeLiteral(tce_detail::upperAscii(piece) + u'%');
        parts << QStringLiteral(" (") + campo + QStringLiteral(" like ") + pattern + QStringLiteral(")");
    }
    return parts.join(QStringLiteral(" OR ")).trimmed();
}

QString FiltroLikeUpperE(const QString &campo, const QString &lista)
{
    QStringList parts;
    const QStringList pieces = splitList(lista);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString upper = tce_detail::upperAscii(pieces[i]);
        // The first piece must start the value, the later ones may occur anywhere: "jose;silva"
        // asks for 'JOSE%' and '%SILVA%', joined by AND.
        const QString pattern = likeLiteral(i == 0 ? upper + u'%' : u'%' + upper + u'%');
        parts << QStringLiteral(" (Upper(") + campo + QStringLiteral(") like ") + pattern + QStringLiteral(")");
    }
    return parts.join(QStringLiteral(" AND "));
}

// ---- document check digits ---------------------------------------------------------------------

namespace {

// Reads exactly the first count characters and ignores what follows. A short text or a punctuation
// mark throws instead of giving "invalid", so a formatted number has to go through SoNumeros
// first.
QList<int> documentDigits(const QString &texto, int count)
{
    QList<int> d;
    for (int i = 0; i < count; ++i) {
        if (i >= texto.size() || !isDigit(texto[i]))
            throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(i < texto.size() ? QString(texto[i]) : QString()));
        d << texto[i].unicode() - u'0';
    }
    return d;
}

int checkDigit(const QList<int> &digits, const QList<int> &weights)
{
    int sum = 0;
    // The weights set the length of the sum, so digits may hold more entries than are weighed, as
    // in the first call of validDocument.
    for (qsizetype i = 0; i < weights.size(); ++i) sum += weights[i] * digits[i];
    // Remainders 0 and 1 would give 11 and 10, which do not fit one digit and become 0. For the
    // CPF body 111444777 the sum is 162, the remainder 8 and the digit 3.
    const int r = 11 - sum % 11;
    return r >= 10 ? 0 : r;
}

bool validDocument(const QString &texto, int length, const QList<int> &w1, const QList<int> &w2)
{
    QList<int> d = documentDigits(texto, length);
    const int r1 = checkDigit(d, w1);
    // The second digit is computed over the body plus the computed first digit, not the typed one.
    // Continuing with 1114447773 the sum is 204, the remainder 6 and the digit 5, so 11144477735
    // passes.
    QList<int> withFirst = d.mid(0, length - 2);
    withFirst << r1;
    const int r2 = checkDigit(withFirst, w2);
    return r1 == d[length - 2] && r2 == d[length - 1];
}

} // namespace

bool ValidaCPF(const QString &cpf)
{
    return validDocument(cpf, 11, {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
}

bool ValidaCNPJ(const QString &cnpj)
{
    // Seen from the right, the weights rise from 2 to 9 and then start again at 2; the second list
    // has one more entry for the first check digit.
    return validDocument(cnpj, 14, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
}

// ---- browse and edit modes of registration forms -----------------------------------------------

void setTag(QObject *object, int tag)
{
    object->setProperty("tag", tag);
}

int tag(const QObject *object)
{
    // A widget without the property reads as tag 0, which none of the special cases below uses.
    return object->property("tag").toInt();
}

void setDataField(QWidget *widget, const QString &field)
{
    widget->setProperty("dataField", field);
}

void setButtonKind(QAbstractButton *button, ButtonKind kind)
{
    button->setProperty("buttonKind", static_cast<int>(kind));
}

namespace {

// The groups the two form modes treat alike. Data-bound inputs are kept apart from plain ones
// because the mode switch empties plain edits but leaves bound contents alone.
enum class Control {
    Other,
    DataEdit,
    DataCombo,
    DataMemo,
    PlainEdit, // plain memo, masked edit and edit
    PlainCombo,
    CheckBox,
    SpeedButton,
    PushButton, // bitmap buttons included
    RaizeButton,
};

bool isDataAware(const QWidget *w)
{
    return !w->property("dataField").toString().isEmpty();
}

ButtonKind buttonKind(const QWidget *w)
{
    return static_cast<ButtonKind>(w->property("buttonKind").toInt());
}

// Labels, containers, radio buttons and other unlisted widgets end up as Other and are left
// untouched by both modes.
Control classify(QWidget *w)
{
    if (qobject_cast<QCheckBox *>(w)) return Control::CheckBox;
    if (qobject_cast<QToolButton *>(w)) return Control::SpeedButton;
    if (qobject_cast<QPushButton *>(w)) {
        return buttonKind(w) == ButtonKind::RaizeBitmap ? Control::RaizeButton : Control::PushButton;
    }
    if (qobject_cast<QComboBox *>(w)) return isDataAware(w) ? Control::DataCombo : Control::PlainCombo;
    if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
        return isDataAware(w) ? Control::DataMemo : Control::PlainEdit;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)) {
        // The line edit inside a combo box or spin box belongs to that control.
        if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            return Control::Other;
        return isDataAware(w) ? Control::DataEdit : Control::PlainEdit;
    }
    return Control::Other;
}

void paint(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    // Sets the colour for the active, inactive and disabled groups together; otherwise a disabled
    // field would keep its old background.
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

QColor grey()
{
    return QColor::fromRgb(kBrowseGrey);
}

QColor white()
{
    // Taken from the application palette, so it is the normal input background of the current
    // theme and not necessarily white.
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

void clearText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->clear();
    else if (auto *t = qobject_cast<QTextEdit *>(w)) t->clear();
    else if (auto *pt = qobject_cast<QPlainTextEdit *>(w)) pt->clear();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) s->clear();
}

void setComboReadOnly(QWidget *w, bool readOnly)
{
    auto *combo = qobject_cast<QComboBox *>(w);
    // Only an editable combo box has a line edit; for the others this does nothing.
    if (combo && combo->lineEdit()) combo->lineEdit()->setReadOnly(readOnly);
}

// A form shown as an MDI child or kept on top changes the main window's menus.
bool isSpecialStyle(const QWidget *form)
{
    if (form->windowFlags() & Qt::WindowStaysOnTopHint) return true;
    return qobject_cast<const QMdiSubWindow *>(form->parentWidget()) != nullptr;
}

QWidget *mainWindow()
{
    // Finds the main window by object name. When there is none, setMainWindowMenus returns without
    // doing anything.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("FrmPrincipalRS")) return w;
    }
    return nullptr;
}

void setMainWindowMenus(bool enabled, bool speedButtonsToo)
{
    QWidget *main = mainWindow();
    if (!main) return;
    for (QAction *a : main->findChildren<QAction *>()) a->setEnabled(enabled);
    if (speedButtonsToo) {
        for (QToolButton *b : main->findChildren<QToolButton *>()) b->setEnabled(enabled);
    }
}

bool nameIn(const QWidget *w, std::initializer_list<const char *> upperNames)
{
    // Only the widget's name is put in capitals, so the names passed in must already be in
    // capitals.
    const QString name = w->objectName().toUpper();
    return std::any_of(upperNames.begin(), upperNames.end(),
                       [&](const char *n) { return name == QLatin1String(n); });
}

bool isOkOrCancelExactly(const QWidget *w)
{
    // Case matters here, unlike in nameIn: a button called "BtnOK" is not recognised.
    return w->objectName() == QLatin1String("btnOK") || w->objectName() == QLatin1String("btncancelar");
}

} // namespace

// Puts a form into browse mode. findChildren also returns nested widgets, so inputs inside panels
// and tabs are reached, but not the form itself.
void DesabilitaEdicao(QWidget *form)
{
    if (isSpecialStyle(form)) setMainWindowMenus(true, false);
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const Control kind = classify(w);
        const int t = tag(w);
        switch (kind) {
        case Control::DataEdit:
        case Control::DataMemo:
            w->setEnabled(false);
            paint(w, grey());
            break;
        case Control::DataCombo:
            // Tag 66 keeps the white of an available list although the control is disabled.
            setComboReadOnly(w, true);
            paint(w, t == 66 ? white() : grey());
            w->setEnabled(false);
            break;
        case Control::PlainEdit:
            w->setEnabled(false);
            paint(w, grey());
            // Plain edits hold typed text that no record backs, so it is discarded on each change
            // of mode.
            clearText(w);
            break;
        case Control::PlainCombo:
            // Tag 99 leaves the combo box as it is. Tag 66 works the other way round: usable while
            // browsing, locked while editing. It passes through the disabled state first and is
            // then enabled and repainted.
            if (t != 99) {
                w->setEnabled(false);
                paint(w, grey());
            }
            if (t == 66) {
                w->setEnabled(true);
                paint(w, white());
            }
            break;
        case Control::CheckBox:
            w->setEnabled(false);
            break;
        case Control::SpeedButton:
            // Speed buttons are not disabled for browsing; tag 99 only makes sure that one is
            // available.
            if (t == 99) w->setEnabled(true);
            break;
        case Control::RaizeButton:
            // Tags 66 and 55 mark the buttons of this kind that are off while browsing.
            w->setEnabled(t != 66 && t != 55);
            break;
        case Control::PushButton:
            // OK and cancel only make sense during an edit, so browsing turns them off and the
            // other push buttons on. HabilitaEdicao applies the exact reverse.
            w->setEnabled(!isOkOrCancelExactly(w));
            break;
        case Control::Other:
            break;
        }
    }
}

void HabilitaEdicao(QWidget *form)
{
    // Has to come before the loop: when the form lies inside the main window, its own tool buttons
    // are disabled here too, and the loop then enables them again.
    if (isSpecialStyle(form)) setMainWindowMenus(false, true);
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const Control kind = classify(w);
        const int t = tag(w);
        switch (kind) {
        case Control::DataEdit:
        case Control::DataMemo:
            w->setEnabled(true);
            paint(w, white());
            break;
        case Control::DataCombo:
            w->setEnabled(true);
            setComboReadOnly(w, false);
            paint(w, white());
            break;
        case Control::PlainEdit:
            w->setEnabled(true);
            paint(w, white());
            clearText(w);
            break;
        case Control::PlainCombo:
            if (t == 66) {
                w->setEnabled(false);
                paint(w, grey());
            } else if (t != 99) {
                w->setEnabled(true);
                paint(w, white());
            }
            break;
        case Control::CheckBox:
        case Control::SpeedButton:
            w->setEnabled(true);
            break;
        case Control::RaizeButton:
            // The listed buttons serve the edit and are on unless tagged 2; other buttons are off
            // unless tagged 2 or 3. So BTNOK with tag 0 is on and with tag 2 off, while an
            // unlisted button with tag 0 is off and with tag 3 on.
            if (nameIn(w, {"BTNOK", "BTAUX", "BTNCANCEL", "BTNPESQ1", "BTNPESQ2", "BTNPESQ3", "BTNPESQ4",
                           "BTNPESQ5", "BTNPESQ6", "BTNPESQ7", "BTNENTIDADE", "SPGRUPO"}))
                w->setEnabled(t != 2);
            else
                w->setEnabled(t == 2 || t == 3);
            // Comes last so that tag 66 wins over the name rule; with DesabilitaEdicao this makes
            // such a button available only while editing.
            if (t == 66) w->setEnabled(true);
            break;
        case Control::PushButton:
            w->setEnabled(isOkOrCancelExactly(w));
            break;
        case Control::Other:
            break;
        }
    }
}
