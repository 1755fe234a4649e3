#pragma once

// Port ids of scenario devices, the rule that decides which out-port may feed
// which in-port, port labels, and the search from a device back to the
// amplifier inputs that feed it. Port ids are stored verbatim in the table
// "routing", so their text forms belong to the file format.

#include "tebik/preset/tree/tiaddr.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Tebik {
class AmplifierCharacteristic;
class DPreset;
} // namespace Tebik

namespace Tebil {

class AmplifierGenericObject;
class DbManager;
class DeviceObject;
class LoudspeakerSystemObject;
class RouteIndex;

//! One channel (an input type) of an amplifier input that feeds a port.
struct InputChannelRef
{
    Tebik::TIAddr input;
    int channel = 0;

    bool operator==(const InputChannelRef &o) const { return channel == o.channel && input == o.input; }
};

enum class InputClass { Analog = 0, Component = 1, Digital = 2, Undetermined = 3 };
enum class OutPortKind { AmplifierOut = 0, Direct = 1, Other = 2 };

//! An amplifier input that feeds a device, whatever channels of it do.
struct FeedingInput
{
    AmplifierGenericObject *amplifier = nullptr;
    Tebik::TIAddr input;

    bool operator==(const FeedingInput &o) const { return amplifier == o.amplifier && input == o.input; }
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const FeedingInput &key, size_t seed = 0) noexcept;
#else
uint qHash(const FeedingInput &key, uint seed = 0) noexcept;
#endif

QString hwInputPortId(int inputType);
QString hwOutputPortId(int index);
QString ampOutputPortId(int index);
QString systemPortId();
//! The virtual matrix's only out-port.
const QString &vmDirectPortId();
//! "component.i" without listed inputs, else "component.i.0" .. "component.i.(k-1)".
QStringList componentPortIds(int componentIndex, int inputCount);

InputClass inputClassOfType(int inputType);
InputClass inputClassOfPort(const QString &inPortId);
OutPortKind outPortKind(const QString &outPortId);
//! The virtual matrix feeds every in-port, amplifier outputs only component inputs.
bool portsCompatible(InputClass inPortClass, OutPortKind outPortKind);

//! How the routing editor names a port; the id itself when nothing better is known.
QString portLabel(const QString &portId, QObject *device);
//! The label of a system's component by the system's category; empty when there is none.
QString componentLabel(LoudspeakerSystemObject *system, int componentIndex);

// The port lists of the amplifier kinds, for their device objects.
//! "hwi.t" for every physical input type of the model, in the model's order.
QStringList amplifierInPortIds(const Tebik::AmplifierCharacteristic &model);
//! "amp.i" for every output of the preset; none without a preset.
QStringList amplifier2OutPortIds(const Tebik::DPreset *preset);
/*!
 * The out-ports of a first-generation amplifier by its DSP definition:
 * hardware outputs for the types that name them, else amplifier outputs.
 * Without a definition, a warning with the device name and none.
 */
QStringList amplifierOutPortIds(const DbManager *definition, const QString &deviceName);
/*!
 * The input channels behind out-port "amp.n" of a second-generation
 * amplifier: the members of the type of the input its output n refers to.
 */
QList<InputChannelRef> amplifier2InputChannelsOfPort(const Tebik::DPreset *preset, const QString &deviceName,
                                                     const QString &outPortId);

//! Empty as soon as one in-port of the device is unrouted or fed by no amplifier with a dsp row.
QMultiHash<AmplifierGenericObject *, InputChannelRef> feedingChannels(DeviceObject *device);
//! The same over routes gathered once, for a pass over many devices.
QMultiHash<AmplifierGenericObject *, InputChannelRef> feedingChannels(DeviceObject *device, const RouteIndex &routes);

//! A DSP input channel: the device whose DSP preset holds it and its address there.
struct DspChannelRef
{
    DeviceObject *device = nullptr;
    Tebik::TIAddr channel;

    bool operator==(const DspChannelRef &o) const { return device == o.device && channel == o.channel; }
};
/*!
 * The amplifier inputs that feed the device through the routing, each once,
 * in the order of the device's in-ports. Unlike feedingChannels, an unrouted
 * in-port or one fed by a device without DSP only adds nothing, so a
 * partly connected system still names the channels it has.
 */
QList<DspChannelRef> feedingDspChannels(DeviceObject *device);
QSet<FeedingInput> feedingInputs(DeviceObject *device);
QSet<FeedingInput> feedingInputs(DeviceObject *device, const RouteIndex &routes);
//! The feeding channels with user choices resolved by each amplifier's user input.
QMultiHash<AmplifierGenericObject *, int> feedingInputTypes(DeviceObject *device);
QMultiHash<AmplifierGenericObject *, int> feedingInputTypes(DeviceObject *device, const RouteIndex &routes);
InputClass inputClassOfInput(AmplifierGenericObject *amplifier, const Tebik::TIAddr &input);
QList<InputClass> feedingInputClasses(const QSet<FeedingInput> &inputs);
//! Analog, Digital or Undetermined; an incompletely routed device counts as analog.
InputClass deviceInputClass(DeviceObject *device);
InputClass deviceInputClass(DeviceObject *device, const RouteIndex &routes);
//! The class of a device fed by inputs of these classes: Analog unless one is above Component.
InputClass combinedInputClass(const QList<InputClass> &classes);

} // namespace Tebil
