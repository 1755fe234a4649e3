#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/cuscon/cusconctldefinition.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <set>
#include <string>
#include <vector>

namespace Tebik {

class BinaryConverter;

/*!
 * A custom control panel as defined once and installed on every device it
 * controls. Every device keeps the whole control list but only its own
 * connections, so a definition read from devices is the merge of one
 * definition block per device (mergeDeviceBlock). Shared by std::shared_ptr.
 */
class CusConDefinition
{
public:
    //! Bytes of the list record the program writes.
    static constexpr int ListRecordSize = 32;
    //! Bytes of a list entry read from a device: the record and the display name.
    static constexpr int DeviceListRecordSize = 64;
    //! Display name and colour after the controls of a definition block.
    static constexpr int OwnTrailerSize = 36;
    static constexpr int IdWidth = 23;
    static constexpr int ControlNameWidth = 24;
    static constexpr int DisplayNameWidth = 32;
    static constexpr int ControlRecordSize = 28;
    static constexpr int AddressRecordSize = 8;
    //! Elements after "device" that the address record carries.
    static constexpr int MaxAddressDepth = 3;

    /*!
     * A new definition without controls. An empty identifier is replaced by
     * a random UUID in standard Base64 without padding (22 characters).
     */
    CusConDefinition(const QString &displayName, const QColor &displayColour, const QByteArray &identifier);
    //! A definition without controls and colour from a 64-byte list entry of a device.
    explicit CusConDefinition(const QByteArray &deviceListRecord);

    std::string cusConId;
    std::vector<CusConCtlDefinition> controls;
    //! Latin-1; a device keeps 32 bytes of it.
    std::string displayName;
    //! Invalid when not given.
    QColor displayColour;
    //! Bytes of the block trailer; 35 or less means the trailer holds no colour.
    int trailerSize = OwnTrailerSize;
    //! Devices whose connections the definition holds.
    std::set<quint32> dataSources;
    int nDevicesInvolved = 0;
    //! Cleared by any disagreement between device blocks; never set again.
    bool isConsistent = true;
    /*!
     * Set in a definition built in this program; a definition read from
     * device lists and one read from a file that cleared it have it clear.
     * Only the custom-controller file carries it.
     */
    bool isMadeHere = true;

    //! Appends the control; its devices join dataSources and nDevicesInvolved follows them.
    void addControl(CusConCtlDefinition &&control);
    //! Drops the device and its connections; nDevicesInvolved stays.
    void removeDevice(quint32 uniqueId);
    //! One default value per control.
    CusConValues makeEmptyValues() const;
    //! One value per control, of its type, with the control's band count for EQs.
    bool acceptsValues(const CusConValues &values) const;
    bool hasMuteControl() const;

    //! Device count, identifier and trailer size in 32 bytes.
    QByteArray toListRecord() const;
    /*!
     * The definition block for one device: every control with that device's
     * connections and the EQ defaults, then the display name and colour.
     * Throws TreeExportFailure for a connection the address record cannot
     * carry, IllegalCusConValue for EQ defaults beyond the band count byte.
     */
    QByteArray toDeviceBlock(quint32 uniqueId, const BinaryConverter &converter) const;
    /*!
     * Merges one device's definition block. The first block merged into a
     * definition without controls defines them; later blocks must agree and
     * contribute their connections, replacing those merged for the device
     * before. Throws TreeImportFailure, SplitOffParseFailed for short blocks
     * and IllegalCusConValue for bad EQ bands; what was merged stays.
     */
    void mergeDeviceBlock(quint32 uniqueId, const QByteArray &block, const BinaryConverter &converter);

    //! "display name (identifier)".
    QString describe() const;
    QString nameAsQString() const;

private:
    void updateDevicesInvolved() { nDevicesInvolved = int(dataSources.size()); }
};

} // namespace Tebik
