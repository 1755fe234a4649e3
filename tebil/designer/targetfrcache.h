#pragma once

#include "tebil/designer/targetresponse.h"

#include <memory>

namespace Tebik {
class DPreset;
class CrossoverTarget;
} // namespace Tebik

//! Number of plot frequencies of the target response plots: 20 Hz to 20 kHz, logarithmic.
constexpr int targetPlotPointCount = 1000;

//! The plot frequencies f_j = 20 · exp(j · ln 1000 / 999) Hz.
const QList<double> &targetPlotFrequencies();

//! |H(2π f_j)| of each target at every plot frequency, in the targets' order; a null target is flat.
TargetFrCachedForPlot makeTargetFrCachedForPlot(const QList<const Tebik::CrossoverTarget *> &targets);

/*!
 * The crossover target of every output of the preset, without the targets
 * of the inputs, at the plot frequencies. An output whose target cannot be
 * built gets a flat series, so the list still has one series per output.
 */
std::shared_ptr<const TargetFrCachedForPlot> crossoverTargetsForPlot(Tebik::DPreset *preset);
