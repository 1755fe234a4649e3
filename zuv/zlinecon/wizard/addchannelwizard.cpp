/*
 * Runs the wizard that adds a channel or gives an existing one a new speaker preset, always on a
 * clone of the provider's preset. Each variant's constructor builds a finder and passes it to
 * setupPages, which clones the preset, prepares the channel and adds the pages. Until accept
 * copies the clone back and pushes it, rejecting leaves the provider's preset as it was. The
 * variant for a connected device also takes drops, checks files before uploading them, erases
 * presets, and closes itself when the live preset leaves sync. The routing page comes from a
 * factory registered at run time and may be absent.
 */
#include "zuv/zlinecon/wizard/addchannelwizard.h"

#include "zuv/zlinecon/wizard/channelroutingpage.h"
#include "zuv/zlinecon/xoverpresets/confirmdeletexoversdialog.h"
#include "zuv/zlinecon/wizard/wizardpagepreset.h"
#include "zuv/zlinecon/xoverpresets/xoverpresetfindervariants.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devices/presetprovidersma2.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/speakerpresetupload.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/zlinecon/addchannelworkcopy.h"
#include "tebil/zlinecon/speakerpresetlibraryupload.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/vendorid.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace ZlineCon {

namespace {

// The function-local static is constructed on first use, so a library may register its factory
// during static initialisation, whatever order the translation units are initialised in.
RoutingPageFactory &registeredRoutingPageFactory()
{
    static RoutingPageFactory factory;
    return factory;
}

//! The input type of the first network input; a device offering it gets network columns in the input mix.
constexpr int wizardFirstNetworkInput = 10;
//! The newest DDD file version this software reads.
constexpr int wizardSupportedDddVersion = 10;

} // namespace

// A later call replaces the earlier factory. Wizards read it only while their pages are set up, so
// open ones keep the page they have.
void setRoutingPageFactory(RoutingPageFactory factory)
{
    registeredRoutingPageFactory() = std::move(factory);
}

// Holds an empty function until one is registered. Test it before calling, since calling an empty
// std::function throws.
const RoutingPageFactory &routingPageFactory()
{
    return registeredRoutingPageFactory();
}

// The pages are not made here: the finder they need is built in the derived constructors, which
// then call setupPages.
AddChannelWizardBase::AddChannelWizardBase(std::unique_ptr<Tebil::PresetProvider> provider,
                                           Tebil::XoverPresetListModel *crossoverModel, QWidget *parent)
    : QWizard(parent)
    , mProvider(std::move(provider))
    , mCrossoverModel(crossoverModel)
    , mBusyOverlay(new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this))
{
    setWizardStyle(QWizard::ClassicStyle);
    setAcceptDrops(true);
    mBusyOverlay->hide();
    // A model reset invalidates the indexes into the list, so the wizard goes back to its first
    // page instead of carrying on with a choice made from the old rows.
    connect(mCrossoverModel, &QAbstractItemModel::modelReset, this, &QWizard::restart);
}

// Defaulted here and not in the header, because the unique_ptr members need the complete provider
// and preset types to delete them, and the header only forward-declares those.
AddChannelWizardBase::~AddChannelWizardBase() = default;

// Must run before the wizard is used: mWorkPreset and mPresetPage are null until then, and accept
// dereferences the working preset without a check.
void AddChannelWizardBase::setupPages(XoverPresetFinder *finder, const AddChannelRequest &request)
{
    finder->setupViews();
    mWorkPreset = mProvider->preset()->clone();
    // The filter takes the rate from the clone, so the clone has to exist first.
    finder->setSampleRateFilter(Tebik::presetSampleRateCode(mWorkPreset.get()));

    // Null for a NewChannel request. The pointer leads into the caller's request, so it is used
    // only within this call and not captured by the lambdas below.
    const auto *existing = std::get_if<ExistingChannel>(&request);
    if (existing) {
        const QString name = mWorkPreset->value(existing->channel.child(QStringLiteral("name"))).toString();
        setWindowTitle(tr("Set Speaker on \"%1\"...").arg(name));
    } else {
        setWindowTitle(tr("Add Channel..."));
    }
    // An empty optional asks for a new channel. The address returned here is what both pages work
    // on, so this has to come before they are created.
    mChannelAddress = prepareWizardChannel(
        *mWorkPreset, existing ? std::optional<Tebik::TIAddr>(existing->channel) : std::nullopt);

    mPresetPage = new WizardPagePreset(mWorkPreset.get(), mChannelAddress, finder);
    const bool networkInputs = mProvider->inputChoices().contains(wizardFirstNetworkInput);
    addPage(mPresetPage);
    // Without a factory mRoutingPage stays null and the preset page is the only one, so later uses
    // of the routing page in this class have to check for null.
    if (const RoutingPageFactory &factory = routingPageFactory()) {
        // The fourth argument is the default-name flag: true for a new channel, false for an
        // existing one, which already has a name.
        mRoutingPage = factory(mWorkPreset.get(), mChannelAddress, mCrossoverModel, !existing, networkInputs);
        addPage(mRoutingPage);
        connect(mRoutingPage, &ChannelRoutingPage::presetChangeRequested, this, &QWizard::back);
    } else {
        qWarning() << "No routing page registered: the add-channel wizard only chooses the speaker preset";
    }

    setButtonText(QWizard::FinishButton, existing ? tr("Finish") : tr("Create Channel"));
    setButtonText(QWizard::NextButton, tr("Next"));
    for (QWizard::WizardButton which : {QWizard::FinishButton, QWizard::NextButton})
        button(which)->setProperty("ziz4_style", QStringLiteral("accent"));
    // The wizard greys Next and Finish while their page is incomplete; the button says what is still missing.
    const auto explainNext = [this] { button(QWizard::NextButton)->setToolTip(mPresetPage->incompleteReason()); };
    connect(mPresetPage, &QWizardPage::completeChanged, this, explainNext);
    // Called once by hand, because completeChanged reports only later changes and the tooltip
    // would otherwise start out empty.
    explainNext();
    if (mRoutingPage) {
        const auto explainFinish = [this] {
            button(QWizard::FinishButton)->setToolTip(mRoutingPage->incompleteReason());
        };
        connect(mRoutingPage, &QWizardPage::completeChanged, this, explainFinish);
        explainFinish();
    }
    setFixedWidth(mPresetPage->sizeHint().width());
    const QWizardPage *tallest = mRoutingPage ? static_cast<QWizardPage *>(mRoutingPage) : mPresetPage;
    setMinimumHeight(tallest->minimumSizeHint().height() + Tebik::UiScale::px(60));
}

// The order matters: the routing page first writes its settings into the working preset, the
// upload record is then read from that result, and only after this is the copy assigned to the
// provider's preset and pushed.
void AddChannelWizardBase::accept()
{
    // Stays set through the push, so that a link state change caused by it does not make
    // closeIfPresetOutOfSync reject a wizard that is just finishing.
    mAccepting = true;
    // Reordering can move the channel, so the address from setupPages is replaced before it is
    // used to look up the upload record.
    if (mRoutingPage)
        mChannelAddress = mRoutingPage->acceptChannel();
    // No record means there is nothing to upload, and the step is skipped.
    if (const std::optional<Tebil::SpeakerPresetUploadRecord> record =
            Tebil::speakerPresetUploadRecord(*mWorkPreset, mChannelAddress, *mCrossoverModel))
        uploadSpeakerPreset(*record);
    mProvider->preset()->assign(*mWorkPreset);
    mProvider->pushPreset();
    QWizard::accept();
    mAccepting = false;
}

// A plain switch, not a counter: one call with false ends the busy state however many calls with
// true came before. Disabling the wizard blocks its pages and buttons meanwhile.
void AddChannelWizardBase::setBusy(bool busy, const QString &text)
{
    setEnabled(!busy);
    mBusyOverlay->setText(text);
    mBusyOverlay->setBusy(busy);
    mBusyOverlay->setVisible(busy);
}

// Accepts either speaker presets dragged as the application's own mime object or exactly one local
// file that the variant takes. Two files at once, or a single web URL, are not accepted, and Qt
// then delivers no drop here.
void AddChannelWizardBase::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    bool acceptable = acceptsPresetDrop() && qobject_cast<const Tebil::XoverPresetMimeData *>(data);
    const QList<QUrl> urls = data->urls();
    if (!acceptable && urls.size() == 1 && urls.first().isLocalFile())
        acceptable = acceptsFile(urls.first().toLocalFile());
    if (acceptable)
        event->acceptProposedAction();
}

// Relies on dragEnterEvent for the variant's checks and does not repeat them. Presets win over
// URLs when the data carries both.
void AddChannelWizardBase::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (const auto *presets = qobject_cast<const Tebil::XoverPresetMimeData *>(data)) {
        event->acceptProposedAction();
        dropPresets(presets);
        return;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() == 1) {
        event->acceptProposedAction();
        // The path is empty for a URL that is not a local file; AddChannelWizardDirect::dropFile
        // returns at once on that.
        dropFile(urls.first().toLocalFile());
        return;
    }
    qWarning() << "Unexpected drop event" << event;
    event->ignore();
}

AddChannelWizardDad::AddChannelWizardDad(std::unique_ptr<Tebil::PresetProvider> provider,
                                         const AddChannelRequest &request, std::shared_ptr<Tebil::DsdDddFacade> facade,
                                         QWidget *parent)
    : AddChannelWizardBase(std::move(provider), facade->presetListModel(), parent)
{
    // The facade may be moved only here, in the body: the base initialiser above still needs it to
    // fetch the list model.
    setupPages(new XoverPresetFinderLib(std::move(facade)), request);
}

AddChannelWizardDirect::AddChannelWizardDirect(Tebil::SyncManagerAmp2 *syncManager, const AddChannelRequest &request,
                                               std::shared_ptr<Tebil::DsdDddFacade> facade,
                                               const Tebik::DeviceConfigRepo *repository, QWidget *parent)
    : AddChannelWizardBase(std::make_unique<Tebil::PresetProviderSma2>(syncManager), facade->presetListModel(), parent)
    , mSyncManager(syncManager)
    , mRepository(repository)
    , mFacade(facade)
{
    // The facade is copied, not moved, because mFacade also keeps a share for uploadSpeakerPreset.
    auto *finder = new XoverPresetFinderDevice(facade, syncManager);
    setupPages(finder, request);
    connect(finder, &XoverPresetFinderDevice::uploadRequested, this, &AddChannelWizardDirect::dropPresets);
    connect(finder, &XoverPresetFinderDevice::deleteRequested, this, &AddChannelWizardDirect::deletePresets);
    connect(mSyncManager, &Tebil::AbstractSyncManager::linkStateChanged, this,
            &AddChannelWizardDirect::closeIfPresetOutOfSync);
}

// Looks at the name only, which is enough while dragging. The content is checked after the drop,
// when the file is opened.
bool AddChannelWizardDirect::acceptsFile(const QString &path) const
{
    return isSpeakerLibraryFileName(path);
}

bool AddChannelWizardDirect::isUploadUnsupported() const
{
    const Tebik::Device *device = mSyncManager->device();
    return Tebil::isKnownTypeWithFirmwareBelow(Tebik::deviceTypeIdOf(device), Tebik::firmwareVersionOf(device));
}

// True means the upload was refused and the user has been told, so the caller just returns. False
// shows nothing.
bool AddChannelWizardDirect::refuseUnsupportedUpload()
{
    if (!isUploadUnsupported())
        return false;
    Tebik::Prompt::instance().critical(
        this, tr("Upload Not Supported"),
        tr("This device's firmware does not support speaker library upload. Please update the device firmware."));
    return true;
}

void AddChannelWizardDirect::dropFile(const QString &path)
{
    // Checked before the file is opened, so a device that takes no uploads costs no loading and
    // gives one message.
    if (path.isEmpty() || refuseUnsupportedUpload())
        return;
    // The ending decides, in either case: "Hall.TVSD" is opened as a speaker library, anything
    // else as a DDD file. Both openers return null only after telling the user why, so null needs
    // no further message here.
    const std::shared_ptr<Tebil::AbstractDddPresetDb> database =
        path.endsWith(QLatin1String("tvsd"), Qt::CaseInsensitive) ? openSpeakerLibraryFile(path) : openDddFile(path);
    // The upload goes on by itself; its future is not kept.
    if (database)
        Tebil::ProjectDeviceUploader::startUpload(database, mSyncManager, {}, this);
}

std::shared_ptr<Tebil::AbstractDddPresetDb> AddChannelWizardDirect::openDddFile(const QString &path)
{
    std::shared_ptr<Tebil::DbManager> database = Tebil::DbManager::openReadOnly(mRepository, path);
    // A database that did not open gets -1, which matches neither 5 nor 0 and ends in the
    // unreadable message. The branches that dereference the pointer are therefore reached only
    // when it is set.
    const int status = database ? database->projectStatus() : -1;
    const QString kind = QStringLiteral("DDD");
    if (status == 5) {
        // The six strings go into one arg call, which fills all the markers in a single pass, so a
        // file name containing "%2" is not itself expanded. %5 and %6 both receive the kind.
        Tebik::Prompt::instance().critical(
            this, tr("%6 Too New for this Software").arg(kind),
            tr("<p>This %6 cannot be read by this software version:</p><ul><li>%6 version of \"%1\": %2</li>"
               "<li>%6 version supported by this software: %3</li></ul><p>Please update %4 %5 in order to open it.</p>")
                .arg(QFileInfo(path).fileName(), QString::number(database->fileVersion()),
                     QString::number(wizardSupportedDddVersion),
                     QCoreApplication::translate("Config", "Brenholt Tarvos"), kind, kind));
        return nullptr;
    }
    if (status == 0)
        return speakerLibraryFits(database->projectSettings()) ? database : nullptr;
    Tebik::Prompt::instance().critical(this, tr("%1 Unreadable").arg(kind),
                                       tr("The selected %1 cannot be used by this software.").arg(kind));
    qDebug() << "Tried to upload invalid DDD, fnam=" << path << ", fileState" << status;
    return nullptr;
}

std::shared_ptr<Tebil::AbstractDddPresetDb> AddChannelWizardDirect::openSpeakerLibraryFile(const QString &path)
{
    auto library = std::make_unique<Tebil::SpeakerLibrary>(mRepository);
    QString dsdId;
    try {
        dsdId = library->loadDescriptor(path).first;
    } catch (const Tebik::Exception &e) {
        // An archive that does not load holds no speaker presets this device could take.
        qWarning().noquote() << "Could not load speaker library" << path << ":" << e.message();
        dsdId.clear();
    }
    // A failed load and an archive without presets end in the same message. The empty id is tested
    // first, so presetDb is asked only with a real one.
    if (dsdId.isEmpty() || !library->presetDb(dsdId)) {
        Tebik::Prompt::instance().critical(this, tr("No Speaker Presets in %1").arg(QStringLiteral("TVSD")),
                                           tr("The file %1 does not contain speaker presets.").arg(path));
        return nullptr;
    }
    // Ownership of the library passes to the adapter, so the library pointer must not be used
    // after this.
    auto database = std::make_shared<Tebil::SpeakerLibAsDbManager>(std::move(library), dsdId);
    return speakerLibraryFits(database->projectSettings()) ? database : nullptr;
}

// Null settings are allowed and count as device type 0 with an empty model name. Each outcome
// other than Fits shows its own message and returns false.
bool AddChannelWizardDirect::speakerLibraryFits(const Tebil::ProjectSettings *settings)
{
    const quint8 vendor = Tebil::ProjectSettings::vendorId(settings);
    const int type = settings ? Tebil::settingsDeviceTypeId(*settings) : 0;
    const QString model = settings ? settings->modelName() : QString();
    switch (speakerLibraryFit(vendor, type)) {
    case SpeakerLibraryFit::Fits:
        return true;
    case SpeakerLibraryFit::NotSuitable:
        Tebik::Prompt::instance().critical(this, tr("Speaker Library Unsupported"),
                                           tr("This Speaker Library is not suitable for this kind of device."));
        qDebug() << "Tried to open incompatible SpeakerLib in ZlineCon:" << model << ", vid" << Tebik::VendorId(vendor)
                 << ", dti" << type;
        return false;
    // Leaves the switch for the message below it. The log there writes the type in hexadecimal,
    // the one above in decimal: type 26 appears as 0x1a here and as 26 there.
    case SpeakerLibraryFit::NotSupported:
        break;
    }
    Tebik::Prompt::instance().critical(this, tr("Speaker Library Unsupported"),
                                       tr("This Speaker Library is not supported in this software version."));
    qDebug().noquote() << "Tried to open foreign SpeakerLib in ZlineCon:" << model << ", vid"
                       << Tebik::VendorId(vendor) << ", dti" << QStringLiteral("0x") + QString::number(type, 16);
    return false;
}

// Serves both drops on the wizard and the finder's uploadRequested signal, so the null and
// firmware checks sit here and not in dropEvent.
void AddChannelWizardDirect::dropPresets(const Tebil::XoverPresetMimeData *data)
{
    if (!data || refuseUnsupportedUpload())
        return;
    Tebil::ProjectDeviceUploader::uploadPresets(data->database(), data->rows(), mSyncManager, {}, this);
}

void AddChannelWizardDirect::uploadSpeakerPreset(const Tebil::SpeakerPresetUploadRecord &record)
{
    uploadLibrarySpeakerPreset(mFacade->speakerLibrary(), mSyncManager, record, this);
}

void AddChannelWizardDirect::deletePresets(const QList<Tebik::XoverPresetInfoList::Info> &infos)
{
    // Use is looked up in the live preset of the sync manager, not in the wizard's working copy,
    // so choices not yet finished do not count.
    const XoverDeletionFacts facts = xoverDeletionFacts(infos, *mSyncManager->preset(), *crossoverModel());
    ConfirmDeleteXoversDialog confirm(infos, mSyncManager->device()->name(), facts.inUse, facts.notInLibrary, this);
    if (Tebik::Prompt::instance().execDialog(confirm) != QDialog::Accepted)
        return;
    QList<Tebik::PresetInfoList::Index> positions;
    for (const Tebik::XoverPresetInfoList::Info &info : infos) {
        // Entries whose location is not a device list index are skipped. With three infos of which
        // two hold an index, two positions are sent.
        if (const auto *position = std::get_if<Tebik::PresetInfoList::Index>(&info.location))
            positions << *position;
    }
    setBusy(true, tr("Deleting Presets..."));
    // The answers can come after the wizard is gone; they then do nothing.
    const QPointer<AddChannelWizardDirect> self(this);
    // The first callback only ends the busy state and leaves the wizard open; the second, for
    // failure, also closes it.
    mSyncManager->eraseXoverPresets(
        positions,
        [self] {
            if (self)
                self->setBusy(false, QString());
        },
        [self] {
            if (!self)
                return;
            self->setBusy(false, QString());
            // The wizard is closed before the box runs its own event loop, which is why the box
            // takes the wizard's parent as its parent.
            self->reject();
            QMessageBox box(QMessageBox::Critical, tr("Failed Deleting Presets"),
                            tr("Not all of the selected presets could be deleted."), QMessageBox::Close,
                            self->parentWidget());
            Tebik::Prompt::instance().exec(box);
        });
}

// Runs on each link state change but looks at the preset category alone. Finishing would assign
// the whole working copy over the live preset, so a copy taken before sync was lost is discarded,
// not written back.
void AddChannelWizardDirect::closeIfPresetOutOfSync()
{
    if (!isAccepting()
        && mSyncManager->linkState(Tebil::SyncCategory::Preset) != Tebil::AbstractSyncManager::InSync)
        reject();
}

} // namespace ZlineCon
