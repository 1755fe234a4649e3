#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebil/mock/mockcuscon.h"
#include "tebil/mock/mockdevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Tebik {
class DPreset;
}

namespace Tebil {

class GlobalPresetContext;

/*!
 * The simulated second-generation amplifier. It answers the protocol-2
 * messages of the device requests from what a real amplifier keeps: device
 * data and description, a store of binary presets whose live slot holds the
 * running preset, the user preset list built from that store, the crossover
 * brand map, custom controls with their values, and monitoring data while
 * live mode runs.
 *
 * The live preset and the live slot's image are kept equal: edits of the
 * live preset store its image at once, a new image in the live slot is
 * decoded into a new live preset.
 */
class Amp2MockDevice : public Tebik::MockDevice
{
    Q_OBJECT

public:
    //! The live slot: position 255, up flag clear, bank 0.
    static constexpr Tebik::PresetInfoList::Index LiveSlot{255, false, 0};

    using CusConEntry = MockCusCon;

    /*!
     * The repository must outlive the device. setLivePreset() must be called
     * before the first message is answered.
     */
    Amp2MockDevice(const Tebik::DeviceData &data, const Tebik::DeviceConfigRepo *repository,
                   const Tebik::DeviceSpecMini &typeId, quint32 uniqueId, QObject *parent = nullptr);
    ~Amp2MockDevice() override;

    Tebik::DeviceData deviceData() const override;
    QByteArrayList descriptionEntries() const override;
    quint32 uniqueId() const override;
    Reply handleMessage(const Tebik::DeviceCommand &command) override;

    //! Stores the preset's image in the live slot and runs it.
    void setLivePreset(const Tebik::DPreset &preset);
    //! Gives the demo user preset at a position its own sound.
    using DemoPresetShaper = std::function<void(Tebik::DPreset &preset, int position)>;
    /*!
     * User presets of the live preset under the names, each shaped by \a shape
     * when given, the first of them recalled.
     */
    void installDemoUserPresets(const QStringList &names, const DemoPresetShaper &shape = {});
    /*!
     * Stores the crossover presets at their indices as uploads would have
     * left them; with a version, they are the device's factory preset library
     * of that version.
     */
    void installCrossoverPresets(const QList<QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>> &presets,
                                 std::optional<quint8> libraryVersion);
    //! Null before setLivePreset().
    const Tebik::DPreset *livePreset() const { return mLivePreset.get(); }
    //! Whether the live preset was edited since the last recall.
    bool isDirty() const { return mDirty; }
    const QMap<Tebik::PresetInfoList::Index, QByteArray> &presetStore() const { return mPresetStore; }
    const Tebik::PresetInfoList &presetList() const { return mPresetList; }
    quint8 libraryVersion() const { return mLibraryVersion; }
    const QMap<QString, QString> &brandMap() const { return mBrandMap; }
    QByteArray passwordHash() const { return mPasswordHash; }
    const QMap<QByteArray, CusConEntry> &cusCons() const { return mCusCons; }
    bool isLiveModeActive() const;
    bool isMonitoring() const;
    int monitoringInterval() const;

    //! Replaces the live preset by a default one of the same description and reports the recall.
    void resetLivePreset();

    /*!
     * Applies custom-control values to the preset as offsets: gains and
     * delays are added, mutes combined, EQ bands added while the item takes
     * them. Returns the EQ-overflow mask: bit n for an addressed item with
     * last index n that could not take all bands.
     */
    static quint32 applyCusConValues(const Tebik::CusConDefinition &definition, const Tebik::CusConValues &values,
                                     Tebik::DPreset &preset);

private:
    struct Message;

    // Device data and live mode.
    QByteArray deviceDataBlock() const;
    void handleDeviceData(const Message &message);
    void handleDeviceDataWrite(const QByteArray &blob);
    void handleConnection(const Message &message);
    void onLiveModeTimeout();
    void emitMonitoringData();

    // Presets and parameter writes.
    void reloadLivePreset();
    void runLiveImage(const QByteArray &image);
    void storeLiveImage();
    void rebuildPresetList();
    void updateStatusEntry();
    QByteArray presetListBlock(const Message &message) const;
    QByteArray userPresetList(quint32 crt) const;
    QByteArray buildCrossoverList(quint32 crt) const;
    QByteArray buildPowerAmpList() const;
    void handlePresetListWrite(const Message &message);
    Tebik::BasicHeader activePresetReply(const Message &message) const;
    Tebik::PresetInfoList::Index activeIndex() const;
    void handleRecall(const Message &message);
    void handleDelete(const Message &message);
    QByteArray presetImage(const Message &message) const;
    void storePresetImage(Tebik::PresetInfoList::Index index, const QByteArray &image, bool recall);
    void handleErase(const Message &message);
    bool handleParameterWrite(const Message &message);
    void requireLivePreset() const;

    // Custom controls.
    QByteArray cusConList() const;
    QByteArray cusConName(const Message &message) const;
    CusConEntry &installedCusCon(const QByteArray &name);
    QByteArray cusConDefinitionRead(const Message &message, Tebik::BasicHeader &reply);
    void handleCusConTransfer(const Message &message);
    void handleCusConLiveCommand(const Message &message);
    void removeCusCon(const Message &message);
    QByteArray cusConValuesBlock(const Message &message);
    void handleCusConValues(const Message &message);

    const Tebik::DeviceConfigRepo *mRepository;
    quint32 mUniqueId;
    std::shared_ptr<GlobalPresetContext> mPresetContext;
    Tebik::DeviceData mDeviceData;
    QByteArrayList mDescriptionBlobs;
    Tebik::PresetInfoList mPresetList;
    QMap<Tebik::PresetInfoList::Index, QByteArray> mPresetStore;
    quint8 mLibraryVersion = 255;
    QMap<QString, QString> mBrandMap;
    QMap<QByteArray, CusConEntry> mCusCons;
    QByteArray mPasswordHash;
    QTimer *mLiveModeTimer;
    QTimer *mMonitoringTimer;
    std::unique_ptr<Tebik::DPreset> mLivePreset;
    bool mDirty = false;
};

} // namespace Tebil
