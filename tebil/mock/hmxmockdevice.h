#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebil/mock/mockcuscon.h"
#include "tebil/mock/mockdevice.h"

#include <QByteArray>
#include <QMap>

#include <array>
#include <memory>

class QTimer;

namespace Tebik {
class DPreset;
}

namespace Tebil {

struct MockMessage;
struct VirtualDeviceSpec;

/*!
 * The simulated amplifier module. User presets (up flag set) hold only what
 * differs from a base preset: recalling one rebuilds the live preset from its
 * base. Custom controls installed on the device act on the live preset, and
 * the description reports input, master gain and the state of the channels.
 */
class HmxMockDevice : public Tebik::MockDevice
{
    Q_OBJECT

public:
    static constexpr Tebik::PresetInfoList::Index LiveSlot{255, false, 0};

    //! The repository must outlive the device. setLivePreset() gives it its running preset.
    HmxMockDevice(const VirtualDeviceSpec &spec, const Tebik::DeviceConfigRepo *repository, quint32 uniqueId,
                  QObject *parent = nullptr);
    ~HmxMockDevice() override;

    Tebik::DeviceData deviceData() const override;
    QByteArrayList descriptionEntries() const override;
    quint32 uniqueId() const override;
    Reply handleMessage(const Tebik::DeviceCommand &command) override;

    //! Stores the preset's image in the live slot and runs it.
    void setLivePreset(const Tebik::DPreset &preset);
    //! Stores the image under the first free position with that up flag in bank 0.
    void storeImage(const QByteArray &image, bool up);
    void storePreset(const Tebik::DPreset &preset, bool up);

    /*!
     * Adds a custom control's values to the preset as offsets (gains and
     * delays added, mutes combined); nothing while the control is bypassed.
     */
    static void applyCusCon(const MockCusCon &cusCon, Tebik::DPreset &preset);

    Tebik::PresetInfoList::Index activeIndex() const { return mActiveIndex; }
    Tebik::PresetInfoList::Index baseIndex() const { return mBaseIndex; }
    bool isDirty() const { return mDirty; }
    //! Null before setLivePreset().
    const Tebik::DPreset *livePreset() const { return mLivePreset.get(); }
    const QMap<Tebik::PresetInfoList::Index, QByteArray> &presetStore() const { return mPresetStore; }
    const Tebik::PresetInfoList &presetList() const { return mPresetList; }
    const MockCusConMap &cusCons() const { return mCusCons; }
    bool isMonitoring() const;

private:
    Tebik::PresetInfoList::Index wordIndex(const MockMessage &message, bool upFromByte0) const;
    Tebik::BasicHeader activePresetReply(const MockMessage &message) const;
    QByteArray presetListReply() const;
    void reorder(const QByteArray &positions);
    void storeAt(Tebik::PresetInfoList::Index index, const QByteArray &image);
    std::unique_ptr<Tebik::DPreset> decode(const QByteArray &image) const;
    void recall();
    void notifyRecall();
    void deletePreset(Tebik::PresetInfoList::Index index);
    void eraseAll();
    bool handleParameterWrite(const QByteArray &payload);
    void handleDeviceDataWrite(const QByteArray &payload);
    void handleConnection(const QByteArray &payload);
    QByteArray cusConDefinitionRead(const MockMessage &message, Tebik::BasicHeader &reply) const;
    void setControlValue(const QByteArray &payload);
    void bakeCusCon(const QByteArray &name);
    void rebuildLivePreset();
    void refreshStatus();
    void requireLivePreset() const;
    void onLiveModeTimeout();
    void sendMonitoringData();

    const Tebik::DeviceConfigRepo *mRepository;
    quint32 mUniqueId;
    Tebik::PresetInfoList::Index mActiveIndex = LiveSlot;
    Tebik::PresetInfoList::Index mBaseIndex{0, false, 0};
    Tebik::DeviceData mDeviceData;
    QByteArrayList mDescriptionBlobs;
    Tebik::PresetInfoList mPresetList;
    QMap<Tebik::PresetInfoList::Index, QByteArray> mPresetStore;
    MockCusConMap mCusCons;
    QTimer *mLiveModeTimer;
    QTimer *mMonitoringTimer;
    std::unique_ptr<Tebik::DPreset> mLivePreset;
    bool mDirty = false;
};

} // namespace Tebil
