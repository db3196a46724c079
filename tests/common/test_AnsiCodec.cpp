/*
 * Checks the ANSI conversion both ways: bytes 1 to 255 survive a round trip, and Greek Ἀ becomes a
 * question mark.
 */
#include "common/uAnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, RoundTripsEveryByteAndMapsTheWindowsRange)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(ansi::toAnsi(ansi::fromAnsi(all)), all);

    EXPECT_EQ(ansi::fromAnsi(QByteArray("\x80\x96\xE9", 3)), QString::fromUtf8("€–é"));
    EXPECT_EQ(ansi::toAnsi(QString::fromUtf8("Ἀ€")), QByteArray("?\x80"));
}
