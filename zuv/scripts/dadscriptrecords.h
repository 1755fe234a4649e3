#pragma once
// The parameter sets of scripted array-designer runs: the speaker-group
// definition of the auto-splay runs, the preset-library definition with its
// beam-steering preset records, the inversion set; and the lookups that turn
// their ids and names into library parts and listener areas.

#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include "tebik/preset/util/jsonjp.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Tebil {
class ListenerAreaObject;
class SpeakerLibrary;
} // namespace Tebil

namespace Zuv {

//! The automatic-EQ settings of a speaker-group definition.
struct SpeakerGroupAutoEq
{
    double lfLimit = 0.0;
    double hfLimit = 0.0;
    int lfOrder = 0;
    int hfOrder = 0;
    int nBiquads = 0;
    bool shortenArea = true;
};

//! One run of script type 0: a speaker system, the heights and audiences to compute, auto-splay and auto-EQ settings.
struct SpeakerGroupDef
{
    QString name;
    QString systemId;
    QStringList componentIds;
    QList<double> deltaZs;
    QList<QPair<double, double>> audiences;
    SpeakerGroupAutoEq autoEq;
    double thetaMin = 0.0;
    double thetaMax = 0.0;
    bool fixToPinpoints = false;
    bool prefilterGeom = false;
    double pfGeomThreshold = 20.0;
    int pfGeomNScoresMin = 1000;
    int pfGeomNScoresMax = 10000;
    double loudnessWeight = 10.0;
    bool prefilterOctaves = false;
    double soundAreaSpacingDist = 0.0;
};

//! One beam-steering preset to compute: its name, areas and optimiser choices.
struct BeamPresetDef
{
    QString name;
    QStringList soundAreas;
    QStringList silentAreas;
    //! SPL distribution code.
    int distribution = 0;
    //! Algorithm preset of the beam-steering window.
    int quality = 0;
    //! 0 .. 4.
    int contrast = 0;
};

//! One run of script type 1: a project and the beam-steering presets to compute for it.
struct PresetLibDef
{
    QString fnam;
    QList<BeamPresetDef> presets;
};

//! One run of script type 2: a project whose presets get inverted copies.
struct InvertDef
{
    QString fnam;
    int nChansInvert = 0;
};

//! Reads a speaker-group definition; throws the typed JSON access's errors at the first bad key.
SpeakerGroupDef parseSpeakerGroupDef(const Tebik::JsonObjectJP &json);
//! Reads a preset-library definition with every preset record; throws at the first problem.
PresetLibDef parsePresetLibDef(const Tebik::JsonObjectJP &json);
/*!
 * Reads one preset record: "mom" first, so a wrong quality is reported
 * before a missing name. Throws Tebik::Exception "Unknown distribution:...",
 * "Unknown quality:...", "Illegal contrast (must be 0..4)" and "<name> must
 * have at least 1 sound area".
 */
BeamPresetDef parseBeamPresetDef(const Tebik::JsonObjectJP &json);
InvertDef parseInvertDef(const Tebik::JsonObjectJP &json);

//! The distribution code of a script text ("equal", "slope_1dB" ...); -1 for none.
int scriptDistributionCode(const QString &text);
//! The quality preset of a script text ("quick", "high" ...); -1 for none.
int scriptQualityCode(const QString &text);

/*!
 * One configuration record per id: the library's component of that id, or
 * else its frame (the library's default frame header for an id it lacks).
 */
QList<Tebil::RiggingSummary::Component> resolveComponents(const QStringList &ids,
                                                          const Tebil::SpeakerLibrary &library);

//! For each name the first area of that exact name, or null.
QList<Tebil::ListenerAreaObject *> resolveAreasByName(const QStringList &names,
                                                      const QList<Tebil::ListenerAreaObject *> &areas);

} // namespace Zuv
