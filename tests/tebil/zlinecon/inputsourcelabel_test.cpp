// The input button's text of a channel tab for every input type and both
// device-wide fallback switches.
#include "tebil/zlinecon/inputsourcelabel.h"

#include <gtest/gtest.h>

using ZlineCon::inputSourceLabel;

// Analog types ignore both switches. A digital type can fall back to the analog input of the same
// number, so the AES switch alone changes nothing for it. A network type goes to digital first and
// then to analog, and a step that is switched off is left out: type 12 with only analog on goes
// from N3 straight to A3. A type without a name shows its number in hexadecimal, as 17 gives 0x11.
TEST(InputSourceLabel, EveryTypeWithItsFallbackChain)
{
    const QString arrow = QString(QChar(0x2192));
    const struct
    {
        int type;
        bool analog;
        bool aes;
        QString label;
    } cases[] = {
        {3, true, true, "A1"},
        {4, false, false, "A2"},
        {5, true, false, "A1+2"},
        {20, false, false, "A3"},
        {21, false, true, "A4"},
        {22, true, true, "A3+4"},
        {7, false, false, "D1"},
        {7, true, false, "D1 (" + arrow + " A1)"},
        {8, true, true, "D2 (" + arrow + " A2)"},
        {9, false, true, "D1+2"},
        {9, true, false, "D1+2 (" + arrow + " A1+2)"},
        {23, true, false, "D3 (" + arrow + " A3)"},
        {24, false, false, "D4"},
        {25, true, true, "D3+4 (" + arrow + " A3+4)"},
        {10, true, true, "N1 (" + arrow + " D1 " + arrow + " A1)"},
        {10, false, false, "N1"},
        {11, false, true, "N2 (" + arrow + " D2)"},
        {12, true, false, "N3 (" + arrow + " A3)"},
        {13, false, false, "N4"},
        {14, false, true, "N1+2 (" + arrow + " D1+2)"},
        {15, true, true, "N3+4 (" + arrow + " D3+4 " + arrow + " A3+4)"},
        {16, false, false, "Select Input"},
        {16, true, true, "Select Input"},
        {0, true, true, "? (0x00)"},
        {6, false, false, "? (0x06)"},
        {17, false, false, "? (0x11)"},
        {39, true, false, "? (0x27)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inputSourceLabel(c.type, c.analog, c.aes), c.label) << c.type << c.analog << c.aes;
}

// The suffix takes just the number part of a label and starts with a space, so it can be appended
// directly to a name such as "N2".
TEST(InputSourceLabel, NetworkSuffixOnItsOwn)
{
    EXPECT_EQ(ZlineCon::networkFallbackSuffix("3+4", false, false), "");
    EXPECT_EQ(ZlineCon::networkFallbackSuffix("2", true, false), QString::fromUtf8(" (\u2192 A2)"));
}
