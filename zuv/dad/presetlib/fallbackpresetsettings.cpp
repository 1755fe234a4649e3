/*
 * Decides whether a speaker's preset can serve as the basis of a fallback preset, and describes
 * the outcome as HTML. checkFallbackReadiness() collects the decoded beamsteering settings, the
 * source curve name and the first obstacle found. fallbackSettingsOverviewHtml() turns that result
 * into either a reason or a summary of the settings, so the check has to run first, with the same
 * listeners model. The stage texts are independent of both.
 */
#include "zuv/dad/presetlib/fallbackpresetsettings.h"

#include "zuv/dad/beamsteeringnames.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/util/htmllist.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace Zuv::Dad {

namespace {

// The texts belong to the dialog that shows them.
QString fallbackTr(const char *text)
{
    return QCoreApplication::translate("Zuv::Dad::FallbackPresetCreationDialog", text);
}

// Null if there is no model or the id is no longer in it; callers treat both as a missing area.
Tebil::ListenerObject *fallbackListenerOf(Tebil::ListenerObjectsModel *listeners, qint32 id)
{
    if (!listeners)
        return nullptr;
    const int row = listeners->rowOfId(id);
    return row < 0 ? nullptr : listeners->listenerObjectAt(row);
}

// Returns -1 when the entry is absent or not a number. A value stored in another type is
// converted: the text "2" gives 2, while "abc" gives -1.
int fallbackAlgorithmId(const Tebik::DPreset &preset)
{
    static const Tebik::TIAddr address = Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-id"));
    if (!preset.contains(address))
        return -1;
    const QVariant value = preset.value(address);
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    const int converted = value.toInt(&ok);
    return ok ? converted : -1;
}

// Joins the names of the areas of one type, such as "Stage, Balcony". Areas whose listener no
// longer exists are left out, and "None" is returned if nothing remains. Names are escaped here
// because the result goes into HTML.
QString fallbackAreaNames(const Tebil::Mom::BeamBlob &blob, Tebil::Mom::AreaType type,
                          Tebil::ListenerObjectsModel *listeners)
{
    QStringList names;
    for (const auto &[id, area] : blob.areas) {
        if (area.type != type)
            continue;
        if (Tebil::ListenerObject *listener = fallbackListenerOf(listeners, id))
            names.append(listener->valueAt(2).toString().toHtmlEscaped());
    }
    return names.isEmpty() ? fallbackTr("None") : names.join(QStringLiteral(", "));
}

// The filter names are proper names and stay untranslated; only the fallback text is looked up.
QString fallbackFilterCharName(int characteristic)
{
    switch (characteristic) {
    case 0:
        return QStringLiteral("Critical");
    case 1:
        return QStringLiteral("Bessel");
    case 2:
        return QStringLiteral("Butterworth");
    case 3:
        return QStringLiteral("Linkwitz-Riley");
    default:
        return fallbackTr("Unknown");
    }
}

QString fallbackCutOffLine(const char *text, double frequency, int characteristic, int order)
{
    // All three values go into one arg() call, so a percent sign in an inserted text is not taken
    // for a placeholder. The slope is 6 dB per octave and order: 80 Hz, characteristic 2 and order
    // 4 give "80.0 Hz, Butterworth, 24 dB/Oct".
    return fallbackTr(text)
        .arg(QString::number(frequency, 'f', 1), fallbackFilterCharName(characteristic),
             fallbackTr("%1 dB/Oct").arg(6 * order));
}

} // namespace

// The tests run from the general to the specific and the first failing one sets the readiness, so
// their order decides which reason the user sees. Without a speaker, a preset or a decodable blob,
// the readiness keeps its initial value.
FallbackReadinessCheck checkFallbackReadiness(Tebil::BeamLoudspeakerSystemObject *speaker,
                                              const Tebik::DPreset *preset,
                                              Tebil::ListenerObjectsModel *listeners)
{
    FallbackReadinessCheck check;
    if (!speaker || !preset)
        return check;
    // The decoded settings stay in the result even if a later test fails, so a filled blob alone
    // does not mean Ready.
    check.blob = Tebil::Mom::BeamBlob::fromPreset(*preset);
    if (!check.blob)
        return check;
    if (fallbackAlgorithmId(*preset) == Tebil::Mom::BeamBlob::AlgorithmIdOff) {
        check.readiness = FallbackReadinessCheck::BeamsteeringOff;
        return check;
    }
    Tebil::AutoEqObject *autoEq = speaker->autoEqObject();
    if (!autoEq) {
        check.readiness = FallbackReadinessCheck::NoSubsystem;
        return check;
    }
    Tebil::ListenerObject *source = autoEq->listenerObject();
    if (!source) {
        check.readiness = FallbackReadinessCheck::NoSourceCurve;
        return check;
    }
    check.sourceCurveName = source->valueAt(2).toString();
    // Set ahead of the remaining tests, so each return below reports it unless the hash comparison
    // succeeds.
    check.readiness = FallbackReadinessCheck::AreasMissing;
    if (!listeners)
        return check;
    for (const auto &[id, area] : check.blob->areas) {
        // Ignored areas may be missing from the scenario; any other area needs its listener.
        if (area.type != Tebil::Mom::AreaType::Ignore && !fallbackListenerOf(listeners, id))
            return check;
    }
    const QByteArray hash = Tebil::BeamLoudspeakerSystemObject::scenarioHash(*speaker, check.blob->areas, *listeners);
    // The hash is computed from the speaker, the areas and the listeners as they are now. Ready
    // requires it to equal the one stored in the preset, so areas that all exist are not enough.
    if (hash == check.blob->scenario_hash)
        check.readiness = FallbackReadinessCheck::Ready;
    return check;
}

// Any readiness other than Ready ends in a single message. Only Ready goes on to the two lists,
// one for beamsteering and one for Auto EQ.
QString fallbackSettingsOverviewHtml(const FallbackReadinessCheck &check, const Tebik::AutoEqConfig &autoEq,
                                     Tebil::ListenerObjectsModel *listeners)
{
    switch (check.readiness) {
    case FallbackReadinessCheck::Ready:
        break;
    case FallbackReadinessCheck::SettingsUnreadable:
        return fallbackTr("<h3>NOT READY:</h3><p>Beamsteering settings cannot be read</p>");
    case FallbackReadinessCheck::BeamsteeringOff:
        return fallbackTr("<h3>NOT READY:</h3><p>Beamsteering is off</p>");
    case FallbackReadinessCheck::NoSubsystem:
        return fallbackTr("<h3>NOT READY:</h3><p>Speaker has no associated Subsystem</p>");
    case FallbackReadinessCheck::NoSourceCurve:
        return fallbackTr("<h3>NOT READY:</h3><p>No Auto EQ source curve configured</p>");
    case FallbackReadinessCheck::AreasMissing:
        return fallbackTr("<h3>NOT READY:</h3><p>Preset beamsteering settings reference areas which are missing "
                          "in the current scenario</p>");
    }
    // The result is a plain struct that a caller can fill in itself, so the blob is tested again
    // before it is dereferenced.
    if (!check.blob)
        return fallbackTr("<h3>NOT READY:</h3><p>Beamsteering settings cannot be read</p>");
    const Tebil::Mom::BeamBlob &blob = *check.blob;

    QStringList beam;
    beam << fallbackTr("Sound Areas: %1").arg(fallbackAreaNames(blob, Tebil::Mom::AreaType::Sound, listeners))
         << fallbackTr("Silent Areas: %1").arg(fallbackAreaNames(blob, Tebil::Mom::AreaType::Silence, listeners))
         << fallbackTr("Virtual Silent Areas: %1")
                .arg(virtualAreasText(blob.virtual_areas.mute_ceiling, blob.virtual_areas.mute_floor,
                                      blob.virtual_areas.mute_wall))
         << fallbackTr("Algorithm: %1").arg(algorithmName(blob.quality))
         << fallbackTr("SPL Distribution: %1").arg(levelDecayName(blob.spl_distribution));
    // A contrast of -1 means that there is no priority to show, and the line is dropped.
    if (blob.contrast != -1)
        beam << fallbackTr("Priority: %1").arg(priorityText(blob.contrast));

    QStringList eq;
    // The check holds the curve name as entered; it is escaped only here, where it enters the
    // HTML.
    eq << fallbackTr("Source Curve: %1").arg(check.sourceCurveName.toHtmlEscaped())
       << fallbackCutOffLine("Highpass: %1 Hz, %2, %3", autoEq.lowCutOffFreq, autoEq.lowCutOffFilterChar,
                             autoEq.lowCutOffOrder)
       << fallbackCutOffLine("Lowpass: %1 Hz, %2, %3", autoEq.highCutOffFreq, autoEq.highCutOffFilterChar,
                             autoEq.highCutOffOrder);
    // The absolute value lets falling slopes through: -3 is shown as "-3.0 dB/Oct", while 0.005
    // counts as flat and adds no line.
    if (std::abs(autoEq.slopeDbOctave) > 0.01)
        eq << fallbackTr("Target Curve Slope: %1 dB/Oct").arg(QString::number(autoEq.slopeDbOctave, 'f', 1));

    return QStringList{QStringLiteral("<h3>") + fallbackTr("Beamsteering Settings") + QStringLiteral("</h3>"),
                       Tebik::htmlList(beam),
                       QStringLiteral("<h3>") + fallbackTr("Auto EQ Settings") + QStringLiteral("</h3>"),
                       Tebik::htmlList(eq)}
        .join(QLatin1Char('\n'));
}

// Stages count from 0 to 3, where 3 means finished; any other number gets a fixed, untranslated
// text.
QString fallbackStageText(int stage)
{
    switch (stage) {
    case 0:
        return fallbackTr("Preparing simulation...");
    case 1:
        return fallbackTr("Optimizing beamsteering...");
    case 2:
        return fallbackTr("Computing Auto EQ...");
    case 3:
        return fallbackTr("Done");
    default:
        return QStringLiteral("Unknown stage");
    }
}

} // namespace Zuv::Dad
