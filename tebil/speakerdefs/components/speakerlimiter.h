#pragma once

#include <QList>

#include <memory>

namespace Tebik {
class BiquadFilter;
}

namespace Tebil {

/*!
 * A limiter of a definition ("limiters"), shared by the DSP channels that
 * name it. Values are kept as the definition gives them; the code that
 * applies a limiter decides on their units.
 */
struct SpeakerLimiter
{
    struct Band
    {
        double powerThreshold = 0.0;
        QList<std::shared_ptr<Tebik::BiquadFilter>> filters;
    };
    struct RmsBand
    {
        double powerThreshold = 0.0;
        double timeConstant = 0.0;
        double releaseRate = 0.0;
        QList<std::shared_ptr<Tebik::BiquadFilter>> filters;
    };

    double ampMaxPower = 0.0;
    double speakerImpedance = 0.0;
    QList<Band> bands;
    QList<RmsBand> rmsBands;
};

} // namespace Tebil
