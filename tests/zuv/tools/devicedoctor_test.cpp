// The device doctor: its models over hand-made device data and preset
// lists, and the dialog with its repair request over a three-component
// device on loopback UDP (device manager on 127.0.0.210, host on .211).
#include "zuv/tools/devicedoctor/devicedoctordialog.h"
#include "zuv/tools/devicedoctor/inconsistencymodels.h"
#include "zuv/tools/devicedoctor/repairpresetlibrequest.h"
#include "zuv/tools/firmware/firmwareupdatedialog.h"

#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "zuv/devicetable/deviceinconsistency.h"

#include "doctorhost.h"
#include "requestspy.h"
#include "roundtrip.h"
#include "testutil.h"
#include "waituntil.h"

#include <QApplication>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using DoctorTest::fw;
using Index = Tebik::PresetInfoList::Index;
using Zuv::Sui::DeviceDoctorDialog;
using Zuv::Sui::InconsistentDeviceInfoModel;
using Zuv::Sui::InconsistentFirmwareModel;
using Zuv::Sui::InconsistentPresetListModel;
using Zuv::Sui::InconsistentPresetsByStateModel;
using Zuv::Sui::PresetRemoval;
using ZuvTest::waitUntil;

namespace {

// The order of the specs sets the component numbers: the first block appended here has component
// index 0 and is shown as #1 by the models.
Tebik::DeviceData dataOf(const QList<ZuvTest::BlockSpec> &specs)
{
    Tebik::DeviceData data;
    for (const ZuvTest::BlockSpec &spec : specs)
        data.append(ZuvTest::makeBlock(spec));
    return data;
}

// A state left out is 0. In the merged list a preset with 0 on all components reads "usable",
// while a single component holding 2 is enough to make it "incompatible".
Tebik::PresetInfoList::Entry entry(Index index, const QString &name, int state = 0)
{
    Tebik::PresetInfoList::Entry e;
    e.index = index;
    e.name = name;
    e.state = state;
    return e;
}

QString cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role).toString();
}

QStringList column0(const QAbstractItemModel &model)
{
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names.append(cell(model, r, 0));
    return names;
}

} // namespace

// --- models

TEST(InconsistencyModels, NamesAreGroupedInTheOrderTheyFirstOccur)
{
    // Names are compared case-sensitively: "Main" on the first two components shares one row that
    // lists #1 and #2, and "main" on the third gets a row of its own.
    InconsistentDeviceInfoModel model(dataOf({{5, fw(1, 0, 0, 0), "Main"}, {5, fw(1, 0, 0, 0), "Main"},
                                              {5, fw(1, 0, 0, 0), "main"}}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(cell(model, 0, 0), "Main");
    EXPECT_EQ(cell(model, 0, 1), "#1, #2");
    EXPECT_EQ(cell(model, 1, 0), "main");
    EXPECT_EQ(cell(model, 1, 1, Qt::ToolTipRole), "#3");
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Components");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_TRUE(model.headerData(1, Qt::Horizontal, Qt::SizeHintRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::SizeHintRole).isValid());
}

TEST(InconsistencyModels, FirmwareRowsNameEachComponent)
{
    InconsistentFirmwareModel model(dataOf({{5, fw(1, 2, 0, 0), "A"}, {5, fw(1, 3, 0, 0), "A"}}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(model, 0, 0), "#1");
    EXPECT_EQ(cell(model, 0, 1), "1.2.0.0");
    EXPECT_EQ(cell(model, 1, 0, Qt::ToolTipRole), "#2");
    EXPECT_EQ(cell(model, 1, 1), "1.3.0.0");
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model.versions(), (QList<Tebik::FirmwareVersionNumber>{{1, 2, 0, 0}, {1, 3, 0, 0}}));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "DSP");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Firmware");
    EXPECT_NE(model.headerData(0, Qt::Horizontal, Qt::SizeHintRole),
              model.headerData(1, Qt::Horizontal, Qt::SizeHintRole));
}

//! Three components: A everywhere, B everywhere but incompatible on #2, C on #1 and #3 only,
//! D at another position on #2 than on #1 and #3, E everywhere with a marked state on two.
class PresetModels : public ::testing::Test
{
protected:
    // The members below are initialised before this body runs, so the icon provider is in place
    // for what the tests ask of the model, but not yet while the model is built.
    PresetModels()
    {
        ZuvTest::ensureIconProvider();
    }

    // Positions in a list matter as much as its entries. The second component lacks C, so its D
    // moves up from position 3 to 2. The extra x then fills position 3 and brings E back to
    // position 4, where it lines up with the E of the other two components.
    const QList<QList<Tebik::PresetInfoList::Entry>> lists{
        {entry(Index(0, false, 0), "A"), entry(Index(1, false, 0), "B"), entry(Index(2, false, 0), "C"),
         entry(Index(3, false, 0), "D"), entry(Index(4, false, 0), "E", 1)},
        {entry(Index(0, false, 0), "A"), entry(Index(1, false, 0), "B", 2), entry(Index(3, false, 0), "D"),
         entry(Index(9, false, 0), "x"), entry(Index(4, false, 0), "E", 1)},
        {entry(Index(0, false, 0), "A"), entry(Index(1, false, 0), "B"), entry(Index(2, false, 0), "C"),
         entry(Index(3, false, 0), "D"), entry(Index(4, false, 0), "E")},
    };
    // Members are initialised in declaration order, so lists has to stay above model, which reads
    // it while being built.
    InconsistentPresetListModel model{lists};
};

// The first list yields the rows A to E. The second merges its A, B and E into them and adds D and
// x at the end, because no row has that entry at that position. The third list adds no row: its C
// joins row 2 and its D row 3.
TEST_F(PresetModels, MergesEqualEntriesAtEqualPositionsAndCombinesStates)
{
    // D stands at position 2 on #2: a row of its own, as does x.
    EXPECT_EQ(column0(model), (QStringList{"A", "B", "C", "D", "E", "D", "x"}));
    const QStringList states{"usable", "incompatible", "incomplete", "incomplete", "usable", "incomplete",
                             "incomplete"};
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(cell(model, r, 1), states.at(r)) << r;
    EXPECT_EQ(cell(model, 2, 1, Qt::ToolTipRole), "only on DSPs #1, #3");
    EXPECT_EQ(cell(model, 5, 1, Qt::ToolTipRole), "only on DSPs #2");
    EXPECT_EQ(cell(model, 1, 1, Qt::ToolTipRole), "incompatible");
    EXPECT_EQ(cell(model, 2, 0, Qt::ToolTipRole), "C");
    EXPECT_EQ(model.rows().at(4).entry.state, 0) << "a mark on only some components combines to 0";
    // Component numbers are zero-based inside the model: {0, 2} is what the tooltip of the same
    // row shows as #1, #3.
    EXPECT_EQ(model.rows().at(2).components, (QList<int>{0, 2}));

    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    ASSERT_TRUE(style);
    // The colour follows the state of the row: alert for incomplete, weak for incompatible. A
    // usable row returns no colour, so the view's default applies.
    EXPECT_EQ(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(), style->alertFontColor());
    EXPECT_EQ(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(), style->tableFontColourWeak());
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.index(2, 0).data(InconsistentPresetListModel::IndexRole).value<Index>(), Index(2, false, 0));
    EXPECT_EQ(model.index(2, 0).data(InconsistentPresetListModel::ComponentsRole).value<QList<int>>(),
              (QList<int>{0, 2}));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "State");
}

TEST_F(PresetModels, MissingWinsOverIncompatible)
{
    // B is incompatible on the first component and absent from the empty list of the second, so
    // both states would fit; the row has to report the absence.
    const InconsistentPresetListModel two({{entry(Index(1, false, 0), "B", 2)}, {}});
    EXPECT_EQ(cell(two, 0, 1), "incomplete");
    EXPECT_EQ(two.stateOf(0), InconsistentPresetListModel::Incomplete);
    EXPECT_EQ(InconsistentPresetListModel({{}, {}, {}}).rowCount(), 0);
    // The argument is expected in ascending order: for three components 0, 1, 2 counts as all,
    // while the same numbers given as 0, 2, 1 do not.
    EXPECT_FALSE(model.isOnAllComponents({0, 2, 1}));
    EXPECT_TRUE(model.isOnAllComponents({0, 1, 2}));
}

TEST_F(PresetModels, TheFilterKeepsTheChosenStatesAndPresetAtNamesTheComponents)
{
    InconsistentPresetsByStateModel filter(&model);
    EXPECT_EQ(filter.rowCount(), 0) << "nothing is accepted before states are set";
    // These numbers are row states and are not the numbers used in the lists: 1 selects the
    // incompatible row B and 2 the incomplete rows, whereas an entry in a component's list is
    // marked incompatible by 2.
    struct Case
    {
        QList<int> states;
        QStringList names;
    } cases[] = {
        {{0, 2, 1}, {"A", "B", "C", "D", "E", "D", "x"}},
        {{2}, {"C", "D", "D", "x"}},
        {{0, 1}, {"A", "B", "E"}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        filter.setStates(c.states);
        EXPECT_EQ(column0(filter), c.names);
    }
    // Without state 1 the row of B is filtered out, so filter row 1 is C, which is row 2 of the
    // source model. presetAt() takes the filter's row and must map it before reading the preset.
    filter.setStates({0, 2});
    const PresetRemoval onAll = filter.presetAt(0);
    EXPECT_EQ(onAll.index, Index(0, false, 0));
    EXPECT_TRUE(onAll.components.isEmpty()) << "on all components: an empty list";
    const PresetRemoval partial = filter.presetAt(1);
    EXPECT_EQ(partial.index, Index(2, false, 0));
    EXPECT_EQ(partial.components, (QList<int>{0, 2}));
}

// --- the device on the wire

namespace {

const QList<ZuvTest::BlockSpec> threeComponents{{DoctorTest::ThreeComponentType, fw(1, 2, 0, 0), "Main"},
                                                {DoctorTest::ThreeComponentType, fw(1, 3, 0, 0), "Main"},
                                                {DoctorTest::ThreeComponentType, fw(1, 3, 0, 0), "main"}};

} // namespace

/*!
 * Names Main, Main, main; firmware 1.2, 1.3, 1.3; lists: A and B everywhere,
 * C on #1 and #3, B incompatible on #2.
 */
class Doctor : public DoctorTest::HostedThreeComponents
{
protected:
    Doctor()
        : HostedThreeComponents(210, 211, threeComponents)
    {
        // The lists are filled in before a test calls findDevice(), so the first read of the
        // device already returns them. They differ in C and in the state of B.
        components[0]->list = {{Index(0, false, 0), "A"}, {Index(1, false, 0), "B"}, {Index(2, false, 0), "C"}};
        components[1]->list = {{Index(0, false, 0), "A"}, {Index(1, false, 0), "B", 2}};
        components[2]->list = components[0]->list;
    }
    // Runs after the test body, when the dialogs on its stack are gone, so both checks cover each
    // test of the fixture without being repeated there.
    ~Doctor() override
    {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor was restored";
        EXPECT_TRUE(prompt.markupBoxes.isEmpty()) << prompt.markupBoxes.join(", ").toStdString();
    }

    //! A repository holding one firmware file of that platform and version for the device.
    Tebil::FirmwareRepositoryUniversal *deliver(const char *platformTag, const QString &version)
    {
        // Each call gets a new folder, repo1, then repo2 and so on, so a repository does not list
        // a file delivered earlier with another version.
        const QString folder = QStringLiteral("repo%1").arg(++repositories);
        QDir(dir.path()).mkpath(folder);
        // The version stands in the file name alone. The content is the platform tag, then )FWU
        // and 200 filler bytes, so a test decides by the tag whether the file fits the device.
        ZuvTest::writeFile(dir, folder + QStringLiteral("/dsp-1d-1-v%1.sfwu").arg(version),
                           QByteArray(platformTag) + ")FWU" + QByteArray(200, 'n'));
        // The assignment destroys the repository of the previous call, so a pointer returned then
        // must not be used any longer. The fixture owns the new one until the next call or the end
        // of the test.
        repository = std::make_unique<Tebil::FirmwareRepositoryUniversal>(dir.filePath(folder),
                                                                         dir.filePath(QStringLiteral("libs")));
        return repository.get();
    }
    //! Runs the repair and waits for the dialog to close.
    static bool repair(DeviceDoctorDialog &dialog)
    {
        // The spy must exist before the click: a repair that is refused at once can end the dialog
        // inside click(), and its finished signal would be missed.
        QSignalSpy done(&dialog, &QDialog::finished);
        dialog.okayButton()->click();
        if (!waitUntil([&] { return done.count() == 1; }, 5000))
            return false;
        // Whichever way it ended, done, refused or failed.
        EXPECT_FALSE(dialog.isRepairing()) << "the ended repair still counts as running";
        return true;
    }

    // Declared before repository because members are destroyed in reverse order: the repository
    // goes first, while its folder still exists.
    QTemporaryDir dir;
    int repositories = 0;
    std::unique_ptr<Tebil::FirmwareRepositoryUniversal> repository;
};

TEST_F(Doctor, ShowsASectionPerInconsistencyWithTheComponentsViews)
{
    // Without an argument findDevice() also has the preset lists read. With false they stay
    // unread, and the device then shows no preset inconsistency.
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(DeviceDoctorDialog::inconsistencyFlags(device),
              Zuv::Sui::InconsistentPresetLists | Zuv::Sui::InconsistentNames | Zuv::Sui::InconsistentFirmware);
    EXPECT_TRUE(DeviceDoctorDialog::isRepairNeeded(device));
    EXPECT_FALSE(DeviceDoctorDialog::isRepairNeeded(nullptr));

    DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    EXPECT_EQ(dialog.windowTitle(), "Device Doctor");
    // isHidden() tells whether a box was hidden on purpose. isVisible() would be false for all of
    // them, since this dialog is not shown.
    EXPECT_FALSE(dialog.presetLibBox()->isHidden());
    EXPECT_FALSE(dialog.deviceNameBox()->isHidden());
    EXPECT_FALSE(dialog.firmwareBox()->isHidden());
    EXPECT_EQ(column0(*dialog.deviceNameTable()->model()), (QStringList{"Main", "main"}));
    EXPECT_EQ(dialog.deviceNameTable()->selectionModel()->selectedRows().size(), 1) << "row 0 is selected";
    EXPECT_EQ(column0(*dialog.firmwareTable()->model()), (QStringList{"#1", "#2", "#3"}));

    // Remove only incomplete: C goes; A and the incompatible B stay.
    EXPECT_TRUE(dialog.optPresetOnlyIncomplete()->isChecked());
    EXPECT_EQ(column0(*dialog.presetsKeptTable()->model()), (QStringList{"A", "B"}));
    EXPECT_EQ(column0(*dialog.presetsRemovedTable()->model()), (QStringList{"C"}));
    // Each radio button redistributes the same three presets between the two tables: 2 kept and 1
    // removed by default, 1 and 2 when incompatible ones go too, 0 and 3 for the flash reset, 3
    // and 0 for doing nothing.
    dialog.optPresetIncompleteAndIncompat()->setChecked(true);
    EXPECT_EQ(column0(*dialog.presetsKeptTable()->model()), (QStringList{"A"}));
    EXPECT_EQ(column0(*dialog.presetsRemovedTable()->model()), (QStringList{"B", "C"}));
    dialog.optPresetResetFlash()->setChecked(true);
    EXPECT_EQ(dialog.presetsKeptTable()->model()->rowCount(), 0);
    EXPECT_EQ(dialog.presetsRemovedTable()->model()->rowCount(), 3);
    dialog.optPresetDoNothing()->setChecked(true);
    EXPECT_EQ(dialog.presetsKeptTable()->model()->rowCount(), 3);
    EXPECT_EQ(dialog.presetsRemovedTable()->model()->rowCount(), 0);
}

TEST_F(Doctor, TheFirmwareOptionComparesEveryComponentWithTheLatestVersion)
{
    Tebik::DirectlyConnectedDevice *device = findDevice(false);
    ASSERT_NE(device, nullptr);
    struct Case
    {
        const char *latest;
        const char *text;
    } cases[] = {
        {"1.3.0.0", "Update firmware to v1.3.0.0 on all DSPs"},
        {"1.2.0.0", "Downgrade firmware to v1.2.0.0 on all DSPs"},
        {"1.2.5.0", "Install firmware v1.2.5.0 on all DSPs"},
    };
    for (const Case &c : cases) {
        // The dialog is destroyed at the end of each pass, before the next deliver() replaces the
        // repository it was given.
        DeviceDoctorDialog dialog(device, deliver(")HMX", QLatin1String(c.latest)));
        EXPECT_EQ(dialog.optFWUpdate()->text(), QLatin1String(c.text));
        EXPECT_TRUE(dialog.optFWUpdate()->isEnabled());
        EXPECT_TRUE(dialog.optFWUpdate()->isChecked());
    }

    // Nothing delivered for the device.
    Tebil::FirmwareRepositoryUniversal empty(dir.filePath(QStringLiteral("none")),
                                             dir.filePath(QStringLiteral("libs")));
    // The folder "none" is not created, so the repository has no file to offer. The update option
    // is then disabled and the selection falls back to doing nothing.
    DeviceDoctorDialog dialog(device, &empty);
    EXPECT_EQ(dialog.optFWUpdate()->text(), "No firmware available");
    EXPECT_FALSE(dialog.optFWUpdate()->isEnabled());
    EXPECT_FALSE(dialog.optFWUpdate()->isChecked());
    EXPECT_TRUE(dialog.optFWDoNothing()->isChecked());
    EXPECT_EQ(dialog.optFWDoNothing()->text(),
              "No automatic firmware update possible.\nPlease contact support for help.");
}

TEST_F(Doctor, RepairingNeedsAChosenActionAndEveryComponentOnline)
{
    Tebik::DirectlyConnectedDevice *device = findDevice(false);
    ASSERT_NE(device, nullptr);
    // Names and firmware only: the lists were not read, so they agree.
    DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    ASSERT_TRUE(dialog.presetLibBox()->isHidden());
    QPushButton *repair = dialog.okayButton();
    EXPECT_EQ(repair->text(), "Perform Repair Actions");
    EXPECT_TRUE(repair->isEnabled());
    // Two choices count here, name and firmware, as the preset box is hidden. The button stays
    // enabled while at least one of them asks for work and is disabled once both are set to do
    // nothing.
    dialog.optFWDoNothing()->setChecked(true);
    EXPECT_TRUE(repair->isEnabled()) << "the name is still to be repaired";
    dialog.optInfoDoNothing()->setChecked(true);
    EXPECT_FALSE(repair->isEnabled());
    dialog.optInfoUseName()->setChecked(true);
    EXPECT_TRUE(repair->isEnabled());
    // The button follows the device's online state while the dialog is open. The chosen actions
    // are kept, so coming back online enables it again without another choice.
    device->setOnline(false);
    EXPECT_FALSE(repair->isEnabled());
    device->setOnline(true);
    EXPECT_TRUE(repair->isEnabled());
}

TEST_F(Doctor, RemovesIncompletePresetsWhereTheyAreThenReadsTheListAndSetsTheName)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    dialog.optFWDoNothing()->setChecked(true);
    // Finding the device has already read the lists, so the reads of the repair are counted as a
    // difference.
    const int listReads = commandsOfType(3).size();
    ASSERT_TRUE(repair(dialog));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.criticals.isEmpty());
    EXPECT_TRUE(prompt.dialogs.isEmpty()) << "no firmware step";

    // C sat on #1 and #3: an erase to each of them, not one to all.
    const QList<QPair<int, QByteArray>> erases = commandsOfType(5);
    ASSERT_EQ(erases.size(), 2);
    // The first half of a pair is the zero-based component the command went to, the second half
    // its payload.
    EXPECT_EQ(erases[0].first, 0);
    EXPECT_EQ(erases[1].first, 2);
    // The third payload byte carries the number of the preset, here 2 for C.
    EXPECT_EQ(erases[0].second.left(4), ZuvTest::hex("00 00 02 00"));
    EXPECT_EQ(commandsOfType(3).size() - listReads, 3) << "one list read, sent to each component";
    for (const auto &component : components)
        EXPECT_EQ(component->list.size(), 2);
    // A list that was not read counts as consistent too. The check for known components therefore
    // comes first and shows that the list is filled, so that the next check means something.
    EXPECT_FALSE(device->presetListSyncer()->presetInfoList().components().isEmpty());
    EXPECT_TRUE(device->presetListSyncer()->presetInfoList().isConsistent())
        << "B, incompatible on #2 only, stays";

    // The name of row 0 went to all components at once.
    const QList<QPair<int, QByteArray>> names = commandsOfType(2);
    // Messages of this type can also go to single components. Those addressed to 255, which stands
    // for all components, are the ones counted.
    int writes = 0;
    for (const auto &c : names)
        writes += c.first == 255 ? 1 : 0;
    EXPECT_EQ(writes, 1);
    for (const auto &component : components)
        EXPECT_EQ(Tebik::DeviceData({component->block}).name(), "Main");
}

TEST_F(Doctor, ResetFlashErasesEveryPresetOfTheDevice)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    dialog.optFWDoNothing()->setChecked(true);
    dialog.optInfoDoNothing()->setChecked(true);
    dialog.optPresetResetFlash()->setChecked(true);
    ASSERT_TRUE(repair(dialog));
    // One command addressed to 255 takes the place of single erases, so nothing of type 5 may be
    // sent.
    const QList<QPair<int, QByteArray>> erases = commandsOfType(7);
    ASSERT_EQ(erases.size(), 1);
    EXPECT_EQ(erases[0].first, 255);
    EXPECT_EQ(erases[0].second.left(4), ZuvTest::hex("00 01 00 00"));
    EXPECT_TRUE(commandsOfType(5).isEmpty());
    EXPECT_EQ(writesOfType(2), 0);
    // This timeout is four times the 5 s that repair() waits, so the test counts on the simulated
    // components answering an erase long before it expires.
    EXPECT_EQ(Tebik::Device::EraseTimeoutMs, 20000);
}

TEST_F(Doctor, ARejectedEraseEndsTheRepairBeforeTheName)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    // C is removed from #1 and #3, and #1 comes first, so the rejection hits the first erase. The
    // name step is still selected, which makes its absence below a real result.
    components[0]->rejectSlotErase = true;
    DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    dialog.optFWDoNothing()->setChecked(true);
    ASSERT_TRUE(repair(dialog));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals[0].first, "Failed Repairing Preset Library");
    EXPECT_EQ(prompt.criticals[0].second,
              QStringLiteral("Request to \"%1\" was rejected by the device while repairing Preset Library.")
                  .arg(device->name()));
    // The dialog has ended, and a write sent by then would reach the device before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device));
    EXPECT_EQ(writesOfType(2), 0) << "the name step did not run";
}

TEST_F(Doctor, AFirmwareFileThatDoesNotFitEndsTheRepairBeforeAnyRequest)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    // A network device of this type takes HMX files, not ZIQ ones.
    DeviceDoctorDialog refused(device, deliver(")ZIQ", QStringLiteral("1.3.0.0")));
    ASSERT_TRUE(repair(refused));
    // The prompt keeps its entries across the three dialogs of this test, so the expected count
    // goes from 1 to 2 and then stays at 2.
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals[0],
              qMakePair(QStringLiteral("No Compatible Firmware Found"),
                        QStringLiteral("The software could not find a compatible firmware for the device.")));
    EXPECT_TRUE(prompt.dialogs.isEmpty());

    Tebil::FirmwareRepositoryUniversal empty(dir.filePath(QStringLiteral("none")),
                                             dir.filePath(QStringLiteral("libs")));
    DeviceDoctorDialog missing(device, &empty);
    // The option is disabled without a file; the repository empties after the dialog was made.
    missing.optFWUpdate()->setEnabled(true);
    // Checking the option by force makes the repair itself meet the empty repository, instead of
    // the dialog ruling the step out beforehand.
    missing.optFWUpdate()->setChecked(true);
    ASSERT_TRUE(repair(missing));
    ASSERT_EQ(prompt.criticals.size(), 2);
    EXPECT_EQ(prompt.criticals[1].first, "No Firmware Found");
    // The dialog has ended, and a request sent by then would reach the device before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device));
    EXPECT_TRUE(commandsOfType(5).isEmpty());
    EXPECT_TRUE(commandsOfType(7).isEmpty());
    EXPECT_EQ(writesOfType(2), 0);

    // A fitting file runs the update dialog, whatever it ends with, then the other steps.
    DeviceDoctorDialog fits(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    fits.optInfoDoNothing()->setChecked(true);
    ASSERT_TRUE(repair(fits));
    EXPECT_EQ(prompt.dialogs, (QStringList{"Zuv::Sui::FirmwareUpdateDialog"}));
    EXPECT_EQ(prompt.criticals.size(), 2);
    EXPECT_EQ(commandsOfType(5).size(), 2);
}

TEST_F(Doctor, AChangedDeviceTypeClosesTheDialogWhileChoosingButNotWhileRepairingOrAfter)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    // Writes the same value into byte 65 of each simulated block and has the device data read
    // again. The spy is set up before the request so that the change cannot slip by. False means
    // that no change arrived within 5 s.
    const auto changeVendor = [&](quint8 vendor) {
        for (const auto &component : components)
            component->block[65] = vendor;
        QSignalSpy changed(device, &Tebik::Device::deviceDataChanged);
        device->requestDeviceData();
        return waitUntil([&] { return changed.count() >= 1; }, 5000);
    };
    {
        // Nothing is clicked here: the changed device data alone has to end the dialog, and
        // finished has been emitted once by the time changeVendor() returns.
        DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
        QSignalSpy done(&dialog, &QDialog::finished);
        ASSERT_TRUE(changeVendor(30));
        EXPECT_EQ(done.count(), 1);
        ASSERT_EQ(prompt.warnings.size(), 1);
        EXPECT_EQ(prompt.warnings[0].first, "Unexpected Change of Device Configuration");
        EXPECT_EQ(prompt.warnings[0].second, "An unexpected change of the device configuration occurred during the "
                                             "execution of Device Doctor.");
    }
    {
        // The change arrives while the firmware step's dialog runs.
        ASSERT_TRUE(changeVendor(29));
        // Made after the byte was set back to 29, so that step does not concern this dialog and
        // the later 30 is a real change again.
        DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
        dialog.optInfoDoNothing()->setChecked(true);
        bool changed = false;
        // The hook runs in place of the update dialog, in the middle of the repair. The waiting
        // inside changeVendor() lets the change come through at that point, and the returned
        // NotSucceeded does not stop the remaining steps.
        prompt.onDialog = [&](QDialog &) {
            EXPECT_TRUE(dialog.isRepairing());
            changed = changeVendor(30);
            return int(Zuv::Sui::FirmwareUpdateDialog::NotSucceeded);
        };
        ASSERT_TRUE(repair(dialog));
        EXPECT_TRUE(changed);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "the repair went on to its end";
        EXPECT_EQ(prompt.warnings.size(), 1);
        EXPECT_EQ(commandsOfType(5).size(), 2);
        // An ended dialog watches the device no more.
        ASSERT_TRUE(changeVendor(31));
        EXPECT_EQ(prompt.warnings.size(), 1);
    }
}

TEST_F(Doctor, TheRepairRequestErasesInOrderThenReadsTheListOnce)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    // Changes the simulated components only. The syncer keeps what it read before until a request
    // reads the lists again.
    for (const auto &component : components)
        component->list = {{Index(0, false, 0), "A"}, {Index(1, false, 0), "B"}, {Index(2, false, 0), "C"}};
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    const int listReads = commandsOfType(3).size();

    // Nothing to remove: the list read alone, with the whole weight.
    auto *readOnly = new Zuv::Sui::RepairPresetLibRequest(syncer, {});
    // There is one sub-request per removal plus the closing list read: 0 + 1 = 1 here, and 3 + 1 =
    // 4 for the three removals below.
    EXPECT_EQ(readOnly->subRequestCount(), 1);
    // The test does not start the request itself. The spy is attached before events are processed
    // again, so it sees the ending.
    ZuvTest::RequestSpy readSpy(readOnly);
    ASSERT_TRUE(waitUntil([&] { return readSpy.endings() == 1; }, 5000));
    EXPECT_EQ(readSpy.finished, 1);
    EXPECT_EQ(readSpy.progressed.last(), 1.0);
    EXPECT_EQ(commandsOfType(3).size() - listReads, 3);
    EXPECT_TRUE(commandsOfType(5).isEmpty());

    // Three presets on every component: one erase each to all components, then the read; a quarter each.
    const QList<PresetRemoval> all{{Index(0, false, 0), {}}, {Index(1, false, 0), {}}, {Index(2, false, 0), {}}};
    auto *request = new Zuv::Sui::RepairPresetLibRequest(syncer, all);
    EXPECT_EQ(request->subRequestCount(), 4);
    ZuvTest::RequestSpy spy(request);
    ASSERT_TRUE(waitUntil([&] { return spy.endings() == 1; }, 5000));
    EXPECT_EQ(spy.finished, 1);
    ASSERT_FALSE(spy.progressed.isEmpty());
    EXPECT_DOUBLE_EQ(spy.progressed.first(), 0.25);
    const QList<QPair<int, QByteArray>> erases = commandsOfType(5);
    ASSERT_EQ(erases.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The empty component list in each removal is what turns its erase into one command to 255
        // instead of one per component.
        EXPECT_EQ(erases[i].first, 255);
        EXPECT_EQ(quint8(erases[i].second.at(2)), i) << "in removal order";
    }
    for (const auto &component : components)
        EXPECT_TRUE(component->list.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return syncer->presetInfoList().entries().isEmpty(); }, 2000));

    // A rejected erase fails the whole request at once with its reason.
    for (const auto &component : components)
        component->list = {{Index(0, false, 0), "A"}, {Index(1, false, 0), "B"}};
    // The first removal is aimed at component 1 alone, the one set to reject, so the request ends
    // there with Rejected and does not report itself finished.
    components[1]->rejectSlotErase = true;
    auto *failing = new Zuv::Sui::RepairPresetLibRequest(
        syncer, {{Index(0, false, 0), {1}}, {Index(1, false, 0), {0, 2}}});
    ZuvTest::RequestSpy failSpy(failing);
    ASSERT_TRUE(waitUntil([&] { return failSpy.endings() == 1; }, 5000));
    EXPECT_EQ(failSpy.failed, (QList<Tebik::AbstractRequest::FailureReason>{Tebik::AbstractRequest::Rejected}));
    EXPECT_EQ(failSpy.finished, 0);
}

TEST_F(Doctor, CancelLeavesTheDeviceAlone)
{
    Tebik::DirectlyConnectedDevice *device = findDevice();
    ASSERT_NE(device, nullptr);
    DeviceDoctorDialog dialog(device, deliver(")HMX", QStringLiteral("1.3.0.0")));
    // Cancelling ends the dialog inside click(), so the count is checked without waiting, and the
    // spy has to be in place before.
    QSignalSpy done(&dialog, &QDialog::finished);
    dialog.cancelButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isRepairing());
    // A request sent on the way out would reach the device before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device));
    EXPECT_TRUE(commandsOfType(5).isEmpty());
    EXPECT_TRUE(commandsOfType(7).isEmpty());
    EXPECT_EQ(writesOfType(2), 0);
    EXPECT_TRUE(prompt.dialogs.isEmpty());
}
