#pragma once
// Text files in the ANSI code page (Windows-1252): the court files, the register files read back and
// the INI files. Output is written beside the target and renamed into place only when complete, so a
// cancelled or failed file never appears under the target name.

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <stdexcept>

namespace txt {

// An input-output failure; what() and message() hold a Portuguese text that names the file.
class FileError : public std::runtime_error {
public:
    FileError(const QString &message, const QString &path);
    const QString &message() const { return message_; }
    const QString &path() const { return path_; }

private:
    QString message_;
    QString path_;
};

// Writes lines with CRLF; the last line may be written without a line end (the court files end with
// a trailer that has none). Nothing appears under the target name before commit(); a writer that is
// destroyed or cancelled without commit leaves an existing target as it was.
class TextWriter {
public:
    // Opens a temporary file beside path; throws FileError when it cannot be created.
    explicit TextWriter(const QString &path);
    ~TextWriter();
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    // Characters without a Windows-1252 form become '?'. Throws FileError when the disk refuses
    // the data, std::logic_error after commit(), cancel() or writeLastLine().
    void writeLine(const QString &line);
    void writeLastLine(const QString &line);

    // Writes what is buffered and renames the file into place; throws FileError on failure (the
    // target is then left as it was).
    void commit();
    // Drops the temporary file; the target is left as it was.
    void cancel();

    const QString &path() const { return path_; }
    // Lines written so far, a last line without line end included.
    qint64 lineCount() const { return lines_; }

private:
    void ensureOpen() const;
    void flush();

    QString path_;
    std::unique_ptr<QSaveFile> file_;
    QByteArray buffer_;
    qint64 lines_ = 0;
    bool closedForLines_ = false;
    bool done_ = false;
};

// Reads lines of a Windows-1252 text file. A line ends at CRLF, LF or a lone CR; a last line without
// line end is a line; an empty file has none.
class TextReader {
public:
    // Throws FileError when the file cannot be opened.
    explicit TextReader(const QString &path);
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;

    // The next line without its line end; false at the end of the file. Throws FileError when the
    // file cannot be read.
    bool readLine(QString &line);
    // Number of the line last returned (1 for the first).
    qint64 lineNumber() const { return lineNumber_; }
    const QString &path() const { return path_; }

private:
    bool fill();

    QString path_;
    QFile file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 lineNumber_ = 0;
    bool eof_ = false;
    bool skipLf_ = false; // the previous line ended with CR; a LF that follows belongs to it
};

// The number of lines of a text file, with the line rules of TextReader. Throws FileError when the
// file cannot be opened or read.
qint64 countLines(const QString &path);

} // namespace txt
