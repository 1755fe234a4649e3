#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include <QPointer>
#include <QWizard>

#include <memory>
#include <optional>
#include <variant>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class ExtendedBusyAnimation;
} // namespace Tebik

namespace Tebil {
class AbstractDddPresetDb;
class DsdDddFacade;
class PresetProvider;
class ProjectSettings;
class SyncManagerAmp2;
class XoverPresetListModel;
class XoverPresetMimeData;
struct SpeakerPresetUploadRecord;
} // namespace Tebil

namespace ZlineCon {

class ChannelRoutingPage;
class WizardPagePreset;
class XoverPresetFinder;

//! Add an empty channel.
struct NewChannel
{
};
//! Give the channel at this address, which is in use, a new speaker preset.
struct ExistingChannel
{
    Tebik::TIAddr channel;
};
using AddChannelRequest = std::variant<NewChannel, ExistingChannel>;

/*!
 * Creates a channel in a working copy of a preset, or gives a channel a new
 * speaker preset: the speaker preset on the first page, outputs and input
 * mix on the second. Only finishing hands the copy to the preset's provider.
 */
class AddChannelWizardBase : public QWizard
{
    Q_OBJECT

public:
    //! Takes the provider over; the model is not owned.
    AddChannelWizardBase(std::unique_ptr<Tebil::PresetProvider> provider, Tebil::XoverPresetListModel *crossoverModel,
                         QWidget *parent = nullptr);
    ~AddChannelWizardBase() override;

    //! The channel's address once the wizard finished.
    const Tebik::TIAddr &channelAddress() const { return mChannelAddress; }
    Tebik::DPreset *workPreset() const { return mWorkPreset.get(); }
    WizardPagePreset *presetPage() const { return mPresetPage; }
    ChannelRoutingPage *routingPage() const { return mRoutingPage; }
    Tebik::ExtendedBusyAnimation *busyOverlay() const { return mBusyOverlay; }

    void setBusy(bool busy, const QString &text);
    void accept() override;

protected:
    //! The pages over a clone of the provider's preset; run once by each variant's constructor.
    void setupPages(XoverPresetFinder *finder, const AddChannelRequest &request);

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    virtual bool acceptsPresetDrop() const = 0;
    virtual bool acceptsFile(const QString &path) const = 0;
    virtual void dropFile(const QString &path) = 0;
    virtual void dropPresets(const Tebil::XoverPresetMimeData *data) = 0;
    virtual void uploadSpeakerPreset(const Tebil::SpeakerPresetUploadRecord &record) = 0;

    Tebil::PresetProvider *provider() const { return mProvider.get(); }
    Tebil::XoverPresetListModel *crossoverModel() const { return mCrossoverModel; }
    bool isAccepting() const { return mAccepting; }

private:
    std::unique_ptr<Tebil::PresetProvider> mProvider;
    Tebil::XoverPresetListModel *mCrossoverModel;
    Tebik::ExtendedBusyAnimation *mBusyOverlay;
    WizardPagePreset *mPresetPage = nullptr;
    ChannelRoutingPage *mRoutingPage = nullptr;
    std::unique_ptr<Tebik::DPreset> mWorkPreset;
    Tebik::TIAddr mChannelAddress;
    bool mAccepting = false;
};

//! The wizard on a scenario amplifier's preset: no drops, no uploads.
class AddChannelWizardDad : public AddChannelWizardBase
{
    Q_OBJECT

public:
    AddChannelWizardDad(std::unique_ptr<Tebil::PresetProvider> provider, const AddChannelRequest &request,
                        std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *parent = nullptr);

protected:
    bool acceptsPresetDrop() const override { return false; }
    bool acceptsFile(const QString &) const override { return false; }
    void dropFile(const QString &) override {}
    void dropPresets(const Tebil::XoverPresetMimeData *) override {}
    void uploadSpeakerPreset(const Tebil::SpeakerPresetUploadRecord &) override {}
};

/*!
 * The wizard on a connected amplifier's live preset: besides choosing, it
 * uploads dropped speaker presets and libraries, uploads the chosen preset
 * when only the local library has it, and deletes presets from the device.
 */
class AddChannelWizardDirect : public AddChannelWizardBase
{
    Q_OBJECT

public:
    AddChannelWizardDirect(Tebil::SyncManagerAmp2 *syncManager, const AddChannelRequest &request,
                           std::shared_ptr<Tebil::DsdDddFacade> facade, const Tebik::DeviceConfigRepo *repository,
                           QWidget *parent = nullptr);

    //! Known amplifiers whose firmware is older than 0.104.5.0 take no uploads.
    bool isUploadUnsupported() const;
    void deletePresets(const QList<Tebik::XoverPresetInfoList::Info> &infos);
    void closeIfPresetOutOfSync();

    std::shared_ptr<Tebil::AbstractDddPresetDb> openDddFile(const QString &path);
    std::shared_ptr<Tebil::AbstractDddPresetDb> openSpeakerLibraryFile(const QString &path);
    //! Tells the user why a library does not fit.
    bool speakerLibraryFits(const Tebil::ProjectSettings *settings);

    //! Uploads a dropped DDD file or definition archive that fits the device.
    void dropFile(const QString &path) override;
    void dropPresets(const Tebil::XoverPresetMimeData *data) override;

protected:
    bool acceptsPresetDrop() const override { return true; }
    bool acceptsFile(const QString &path) const override;
    void uploadSpeakerPreset(const Tebil::SpeakerPresetUploadRecord &record) override;

private:
    bool refuseUnsupportedUpload();

    Tebil::SyncManagerAmp2 *mSyncManager;
    const Tebik::DeviceConfigRepo *mRepository;
    std::shared_ptr<Tebil::DsdDddFacade> mFacade;
};

} // namespace ZlineCon
