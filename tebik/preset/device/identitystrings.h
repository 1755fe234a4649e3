#pragma once

#include <QString>

namespace Tebik {

extern const QString applicationName;
extern const QString organisationName;
//! The maker's change-log web page.
extern const QString releaseNotesAddress;

//! Origin tag of the maker's own crossover presets (identifier before the last ".").
extern const QString ownPresetOriginTag;
//! Both origin tags that count as own in the crossover preset origin filter.
extern const QString ownPresetOriginTagPrimary;
extern const QString ownPresetOriginTagSecondary;

//! Whether a crossover preset identifier has one of the own origin tags: the
//! part before its last "." (the whole identifier without ".") equals one of them.
bool hasOwnPresetOrigin(const QString &presetId);

// File-name suffixes, without the leading dot.
extern const QString dadProjectSuffix;
extern const QString designerProjectSuffix;
extern const QString speakerDefinitionSuffix;
extern const QString dspDefinitionSuffix;
extern const QString powerAmpDefinitionSuffix;
extern const QString customControllerSuffix;
extern const QString channelPresetSuffix;
extern const QString userPresetSuffix;
extern const QString rescueSuffix;

} // namespace Tebik
