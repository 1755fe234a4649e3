/*
 * Turns the numeric codes and flags of beam-steering settings into display texts. The functions
 * keep no state and can be called in any order. Texts marked with QT_TRANSLATE_NOOP go through
 * beamsteeringTr, which looks them up at the moment of the call, so a string kept by a caller does
 * not follow a later change of language. Values without a name of their own still yield a text, so
 * callers need no range check first.
 */
#include "zuv/dad/beamsteeringnames.h"

#include <QCoreApplication>
#include <QStringList>

namespace Zuv {
namespace Dad {

namespace {

// Must stay equal to the context literal in the QT_TRANSLATE_NOOP calls below: those only mark a
// text for extraction, while the lookup uses this constant. If the two differ, the source text is
// returned untranslated.
const char *const BeamsteeringNamesContext = "Zuv::Dad::BeamsteeringDialog";

QString beamsteeringTr(const char *text)
{
    return QCoreApplication::translate(BeamsteeringNamesContext, text);
}

} // namespace

QString algorithmName(int code)
{
    // Names returned as a plain QStringLiteral bypass translation and read the same in every
    // language.
    switch (code) {
    case 0:
        return QStringLiteral("OLD: Quick");
    case 1:
        return QStringLiteral("OLD: Medium");
    case 2:
        return QStringLiteral("OLD: Best");
    case 3:
        return QStringLiteral("Custom...");
    case 4:
        return QStringLiteral("OLD: Split Beam");
    case 5:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Special: Split Beam (~10 mins)"));
    case 6:
        return beamsteeringTr(
            QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Special: Enforce Symmetry (~10 mins)"));
    case 7:
        return QStringLiteral("Experimental: Retries (~10 mins)");
    case 8:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "3 Stage Optimization (~1 h)"));
    case 9:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "2 Stage Optimization (~1 min)"));
    case 10:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "MOM 2D: Basic (~10 mins)"));
    case 11:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "MOM 2D: Serious (~1 h)"));
    default:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Unknown"));
    }
}

QString levelDecayName(int code)
{
    // The codes are not ordered by steepness: 0 is -3 dB, 1 is constant and 2 is -1 dB, so they
    // must not be compared as amounts.
    switch (code) {
    case 0:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "-3dB per distance doubling"));
    case 1:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Constant"));
    case 2:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "-1dB per distance doubling"));
    case 3:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "-2dB per distance doubling"));
    case 4:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "-4dB per distance doubling"));
    case 5:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "-5dB per distance doubling"));
    case 6:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "-6dB per distance doubling"));
    default:
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Unknown"));
    }
}

QString priorityText(int priority)
{
    if (priority <= 0)
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "100% SPL"));
    if (priority >= 4)
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "100% contrast"));
    // Only 1 to 3 get here: 1 gives "25% contrast, 75% SPL", 3 gives 75 and 25. A translation may
    // swap the markers, but %1 stays the contrast.
    return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "%1% contrast, %2% SPL"))
        .arg(25 * priority)
        .arg(100 - 25 * priority);
}

QString virtualAreasText(bool ceiling, bool floor, bool wall)
{
    QStringList words;
    if (ceiling)
        words << beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Ceiling"));
    if (floor)
        words << beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Floor"));
    if (wall)
        words << beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "Wall"));
    if (words.isEmpty())
        return beamsteeringTr(QT_TRANSLATE_NOOP("Zuv::Dad::BeamsteeringDialog", "None"));
    return words.join(QStringLiteral(", "));
}

} // namespace Dad
} // namespace Zuv
