/*
 * Compares fixed-width text from the pad functions with literal expected columns. The earlier
 * tests take one field at a time: codes, text, dates, amounts and counts, where the numeric
 * encoders also return a flag when the value does not fit. The later ones check whole lines:
 * header, trailer and a chained record that lists its cut fields by position. Several loops print
 * the input on failure, to tell which row of the table broke.
 */
#include "pad/padframe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CodeCase {
    const char16_t *value;
    int width;
    const char16_t *expected;
    bool overflow;
};

// Non-digits are dropped first, then the digits are zero-filled on the left or cut to the last
// ones that fit. The flag follows lost value, not length: "12345" in 4 columns loses the 1 and
// sets it, while "1.2.3" becomes 123 and then 00123.
TEST(PadEncoding, Code)
{
    const std::vector<CodeCase> cases = {
        {u"12345", 4, u"2345", true},
        {u"1.2.3", 5, u"00123", false},
        {u" 12 34 ", 6, u"001234", false},
        {u"0012", 2, u"12", false}, // only leading zeros dropped: no value lost
        {u"", 3, u"000", false},
        {u"A1-B2", 4, u"0012", false},
        {u"3.1.90.11", 8, u"00319011", false},
        {u"1x2", 4, u"0012", false}, // letters never survive a plain code
    };
    for (const auto &c : cases) {
        const pad::Encoded e = pad::code(QString::fromUtf16(c.value), c.width);
        EXPECT_EQ(e.text, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(e.overflow, c.overflow) << QString::fromUtf16(c.value).toStdString();
    }
}

// X is kept, in upper case, and takes up a column: "12345x" has six characters, so width 4 keeps
// 345X and sets the flag.
TEST(PadEncoding, CodeKeepingX)
{
    const std::vector<CodeCase> cases = {
        {u"1.1.X.2", 6, u"0011X2", false},
        {u"2x3", 4, u"02X3", false},
        {u"12345x", 4, u"345X", true},
        {u"", 2, u"00", false},
    };
    for (const auto &c : cases) {
        const pad::Encoded e = pad::codeX(QString::fromUtf16(c.value), c.width);
        EXPECT_EQ(e.text, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(e.overflow, c.overflow) << QString::fromUtf16(c.value).toStdString();
    }
}

TEST(PadEncoding, ZeroAndBlankFields)
{
    EXPECT_EQ(pad::zeros(3), QStringLiteral("000"));
    EXPECT_EQ(pad::zeros(30), QString(30, u'0'));
    EXPECT_EQ(pad::zeros(0), QString());
    EXPECT_EQ(pad::blanks(4), QStringLiteral("    "));
}

// Text is left-aligned, filled with blanks and cut on the right. CR, LF and tab become one blank
// apiece, so the LEI row has 14 characters and two blanks complete the 16.
TEST(PadEncoding, Text)
{
    struct Case { const char16_t *value; int width; const char16_t *expected; };
    const std::vector<Case> cases = {
        {u"ABC", 5, u"ABC  "},
        {u"ABCDEF", 3, u"ABC"},
        {u"JOSÉ", 5, u"JOSÉ "}, // stored as it is: no cleaning of the value
        {u"LEI 1\r\nART 2\tX", 16, u"LEI 1  ART 2 X  "},
        {u"", 2, u"  "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pad::text(QString::fromUtf16(c.value), c.width), QString::fromUtf16(c.expected));
}

// Unlike text, this upper-cases, strips accents, turns the apostrophe into a blank and folds CR LF
// into a single one. A null or blank value becomes a fixed phrase.
TEST(PadEncoding, FreeText)
{
    struct Case { QString value; int width; QString expected; };
    const std::vector<Case> cases = {
        {QString(), 20, QStringLiteral("NADA INFORMADO      ")},
        {QStringLiteral("  \t \r\n"), 20, QStringLiteral("NADA INFORMADO      ")},
        {QStringLiteral("linha 1\r\nlinha 2"), 20, QStringLiteral("LINHA 1 LINHA 2     ")},
        {QStringLiteral("Aquisição D'ÁGUA"), 20, QStringLiteral("AQUISICAO D AGUA    ")},
        {QString(500, u'a'), 400, QString(400, u'A')},
    };
    for (const auto &c : cases) {
        const QString got = pad::freeText(c.value, c.width);
        EXPECT_EQ(got, c.expected) << c.value.toStdString();
        EXPECT_EQ(got.size(), c.width);
    }
    EXPECT_EQ(pad::freeText(QStringLiteral("x")).size(), 400);
}

// The two functions agree on valid dates and differ on an invalid QDate: zeros from one, blanks
// from the other.
TEST(PadEncoding, Date)
{
    EXPECT_EQ(pad::dateCode(QDate(2023, 3, 31)), QStringLiteral("31032023"));
    EXPECT_EQ(pad::dateText(QDate(2024, 2, 9)), QStringLiteral("09022024"));
    EXPECT_EQ(pad::dateCode(QDate()), QStringLiteral("00000000"));
    EXPECT_EQ(pad::dateText(QDate()), QStringLiteral("        "));
}

// Money takes an unscaled integer and its number of decimals: Money(-123450, 2) is -1234.50.
struct AmountCase {
    Money value;
    int width;
    const char *expected;
    bool overflow;
};

// The column holds rounded cents with no sign or decimal point. On overflow the last digits are
// kept: 16 digits in 13 columns lose the leading 123.
TEST(PadEncoding, Amount)
{
    const std::vector<AmountCase> cases = {
        {Money(-123450, 2), 13, "0000000123450", false},
        {Money(123450, 2), 13, "0000000123450", false},
        {Money(), 13, "0000000000000", false},
        {Money(1, 3), 13, "0000000000000", false},
        {Money(-5, 3), 13, "0000000000001", false},     // -0.005 rounds away from zero
        {Money(12345678, 4), 13, "0000000123457", false}, // 1234.5678
        {Money(1234567890123456LL, 2), 13, "4567890123456", true},
    };
    for (const auto &c : cases) {
        const pad::Encoded e = pad::amount(c.value, c.width);
        EXPECT_EQ(e.text, QString::fromLatin1(c.expected)) << c.value.toString().toStdString();
        EXPECT_EQ(e.overflow, c.overflow) << c.value.toString().toStdString();
    }
    // Columns kept as doubles are rounded as typed: 1234.565 is 1234.57.
    EXPECT_EQ(pad::amount(1234.565, 13).text, QStringLiteral("0000000123457"));
}

// The sign is decided after rounding to cents, so that it agrees with the digits amount writes:
// -0.005 becomes -0.01 and keeps its minus.
TEST(PadEncoding, SignColumn)
{
    struct Case { Money value; const char *expected; };
    const std::vector<Case> cases = {
        {Money(-123450, 2), "-"},
        {Money(123450, 2), "+"},
        {Money(), "+"},
        {Money(-4, 3), "+"}, // -0.004 is written as zero cents: no minus for it
        {Money(-5, 3), "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pad::signColumn(c.value), QString::fromLatin1(c.expected)) << c.value.toString().toStdString();
    EXPECT_EQ(pad::signColumn(-10.0), QStringLiteral("-"));
}

// A minus uses up the first column, leaving 12 for digits. The fourth case has 15 digits in cents,
// so its leading 1 is lost and twelve zeros remain, with the flag set.
TEST(PadEncoding, SignedAmount)
{
    const std::vector<AmountCase> cases = {
        {Money(-123450, 2), 13, "-000000123450", false},
        {Money(123450, 2), 13, "0000000123450", false},
        {Money(-4, 3), 13, "0000000000000", false},
        {Money(-100000000000000LL, 2), 13, "-000000000000", true},
        {Money(999999999999LL, 2), 13, "0999999999999", false},
    };
    for (const auto &c : cases) {
        const pad::Encoded e = pad::signedAmount(c.value, c.width);
        EXPECT_EQ(e.text, QString::fromLatin1(c.expected)) << c.value.toString().toStdString();
        EXPECT_EQ(e.overflow, c.overflow) << c.value.toString().toStdString();
        EXPECT_EQ(e.text.size(), c.width);
    }
}

// The net balance goes to the side it falls on: 100.00 against 40.00 gives a debit of 60.00 and a
// zero credit. A debit of -20.00 therefore turns up as credit.
TEST(PadEncoding, DebitCreditPair)
{
    struct Case { Money debit, credit; const char *d, *c; };
    const std::vector<Case> cases = {
        {Money(10000, 2), Money(4000, 2), "0000000006000", "0000000000000"},
        {Money(4000, 2), Money(10000, 2), "0000000000000", "0000000006000"},
        {Money(5000, 2), Money(5000, 2), "0000000000000", "0000000000000"},
        {Money(4, 3), Money(), "0000000000000", "0000000000000"},
        {Money(-2000, 2), Money(), "0000000000000", "0000000002000"},
    };
    for (const auto &c : cases) {
        const pad::DebitCredit dc = pad::debitCredit(c.debit, c.credit, 13);
        EXPECT_EQ(dc.debit.text, QString::fromLatin1(c.d));
        EXPECT_EQ(dc.credit.text, QString::fromLatin1(c.c));
    }
}

TEST(PadEncoding, Count)
{
    EXPECT_EQ(pad::count(3, 10).text, QStringLiteral("0000000003"));
    EXPECT_FALSE(pad::count(3, 10).overflow);
    EXPECT_EQ(pad::count(0, 10).text, QStringLiteral("0000000000"));
    // Unlike code, an oversized count keeps its leading digits: 12345 in 4 columns gives 1234.
    const pad::Encoded big = pad::count(12345, 4);
    EXPECT_EQ(big.text, QStringLiteral("1234"));
    EXPECT_TRUE(big.overflow);
}

TEST(PadFrameLines, HeaderAndTrailer)
{
    pad::HeaderFields f;
    f.cnpj = QStringLiteral("11222333000181");
    f.ano = QStringLiteral("2023");
    f.dataFim = QStringLiteral("31.03.2023");
    f.nomeEntidade = QStringLiteral("PREFEITURA MUNICIPAL\r\nDE TESTE");

    // 14 columns of cnpj, three dates of 8 and 80 of name make 118. The first date is 1 January of
    // ano; dataFim loses its dots and, with these fields, fills the other two.
    const QString h = pad::headerLine(f);
    ASSERT_EQ(h.size(), 118);
    EXPECT_EQ(h.mid(0, 14), QStringLiteral("11222333000181"));
    EXPECT_EQ(h.mid(14, 8), QStringLiteral("01012023"));
    EXPECT_EQ(h.mid(22, 8), QStringLiteral("31032023"));
    EXPECT_EQ(h.mid(30, 8), QStringLiteral("31032023"));
    EXPECT_EQ(h.mid(38).trimmed(), QStringLiteral("PREFEITURA MUNICIPAL  DE TESTE"));

    f.cnpj = QStringLiteral("123");
    // The long form ends in 12 more zeros, 118 + 12 = 130.
    const QString longHeader = pad::headerLine(f, true);
    ASSERT_EQ(longHeader.size(), 130);
    EXPECT_EQ(longHeader.left(14), QStringLiteral("00000000000123"));
    EXPECT_EQ(longHeader.right(12), QStringLiteral("000000000000"));

    EXPECT_EQ(pad::trailerLine(3), QStringLiteral("FINALIZADOR0000000003"));
    EXPECT_EQ(pad::trailerLine(0), QStringLiteral("FINALIZADOR0000000000"));
}

TEST(PadFrameRecord, FieldsInOrderWithOverflowPositions)
{
    // Fields are appended in call order, so the chain is the column layout and moving a call
    // shifts what follows it. The string given here does not show up in line().
    pad::Record r(QStringLiteral("0002023000123"));
    r.code(QStringLiteral("7"), 2)
        .code(QStringLiteral("12345"), 4)
        .amount(Money(-123450, 2), 13)
        .signColumn(Money(-123450, 2))
        .text(QStringLiteral("S"), 1)
        .signedAmount(Money(100000000000000LL, 2), 13)
        .debitCredit(Money(1, 0), Money(3, 0), 4);

    EXPECT_EQ(r.line(), QStringLiteral("07") + QStringLiteral("2345") + QStringLiteral("0000000123450")
                            + QStringLiteral("-") + QStringLiteral("S") + QStringLiteral("0000000000000")
                            + QStringLiteral("0000") + QStringLiteral("0200"));
    ASSERT_EQ(r.overflows().size(), 2u);
    // Positions count from 1: the first field takes columns 1 and 2, so the cut code starts at 3.
    // Fields of 4, 13, 1 and 1 columns follow from there, which puts signedAmount at 22.
    EXPECT_EQ(r.overflows()[0].position, 3);
    EXPECT_EQ(r.overflows()[0].width, 4);
    EXPECT_EQ(r.overflows()[0].value, QStringLiteral("12345"));
    EXPECT_EQ(r.overflows()[0].written, QStringLiteral("2345"));
    EXPECT_EQ(r.overflows()[1].position, 22);
    // An amount is reported as it was before the cut, with a decimal comma, not as the cents of
    // the line.
    EXPECT_EQ(r.overflows()[1].value, QStringLiteral("1000000000000,00"));
}

} // namespace
