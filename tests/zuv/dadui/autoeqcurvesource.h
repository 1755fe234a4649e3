#pragma once
// Curves for automatic EQs computed when the test says so: a stand-in for
// the simulation that keeps every request pending until finished.

#include "tebil/scenario/scenariosimulation.h"

#include <QFutureInterface>
#include <QList>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace AutoEqTest {

//! Curves the test hands out when the automatic EQ asks for them.
class CurveSource : public Tebil::ScenarioSimulation
{
public:
    QFuture<Tebil::Dad::AutoEqCurves> computeAutoEqCurves(Tebil::AutoEqObject *object) override
    {
        requests.append(object);
        QFutureInterface<Tebil::Dad::AutoEqCurves> computation;
        computation.reportStarted();
        pending.append(computation);
        return computation.future();
    }
    QList<const Tebil::LoudspeakerSystemObject *> conflictingSpeakers() const override { return {}; }
    QFuture<Tebil::Dad::BroadbandResponse> broadbandResponse(const QVector3D &) override { return {}; }

    //! Finishes every pending computation with the curves.
    void finishAll(const Tebil::Dad::AutoEqCurves &curves)
    {
        for (QFutureInterface<Tebil::Dad::AutoEqCurves> &computation : pending) {
            computation.reportResult(curves);
            computation.reportFinished();
        }
        pending.clear();
    }

    QList<QFutureInterface<Tebil::Dad::AutoEqCurves>> pending;
    //! Who asked, in order.
    QList<Tebil::AutoEqObject *> requests;
};

//! A response with a 6 dB dip around 1 kHz and a model curve that lifts it.
inline Tebil::Dad::AutoEqCurves dipCurves(int bins = 8193)
{
    Tebil::Dad::AutoEqCurves curves;
    for (int k = 0; k < bins; ++k) {
        const double f = std::max(k * 24000.0 / 8192.0, 1.0);
        const double x = std::log2(f / 1000.0);
        const double dipDb = -6.0 * std::exp(-x * x);
        curves.relativeResponse.append(std::pow(10.0, dipDb / 20.0));
        curves.modelCurve.append(std::pow(10.0, -dipDb / 20.0));
    }
    return curves;
}

} // namespace AutoEqTest
