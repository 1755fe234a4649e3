/*
 * Plans a replacement of a device's user presets, runs it as one request and shows how it went.
 * The constructor builds three stacked pages, makes the plan from the local presets and fills the
 * setup page with either the counts or the refusal. start() turns the plan into a request whose
 * signals drive the progress page, and success or failure both end in showReport(). The run state
 * moves from Idle to Running to Done and never back, so one dialog performs at most one sync.
 * While the request runs, Escape and closing the window are refused, and cancelling aborts the
 * request instead of closing the dialog.
 */
#include "zuv/dadui/presetlib/userpresetlibsyncdialog.h"

#include "tebil/devices/userpresetlibsyncrequest.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/binpreset/presetmapping.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

constexpr int LibSyncIconSize = 48;
// Kept as text because it stands in for an entry of the error's string arguments in refusalOf().
const char *const LibSyncMaximum = "254";

QLabel *libSyncLabel(const char *name, const QString &text, QWidget *parent, bool wrap = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    return label;
}

QPushButton *libSyncButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

//! The fallback table of each DSP as the device takes it.
QMap<quint8, QByteArray> encodedMappings(const QMap<int, QList<Tebil::Dad::FallbackMapping>> &mappings)
{
    // Keys must lie between 0 and 255: the cast keeps the low eight bits, so a key of 256 would
    // land on 0 and replace that entry.
    QMap<quint8, QByteArray> encoded;
    for (auto it = mappings.cbegin(); it != mappings.cend(); ++it)
        encoded.insert(quint8(it.key()), Tebik::encodeFallbackMappings(it.value()));
    return encoded;
}

} // namespace

// The order matters: fillSetupPage() writes to widgets made by buildForm() and reads the plan or
// refusal left by validate().
UserPresetLibSyncDialog::UserPresetLibSyncDialog(Tebil::LocalUserPresetModel *localModel,
                                                 Tebil::AbstractMappedDevice *mapped, QWidget *parent)
    : QDialog(parent)
    , mMapped(mapped)
{
    buildForm();
    validate(localModel);
    fillSetupPage();
    mStack->setCurrentIndex(0);
}

UserPresetLibSyncDialog::~UserPresetLibSyncDialog() = default;

// The order in which pages are added to the stack fixes their indexes: 0 for setup, 1 for syncing,
// 2 for the report. The rest of the class switches pages by these numbers, so a new page in
// between means changing them too.
void UserPresetLibSyncDialog::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__UserPresetLibSyncDialog"));
    setWindowTitle(tr("Sync Preset  Library to Device..."));
    resize(500, 350);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mStack = new QStackedWidget(this);
    mStack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(mStack);

    auto *setupPage = new QWidget(mStack);
    setupPage->setObjectName(QStringLiteral("setupPage"));
    auto *setup = new QVBoxLayout(setupPage);
    setup->setObjectName(QStringLiteral("setupPageLayout"));
    setup->addWidget(libSyncLabel("warningLabel",
                                  tr("<html><body><p>⚠️ <b>All existing user presets on the device will be deleted "
                                     "and replaced.</b></p></body></html>"),
                                  setupPage, true));
    auto *separator = new QFrame(setupPage);
    separator->setObjectName(QStringLiteral("separator1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    setup->addWidget(separator);
    // The three counts sit in a widget of their own so that fillSetupPage() can hide them together
    // when there is no plan.
    mSummary = new QWidget(setupPage);
    mSummary->setObjectName(QStringLiteral("summaryWidget"));
    auto *form = new QFormLayout(mSummary);
    form->setObjectName(QStringLiteral("formLayout"));
    mRegularCount = libSyncLabel("regularCountLabel", QStringLiteral("0"), mSummary);
    mFallbackCount = libSyncLabel("fallbackCountLabel", QStringLiteral("0"), mSummary);
    mComponentCount = libSyncLabel("componentCountLabel", QStringLiteral("0"), mSummary);
    form->addRow(libSyncLabel("regularPresetsLabel", tr("Regular presets to upload:"), mSummary), mRegularCount);
    form->addRow(libSyncLabel("fallbackPresetsLabel", tr("Fallback presets to upload:"), mSummary), mFallbackCount);
    form->addRow(libSyncLabel("componentsLabel", tr("Components affected:"), mSummary), mComponentCount);
    setup->addWidget(mSummary);
    mErrorLabel = libSyncLabel("errorLabel", QString(), setupPage, true);
    setup->addWidget(mErrorLabel);
    setup->addStretch(1);
    auto *setupButtons = new QHBoxLayout;
    setupButtons->setObjectName(QStringLiteral("setupButtonLayout"));
    setupButtons->addStretch(1);
    mStartButton = libSyncButton("startButton", tr("Start Sync"), setupPage);
    auto *cancelButton = libSyncButton("cancelButton", tr("Cancel"), setupPage);
    setupButtons->addWidget(mStartButton);
    setupButtons->addWidget(cancelButton);
    setup->addLayout(setupButtons);
    mStack->addWidget(setupPage);

    auto *syncingPage = new QWidget(mStack);
    syncingPage->setObjectName(QStringLiteral("syncingPage"));
    auto *syncing = new QVBoxLayout(syncingPage);
    syncing->setObjectName(QStringLiteral("syncingPageLayout"));
    mPhaseLabel = libSyncLabel("phaseLabel", tr("Synchronizing..."), syncingPage, true);
    mProgressBar = new QProgressBar(syncingPage);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    // A new QProgressBar starts below its minimum, without a value; this makes it begin at 0. Its
    // default range of 0 to 100 is what showProgress() relies on.
    mProgressBar->setValue(0);
    syncing->addWidget(mPhaseLabel);
    syncing->addWidget(mProgressBar);
    syncing->addStretch(1);
    auto *syncingButtons = new QHBoxLayout;
    syncingButtons->setObjectName(QStringLiteral("syncingButtonLayout"));
    syncingButtons->addStretch(1);
    auto *abortButton = libSyncButton("abortButton", tr("Cancel"), syncingPage);
    syncingButtons->addWidget(abortButton);
    syncing->addLayout(syncingButtons);
    mStack->addWidget(syncingPage);

    auto *reportPage = new QWidget(mStack);
    reportPage->setObjectName(QStringLiteral("reportPage"));
    auto *report = new QVBoxLayout(reportPage);
    report->setObjectName(QStringLiteral("reportPageLayout"));
    mResultIcon = libSyncLabel("resultIcon", QString(), reportPage);
    mResultIcon->setAlignment(Qt::AlignCenter);
    // The title and the message below are placeholders that showReport() replaces before it brings
    // up this page.
    mResultTitle = libSyncLabel("resultTitle", tr("<html><body><h2>Result Title</h2></body></html>"), reportPage, true);
    mResultTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = mResultTitle->font();
    titleFont.setBold(true);
    // The title is scaled from the label's own font, so 10 points become 15 and a different base
    // size carries over.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    mResultTitle->setFont(titleFont);
    mResultMessage = libSyncLabel("resultMessage", tr("Result message"), reportPage, true);
    report->addWidget(mResultIcon);
    report->addWidget(mResultTitle);
    report->addWidget(mResultMessage);
    report->addStretch(1);
    auto *reportButtons = new QHBoxLayout;
    reportButtons->setObjectName(QStringLiteral("reportButtonLayout"));
    reportButtons->addStretch(1);
    auto *closeButton = libSyncButton("closeButton", tr("Close"), reportPage);
    reportButtons->addWidget(closeButton);
    report->addLayout(reportButtons);
    mStack->addWidget(reportPage);

    connect(mStartButton, &QPushButton::clicked, this, &UserPresetLibSyncDialog::start);
    // Both Cancel buttons lead to cancel(), which decides by the state of the request whether to
    // close or to abort.
    connect(cancelButton, &QPushButton::clicked, this, &UserPresetLibSyncDialog::cancel);
    connect(abortButton, &QPushButton::clicked, this, &UserPresetLibSyncDialog::cancel);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Turns a planning error into a title and a message. The message is HTML, while the title is plain
// text that fillSetupPage() escapes.
UserPresetLibSyncDialog::Refusal UserPresetLibSyncDialog::refusalOf(const Tebil::Dad::PresetLibPlanError &error)
{
    switch (error.code) {
    case Tebil::Dad::PresetLibPlanError::NoPresets:
        return {tr("No Presets to Sync"), tr("<p>No presets match the current device specification.</p>")};
    case Tebil::Dad::PresetLibPlanError::MissingFallbacks: {
        // Preset names and failure modes come from the scenario: never markup.
        QStringList entries;
        for (const QString &entry : error.args)
            entries << entry.toHtmlEscaped();
        return {tr("Project State Inconsistent"),
                tr("<p><b>Cannot sync:</b> The following presets reference missing or deleted fallback "
                   "presets:</p>%1<p>Please regenerate fallbacks or remove associations.</p>")
                    .arg(Tebik::htmlList(entries))};
    }
    // The arguments are positional: count, maximum, bank. For "300", "254" and "regular" the title
    // is "Too Many Regular Presets" and the message says that 300 presets cannot fit in the
    // regular preset bank, with 254 as the maximum.
    case Tebil::Dad::PresetLibPlanError::TooManyPresets: {
        const QString count = error.args.value(0);
        const QString bank = error.args.value(2);
        // The default applies when the list has fewer than two entries; an entry that is present
        // but empty is used as it is.
        const QString maximum = error.args.value(1, QString::fromLatin1(LibSyncMaximum));
        // The check for an empty bank name is needed because at(0) must not be called on an empty
        // string.
        const QString capitalised = bank.isEmpty() ? bank : bank.at(0).toUpper() + bank.mid(1);
        return {tr("Too Many %1 Presets").arg(capitalised),
                tr("<p><b>Cannot sync:</b> %1 presets cannot fit in %2 preset bank (maximum: %3)</p><p>Please "
                   "reduce the number of presets.</p>")
                    .arg(count, bank, maximum)};
    }
    default:
        return {tr("Unknown Error"), tr("<p>An unknown validation error occurred.</p>")};
    }
}

// Leaves either a plan or a refusal behind: mPlan holds a value exactly when syncing is possible,
// and the other methods test it for that. A null model is treated like one without presets, so the
// planner still decides on the result.
void UserPresetLibSyncDialog::validate(Tebil::LocalUserPresetModel *localModel)
{
    const QList<Tebil::PresetObject *> presets = localModel ? localModel->scenarioPresets()
                                                            : QList<Tebil::PresetObject *>();
    // The setup comes from the first preset's device specification alone. Without presets, or when
    // that reference leads to no object, the planner gets a default-constructed setup.
    Tebil::SystemSetup setup;
    if (!presets.isEmpty()) {
        if (Tebil::DeviceSpecObject *spec = Tebil::referencedObject(presets.first()))
            setup = spec->setup();
    }
    const Tebil::Dad::PresetLibPlanResult result = Tebil::Dad::planPresetLibrary(presets, setup);
    if (const auto *plan = std::get_if<Tebil::Dad::PresetLibPlan>(&result)) {
        mPlan = *plan;
        mRefusal = {};
    } else {
        mPlan.reset();
        // std::get throws if the result holds anything but an error here, so a further alternative
        // in the result type would need a branch of its own.
        mRefusal = refusalOf(std::get<Tebil::Dad::PresetLibPlanError>(result));
    }
}

void UserPresetLibSyncDialog::fillSetupPage()
{
    if (mPlan) {
        mErrorLabel->hide();
        mSummary->show();
        mRegularCount->setNum(mPlan->regular.size());
        mFallbackCount->setNum(mPlan->fallback.size());
        mComponentCount->setNum(mPlan->mappings.size());
        mStartButton->setEnabled(true);
    } else {
        mSummary->hide();
        // The title is escaped here, but the message is inserted as it stands because refusalOf()
        // has already built it as markup.
        mErrorLabel->setText(QStringLiteral("<h3>%1</h3>%2").arg(mRefusal.title.toHtmlEscaped(), mRefusal.message));
        mErrorLabel->show();
        mStartButton->setEnabled(false);
    }
}

void UserPresetLibSyncDialog::start()
{
    // The mapped device is held by a QPointer, which turns null if the object is deleted while the
    // dialog is open. The physical device is looked up on the click and not when the plan is made,
    // so it may be missing even though the button is enabled.
    Tebik::Device *device = mMapped ? mMapped->physicalDevice() : nullptr;
    // Testing for Idle also makes a second call do nothing, both during a sync and after its
    // report.
    if (!mPlan || !device || mRunState != Idle)
        return;
    auto *request = new Tebil::UserPresetLibSyncRequest(device, mPlan->regular, mPlan->fallback,
                                                        encodedMappings(mPlan->mappings));
    mRequest = request;
    connect(request, &Tebik::AbstractRequest::progressed, this, &UserPresetLibSyncDialog::showProgress);
    // Progress and phase changes share one slot, which reads both values from the request, so the
    // bar and the text are refreshed together.
    connect(request, &Tebil::UserPresetLibSyncRequest::syncPhaseChanged, this, &UserPresetLibSyncDialog::showProgress);
    connect(request, &Tebik::AbstractRequest::finished, this, &UserPresetLibSyncDialog::showSuccess);
    // The request is alive while it reports the failure: the failed step's status is read there.
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request](Tebik::AbstractRequest::FailureReason reason) {
                // A failed request counts every step as ended: the phase is the one last shown.
                const int phase = request->syncPhase();
                // If the regular upload was on show and the request already says Done, the report
                // still names "Uploading regular presets". Passing Done on would give "Unknown
                // phase", as phaseName() has no text for it.
                showFailure(phase == Tebil::UserPresetLibSyncRequest::Done ? mShownPhase : phase, reason,
                            request->errorCode().code());
            });
    mRunState = Running;
    mStack->setCurrentIndex(1);
    // Called once directly so that the page shows the request's current phase and mShownPhase is
    // set before the first signal arrives.
    showProgress();
}

// Words a phase as a running activity for the progress page. Done and unknown values fall back to
// the general text that the label starts with.
QString UserPresetLibSyncDialog::phaseText(int phase)
{
    switch (phase) {
    case Tebil::UserPresetLibSyncRequest::ResettingLibrary:
        return tr("Resetting device user preset library...");
    case Tebil::UserPresetLibSyncRequest::UploadingRegularPresets:
        return tr("Uploading regular presets...");
    case Tebil::UserPresetLibSyncRequest::UploadingFallbackPresets:
        return tr("Uploading fallback presets...");
    case Tebil::UserPresetLibSyncRequest::ConfiguringFallbackMappings:
        return tr("Configuring fallback mappings...");
    case Tebil::UserPresetLibSyncRequest::RefreshingList:
        return tr("Refreshing preset list...");
    default:
        return tr("Synchronizing...");
    }
}

// Gives the same phases as phaseText() without the trailing dots, to follow "Phase:" in the report
// and to go into the debug log. A phase added to the request needs a case in both methods.
QString UserPresetLibSyncDialog::phaseName(int phase)
{
    switch (phase) {
    case Tebil::UserPresetLibSyncRequest::ResettingLibrary:
        return tr("Resetting device library");
    case Tebil::UserPresetLibSyncRequest::UploadingRegularPresets:
        return tr("Uploading regular presets");
    case Tebil::UserPresetLibSyncRequest::UploadingFallbackPresets:
        return tr("Uploading fallback presets");
    case Tebil::UserPresetLibSyncRequest::ConfiguringFallbackMappings:
        return tr("Configuring mappings");
    case Tebil::UserPresetLibSyncRequest::RefreshingList:
        return tr("Refreshing preset list");
    default:
        return tr("Unknown phase");
    }
}

// The code matters for Error alone; the other reasons ignore it. A reason without a case gives an
// empty string, which leaves the reason in the report blank.
QString UserPresetLibSyncDialog::reasonText(Tebik::AbstractRequest::FailureReason reason, quint16 code)
{
    switch (reason) {
    case Tebik::AbstractRequest::Aborted:
        return tr("Sync cancelled by user");
    case Tebik::AbstractRequest::Rejected:
        return tr("Device rejected the sync request");
    case Tebik::AbstractRequest::TimedOut:
        return tr("Device connection lost during sync");
    case Tebik::AbstractRequest::Error:
        return tr("Internal error: %1").arg(Tebik::deviceErrorCodeText(Tebik::DeviceErrorCode(code)));
    default:
        return QString();
    }
}

void UserPresetLibSyncDialog::showProgress()
{
    // The request may already be deleted, in which case the QPointer is null and the last shown
    // values stay.
    if (!mRequest)
        return;
    // Remembered for showFailure(), since a failed request may no longer tell which phase it was
    // in.
    mShownPhase = mRequest->syncPhase();
    // The request's progress is scaled to the bar's range of 0 to 100 and rounded: 0.427 shows as
    // 43.
    mProgressBar->setValue(qRound(mRequest->progress() * 100));
    mPhaseLabel->setText(phaseText(mShownPhase));
}

void UserPresetLibSyncDialog::showReport(const char *icon, const QString &title, const QString &message)
{
    // Done is set first, which ends the refusal to close even if the request object still exists.
    mRunState = Done;
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // Without a style instance or an icon provider the icon stays empty, and the title and message
    // still tell the result.
    if (style && style->iconProvider())
        mResultIcon->setPixmap(style->icon(QString::fromLatin1(icon), 3).pixmap(LibSyncIconSize, LibSyncIconSize));
    mResultTitle->setText(title);
    mResultMessage->setText(message);
    mStack->setCurrentIndex(2);
}

// The plan can be read without a check: start() refuses to run without one, and nothing resets it
// after the constructor. The numbers are those of the plan, not a count reported back by the
// device.
void UserPresetLibSyncDialog::showSuccess()
{
    showReport("circle-check", tr("Preset Library Sync Complete"),
               tr("<p>Successfully uploaded:</p><ul><li>%1 regular presets</li><li>%2 fallback presets</li><li>%3 "
                  "component mappings</li></ul>")
                   .arg(mPlan->regular.size())
                   .arg(mPlan->fallback.size())
                   .arg(mPlan->mappings.size()));
}

// Also handles a cancelled sync, which arrives as a failure with the reason Aborted. The same
// phase and reason go to the debug log and into the report.
void UserPresetLibSyncDialog::showFailure(int failedPhase, Tebik::AbstractRequest::FailureReason reason, quint16 code)
{
    const QString phase = phaseName(failedPhase);
    const QString why = reasonText(reason, code);
    qDebug().noquote() << "UserPresetLibSync failed in phase" << phase << "with reason:" << why;
    showReport("alert-circle", tr("Preset Library Sync Failed"),
               tr("<p><b>Phase:</b> %1</p><p><b>Reason:</b> %2</p><p>The user preset library on the device may be in "
                  "an inconsistent state. Please try again or reset the device.</p>")
                   .arg(phase, why));
}

// All three tests are needed: the state excludes a dialog before its start or after its report,
// the pointer a deleted request, and isFinished() a request that has ended but whose report is not
// up yet.
bool UserPresetLibSyncDialog::isRequestRunning() const
{
    return mRunState == Running && mRequest && !mRequest->isFinished();
}

// During a sync this asks the request to abort and leaves the dialog open, so that the failed
// signal can bring up the report. Before the start or after the end it closes the dialog.
void UserPresetLibSyncDialog::cancel()
{
    if (isRequestRunning())
        mRequest->abort();
    else
        reject();
}

void UserPresetLibSyncDialog::reject()
{
    // Escape must not leave a half-written library behind without its report either.
    if (!isRequestRunning())
        QDialog::reject();
}

void UserPresetLibSyncDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open. Without this check the base class would handle the
    // close request while the sync is still running.
    if (isRequestRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace Zuv::Dad
