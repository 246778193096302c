/*
 * Encodes values into fixed-width fields, strings the fields into records and writes the records
 * as one file between a header and a trailer. The free functions return a field's text and, for
 * codes and numbers, an overflow flag; Record appends the text and keeps the flagged values;
 * PadFile::write turns those into error rows before the line goes out. A PadFile is used in the
 * order constructor, startRecords, write or writeLine, finish. It shares vCount, the status rows
 * and the view with the module, and the outcome it finally reports is settled along the way.
 */
#include "pad/padframe.h"

#include "core/funcoes.h"
#include "core/tcetexto.h"
#include "pad/padrunview.h"
#include "pad/udmpad.h"
#include "platform/text/textfile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <limits>

namespace pad {

namespace {

// Whether fitting `kept` (digits, possibly with X) into width drops something other than
// leading zeros.
bool dropsValue(const QString &kept, int width)
{
    // "000123" at width 3 has 3 digits left after its zeros and fits; "1234" has 4 and does not. A
    // value of zeros alone never counts as dropped.
    qsizetype first = 0;
    while (first < kept.size() && kept[first] == u'0') ++first;
    return kept.size() - first > width;
}

// Serves only the overflow test; the text written comes from NUMERICOTCE or NUMERICOXTCE. It has
// to keep the same characters as they do, or the flag would not match the field.
QString codeCharacters(const QString &value, bool keepX)
{
    QString out;
    for (const QChar c : value) {
        if ((c >= u'0' && c <= u'9') || (keepX && (c == u'x' || c == u'X'))) out += c;
    }
    return out;
}

Money fromDouble(double value)
{
    return Money::fromDouble(value, 2);
}

// One blank for each character, so the length stays the same and a CR LF pair gives two blanks.
QString lineBreaksToBlanks(const QString &value)
{
    QString out = value;
    for (QChar &c : out) {
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    return out;
}

} // namespace

// ---- field encodings -------------------------------------------------------------------------

Encoded code(const QString &value, int width)
{
    return {NUMERICOTCE(value, width), dropsValue(codeCharacters(value, false), width)};
}

Encoded codeX(const QString &value, int width)
{
    return {NUMERICOXTCE(value, width), dropsValue(codeCharacters(value, true), width)};
}

QString zeros(int width)
{
    return RepeteCaractere(width, u'0');
}

QString blanks(int width)
{
    return RepeteCaractere(width, u' ');
}

QString text(const QString &value, int width)
{
    return CompletaEspacosDireita(width, lineBreaksToBlanks(value));
}

QString freeText(const QString &value, int width)
{
    QString cleaned = TIRACARACTERTCE(SubstituiQuebras(value, QStringLiteral(" "))).left(width);
    // Tested after the cleaning, so a value that the cleaning empties gets the placeholder too.
    if (cleaned.isEmpty()) cleaned = QStringLiteral("NADA INFORMADO");
    return CompletaEspacosDireita(width, cleaned);
}

QString dateCode(const QDate &date)
{
    return NUMERICOTCE(DataDDMMAAAA(date), 8);
}

QString dateText(const QDate &date)
{
    return CompletaEspacosDireita(8, DataDDMMAAAA(date));
}

Encoded amount(const Money &value, int width)
{
    // 1234.56 gives 123456 cents, at width 8 "00123456". The sign is lost here, so a field that
    // needs it must use signColumn or signedAmount. The digits have no leading zeros, so their
    // length alone decides the overflow.
    std::int64_t cents = value.unitsAt(2);
    if (cents < 0) cents = -cents;
    const QString digits = QString::number(cents);
    return {NumeroLimpoZeros(digits, width), digits.size() > width};
}

Encoded amount(double value, int width)
{
    return amount(fromDouble(value), width);
}

QString signColumn(const Money &value)
{
    return value.unitsAt(2) < 0 ? QStringLiteral("-") : QStringLiteral("+");
}

QString signColumn(double value)
{
    return signColumn(fromDouble(value));
}

Encoded signedAmount(const Money &value, int width)
{
    if (value.unitsAt(2) >= 0) return amount(value, width);
    // The minus takes one position: 12345.67 fits width 7, but -12345.67 has only 6 left for its 7
    // digits and overflows.
    Encoded e = amount(value, width - 1);
    e.text.prepend(u'-');
    return e;
}

Encoded signedAmount(double value, int width)
{
    return signedAmount(fromDouble(value), width);
}

DebitCredit debitCredit(const Money &debit, const Money &credit, int width)
{
    // With debit 100.00, credit 30.00 and width 6 the pair is "007000" and "000000"; swapped, the
    // net is -70.00 and amount drops its sign for the credit column. At most one side can
    // overflow.
    const Money net = debit - credit;
    const std::int64_t cents = net.unitsAt(2);
    const Encoded none{zeros(width), false};
    if (cents > 0) return {amount(net, width), none};
    if (cents < 0) return {none, amount(net, width)};
    return {none, none};
}

DebitCredit debitCredit(double debit, double credit, int width)
{
    return debitCredit(fromDouble(debit), fromDouble(credit), width);
}

Encoded count(qint64 value, int width)
{
    const QString digits = QString::number(value);
    // Cuts at the other end than amount does: 12345 at width 4 is written "1234", flagged as an
    // overflow.
    return {CompletaZerosEsquerda(digits, width), digits.size() > width};
}

// ---- lines of the frame ----------------------------------------------------------------------

QString headerLine(const HeaderFields &f, bool longHeader)
{
    QString end = f.dataFim;
    // Without its dots the ten-character date fills eight positions. The year and the date are
    // neither padded nor cut, so another length would shift every later column.
    end.remove(u'.');
    QString line = CompletaZerosEsquerda(f.cnpj, 14) + QStringLiteral("0101") + f.ano + end + end
        + text(f.nomeEntidade, 80);
    if (longHeader) line += CompletaZerosEsquerda(f.codigoRemessa, 12);
    return line;
}

QString trailerLine(qint64 records)
{
    return QStringLiteral("FINALIZADOR") + CompletaZerosEsquerda(QString::number(records), 10);
}

// ---- status of a file ------------------------------------------------------------------------

QString statusCode(FileStatus status)
{
    // The enum's numbers are themselves the status codes, so renumbering a member changes what the
    // status list receives.
    return QString::number(int(status));
}

QString statusCaption(FileStatus status)
{
    switch (status) {
    case FileStatus::DadosIncorretos: return QStringLiteral("Dados incorretos no arquivo");
    case FileStatus::GeradoComSucesso: return QStringLiteral("Gerado com Sucesso");
    case FileStatus::SendoPreenchido: return QStringLiteral("Sendo Preenchido");
    case FileStatus::NenhumaInformacao: return QStringLiteral("Nenhuma Informação Encontrada");
    }
    // Reached only by a number outside the enum.
    return QString();
}

// ---- records ---------------------------------------------------------------------------------

Record &Record::put(const Encoded &e, const QString &value, int width)
{
    // Recorded before the text is appended, while the line's size is still the number of
    // characters to the left: with 20 already there, the field starts at position 21.
    if (e.overflow) overflows_.push_back({int(line_.size()) + 1, width, value, e.text});
    line_ += e.text;
    return *this;
}

Record &Record::code(const QString &value, int width)
{
    return put(pad::code(value, width), value, width);
}

Record &Record::codeX(const QString &value, int width)
{
    return put(pad::codeX(value, width), value, width);
}

Record &Record::zeros(int width)
{
    line_ += pad::zeros(width);
    return *this;
}

Record &Record::blanks(int width)
{
    line_ += pad::blanks(width);
    return *this;
}

Record &Record::text(const QString &value, int width)
{
    // Bypasses put, as a text has no overflow flag: cutting it adds no error row.
    line_ += pad::text(value, width);
    return *this;
}

Record &Record::freeText(const QString &value, int width)
{
    line_ += pad::freeText(value, width);
    return *this;
}

Record &Record::dateCode(const QDate &date)
{
    line_ += pad::dateCode(date);
    return *this;
}

Record &Record::dateText(const QDate &date)
{
    line_ += pad::dateText(date);
    return *this;
}

Record &Record::amount(const Money &value, int width)
{
    // The error row gets the amount with its decimals, not the bare digits of the field.
    return put(pad::amount(value, width), FormataFixo(2, value), width);
}

Record &Record::amount(double value, int width)
{
    return amount(fromDouble(value), width);
}

Record &Record::signColumn(const Money &value)
{
    line_ += pad::signColumn(value);
    return *this;
}

Record &Record::signColumn(double value)
{
    return signColumn(fromDouble(value));
}

Record &Record::signedAmount(const Money &value, int width)
{
    return put(pad::signedAmount(value, width), FormataFixo(2, value), width);
}

Record &Record::signedAmount(double value, int width)
{
    return signedAmount(fromDouble(value), width);
}

Record &Record::debitCredit(const Money &debit, const Money &credit, int width)
{
    const DebitCredit dc = pad::debitCredit(debit, credit, width);
    const QString net = FormataFixo(2, (debit - credit).abs());
    // Both columns are given the same net value; the zero column never overflows, so a net that is
    // too wide is reported once, at its own column's position.
    put(dc.debit, net, width);
    return put(dc.credit, net, width);
}

Record &Record::debitCredit(double debit, double credit, int width)
{
    return debitCredit(fromDouble(debit), fromDouble(credit), width);
}

Record &Record::count(qint64 value, int width)
{
    return put(pad::count(value, width), QString::number(value), width);
}

Record &Record::literal(const QString &value)
{
    // Neither padded nor checked, so the caller must pass exactly the characters the layout
    // expects.
    line_ += value;
    return *this;
}

// ---- the file frame --------------------------------------------------------------------------

PadFile::PadFile(TdmPAD &pad, const QString &fileName, const QString &title, bool longHeader)
    : pad_(pad), name_(pad.PREFIXO + fileName)
{
    IPadRunView &v = *pad_.view();
    // The status row of the file being written.
    pad_.ATUALIZA_STATUS_ARQUIVO(name_, statusCode(FileStatus::SendoPreenchido));
    // Used below as the complete path, without name_ added, so it must already name this file.
    path_ = pad_.CaminhoTXT;
    // Last run's file goes at once, so that a run that fails here leaves no file of an
    // earlier period under this name.
    QFile::remove(nativePath(path_));
    writer_ = std::make_unique<txt::TextWriter>(nativePath(path_));
    v.defineRotulo(title);
    v.repinta();
    pad_.vCount = 0;
    HeaderFields h;
    h.cnpj = pad_.CNPJ;
    h.ano = pad_.ANO;
    h.dataFim = pad_.sDtFim;
    h.nomeEntidade = pad_.NOMEENTIDADE;
    h.codigoRemessa = pad_.CODIGO_REMESSA;
    // Goes straight to the writer, so the header counts neither in records_ nor in the trailer.
    writer_->writeLine(headerLine(h, longHeader));
}

PadFile::~PadFile()
{
    // When finish throws Cancelled, finished_ is already true and the complete file stays.
    if (writer_ && !finished_) writer_->cancel();
}

void PadFile::startRecords(qint64 rows)
{
    IPadRunView &v = *pad_.view();
    if (rows <= 0) {
        // Replaces only the success outcome, so an earlier markInvalid is not hidden by an empty
        // result.
        if (outcome_ == statusCode(FileStatus::GeradoComSucesso)) outcome_ = statusCode(FileStatus::NenhumaInformacao);
        return;
    }
    pad_.ARQUIVOEXPORTAR = true;
    // The progress bar takes an int, so a larger row count is capped at the highest int.
    v.defineParteMaximo(int(std::min<qint64>(rows, std::numeric_limits<int>::max())));
    v.definePartePosicao(0);
    v.repinta();
}

void PadFile::write(const Record &record)
{
    for (const Record::Overflow &o : record.overflows()) {
        // records_ has not yet counted this record, hence the + 1: the first one without a key is
        // "registro 1".
        const QString key = record.key().isEmpty() ? QStringLiteral("registro %1").arg(records_ + 1) : record.key();
        pad_.ADICIONA_ERRO(
            *pad_.cdsXML_Erros, QStringLiteral("TAMANHO"), name_,
            QStringLiteral("%1 (posição %2)").arg(key).arg(o.position),
            QStringLiteral("Arquivo %1, registro %2: o valor %3 não cabe nas %4 posições do campo da posição %5; "
                           "foi gravado %6.")
                .arg(name_, key, o.value)
                .arg(o.width)
                .arg(o.position)
                .arg(o.written),
            QStringLiteral("Corrija o valor no cadastro de origem e gere o arquivo novamente."));
        markInvalid();
    }
    // A record with overflows is written all the same, with its shortened fields.
    writeLine(record.line());
}

void PadFile::writeLine(const QString &line)
{
    writer_->writeLine(line);
    ++records_;
    // Lines from write pass through here too, which keeps the trailer count, vCount and the
    // progress bar in step.
    pad_.vCount = int(records_);
    pad_.view()->avancaParte();
}

void PadFile::finish(std::optional<qint64> trailerCount)
{
    IPadRunView &v = *pad_.view();
    // Trailer without a line end; only now does the file take its name.
    v.avancaTodos();
    v.repinta();
    // A trailerCount of 0 is written as 0; only an absent one falls back to records_.
    writer_->writeLastLine(trailerLine(trailerCount.value_or(records_)));
    writer_->commit();
    // Set after commit, so that if commit throws, the destructor still cancels the file.
    finished_ = true;
    pad_.ATUALIZA_STATUS_ARQUIVO(name_, outcome_);
    // Delivers a waiting click before Parar is tested.
    QCoreApplication::processEvents();
    // The place where a click on "Cancelar" takes effect: after a complete file.
    if (pad_.Parar) throw Cancelled{};
}

} // namespace pad
