/*
 * Prepares text and code fields for the court's files. Text fields run through one chain:
 * characters are replaced or dropped, accents folded, letters upper-cased and the ends trimmed.
 * Code fields take the same chain after losing their full stops, and are then reduced and
 * zero-padded to a fixed width.
 */
#include "core/tcetexto.h"

#include "core/funcoes.h"

namespace tce_detail {

QString replaceRemoveAndHalveBlanks(const QString &valor)
{
    QString out;
    out.reserve(valor.size());
    for (const QChar c : valor) {
        switch (c.unicode()) {
        case u'\'':
        case u'"':
        case u'\\':
        case u'/':
        case u'\r':
            out += u' ';
            break;
        case u'-':
        case u'`':
        case u'\u00B4': // acute accent
        case u'\u2013': // en dash
        case u'_':
        case u'.':
            break;
        default:
            out += c;
        }
    }
    // One left-to-right pass without overlap: four blanks become two, three become two.
    out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out;
}

QString trimControls(const QString &texto)
{
    // end is exclusive, so a text made up only of blanks and controls stops with begin equal to
    // end and gives an empty result.
    qsizetype begin = 0;
    qsizetype end = texto.size();
    while (begin < end && texto[begin].unicode() <= 32) ++begin;
    while (end > begin && texto[end - 1].unicode() <= 32) --end;
    return texto.mid(begin, end - begin);
}

QString upperAscii(const QString &texto)
{
    QString out = texto;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return out;
}

} // namespace tce_detail

QString TIRACARACTERTCE(const QString &valor)
{
    using namespace tce_detail;
    // Folding runs before upperAscii, which would leave an accented letter in lower case. Trimming
    // comes last because quotes at the ends have become blanks by then: 'ab' ends as AB.
    return trimControls(upperAscii(RemoveAcentos(replaceRemoveAndHalveBlanks(valor))));
}

QString STRZEROTCE(const QString &Texto, int Casas)
{
    return ZerosEsquerdaNumeros(Texto, Casas);
}

namespace {

QString cleanCode(const QString &campo)
{
    return RemoveEspacos(tce_detail::trimControls(TIRACARACTERTCE(RemovePontos(campo))));
}

} // namespace

QString NUMERICOTCE(const QString &CAMPO, int Zeros)
{
    return STRZEROTCE(cleanCode(CAMPO), Zeros);
}

QString NUMERICOXTCE(const QString &campo, int Zeros)
{
    return ZerosEsquerdaNumerosX(cleanCode(campo), Zeros);
}
