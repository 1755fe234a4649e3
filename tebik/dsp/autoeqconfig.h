#pragma once

#include "tebik/preset/biquadparam.h"
#include "tebik/preset/treeitemhelpers.h"

#include <QList>

namespace Tebik {

/*!
 * Parameters of an automatic-EQ target: cut-off filters, a slope through
 * 0 dB at 1 kHz and EQ bands. Characteristics are those of IirFilter
 * (0 Critical, 1 Bessel, 2 Butterworth, 3 Linkwitz-Riley).
 */
struct AutoEqConfig
{
    int lowCutOffFilterChar = 2;
    double lowCutOffFreq = 20.0;
    int lowCutOffOrder = 2;
    int highCutOffFilterChar = 2;
    double highCutOffFreq = 20000.0;
    int highCutOffOrder = 2;
    double slopeDbOctave = 0.0;
    QList<EqBand> biquads;
};

} // namespace Tebik
