/*
 * Shows which preset library version a device holds and which would replace it, then runs the
 * upload and reports how it ended. Two static factories check the device and the library in turn
 * and return a dialog only when the checks pass; the caller shows it. The constructor fills an
 * intro page, and accepting switches to a progress page and has the library facade build the
 * request. From then on the request's signals drive the dialog: they move the bar, change the
 * phase text and finally call done() with the result. Device, sync manager and request are held in
 * guarded pointers, so handlers test them before use.
 */
#include "amp2presetlibuploaddialog.h"
#include "tebik/preset/util/filenames.h"

#include "zuv/tools/firmware/firmwareupdateuihelper.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "zuv/tools/plainmessage.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebik/config/dcruniversal.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace Zuv::Sui {

const char *const Amp2PresetLibUploadDialog::lastFileKey = "presetLibFnam";

namespace {

// A quint8's highest value is taken out of the version range, so 254 is the highest number that
// still reads as a version.
constexpr quint8 InvalidLibrary = 255;
//! Above this many versions only those with changes get a heading: a library file may claim any version.
constexpr int MaxEmptyHeadings = 4096;

// Fills the "%1s" in the signature messages, which then read "TVSDs"; being an argument, it stays
// out of the translated text.
QString definitionSuffix()
{
    return QStringLiteral("tvsd").toUpper();
}

// A null device, a device without a preset list syncer and a syncer that knows no version all give
// an empty result, so callers handle one case instead of three. The built-in factory's firmware
// check and the intro text both rest on this answer.
std::optional<quint8> deviceLibraryVersion(const Tebik::Device *device)
{
    const Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    return syncer ? syncer->presetLibVersion() : std::nullopt;
}

} // namespace

// Both pages are built here, so an upload only has to switch the stack. A null sync manager or
// library is tolerated by the reads below: the device becomes null, the new version 0 and the
// upload button stays disabled.
Amp2PresetLibUploadDialog::Amp2PresetLibUploadDialog(Tebil::SyncManagerAmp2 *syncManager,
                                                     std::shared_ptr<Tebil::DsdPresetLibFacade> library,
                                                     bool showIgnoreButton, QWidget *parent)
    : QDialog(parent)
    , mSyncManager(syncManager)
    , mDevice(syncManager ? syncManager->device() : nullptr)
    , mLibrary(std::move(library))
    , mCategoryHold({Tebil::SyncCategory::XoverPresetList}, syncManager)
{
    setWindowTitle(tr("Preset Library Upload..."));
    resize(371, 296);

    mStack = new QStackedWidget;
    mStack->setObjectName(QStringLiteral("stack"));
    mPageIntro = new QWidget;
    mPageIntro->setObjectName(QStringLiteral("pageIntro"));
    mIntroLabel = new QLabel;
    mIntroLabel->setObjectName(QStringLiteral("introLabel"));
    // introText returns HTML with the device name escaped, so the format is fixed here rather than
    // guessed from the text.
    mIntroLabel->setTextFormat(Qt::RichText);
    mIntroLabel->setWordWrap(true);
    mChangelog = new QTextBrowser;
    mChangelog->setObjectName(QStringLiteral("changelog"));
    auto *introLayout = new QVBoxLayout(mPageIntro);
    introLayout->addWidget(mIntroLabel);
    introLayout->addWidget(mChangelog);

    mPageProgress = new QWidget;
    mPageProgress->setObjectName(QStringLiteral("pageProgress"));
    mProgressLabel = new QLabel(tr("Uploading..."));
    mProgressLabel->setObjectName(QStringLiteral("progressLabel"));
    mProgressLabel->setAlignment(Qt::AlignCenter);
    mProgressBar = new QProgressBar;
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    auto *progressLayout = new QVBoxLayout(mPageProgress);
    progressLayout->addStretch();
    progressLayout->addWidget(mProgressLabel);
    progressLayout->addWidget(mProgressBar);
    progressLayout->addStretch();

    mStack->addWidget(mPageIntro);
    mStack->addWidget(mPageProgress);
    // Made in the dialog, whose window's style sheet its buttons' icons are drawn for.
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mStack);
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &Amp2PresetLibUploadDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &Amp2PresetLibUploadDialog::reject);
    // Ok keeps its accept role when it is renamed to "Upload" below, so a click still arrives in
    // accept().
    mUploadButton = mButtonBox->button(QDialogButtonBox::Ok);

    if (showIgnoreButton) {
        mIgnoreButton = mButtonBox->addButton(QStringLiteral("Ignore (FOR TESTING ONLY)"), QDialogButtonBox::NoRole);
        // The box reports the click before its "no" role rejects: the rejection must not replace result 2.
        connect(mButtonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton *button) {
            // The clicked signal comes for every button of the box; Upload and Cancel are left to
            // their role signals.
            if (button != mIgnoreButton)
                return;
            // The flag must be set before done(), because the box emits rejected right after this
            // handler and reject() has to find it set.
            mIgnored = true;
            done(Ignored);
        });
    }

    // Both versions are read once, so the intro and the change list describe the moment the dialog
    // was made. A library without information counts as version 0, which is newer than nothing and
    // therefore never brings up a change list.
    const std::optional<quint8> deviceVersion = deviceLibraryVersion(mDevice);
    const int newVersion = mLibrary ? mLibrary->dsdInfo().value_or(0) : 0;
    mGlobalLibrary = mLibrary ? mLibrary->preset(Tebik::deviceTypeIdOf(mDevice)) : nullptr;
    mIntroLabel->setText(introText(deviceVersion, newVersion, mDevice ? mDevice->name() : QString()));
    // A change list needs a valid, older device version and a global library to read from. Device
    // 3 with library 5 shows it; device 5 with library 5, device 255 or a device reporting no
    // version hides it.
    const bool showChangelog =
        deviceVersion && *deviceVersion != InvalidLibrary && int(*deviceVersion) < newVersion && mGlobalLibrary;
    mChangelog->setVisible(showChangelog);
    if (showChangelog)
        mChangelog->setHtml(changelogHtml(*mGlobalLibrary, *deviceVersion));

    mStack->setCurrentWidget(mPageIntro);
    if (mUploadButton)
        mUploadButton->setText(tr("Upload"));
    // The signal connected below tells only of later changes, so the present link state has to be
    // applied once by hand.
    updateUploadButton();
    if (syncManager) {
        connect(syncManager, &Tebil::AbstractSyncManager::linkStateChanged, this,
                &Amp2PresetLibUploadDialog::updateUploadButton);
    }
}

Amp2PresetLibUploadDialog::~Amp2PresetLibUploadDialog() = default;

// Without a device version the text is only a warning to update the firmware. Otherwise it lists
// both versions, and the line announcing changes is added only for a valid, older one: 3 to 5 gets
// it, while 5 to 5 and 255 to 5 do not. The constructor shows the change list under the same
// version condition, so the two must be changed together.
QString Amp2PresetLibUploadDialog::introText(std::optional<quint8> deviceVersion, int newVersion,
                                             const QString &deviceName)
{
    if (!deviceVersion) {
        return tr("<h2>Warning</h2><p>Device firmware doesn't support preset lib versioning. Please update the "
                  "firmware before installing a preset library.</p>");
    }
    const quint8 v = *deviceVersion;
    // The name is escaped because this is HTML. All three values go in through one arg() call, so
    // a device name that contains "%2" is not filled in by the next value.
    QString text = tr("\n\t\t<p>Uploading Preset Library to</p>\n\t\t<p><b>%1</b>.</p>\n\t\t<ul>\n\t\t\t<li>Version "
                      "on device: %2</li>\n\t\t\t<li>Version to be installed: %3</li>\n\t\t</ul>\n\t")
                       .arg(deviceName.toHtmlEscaped(), v == InvalidLibrary ? tr("invalid") : QString::number(v),
                            QString::number(newVersion));
    if (v != InvalidLibrary && newVersion > int(v))
        text += tr("<p>With the following changes:</p>");
    return text;
}

// Device version 3 and library version 5 give headings for 4 and 5, even where a version has no
// texts. When the library is not newer, neither loop yields anything and the result is empty.
QString Amp2PresetLibUploadDialog::changelogHtml(const Tebil::Amp2GlobalPresetLib &library, int deviceVersion)
{
    const std::shared_ptr<const QMap<int, QStringList>> changes = library.changelogDescriptions();
    const int last = library.version();
    // The subtraction is done in 64 bits so that a very large claimed version cannot overflow.
    // From 3 to 4099 the distance is 4096 and every version gets a heading; from 3 to 4100 only
    // the recorded ones do.
    const bool everyVersion = qint64(last) - deviceVersion <= MaxEmptyHeadings;
    QString html;
    const auto append = [&html](int version, const QStringList &texts) {
        QStringList escaped;
        escaped.reserve(texts.size());
        // The change texts come from the library, so each is escaped before it becomes part of the
        // HTML list.
        for (const QString &t : texts)
            escaped.append(t.toHtmlEscaped());
        html += tr("<h3>Version %1</h3>").arg(version) + Tebik::htmlList(escaped);
    };
    if (everyVersion) {
        for (int n = deviceVersion + 1; n <= last; ++n)
            append(n, changes ? changes->value(n) : QStringList());
    } else if (changes) {
        // upperBound starts at the first recorded version above the device's, so the installed
        // version's own changes are left out. The key test stops at the library version, as the
        // other loop does.
        for (auto it = changes->upperBound(deviceVersion); it != changes->end() && it.key() <= last; ++it)
            append(it.key(), it.value());
    }
    return html;
}

// Called once by the constructor and again at each change of the link state. A sync manager that
// is gone counts as not in sync, and the button is then disabled.
void Amp2PresetLibUploadDialog::updateUploadButton()
{
    if (!mUploadButton)
        return;
    mUploadButton->setEnabled(mSyncManager
                              && mSyncManager->linkState(Tebil::SyncCategory::XoverPresetList)
                                     == Tebil::AbstractSyncManager::InSync);
}

// After the ignore button, the box's rejection arrives here when done(Ignored) has already run;
// passing it on would turn result 2 into 0.
void Amp2PresetLibUploadDialog::reject()
{
    if (mIgnored)
        return;
    QDialog::reject();
}

// QDialog::accept() is deliberately not called: accepting starts the upload, and the dialog stays
// open until a handler calls done(). A second call while a request exists does nothing.
void Amp2PresetLibUploadDialog::accept()
{
    if (mRequest)
        return;
    // Disabling the whole box takes Upload, Cancel and Ignore out of reach together before the
    // request is built.
    mButtonBox->setEnabled(false);
    startUpload();
}

// Building the request and listening to it are separate steps: signals are connected only once a
// request exists, and without one the dialog ends as Failed after a message.
void Amp2PresetLibUploadDialog::startUpload()
{
    mProgressBar->setValue(0);
    mStack->setCurrentWidget(mPageProgress);
    QString error;
    try {
        // A missing library or sync manager is thrown so that it takes the same route as an error
        // raised while the request is built.
        if (!mLibrary || !mSyncManager)
            throw std::runtime_error("Preset Lib missing during upload process.");
        mRequest = mLibrary->createUploadRequest(*mSyncManager);
    } catch (const std::exception &e) {
        // Whatever stops the request from being built ends the dialog, never the application.
        error = QString::fromUtf8(e.what());
    }
    // Tests the pointer and not the error text, so a request that came back null ends the same way
    // as one that threw.
    if (!mRequest) {
        qWarning().noquote() << error;
        showPlainMessage(this, QMessageBox::Critical, tr("Failed Uploading Preset Library"), error);
        done(Failed);
        return;
    }
    // The bar keeps QProgressBar's default range of 0 to 100, so the fraction is scaled and
    // rounded: 0.256 gives 25.6 and shows as 26.
    connect(mRequest, &Tebik::AbstractRequest::progressed, this,
            [this](double progress) { mProgressBar->setValue(int(std::lround(progress * 100.0))); });
    connect(mRequest, &Tebik::AbstractRequest::finished, this, [this] {
        // The dialog closes at once: the window it was opened from keeps the word that the upload ran.
        const QString name = mDevice ? mDevice->name() : QString();
        // The number goes in first and the device name last, so a percent sign followed by a digit
        // in the name is not replaced by a later argument.
        Tebik::showStatusMessage(parentWidget(), tr("Preset library version %1 installed on \"%2\".")
                                                     .arg(mLibrary ? mLibrary->dsdInfo().value_or(0) : 0)
                                                     .arg(name));
        done(Uploaded);
    });
    connect(mRequest, &Tebik::AbstractRequest::failed, this,
            [this](Tebik::AbstractRequest::FailureReason reason) { showUploadFailure(reason); });
    // The slot asks the request for its phase itself. Until the first change the label keeps the
    // "Uploading..." it was built with.
    connect(mRequest, &Tebil::PresetLibUploadRequest::uploadPhaseChanged, this,
            &Amp2PresetLibUploadDialog::showUploadPhase);
}

// Neighbouring phases share a text: 0 and 1 prepare, 2 uploads, 3 and 4 finalize. An unknown
// number clears the label, so no text of an earlier phase stays behind.
void Amp2PresetLibUploadDialog::showUploadPhase()
{
    if (!mRequest)
        return;
    switch (mRequest->uploadPhase()) {
    case 0:
    case 1:
        mProgressLabel->setText(tr("Preparing..."));
        break;
    case 2:
        mProgressLabel->setText(tr("Uploading..."));
        break;
    case 3:
    case 4:
        mProgressLabel->setText(tr("Finalizing..."));
        break;
    case 5:
        mProgressLabel->setText(QStringLiteral("..."));
        break;
    default:
        mProgressLabel->clear();
        break;
    }
}

// Every case picks a text with exactly one "%1", since the device name is filled in once after the
// switch. A new reason needs such a text too; until it has one, it falls to the application error.
void Amp2PresetLibUploadDialog::showUploadFailure(int reason)
{
    const QString name = mDevice ? mDevice->name() : QString();
    QString text;
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        text = tr("Uploading preset library on \"%1\" failed:\nRequest was aborted.");
        break;
    case Tebik::AbstractRequest::Rejected:
        text = tr("A request was rejected by \"%1\".");
        break;
    case Tebik::AbstractRequest::TimedOut:
        text = tr("A request to \"%1\" timed out.");
        break;
    default:
        text = tr("Uploading preset library on \"%1\" failed due to an application error.");
        break;
    }
    // The box is modal, so the progress page stays behind it until the user confirms, and only
    // then does the dialog end as Failed.
    showPlainMessage(this, QMessageBox::Critical, tr("Failed Uploading Preset Library"), text.arg(name));
    done(Failed);
}

// The checks run from general to specific, and the first that fails ends the call with null: a
// library must exist, the firmware must report a library version, the library must cover this
// device type, and its signatures must be complete. The new dialog belongs to the parent, or to
// the caller if there is none.
Amp2PresetLibUploadDialog *Amp2PresetLibUploadDialog::createForBuiltInLibrary(
    Tebil::SyncManagerAmp2 *syncManager, Tebil::ScenarioConfiguration *configuration,
    FirmwareUpdateUIHelper *firmwareFlow, QWidget *parent)
{
    Tebik::Device *device = syncManager ? syncManager->device() : nullptr;
    const std::shared_ptr<Tebil::DsdPresetLibFacade> facade =
        configuration ? configuration->dsdPresetLibFacade() : std::shared_ptr<Tebil::DsdPresetLibFacade>();
    if (!device || !facade || !facade->dsdInfo()) {
        qWarning().noquote() << "No preset lib available for" << (device ? device->identityString() : QString());
        showPlainMessage(parent, QMessageBox::Critical, tr("Operation not supported"),
                         tr("No preset lib available for this type of device."));
        return nullptr;
    }
    // Handed to the firmware flow as its test of whether the firmware is recent enough: it holds
    // once the device reports any library version, even 255 for an invalid one.
    const auto reportsLibraryVersion = [](const Tebik::Device *d) { return deviceLibraryVersion(d).has_value(); };
    if (!firmwareFlow
        || !firmwareFlow->promptFirmwareUpdateNeeded(
            device, reportsLibraryVersion, tr("A firmware update is needed in order to update the preset libary."),
            false)) {
        return nullptr;
    }
    // The constructor looks up the same preset by the same device type, so passing here meets its
    // precondition.
    if (!facade->preset(Tebik::deviceTypeIdOf(device))) {
        showPlainMessage(parent, QMessageBox::Critical, tr("Error Updating Preset Library"),
                        tr("This software version does not contain presets for this type of device."));
        return nullptr;
    }
    if (!facade->hasAllSignatures()) {
        showPlainMessage(parent, QMessageBox::Critical, tr("Error Updatinig Preset Library"),
                        tr("Installing the default Preset Library is not possible as long as one of the %1s in this "
                           "application is overridden by a user-defined version.")
                            .arg(definitionSuffix()));
        return nullptr;
    }
    // Only the built-in library's dialog gets the ignore button; the one for a chosen file is made
    // without it.
    return new Amp2PresetLibUploadDialog(syncManager, facade, true, parent);
}

// Leaves without a message when there is no device or configuration, or when the user cancels the
// file choice. After that, each failed check shows its own message and returns null before any
// dialog exists.
Amp2PresetLibUploadDialog *Amp2PresetLibUploadDialog::createForLibraryFile(Tebil::SyncManagerAmp2 *syncManager,
                                                                           Tebil::ScenarioConfiguration *configuration,
                                                                           QWidget *parent)
{
    Tebik::Prompt &prompt = Tebik::Prompt::instance();
    Tebik::Device *device = syncManager ? syncManager->device() : nullptr;
    if (!device || !configuration)
        return nullptr;
    QSettings settings;
    // Starts at the file chosen last, or in the desktop folder while no choice is stored.
    const QString start =
        settings.value(QLatin1String(lastFileKey), Tebik::existingUserFolder(QStandardPaths::DesktopLocation))
            .toString();
    const QString path =
        prompt.getOpenFileName(parent, tr("Upload Preset Lib to \"%1\"").arg(device->name()), start,
                               tr("Preset Library (*.plib)"));
    if (path.isEmpty())
        return nullptr;
    // Stored before the file is read, so the next choice starts here even if this file turns out
    // to be unusable. A cancelled choice has already returned and leaves the old value.
    settings.setValue(QLatin1String(lastFileKey), path);

    auto library = std::make_unique<Tebil::SpeakerLibrary>(configuration->deviceConfigRepo());
    QString dsdId;
    try {
        // Reading the descriptor also yields the id under which the facade below looks up its
        // library, so it has to come before the facade is made.
        dsdId = library->loadDescriptor(path).first;
    } catch (const Tebik::Exception &e) {
        qDebug().noquote() << "Error opening Preset Lib" << path << ":" << e.message();
        showPlainMessage(parent, QMessageBox::Critical, tr("Error Opening Preset Library"),
                        tr("The selected project file \"%1\" could not be read as a preset library:\n%2")
                            .arg(path, e.message()));
        return nullptr;
    }
    // The facade joins the application's speaker library with the one just read and takes
    // ownership of the latter; the local pointer is empty from here on.
    auto facade = std::make_shared<Tebil::DsdPresetLibFacade>(configuration->speakerLibrary(), dsdId,
                                                              std::move(library));
    // The file's own preset libraries are verified before the signatures and the device type are
    // looked at, so a file that fails here is reported as not validated, whatever else it lacks.
    if (!facade->verifyExtraPresetLibs()) {
        showPlainMessage(parent, QMessageBox::Critical, tr("Error Opening Preset Library"),
                         tr("Preset libraries could not be validated."));
        return nullptr;
    }
    if (!facade->hasAllSignatures()) {
        showPlainMessage(parent, QMessageBox::Critical, tr("Error Opening Preset Library"),
                        tr("The set of speaker presets required in this preset lib is not consistent with the %1s "
                           "currently installed for this application.")
                            .arg(definitionSuffix()));
        return nullptr;
    }
    if (!facade->preset(Tebik::deviceTypeIdOf(device))) {
        showPlainMessage(parent, QMessageBox::Critical, tr("Error Uploading Preset Library"),
                        tr("The selected preset library does not contain presets for this type of device."));
        return nullptr;
    }
    return new Amp2PresetLibUploadDialog(syncManager, facade, false, parent);
}

} // namespace Zuv::Sui
