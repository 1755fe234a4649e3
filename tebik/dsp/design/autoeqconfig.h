#pragma once

#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include <QList>

namespace Tebik {

/*!
 * Parameters of an automatic EQ: the target's cut-off filters, a slope
 * through 0 dB at 1 kHz and EQ bands, and how the model curve is formed
 * from the response (smoothing, largest boost). Characteristics are those of
 * IirFilter (0 Critical, 1 Bessel, 2 Butterworth, 3 Linkwitz-Riley). The set
 * checks no range; isValidFilterOrder judges the cut-offs.
 */
struct AutoEqConfig
{
    int lowCutOffFilterChar = 2;
    double lowCutOffFreq = 100.0;
    int lowCutOffOrder = 4;
    int highCutOffFilterChar = 2;
    double highCutOffFreq = 20000.0;
    int highCutOffOrder = 4;
    double slopeDbOctave = 0.0;
    //! N of the 1/N-octave smoothing of the response.
    double logSmoothBWOctFraction = 3.0;
    double maxBoost_dB = 20.0;
    //! FIR length carried in parameter files only.
    int nTaps = 1024;
    QList<EqBand> biquads;
};

} // namespace Tebik
