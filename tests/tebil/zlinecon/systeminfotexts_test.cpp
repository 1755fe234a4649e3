// The system information's runtime and MAC address texts.
#include "tebil/zlinecon/systeminfotexts.h"

#include "tebil/devconfig/devicetexts.h"

#include <gtest/gtest.h>

// Seconds are cut off, not rounded: 59 still gives 0 m and 86399 gives 23 h 59 m. The largest
// 32-bit value, 4294967295, is 1193046 whole hours with 1695 seconds left, hence 28 m. Minutes are
// padded with a space to two places.
TEST(SystemInfoTexts, RuntimesInHoursAndPaddedMinutes)
{
    const struct
    {
        quint64 seconds;
        const char *text;
    } cases[] = {
        {0, "0 h  0 m"},         {59, "0 h  0 m"},       {60, "0 h  1 m"},
        {3600, "1 h  0 m"},      {3725, "1 h  2 m"},     {86399, "23 h 59 m"},
        {360000, "100 h  0 m"},  {0xFFFFFFFFull, "1193046 h 28 m"},
        {0x100000000ull + 3600, "1 h  0 m"}, // only the device's 32 bits count
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZlineCon::runtimeText(c.seconds).toStdString(), c.text) << c.seconds;
}

TEST(SystemInfoTexts, MacAddressAsLowerCaseHexPairsOrADash)
{
    Tebil::MacAddress mac;
    EXPECT_EQ(ZlineCon::macAddressText(mac), "-");
    mac.bytes = {0x00, 0x1A, 0xb2, 0x0c, 0xFF, 0x09};
    EXPECT_EQ(ZlineCon::macAddressText(mac), "-") << "bytes without the valid flag are no address";
    // With the flag set the same bytes count, and 0x00 and 0x09 keep their leading zero.
    mac.valid = true;
    EXPECT_EQ(ZlineCon::macAddressText(mac), "00-1a-b2-0c-ff-09");
}
