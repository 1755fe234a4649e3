/*
 * Checks that names come back one per given index, in the given order and with repeats kept, so
 * {3, 0, 4, 3} has Out 2 at both ends, and that no indices give no names.
 */
#include "tebil/devpresets/outputnames.h"

#include "tebil/devpresets/outputlayout.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;

TEST_F(DevPresets, OutputNamesFollowTheGivenIndices)
{
    auto p = preset(6500);
    shapeOutputs(*p, "vvppv");
    const Tebil::OutputLayout layout(*p);
    EXPECT_EQ(Tebil::outputNames({3, 0, 4, 3}, layout),
              (QStringList{QStringLiteral("Out 2"), QStringLiteral("Virtual LF 2"), QStringLiteral("Virtual HF 1"),
                           QStringLiteral("Out 2")}));
    EXPECT_TRUE(Tebil::outputNames({}, layout).isEmpty());
}
