#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/device/firmwareversionnumber.h"
#include "tebik/protocol/abstractheader.h"
#include "tebik/protocol/connectioninfo.h"
#include "tebik/protocol/v2/monitoringdata.h"

#include <QBitArray>
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace Tebik {

class AbstractDeviceCommandFactory;
class AbstractPresetPreprocessor;
class AbstractRequest;
class BinaryConverter;
class DeviceCommunicator;
class DPreset;
class PresetListSyncer;
class SimpleCommandRequest;

/*!
 * The application's view of one controllable device, whatever transport
 * reaches it. Code above the device layer talks to this interface only: it
 * reads identity and data, creates requests (returned already started) and
 * listens to the signals.
 */
class Device : public QObject
{
    Q_OBJECT

public:
    //! Bits of the erase request.
    enum EraseFlag {
        FactoryPresetLibs = 1,
        LivePreset = 2, //!< the current audio state
        CusCons = 4,
        UserSettings = 8, //!< alone: all user settings; also combined with LivePreset or CusCons
    };
    Q_ENUM(EraseFlag)

    //! Erasing takes the device far longer than the default command time-out allows.
    static constexpr int EraseTimeoutMs = 20000;

    explicit Device(QObject *parent);
    ~Device() override;

    virtual ConnectionInfo connectionInfo() const = 0;
    //! One 68-byte block per component.
    virtual DeviceData deviceData() const = 0;
    //! The component description blobs, one per component.
    virtual QByteArrayList descriptionEntries() const = 0;
    //! The name in the device data.
    virtual QString name() const;
    //! One bit per component, set while it is online.
    virtual QBitArray onlineComponents() const = 0;
    virtual int componentCount() const = 0;
    //! A device request sends the commands of each factory.
    virtual QList<AbstractDeviceCommandFactory *> commandFactories() const = 0;
    virtual quint32 uniqueId() const;
    virtual AbstractRequest *createActivePresetIdRequest() = 0;
    virtual AbstractRequest *createSubmitPresetRequest(const QList<QByteArray> &images, PresetInfoList::Index index,
                                                       quint8 flags) = 0;
    virtual AbstractRequest *createRetrievePresetRequest(PresetInfoList::Index index,
                                                         std::optional<quint8> component) = 0;
    virtual AbstractRequest *createSubmitDeviceDataRequest(const DeviceData &data, const QByteArray &extraBytes,
                                                           bool bytesOnly, quint8 flags) = 0;
    virtual DeviceCommunicator *communicator() const = 0;
    //! A notification carried inside an answer; ignored by default.
    virtual void handleAncillaryNotification(Tebik::AbstractHeaderPtr header);
    //! The block written when device data is submitted for a component.
    virtual DeviceData::Block deviceDataBlockForSubmit(const DeviceData::Block &block, int component) = 0;

    //! "\"Amp 1\" (uid=0x12ab0, dti=0xb1, fw=1.4.0.12)", for log lines and dialogs.
    QString identityString() const;
    //! True for a device without components.
    bool allComponentsOnline() const;
    //! Erases what the EraseFlag bits name (0: everything); started, with a 20000 ms time-out.
    SimpleCommandRequest *createEraseRequest(int flags);
    //! Recalls a stored preset; started, with a 2000 ms time-out.
    SimpleCommandRequest *createRecallRequest(PresetInfoList::Index index, int recallFlags);
    /*!
     * Converts the preset for this device and submits the images. A preset
     * the device cannot take is logged and submitted without images; other
     * conversion errors reach the caller.
     */
    AbstractRequest *submitPreset(const DPreset *preset, PresetInfoList::Index index, quint8 flags);
    //! Pins (or releases) the interface socket through which the device is reached.
    void lockSocket();
    void unlockSocket();

    AbstractPresetPreprocessor *presetPreprocessor() const { return mPresetPreprocessor; }
    BinaryConverter *binaryConverter() const { return mBinaryConverter; }
    PresetListSyncer *presetListSyncer() const { return mPresetListSyncer; }

Q_SIGNALS:
    void onlineStateChanged(Tebik::Device *dev);
    //! The device data, the description entries or the transport address changed.
    void deviceDataChanged(Tebik::Device *dev);
    //! A device-data read finished, also when nothing changed.
    void receivedDeviceData(Tebik::Device *dev);
    //! A gap in the device's action numbers: changes may have been missed.
    void actionGlitch();
    void receivedMonitoringData(Tebik::Device *dev, Tebik::MonitoringData monitoringData, int componentId);
    void recallNotificationReceived(Tebik::PresetInfoList::Index idx, Tebik::PresetInfoList::Index baseIdx,
                                    bool dirty);
    void cusConListChangePossible();

protected:
    void setPresetPreprocessor(AbstractPresetPreprocessor *preprocessor) { mPresetPreprocessor = preprocessor; }
    //! Shared, not owned.
    void setBinaryConverter(BinaryConverter *converter) { mBinaryConverter = converter; }
    //! A QObject child of the device.
    void setPresetListSyncer(PresetListSyncer *syncer) { mPresetListSyncer = syncer; }

private:
    AbstractPresetPreprocessor *mPresetPreprocessor = nullptr;
    BinaryConverter *mBinaryConverter = nullptr;
    PresetListSyncer *mPresetListSyncer = nullptr;
};

FirmwareVersionNumber firmwareVersionOf(const Device *device);
//! The 16-bit device type id of the device data.
unsigned int rawDeviceTypeId(const Device *device);
//! Vendor, device type and model ids; the empty id for a null device.
DeviceSpecMini deviceTypeIdOf(const Device *device);
//! The model ids of deviceTypeIdOf; empty for a null device.
QList<quint16> modelIdsOf(const Device *device);
QString deviceTypeIdText(const Device *device);
//! Submits the device data with no extra bytes.
AbstractRequest *submitDeviceData(Device *device, const DeviceData &data, quint8 flags);
//! Submits only the bytes, next to the device's own device data.
AbstractRequest *createSubmitDeviceDataRequest(Device *device, const QByteArray &bytes, quint8 flags);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::Device *)
