#pragma once
// Shared helpers of the whole program: cleaning and padding of court-file fields, numbers,
// flags, SQL filter fragments, dates, CPF/CNPJ check digits, message dialogs and the browse/edit
// modes of the registration forms.
//
// Conventions kept by every helper here:
// - Widths and positions count characters (QChar); "blank" is the character ' ' (32) and a digit
//   is one of '0'..'9' (never another script's digits).
// - The program's number format is fixed and does not follow the machine's locale: decimal
//   comma, no thousands separator (the format the court files and their readers were made for).
// - A date is a QDate; a null QDate (QDate()) is "no date", the same as the platform's empty
//   date serial. No helper here turns an empty date into 30/12/1899.
// - Conversion failures (a document digit, a month) raise ConversionError; an unreadable file
//   raises txt::FileError, which names the file.

#include "platform/fb/money.h"
#include "platform/ui/messages.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <stdexcept>

class QAbstractButton;
class QObject;
class QWidget;

// A text that was to be read as a number or a date and is not one. The application's exception
// handler recognises this class (and std::invalid_argument in general) as a conversion error.
class ConversionError : public std::invalid_argument {
public:
    explicit ConversionError(const QString &message);
};

// Decimal separator of the program's fixed number format.
inline constexpr char16_t kDecimalSeparator = u',';

// ---- cleaning, padding and numbers -------------------------------------------------------------

QString LimpaTexto(const QString &texto);
QString RemoveAcentos(const QString &texto);
QString SoNumeros(const QString &texto);
QString RemovePontos(const QString &texto);
QString RemoveEspacos(const QString &texto);
// Every tab, line feed or carriage return trims what was built so far and appends the separator
// (a CR LF pair gives two separators unless the separator itself is trimmed away).
QString SubstituiQuebras(const QString &texto, const QString &separador);
// Empty or only blanks; the whole text is examined.
bool TextoVazio(const QString &texto);
// A single character '0'..'9'.
bool EhDigito(const QString &texto);
QString RepeteCaractere(int n, QChar c);
// The text when it has at most n characters, else its last n.
QString Direita(const QString &texto, int n);
// First n characters, right-padded with blanks to exactly n.
QString CompletaEspacosDireita(int n, const QString &texto);
// First n characters (a longer text loses its right part), left-padded with '0' to exactly n.
QString CompletaZerosEsquerda(const QString &texto, int n);
// First n characters, right-padded with '0' to exactly n.
QString CompletaZerosDireita(const QString &texto, int n);
// The digits of the text, left-padded with '0' to n, rightmost n kept.
QString ZerosEsquerdaNumeros(const QString &texto, int n);
// As ZerosEsquerdaNumeros, keeping 'x' and 'X' with the digits.
QString ZerosEsquerdaNumerosX(const QString &texto, int n);
// Decimal text of i left-padded with '0' to n, rightmost n kept (-5, 4 gives "00-5").
QString ZerosEsquerdaInteiro(int i, int n);
// The digits of a code, left-padded with '0' to n (code fields of the court files).
QString NumeroLimpoZeros(const QString &texto, int n);

// Fixed-point text with the given decimals (0..18) in the program's number format, rounded half
// away from zero on the decimal value (1.005 gives "1,01", as typed, not as the binary double).
QString FormataFixo(int casas, double x);
QString FormataFixo(int casas, const Money &x);
// x rounded to the given decimals, half away from zero, as FormataFixo rounds it.
double Arredonda(int casas, double x);

QVariant SeVariant(bool flag, const QVariant &a, const QVariant &b);
QString BoolParaSN(bool valor);
// True only for exactly "S".
bool SNParaBool(const QString &texto);

// ---- dates and files ---------------------------------------------------------------------------

// "ddmmyyyy"; an empty text for no date (a null QDate).
QString DataDDMMAAAA(const QDate &data);
// Days of the month; a month outside 1..12 raises ConversionError.
int UltimoDiaMes(quint16 mes, quint16 ano);
// Whether a date text is one of the forms of "no date" ("", "30/12/1899", "00.00.0000", ...).
bool DataVazia(const QString &texto);
// Without cria: whether the folder exists. With cria: creates the missing levels and tells whether
// the folder exists afterwards. An empty folder name raises std::invalid_argument.
bool VerificaDiretorio(const QString &pasta, bool cria);
// Lines of a text file (CR, LF or CR LF end a line; a last line without a line end counts).
int ContaLinhas(const QString &arquivo);
// "major.minor.release.build" of the program; with a prefix, "prefix (version)".
QString VersaoArquivo(const QString &prefixo);

// The path text as the program computes and shows it (with "\" or "/") turned into the path
// of this machine's file system. Every file-system access of a computed path goes through here.
QString nativePath(const QString &programPath);

// ---- message dialogs ---------------------------------------------------------------------------
// Both go through the program's message service with the kind's standard caption ("Aviso",
// "Erro", "Informação", "Confirmação") and no help context.

void ExibeMensagem(const QString &texto, ui::MessageKind tipo, ui::Buttons botoes = ui::Button::Ok);
// Returns the button pressed.
ui::Button MensagemDlg(const QString &texto, ui::MessageKind tipo, ui::Buttons botoes = ui::Button::Ok);

// ---- SQL filter fragments ----------------------------------------------------------------------
// Each piece of the ";"-separated list becomes one SQL text literal whatever the user typed:
// quotes are doubled and control characters dropped. The field is the caller's own column name.

QString FiltroLikeOu(const QString &campo, const QString &lista);
QString FiltroLikeUpperE(const QString &campo, const QString &lista);

// ---- document check digits ---------------------------------------------------------------------
// The first 11 (14) characters must be digits: anything else, a shorter text included, raises
// ConversionError.

bool ValidaCPF(const QString &cpf);
bool ValidaCNPJ(const QString &cnpj);

// ---- browse and edit modes of registration forms -----------------------------------------------
// The controls of a form are told apart by their Qt class and by three properties that the forms
// and the data-aware binding set:
// - "dataField" (text): the control is bound to a dataset field (data-aware);
// - "tag" (int, 0 when absent): the form designer's marks 2, 3, 55, 66 and 99;
// - "buttonKind" (ButtonKind, Push when absent): which family a QPushButton belongs to.
// Speed buttons are QToolButtons; edits are QLineEdit and QAbstractSpinBox (dates included);
// memos are QTextEdit and QPlainTextEdit; combo boxes QComboBox; check boxes QCheckBox.

// Push covers the bitmap buttons too: for both, a button named exactly "btnOK" or "btncancelar"
// is the one that works in edit mode. RaizeBitmap buttons follow their own name list and tags.
enum class ButtonKind { Push = 0, RaizeBitmap = 1 };

void setTag(QObject *object, int tag);
int tag(const QObject *object);
void setDataField(QWidget *widget, const QString &field);
void setButtonKind(QAbstractButton *button, ButtonKind kind);

// Colour of read-only controls in browse mode.
inline constexpr unsigned kBrowseGrey = 0xE8E8E8;

void DesabilitaEdicao(QWidget *form);
void HabilitaEdicao(QWidget *form);
