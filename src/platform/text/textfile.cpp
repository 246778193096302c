/*
 * Writes and reads Windows-1252 text line by line through a buffer of about one block. The writer
 * encodes lines into its buffer, flushes it to a QSaveFile when a block is full, and needs a
 * commit at the end for the target to appear. The reader searches its buffer for a line end,
 * refills it when none is found and decodes the bytes before it. Failures of the file are thrown
 * as FileError with the path and the system's reason, while calls in the wrong order raise
 * std::logic_error.
 */
#include "platform/text/textfile.h"

#include "platform/text/cp1252.h"

namespace {

// Writers produce millions of short lines: they are gathered and handed to the file in large
// blocks, and the reader takes the file in blocks of the same size.
constexpr qsizetype kBlock = 1 << 20;

QString withReason(const QString &text, const QString &path, const QString &reason)
{
    return reason.isEmpty() ? text + path : text + path + QStringLiteral(": ") + reason;
}

// The lines of the court files are almost all ASCII: copy those characters straight and leave the
// rest of a line, from its first other character, to the codec.
void encodeLine(const QString &line, QByteArray &out)
{
    const qsizetype old = out.size();
    const qsizetype n = line.size();
    // Sized for one byte per character before the pointer is taken, since growing the array may
    // move its data.
    out.resize(old + n);
    char *dst = out.data() + old;
    const QChar *src = line.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t u = src[i].unicode();
        if (u >= 0x80) break;
        dst[i] = static_cast<char>(u);
    }
    if (i == n) return;
    // Drops the part not filled yet, so the codec appends right after the ASCII characters. For
    // "abç" the array is cut back to "ab" and the last character is encoded from there.
    out.resize(old + i);
    cp1252::encodeAppend(line.sliced(i), out);
}

} // namespace

namespace txt {

FileError::FileError(const QString &message, const QString &path)
    : std::runtime_error(message.toStdString()), message_(message), path_(path)
{
}

// ---------------------------------------------------------------------------------------------
// TextWriter

TextWriter::TextWriter(const QString &path) : path_(path), file_(std::make_unique<QSaveFile>(path))
{
    if (!file_->open(QIODevice::WriteOnly))
        throw FileError(withReason(QStringLiteral("Não foi possível criar o arquivo "), path, file_->errorString()),
                        path);
    // A flush comes only after a whole line is in the buffer, so it can pass the block size; the
    // extra 64 KiB takes that overrun without a new allocation for lines of ordinary length.
    buffer_.reserve(kBlock + 64 * 1024);
}

TextWriter::~TextWriter()
{
    if (!done_) file_->cancelWriting();
    // QSaveFile removes its temporary file when it is destroyed without a successful commit.
}

void TextWriter::ensureOpen() const
{
    if (done_) throw std::logic_error("TextWriter: the file is already committed or cancelled");
    if (closedForLines_) throw std::logic_error("TextWriter: nothing may follow the last line");
}

void TextWriter::writeLine(const QString &line)
{
    ensureOpen();
    encodeLine(line, buffer_);
    buffer_.append("\r\n", 2);
    ++lines_;
    if (buffer_.size() >= kBlock) flush();
}

void TextWriter::writeLastLine(const QString &line)
{
    ensureOpen();
    encodeLine(line, buffer_);
    // An empty last line adds no bytes and is not counted, which keeps the count equal to what
    // countLines finds in the finished file.
    if (!line.isEmpty()) ++lines_;
    // Only further lines are barred from here on; the text is still in the buffer and reaches the
    // file with commit.
    closedForLines_ = true;
}

void TextWriter::flush()
{
    if (buffer_.isEmpty()) return;
    const qint64 written = file_->write(buffer_.constData(), buffer_.size());
    if (written != buffer_.size()) {
        // The reason is taken before cancelWriting, so that the cancellation cannot alter it. The
        // writer is then finished: later writes and commit throw std::logic_error, and cancel does
        // nothing.
        const QString reason = file_->errorString();
        file_->cancelWriting();
        done_ = true;
        throw FileError(withReason(QStringLiteral("Erro ao gravar o arquivo "), path_, reason), path_);
    }
    buffer_.resize(0); // keeps the block's capacity
}

void TextWriter::commit()
{
    if (done_) throw std::logic_error("TextWriter: the file is already committed or cancelled");
    flush();
    // Set before the rename is tried, so a failed commit also ends the writer and cannot be
    // repeated.
    done_ = true;
    if (!file_->commit())
        throw FileError(withReason(QStringLiteral("Não foi possível gravar o arquivo "), path_, file_->errorString()),
                        path_);
}

void TextWriter::cancel()
{
    if (done_) return;
    done_ = true;
    buffer_ = QByteArray();
    file_->cancelWriting();
    file_->commit(); // with writing cancelled this only drops the temporary file
}

// ---------------------------------------------------------------------------------------------
// TextReader

TextReader::TextReader(const QString &path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw FileError(withReason(QStringLiteral("Não foi possível abrir o arquivo "), path, file_.errorString()), path);
}

// Appends one more block after the unread bytes and returns false at the end of the file. It may
// move or reallocate the buffer, so pointers into it are invalid afterwards and positions count
// from pos_ again.
bool TextReader::fill()
{
    if (eof_) return false;
    // Bytes already handed out are dropped first, so the buffer holds at most the unread part of a
    // line plus one block.
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype old = buffer_.size();
    buffer_.resize(old + kBlock);
    const qint64 n = file_.read(buffer_.data() + old, kBlock);
    if (n < 0) {
        buffer_.resize(old);
        throw FileError(withReason(QStringLiteral("Erro ao ler o arquivo "), path_, file_.errorString()), path_);
    }
    buffer_.resize(old + n);
    // Only a read of zero bytes means the end; a short read is kept and the next call reads on.
    if (n == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool TextReader::readLine(QString &line)
{
    if (skipLf_) {
        // The CR may have been the last byte of a block, in which case its LF is the first byte of
        // the next one. Without this step that LF would be returned as an extra empty line.
        if (pos_ >= buffer_.size()) fill();
        if (pos_ < buffer_.size() && buffer_.at(pos_) == '\n') ++pos_;
        skipLf_ = false;
    }
    qsizetype scanned = 0; // bytes after pos_ known to hold no line end
    for (;;) {
        // Taken anew in each round because fill may have moved the data. The scanned count stays
        // valid, being relative to pos_, so a long line is not searched again from its start.
        const char *start = buffer_.constData() + pos_;
        const qsizetype available = buffer_.size() - pos_;
        while (scanned < available && start[scanned] != '\n' && start[scanned] != '\r') ++scanned;
        if (scanned < available) {
            line = cp1252::decode(start, scanned);
            skipLf_ = start[scanned] == '\r';
            pos_ += scanned + 1;
            ++lineNumber_;
            return true;
        }
        if (!fill()) break;
    }
    // The file is exhausted: bytes left over form a last line without line end, and none left
    // means there is no further line.
    if (pos_ >= buffer_.size()) return false;
    line = cp1252::decode(buffer_.constData() + pos_, buffer_.size() - pos_);
    pos_ = buffer_.size();
    ++lineNumber_;
    return true;
}

qint64 countLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(withReason(QStringLiteral("Não foi possível abrir o arquivo "), path, file.errorString()), path);
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 lines = 0;
    // Both flags live outside the block loop, so a CRLF split between two blocks still counts
    // once. For "a\r\nb" the CR counts 1, the LF nothing, and the pending "b" makes it 2.
    bool afterCr = false;
    bool pending = false; // characters after the last line end
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            throw FileError(withReason(QStringLiteral("Erro ao ler o arquivo "), path, file.errorString()), path);
        if (n == 0) break;
        const char *d = block.constData();
        for (qint64 i = 0; i < n; ++i) {
            const char c = d[i];
            if (c == '\n') {
                if (!afterCr) ++lines;
                afterCr = false;
                pending = false;
            } else if (c == '\r') {
                ++lines;
                afterCr = true;
                pending = false;
            } else {
                afterCr = false;
                pending = true;
            }
        }
    }
    return pending ? lines + 1 : lines;
}

} // namespace txt
