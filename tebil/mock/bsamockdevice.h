#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebil/mock/mockdevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <memory>

class QTimer;

namespace Tebik {
class DPreset;
}

namespace Tebil {

struct MockMessage;
struct VirtualDeviceSpec;

/*!
 * The simulated beam-steering array. Besides device data, presets held as
 * binary images and parameter writes it keeps the two mappings the
 * application sends to such a device: the encoder preset mapping, which
 * selects a preset from the two front-panel encoders, and the fallback
 * preset mapping. Turning the simulated encoders recalls the mapped preset
 * as the real device would.
 */
class BsaMockDevice : public Tebik::MockDevice
{
    Q_OBJECT

public:
    static constexpr Tebik::PresetInfoList::Index LiveSlot{255, false, 0};

    //! The repository must outlive the device. setLivePreset() gives it its running preset.
    BsaMockDevice(const VirtualDeviceSpec &spec, const Tebik::DeviceConfigRepo *repository, quint32 uniqueId,
                  QObject *parent = nullptr);
    ~BsaMockDevice() override;

    Tebik::DeviceData deviceData() const override;
    QByteArrayList descriptionEntries() const override;
    quint32 uniqueId() const override;
    Reply handleMessage(const Tebik::DeviceCommand &command) override;

    //! Stores the preset's image in the live slot and runs it.
    void setLivePreset(const Tebik::DPreset &preset);
    //! Factory presets of the live preset under the names, and a mapping that marks the library complete.
    void installDemoLibrary(const QStringList &names);
    //! Applies written description entries (model, input selection, pilot tones) of the first blob.
    void applyDescriptionEntries(const QByteArrayList &blobs);
    //! Turns the simulated encoders (0-14 each) and recalls what the mapping selects.
    void setEncoderPositions(quint8 a, quint8 b);

    quint8 encoderA() const { return mEncoderA; }
    quint8 encoderB() const { return mEncoderB; }
    const QList<Tebik::PresetMappingSlot> &encoderSlots() const { return mEncoderSlots; }
    const QList<Tebik::FallbackMappingEntry> &fallbackMapping() const { return mFallbackMapping; }
    const QMap<Tebik::PresetInfoList::Index, QByteArray> &presetStore() const { return mPresetStore; }
    const Tebik::PresetInfoList &presetList() const { return mPresetList; }
    //! Null before setLivePreset() and while the live image cannot be decoded.
    const Tebik::DPreset *livePreset() const { return mLivePreset.get(); }
    bool isDirty() const { return mDirty; }
    bool isMonitoring() const;

private:
    Tebik::PresetInfoList::Index activeIndex() const;
    Tebik::BasicHeader activePresetReply(const MockMessage &message) const;
    void recall(const MockMessage &message);
    void handleDeviceDataWrite(const QByteArray &payload);
    void handleMappingWrite(quint8 flags, QByteArray data);
    void reorder(const QByteArray &positions);
    void handleConnection(const QByteArray &payload);
    QByteArray presetListReply(bool extended, bool withMapping, bool withFallback) const;
    Tebik::PresetInfoList::Index wordIndex(const MockMessage &message, bool withBank) const;
    void rebuildPresetList();
    Tebik::PresetInfoList::Index presetForEncoders() const;
    void applyEncoderPositions();
    void loadActivePresetIntoLive();
    void rebuildLivePreset();
    void resetPresets();
    void onLiveModeTimeout();
    void sendMonitoringData();

    const Tebik::DeviceConfigRepo *mRepository;
    quint32 mUniqueId;
    Tebik::DeviceData mDeviceData;
    QByteArrayList mDescriptionBlobs;
    Tebik::PresetInfoList mPresetList;
    QMap<Tebik::PresetInfoList::Index, QByteArray> mPresetStore;
    //! The order the last reorder gave; presets it does not name follow by position.
    QList<Tebik::PresetInfoList::Index> mListOrder;
    QList<Tebik::PresetMappingSlot> mEncoderSlots;
    quint8 mMappingHeaderByte = 255;
    quint8 mEncoderA = 0;
    quint8 mEncoderB = 0;
    QList<Tebik::FallbackMappingEntry> mFallbackMapping;
    QTimer *mLiveModeTimer;
    QTimer *mMonitoringTimer;
    std::unique_ptr<Tebik::DPreset> mLivePreset;
    bool mDirty = false;
};

//! Output level factors of a live preset: 0 for a muted output, else its gain as a factor.
QList<float> outputGainFactors(const Tebik::DPreset &preset);

} // namespace Tebil
