/*
 * Keeps one band selection and one pair of level limits for several views and emits a signal only
 * when a value really changes. That early return matters: a view answers splLimitsChanged by
 * setting its own axis adjuster, which reports back here.
 */
#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"

#include "tebil/scenario/beam/beamblob.h"

#include "tebik/preset/signal/din.h"

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

// Zero is never fuzzy-equal to a non-zero value, so a limit moved off 0 always counts.
bool sharedViewFuzzyEqual(double a, double b)
{
    // Relative test: -30 and -30.00000000001 differ by 1e-11, scaled to 10, which is below 30, so
    // they count as equal.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

BeamsteeringSharedViewState::BeamsteeringSharedViewState(QObject *parent)
    : QObject(parent)
{
}

QList<double> BeamsteeringSharedViewState::bandFrequencies() const
{
    return Tebik::Din::bandGridFrequencies(mBandType, mBandIndex);
}

void BeamsteeringSharedViewState::setBandIndex(int index)
{
    if (index == mBandIndex)
        return;
    mBandIndex = index;
    Q_EMIT bandSelectionChanged();
}

void BeamsteeringSharedViewState::setBandType(int type)
{
    if (type == mBandType)
        return;
    // Read before mBandType changes, since the old index has meaning only with the old type.
    const double centre = Tebik::Din::centerFrequency(mBandType, mBandIndex);
    const int count = Tebik::Din::bandCount(type);
    int i = 1;
    // With centres 100, 200 and 400 and an old centre of 250, the loop stops at i = 2 and index 1
    // is taken. Starting at 1 keeps the result at 0 or above.
    while (i < count && Tebik::Din::centerFrequency(type, i) <= centre)
        ++i;
    mBandType = type;
    mBandIndex = i - 1;
    Q_EMIT bandSelectionChanged();
}

void BeamsteeringSharedViewState::setSplLimits(double lo, double hi)
{
    if (sharedViewFuzzyEqual(lo, mSplLimits.minValue()) && sharedViewFuzzyEqual(hi, mSplLimits.maxValue()))
        return;
    mSplLimits = QwtInterval(lo, hi);
    Q_EMIT splLimitsChanged(lo, hi);
}

int areaRolePlotCode(int role)
{
    switch (role) {
    case int(Tebil::Mom::AreaType::Sound):
        return 1;
    case int(Tebil::Mom::AreaType::Silence):
        return 2;
    default:
        return 3;
    }
}

} // namespace Dad
} // namespace Zuv
