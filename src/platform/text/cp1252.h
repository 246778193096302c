#pragma once
// Windows-1252, the code page of the court's files, of the suite's INI files and of WIN1252/NONE
// database text. Characters with no Windows-1252 form become '?' and never abort a conversion.

#include <QByteArray>
#include <QString>

namespace cp1252 {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);
QByteArray encode(const QString &text);
// Appends the encoding of text to out (no allocation of a temporary array).
void encodeAppend(const QString &text, QByteArray &out);
// The Windows-1252 byte of one character, or '?' when it has none.
char encodeChar(QChar c);

} // namespace cp1252
