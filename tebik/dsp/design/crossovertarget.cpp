/*
 * Builds the target response of a crossover band from preset items: the enabled edges and the
 * active EQs form a filter chain, which ChannelCrossoverTarget evaluates at a frequency in rad/s.
 * The constructor and the neighbour setters turn preset values into filters, and response works on
 * those finished filters, so a changed preset calls for a new object. Neighbours and the extra
 * filter are optional; response skips those that have not been set.
 */
#include "tebik/dsp/design/crossovertarget.h"

#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>

#include <cmath>

namespace Tebik {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kButterworth = 2;
constexpr int kHighPass = 1;
constexpr int kLowPass = 0;

SamplingMetaData edgeGrid(double fs)
{
    return SamplingMetaData(fs, 8193, fs * kPi / 8192.0, 0.0);
}

// Moves the magnitude of h by the overlap correction, keeping its phase.
std::complex<double> overlapCorrected(std::complex<double> h, const SerialFilter &neighbour,
                                      const SerialFilter &wideBand, double weight, double omega)
{
    const std::complex<double> n = neighbour.response(omega);
    const std::complex<double> w = wideBand.response(omega);
    // With |H| = |N| = 0.5, |W| = 0.9 and weight 1, r is -0.1 and the magnitude of h becomes 0.4;
    // weight 0.5 gives 0.45.
    const double r = (std::hypot(w.real(), w.imag()) - (std::hypot(h.real(), h.imag()) + std::hypot(n.real(), n.imag())))
                     * weight;
    // atan2(0, 0) is 0, so where h is 0 the correction enters as a real number.
    const double phase = std::atan2(h.imag(), h.real());
    return h + r * std::complex<double>(std::cos(phase), std::sin(phase));
}

} // namespace

CrossoverTarget::~CrossoverTarget() = default;

std::vector<std::complex<double>> CrossoverTarget::responseOnGrid(const SamplingMetaData &grid) const
{
    std::vector<std::complex<double>> values(grid.nSamples);
    for (quint64 i = 0; i < grid.nSamples; ++i)
        values[i] = response(static_cast<double>(i) * grid.angularStep);
    return values;
}

CrossoverEdge CrossoverEdge::fromItem(const TreeItem *item, int edge)
{
    CrossoverEdge result;
    const TreeItem *characteristicItem = item->child(QStringLiteral("characteristic"), edge);
    int characteristic = characteristicItem->description()->binaryValue(characteristicItem->value());
    // The cast turns a negative value into a huge one, so a single comparison rejects values on
    // both sides of the range.
    if (static_cast<unsigned>(characteristic) > 3) {
        qWarning() << "Unknown filter type encountered:" << characteristic;
        characteristic = kButterworth;
    }
    result.characteristic = characteristic;
    result.frequency = item->childValue(QStringLiteral("frequency"), edge).toDouble();
    result.order = item->childValue(QStringLiteral("order"), edge).toInt();
    // The upper edge is enabled in any case, so a band read from an item has at least its
    // low-pass.
    result.enabled = edge == 1 || !item->childValue(QStringLiteral("low-pass-only")).toBool();
    return result;
}

std::unique_ptr<SerialFilter> bandFilterFromEdges(const CrossoverEdge &lower, const CrossoverEdge &upper, double fs)
{
    auto chain = std::make_unique<SerialFilter>(standardGrid());
    if (lower.enabled) {
        chain->appendFilter(std::make_shared<IirFilter>(lower.frequency, kHighPass, lower.characteristic,
                                                        lower.order, edgeGrid(fs)));
    }
    if (upper.enabled) {
        chain->appendFilter(std::make_shared<IirFilter>(upper.frequency, kLowPass, upper.characteristic,
                                                        upper.order, edgeGrid(fs)));
    }
    return chain;
}

CrossoverChain crossoverChainFromItem(const DPreset *preset, const TIAddr &address)
{
    const TreeItem *item = preset->item(address);
    const double fs = sampleRateOf(preset);
    const CrossoverEdge lower = CrossoverEdge::fromItem(item, 0);
    const CrossoverEdge upper = CrossoverEdge::fromItem(item, 1);
    CrossoverChain result;
    result.chain = bandFilterFromEdges(lower, upper, fs);
    for (const TreeItem *eq : item->children(QStringLiteral("eq"))) {
        if (eq->childValue(QStringLiteral("active")).toBool())
            result.chain->appendFilter(filterFromItem(eq, fs));
    }
    // Without a high-pass the lower limit is reported as 20 Hz, not as the frequency still stored
    // in the item.
    result.lowerFrequency = lower.enabled ? lower.frequency : 20.0;
    result.upperFrequency = upper.frequency;
    return result;
}

ChannelCrossoverTarget::ChannelCrossoverTarget(DPreset *preset, const TIAddr &crossoverFirAddress)
    : mPreset(preset)
    , mAddress(crossoverFirAddress)
{
    CrossoverChain own = crossoverChainFromItem(preset, crossoverFirAddress);
    mMain = std::move(own.chain);
    mLowerFrequency = own.lowerFrequency;
    mUpperFrequency = own.upperFrequency;
}

const TreeItem *ChannelCrossoverTarget::ownItem() const
{
    return mPreset->item(mAddress);
}

// W runs between the outer edges: an own band of 100 to 1000 Hz and a neighbour of 1000 to 5000 Hz
// give 100 to 5000 Hz. N contains the neighbour's active EQs, W has none. The reported band limits
// stay those of the own edges, and a second call replaces the first.
void ChannelCrossoverTarget::setUpperNeighbour(const TIAddr &neighbourCrossoverFirAddress, double weight)
{
    mUpperChain = crossoverChainFromItem(mPreset, neighbourCrossoverFirAddress).chain;
    const double fs = sampleRateOf(mPreset);
    const CrossoverEdge ownLower = CrossoverEdge::fromItem(ownItem(), 0);
    const CrossoverEdge neighbourUpper = CrossoverEdge::fromItem(mPreset->item(neighbourCrossoverFirAddress), 1);
    mUpperWideBand = bandFilterFromEdges(ownLower, neighbourUpper, fs);
    mUpperWeight = weight;
}

// Mirror case of setUpperNeighbour: W takes its lower edge from the neighbour and its upper edge
// from this output.
void ChannelCrossoverTarget::setLowerNeighbour(const TIAddr &neighbourCrossoverFirAddress, double weight)
{
    mLowerChain = crossoverChainFromItem(mPreset, neighbourCrossoverFirAddress).chain;
    const double fs = sampleRateOf(mPreset);
    const CrossoverEdge neighbourLower = CrossoverEdge::fromItem(mPreset->item(neighbourCrossoverFirAddress), 0);
    const CrossoverEdge ownUpper = CrossoverEdge::fromItem(ownItem(), 1);
    mLowerWideBand = bandFilterFromEdges(neighbourLower, ownUpper, fs);
    mLowerWeight = weight;
}

void ChannelCrossoverTarget::setExtraFilter(std::shared_ptr<Filter> filter)
{
    mExtra = std::move(filter);
}

std::complex<double> ChannelCrossoverTarget::response(double omega) const
{
    std::complex<double> h = mMain->response(omega);
    // The setter fills chain, wide band and weight together, so testing the chain covers all
    // three. The lower correction comes first; the upper one then starts from the magnitude
    // already corrected.
    if (mLowerChain)
        h = overlapCorrected(h, *mLowerChain, *mLowerWideBand, mLowerWeight, omega);
    if (mUpperChain)
        h = overlapCorrected(h, *mUpperChain, *mUpperWideBand, mUpperWeight, omega);
    // Applied after the corrections, so that the overlap is worked out from the crossover bands
    // without this filter.
    if (mExtra)
        h *= mExtra->response(omega);
    // A single NaN would spread over the whole impulse in an inverse transform, so such a point
    // becomes 0.
    if (std::isnan(h.real()))
        return {};
    return h;
}

} // namespace Tebik
