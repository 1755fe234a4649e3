#include "zuv/dad/autoeq/autoeqapplysteps.h"

#include "tebil/scenario/scenariosimulation.h"

#include "tebik/dsp/design/firdesign.h"
#include "tebik/dsp/filters/firfilter.h"

#include <QDebug>

#include <cmath>
#include <vector>

namespace Zuv {
namespace Dad {

FirsByTapCount designModelCurveFirs(const Tebil::Dad::AutoEqCurves &curves, const QList<int> &tapCounts)
{
    FirsByTapCount firs;
    const std::vector<double> magnitudes(curves.modelCurve.cbegin(), curves.modelCurve.cend());
    const Tebik::SamplingMetaData curveGrid(curves.grid.sampleRate, curves.grid.points, curves.grid.angularStep, 0.0);
    const Tebik::SamplingMetaData firGrid(48000.0, 8193);
    for (int taps : tapCounts) {
        if (firs.count(taps))
            continue;
        try {
            firs[taps] = taps >= 1 ? Tebik::designMinimumPhaseFir(magnitudes, curveGrid, unsigned(taps), firGrid)
                                   : nullptr;
        } catch (const std::exception &e) {
            qDebug().noquote() << "No FIR of" << taps << "taps:" << e.what();
            firs[taps] = nullptr;
        }
    }
    return firs;
}

Tebik::FirFilter *smallestDesignedFir(const FirsByTapCount &firs, int *taps)
{
    for (const auto &entry : firs) {
        if (entry.first >= 1 && entry.second) {
            if (taps)
                *taps = entry.first;
            return entry.second.get();
        }
    }
    return nullptr;
}

void eqResultCurve(const Tebil::Dad::AutoEqCurves &curves, const Tebik::Filter &eq, QVector<double> &frequencies,
                   QVector<double> &levels)
{
    const int bins = int(std::min<qint64>(qint64(curves.grid.points), curves.relativeResponse.size()));
    frequencies.resize(bins);
    levels.resize(bins);
    for (int i = 0; i < bins; ++i) {
        const double omega = i * curves.grid.angularStep;
        frequencies[i] = omega / (2.0 * M_PI);
        levels[i] = 20.0 * std::log10(curves.relativeResponse.at(i) * std::abs(eq.response(omega)));
    }
}

} // namespace Dad
} // namespace Zuv
