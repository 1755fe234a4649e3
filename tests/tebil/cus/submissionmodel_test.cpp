// The submission model installing controllers on simulated amplifiers that
// the real device manager finds on loopback UDP (manager on 127.0.0.90,
// amplifiers on .91 to .93): answered, timed-out and BUSY-rejected requests,
// the removal of an old version, the values stage and the table it shows.
#include "hostedampfixture.h"

#include "tebil/cus/cusstyle.h"
#include "tebil/cus/submissionmodel.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"

#include "logcapture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace HostedCus;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::SubmissionModel;
using ZuvTest::waitUntil;

namespace {

// Tests script how the simulated amplifiers answer, start a stage on the fixture's model and read
// the outcome from the State column, the counters and the amplifiers themselves. Stages build on
// each other: removal and values work on the rows and results the definition stage left.
// Completion signals land by name in one list, and awaitEnd waits for that list to grow, so it has
// to be called right after the call that starts a stage. The enumerators number the amplifiers in
// the fixture and index the count vectors.
enum Amp { A = 0, B = 1, C = 2 };

//! Names types by whether it is asked to show ids, so the test sees the argument.
class RecordingTypeExpert : public Tebil::DeviceTypeExpert
{
public:
    QString deviceTypeName(const Tebik::Device *, bool showIds) const override
    {
        return showIds ? QStringLiteral("type with ids") : QStringLiteral("type");
    }
};

// The model keeps pointers to the type expert and the fixture's controller manager. The expert is
// declared before the model and the manager lives in the base class, so both outlive it.
class Submission : public HostedAmpFixture
{
protected:
    Submission()
        : HostedAmpFixture(90, {91, 92, 93})
    {
        // Runs parallel to the pointer array below: entry i here names signal i there, so both
        // must change together and keep their order.
        const char *const signalNames[] = {"submissionFinished",      "submissionFailed",
                                           "submissionFailedPartially", "removeOldVersionFinished",
                                           "removeOldVersionFailed",  "valueSubmissionFinished",
                                           "valueSubmissionFailed",   "deviceOnlineStateChanged"};
        using M = SubmissionModel;
        void (M::*const signalsOf[])() = {&M::submissionFinished,       &M::submissionFailed,
                                          &M::submissionFailedPartially, &M::removeOldVersionFinished,
                                          &M::removeOldVersionFailed,   &M::valueSubmissionFinished,
                                          &M::valueSubmissionFailed,    &M::deviceOnlineStateChanged};
        for (size_t i = 0; i < std::size(signalsOf); ++i) {
            const QString name = QString::fromLatin1(signalNames[i]);
            // The name is captured by value because it ends with the loop pass. The slot runs
            // inside the emit, so a signal sent during a call on the model is in the list when
            // that call returns.
            QObject::connect(&model, signalsOf[i], &model, [this, name] { emitted.append(name); });
        }
    }

    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // three amplifiers.
    void SetUp() override { ASSERT_TRUE(findAll()); }

    //! Waits for the next completion signal and gives it.
    QString awaitEnd(int ms = 8000)
    {
        // Only signals after this point count. With one ending already listed it waits for a
        // second, and an ending sent before the call leads to the time-out and an empty string.
        const int before = int(endings().size());
        waitUntil([&] { return int(endings().size()) > before; }, ms);
        return int(endings().size()) > before ? endings().last() : QString();
    }
    QStringList endings() const
    {
        QStringList result = emitted;
        // A device going on or offline ends no stage, so it must not end a wait either.
        result.removeAll(QStringLiteral("deviceOnlineStateChanged"));
        return result;
    }

    QString state(int row) const { return model.index(row, SubmissionModel::StateColumn).data().toString(); }
    QStringList states() const
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(state(row));
        return result;
    }
    int rowOf(int ampIndex) const
    {
        const auto &rows = model.devices();
        const auto it = std::find(rows.begin(), rows.end(), device(ampIndex));
        // Gives -1 for an amplifier without a row. Rows follow the order of the model's targets,
        // not the amplifier numbers, so tests look them up where the order is not plain.
        return it == rows.end() ? -1 : int(it - rows.begin());
    }

    /*!
     * Installs the old version on the amplifiers, through a model of its own
     * unless one is given, and waits until the manager knows all of them.
     */
    void installOld(const QList<int> &amps, SubmissionModel *through = nullptr)
    {
        SubmissionModel installer(cus.get(), &expert);
        SubmissionModel &m = through ? *through : installer;
        // A separate spy is needed because only the fixture's own model writes to the list of
        // emitted names; the local installer does not.
        QSignalSpy finished(&m, &SubmissionModel::submissionFinished);
        m.submitDefinition(devicesOf(amps), definitionOn("old-panel", QStringLiteral("Old"), amps));
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
        // The install has ended by now, but the manager learns of the controller through the lists
        // it reads, so a test that needs the old syncer must wait for this too.
        ASSERT_TRUE(awaitSyncer("old-panel", DefinitionState::Complete, amps.size()));
    }

    //! Whether every listed amplifier is asked for its list again after the count taken before.
    bool listsReRead(const std::vector<int> &before, const QList<int> &amps)
    {
        return waitUntil(
            [&] {
                // The vector is indexed by amplifier number, not by position in amps: for {B, C}
                // entries 1 and 2 are compared and entry 0 is ignored.
                return std::all_of(amps.begin(), amps.end(),
                                   [&](int i) { return listRequests(i) > before.at(size_t(i)); });
            },
            3000);
    }
    std::vector<int> listCounts() { return {listRequests(A), listRequests(B), listRequests(C)}; }

    RecordingTypeExpert expert;
    SubmissionModel model{cus.get(), &expert};
    // In this mode any breach of the item model rules, such as a wrong row signal, ends the test
    // program at once instead of failing one test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList emitted;
};

// Serves as answer filter, as condition for a BUSY refusal and as counting filter, so what is
// disturbed and what is counted is the same message.
bool isDefinitionWrite(const Tebik::BasicHeader &h)
{
    return isWrite(h, DefinitionMessage);
}

// --- stage 1

TEST_F(Submission, TimeOutsMakeTheInstallFailPartlyOrWhollyAndTheListsAreReadAfterwards)
{
    // Expected states are in row order, which is A, B, C here. One silent amplifier of three gives
    // a partial failure, three of three a whole one.
    const struct
    {
        QList<int> silentAmps;
        QStringList states;
        const char *ending;
    } cases[] = {
        {{B}, {"Installed", "Timeout", "Installed"}, "submissionFailedPartially"},
        {{A, B, C}, {"Timeout", "Timeout", "Timeout"}, "submissionFailed"},
    };
    for (const auto &c : cases) {
        // The cases share the amplifiers, so a filter from the case before must go first, or its
        // silent amplifiers would stay silent in this one.
        for (int i : {A, B, C})
            host(i).setAnswerFilter(nullptr);
        for (int i : c.silentAmps)
            dropAnswers(i, isDefinitionWrite);
        const std::vector<int> before = listCounts();
        model.submitDefinition(devicesOf({A, B, C}), definitionOn("panel-1", QStringLiteral("Panel"), {A, B, C}));
        // The event loop has not run since the call, so no answer can have come in and every row
        // must still be waiting.
        EXPECT_EQ(states(), QStringList({"In Progress", "In Progress", "In Progress"}));
        EXPECT_EQ(model.stage(), 1);
        EXPECT_EQ(awaitEnd(), c.ending);
        EXPECT_EQ(states(), c.states);
        EXPECT_EQ(model.stage(), 0);
        EXPECT_TRUE(listsReRead(before, {A, B, C})) << c.ending;
    }
}

TEST_F(Submission, ABusyRejectionShowsTheStatusCodeAndTheWarningNamesIt)
{
    amp(B).refuseBusy = isDefinitionWrite;
    // Must exist before the submission starts, as it has to catch the warning logged while the
    // request fails.
    ZuvTest::LogCapture log;
    model.submitDefinition(devicesOf({A, B}), definitionOn("panel-2", QStringLiteral("Panel"), {A, B}));
    ASSERT_EQ(awaitEnd(), "submissionFailedPartially");
    // The status code is right-aligned to four characters, so code 3 shows as three blanks and the
    // digit.
    EXPECT_EQ(states(), QStringList({"Installed", "Rejected (   3)"}));
    EXPECT_EQ(model.resultOf(device(B)).statusCode, Tebik::DeviceErrorCode::Busy);
    // Both arguments go into a single arg call, so a percent sign in the device's identity cannot
    // be taken for the second placeholder.
    const QString expected = QStringLiteral("Installing CusCon on %1 failed: %2 (BUSY)")
                                 .arg(device(B)->identityString(),
                                      Tebik::AbstractRequest::failureReasonText(Tebik::AbstractRequest::Rejected));
    const QStringList lines = log.lines();
    // Compares only the end of a line, since a captured line may carry something in front of the
    // message. The severity is checked separately below.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(expected); }))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QtWarningMsg, expected));
    EXPECT_EQ(model.succeededCount(), 1);
}

TEST_F(Submission, ResendSendsTheDefinitionOnlyWhereItFailed)
{
    amp(C).refuseBusy = isDefinitionWrite;
    model.submitDefinition(devicesOf({A, B, C}), definitionOn("panel-3", QStringLiteral("Panel"), {A, B, C}));
    ASSERT_EQ(awaitEnd(), "submissionFailedPartially");
    // Lifted before the second try, so that C can now accept what it refused.
    amp(C).refuseBusy = nullptr;
    const int writesA = commands(A, isDefinitionWrite);
    model.resend();
    EXPECT_EQ(model.stage(), 1);
    // Only C goes back to waiting; A and B keep their result from the first round, which the final
    // states rely on.
    EXPECT_EQ(state(rowOf(C)), "In Progress");
    EXPECT_EQ(awaitEnd(), "submissionFinished");
    EXPECT_EQ(states(), QStringList({"Installed", "Installed", "Installed"}));
    // An unchanged count shows that A was not written again, which its state alone could not tell.
    EXPECT_EQ(commands(A, isDefinitionWrite), writesA);
}

TEST_F(Submission, WithNothingToSendTheStageEndsAtOnce)
{
    model.submitDefinition({}, definitionOn("panel-4", QStringLiteral("Panel"), {A}));
    // The ending is sent inside the call, so it is read directly; awaitEnd would start counting
    // too late and time out.
    EXPECT_EQ(endings(), QStringList({"submissionFinished"}));
    EXPECT_EQ(model.rowCount(), 0);

    model.submitDefinition(devicesOf({A}), definitionOn("panel-4", QStringLiteral("Panel"), {A}));
    ASSERT_EQ(awaitEnd(), "submissionFinished");
    model.resend();
    EXPECT_EQ(endings().last(), "submissionFinished");
    // One ending each from the empty submission, the install and the resend. The last name alone
    // proves nothing, because the one before it reads the same.
    EXPECT_EQ(endings().size(), 3);
}

// --- stages 2 and 3

TEST_F(Submission, InstallRemovalAndValuesReadInstalledReplacedRemovedAndValuesGoOnlyToTheInstallTargets)
{
    // The old version sits on B and C and the new one goes to A and B, so each amplifier meets
    // another fate: A is installed, B replaced and C removed.
    installOld({B, C});
    // Usable only until the removal is through: the manager drops this syncer once no device
    // carries the controller.
    Tebil::Cus::DeviceSyncer *oldSyncer = cus->syncer("old-panel");

    const auto newDefinition = definitionOn("new-panel", QStringLiteral("New"), {A, B});
    std::vector<int> before = listCounts();
    model.submitDefinition(devicesOf({A, B}), newDefinition);
    ASSERT_EQ(awaitEnd(), "submissionFinished");
    EXPECT_TRUE(listsReRead(before, {A, B}));
    // Checked after the wait for A and B, so a read wrongly sent to C along with theirs would have
    // had time to show.
    EXPECT_EQ(listRequests(C), before.at(C));

    // Taken anew, because the install already raised the counts of A and B and would satisfy the
    // comparison by itself.
    before = listCounts();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.removeOldVersion(oldSyncer);
    // The removal brings in C, which was no install target, and the table announces the new set of
    // rows with one reset.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.stage(), 2);
    ASSERT_EQ(awaitEnd(), "removeOldVersionFinished");
    EXPECT_EQ(states(), QStringList({"Installed", "Replaced", "Removed"}));
    // B counts as replaced and not as installed too, so the three counters add up to the three
    // successes: 1 + 1 + 1.
    EXPECT_EQ(model.installedCount(), 1);
    EXPECT_EQ(model.replacedCount(), 1);
    EXPECT_EQ(model.removedCount(), 1);
    EXPECT_EQ(model.succeededCount(), 3);
    EXPECT_TRUE(listsReRead(before, {A, B, C}));
    EXPECT_TRUE(waitUntil([&] { return !cus->syncer("old-panel"); }, 3000));
    EXPECT_FALSE(amp(B).cusCons().contains("old-panel"));
    EXPECT_FALSE(amp(C).cusCons().contains("old-panel"));

    const auto valueWrites = [&](int i) { return commands(i, [](const auto &h) { return isWrite(h, ValuesMessage); }); };
    const int writesBefore[] = {valueWrites(A), valueWrites(B), valueWrites(C)};
    Tebik::CusConValues values = newDefinition->makeEmptyValues();
    // One value differs from the empty set, so comparing the whole set on the amplifier later
    // shows that the sent values arrived and not just some defaults.
    values.ctlValues[0].value = QVariant::fromValue(Tebik::CusConGainValue{false, -6.0});
    before = listCounts();
    model.submitValues(values);
    EXPECT_EQ(model.stage(), 3);
    // C has no new controller to take values, so its row keeps the result of the removal while A
    // and B wait.
    EXPECT_EQ(states(), QStringList({"In Progress", "In Progress", "Removed"}));
    ASSERT_EQ(awaitEnd(), "valueSubmissionFinished");
    EXPECT_EQ(valueWrites(A), writesBefore[A] + 1);
    EXPECT_EQ(valueWrites(B), writesBefore[B] + 1);
    EXPECT_EQ(valueWrites(C), writesBefore[C]);
    EXPECT_EQ(amp(A).cusCons().value("new-panel").values, values);
    // C is read again as well, although it was sent no values.
    EXPECT_TRUE(listsReRead(before, {A, B, C}));

    // The controller just submitted can be taken off all its devices again.
    ASSERT_TRUE(awaitSyncer("new-panel", DefinitionState::Complete, 2));
    // Comes after the wait for a complete syncer with two devices, so that the controller is known
    // on A and B when it is taken off.
    model.eraseSubmitted();
    EXPECT_TRUE(waitUntil([&] { return !cus->syncer("new-panel"); }, 3000));
    EXPECT_FALSE(amp(A).cusCons().contains("new-panel"));
}

TEST_F(Submission, ValuesWithoutInstallTargetsEndAtOnceByTheResultsSoFar)
{
    installOld({B});
    // An empty target list gives the model a finished first stage without rows, so the row for B
    // comes from the removal alone.
    model.submitDefinition({}, definitionOn("new-panel", QStringLiteral("New"), {A}));
    model.removeOldVersion(cus->syncer("old-panel"));
    ASSERT_EQ(awaitEnd(), "removeOldVersionFinished");
    // Nobody receives these values, so an empty set will do. The stage ends inside the call and
    // succeeds because the removal did.
    model.submitValues(Tebik::CusConValues());
    EXPECT_EQ(endings().last(), "valueSubmissionFinished");

    // A failed removal keeps the stage of values failing.
    installOld({C});
    // Set only after the old version is installed, and limited to erase messages, so that nothing
    // but the removal is refused.
    amp(C).refuseBusy = [](const Tebik::BasicHeader &h) { return h.type() == EraseMessage; };
    model.removeOldVersion(cus->syncer("old-panel"));
    ASSERT_EQ(awaitEnd(), "removeOldVersionFailed");
    EXPECT_EQ(state(rowOf(C)), "Rejected (   3)");
    model.submitValues(Tebik::CusConValues());
    EXPECT_EQ(endings().last(), "valueSubmissionFailed");
}

TEST_F(Submission, RemovingNoOldVersionFailsAndChangesNothing)
{
    const std::vector<int> initial = listCounts();
    model.submitDefinition(devicesOf({A}), definitionOn("panel-5", QStringLiteral("Panel"), {A}));
    ASSERT_EQ(awaitEnd(), "submissionFinished");
    // The submission ends with a read of the device's list, which may still
    // be on its way: only what is asked after it counts.
    ASSERT_TRUE(listsReRead(initial, {A}));
    ASSERT_TRUE(listsQuiet());
    // Listens to the signal sent before a reset, so even one that was merely begun would be
    // counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    const std::vector<int> before = listCounts();
    model.removeOldVersion(nullptr);
    EXPECT_EQ(endings().last(), "removeOldVersionFailed");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(states(), QStringList({"Installed"}));
    EXPECT_EQ(model.stage(), 0);
    // Nothing may follow. A list read asked now of each amplifier travels
    // behind anything sent before it, so once every one of them is merged, a
    // read the failed removal set off would have been counted.
    const QHash<const Tebik::Device *, int> merged = answeredLists;
    const int amps[] = {A, B, C};
    for (int amp : amps)
        cus->requestList(device(amp));
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(std::begin(amps), std::end(amps), [&](int amp) {
                return answeredLists.value(device(amp)) > merged.value(device(amp));
            });
        },
        5000));
    // Exactly one more each, namely the read asked for above; a read set off by the failed removal
    // would make it two.
    EXPECT_EQ(listCounts(), (std::vector<int>{before.at(A) + 1, before.at(B) + 1, before.at(C) + 1}));
}

TEST_F(Submission, AnOfflineDeviceOfTheOldVersionIsNotReachedAndFailsTheRemoval)
{
    // Goes through the fixture's model, so B and C are its rows and it watches their connection.
    installOld({B, C}, &model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    host(C).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return !device(C)->allComponentsOnline(); }, 8000));
    EXPECT_TRUE(emitted.contains("deviceOnlineStateChanged"));
    EXPECT_FALSE(model.allDevicesOnline());
    const int rowC = rowOf(C);
    // The change covers columns 0 to 3 and leaves out State, as losing the connection alters no
    // result. Other changes may be announced as well, so one match is enough.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant> &args) {
        return args.at(0).toModelIndex() == model.index(rowC, 0) && args.at(1).toModelIndex() == model.index(rowC, 3);
    }));
    EXPECT_EQ(model.index(rowC, SubmissionModel::ConnectionColumn).data().toString(), "Offline");

    model.removeOldVersion(cus->syncer("old-panel"));
    ASSERT_EQ(awaitEnd(), "removeOldVersionFailed");
    // B was an install target of this model, so it reads Replaced and not Removed.
    EXPECT_EQ(state(rowOf(B)), "Replaced");
    EXPECT_EQ(state(rowC), "Not Reached");
    // Not Reached means that the amplifier still holds the old controller.
    EXPECT_TRUE(amp(C).cusCons().contains("old-panel"));
}

// --- table

TEST_F(Submission, TheTableShowsNamesAsTheyAreTypesConnectionsAndStateColours)
{
    // The name carries markup and an ampersand, so any escaping or rich text handling on the way
    // to the table would show.
    HostedAmp virtualAmp(QStringLiteral("<b>Amp</b> & Co"), 0x5EED0094u);
    deviceManager.addDevice(&virtualAmp);
    Tebil::Cus::StyleSource style;
    // Each source gives its own colour, and the size function returns its argument as width, so a
    // cell tells which function was asked and with what number.
    style.weakColour = [] { return QColor(1, 1, 1); };
    style.semiAlertColour = [] { return QColor(2, 2, 2); };
    style.alertColour = [] { return QColor(3, 3, 3); };
    style.itemViewTextSize = [](int n) { return QSize(n, 7); };
    Tebil::Cus::setStyleSource(style);

    dropAnswers(B, isDefinitionWrite);
    std::vector<Tebik::Device *> targets = devicesOf({A, B});
    targets.push_back(&virtualAmp);
    model.submitDefinition(targets, definitionOn("panel-6", QStringLiteral("Panel"), {A, B}));
    // Must be read before the wait, while the row is still in progress.
    EXPECT_EQ(model.index(0, SubmissionModel::StateColumn).data(Qt::ForegroundRole).value<QColor>(), QColor(2, 2, 2));
    ASSERT_EQ(awaitEnd(), "submissionFailedPartially");

    const QStringList headers = {"Device", "Type", "Connection", "Firmware", "State"};
    const int sizes[] = {32, 16, 14, 14, 14};
    for (int column = 0; column < SubmissionModel::ColumnCount; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        EXPECT_FALSE(model.headerData(column, Qt::Vertical).isValid());
        EXPECT_FALSE(model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid());
        EXPECT_EQ(model.index(0, column).data(Qt::SizeHintRole).toSize(), QSize(sizes[column], 7));
        EXPECT_FALSE(model.index(0, column).data(Qt::ToolTipRole).isValid());
    }
    const auto text = [&](int row, int column) { return model.index(row, column).data().toString(); };
    EXPECT_EQ(text(0, 0), "Amp A");
    EXPECT_EQ(text(2, 0), "<b>Amp</b> & Co");
    EXPECT_EQ(text(0, 1), "type with ids");
    EXPECT_EQ(text(0, 2), device(A)->connectionInfo().toString());
    EXPECT_TRUE(text(1, 2).contains("127.0.0.92")) << text(1, 2).toStdString();
    EXPECT_EQ(text(2, 2), "Virtual");
    EXPECT_EQ(text(0, 3), Tebik::firmwareVersionOf(device(A)).toString());
    // Without this the comparison above would also hold if both sides were empty.
    EXPECT_FALSE(text(0, 3).isEmpty());
    EXPECT_EQ(model.index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(3, 3, 3));
    EXPECT_FALSE(model.index(0, 4).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.allDevicesOnline());

    host(A).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return !device(A)->allComponentsOnline(); }, 8000));
    // The four columns left of State turn weak; State is not part of this check.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(model.index(0, column).data(Qt::ForegroundRole).value<QColor>(), QColor(1, 1, 1));
    EXPECT_EQ(text(0, 2), "Offline");
    // The style source is shared by the whole program, so it is reset for later tests. Without a
    // size function the cells give no size hint.
    Tebil::Cus::setStyleSource({});
    EXPECT_FALSE(model.index(0, 0).data(Qt::SizeHintRole).isValid());
}

} // namespace
