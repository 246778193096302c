/*
 * Checks how report cells become text with a dot between thousands and a comma before the
 * decimals. Each table row goes through formatNumber twice, as Money and as double, and both must
 * give the same text. A second test covers displayText, whose output depends on the type held in
 * the QVariant, and the conversion by toMoney.
 */
#include "platform/report/number_format.h"
#include "platform/report/rows.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *value;   // read exactly as Money, and as the double a floating-point column would hold
    const char *format;
    const char *expected;
};

// The part after the semicolon is the form for negatives; without one, a minus is put in front.
// The sign is settled after rounding, so -0.004 prints 0,00. The % is only appended: 12.345 gives
// 12,35%, not 1234,50%.
const Case kCases[] = {
    {"0", "#,0.00;-#,0.00", "0,00"},
    {"-0.004", "#,0.00;-#,0.00", "0,00"},
    {"-0.005", "#,0.00;-#,0.00", "-0,01"},
    {"1234.565", "#,0.00;-#,0.00", "1.234,57"},
    {"-1234.5", "#,0.00;-#,0.00", "-1.234,50"},
    {"1000000000", "#,0.00;-#,0.00", "1.000.000.000,00"},
    {"999.995", "#,0.00;-#,0.00", "1.000,00"},
    {"1234.565", "0.00;-0.00", "1234,57"},
    {"-1234.5", "0.00;-0.00", "-1234,50"},
    {"-1234.5", "#,0.00", "-1.234,50"},
    {"0.3", "#,0.00", "0,30"},
    {"12.345", "0.00%", "12,35%"},
    {"-0.004", "0.00%", "0,00%"},
    {"100", "0.00%", "100,00%"},
};

TEST(ReportNumberFormat, FormatsExactAndFloatingValuesAlike)
{
    for (const Case &c : kCases) {
        const QString text = QString::fromLatin1(c.value);
        const auto exact = Money::parse(text);
        ASSERT_TRUE(exact.has_value()) << c.value;
        EXPECT_EQ(rpt::formatNumber(*exact, QString::fromLatin1(c.format)).toStdString(), c.expected)
            << "Money " << c.value << " with " << c.format;
        EXPECT_EQ(rpt::formatNumber(text.toDouble(), QString::fromLatin1(c.format)).toStdString(), c.expected)
            << "double " << c.value << " with " << c.format;
    }
}

TEST(ReportNumberFormat, CellValuesBecomeReportText)
{
    EXPECT_EQ(rpt::displayText(rpt::money(Money(-150, 2)), "#,0.00;-#,0.00"), "-1,50");
    EXPECT_EQ(rpt::displayText(QVariant(2500), "#,0.00"), "2.500,00");
    EXPECT_EQ(rpt::displayText(QVariant(QDate(2024, 3, 9)), QString()), "09/03/2024");
    EXPECT_EQ(rpt::displayText(QVariant(), "#,0.00"), "");
    EXPECT_EQ(rpt::displayText(QVariant(QStringLiteral("  IPTU ")), QString()), "  IPTU ");
    // As doubles, 0.1 + 0.2 is slightly more than 0.3; toMoney must drop that excess.
    ASSERT_TRUE(rpt::toMoney(QVariant(0.1 + 0.2)).has_value());
    EXPECT_EQ(*rpt::toMoney(QVariant(0.1 + 0.2)), Money(3, 1));
}

} // namespace
