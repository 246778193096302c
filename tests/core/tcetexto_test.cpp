/*
 * Pins down how text and numbers are normalised for the court's fields. Each test holds tables of
 * inputs with the exact result expected and runs them through one loop. A failing row prints its
 * input, and a null and an empty QString compare as equal.
 */
#include "core/tcetexto.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    QString in;
    QString out;
};

TEST(TiraCaracterTce, CleansCourtTextFields)
{
    // Apostrophes, slashes, quotes and carriage returns become blanks, while hyphens vanish: in
    // the first row dropping the hyphen leaves two blanks, which are then halved to one.
    const TextCase cases[] = {
        {QStringLiteral("São João d'Oeste - RS"), QStringLiteral("SAO JOAO D OESTE RS")},
        // Pairs of blanks are halved once: four keep two, three keep two, five keep three.
        {QStringLiteral("A    B"), QStringLiteral("A  B")},
        {QStringLiteral("A   B"), QStringLiteral("A  B")},
        {QStringLiteral("A     B"), QStringLiteral("A   B")},
        {QStringLiteral("A.B_C-D"), QStringLiteral("ABCD")},
        {QStringLiteral("x´y`z–w"), QStringLiteral("XYZW")},
        {QStringLiteral("a/b\\c\"d\re"), QStringLiteral("A B C D E")},
        // Line feeds and tabs inside stay; control characters at the ends go.
        {QStringLiteral("linha1\nlinha2"), QStringLiteral("LINHA1\nLINHA2")},
        {QStringLiteral("\t a\tb \n"), QStringLiteral("A\tB")},
        // Only a-z are upper-cased; letters without a folding stay as they are.
        {QStringLiteral("ação øß"), QStringLiteral("ACAO øß")},
        {QStringLiteral("''"), QString()},
        {QString(), QString()},
    };
    for (const TextCase &c : cases) EXPECT_EQ(TIRACARACTERTCE(c.in), c.out) << c.in.toStdString();
}

struct PadCase {
    QString in;
    int width;
    QString out;
};

TEST(NumericoTce, DigitsZeroPaddedRightmostKept)
{
    // Digits are kept from the right, so 123456789012 at width 4 loses its first eight without an
    // error, and width 0 gives an empty text.
    const PadCase numerico[] = {
        {QStringLiteral("12.345-6"), 10, QStringLiteral("0000123456")},
        {QStringLiteral("123456789012"), 4, QStringLiteral("9012")},
        {QString(), 3, QStringLiteral("000")},
        {QStringLiteral(" 1 2/3 "), 5, QStringLiteral("00123")},
        {QStringLiteral("1.2.x"), 5, QStringLiteral("00012")},
        {QStringLiteral("99"), 0, QString()},
    };
    for (const PadCase &c : numerico) EXPECT_EQ(NUMERICOTCE(c.in, c.width), c.out) << c.in.toStdString();

    // Here an X of either case survives as a capital and takes up a place: 1x2X-3 gives 1X2X3,
    // then two zeros to reach 7.
    const PadCase numericox[] = {
        {QStringLiteral("1.2.x"), 5, QStringLiteral("0012X")},
        {QStringLiteral("1x2X-3"), 7, QStringLiteral("001X2X3")},
        {QStringLiteral("a1b"), 3, QStringLiteral("001")},
    };
    for (const PadCase &c : numericox) EXPECT_EQ(NUMERICOXTCE(c.in, c.width), c.out) << c.in.toStdString();

    const PadCase strzero[] = {
        {QStringLiteral("12a3"), 5, QStringLiteral("00123")},
        {QStringLiteral("123456"), 3, QStringLiteral("456")},
        {QStringLiteral("abc"), 2, QStringLiteral("00")},
    };
    for (const PadCase &c : strzero) EXPECT_EQ(STRZEROTCE(c.in, c.width), c.out) << c.in.toStdString();
}

} // namespace
