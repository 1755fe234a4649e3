#pragma once

// Names of a device's inputs and the lists of inputs a user can select,
// from the device's identity values and its description entries.

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

namespace Tebik {
class Device;
class DeviceData;
} // namespace Tebik

namespace Tebil {

//! Name of an input selection code; codes 1 to 3 are numbered when the device also has their second input.
QString inputName(uchar code, const QList<uchar> &deviceCodes);
//! The input selection codes of a device of the standard selection style.
QList<uchar> inputSelectionCodes(const Tebik::DeviceData &data);
//! inputSelectionCodes for HMX device types, none for others.
QList<uchar> deviceInputList(const Tebik::DeviceData &data);
//! An HMX device type with option bit 0: second inputs and sums.
bool hasExtraInputs(const Tebik::DeviceData &data);

namespace DescriptionBlob {
//! The first data byte of the last tag-1 entry of the first blob; 0 without one.
uchar tag1Entry(const QByteArrayList &descriptionEntries);
} // namespace DescriptionBlob

//! The selected input selection code; 0 without a device.
uchar inputSelectionByte(const Tebik::Device *device);
//! What the device's input is set to, as shown in the device table.
QString inputModeText(const Tebik::Device *device);

QString userInputName(int userInputType, const Tebik::DeviceData &data);
//! The concrete input of a user choice for kind 1 (analog), 2 (AES) or 3 (Dante).
int userInputTypeFor(int userInputType, int kind);
QList<int> userInputTypesStyle2(const Tebik::DeviceData &data);
QList<int> userInputTypesStyle1(const Tebik::DeviceData &data);
QList<int> userInputTypesDefault(const Tebik::DeviceData &data);
//! The user input types a device offers for selection.
QList<int> inputChoicesForDevice(const Tebik::DeviceData &data);
//! The values behind the device table's input editor.
QList<int> inputChoiceValues(const Tebik::DeviceData &data);
QStringList inputChoiceNames(const Tebik::DeviceData &data);

} // namespace Tebil
