/*
 * Samples the magnitude of each output's crossover target at one fixed set of frequencies, giving
 * plain numbers that can be kept after the targets are gone. crossoverTargetsForPlot builds and
 * owns the targets, then passes bare pointers to makeTargetFrCachedForPlot, which evaluates them
 * against the shared frequency list.
 */
#include "tebil/designer/targetfrcache.h"

#include "tebil/curves/channelcrossovertarget.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/preset/tree/dpreset.h"

#include <QDebug>

#include <cmath>
#include <exception>

namespace {

constexpr double kTargetPlotLowHz = 20.0;
constexpr double kTargetPlotHighHz = 20000.0;

} // namespace

const QList<double> &targetPlotFrequencies()
{
    // Computed on the first call and kept for the whole run, so the returned reference stays
    // valid.
    static const QList<double> frequencies =
        Tebik::logSpacedFrequencies(targetPlotPointCount, kTargetPlotLowHz, kTargetPlotHighHz);
    return frequencies;
}

TargetFrCachedForPlot makeTargetFrCachedForPlot(const QList<const Tebik::CrossoverTarget *> &targets)
{
    const QList<double> &frequencies = targetPlotFrequencies();
    TargetFrCachedForPlot result;
    result.reserve(targets.size());
    for (const Tebik::CrossoverTarget *target : targets) {
        QList<double> series;
        series.reserve(frequencies.size());
        for (const double f : frequencies)
            series.append(target ? std::abs(target->response(2.0 * M_PI * f)) : 1.0);
        result.append(series);
    }
    return result;
}

std::shared_ptr<const TargetFrCachedForPlot> crossoverTargetsForPlot(Tebik::DPreset *preset)
{
    // Owns the targets that the bare pointers in filters refer to, so it must outlive the sampling
    // at the end.
    std::vector<std::unique_ptr<Tebik::ChannelCrossoverTarget>> targets;
    QList<const Tebik::CrossoverTarget *> filters;
    // Without a preset or device item the result is an empty list, not a null pointer.
    const int outputs = preset && preset->deviceItem() ? Tebik::deviceOutputCount(*preset) : 0;
    for (int i = 0; i < outputs; ++i) {
        try {
            targets.push_back(Tebil::makeChannelCrossoverTarget(preset, i, {}));
            filters.append(targets.back().get());
        } catch (const std::exception &e) {
            // A flat series keeps every later output at its own index.
            qWarning() << "No crossover target for output" << i << ":" << e.what();
            filters.append(nullptr);
        }
    }
    return std::make_shared<const TargetFrCachedForPlot>(makeTargetFrCachedForPlot(filters));
}
