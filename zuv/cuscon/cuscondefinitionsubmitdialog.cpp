/*
 * Leads the user through installing a controller on its devices, as an overlay: a warning, sending
 * the definition, removing an old version, sending initial values, then a result or a choice after
 * failure. A state machine drives the run: entering a working state sets the message and starts
 * the matching job in the submission model, whose finished and failed signals move the machine on.
 * submit() stores the data of the run and points two transitions at the steps this run needs
 * before it starts the machine. completed is emitted once the controller is installed, finished
 * when the overlay is closed with a result for its owner.
 */
#include "zuv/cuscon/cuscondefinitionsubmitdialog.h"

#include "zuv/cuscon/cusconchannelconnector.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/cusenums.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/submissionmodel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalTransition>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QState>
#include <QStateMachine>
#include <QTableView>

using Tebil::Cus::SubmissionModel;

namespace {

// The page becomes the button's parent, and the button is appended to the row, so the order of the
// calls is the order from left to right.
QPushButton *makeSubmitButton(QWidget *page, QHBoxLayout *row, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, page);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

} // namespace

// The form has to be built before the states, because buildStates() hands its buttons, table and
// button stack to properties and transitions. The model is created earlier still, since both of
// them use it.
CusConDefinitionSubmitDialog::CusConDefinitionSubmitDialog(Tebil::Cus::Manager *manager,
                                                           const Tebil::DeviceTypeExpert *typeSource,
                                                           QWidget *parent)
    : Tebik::GlassOverlay(parent)
    , mModel(new SubmissionModel(manager, typeSource, this))
{
    buildForm();
    buildStates();

    // The result tells the receiver of finished how the user left. Close, and Cancel after a
    // failure, ask for the creator to be closed too, while Cancel on the opening question leads
    // back to it, as nothing has been sent by then.
    connect(mCloseButton, &QPushButton::clicked, this, [this] { close(CloseCreator); });
    connect(mCancelButton, &QPushButton::clicked, this, [this] { close(CloseCreator); });
    connect(mQpCancelButton, &QPushButton::clicked, this, [this] { close(BackToCreator); });
    connect(mBackButton, &QPushButton::clicked, this, [this] {
        // The erasing is requested before close(), so it is already under way or done when
        // receivers of finished react.
        mModel->eraseSubmitted();
        close(BackToCreator);
    });
    // Every change of a device's online state decides the button anew: if one of three devices
    // drops out it is disabled, and it is enabled again once all three are back.
    connect(mModel, &SubmissionModel::deviceOnlineStateChanged, this,
            [this] { mRetryButton->setEnabled(mModel->allDevicesOnline()); });
}

CusConDefinitionSubmitDialog::~CusConDefinitionSubmitDialog() = default;

// Builds the widgets without any logic. Spacers in the outer rows and columns keep the message,
// table and buttons in the middle.
void CusConDefinitionSubmitDialog::buildForm()
{
    setObjectName(QStringLiteral("CusConDefinitionSubmitDialog"));
    setWindowTitle(tr("Installing Custom Controller..."));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);

    // This text is a placeholder: entering mQuery replaces it through setMessage().
    mMsgLabel = new QLabel(tr("Submitting Custom Controller definition to n devices..."), this);
    mMsgLabel->setObjectName(QStringLiteral("msgLabel"));
    mMsgLabel->setAlignment(Qt::AlignCenter);
    mMsgLabel->setWordWrap(true);
    grid->addWidget(mMsgLabel, 1, 0, 1, 3);

    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    mDevicesTable = new QTableView(this);
    mDevicesTable->setObjectName(QStringLiteral("devicesTable"));
    mDevicesTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    mDevicesTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mDevicesTable->setSelectionMode(QAbstractItemView::NoSelection);
    mDevicesTable->setProperty("hasHeader", true);
    mDevicesTable->horizontalHeader()->setCascadingSectionResizes(true);
    mDevicesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mDevicesTable->verticalHeader()->setVisible(false);
    mDevicesTable->setItemDelegate(new Tebik::ReadOnlyDelegate(mDevicesTable));
    mDevicesTable->setModel(mModel);
    grid->addWidget(mDevicesTable, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);

    mButtonBoxStack = new QStackedWidget(this);
    mButtonBoxStack->setObjectName(QStringLiteral("buttonBoxStack"));
    mButtonBoxStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *closePage = new QWidget(mButtonBoxStack);
    closePage->setObjectName(QStringLiteral("closePage"));
    auto *closeRow = new QHBoxLayout(closePage);
    mCloseButton = makeSubmitButton(closePage, closeRow, QStringLiteral("closeButton"), tr("Close"));
    mCloseButton->setProperty("important", true);
    mCloseButton->setDefault(true);

    auto *errorPage = new QWidget(mButtonBoxStack);
    errorPage->setObjectName(QStringLiteral("errorHandlePage"));
    auto *errorRow = new QHBoxLayout(errorPage);
    mCancelButton = makeSubmitButton(errorPage, errorRow, QStringLiteral("cancelButton"), tr("Cancel"));
    mRetryButton = makeSubmitButton(errorPage, errorRow, QStringLiteral("retryButton"), tr("Retry Submitting"));
    mRetryButton->setIcon(cusConIcon(QStringLiteral("refresh")));
    mRetryButton->setDefault(true);
    mBackButton = makeSubmitButton(errorPage, errorRow, QStringLiteral("backButton"),
                                   tr("Back to Custom Controller Creator"));
    mBackButton->setIcon(cusConIcon(QStringLiteral("arrow-left")));

    auto *queryPage = new QWidget(mButtonBoxStack);
    queryPage->setObjectName(QStringLiteral("queryPage"));
    auto *queryRow = new QHBoxLayout(queryPage);
    mQpCancelButton = makeSubmitButton(queryPage, queryRow, QStringLiteral("qpCancelButton"), tr("Cancel"));
    mQpOkButton = makeSubmitButton(queryPage, queryRow, QStringLiteral("qpOkButton"), tr("Do it!"));
    mQpOkButton->setProperty("ziz4_style", QStringLiteral("accent"));

    // The order of these calls fixes the page numbers that buildStates() assigns as currentIndex:
    // 0 for closing, 1 for failures, 2 for the question. Moving a page means changing the numbers
    // there as well, or a state shows the wrong buttons.
    mButtonBoxStack->addWidget(closePage);
    mButtonBoxStack->addWidget(errorPage);
    mButtonBoxStack->addWidget(queryPage);
    mButtonBoxStack->setCurrentIndex(2);
    grid->addWidget(mButtonBoxStack, 3, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
}

// Creates the states, what each one shows, the work done on entering it, and the transitions
// between them. This is done once; submit() later changes just the targets that differ from run to
// run.
void CusConDefinitionSubmitDialog::buildStates()
{
    mMachine = new QStateMachine(this);
    // With the machine as parent, each state is top-level, so exactly one is active at a time, and
    // it is deleted with the machine.
    const auto state = [this](const char *name) {
        auto *s = new QState(mMachine);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    // Second half of a restart that submit() asked for while the machine was still running. An
    // ordinary stop from close() leaves the flag false and ends here.
    connect(mMachine, &QStateMachine::stopped, this, [this] {
        if (!mRestartPending)
            return;
        mRestartPending = false;
        mMachine->start();
    });
    mQuery = state("query");
    mInstalling = state("installing");
    mSubmittingValues = state("submittingValues");
    mRemoving = state("removingOldVersion");
    mDone = state("done");
    mFailedAll = state("failedOnAll");
    mFailedPartially = state("failedPartially");
    mOldNotRemoved = state("oldVersionNotRemoved");
    mValuesNotSubmitted = state("valuesNotSubmitted");

    // Under the machine's default restore policy a property keeps its value when a state is left.
    // So the table hidden here appears with mInstalling and stays visible through removal, failure
    // and result states, which don't assign it.
    mQuery->assignProperty(mButtonBoxStack, "currentIndex", 2);
    mQuery->assignProperty(mDevicesTable, "visible", false);
    for (QState *s : {mInstalling, mSubmittingValues, mRemoving, mDone, mOldNotRemoved, mValuesNotSubmitted})
        s->assignProperty(mButtonBoxStack, "currentIndex", 0);
    for (QState *s : {mInstalling, mSubmittingValues})
        s->assignProperty(mDevicesTable, "visible", true);
    // Page 0 is shown during the work too, but its button stays disabled until an end state
    // enables it, so a running installation can't be closed with it.
    for (QState *s : {mInstalling, mSubmittingValues, mRemoving})
        s->assignProperty(mCloseButton, "enabled", false);
    for (QState *s : {mDone, mOldNotRemoved, mValuesNotSubmitted})
        s->assignProperty(mCloseButton, "enabled", true);
    mFailedAll->assignProperty(mButtonBoxStack, "currentIndex", 1);
    mFailedAll->assignProperty(mCancelButton, "text", tr("Cancel"));
    mFailedAll->assignProperty(mBackButton, "text", tr("Back to Custom Controller Creator"));
    mFailedPartially->assignProperty(mButtonBoxStack, "currentIndex", 1);
    mFailedPartially->assignProperty(mCancelButton, "text", tr("Cancel\n(leave incomplete)"));
    mFailedPartially->assignProperty(mBackButton, "text",
                                     tr("Remove Incomplete Custom Controller\nand Go Back to Creator"));

    connect(mQuery, &QState::entered, this, [this] { setMessage(queryMessage(), false, true); });
    // Entered from the question and from a retry; mRetrying tells the two apart and is cleared
    // here, so it holds for one entry only.
    connect(mInstalling, &QState::entered, this, [this] {
        // A retry has already sent the definition again to the devices that lack it.
        if (!mRetrying)
            mModel->submitDefinition(mDevices, mDefinition);
        mRetrying = false;
        setMessage(tr("Installing Custom Controller \"%1\" on %n device(s)...", nullptr, deviceCount())
                       .arg(definitionName()),
                   false);
    });
    connect(mSubmittingValues, &QState::entered, this, [this] {
        // submit() makes this state a target only when there are values, so the empty default is
        // just a fallback.
        mModel->submitValues(mValues.value_or(Tebik::CusConValues()));
        setMessage(tr("Submitting initial values for \"%1\" to %n device(s)...", nullptr, deviceCount())
                       .arg(definitionName()),
                   false);
    });
    connect(mRemoving, &QState::entered, this, [this] {
        // Name and count are read before the removal starts, so the message describes the old
        // version as it was. Both have a fallback in case it no longer exists.
        const QString oldName = mOldVersion ? Tebil::Cus::definitionName(mOldVersion) : QString();
        const int oldCount = mOldVersion ? mOldVersion->devices().size() : 0;
        setMessage(tr("Removing old version \"%1\" from %n device(s)...", nullptr, oldCount).arg(oldName), false);
        // The cast yields null when the old version is gone or is not a DeviceSyncer, and that
        // null is what the model then receives.
        mModel->removeOldVersion(qobject_cast<Tebil::Cus::DeviceSyncer *>(mOldVersion.data()));
    });
    // The summary is put together on entry, after any removal, because it depends on the model's
    // counts of removed and replaced devices.
    connect(mDone, &QState::entered, this, [this] { enterFinal(summaryMessage()); });
    connect(mOldNotRemoved, &QState::entered, this, [this] {
        enterFinal(tr("Custom Controller \"%1\" has been fully installed on %n device(s),\nbut not all parts of the "
                      "old version could be removed.\nYou may later remove these parts manually via %2.",
                      nullptr, deviceCount())
                       .arg(definitionName(), QCoreApplication::applicationName()));
    });
    connect(mValuesNotSubmitted, &QState::entered, this, [this] {
        enterFinal(tr("Custom Controller \"%1\" has been fully installed on %n device(s),\nbut the initial values "
                      "could not be submitted to all devices.\nAudio state may not be as expected!",
                      nullptr, deviceCount())
                       .arg(definitionName()));
    });
    connect(mFailedAll, &QState::entered, this, [this] {
        setMessage(tr("Installing Custom Controller \"%1\" failed on all devices.").arg(definitionName()), true);
    });
    connect(mFailedPartially, &QState::entered, this, [this] {
        // With 5 devices of which 3 succeeded, this reads "failed on 2 of 5". Name and number go
        // into one arg() call, so a controller name that itself contains "%2" is left intact.
        const int n = deviceCount();
        setMessage(tr("Installing Custom Controller \"%1\" failed on %2 of %n device(s)", nullptr, n)
                       .arg(definitionName(), QString::number(n - mModel->succeededCount())),
                   true);
    });

    // A signal transition reacts only while its source state is active, so a model signal that
    // arrives in another state does not move the machine.
    mQuery->addTransition(mQpOkButton, &QPushButton::clicked, mInstalling);
    // The target given here is provisional: submit() sets it for each run, as it does for
    // mRemovedTransition.
    mInstalledTransition = mInstalling->addTransition(mModel, &SubmissionModel::submissionFinished, mDone);
    mInstalling->addTransition(mModel, &SubmissionModel::submissionFailed, mFailedAll);
    mInstalling->addTransition(mModel, &SubmissionModel::submissionFailedPartially, mFailedPartially);
    mRemovedTransition = mRemoving->addTransition(mModel, &SubmissionModel::removeOldVersionFinished, mDone);
    mRemoving->addTransition(mModel, &SubmissionModel::removeOldVersionFailed, mOldNotRemoved);
    mSubmittingValues->addTransition(mModel, &SubmissionModel::valueSubmissionFinished, mDone);
    mSubmittingValues->addTransition(mModel, &SubmissionModel::valueSubmissionFailed, mValuesNotSubmitted);
    for (QState *failed : {mFailedAll, mFailedPartially}) {
        QSignalTransition *retry = failed->addTransition(mRetryButton, &QPushButton::clicked, mInstalling);
        // triggered is emitted after the failed state is left and before mInstalling is entered.
        // The flag is therefore set in time to keep the entry handler from submitting the whole
        // definition again.
        connect(retry, &QSignalTransition::triggered, this, [this] {
            mModel->resend();
            mRetrying = true;
            setMessage(tr("Retrying to finish installation of Custom Controller \"%1\"...").arg(definitionName()),
                       false);
        });
    }
}

// Starts a run at the question; nothing is sent until the user confirms. Takes over the
// definition. A null oldVersion skips the removal, and absent values skip the value step.
void CusConDefinitionSubmitDialog::submit(std::vector<Tebik::Device *> devices,
                                          std::unique_ptr<Tebik::CusConDefinition> definition,
                                          Tebil::Cus::AbstractCusCon *oldVersion,
                                          std::optional<Tebik::CusConValues> values)
{
    mDevices = std::move(devices);
    mDefinition = std::shared_ptr<Tebik::CusConDefinition>(std::move(definition));
    mOldVersion = oldVersion;
    mValues = std::move(values);
    mRetrying = false;

    // The route is chosen here. With an old version and values it is installing, removing,
    // submitting values, done; with values alone, installing, submitting values, done; with
    // neither, installing leads straight to done.
    QState *afterValues = mValues ? mSubmittingValues : mDone;
    mInstalledTransition->setTargetState(mOldVersion ? mRemoving : afterValues);
    mRemovedTransition->setTargetState(afterValues);
    mMachine->setInitialState(mQuery);
    // A machine stops only in the event loop: one still running starts again once it has stopped.
    if (mMachine->isRunning()) {
        // The flag must be set before the stop, since the handler of stopped reads it to decide
        // whether to start again. Calling start() right here would come while the machine still
        // counts as running.
        mRestartPending = true;
        mMachine->stop();
    } else {
        mMachine->start();
    }
    setActive(true);
}

void CusConDefinitionSubmitDialog::close(Result result)
{
    // Cancels a restart still waiting for the machine to stop; otherwise the question would be
    // entered again behind a closed overlay. If submit() is called before the stop has taken
    // effect, it sets the flag anew.
    mRestartPending = false;
    mMachine->stop();
    setActive(false);
    Q_EMIT finished(result);
}

// The format is set before the text so that the new text is never read in the old format. Rich
// text is requested for the question alone, whose list markup is fixed and holds no controller
// name.
void CusConDefinitionSubmitDialog::setMessage(const QString &text, bool alert, bool richText)
{
    mMsgLabel->setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    mMsgLabel->setText(text);
    Tebik::setStyleFlag(mMsgLabel, "isAlert", alert);
}

// Empty until the first submit(); afterwards the definition is kept, so messages can name it to
// the end of the run.
QString CusConDefinitionSubmitDialog::definitionName() const
{
    return mDefinition ? mDefinition->nameAsQString() : QString();
}

// Built each time mQuery is entered, so the hint about unreachable devices reflects the old
// version's state at that moment.
QString CusConDefinitionSubmitDialog::queryMessage() const
{
    QString text = QStringLiteral("<ul>")
                   + tr("<li>Please <b>turn off all input signals</b> before proceeding! During the installation "
                        "process, sudden and unexpected changes in output level may occur.</li>");
    if (mOldVersion && mOldVersion->state() != Tebil::Cus::DefinitionState::Complete)
        text += tr("<li>Not all of the devices that constitute the old Custom Controller are online; it will only "
                   "be removed from those that can currently be reached.</li>");
    return text + QStringLiteral("</ul>");
}

// Chooses the wording by what happened. Counts of 3 installed, 0 removed and 0 replaced give the
// plain "installed on 3"; 0, 0 and 2 give "replaced on 2"; 1, 0 and 2 give the long form, which
// also mentions the zero.
QString CusConDefinitionSubmitDialog::summaryMessage() const
{
    const int installed = mModel->installedCount();
    const int removed = mModel->removedCount();
    const int replaced = mModel->replacedCount();
    if (removed == 0 && replaced == 0)
        return tr("Custom Controller \"%1\" has been installed on %n device(s).", nullptr, installed)
            .arg(definitionName());
    // tr() fills in one count per call, so each part is translated on its own to get its own
    // plural form.
    if (installed != 0 || removed != 0)
        return tr("Custom Controller \"%1\" has been %2, %3 and %4.")
            .arg(definitionName(), tr("replaced on %n device(s)", nullptr, replaced),
                 tr("removed from %n device(s)", nullptr, removed),
                 tr("newly installed on %n device(s)", nullptr, installed));
    return tr("Custom Controller \"%1\" has been replaced on %n device(s).", nullptr, replaced).arg(definitionName());
}

// Shared by the three states in which the new controller is installed, including those where
// removing the old version or sending values failed. The two failed-installation states don't come
// here, so they never emit completed.
void CusConDefinitionSubmitDialog::enterFinal(const QString &text)
{
    setMessage(text, false);
    mCloseButton->setFocus();
    Q_EMIT completed();
}
