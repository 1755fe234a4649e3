/*
 * Holds the program's fixed identity strings and file-name suffixes, and decides whether a
 * crossover preset identifier carries an own origin tag.
 */
#include "tebik/preset/device/identitystrings.h"

namespace Tebik {

const QString applicationName = QStringLiteral("Tarvos");
const QString organisationName = QStringLiteral("Brenholt");
const QString releaseNotesAddress = QStringLiteral("https://brenholt.example/tarvos/release-notes");

// Not read by hasOwnPresetOrigin, which compares with the two tags below; a change here alone
// leaves that test as it was.
const QString ownPresetOriginTag = QStringLiteral("yx");
const QString ownPresetOriginTagPrimary = QStringLiteral("yx");
const QString ownPresetOriginTagSecondary = QStringLiteral("wux");

bool hasOwnPresetOrigin(const QString &presetId)
{
    // With "yx.a.b" the cut at the last dot leaves "yx.a", which matches neither tag, while "yx.a"
    // leaves "yx" and matches.
    const int dot = presetId.lastIndexOf(QLatin1Char('.'));
    const QString origin = dot < 0 ? presetId : presetId.left(dot);
    return origin == ownPresetOriginTagPrimary || origin == ownPresetOriginTagSecondary;
}

const QString dadProjectSuffix = QStringLiteral("tvp");
const QString designerProjectSuffix = QStringLiteral("hmxp");
const QString speakerDefinitionSuffix = QStringLiteral("tvsd");
const QString dspDefinitionSuffix = QStringLiteral("ddd");
const QString powerAmpDefinitionSuffix = QStringLiteral("padd");
const QString customControllerSuffix = QStringLiteral("tvcd");
const QString channelPresetSuffix = QStringLiteral("tvch");
const QString userPresetSuffix = QStringLiteral("tvdp");
const QString rescueSuffix = QStringLiteral("rescue");

} // namespace Tebik
