/*
 * Creates one fallback preset per selected failure mode by running generators one after another,
 * with the simulation paused meanwhile. The constructor checks readiness and opens either in
 * Setup, with one checkbox per failure group, or in NotReady, where only closing is offered.
 * createFallbacks() builds the queue, startNextGenerator() starts the entry at mCurrentIndex, and
 * onGeneratorFinished() stores the result and moves on until the report is shown. A run ends
 * through setMode(Report), whether completed or cancelled, and that restores the speaker's preset
 * reference and the simulation.
 */
#include "zuv/dadui/presetlib/fallbackpresetcreationdialog.h"

#include "tebil/beamsteering/fallbackpresetgenerator.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/simulation/simulation.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/preset/tree/dpreset.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <exception>

namespace Zuv::Dad {

namespace {

Q_LOGGING_CATEGORY(lcFallbackCreation, "zuv.dad.fallbackcreation")

Tebil::Simulation *fallbackSimulationOf(Tebil::ScenarioDbManager *manager)
{
    // Null when there is no manager or its simulation is of another type; setMode() then runs
    // without pausing anything.
    return manager ? qobject_cast<Tebil::Simulation *>(manager->simulation()) : nullptr;
}

} // namespace

FallbackPresetCreationDialog::FallbackPresetCreationDialog(Tebil::ScenarioDbManager *manager,
                                                           Tebil::BeamLoudspeakerSystemObject *speaker,
                                                           Tebil::PresetObject *preset, QWidget *parent)
    : QDialog(parent)
    , mManager(manager)
    , mPresetsModel(manager ? manager->presetsModel() : nullptr)
    , mSpeaker(speaker)
    , mPreset(preset)
{
    if (speaker)
        mSetup = speaker->currentSetup();
    buildForm();
    connect(mCreateButton, &QPushButton::clicked, this, &FallbackPresetCreationDialog::createFallbacks);
    connect(mCancelButton, &QPushButton::clicked, this, &FallbackPresetCreationDialog::cancelCreation);
    connect(mCloseButton, &QPushButton::clicked, this, &QDialog::accept);

    Tebil::ListenerObjectsModel *listeners = manager ? manager->listenerObjectsModel() : nullptr;
    // A missing speaker, preset or manager is passed on as null and the form is still built. Only
    // a Ready result allows speaker to be dereferenced further down.
    mCheck = checkFallbackReadiness(speaker, preset ? preset->preset() : nullptr, listeners);
    Tebik::AutoEqConfig autoEq;
    if (mCheck.readiness == FallbackReadinessCheck::Ready) {
        // A ready check found the automatic EQ; parameters it cannot read show as the defaults.
        try {
            autoEq = speaker->autoEqObject()->parameters();
        } catch (const std::exception &error) {
            qCWarning(lcFallbackCreation) << "Auto EQ parameters cannot be read:" << error.what();
        }
    }
    mSettingsOverview->setHtml(fallbackSettingsOverviewHtml(mCheck, autoEq, listeners));
    if (mCheck.readiness == FallbackReadinessCheck::Ready)
        addGroupCheckboxes();
    setMode(mCheck.readiness == FallbackReadinessCheck::Ready ? Setup : NotReady);
}

// Deleting the dialog during a run must still stop the generator and restore the simulation and
// the speaker's preset, which cancelCreation() does through setMode().
FallbackPresetCreationDialog::~FallbackPresetCreationDialog()
{
    if (mMode == Computing)
        cancelCreation();
}

// Escape and the window's close button arrive here. Unlike the Cancel button, which stops the run
// and stays on the report, this also closes the dialog.
void FallbackPresetCreationDialog::reject()
{
    if (mMode == Computing)
        cancelCreation();
    QDialog::reject();
}

// Dereferences the preset and the blob untested, so createFallbacks() checks both before it calls
// this.
Tebil::FallbackPresetGenerator *FallbackPresetCreationDialog::makeGenerator(const Tebil::FailureMode &failureMode)
{
    return new Tebil::FallbackPresetGenerator(mSpeaker, mPreset->preset(), failureMode, *mCheck.blob, mManager, this);
}

void FallbackPresetCreationDialog::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__FallbackPresetCreationDialog"));
    setWindowTitle(tr("Create Fallbacks for Preset..."));
    resize(444, 403);
    auto *layout = new QVBoxLayout(this);

    mStack = new QStackedWidget(this);
    mStack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(mStack);

    mSetupPage = new QWidget(mStack);
    mSetupPage->setObjectName(QStringLiteral("setupPage"));
    auto *setupLayout = new QVBoxLayout(mSetupPage);
    auto *instructions = new QLabel(tr("Select failure groups to generate fallback presets for:"), mSetupPage);
    instructions->setObjectName(QStringLiteral("instructionsLabel"));
    setupLayout->addWidget(instructions);
    mGroupCheckboxLayout = new QVBoxLayout;
    mGroupCheckboxLayout->setObjectName(QStringLiteral("groupCheckboxLayout"));
    setupLayout->addLayout(mGroupCheckboxLayout);
    auto *separator = new QFrame(mSetupPage);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    setupLayout->addWidget(separator);
    auto *settingsLabel = new QLabel(tr("Settings that will be applied to fallback presets:"), mSetupPage);
    settingsLabel->setObjectName(QStringLiteral("settingsLabel"));
    setupLayout->addWidget(settingsLabel);
    mSettingsOverview = new QTextBrowser(mSetupPage);
    mSettingsOverview->setObjectName(QStringLiteral("settingsOverview"));
    mSettingsOverview->setReadOnly(true);
    mSettingsOverview->setMinimumHeight(150);
    mSettingsOverview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    setupLayout->addWidget(mSettingsOverview);
    mStack->addWidget(mSetupPage);

    mComputingPage = new QWidget(mStack);
    mComputingPage->setObjectName(QStringLiteral("computingPage"));
    auto *computingLayout = new QVBoxLayout(mComputingPage);
    mProgressLabel = new QLabel(tr("Computing fallback presets..."), mComputingPage);
    mProgressLabel->setObjectName(QStringLiteral("progressLabel"));
    mProgressLabel->setWordWrap(true);
    computingLayout->addWidget(mProgressLabel);
    mProgressBar = new QProgressBar(mComputingPage);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    mProgressBar->setRange(0, 100);
    mProgressBar->setValue(0);
    computingLayout->addWidget(mProgressBar);
    computingLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mStack->addWidget(mComputingPage);

    mReportPage = new QWidget(mStack);
    mReportPage->setObjectName(QStringLiteral("reportPage"));
    auto *reportLayout = new QVBoxLayout(mReportPage);
    mReportLabel = new QLabel(tr("Report will appear here"), mReportPage);
    mReportLabel->setObjectName(QStringLiteral("reportLabel"));
    mReportLabel->setAlignment(Qt::AlignCenter);
    reportLayout->addWidget(mReportLabel);
    reportLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mStack->addWidget(mReportPage);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttonLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mCreateButton = new QPushButton(tr("Create"), this);
    mCreateButton->setObjectName(QStringLiteral("createButton"));
    mCloseButton = new QPushButton(tr("Close"), this);
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    mCancelButton = new QPushButton(tr("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(mCreateButton);
    buttons->addWidget(mCloseButton);
    buttons->addWidget(mCancelButton);
    layout->addLayout(buttons);
}

// Offers each failure group of mSetup, all preselected. mSelectedGroups maps a group id to its
// failure mode ids, and createFallbacks() reads that map, not the boxes.
void FallbackPresetCreationDialog::addGroupCheckboxes()
{
    for (const Tebil::FallbackGroup &group : mSetup.fallbackGroups) {
        auto *box = new QCheckBox(tr("%1 (%2 failure modes)").arg(group.name).arg(group.failureModes.size()),
                                  mSetupPage);
        box->setChecked(true);
        // The box is checked before its signal is connected, so the first entry must be inserted
        // by hand.
        mSelectedGroups.insert(group.id, group.failureModeIds());
        // The handler outlives the loop, so it captures a copy of the id and looks the group up in
        // mSetup again rather than keep a reference to the loop variable.
        const QString id = group.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                mSelectedGroups.insert(id, mSetup.fallbackGroup(id).failureModeIds());
            else
                mSelectedGroups.remove(id);
        });
        mGroupCheckboxLayout->addWidget(box);
    }
}

// Makes one generator for each failure mode id of the selected groups and starts the first. Groups
// with two and three modes give a queue of five. With nothing selected the dialog stays in Setup.
// The mode test allows one run per dialog, since nothing returns to Setup after the constructor.
void FallbackPresetCreationDialog::createFallbacks()
{
    if (mMode != Setup || !mCheck.blob || !mSpeaker || !mPreset)
        return;
    QStringList ids;
    for (const QStringList &groupIds : qAsConst(mSelectedGroups))
        ids += groupIds;
    if (ids.isEmpty())
        return;
    for (const QString &id : qAsConst(ids)) {
        Tebil::FallbackPresetGenerator *generator = makeGenerator(mSetup.failureMode(id));
        connect(generator, &Tebil::FallbackPresetGenerator::finished, this,
                &FallbackPresetCreationDialog::onGeneratorFinished);
        connect(generator, &Tebil::FallbackPresetGenerator::failed, this,
                &FallbackPresetCreationDialog::onGeneratorFailed);
        connect(generator, &Tebil::FallbackPresetGenerator::progressChanged, this,
                &FallbackPresetCreationDialog::onGeneratorProgress);
        mGenerators.append(generator);
    }
    // The mode has to change before the first start: setMode() records and pauses the simulation,
    // and cancelCreation() does nothing outside Computing.
    setMode(Computing);
    startNextGenerator();
}

// The index is raised first, so it has to stand at -1 before a run. With three generators it goes
// 0, 1, 2 and then 3, which is past the end and leads to the report.
void FallbackPresetCreationDialog::startNextGenerator()
{
    ++mCurrentIndex;
    if (mCurrentIndex < mGenerators.size()) {
        mGenerators.at(mCurrentIndex)->start();
        return;
    }
    setMode(Report);
    showReport();
}

void FallbackPresetCreationDialog::onGeneratorFinished()
{
    auto *generator = qobject_cast<Tebil::FallbackPresetGenerator *>(sender());
    // Only the running generator's end moves the run on, and only once.
    if (!generator || mCurrentIndex < 0 || mCurrentIndex >= mGenerators.size()
        || mGenerators.at(mCurrentIndex) != generator)
        return;
    // A generator that ends without a result creates nothing and is not counted here; a reported
    // error is counted by onGeneratorFailed().
    if (Tebik::DPreset *result = generator->result()) {
        Tebil::PresetObject *fallback = mPresetsModel && mPreset
            ? mPresetsModel->createFallbackPreset(mPreset, generator->failureMode().id)
            : nullptr;
        if (fallback && fallback->preset()) {
            fallback->preset()->assign(*result, true);
            ++mCreatedCount;
        } else {
            // A failure mode the preset's own setup does not know has nowhere to go.
            qCWarning(lcFallbackCreation) << "Fallback generation failed:"
                                          << "no fallback preset for failure mode" << generator->failureMode().id;
            ++mFailedCount;
        }
    }
    if (mCancelled) {
        // The cancelled generator may end after the report was written.
        mCurrentIndex = mGenerators.size();
        // cancelCreation() takes care of the switch to the report page. The text is written again
        // because the last generator may still have added to the count.
        showCancelledReport();
        return;
    }
    startNextGenerator();
}

// Counts the error but does not start the next generator. That is left to onGeneratorFinished(),
// so a failure cannot advance the queue twice.
void FallbackPresetCreationDialog::onGeneratorFailed(const QString &errorMessage)
{
    qCWarning(lcFallbackCreation) << "Fallback generation failed:" << errorMessage;
    ++mFailedCount;
}

void FallbackPresetCreationDialog::onGeneratorProgress()
{
    if (mGenerators.isEmpty() || mCurrentIndex < 0 || mCurrentIndex >= mGenerators.size())
        return;
    const Tebil::FallbackPresetGenerator *generator = mGenerators.at(mCurrentIndex);
    const int count = mGenerators.size();
    // Each generator has an equal share of the bar. For the second of four at progress 0.5 this
    // gives (1 + 0.5) / 4 * 100 = 37.5, cut to 37. The label counts from one and says 2/4.
    mProgressBar->setValue(static_cast<int>((mCurrentIndex + generator->progress()) / count * 100.0));
    mProgressLabel->setText(tr("Fallback %1/%2 - %3\n%4")
                                .arg(mCurrentIndex + 1)
                                .arg(count)
                                .arg(generator->failureMode().description, fallbackStageText(generator->stage())));
}

void FallbackPresetCreationDialog::cancelCreation()
{
    if (mMode != Computing)
        return;
    // The flag is set before cancel(), because the generator may emit finished from inside that
    // call; onGeneratorFinished() then sees the flag and does not start the next one.
    mCancelled = true;
    if (mCurrentIndex >= 0 && mCurrentIndex < mGenerators.size())
        mGenerators.at(mCurrentIndex)->cancel();
    setMode(Report);
    showCancelledReport();
}

void FallbackPresetCreationDialog::showReport()
{
    if (mFailedCount == 0)
        mReportLabel->setText(tr("Successfully created %1 fallback presets").arg(mCreatedCount));
    else
        mReportLabel->setText(tr("Created %1 fallback presets (%2 failed)").arg(mCreatedCount).arg(mFailedCount));
}

// The total is the whole queue, started or not: cancelling during the third of five after two
// successes reads 2 of 5.
void FallbackPresetCreationDialog::showCancelledReport()
{
    mReportLabel->setText(
        tr("Cancelled: Created %1 of %2 fallback presets").arg(mCreatedCount).arg(mGenerators.size()));
}

// Switches page and buttons and does the work around a run. NotReady shares the setup page with
// Setup, because the settings overview is there, but has Close instead of Create.
void FallbackPresetCreationDialog::setMode(Mode mode)
{
    const Mode previous = mMode;
    mMode = mode;
    mStack->setCurrentWidget(mode == Computing ? mComputingPage : mode == Report ? mReportPage : mSetupPage);
    mCreateButton->setVisible(mode == Setup);
    mCloseButton->setVisible(mode == NotReady || mode == Report);
    mCancelButton->setVisible(mode == Computing);

    Tebil::Simulation *simulation = fallbackSimulationOf(mManager);
    if (mode == Computing) {
        // The state is remembered before the simulation is switched off, so one that was already
        // off stays off after the run.
        mSimulationWasOn = simulation && simulation->isActive();
        if (simulation)
            simulation->setActive(false);
        mProgressBar->setValue(0);
        // Restoring is tied to leaving Computing, so mSimulationWasOn is applied only after it was
        // recorded.
        mProgressLabel->setText(tr("Computing fallback presets..."));
    } else if (mode == Report && previous == Computing) {
        // The generators wrote their results into the speaker's own preset while they ran.
        if (mSpeaker && mPreset)
            mSpeaker->setPresetRef(Tebil::PresetRef(mPreset.data()));
        if (simulation)
            simulation->setActive(mSimulationWasOn);
    }
}

} // namespace Zuv::Dad
