/*
 * Builds and parses the text ids of device ports, judges which out-port may feed which in-port,
 * and follows the routing backwards from a device to the amplifier inputs behind it. The id
 * builders and IdParts must agree on the position of each dot-separated part. The backward search
 * works in layers: visitFeedingPorts resolves in-ports to amplifiers and their channels,
 * feedingChannels collects these, and feedingInputs, feedingInputTypes and the input class
 * functions reduce the collection further. The overloads with a RouteIndex work on the caller's
 * index, while the others gather one for the single call.
 */
#include "tebil/scenario/devices/deviceports.h"

#include "tebil/db/dbmanager.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/scenario/devices/amplifiergenericobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/protocol/v2/channelinputlevels.h"

#include <QCoreApplication>
#include <QDebug>

#include <optional>

namespace Tebil {

namespace {

// Child name under an input's address where the preset keeps the input's type.
const QString kInputtype = QStringLiteral("inputtype");

//! The part of an id at position, and whether it is a decimal number.
struct IdParts
{
    // Splitting keeps empty parts: "component.2.0" gives three parts, and an empty id gives one
    // empty part.
    QStringList parts;

    explicit IdParts(const QString &id)
        : parts(id.split(QLatin1Char('.')))
    {
    }
    // An index past the end gives an empty string, so at(1) of a one-part id such as "system"
    // needs no length check.
    QString at(int i) const { return parts.value(i); }
    bool number(int i, int *value) const
    {
        // A missing or non-numeric part sets *value to 0 and answers false, so the number means
        // something only after the result was tested.
        bool ok = false;
        *value = parts.value(i).toInt(&ok, 10);
        return ok;
    }
};

// Looks the text up in the translation context of RoutingModel, so a source text changed here must
// change in that context too, or it appears untranslated.
QString trRouting(const char *text)
{
    return QCoreApplication::translate("Tebil::RoutingModel", text);
}

} // namespace

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const FeedingInput &key, size_t seed) noexcept
#else
uint qHash(const FeedingInput &key, uint seed) noexcept
#endif
{
    // Combines the same two members that operator== compares, as QSet requires. The amplifier
    // counts by its address, so the iteration order of such a set can differ between runs and no
    // result may depend on it.
    return ::qHash(quintptr(key.amplifier), seed) ^ Tebik::qHash(key.input, seed);
}

QString hwInputPortId(int inputType)
{
    // The number is an input type and not a running index: type 7 gives "hwi.7", which
    // inputClassOfPort reads back as digital.
    return QStringLiteral("hwi.%1").arg(inputType);
}

QString hwOutputPortId(int index)
{
    return QStringLiteral("hwo.%1").arg(index);
}

QString ampOutputPortId(int index)
{
    // Indexes count from 0 while labels count from 1: "amp.0" is shown as "Amp Out 1".
    return QStringLiteral("amp.%1").arg(index);
}

QString systemPortId()
{
    // This id carries no number and has no class of its own in inputClassOfPort, so
    // portsCompatible accepts just the Direct out-port for it.
    return QStringLiteral("system");
}

const QString &vmDirectPortId()
{
    static const QString id = QStringLiteral("vm.direct");
    return id;
}

QStringList componentPortIds(int componentIndex, int inputCount)
{
    // For component 2, a count of 0 gives "component.2" and a count of 2 gives "component.2.0" and
    // "component.2.1".
    if (inputCount <= 0)
        return {QStringLiteral("component.%1").arg(componentIndex)};
    QStringList ids;
    for (int j = 0; j < inputCount; ++j)
        ids << QStringLiteral("component.%1.%2").arg(componentIndex).arg(j);
    return ids;
}

InputClass inputClassOfType(int t)
{
    // Types outside the four ranges, such as 0 or 16 to 19, fall through to Undetermined.
    if ((t >= 3 && t <= 6) || (t >= 20 && t <= 22))
        return InputClass::Analog;
    if ((t >= 7 && t <= 15) || (t >= 23 && t <= 25))
        return InputClass::Digital;
    return InputClass::Undetermined;
}

InputClass inputClassOfPort(const QString &inPortId)
{
    // Only the first part decides here, so "component.2" and "component.2.1" are both component
    // inputs.
    const IdParts id(inPortId);
    if (id.at(0) == QLatin1String("component"))
        return InputClass::Component;
    if (inPortId.startsWith(QLatin1String("hwi."))) {
        int type = 0;
        return id.number(1, &type) ? inputClassOfType(type) : InputClass::Undetermined;
    }
    return InputClass::Undetermined;
}

OutPortKind outPortKind(const QString &outPortId)
{
    // The direct port must match as a whole id, while amplifier outputs are recognised by their
    // first part whatever number follows.
    if (outPortId == vmDirectPortId())
        return OutPortKind::Direct;
    const QString first = IdParts(outPortId).at(0);
    if (first == QLatin1String("amp") || first == QLatin1String("hwo"))
        return OutPortKind::AmplifierOut;
    return OutPortKind::Other;
}

bool portsCompatible(InputClass inPortClass, OutPortKind kind)
{
    // An out-port of an unknown kind feeds nothing, not even a component input.
    switch (kind) {
    case OutPortKind::AmplifierOut:
        return inPortClass == InputClass::Component;
    case OutPortKind::Direct:
        return true;
    case OutPortKind::Other:
        break;
    }
    return false;
}

QString portLabel(const QString &portId, QObject *device)
{
    // A branch that cannot resolve its part falls through to the last return and shows the raw id.
    // The device matters for component ids alone and may be null for the rest.
    const IdParts id(portId);
    const QString p0 = id.at(0);
    int n = 0;
    if (p0 == QLatin1String("hwi")) {
        if (id.number(1, &n)) {
            const auto name = Tebik::inputSelectionNames.constFind(n);
            if (name != Tebik::inputSelectionNames.constEnd())
                return name.value();
        }
    } else if (p0 == QLatin1String("vm")) {
        if (id.at(1) == QLatin1String("direct"))
            return trRouting("Direct Out");
    } else if (p0 == QLatin1String("amp")) {
        if (id.number(1, &n))
            return trRouting("Amp Out %1").arg(n + 1);
    } else if (p0 == QLatin1String("hwo")) {
        if (id.number(1, &n))
            return trRouting("Out %1").arg(n + 1);
    } else if (p0 == QLatin1String("component")) {
        auto *system = qobject_cast<LoudspeakerSystemObject *>(device);
        if (system && id.number(1, &n)) {
            const QString label = componentLabel(system, n);
            if (!label.isEmpty())
                return label;
        }
    }
    return portId;
}

QString componentLabel(LoudspeakerSystemObject *system, int i)
{
    if (!system)
        return QString();
    const Dad::SpeakerSystemData data = system->systemData();
    if (data.isNull())
        return QString();
    // The system's category decides where the name comes from: the component itself, an element of
    // the current setup, or the system as a whole.
    switch (data.description().systemCategory()) {
    case 0: {
        if (i < 0 || i >= data.componentCount())
            return QString();
        const QStringList ids = data.componentIds();
        const QString name = data.componentInfo(i).name;
        // Components that share an id are told apart by an ordinal. With the ids A, B, A, index 2
        // finds two equal ids and one of them before it, so its label ends in "(2)", index 0 gets
        // "(1)", and B stays without a number.
        const int same = int(ids.count(ids.at(i)));
        if (same <= 1)
            return name;
        const int ordinal = 1 + int(ids.mid(0, i).count(ids.at(i)));
        return QStringLiteral("%1 (%2)").arg(name).arg(ordinal);
    }
    case 1: {
        const auto elements = data.currentSetup().elements;
        // An index outside the setup gives "?", which is not empty, so portLabel shows it in place
        // of the id.
        return i >= 0 && i < elements.size() ? elements.at(i).elementName : QStringLiteral("?");
    }
    case 2:
        return i == 0 && data.componentCount() > 0 ? data.componentInfo(0).name : QString();
    case 3:
    case 4:
        return i == 0 ? system->name() : QString();
    default:
        return QString();
    }
}

QStringList amplifierInPortIds(const Tebik::AmplifierCharacteristic &model)
{
    QStringList ids;
    const QList<int> types = model.physicalInputTypes();
    for (int type : types)
        ids << hwInputPortId(type);
    return ids;
}

QStringList amplifier2OutPortIds(const Tebik::DPreset *preset)
{
    QStringList ids;
    if (!preset)
        return ids;
    // The count comes from the preset the device holds, so port "amp.n" and the preset's output n
    // stay matched for amplifier2InputChannelsOfPort.
    const int count = preset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
    for (int i = 0; i < count; ++i)
        ids << ampOutputPortId(i);
    return ids;
}

QStringList amplifierOutPortIds(const DbManager *definition, const QString &deviceName)
{
    if (!definition) {
        qWarning() << deviceName << "has no definition";
        return {};
    }
    const Tebik::AmplifierCharacteristic &model = definition->amplifierCharacteristic();
    QStringList ids;
    // The listed device types name their outputs "hwo.i"; the others take the default branch and
    // get "amp.i".
    switch (model.deviceType()) {
    case 65:
    case 72:
    case 134:
    case 135:
    case 154:
    case 176:
    case 177: {
        const Tebik::PresetDescription *description = definition->presetDescription();
        const int outputs = description ? description->maxChildren(QStringLiteral("device"), QStringLiteral("output"))
                                        : 0;
        // The smaller number wins: 8 outputs in the preset description with a channel limit of 4
        // give "hwo.0" to "hwo.3". Without a description there are none.
        const int count = qMin(outputs, model.channelLimit());
        for (int i = 0; i < count; ++i)
            ids << hwOutputPortId(i);
        break;
    }
    default:
        for (int i = 0; i < model.outputCount(); ++i)
            ids << ampOutputPortId(i);
        break;
    }
    return ids;
}

QList<InputChannelRef> amplifier2InputChannelsOfPort(const Tebik::DPreset *preset, const QString &deviceName,
                                                     const QString &outPortId)
{
    const IdParts id(outPortId);
    int n = 0;
    if (id.at(0) != QLatin1String("amp") || !id.number(1, &n)) {
        qWarning().noquote() << "Unsupported port type for Amplifier2Object:" << deviceName << "/" << outPortId
                             << " - not implemented!";
        return {};
    }
    const Tebik::TIAddr inputRef{QStringLiteral("device"), QStringLiteral("output"), n, QStringLiteral("input-ref")};
    // Stays -1 when the preset or the reference is missing, so these cases and a stored negative
    // reference share one exit. Past that exit the preset is known to be non-null.
    int d = -1;
    if (preset && preset->contains(inputRef))
        d = preset->value(inputRef).toInt();
    if (d < 0)
        return {};
    const Tebik::TIAddr input{QStringLiteral("device"), QStringLiteral("input"), d};
    // An input without a stored type counts as Off. A stored one is converted through the item's
    // description where there is one.
    int type = E::Off;
    const Tebik::TIAddr typeAddress = input.child(kInputtype);
    if (preset->contains(typeAddress)) {
        const Tebik::TreeItem *item = preset->item(typeAddress);
        type = item->description() ? item->description()->binaryValue(item->value()) : enumValueOf(item->value());
    }
    QList<InputChannelRef> channels;
    // One input can give several entries that differ in their channel alone, one for each member
    // of its type.
    const QList<int> members = memberInputTypeList(type);
    for (int channel : members)
        channels << InputChannelRef{input, channel};
    return channels;
}

namespace {

/*!
 * Calls visit(amplifier, channels) for every in-port of the device that a
 * DSP amplifier feeds; answers whether every in-port was fed so.
 */
template<typename Visit>
bool visitFeedingPorts(DeviceObject *device, const RouteIndex &routes, Visit visit)
{
    // Without a device, as with a device that has no in-ports, there is nothing unfed and the
    // answer is true; visit is then not called.
    if (!device)
        return true;
    bool allFed = true;
    const QStringList inPorts = device->inPortIds();
    for (const QString &port : inPorts) {
        RoutingObject *route = routes.routeTo(device, port);
        auto *amplifier = qobject_cast<AmplifierGenericObject *>(routes.outDevice(route));
        // An unfed in-port spoils the answer but does not end the walk, because feedingDspChannels
        // wants the amplifiers behind the remaining in-ports as well.
        if (!amplifier || amplifier->dspId() < 0) {
            allFed = false;
            continue;
        }
        visit(amplifier, amplifier->inputChannelsOfPort(route->value(QStringLiteral("out_port_id")).toString()));
    }
    return allFed;
}

//! The routes of the device's own routing, gathered for one device; none without a routing.
std::optional<RouteIndex> routesOf(DeviceObject *device)
{
    RoutingModel *routing = routingModelOf(device);
    if (!device || !routing)
        return std::nullopt;
    return RouteIndex(routing);
}

} // namespace

QMultiHash<AmplifierGenericObject *, InputChannelRef> feedingChannels(DeviceObject *device)
{
    const std::optional<RouteIndex> routes = routesOf(device);
    return routes ? feedingChannels(device, *routes) : QMultiHash<AmplifierGenericObject *, InputChannelRef>();
}

QMultiHash<AmplifierGenericObject *, InputChannelRef> feedingChannels(DeviceObject *device, const RouteIndex &routes)
{
    // A multi-hash keeps one entry per channel under the same amplifier, and it keeps equal
    // entries when two in-ports share an out-port.
    QMultiHash<AmplifierGenericObject *, InputChannelRef> result;
    const bool allFed =
        visitFeedingPorts(device, routes, [&](AmplifierGenericObject *amplifier, const QList<InputChannelRef> &channels) {
            for (const InputChannelRef &channel : channels)
                result.insert(amplifier, channel);
        });
    // One unfed in-port and the device has no feeding channels at all.
    return allFed ? result : QMultiHash<AmplifierGenericObject *, InputChannelRef>();
}

QList<DspChannelRef> feedingDspChannels(DeviceObject *device)
{
    QList<DspChannelRef> result;
    const std::optional<RouteIndex> routes = routesOf(device);
    if (!routes)
        return result;
    // The answer of visitFeedingPorts is left unused on purpose, since a partly fed device still
    // reports what it has.
    visitFeedingPorts(device, *routes, [&](AmplifierGenericObject *amplifier, const QList<InputChannelRef> &channels) {
        for (const InputChannelRef &channel : channels) {
            // The channel number is dropped, so two channels of one input become the same
            // reference. The list is searched before appending, which keeps the order of the
            // in-ports.
            const DspChannelRef ref{amplifier, channel.input};
            if (!result.contains(ref))
                result.append(ref);
        }
    });
    return result;
}

QSet<FeedingInput> feedingInputs(DeviceObject *device)
{
    const std::optional<RouteIndex> routes = routesOf(device);
    return routes ? feedingInputs(device, *routes) : QSet<FeedingInput>();
}

QSet<FeedingInput> feedingInputs(DeviceObject *device, const RouteIndex &routes)
{
    // The set merges channels of the same amplifier input into one element.
    QSet<FeedingInput> inputs;
    const auto channels = feedingChannels(device, routes);
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        inputs.insert(FeedingInput{it.key(), it.value().input});
    return inputs;
}

QMultiHash<AmplifierGenericObject *, int> feedingInputTypes(DeviceObject *device)
{
    const std::optional<RouteIndex> routes = routesOf(device);
    return routes ? feedingInputTypes(device, *routes) : QMultiHash<AmplifierGenericObject *, int>();
}

QMultiHash<AmplifierGenericObject *, int> feedingInputTypes(DeviceObject *device, const RouteIndex &routes)
{
    QMultiHash<AmplifierGenericObject *, int> types;
    const auto channels = feedingChannels(device, routes);
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        types.insert(it.key(), userInputTypeFor(it.value().channel, it.key()->userInput()));
    return types;
}

InputClass inputClassOfInput(AmplifierGenericObject *amplifier, const Tebik::TIAddr &input)
{
    Tebik::DPreset *preset = amplifier ? amplifier->inputPreset(input) : nullptr;
    if (!preset) {
        qWarning() << "Preset for" << (amplifier ? amplifier->name() : QString())
                   << "misses itypepreset - can't determine InputClass";
        return InputClass::Undetermined;
    }
    const Tebik::TIAddr typeAddress = input.child(kInputtype);
    // An input without a stored type is treated as type 0, which is then resolved by the
    // amplifier's user input like a stored one.
    const int type = preset->contains(typeAddress) ? enumValueOf(preset->value(typeAddress)) : 0;
    return inputClassOfType(userInputTypeFor(type, amplifier->userInput()));
}

QList<InputClass> feedingInputClasses(const QSet<FeedingInput> &inputs)
{
    QList<InputClass> classes;
    for (const FeedingInput &input : inputs)
        classes << inputClassOfInput(input.amplifier, input.input);
    return classes;
}

InputClass deviceInputClass(DeviceObject *device)
{
    // One unfed in-port empties feedingInputs, the class list is then empty too, and
    // combinedInputClass answers Analog.
    return combinedInputClass(feedingInputClasses(feedingInputs(device)));
}

InputClass deviceInputClass(DeviceObject *device, const RouteIndex &routes)
{
    return combinedInputClass(feedingInputClasses(feedingInputs(device, routes)));
}

InputClass combinedInputClass(const QList<InputClass> &classes)
{
    bool anyAboveComponent = false;
    bool allDigital = true;
    for (InputClass c : classes) {
        // Compares by the numeric order of InputClass, so Analog and Component must stay below
        // Digital and Undetermined.
        anyAboveComponent = anyAboveComponent || int(c) > int(InputClass::Component);
        allDigital = allDigital && c == InputClass::Digital;
    }
    // Must come before the digital test, because an empty list leaves allDigital true. Two digital
    // inputs give Digital, digital with analog gives Undetermined, and analog with component gives
    // Analog.
    if (!anyAboveComponent)
        return InputClass::Analog;
    return allDigital ? InputClass::Digital : InputClass::Undetermined;
}

} // namespace Tebil
