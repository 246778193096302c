#pragma once
// Text helpers of the court's files. They keep no state, so the court-file data module and the
// file writers call the same free functions.

#include <QString>

// Sanitises a text field: quotes, slashes, backslashes and carriage returns become blanks;
// hyphens, dashes, underscores, full stops and accent marks go; each pair of blanks becomes one
// (a run of n blanks keeps ceil(n/2)); accents folded; a-z upper-cased; both ends trimmed of
// characters up to code 32. Line feeds and tabs inside the text stay.
QString TIRACARACTERTCE(const QString &valor);
// The digits of Texto, left-padded with '0' to Casas, rightmost Casas kept.
QString STRZEROTCE(const QString &Texto, int Casas);
// Code field: the digits of CAMPO, left-padded with '0' to Zeros, rightmost Zeros kept.
QString NUMERICOTCE(const QString &CAMPO, int Zeros);
// As NUMERICOTCE, keeping the letter X (account codes).
QString NUMERICOXTCE(const QString &campo, int Zeros);

namespace tce_detail {
// The first steps of TIRACARACTERTCE, shared with LimpaTexto: replacements, removals and the
// halving of blank pairs.
QString replaceRemoveAndHalveBlanks(const QString &valor);
// Trims characters up to code 32 from both ends.
QString trimControls(const QString &texto);
// a-z to A-Z; every other character unchanged.
QString upperAscii(const QString &texto);
} // namespace tce_detail
