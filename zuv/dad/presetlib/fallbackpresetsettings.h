#pragma once

#include "tebil/scenario/beam/beamblob.h"

#include <QString>

#include <optional>

namespace Tebik {
class DPreset;
struct AutoEqConfig;
} // namespace Tebik

namespace Tebil {
class BeamLoudspeakerSystemObject;
class ListenerObjectsModel;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Whether the beam-steering settings of a beam preset can be computed again
 * for the failure modes of its system: the blob reads, beam steering is on,
 * the system has an automatic EQ with a source curve, and the scenario's
 * areas are still those the blob was computed for.
 */
struct FallbackReadinessCheck
{
    enum Readiness {
        Ready = 0,
        SettingsUnreadable = 1,
        BeamsteeringOff = 2,
        NoSubsystem = 3,
        NoSourceCurve = 4,
        AreasMissing = 5,
    };

    Readiness readiness = SettingsUnreadable;
    //! Present in every outcome except SettingsUnreadable.
    std::optional<Tebil::Mom::BeamBlob> blob;
    //! The automatic EQ's listener object name; empty unless the check got that far.
    QString sourceCurveName;
};

//! The first test that fails decides; a null preset or speaker reads as unreadable settings.
FallbackReadinessCheck checkFallbackReadiness(Tebil::BeamLoudspeakerSystemObject *speaker,
                                              const Tebik::DPreset *preset,
                                              Tebil::ListenerObjectsModel *listeners);

/*!
 * The HTML summary of what fallback presets will be computed with, or the
 * NOT READY text of the check. Names from the scenario are escaped.
 */
QString fallbackSettingsOverviewHtml(const FallbackReadinessCheck &check, const Tebik::AutoEqConfig &autoEq,
                                     Tebil::ListenerObjectsModel *listeners);

//! The generator's stage as the progress text shows it.
QString fallbackStageText(int stage);

} // namespace Zuv::Dad
