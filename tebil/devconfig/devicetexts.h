#pragma once

// Facts about a device as the views show them: vendor names, the connection,
// problems, the preset library's state, hardware features, and what the
// description entries say about serial numbers, master gain and MAC address.

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Tebik {
class Device;
class DeviceData;
class PresetDescription;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

//! Display names and prefixes of vendors, filled by whoever knows them.
class VendorInformation
{
public:
    //! The known name; "Morvenhal" for 1, "NOT SET" for 255, else the id in hexadecimal.
    QString vendorName(uchar vendorId) const;
    //! The known prefix or an empty text.
    QString vendorPrefix(uchar vendorId) const;
    //! The vendor ids the application knows, ascending: the built-in vendor 1
    //! and every registered or offered one below 255.
    QList<int> knownVendorIds() const;

    QHash<uchar, QString> names;
    QHash<uchar, QString> prefixes;
    //! Ids the vendor lists offer without a name of their own: they show the fallback.
    QSet<uchar> offeredIds;
};

struct VendorSerial
{
    enum Kind { None = 0, Number = 1, Text = 2 };
    int kind = None;
    quint16 number = 0;
    QString text;
};

struct MasterGainExtension
{
    double gain = 0.0;
    bool mute = false;
};

struct HardwareFeature
{
    QString name;
    bool visible = false;  //!< the vendor data dialog shows the flag
    bool readOnly = false; //!< its editor is disabled
    bool listed = false;   //!< the device information names it when set
};

struct MacAddress
{
    std::array<uchar, 6> bytes{};
    bool valid = false;
};

//! "Offline", "Virtual" for a simulated device, else the port name or the IP address.
QString deviceAddressText(const Tebik::Device *device);
//! The hardware flags, without the large-memory bit on HMX modules whose firmware cannot use it yet.
quint32 effectiveFeatureFlags(const Tebik::Device *device);
QStringList deviceProblems(const Tebik::DeviceData &data);
//! deviceProblems plus the state of the device's preset library.
QStringList presetLibraryProblems(const Tebik::Device *device);
//! Empty, the one problem, or an HTML list of them.
QString presetLibraryProblemText(const Tebik::Device *device);
//! The referenced preset's name ("*" when changed, and the preset it is based on); fallback without one.
QString presetLibraryStateText(const Tebik::PresetListSyncer *syncer, const QString &fallback);
QString presetLibraryVersionText(std::optional<uchar> version);
HardwareFeature hardwareFeature(int deviceTypeId, int bitIndex);
VendorSerial componentVendorSerial(const Tebik::DeviceData &data, const QByteArrayList &entries, int componentIndex);
//! The serial number the device goes by: the vendor's of component 0 when it has one, else its board's; "-" without either.
QString deviceSerialText(const Tebik::DeviceData &data, const QByteArrayList &entries);
MasterGainExtension masterGainExtension(const Tebik::Device *device, const Tebik::PresetDescription *description);
MacAddress componentMacAddress(const Tebik::Device *device, int componentIndex);
//! Word characters, parentheses and blanks only, at most the preset name length; "(unnamed)" when empty.
QString sanitizePresetName(const QString &name);
//! Whether the preset type's channels have a fixed number of EQ bands.
bool hasFixedEqCount(int configTypeId);

} // namespace Tebil
