/*
 * Reads and edits the routing of a preset, in which each output names the input that feeds it.
 * Most functions take a snapshot of the references with inputRefs, where the list position is the
 * output number and the entry its input, and derive counts, texts, addresses or new routes from
 * it. The routing is stored only on the output side, so whatever moves, removes or resets an input
 * must also rewrite the references to it. Functions that edit take the snapshot before their first
 * change and decide from that old state.
 */
#include "tebik/binpreset/da/channelrouting.h"

#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QCoreApplication>

#include <algorithm>

namespace Tebil {

namespace {

const QString deviceTag = QStringLiteral("device");
const QString inputTag = QStringLiteral("input");
const QString outputTag = QStringLiteral("output");
const QString inputRefTag = QStringLiteral("input-ref");
const QString channelIdTag = QStringLiteral("speaker-component-channel-id");
const QString muteTag = QStringLiteral("mute");
const QString eqTag = QStringLiteral("eq");
// Lies above the input indices in use, so a test such as ref < n also filters out unrouted
// outputs.
constexpr int unrouted = 255;

const Tebik::TIBAList &inputRefPattern()
{
    // Parsed on first use and shared by later calls.
    static const Tebik::TIBAList pattern =
        Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/input-ref"));
    return pattern;
}

Tebik::TIAddr deviceAddr() { return Tebik::TIAddr{deviceTag}; }
Tebik::TIAddr outputAddr(int j) { return Tebik::TIAddr{deviceTag, outputTag, j}; }

// Callers use the position in the result as the output number, which relies on the items arriving
// in output order with one reference per output.
QList<int> inputRefs(const Tebik::DPreset &preset)
{
    QList<int> values;
    const QList<Tebik::TreeItem *> items = preset.items(inputRefPattern());
    for (const Tebik::TreeItem *item : items)
        values.append(item->value().toInt());
    return values;
}

// An empty address gives -1, which matches no input index, so lookups for it find no outputs.
int channelIndex(const Tebik::TIAddr &channel) { return channel.isEmpty() ? -1 : channel.last().index; }

QList<int> ownOutputs(const QList<int> &refs, int ch)
{
    QList<int> own;
    for (int j = 0; j < refs.size(); ++j) {
        if (refs.at(j) == ch)
            own.append(j);
    }
    return own;
}

} // namespace

int inputCount(const Tebik::DPreset &preset)
{
    return preset.deviceItem()->childCount(inputTag);
}

int routedOutputCount(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    return int(ownOutputs(inputRefs(preset), channelIndex(channel)).size());
}

// Outputs the channel already owns count as free because a new assignment may reuse them. Only the
// number is checked: with references {0, 0, 1, 255}, channel 0 has three such outputs, yet
// assignOutputsForXover finds no group for three speaker channels, since output 2 belongs to input
// 1.
bool hasEnoughFreeOutputs(const Tebik::DPreset &preset, const Tebik::TIAddr &channel, int n)
{
    const int ch = channelIndex(channel);
    const QList<int> refs = inputRefs(preset);
    const auto free = std::count_if(refs.cbegin(), refs.cend(), [ch](int r) { return r == unrouted || r == ch; });
    return free >= n;
}

Tebik::TIAddr outputInputAddr(const Tebik::DPreset &preset, int output)
{
    const int r = preset.value(outputAddr(output).child(inputRefTag)).toInt();
    return r == unrouted ? Tebik::TIAddr() : Tebik::deviceInputAddr(r);
}

Tebik::TIAddr contextAmpChannelAddr(const Tebik::DPreset &preset, int output)
{
    const Tebik::TIAddr out = outputAddr(output);
    const int amp = preset.value(out.child(QStringLiteral("amp-ref"))).toInt();
    const int channel = preset.value(out.child(QStringLiteral("amp-channel"))).toInt();
    return Tebik::contextAddr().child(QStringLiteral("amp-ref"), amp).child(QStringLiteral("amp-channel"), channel);
}

// The end is exclusive, and the list is empty when first is not below end.
QList<int> makeIntRange(int first, int end)
{
    QList<int> range;
    for (int i = first; i < end; ++i)
        range.append(i);
    return range;
}

// Duplicates and values outside 0..n-1, such as the unrouted mark, have no effect: {2, 2, 255}
// with n = 4 gives {0, 1, 3}. Callers rely on the ascending order.
QList<int> unreferencedIndices(const QList<int> &values, int n)
{
    QList<int> result;
    for (int i = 0; i < n; ++i) {
        if (!values.contains(i))
            result.append(i);
    }
    return result;
}

QList<Tebik::TIAddr> unreferencedInputAddresses(const Tebik::DPreset &preset)
{
    QList<Tebik::TIAddr> result;
    const QList<int> gone = unreferencedIndices(inputRefs(preset), inputCount(preset));
    for (int i : gone)
        result.append(Tebik::deviceInputAddr(i));
    return result;
}

// The references are read once and then searched for every input. References {0, 0, 255, 1} with
// two inputs give {{0, 1}, {3}}, which routedOutputsTexts turns into "1/2" and "4".
QList<QList<int>> routedOutputsPerInput(const Tebik::DPreset *preset)
{
    QList<QList<int>> result;
    if (!preset)
        return result;
    const QList<int> refs = inputRefs(*preset);
    const int n = inputCount(*preset);
    for (int i = 0; i < n; ++i)
        result.append(ownOutputs(refs, i));
    return result;
}

QString joinOneBased(const QList<int> &list)
{
    QStringList parts;
    for (int i : list)
        parts.append(QString::number(i + 1));
    return parts.join(QLatin1Char('/'));
}

QStringList routedOutputsTexts(const Tebik::DPreset *preset)
{
    QStringList texts;
    const QList<QList<int>> perInput = routedOutputsPerInput(preset);
    for (const QList<int> &outputs : perInput)
        texts.append(joinOneBased(outputs));
    return texts;
}

QString routedOutputsText(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    return joinOneBased(ownOutputs(inputRefs(preset), channelIndex(channel)));
}

// Builds a permutation of the inputs, applies it, then points the references at the new places.
// References {2, 2, 255, 0} leave inputs 1 and 3 free and give the order {2, 3, 1, 0}; the
// references become {0, 0, 255, 3}. Outputs that shared an input still share it afterwards.
QList<int> alignInputsToOutputs(Tebik::DPreset &preset)
{
    const QList<int> r = inputRefs(preset);
    const int n = int(r.size());
    // The count must equal the number of outputs before reordering, because order names each index
    // from 0 to n-1 exactly once.
    preset.setChildCount(deviceAddr(), inputTag, n);
    QList<int> free = unreferencedIndices(r, n);
    QList<int> order;
    for (int j = 0; j < n; ++j) {
        const int ref = r.at(j);
        if (ref >= 0 && ref < n && !order.contains(ref))
            order.append(ref);
        else
            order.append(free.takeLast());
    }
    preset.deviceItem()->reorderChildren(inputTag, order);
    // The loop below translates the old references in r, not the current item values. An unrouted
    // output fails the range check and keeps its mark.
    const QList<Tebik::TreeItem *> items = preset.items(inputRefPattern());
    for (int j = 0; j < n; ++j) {
        const int ref = r.at(j);
        if (ref >= 0 && ref < n)
            items.at(j)->setValue(int(order.indexOf(ref)));
    }
    return order;
}

// Works out the renumbering first, then rewrites the references, and removes the inputs last. With
// four inputs, references {3, 1, 255} and input 2 kept, only input 0 goes: the references become
// {2, 0, 255} and the kept address gets index 1.
Tebik::TIAddr removeUnreferencedInputs(Tebik::DPreset &preset, const Tebik::TIAddr &kept)
{
    QList<int> gone = unreferencedIndices(inputRefs(preset), inputCount(preset));
    Tebik::TIAddr result = kept;
    if (!kept.isEmpty()) {
        const int c = kept.last().index;
        // The kept input may itself be unreferenced, so it is taken off the list before anything
        // is counted.
        gone.removeAll(c);
        const auto below = std::count_if(gone.cbegin(), gone.cend(), [c](int g) { return g < c; });
        result = kept.withLastIndex(c - int(below));
    }
    if (gone.isEmpty())
        return result;
    const QList<Tebik::TreeItem *> items = preset.items(inputRefPattern());
    for (Tebik::TreeItem *item : items) {
        const int e = item->value().toInt();
        // The unrouted mark is no index; shifting it would turn it into a reference to an input.
        if (e == unrouted)
            continue;
        const auto shift = std::count_if(gone.cbegin(), gone.cend(), [e](int g) { return g <= e; });
        if (shift != 0)
            item->setValue(e - int(shift));
    }
    // Removal runs from the highest index down, so the indices still to be removed stay valid.
    for (auto it = gone.crbegin(); it != gone.crend(); ++it)
        preset.removeItem(Tebik::deviceInputAddr(*it));
    return result;
}

// The input is reset in place and keeps its index, so references to other inputs need no
// renumbering. The channel address must not be empty, as its parent and last element are used
// directly.
void resetChannel(Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    const int ch = channelIndex(channel);
    preset.item(channel.parent())->resetChild(channel.last().tag, ch);
    const QList<Tebik::TreeItem *> items = preset.items(inputRefPattern());
    for (Tebik::TreeItem *item : items) {
        if (item->value().toInt() == ch)
            item->setValue(unrouted);
    }
}

// The order matters, since assignOutputsForXover takes the first group that fits. Any other count
// gives no group, and the assignment then fails.
QList<QList<int>> outputGroupsForSpeakerChannels(int n)
{
    switch (n) {
    case 1:
        return {{0}, {1}, {2}, {3}};
    case 2:
        return {{0, 1}, {2, 3}};
    case 3:
        return {{0, 1, 2}};
    case 4:
        return {{0, 1, 2, 3}};
    default:
        return {};
    }
}

// The position in the list becomes the speaker channel id: outputs {2, 3} get the ids 0 and 1.
// Mute is only ever switched on here; with mute false the outputs keep their state.
void routeOutputsToInput(Tebik::DPreset &preset, int input, const QList<int> &outputs, bool mute)
{
    for (int p = 0; p < outputs.size(); ++p) {
        const Tebik::TIAddr out = outputAddr(outputs.at(p));
        preset.setValue(out.child(channelIdTag), p);
        preset.setValue(out.child(inputRefTag), input);
        if (mute)
            preset.setValue(out.child(muteTag), true);
    }
}

// Expects previous as it was before the new routing. Outputs in kept are skipped, since resetting
// them would undo the routing just written.
void unrouteOutputs(Tebik::DPreset &preset, const QList<int> &previous, const QList<int> &kept)
{
    for (int j : previous) {
        if (kept.contains(j))
            continue;
        const Tebik::TIAddr out = outputAddr(j);
        preset.setValue(out.child(channelIdTag), 0);
        preset.setValue(out.child(inputRefTag), unrouted);
    }
}

// Searches in two passes. The first looks for a group the channel already owns completely, so that
// existing wiring stays. The second accepts a group whose outputs are free or owned, provided the
// channel owns none outside it. With references {0, 255, 255, 1} and two speaker channels, input 0
// gets {0, 1} and input 1 gets {2, 3}.
bool assignOutputsForXover(Tebik::DPreset &preset, const Tebik::TIAddr &channel,
                           const Tebik::XoverPresetInfoProvider::Info &info, bool mute)
{
    const int ch = channelIndex(channel);
    const QList<int> r = inputRefs(preset);
    const int outputCount = int(r.size());
    const QList<int> own = ownOutputs(r, ch);

    // A group naming an output the preset lacks could not be routed whole.
    QList<QList<int>> groups;
    const QList<QList<int>> candidates = outputGroupsForSpeakerChannels(int(info.channelCategories.size()));
    for (const QList<int> &group : candidates) {
        if (std::all_of(group.cbegin(), group.cend(), [outputCount](int j) { return j < outputCount; }))
            groups.append(group);
    }

    // Points into groups, so that list must not change until the routing is written.
    const QList<int> *chosen = nullptr;
    for (const QList<int> &group : qAsConst(groups)) {
        if (std::all_of(group.cbegin(), group.cend(), [&own](int j) { return own.contains(j); })) {
            chosen = &group;
            break;
        }
    }
    if (!chosen) {
        for (const QList<int> &group : qAsConst(groups)) {
            bool fits = true;
            for (int j = 0; j < outputCount && fits; ++j) {
                if (group.contains(j))
                    fits = r.at(j) == ch || r.at(j) == unrouted;
                else
                    fits = r.at(j) != ch;
            }
            if (fits) {
                chosen = &group;
                break;
            }
        }
    }
    if (chosen)
        routeOutputsToInput(preset, ch, *chosen, mute);
    // Without a chosen group the kept list is empty, so a false result also means that the channel
    // has lost all its outputs.
    unrouteOutputs(preset, own, chosen ? *chosen : QList<int>());
    return chosen != nullptr;
}

// Input 0 feeding outputs 0 and 1 is labelled "1/2" when numbered and "A" otherwise. A numbered
// name without a preset has an empty label, and the separator is added in every case.
QString channelDisplayName(const Tebik::DPreset *preset, const Tebik::TIAddr &channel, bool numbered)
{
    const int ch = channelIndex(channel);
    QString label;
    if (numbered && preset)
        label = routedOutputsText(*preset, channel);
    else if (!numbered)
        label = QChar(QLatin1Char('A').unicode() + ch);
    QString name;
    const Tebik::TIAddr nameAddr = channel.child(QStringLiteral("name"));
    if (preset && preset->contains(nameAddr))
        name = preset->value(nameAddr).toString();
    return label + QStringLiteral(": ") + name;
}

void copyEqBands(const QList<Tebik::TreeItem *> &bands, Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    static const QStringList bandTags = {QStringLiteral("eqtype"), QStringLiteral("frequency"),
                                         QStringLiteral("gain"), QStringLiteral("quality"),
                                         QStringLiteral("active")};
    const Tebik::TreeItemDescription *description = preset.itemDescription(address.last().tag);
    // The target's description sets the limit: surplus source bands are dropped, and without a
    // description no band is kept.
    const int maxBands = description ? description->childSpec(eqTag).maxElements : 0;
    const int m = std::min(maxBands, int(bands.size()));
    preset.setChildCount(address, eqTag, m);
    for (int b = 0; b < m; ++b) {
        const Tebik::TIAddr band = address.child(eqTag, b);
        for (const QString &tag : bandTags)
            preset.setValue(band.child(tag), bands.at(b)->childValue(tag));
    }
}

void copyEqBandsFrom(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress, Tebik::DPreset &preset,
                     const Tebik::TIAddr &address)
{
    copyEqBands(source.item(sourceAddress)->children(eqTag), preset, address);
}

namespace Amp2 {

int countUnroutedEntries(const Tebik::DPreset &preset)
{
    const QList<int> refs = inputRefs(preset);
    return int(std::count(refs.cbegin(), refs.cend(), unrouted));
}

QString noOutputsText()
{
    return QCoreApplication::translate("Tebil::Amp2", "The device's preset has no outputs, as for a device whose "
                                                      "model is not known: a channel would have none to drive.");
}

QString noFreeOutputReason(const Tebik::DPreset &preset)
{
    // A free output settles the matter first; the two texts then tell a preset without outputs
    // from one whose outputs are all taken.
    if (countUnroutedEntries(preset) > 0)
        return QString();
    // Without any output there is none in use either: "every output is in use" would send the user looking
    // for channels that do not exist.
    if (preset.deviceItem()->childCount(outputTag) == 0)
        return noOutputsText();
    return QCoreApplication::translate("Tebil::Amp2", "Every output of the device is in use. Delete a channel or "
                                                      "free an output in the Output Settings to add another.");
}

// The outputs are visited in ascending order and QMap::insert replaces the value of an existing
// key, so the last one visited wins.
QMap<int, Tebik::TIAddr> componentChannelOutputs(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    QMap<int, Tebik::TIAddr> result;
    const QList<int> own = ownOutputs(inputRefs(preset), channelIndex(channel));
    for (int j : own) {
        const Tebik::TIAddr out = outputAddr(j);
        result.insert(preset.value(out.child(channelIdTag)).toInt(), out);
    }
    return result;
}

// If outputs 1 and 2 both carry id 0, output 2 goes in first and output 1 is then placed before
// it, so iteration yields 1, 2.
QMultiMap<int, Tebik::TIAddr> channelOutputMap(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    QMultiMap<int, Tebik::TIAddr> result;
    const QList<int> own = ownOutputs(inputRefs(preset), channelIndex(channel));
    // QMultiMap::insert puts a value before the equal keys already present.
    for (auto it = own.crbegin(); it != own.crend(); ++it) {
        const Tebik::TIAddr out = outputAddr(*it);
        result.insert(preset.value(out.child(channelIdTag)).toInt(), out);
    }
    return result;
}

QList<Tebik::TIAddr> matchingPresetAddresses(const Tebik::DPreset *preset)
{
    return preset ? unreferencedInputAddresses(*preset) : QList<Tebik::TIAddr>();
}

QString routingSourceName(const Tebik::DPreset *preset, const Tebik::TIAddr &channel)
{
    return preset ? routedOutputsText(*preset, channel) : QString();
}

} // namespace Amp2

} // namespace Tebil
