// The write-back of the working preset, the queue that waits for it, and
// the repairs.
#include "presetmanagerfixture.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QSignalSpy>

using namespace DesignerTest;

using Persistence = PresetManagerTest;

// The counter is read straight after the calls, without an event loop in between, so it shows that
// the work ran inside schedulePresetWrite.
TEST_F(Persistence, CleanOrUnstoredPresetsRunTheWorkAtOnce)
{
    open();
    QSignalSpy saving(&manager(), &PresetManager::savingPreset);
    QSignalSpy saved(&manager(), &PresetManager::finishedSavingPreset);
    int runs = 0;
    const auto count = [&runs] { ++runs; };

    // Row -1, dirty or not.
    manager().schedulePresetWrite(count);
    touch();
    ASSERT_TRUE(manager().isWorkingPresetDirty());
    manager().schedulePresetWrite(count);
    EXPECT_EQ(runs, 2);

    // A row of the list, clean: nothing to write.
    appendPreset(QStringLiteral("Second"));
    // This is the one write that the count of finishedSavingPreset at the end refers to. The later
    // scheduled calls must not add to it.
    manager().writeWorkingPreset();
    select(0);
    manager().schedulePresetWrite(count);
    EXPECT_EQ(runs, 3);

    // The row appended last and not stored yet.
    manager().presetListModel()->appendRow();
    // appendRow only opens a row; it stays pending until a preset is stored in it, which this test
    // never does.
    ASSERT_TRUE(manager().presetListModel()->appendPending());
    const int last = manager().presetListModel()->rowCount() - 1;
    // The flag true leaves out loading, since the pending row has no stored preset to load.
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, last}, true);
    ASSERT_EQ(manager().workingPresetAddr().row, last);
    touch(QStringLiteral("Pending"));
    ASSERT_TRUE(manager().isWorkingPresetDirty());
    manager().schedulePresetWrite(count);
    // Dirty, but without a stored row to write back to: the work runs at once and the edit stays
    // in memory.
    EXPECT_EQ(runs, 4);
    // savingPreset announces a write that has to wait, and none did here.
    EXPECT_EQ(saving.count(), 0);
    EXPECT_EQ(saved.count(), 1); // only the explicit write above
}

TEST_F(Persistence, DirtyPresetWaitsForTheFirsThenRunsTheQueueInOrder)
{
    open();
    appendPreset(QStringLiteral("Second"));
    select(0);
    QSignalSpy smudged(&manager(), &PresetManager::projectSmudged);
    touch(QStringLiteral("Edited"));
    touch(QStringLiteral("Edited again"));
    // Two edits but one signal: projectSmudged marks the step from clean to dirty and is not
    // repeated while the preset stays dirty.
    EXPECT_EQ(smudged.count(), 1);

    ZuvTest::LogCapture log;
    QSignalSpy saving(&manager(), &PresetManager::savingPreset);
    QSignalSpy saved(&manager(), &PresetManager::finishedSavingPreset);
    QStringList order;
    manager().schedulePresetWrite([&] { order << QStringLiteral("first"); });
    manager().schedulePresetWrite([&] {
        // The row is written before any queued work runs.
        order << stored(0, "/device/name").toString();
    });
    EXPECT_TRUE(order.isEmpty());
    // Each deferred call announces itself, though both wait for the same write. The signal carries
    // the name from before the edits, not the edited one.
    ASSERT_EQ(saving.count(), 2);
    EXPECT_EQ(saving.at(0).at(0).toString(), QStringLiteral("<Unnamed Preset>"));
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Scheduling preset")), 2);
    EXPECT_EQ(stored(0, "/device/name").toString(), QStringLiteral("<Unnamed Preset>"));

    // The completion signal is emitted by hand, so the test decides when the FIRs count as done.
    // The write and the queued work run inside this emit, which is why the results can be checked
    // on the next line.
    Q_EMIT manager().signalFlowSim()->allFirsCompleted();
    // The second callback reads the stored row and finds the last edit, which proves that the
    // write precedes the queue. Both callbacks share a single write.
    EXPECT_EQ(order, (QStringList{"first", "Edited again"}));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(manager().isWorkingPresetDirty());

    // Nothing waits any more: the next completion writes nothing.
    Q_EMIT manager().signalFlowSim()->allFirsCompleted();
    EXPECT_EQ(saved.count(), 1);

    // With the FIRs complete the write happens inside the call.
    touch(QStringLiteral("Third edit"));
    // The manager asks for this flag when a write is scheduled. Setting it emits no signal, so by
    // itself it would not release work that is already waiting.
    mFirsComplete = true;
    bool ran = false;
    manager().schedulePresetWrite([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(saved.count(), 2);
    // Still the two announcements from before: a write done inside the call does not emit
    // savingPreset.
    EXPECT_EQ(saving.count(), 2);
    EXPECT_EQ(stored(0, "/device/name").toString(), QStringLiteral("Third edit"));
}

TEST_F(Persistence, AFailingContinuationDoesNotStallTheQueue)
{
    open();
    select(0);
    touch();
    QStringList order;
    manager().schedulePresetWrite([&] { order << QStringLiteral("a"); });
    // The throwing callback sits between two good ones, so the order list shows both that earlier
    // work is kept and that later work still runs.
    manager().schedulePresetWrite([] { throw std::runtime_error("broken"); });
    manager().schedulePresetWrite([&] { order << QStringLiteral("c"); });
    QSignalSpy saved(&manager(), &PresetManager::finishedSavingPreset);
    ZuvTest::LogCapture log;
    // The exception must not escape from here: it would leave the emit and fail the test. It ends
    // up in the log as a critical message with its text.
    Q_EMIT manager().signalFlowSim()->allFirsCompleted();
    EXPECT_EQ(order, (QStringList{"a", "c"}));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("broken")));
    // The queue is empty: a later write runs nothing of it again.
    touch(QStringLiteral("Again"));
    mFirsComplete = true;
    manager().writeWorkingPreset();
    // If the callbacks had stayed queued after the exception, this write would have run them again
    // and the list would have grown.
    EXPECT_EQ(order, (QStringList{"a", "c"}));
}

TEST_F(Persistence, AddressChangesWriteTheOldRowFirstAndRunInOrder)
{
    open();
    appendPreset(QStringLiteral("Second"));
    appendPreset(QStringLiteral("Third"));
    // This sets the name in the list; the stored /device/name of row 1 is still expected to be the
    // default one further down.
    manager().presetListModel()->setName(1, QStringLiteral("Second"));
    select(0);
    QSignalSpy changed(&manager(), &PresetManager::workingPresetAddrChanged);

    // The same address: nothing.
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 0});
    EXPECT_EQ(changed.count(), 0);

    touch(QStringLiteral("Row zero edit"));
    // The preset is dirty and the FIRs are not complete, so both changes of address queue up
    // behind the write. Until then the working row stays 0 and no signal is sent.
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 1});
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 2});
    EXPECT_EQ(manager().workingPresetAddr().row, 0);
    EXPECT_EQ(changed.count(), 0);

    Q_EMIT manager().signalFlowSim()->allFirsCompleted();
    // Both changes are carried out, one after the other. Row 1 is not skipped although row 2 was
    // already asked for.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<Hmx::PresetAddr>().row, 1);
    EXPECT_EQ(changed.at(1).at(0).value<Hmx::PresetAddr>().row, 2);
    EXPECT_EQ(manager().workingPresetAddr().row, 2);
    // The edit was made while row 0 was the working row and must land there. Moving the address
    // before the write would have put it in row 1 or 2.
    EXPECT_EQ(stored(0, "/device/name").toString(), QStringLiteral("Row zero edit"));
    EXPECT_EQ(stored(1, "/device/name").toString(), QStringLiteral("<Unnamed Preset>"));
    // The last change loaded row 2, so the working preset now matches that row and is clean.
    EXPECT_EQ(working("/device/name").toString(), stored(2, "/device/name").toString());
    EXPECT_FALSE(manager().isWorkingPresetDirty());

    // Keeping the content: the dirty flag and the edit stay.
    touch(QStringLiteral("Kept"));
    mFirsComplete = true;
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 1}, true);
    EXPECT_EQ(manager().workingPresetAddr().row, 1);
    // Loading row 1 would have replaced this name with the stored one.
    EXPECT_EQ(working("/device/name").toString(), QStringLiteral("Kept"));
}

TEST_F(Persistence, OmittedLoadingKeepsContentAndDirtyFlag)
{
    open();
    appendPreset(QStringLiteral("Second"));
    touch(QStringLiteral("Unsaved"));
    // Row -1: the change of address runs at once and nothing is written.
    manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 1}, true);
    EXPECT_EQ(manager().workingPresetAddr().row, 1);
    EXPECT_TRUE(manager().isWorkingPresetDirty());
    EXPECT_EQ(working("/device/name").toString(), QStringLiteral("Unsaved"));
    // The change of address by itself does not write the kept content into its new row.
    EXPECT_EQ(stored(1, "/device/name").toString(), QStringLiteral("<Unnamed Preset>"));
}

TEST_F(Persistence, RemovingRowsMovesTheWorkingRowQuietly)
{
    open();
    appendPreset(QStringLiteral("Second"));
    appendPreset(QStringLiteral("Third"));
    select(2);
    QSignalSpy changed(&manager(), &PresetManager::workingPresetAddrChanged);
    // The removed row lies before the working row, so the index drops from 2 to 1 and still means
    // the preset named Third.
    manager().removePreset(0);
    EXPECT_EQ(manager().workingPresetAddr().row, 1);
    EXPECT_EQ(manager().presetCount(), 2);
    EXPECT_EQ(manager().workingPresetName(), QStringLiteral("Third"));
    // This removes the working row itself, which leaves the address at -1.
    manager().removePreset(1);
    EXPECT_EQ(manager().workingPresetAddr().row, -1);
    // Neither removal emits workingPresetAddrChanged, so code that follows the working row through
    // that signal alone does not hear of these shifts.
    EXPECT_EQ(changed.count(), 0);

    // Swapping reorders the list; the working address stays.
    appendPreset(QStringLiteral("Last"));
    // The list is now Second, Last. After the swap row 1 holds Second, while the working address
    // still says 1.
    select(1);
    manager().swapPresets(0, 1);
    EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("Last"));
    EXPECT_EQ(manager().presetListModel()->nameAt(1), QStringLiteral("Second"));
    EXPECT_EQ(manager().workingPresetAddr().row, 1);
}

TEST_F(Persistence, IdentityChangesWriteAtOnceOtherChangesRecheckTheRow)
{
    // The crossover presets of type 176 name their speaker component.
    open(176);
    manager().clearProject();
    select(0);
    Tebik::TIAddr component;
    // A breadth-first search from the device item: items are taken from the front and their
    // children added at the back, until the first matching tag is found. The address is looked up
    // because its place in the tree is not fixed here.
    QList<const Tebik::TreeItem *> pending{manager().workingPreset()->deviceItem()};
    while (!pending.isEmpty() && component.isEmpty()) {
        const Tebik::TreeItem *item = pending.takeFirst();
        if (item->xmlTag() == QLatin1String("speaker-component-id"))
            component = item->address();
        for (const Tebik::TreeItem *child : item->childItems())
            pending.append(child);
    }
    ASSERT_FALSE(component.isEmpty()) << "the developer preset has no speaker component id";
    QSignalSpy state(&manager(), &PresetManager::projectStateChanged);
    manager().workingPreset()->setValue(component, QStringLiteral("cmp42"));
    // The row already holds the new id although the FIRs are not reported complete and no write
    // was scheduled: a change of identity does not wait.
    EXPECT_EQ(manager().presetListModel()->parsedPreset(0)->value(component).toString(), QStringLiteral("cmp42"));
    // Storing the id does not count as a full write-back, so the preset stays dirty.
    EXPECT_TRUE(manager().isWorkingPresetDirty());
    EXPECT_EQ(state.count(), 1);

    const QString name = stored(0, "/device/name").toString();
    touch(QStringLiteral("Not yet stored"));
    // The name is not part of the identity. Its change stays in memory and the row keeps the old
    // name until the next write.
    EXPECT_EQ(stored(0, "/device/name").toString(), name);
    EXPECT_TRUE(PresetManager::isPresetIdentityAddr(addr("/device/speaker-meta/product-line-id")));
    EXPECT_TRUE(PresetManager::isPresetIdentityAddr(addr("/device/preset-id")));
    EXPECT_FALSE(PresetManager::isPresetIdentityAddr(addr("/device/name")));
    // An empty address is a valid argument and counts as no identity.
    EXPECT_FALSE(PresetManager::isPresetIdentityAddr(Tebik::TIAddr()));
}

TEST_F(Persistence, QuittingWritesADirtyPresetWithoutRunningTheQueue)
{
    open();
    select(0);
    touch(QStringLiteral("Before quitting"));
    bool ran = false;
    manager().schedulePresetWrite([&] { ran = true; });
    // The FIRs are still incomplete here, so quitting does not wait for them as a scheduled write
    // would. The edit reaches the row, but the queued callback is not run.
    manager().onAboutToQuit();
    EXPECT_EQ(stored(0, "/device/name").toString(), QStringLiteral("Before quitting"));
    EXPECT_FALSE(ran);
}

TEST_F(Persistence, CalibrationChangesOutdateTheFirsThatEqualiseTheMeasurement)
{
    open();
    mFirsComplete = true;
    Tebil::DefaultFlatMeasurementListModel *measurements = manager().measurementModel();
    const int measured =
        measurements->importCurve(QStringLiteral("Woofer"), Tebil::DefaultFlatMeasurementListModel::flatCurve());
    // The second measurement is used by no output. Changing it later shows that only FIRs of the
    // changed measurement are touched.
    const int other =
        measurements->importCurve(QStringLiteral("Tweeter"), Tebil::DefaultFlatMeasurementListModel::flatCurve());
    ASSERT_GT(measured, 0);
    // Four outputs on the measurement: equalised and generated, equalised and
    // imported, inactive, frequency response only.
    std::unique_ptr<Tebik::DPreset> setup = manager().workingPreset()->clone();
    setup->setChildCount(addr("/device"), QStringLiteral("output"), 4);
    // Each row holds active, algorithm-id and equalize-measurement in that order; the loop writes
    // the algorithm-id last.
    const QList<QList<QVariant>> values{{true, 4, 0}, {true, 254, 0}, {false, 4, 0}, {true, 4, 1}};
    for (int i = 0; i < values.size(); ++i) {
        const Tebik::TIAddr out = Tebik::deviceOutputAddr(i);
        const Tebik::TIAddr fir = out.child(QStringLiteral("crossover-fir"));
        setup->setValue(out.child(QStringLiteral("measurement-id")), measured);
        setup->setValue(fir.child(QStringLiteral("active")), values.at(i).at(0));
        setup->setValue(fir.child(QStringLiteral("equalize-measurement")), values.at(i).at(2));
        // Last: the rules take a changed FIR setting as a FIR to design anew.
        setup->setValue(fir.child(QStringLiteral("algorithm-id")), values.at(i).at(1));
    }
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    // The same setup is stored in rows 1 and 2, and row 2 becomes the working preset. That covers
    // both a preset that is only stored and one that is also open.
    list->appendRow();
    ASSERT_TRUE(list->addPreset(QStringLiteral("Stored copy"), *setup));
    list->appendRow();
    ASSERT_TRUE(list->addPreset(QStringLiteral("Working"), *setup));
    select(2);
    // The simulation designs what the preset asks for and may store new FIRs.
    quiesce();

    const auto algorithms = [](const Tebik::DPreset &p) {
        QList<int> ids;
        for (int i = 0; i < Tebik::deviceOutputCount(p); ++i)
            ids << p.value(Tebik::deviceOutputAddr(i).child(QStringLiteral("crossover-fir")).child(
                               QStringLiteral("algorithm-id")))
                       .toInt();
        return ids;
    };
    // Taken after the simulation has settled, since it may have changed ids of the working preset.
    // The stored copy in row 1 is not simulated and is compared with the literal values.
    const QList<int> before = algorithms(*manager().workingPreset());
    // The imported FIR must still have its id, otherwise the check that it is left alone would
    // mean nothing.
    ASSERT_EQ(before.value(1), 254);

    measurements->setMeasurementVoltage(other, 2.0);
    EXPECT_EQ(algorithms(*manager().workingPreset()), before);
    EXPECT_EQ(algorithms(*list->parsedPreset(1)), (QList<int>{4, 254, 4, 4}));

    // Capturing starts after the change of the unused measurement, so the messages belong to the
    // second change alone.
    ZuvTest::LogCapture log;
    measurements->setMeasurementVoltage(measured, 2.0);
    QList<int> expected = before;
    // Of the four outputs only the first meets all conditions, and its id becomes 253. The second
    // keeps 254, the third is inactive and the fourth has equalize-measurement at 1.
    expected[0] = 253;
    EXPECT_EQ(algorithms(*manager().workingPreset()), expected);
    EXPECT_EQ(algorithms(*list->parsedPreset(1)), (QList<int>{253, 254, 4, 4}));
    // The working preset's row is updated as well, without a separate call to write it.
    EXPECT_EQ(algorithms(*list->parsedPreset(2)), expected);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Modifying preset 1")));
    // A preset without the measurement is left alone.
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Modifying preset 0")));
    // The function returns false when it changed nothing.
    EXPECT_FALSE(PresetManager::markFirsOfMeasurementOutdated(*list->parsedPreset(0), measured));
}

TEST_F(Persistence, ForeignPresetTypesStopTheRepairOfTheList)
{
    open();
    mFirsComplete = true;
    // A row with repairable issues: the Z-line default's older peak limiters.
    Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
    std::unique_ptr<Tebik::DPreset> zline = defaults.defaultPreset(154, 4);
    // The rest of the test needs a preset with something to repair. If the default were valid,
    // unchanged XML would say nothing about the repair being stopped.
    ASSERT_FALSE(zline->validate().isEmpty());
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    list->appendRow();
    ASSERT_TRUE(list->addPreset(QStringLiteral("Needs repair"), *zline));
    list->appendRow();
    // The foreign preset goes in after the repairable one. A repair that checked types row by row
    // would already have changed row 1 before reaching it.
    ASSERT_TRUE(list->addPreset(QStringLiteral("Foreign"), *defaults.defaultPreset(134, 4)));
    // The raw XML is compared, so any rewrite that alters the row shows, not just a change of
    // selected values.
    const QByteArray before = list->storedXml(1);

    ZuvTest::LogCapture log;
    manager().checkAndRepairProject();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("doesn't match PTI")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("PTI2000")));
    EXPECT_EQ(list->storedXml(1), before);
    EXPECT_FALSE(manager().isWorkingPresetDirty());

    // With the foreign row gone the same call repairs row 1, which shows that the type mismatch
    // alone held it back.
    manager().removePreset(2);
    // Clears the messages of the first run, which would otherwise make the next check fail.
    log.clear();
    manager().checkAndRepairProject();
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("doesn't match PTI")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Fixing: Needs repair")));
    EXPECT_NE(list->storedXml(1), before);
}

TEST_F(Persistence, RealSimulationDefersTheWriteUntilItsFirsAreDesigned)
{
    open();
    select(0);
    // The seam gives the question back to the simulation.
    manager().setFirCompletionCheck([this] { return manager().signalFlowSim()->allFirsComplete(); });
    manager().workingPreset()->setValue(addr("/device/output[0]/crossover-fir/frequency[1]"), 1500.0);
    ASSERT_TRUE(manager().isWorkingPresetDirty());
    // If the FIRs were still complete, the write would happen inside the call and the waiting
    // would not be tested.
    ASSERT_FALSE(manager().signalFlowSim()->allFirsComplete());
    QSignalSpy saved(&manager(), &PresetManager::finishedSavingPreset);
    bool ran = false;
    manager().schedulePresetWrite([&] { ran = true; });
    EXPECT_FALSE(ran);
    // The wait runs the event loop, through which the simulation's results arrive. The spy is
    // created before the write is scheduled, so the signal cannot be missed.
    ASSERT_TRUE(saved.wait(30000));
    EXPECT_TRUE(ran);
    // The stored row has the edited frequency, so the deferred write saved the edit and not the
    // state before it.
    EXPECT_DOUBLE_EQ(stored(0, "/device/output[0]/crossover-fir/frequency[1]").toDouble(), 1500.0);
    EXPECT_FALSE(manager().isWorkingPresetDirty());
}
