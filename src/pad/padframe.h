#pragma once
// The PAD file kit that every PAD writer uses: the field encodings of the court's fixed-width
// records, a record builder that remembers which values did not fit their width, and the file
// frame (status row, header, records, "FINALIZADOR" trailer, outcome and cancel test).
//
// The encodings are plain functions of the value and the width, so each can be checked on its
// own. A value that does not fit keeps the court's rule (the rightmost digits of a code or an
// amount stay) but is reported as an overflow: the frame turns every overflow into a row of the
// run's error list, because a silently cut amount is a wrong amount in the court's files.

#include "platform/fb/money.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TdmPAD;

namespace txt { class TextWriter; }

namespace pad {

// A field's text and whether digits that carry value were dropped to make it fit.
struct Encoded {
    QString text;
    bool overflow = false;
};

// ---- field encodings -------------------------------------------------------------------------

// Code: dots removed, sanitised for court files, blanks removed, digits only, left-padded with
// "0" to the width; a longer value keeps its rightmost digits (an overflow unless the dropped
// digits are leading zeros).
Encoded code(const QString &value, int width);
// As code, keeping the letters x and X among the digits (account codes; x is written "X").
Encoded codeX(const QString &value, int width);
// n zeros.
QString zeros(int width);
// n blanks.
QString blanks(int width);
// Text: the value as stored, cut to the width or right-padded with blanks. A carriage return,
// line feed or tab becomes one blank each, so that no value can break the record.
QString text(const QString &value, int width);
// Free text (histories): line breaks and tabs become one blank with the pieces trimmed, then
// sanitised for court files, first `width` characters, "NADA INFORMADO" when nothing is left,
// right-padded with blanks.
QString freeText(const QString &value, int width = 400);
// ddmmyyyy; no date gives "00000000" (dateCode, the layouts' "Date, then Code") or eight
// blanks (dateText, "Date, then Text").
QString dateCode(const QDate &date);
QString dateText(const QDate &date);
// Amount: the absolute value in cents as digits only, left-padded with "0" to the width.
Encoded amount(const Money &value, int width);
Encoded amount(double value, int width);
// Sign column: "-" when the amount rounded to cents is below zero, else "+".
QString signColumn(const Money &value);
QString signColumn(double value);
// Signed amount: not negative, as amount at the full width; negative, "-" and the absolute
// value at width - 1. Negative means negative once rounded to cents.
Encoded signedAmount(const Money &value, int width);
Encoded signedAmount(double value, int width);
// Debit/credit pair: the net amount in the column of the larger side, zeros of the same width
// in the other; zeros in both when the sides are equal to the cent.
struct DebitCredit {
    Encoded debit;
    Encoded credit;
};
DebitCredit debitCredit(const Money &debit, const Money &credit, int width);
DebitCredit debitCredit(double debit, double credit, int width);
// Count: the decimal digits left-padded with "0"; a longer number keeps its first digits.
Encoded count(qint64 value, int width);

// ---- lines of the frame ----------------------------------------------------------------------

struct HeaderFields {
    QString cnpj;          // digits of the entity's CNPJ
    QString ano;           // the exercise year, four digits
    QString dataFim;       // period end as dd.mm.yyyy
    QString nomeEntidade;
    QString codigoRemessa; // delivery code of the long header
};

// The 118-character header: CNPJ (14, zero-padded), "0101" + year, the period end twice as
// ddmmyyyy, the entity's name (80). The long header appends the delivery code zero-padded to
// 12 (130 characters).
QString headerLine(const HeaderFields &fields, bool longHeader = false);
// "FINALIZADOR" and the record count zero-padded to 10.
QString trailerLine(qint64 records);

// ---- records ---------------------------------------------------------------------------------

// A record built field by field, left to right. The key names the record in error rows (for
// example the commitment number); every value that did not fit is kept with its position.
class Record {
public:
    struct Overflow {
        int position = 0;  // 1-based position of the field in the record
        int width = 0;
        QString value;     // the value as it was given
        QString written;   // what the record holds instead
    };

    explicit Record(const QString &key = {}) : key_(key) {}

    Record &code(const QString &value, int width);
    Record &code(qint64 value, int width) { return code(QString::number(value), width); }
    Record &codeX(const QString &value, int width);
    Record &zeros(int width);
    Record &blanks(int width);
    Record &text(const QString &value, int width);
    Record &freeText(const QString &value, int width = 400);
    Record &dateCode(const QDate &date);
    Record &dateText(const QDate &date);
    Record &amount(const Money &value, int width);
    Record &amount(double value, int width);
    Record &signColumn(const Money &value);
    Record &signColumn(double value);
    Record &signedAmount(const Money &value, int width);
    Record &signedAmount(double value, int width);
    Record &debitCredit(const Money &debit, const Money &credit, int width);
    Record &debitCredit(double debit, double credit, int width);
    Record &count(qint64 value, int width);
    // Characters written as they are (single-letter flags decided by the writer).
    Record &literal(const QString &value);

    const QString &line() const { return line_; }
    int length() const { return int(line_.size()); }
    const QString &key() const { return key_; }
    void setKey(const QString &key) { key_ = key; }
    const std::vector<Overflow> &overflows() const { return overflows_; }

private:
    Record &put(const Encoded &e, const QString &value, int width);

    QString key_;
    QString line_;
    std::vector<Overflow> overflows_;
};

// ---- status of a file ------------------------------------------------------------------------

// The state of a file's row in the status list: its state image, and as text ("0" to "3") the
// status argument of ATUALIZA_STATUS_ARQUIVO.
enum class FileStatus {
    DadosIncorretos = 0,   // the writer found invalid data
    GeradoComSucesso = 1,  // written with records
    SendoPreenchido = 2,   // being written
    NenhumaInformacao = 3, // no rows, or a file without lines
};

QString statusCode(FileStatus status);
// The window's legend of the state image.
QString statusCaption(FileStatus status);

// ---- the file frame --------------------------------------------------------------------------

// One PAD file of a run, written through the frame's steps:
//   PadFile f(pad, "EMPENHO.txt", "1.1. EMPENHO ");  // status row "2", old file gone, header
//   f.startRecords(rows);                            // rows found: progress, file exported
//   for (...) f.write(record);                       // one line per record
//   f.finish();                                      // trailer, status row, cancel test
// The file is written beside its target and takes its name only in finish(), so a writer that
// ends with an exception leaves no file that looks complete.
class PadFile {
public:
    // fileName without the run's prefix; the prefix and the output folder come from the module.
    PadFile(TdmPAD &pad, const QString &fileName, const QString &title, bool longHeader = false);
    ~PadFile();
    PadFile(const PadFile &) = delete;
    PadFile &operator=(const PadFile &) = delete;

    // The query of the file returned `rows` rows (0: the file's outcome becomes "3").
    void startRecords(qint64 rows);
    // Writes a record; values that did not fit become rows of the run's error list and mark
    // the file as holding invalid data.
    void write(const Record &record);
    // A record line assembled by the writer itself.
    void writeLine(const QString &line);
    // The file holds data the writer found invalid (outcome "0").
    void markInvalid() { outcome_ = statusCode(FileStatus::DadosIncorretos); }
    // Trailer, commit, status row, queued messages, cancel test (throws pad::Cancelled when
    // the run was asked to stop). The trailer counts the records written unless told otherwise.
    void finish(std::optional<qint64> trailerCount = std::nullopt);

    qint64 records() const { return records_; }
    const QString &path() const { return path_; }
    const QString &fileName() const { return name_; }
    const QString &outcome() const { return outcome_; }

private:
    TdmPAD &pad_;
    QString name_;  // with the run's prefix
    QString path_;
    QString outcome_ = statusCode(FileStatus::GeradoComSucesso);
    std::unique_ptr<txt::TextWriter> writer_;
    qint64 records_ = 0;
    bool finished_ = false;
};

// Ends a run that the user asked to stop; the run driver catches it.
struct Cancelled {};


} // namespace pad
