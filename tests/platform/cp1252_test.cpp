/*
 * Checks that text survives encoding to Windows-1252 and back at one byte per character, and that
 * the euro sign becomes byte 0x80.
 */
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, RoundTripAndReplacement)
{
    const QString text = QStringLiteral("Atenção Município € \u201Caspas\u201D \u2013 ÿ");
    const QByteArray bytes = cp1252::encode(text);
    EXPECT_EQ(bytes.size(), text.size());
    // The search starts from the space before the euro sign, so +1 steps onto its byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.indexOf(" \x80") + 1]), 0x80);
    EXPECT_EQ(cp1252::decode(bytes), text);
    // No Windows-1252 form: one '?' per character, surrogate pairs included.
    EXPECT_EQ(cp1252::encode(QStringLiteral("a\u4E2Db\U0001F600c")), QByteArray("a?b?c"));
}
