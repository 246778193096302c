/*
 * Checks text files down to their bytes: encoding, line ends, the closing line, and what remains
 * on disk when writing stops early. A writer builds its content out of sight, and the target name
 * appears or changes only at commit. The reader and countLines have to agree on what a line is.
 * Each test has its own temporary folder, whose listing shows up leftover files.
 */
#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TextFileTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("EMPENHO.TXT")) const { return dir.filePath(name); }
    QByteArray bytes(const QString &name = QStringLiteral("EMPENHO.TXT")) const
    {
        QFile f(path(name));
        // The marker keeps a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Replaces earlier content. A failed ASSERT leaves this helper but not the test that called
    // it.
    void put(const QByteArray &content, const QString &name = QStringLiteral("EMPENHO.TXT")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
};

TEST_F(TextFileTest, WriterBytesAreWindows1252WithCrLfAndATrailerWithoutLineEnd)
{
    txt::TextWriter w(path());
    w.writeLine(QStringLiteral("00000000000000012024"));
    w.writeLine(QStringLiteral("São João – € ç"));
    // Windows-1252 has neither character; each becomes one question mark.
    w.writeLine(QStringLiteral("中文"));
    w.writeLine(QString());
    w.writeLastLine(QStringLiteral("FINALIZADOR000000005"));
    // The closing line is counted, although no line end follows it.
    EXPECT_EQ(w.lineCount(), 5);
    EXPECT_FALSE(QFile::exists(path())) << "nothing under the target name before commit";
    w.commit();
    EXPECT_EQ(bytes(), QByteArray("00000000000000012024\r\n"
                                  "S\xE3o Jo\xE3o \x96 \x80 \xE7\r\n"
                                  "??\r\n"
                                  "\r\n"
                                  "FINALIZADOR000000005"));
    EXPECT_EQ(files(), QStringList({"EMPENHO.TXT"}));
    EXPECT_THROW(w.writeLine("x"), std::logic_error);

    // The closing line alone already shuts the writer for further lines, even without a commit.
    txt::TextWriter closed(path(QStringLiteral("B.TXT")));
    closed.writeLastLine("FINALIZADOR");
    EXPECT_THROW(closed.writeLine("x"), std::logic_error);
}

TEST_F(TextFileTest, UnfinishedWriteLeavesNoFileAndKeepsAnOlderTarget)
{
    {
        txt::TextWriter w(path());
        w.writeLine("parcial");
        w.cancel();
    }
    EXPECT_TRUE(files().isEmpty());

    const QByteArray old("ARQUIVO DO MES ANTERIOR\r\nFINALIZADOR");
    put(old);
    try {
        txt::TextWriter w(path());
        // Close to 6 MB, so that part of it has probably left the buffers before the failure.
        for (int i = 0; i < 200000; ++i) w.writeLine(QStringLiteral("%1 linha que vai a disco").arg(i));
        // Unwinding destroys the writer without a commit, which must discard the new content and
        // leave the old file as it was.
        throw std::runtime_error("consulta interrompida"); // a writer fails half-way through
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(files(), QStringList({"EMPENHO.TXT"}));

    EXPECT_THROW(txt::TextWriter(dir.filePath("falta/EMPENHO.TXT")), txt::FileError);
    EXPECT_THROW(txt::TextReader(dir.filePath("falta.txt")), txt::FileError);
    EXPECT_THROW(txt::countLines(dir.filePath("falta.txt")), txt::FileError);
}

TEST_F(TextFileTest, ReaderAndCountAgreeOnLineEnds)
{
    struct Case {
        QByteArray content;
        QStringList lines;
    };
    // An empty file has no lines, and a line end at the close of the file does not start another.
    // CR LF, LF and a lone CR each end one line. Bytes are decoded as Windows-1252, so 0x80 is the
    // euro sign.
    const Case cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\n", {"A"}},
        {"A\r\nB", {"A", "B"}},
        {"A\nB\n", {"A", "B"}},
        {"A\rB\r\n", {"A", "B"}},
        {"\r\n\r\nC", {"", "", "C"}},
        {"S\xE3o\r\n\x80", {QStringLiteral("São"), QStringLiteral("€")}},
    };
    for (const Case &c : cases) {
        // Names the content in failure messages, since all cases share the same checks.
        SCOPED_TRACE(c.content.toStdString());
        put(c.content);
        txt::TextReader r(path());
        QStringList got;
        QString line;
        while (r.readLine(line)) got.append(line);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(r.lineNumber(), c.lines.size());
        EXPECT_EQ(txt::countLines(path()), c.lines.size());
    }
}

// Long files are read in blocks: a line end split between two blocks is still one line end.
TEST_F(TextFileTest, LinesAcrossReadBlocks)
{
    // The LF is then the first byte of the second MiB; taken as a line end of its own, it would
    // add an empty line.
    const QString longLine(1024 * 1024 - 1, u'x'); // its CR ends the first MiB
    {
        txt::TextWriter w(path());
        w.writeLine(longLine);
        for (int i = 0; i < 100000; ++i) w.writeLine(QString::number(i));
        w.writeLastLine(QStringLiteral("FINALIZADOR"));
        w.commit();
    }
    // The long line, 100000 numbers and the closing line.
    EXPECT_EQ(txt::countLines(path()), 100002);
    txt::TextReader r(path());
    QString line;
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, longLine);
    for (int i = 0; i < 100000; ++i) {
        ASSERT_TRUE(r.readLine(line));
        ASSERT_EQ(line, QString::number(i));
    }
    ASSERT_TRUE(r.readLine(line));
    EXPECT_EQ(line, QStringLiteral("FINALIZADOR"));
    EXPECT_FALSE(r.readLine(line));
}

} // namespace
