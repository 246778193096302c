/*
 * Pins down Money as an exact decimal made from a whole number and a count of decimals, through
 * parsing, printing with ties rounded away from zero, and arithmetic.
 */
#include "platform/fb/money.h"

#include <gtest/gtest.h>

TEST(Money, ParseFormatAndRoundHalfAwayFromZero)
{
    struct Case { const char *in; int decimals; const char *out; };
    // -0.004 rounds to zero and drops its minus, while -0.005 is a tie and moves out to -0.01. A
    // comma also works as the decimal mark.
    const Case cases[] = {
        {"12345678901234.5678", 4, "12345678901234.5678"},
        {"1234.565", 2, "1234.57"},
        {"-1234.565", 2, "-1234.57"},
        {"-0.004", 2, "0.00"},
        {"-0.005", 2, "-0.01"},
        {"1,5", 2, "1.50"},
        {"+7", 0, "7"},
        {"0.125", 2, "0.13"},
    };
    for (const Case &c : cases) {
        auto m = Money::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(m.has_value()) << c.in;
        EXPECT_EQ(m->toString(c.decimals), QString::fromLatin1(c.out)) << c.in;
    }
    EXPECT_FALSE(Money::parse(QStringLiteral("1.2.3")));
    EXPECT_FALSE(Money::parse(QStringLiteral("")));
    EXPECT_FALSE(Money::parse(QStringLiteral("12a")));
    // With the flag set, the dot separates thousands and the comma marks the decimals.
    EXPECT_EQ(Money::parse(QStringLiteral("1.234,56"), true)->toString(2), QStringLiteral("1234.56"));
}

TEST(Money, ArithmeticIsExact)
{
    Money sum;
    for (int i = 0; i < 10; ++i) sum += *Money::parse(QStringLiteral("0.1"));
    EXPECT_EQ(sum, Money::fromInt(1));
    EXPECT_EQ((Money(150, 2) * Money(3, 0)).toString(2), QStringLiteral("4.50"));
    EXPECT_EQ(Money(1000, 2).dividedBy(Money(3, 0), 2).toString(), QStringLiteral("3.33"));
    // -10.00 / 6 is -1.666..., which rounds to -1.67 at two decimals.
    EXPECT_EQ(Money(-1000, 2).dividedBy(Money(6, 0), 2).toString(), QStringLiteral("-1.67"));
    EXPECT_TRUE(Money(10, 1) == Money(100, 2));
    EXPECT_LT(Money(-1, 2), Money(0, 0));
    // No double holds 1234.565 exactly, yet it must round like the decimal tie.
    EXPECT_EQ(Money::fromDouble(1234.565, 2).toString(), QStringLiteral("1234.57"));
    EXPECT_EQ(Money::fromDouble(-0.004, 2).toString(), QStringLiteral("0.00"));
    EXPECT_EQ(Money::fromDouble(1e9, 2).toString(), QStringLiteral("1000000000.00"));
}
