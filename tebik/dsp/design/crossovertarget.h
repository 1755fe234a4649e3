#pragma once

#include "tebik/dsp/samplingmetadata.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QPointer>

#include <complex>
#include <memory>
#include <vector>

namespace Tebik {

class DPreset;
class Filter;
class SerialFilter;
class TreeItem;

//! The complex response an output's FIR filter should realise, with its band limits.
class CrossoverTarget
{
public:
    virtual std::complex<double> response(double omega) const = 0;
    //! Band limits in Hz.
    virtual double lowerFrequency() const = 0;
    virtual double upperFrequency() const = 0;
    virtual ~CrossoverTarget();

    //! The response at i * angularStep for the grid's nSamples points.
    std::vector<std::complex<double>> responseOnGrid(const SamplingMetaData &grid) const;
};

//! One edge of a band: index 0 the high-pass (lower) edge, 1 the low-pass (upper) edge.
struct CrossoverEdge
{
    /*!
     * The edge of a "crossover-fir" item. A characteristic beyond the four
     * known ones is logged and read as Butterworth; the lower edge is
     * disabled for a low-pass only band.
     */
    static CrossoverEdge fromItem(const TreeItem *item, int edge);

    bool enabled = false;
    double frequency = 0.0;
    int characteristic = 2;
    int order = 0;
};

//! High-pass of the lower edge and low-pass of the upper edge, those enabled, on the grid of fs.
std::unique_ptr<SerialFilter> bandFilterFromEdges(const CrossoverEdge &lower, const CrossoverEdge &upper, double fs);

struct CrossoverChain
{
    std::unique_ptr<SerialFilter> chain;
    double lowerFrequency = 20.0;
    double upperFrequency = 0.0;
};

//! The band filter of a "crossover-fir" item followed by its active EQs, with the band limits.
CrossoverChain crossoverChainFromItem(const DPreset *preset, const TIAddr &address);

/*!
 * The crossover target of one output of a developer preset. A crossover lock
 * with overlap widens the band towards a neighbour: the target's magnitude
 * moves by weight * (|W| - |H| - |N|), W being the band from one output's
 * edge to the neighbour's far edge and N the neighbour's own band, keeping
 * the target's phase. Built for one state of the preset; the preset is read
 * only by the constructor and the setters.
 */
class ChannelCrossoverTarget : public CrossoverTarget
{
public:
    ChannelCrossoverTarget(DPreset *preset, const TIAddr &crossoverFirAddress);

    void setUpperNeighbour(const TIAddr &neighbourCrossoverFirAddress, double weight);
    void setLowerNeighbour(const TIAddr &neighbourCrossoverFirAddress, double weight);
    void setExtraFilter(std::shared_ptr<Filter> filter);

    std::complex<double> response(double omega) const override;
    double lowerFrequency() const override { return mLowerFrequency; }
    double upperFrequency() const override { return mUpperFrequency; }

private:
    const TreeItem *ownItem() const;

    QPointer<DPreset> mPreset;
    TIAddr mAddress;
    std::shared_ptr<SerialFilter> mMain;
    std::shared_ptr<SerialFilter> mUpperChain;
    std::shared_ptr<SerialFilter> mLowerChain;
    std::shared_ptr<SerialFilter> mUpperWideBand;
    std::shared_ptr<SerialFilter> mLowerWideBand;
    std::shared_ptr<Filter> mExtra;
    double mLowerFrequency = -1.0;
    double mUpperFrequency = -1.0;
    double mUpperWeight = -1.0;
    double mLowerWeight = -1.0;
};

} // namespace Tebik
