#pragma once
// INI files shared with the suite's other programs (VURM.INI, LumadexPARAM.INI). Sections and keys
// are found without regard to case and values are read trimmed. A write changes the one line of its
// key and leaves every other byte of the file as it was (comments, blank lines, order, sections and
// keys of other programs, their spelling); a new key goes at the end of its section, a new section at
// the end of the file. Windows-1252 on disk, CRLF on the lines we write.
//
// Every call reads the file afresh, as the other programs may change it at any time; a write
// replaces the file atomically. A missing file reads as the defaults and is created by the first
// write (its folder must exist).

#include "platform/text/textfile.h"

#include <QString>
#include <QStringList>

namespace txt {

class IniFile {
public:
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return fileName_; }

    // Reading never fails: an unreadable file reads as the defaults. A value enclosed in a pair of
    // single or double quotes is read without them.
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // A value that is not a decimal integer reads as the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // The keys of a section, spelled as in the file, in file order, each once.
    QStringList readSection(const QString &section) const;

    // Throw FileError when the file cannot be read or written, std::invalid_argument for a section
    // or key that cannot be written as one (empty, with '=', ']' or a line break) or for a value
    // with a line break. A write that would change nothing leaves the file untouched.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void deleteKey(const QString &section, const QString &key);

private:
    QString fileName_;
};

} // namespace txt
