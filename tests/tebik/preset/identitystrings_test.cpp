/*
 * Fixes the values of the identity constants and checks which preset ids hasOwnPresetOrigin
 * accepts as own. A changed suffix or name fails here.
 */
#include "tebik/preset/device/identitystrings.h"

#include "testutil.h"

namespace {

TEST(ConstantsIdentity, NamesAndSuffixes)
{
    EXPECT_EQ(Tebik::applicationName, "Tarvos");
    EXPECT_EQ(Tebik::organisationName, "Brenholt");
    EXPECT_TRUE(Tebik::releaseNotesAddress.startsWith("https://"));
    // Compared as a whole list, so the order here has to match the expected literals below.
    const QStringList suffixes{Tebik::dadProjectSuffix,     Tebik::designerProjectSuffix,
                               Tebik::speakerDefinitionSuffix, Tebik::dspDefinitionSuffix,
                               Tebik::powerAmpDefinitionSuffix, Tebik::customControllerSuffix,
                               Tebik::channelPresetSuffix,   Tebik::userPresetSuffix,
                               Tebik::rescueSuffix};
    EXPECT_EQ(suffixes, (QStringList{"tvp", "hmxp", "tvsd", "ddd", "padd", "tvcd", "tvch", "tvdp", "rescue"}));
    EXPECT_EQ(QStringLiteral("Custom Controller (*.%1)").arg(Tebik::customControllerSuffix),
              "Custom Controller (*.tvcd)");
}

TEST(ConstantsIdentity, OwnPresetOrigins)
{
    EXPECT_EQ(Tebik::ownPresetOriginTag, "yx");
    const struct
    {
        const char *id;
        bool own;
    } cases[] = {
        {"wux.line12", true}, {"yx.sub", true}, {"yx", true},       {"wux", true},
        {"wuxa", false},       {"ab.yx", false}, {"Yx.sub", false},  {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tebik::hasOwnPresetOrigin(QLatin1String(c.id)), c.own) << c.id;
}

} // namespace
