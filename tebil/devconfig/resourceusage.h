#pragma once

// How much of a device DSP's budgets (biquads, FIR taps, inputs, delay
// memory) a developer preset needs, against what the device offers.

#include <QList>
#include <QSet>

namespace Tebik {
class DPreset;
class TreeItem;
} // namespace Tebik

namespace Tebil {

class PresetListSqlModel;
class PresetResourceUsage;

//! Output indices of a preset fed as one hardware channel.
using ChannelGroup = QSet<int>;

class AbstractResource
{
public:
    explicit AbstractResource(const PresetResourceUsage *owner) : mOwner(owner) {}
    virtual int usage() const = 0;
    virtual int capacity() const = 0;
    virtual ~AbstractResource();

    double utilisation() const { return double(usage()) / double(capacity()); }

protected:
    const PresetResourceUsage *mOwner;
};

class BiquadsResource : public AbstractResource
{
public:
    using AbstractResource::AbstractResource;
    int usage() const override;
    int capacity() const override;
};

class FirTapsResource : public AbstractResource
{
public:
    using AbstractResource::AbstractResource;
    int usage() const override;
    int capacity() const override;
};

class InputsResource : public AbstractResource
{
public:
    using AbstractResource::AbstractResource;
    int usage() const override;
    int capacity() const override;
};

class DelayMemResource : public AbstractResource
{
public:
    using AbstractResource::AbstractResource;
    int usage() const override;
    int capacity() const override;
};

/*!
 * The resource figures of one developer preset, built for one question:
 * each call reads the preset as it is now; only the duplicate check against
 * the preset's list is made once, at construction.
 */
class PresetResourceUsage
{
public:
    //! presetList may be null (no duplicate check); row is -1 when the preset has none.
    PresetResourceUsage(const Tebik::DPreset *preset, PresetListSqlModel *presetList, int row);

    //! Every budget at most fully used and no other crossover preset of the list with the same ids.
    bool fitsDevice() const;
    QList<ChannelGroup> channelGroups() const;
    //! A crossover preset (type 4000) whose ids another preset of the list already has.
    bool hasDuplicateCrossover() const;
    bool duplicateCrossover() const { return mHasDuplicateCrossover; }

    const Tebik::DPreset *preset() const { return mPreset; }

    const DelayMemResource delayMem;
    const FirTapsResource firTaps;
    const BiquadsResource biquads;
    const InputsResource inputs;

private:
    const Tebik::DPreset *mPreset;
    PresetListSqlModel *mPresetList;
    int mRow;
    bool mHasDuplicateCrossover;
};

//! Active EQ bands and special ones, plus filterBiquadCount of the filters.
int outputBiquadCount(const Tebik::TreeItem &output);
//! start plus the sections of each filter: (max-order + 1) / 2 for a special
//! filter, (order + 1) / 2 for an active one, none otherwise.
int filterBiquadCount(const QList<Tebik::TreeItem *> &filters, int start);
ChannelGroup uniteChannelGroups(const QList<ChannelGroup> &groups);
//! Physical outputs grouped by the basic input types feeding them, in ascending type order.
QList<ChannelGroup> inputChannelGroups(const Tebik::DPreset &preset);
//! Longest output delay plus largest FIR per group, plus the input delays.
int delayMemoryUsage(const Tebik::DPreset &preset, const QList<ChannelGroup> &groups);
int outputDelay(const Tebik::TreeItem *output);

} // namespace Tebil
