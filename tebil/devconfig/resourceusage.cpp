/*
 * Works out how much of a device's biquads, FIR taps, inputs and delay memory a preset needs, and
 * whether it fits. Each resource object reads the preset through its owner, PresetResourceUsage,
 * and computes its figures anew at each call, so the preset has to outlive the owner. The free
 * functions do the counting and can be used without an owner. Outputs are named by their position
 * in the device item's list of outputs, and a ChannelGroup is a set of such positions. Only the
 * search for a duplicate crossover is done once, in the constructor.
 */
#include "tebil/devconfig/resourceusage.h"

#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemhelpers.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/inputrouting.h"
#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/validation/validation.h"

#include <algorithm>
#include <map>

namespace Tebil {

namespace {

const QString kOutput = QStringLiteral("output");
const QString kInput = QStringLiteral("input");
const QString kActive = QStringLiteral("active");
const QString kSpecial = QStringLiteral("is-special");
const QString kDelay = QStringLiteral("delay");

constexpr int kBiquadCapacity = 32;
constexpr int kInputCapacity = 4;
constexpr int kDelayMemory = 9548;
constexpr int kDelayMemoryLarge = 32304;
constexpr int kCrossoverConfigType = 4000;

QList<Tebik::TreeItem *> outputs(const Tebik::DPreset &preset)
{
    return preset.deviceItem()->children(kOutput);
}

const Tebik::TIBAList &outputInputTypePatterns()
{
    static const Tebik::TIBAList patterns{QStringLiteral("device"), kOutput, Tebik::TIBA::Wildcard{},
                                          QStringLiteral("inputtype")};
    return patterns;
}

} // namespace

AbstractResource::~AbstractResource() = default;

// The limit applies to each output on its own, so the largest count matters and not the sum: used
// outputs with 10 and 20 biquads give 20, and an unused third one with 30 changes nothing. Without
// used outputs the result is 0.
int BiquadsResource::usage() const
{
    const ChannelGroup used = uniteChannelGroups(mOwner->channelGroups());
    const QList<Tebik::TreeItem *> items = outputs(*mOwner->preset());
    int largest = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (used.contains(i))
            largest = std::max(largest, outputBiquadCount(*items.at(i)));
    }
    return largest;
}

int BiquadsResource::capacity() const
{
    return kBiquadCapacity;
}

int FirTapsResource::usage() const
{
    // Each group from channelGroups holds one output, unlike the groups for the delay memory,
    // where outputs fed by the same input stand together.
    return Tebik::sumOfGroupMaxima(outputs(*mOwner->preset()), mOwner->channelGroups(),
                                   [](Tebik::TreeItem *output) { return firTapCount(*output); });
}

int FirTapsResource::capacity() const
{
    return firTapCapacity(*mOwner->preset());
}

int InputsResource::usage() const
{
    // All input items count, whatever their settings.
    return mOwner->preset()->deviceItem()->childCount(kInput);
}

int InputsResource::capacity() const
{
    return kInputCapacity;
}

int DelayMemResource::usage() const
{
    return delayMemoryUsage(*mOwner->preset(), inputChannelGroups(*mOwner->preset()));
}

int DelayMemResource::capacity() const
{
    const Tebik::DPreset &preset = *mOwner->preset();
    // Both conditions are needed for the larger memory. The feature is looked up in what the
    // preset requires, so the answer does not depend on a connected device.
    if (isHmxModuleDeviceType(deviceTypeId(preset)) && (requiredHwFeatures(preset) & hwFeatureFineDelayAndLargeFir))
        return kDelayMemoryLarge;
    return kDelayMemory;
}

// hasDuplicateCrossover reads mPreset, mPresetList and mRow, so these have to be declared before
// mHasDuplicateCrossover in the class, as members are initialised in the order of declaration. Its
// result is kept; after a change to the list a new object is needed.
PresetResourceUsage::PresetResourceUsage(const Tebik::DPreset *preset, PresetListSqlModel *presetList, int row)
    : delayMem(this)
    , firTaps(this)
    , biquads(this)
    , inputs(this)
    , mPreset(preset)
    , mPresetList(presetList)
    , mRow(row)
    , mHasDuplicateCrossover(hasDuplicateCrossover())
{
}

bool PresetResourceUsage::fitsDevice() const
{
    for (const AbstractResource *resource : {static_cast<const AbstractResource *>(&firTaps),
                                             static_cast<const AbstractResource *>(&biquads),
                                             static_cast<const AbstractResource *>(&inputs),
                                             static_cast<const AbstractResource *>(&delayMem)}) {
        // A resource used up exactly, at 1.0, still fits.
        if (resource->utilisation() > 1.0)
            return false;
    }
    return !mHasDuplicateCrossover;
}

QList<ChannelGroup> PresetResourceUsage::channelGroups() const
{
    const QList<Tebik::TreeItem *> items = outputs(*mPreset);
    const int n = items.size();
    QList<ChannelGroup> groups;
    static const Tebik::TIAddr outputMap = Tebik::TIAddr::fromString(QStringLiteral("/device/output-map"));
    // An output map takes precedence over the outputs' own settings, even when it is empty and so
    // yields no groups. With four outputs, the map values 0, 2 and 7 give {0} and {2}, as 7 names
    // no output. A value that occurs twice gives two groups.
    if (mPreset->contains(outputMap)) {
        static const Tebik::TIBAList mapPatterns{QStringLiteral("device"), QStringLiteral("output-map"),
                                                 Tebik::TIBA::Wildcard{}};
        for (const Tebik::TreeItem *item : mPreset->items(mapPatterns)) {
            const int o = item->value().toInt();
            if (o >= 0 && o < n)
                groups.append(ChannelGroup{o});
        }
        return groups;
    }
    for (int i = 0; i < n; ++i) {
        // Without a map, an output is used when it is physical and its input is not off.
        if (isPhysicalOutput(*items.at(i)) && !isOutputInputOff(*mPreset, i))
            groups.append(ChannelGroup{i});
    }
    return groups;
}

bool PresetResourceUsage::hasDuplicateCrossover() const
{
    if (mPreset->configTypeId() != kCrossoverConfigType || !mPresetList)
        return false;
    const Tebik::XoverPresetInfoProvider::Info own = xoverPresetInfoFromPreset(*mPreset, qint32(-1), nullptr);
    // The list's parsed presets, not copies: every row of a list is checked against every other.
    const int rows = std::min(mPresetList->rowCount(), mPresetList->presetCount());
    for (int row = 0; row < rows; ++row) {
        // The preset's own row would match itself. A row number outside the list, such as -1,
        // compares the preset with all rows.
        if (row == mRow)
            continue;
        const Tebik::DPreset *other = mPresetList->parsedPreset(row);
        // An unreadable row tells nothing about duplicates.
        if (!other)
            continue;
        // The first readable preset of another type ends the search, so a list is treated as
        // holding presets of one type.
        if (other->configTypeId() != kCrossoverConfigType)
            return false;
        if (xoverPresetInfoFromPreset(*other, qint32(row), nullptr).sameIds(own))
            return true;
    }
    return false;
}

int outputBiquadCount(const Tebik::TreeItem &output)
{
    int count = 0;
    for (const Tebik::TreeItem *eq : output.children(QStringLiteral("eq"))) {
        // Special bands count even when inactive, because their place stays reserved.
        if (eq->childValue(kActive).toBool() || eq->childFlag(kSpecial, false))
            ++count;
    }
    // The bands are the starting count for the filters: three bands and an active ordinary filter
    // of order 4 give 3 + 2 = 5.
    return filterBiquadCount(output.children(QStringLiteral("filter")), count);
}

// A biquad covers two orders, so odd orders round up: order 3 takes (3 + 1) / 2 = 2 and order 4
// takes 5 / 2 = 2. Special filters are charged for their max-order whether active or not, ordinary
// ones for their current order and only while active.
int filterBiquadCount(const QList<Tebik::TreeItem *> &filters, int start)
{
    int count = start;
    for (const Tebik::TreeItem *filter : filters) {
        if (filter->childFlag(kSpecial, false))
            count += (filter->childValue(QStringLiteral("max-order")).toInt() + 1) / 2;
        else if (filter->childValue(kActive).toBool())
            count += (filter->childValue(QStringLiteral("order")).toInt() + 1) / 2;
    }
    return count;
}

ChannelGroup uniteChannelGroups(const QList<ChannelGroup> &groups)
{
    ChannelGroup united;
    for (const ChannelGroup &group : groups)
        united.unite(group);
    return united;
}

// Collects for each single input the physical outputs that listen to it. An output on a sum
// belongs to the group of each member: if output 0 takes the sum of two inputs and output 1 only
// the second, the groups are {0} and {0, 1}. The map orders the groups by input type.
QList<ChannelGroup> inputChannelGroups(const Tebik::DPreset &preset)
{
    const QList<Tebik::TreeItem *> types = preset.items(outputInputTypePatterns());
    std::map<int, ChannelGroup> byType;
    // k counts the inputtype items but is used as the output's position, so each output has to
    // have such an item.
    for (int k = 0; k < types.size(); ++k) {
        if (!isPhysicalOutput(preset, k))
            continue;
        for (int member : memberInputTypes(types.at(k)->value().toInt()))
            byType[member].insert(k);
    }
    QList<ChannelGroup> groups;
    for (const auto &entry : byType)
        groups.append(entry.second);
    return groups;
}

int delayMemoryUsage(const Tebik::DPreset &preset, const QList<ChannelGroup> &groups)
{
    const QList<Tebik::TreeItem *> items = outputs(preset);
    // Delays and FIR taps are evaluated in separate passes over the same groups, so the two
    // figures of a group may come from different outputs.
    const int delays = Tebik::sumOfGroupMaxima(items, groups, [](Tebik::TreeItem *o) { return outputDelay(o); });
    const int firs = Tebik::sumOfGroupMaxima(items, groups, [](Tebik::TreeItem *o) { return Tebik::activeFirTaps(*o); });
    int inputDelays = 0;
    const Tebik::TreeItemDescription *input = preset.description()->itemDescription(kInput);
    // Not every preset type describes a delay for inputs; where it is missing, inputs add nothing.
    // Where it exists, all inputs add theirs in full, without regard to the groups: 900 for
    // delays, 384 for taps and two inputs with 50 each make 1384.
    if (input && input->allowsChild(kDelay)) {
        for (const Tebik::TreeItem *item : preset.deviceItem()->children(kInput))
            inputDelays += item->childValue(kDelay).toInt();
    }
    return delays + firs + inputDelays;
}

int outputDelay(const Tebik::TreeItem *output)
{
    return output->childValue(kDelay).toInt();
}

} // namespace Tebil
