// The connection table of one control and the channel overview over the real
// device and custom-control managers, with simulated amplifiers handed to the
// device manager directly (its exchanger bound to 127.0.0.225): row texts,
// checks, colours and choices, the EQ-band accounting on a channel, and the
// rows and enabled state of the channels a control can still take.
#include "localampfixture.h"

#include "tebil/cus/channeloverview.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicelistmodels.h"

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/util/tableroles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QSignalSpy>

using namespace LocalAmps;
using Tebik::CusConCtlType;
using Tebil::Cus::ChannelOverview;
using Tebil::Cus::ConnectionModel;
using Tebil::Cus::DeviceSelectionModel;
using Tebil::Cus::TextTone;
using Tebil::Cus::toneColour;
using Tester = QAbstractItemModelTester;

namespace {

constexpr quint32 Amp2Id = 0x5EED0E01u;
constexpr quint32 ModuleId = 0x5EED0E02u;

// Gives every control the same name, so that a test states just what matters to it: the type, the
// connections as pairs of device id and address, and the number of EQ bands.
Tebik::CusConCtlDefinition control(CusConCtlType type, const QList<std::pair<quint32, Tebik::TIAddr>> &connections = {},
                                   int eqBands = 0)
{
    return ManagerTest::control("Ctl", type, connections, eqBands);
}

class Connections : public LocalAmpFixture
{
protected:
    Connections()
        : LocalAmpFixture("127.0.0.225")
    {
    }

    //! Adds the amplifier (carrying the definitions given) and reads its live preset.
    Tebik::Device &addAmp2(quint32 id, const std::vector<std::shared_ptr<Tebik::CusConDefinition>> &installed = {})
    {
        // The definitions are installed while the amplifier is still owned here, so it already
        // carries them when the device manager first sees it. Ownership then passes on through
        // add, and just the reference is used from there.
        std::unique_ptr<ManagerTest::Amp2> amp = makeAmp2(id);
        for (const auto &def : installed)
            ManagerTest::install(*amp, def);
        Tebik::Device &device = add(std::move(amp));
        EXPECT_TRUE(syncPreset(device));
        return device;
    }

    QVariant cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole) const
    {
        return model.index(row, column).data(role);
    }
    /*!
     * What the device cell's tool tip says below the device's whole name,
     * which it starts with (the column cannot always hold it): the device's
     * state, or nothing while it is well.
     */
    QVariant deviceStateTip(const QAbstractItemModel &model, int row) const
    {
        // A tip of the name alone yields an invalid QVariant, which callers test with isValid.
        // Otherwise the name and one line break are cut off: a name followed by a second line
        // "Device is Offline" yields "Device is Offline".
        const QString tip = cell(model, row, 0, Qt::ToolTipRole).toString();
        const QString name = cell(model, row, 0).toString();
        EXPECT_TRUE(tip.startsWith(name)) << tip.toStdString();
        if (tip == name)
            return QVariant();
        EXPECT_EQ(tip.mid(name.size(), 1), QStringLiteral("\n")) << tip.toStdString();
        return tip.mid(name.size() + 1);
    }
    /*!
     * The address cell's tool tip is the whole address (the column cannot
     * always hold it), with the row's problem below it when there is one.
     */
    QString addressTip(const QAbstractItemModel &model, int row, const QString &problem = QString()) const
    {
        // Builds the expected text from the cell as displayed, so callers need not know how the
        // amplifier names its channels. With a problem it reads like "Input 1", a line break, then
        // "Channel is Inactive".
        const QString address = cell(model, row, 1).toString();
        return problem.isEmpty() ? address : address + QLatin1Char('\n') + problem;
    }

    // Refers to the device manager of the base class, which is constructed before this member and
    // destroyed after it. The connection models in the tests share it as their source of device
    // choices.
    DeviceSelectionModel selection{&deviceManager};
};

TEST_F(Connections, AnEmptyRowAsksForADeviceAndIsNotComplete)
{
    ConnectionModel model(control(CusConCtlType::EqParametric, {}, 2), &selection, &cus, QByteArray());
    // The tester watches the model's signals and checks its indexes, row counts and parents on
    // every change. In Fatal mode an inconsistency ends the program, so a broken insert or remove
    // cannot go unnoticed in the checks that follow.
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    QSignalSpy actual(&model, &ConnectionModel::actualDataChanged);
    EXPECT_FALSE(model.isComplete());

    model.addEmptyConnection();
    // actualDataChanged tells of changes to the control's own connections or bands, as opposed to
    // dataChanged, which also covers mere changes in what is displayed. Adding a row counts even
    // while no device is chosen.
    EXPECT_EQ(actual.count(), 1);
    EXPECT_EQ(cell(model, 0, 0).toString(), "Click to Select Device...");
    EXPECT_EQ(cell(model, 0, 0, Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Weak));
    EXPECT_FALSE(cell(model, 0, 0, Qt::ToolTipRole).isValid());
    EXPECT_EQ(cell(model, 0, 1, Qt::ToolTipRole).toString(), "Input 1\nChannel is Inactive");
    EXPECT_EQ(cell(model, 0, 2, Qt::ToolTipRole).toString(), "Channel is Inactive");
    for (int column : {1, 2})
        EXPECT_EQ(cell(model, 0, column, Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Weak));
    EXPECT_EQ(cell(model, 0, 1).toString(), "Input 1");
    EXPECT_EQ(cell(model, 0, 2).toString(), "-");
    EXPECT_EQ(cell(model, 0, 3, Tebik::CellKind).toString(), "button");
    EXPECT_EQ(cell(model, 0, 1, Tebik::CellKind), QVariant());
    EXPECT_EQ(cell(model, 0, 0, Tebik::Items).value<DeviceSelectionModel *>(), &selection);
    // Id 0 means that no device has been chosen. The row still carries an address, shown as "Input
    // 1", and the id set below reports the 0 instead of leaving it out.
    EXPECT_EQ(cell(model, 0, 0, Qt::EditRole).toUInt(), 0u);
    EXPECT_EQ(model.deviceUniqueIds(), QSet<quint32>{0});
    // A control without connections was incomplete above, and a row without a device does not make
    // it complete.
    EXPECT_FALSE(model.isComplete());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Free EQs");
}

TEST_F(Connections, TwiceConnectedChannelsAreFlaggedUntilOneRowIsRemoved)
{
    Tebik::Device &amp = addAmp2(Amp2Id);
    ConnectionModel model(control(CusConCtlType::Gain, {{Amp2Id, inputAddr(1)}, {Amp2Id, inputAddr(1)}}), &selection,
                          &cus, QByteArray());
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    // Both rows are flagged, not just the later one, because the problem belongs to the pair of
    // device and address that they share.
    for (int row : {0, 1}) {
        EXPECT_EQ(cell(model, row, 0).toString(), amp.name());
        const QString twice = QStringLiteral("Channel is connected more than once within this Control");
        EXPECT_EQ(cell(model, row, 1, Qt::ToolTipRole).toString(), addressTip(model, row, twice));
        EXPECT_EQ(cell(model, row, 2, Qt::ToolTipRole).toString(), twice);
        for (int column : {1, 2})
            EXPECT_EQ(cell(model, row, column, Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Alert));
    }
    EXPECT_FALSE(model.isComplete());
    // Not an EQ: no band count and never short of bands.
    EXPECT_EQ(cell(model, 0, 2).toString(), "-");

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The button in column 3 hands out its QAction through the Action role. Triggering it removes
    // the row it was fetched for, here the second one.
    cell(model, 1, 3, Tebik::Action).value<QAction *>()->trigger();
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    // The problem is worked out from the connections that are left: with one row for input 2 the
    // duplicate is gone, and the tips lose their second line without any edit to that row.
    EXPECT_EQ(model.connectionProblem({Amp2Id, inputAddr(1)}), ConnectionModel::NoProblem);
    EXPECT_EQ(cell(model, 0, 1, Qt::ToolTipRole).toString(), addressTip(model, 0));
    EXPECT_FALSE(cell(model, 0, 2, Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.isComplete());
    EXPECT_TRUE(model.containsConnection({Amp2Id, inputAddr(1)}));
    EXPECT_FALSE(model.containsConnection({Amp2Id, inputAddr(0)}));
}

TEST_F(Connections, ChoosingADeviceKeepsTheChannelItOffersOrTakesItsFirstCandidate)
{
    addAmp2(Amp2Id);
    add(makeModule(ModuleId));
    ConnectionModel model(control(CusConCtlType::Gain, {{ModuleId, outputAddr(3)}, {ModuleId, inputAddr(2)}}),
                          &selection, &cus, QByteArray());
    Tester tester(&model, Tester::FailureReportingMode::Fatal);

    // The candidates of a type-154 module: inputs 1 to 4, then outputs 1 to 4.
    const QStringList names = cell(model, 0, 1, Tebik::Items).toStringList();
    const QVariantList addresses = cell(model, 0, 1, Tebik::ItemValues).toList();
    // Names and addresses are parallel lists, so an index into one must fit the other. Index 7 is
    // the eighth candidate: address outputAddr(3) counts from zero, its name "Output 4" from one.
    ASSERT_EQ(names.size(), 8);
    ASSERT_EQ(addresses.size(), 8);
    EXPECT_EQ(addresses.at(7).value<Tebik::TIAddr>(), outputAddr(3));
    EXPECT_EQ(names.at(7), "Output 4");
    EXPECT_EQ(cell(model, 0, 1).toString(), "Output 4");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy actual(&model, &ConnectionModel::actualDataChanged);
    // The second-generation amplifier offers its inputs only: output 4 moves to input 1, input 3 stays.
    for (int row : {0, 1})
        EXPECT_TRUE(model.setData(model.index(row, 0), uint(Amp2Id)));
    EXPECT_EQ(model.connections().at(0).address, inputAddr(0));
    EXPECT_EQ(model.connections().at(1).address, inputAddr(2));
    // Two edits give two signals of each kind. The bottom right index of the first dataChanged
    // lies in column 1, so the address cell is refreshed along with the device cell that was
    // edited.
    EXPECT_EQ(actual.count(), 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().column(), 1);
    const QStringList amp2Names = cell(model, 1, 1, Tebik::Items).toStringList();
    ASSERT_EQ(amp2Names.size(), 4);
    EXPECT_EQ(amp2Names.at(2), cell(model, 1, 1).toString());
    // Choosing the same device again changes nothing.
    EXPECT_TRUE(model.setData(model.index(1, 1), QVariant::fromValue(inputAddr(1))));
    EXPECT_TRUE(model.setData(model.index(1, 0), uint(Amp2Id)));
    EXPECT_EQ(model.connections().at(1).address, inputAddr(1));

    EXPECT_TRUE(model.setData(model.index(1, 1), QVariant::fromValue(inputAddr(3))));
    // An address may also be given as text. This path has the index 2 and so equals inputAddr(2),
    // shown as the third input.
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("/device[0]/input[2]")));
    EXPECT_EQ(model.connections().at(1).address, inputAddr(3));
    EXPECT_EQ(model.connections().at(0).address, inputAddr(2));

    changed.clear();
    actual.clear();
    // Each of these edits must be refused with no signal at all: the two columns that cannot be
    // edited, a role other than the edit role, a text that is no address, and an invalid index.
    EXPECT_FALSE(model.setData(model.index(0, 2), 5));
    EXPECT_FALSE(model.setData(model.index(0, 3), 5));
    EXPECT_FALSE(model.setData(model.index(0, 0), uint(Amp2Id), Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("no address")));
    EXPECT_FALSE(model.setData(QModelIndex(), uint(Amp2Id)));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(actual.count(), 0);
    EXPECT_EQ(model.connections().at(0).address, inputAddr(2));
}

TEST_F(Connections, ReplacingADeviceAlwaysTellsTheViews)
{
    addAmp2(Amp2Id);
    ConnectionModel model(control(CusConCtlType::Gain, {{Amp2Id, inputAddr(1)}}), &selection, &cus, QByteArray());
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy actual(&model, &ConnectionModel::actualDataChanged);
    // Neither id occurs in the rows, yet both signals are sent. Listeners therefore cannot take
    // them as proof that a connection has changed.
    model.replaceDevice(77, 78);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(actual.count(), 1);
    model.replaceDevice(Amp2Id, 79);
    EXPECT_EQ(model.connections().at(0).deviceUniqueId, 79u);
    // 79 is 4f in hexadecimal. With no such device known, the cell falls back to the id, padded to
    // eight digits. There is no preset to look the channel up in either, so it counts as inactive
    // and the control as incomplete.
    EXPECT_EQ(cell(model, 0, 0).toString(), "ID 0x0000004f (not found)");
    EXPECT_EQ(deviceStateTip(model, 0).toString(), "Device is Offline");
    EXPECT_EQ(cell(model, 0, 1, Qt::ToolTipRole).toString(), addressTip(model, 0, "Channel is Inactive"));
    EXPECT_FALSE(model.isComplete());
}

TEST_F(Connections, TheDeviceCellFollowsTheOnlineAndLivePresetStateOfItsDevice)
{
    Tebik::Device &amp = addAmp2(Amp2Id);
    // The second connection names a device that does not exist yet. It is announced near the end
    // of the test, to show that a waiting row picks it up.
    ConnectionModel model(control(CusConCtlType::Mute, {{Amp2Id, inputAddr(0)}, {0x5EED0E09u, inputAddr(0)}}),
                          &selection, &cus, QByteArray());
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    Tebil::AbstractSyncManager *sm = deviceManager.syncManagerFor(&amp);
    EXPECT_FALSE(deviceStateTip(model, 0).isValid());
    // Besides its texts the device cell carries two plain values for the views: the device id
    // under UserRole + 1 and, under UserRole, whether the live preset is being read just now.
    EXPECT_EQ(cell(model, 0, 0, Qt::UserRole + 1).toUInt(), Amp2Id);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const struct
    {
        Tebil::AbstractSyncManager::LinkState link;
        QVariant tooltip;
        QVariant colour;
        bool syncing;
    } cases[] = {
        {Tebil::AbstractSyncManager::OutOfSync, "Device is Out of Sync", toneColour(TextTone::SemiAlert), false},
        {Tebil::AbstractSyncManager::Unreadable, "Device is Out of Sync", toneColour(TextTone::SemiAlert), false},
        {Tebil::AbstractSyncManager::Syncing, QVariant(), QVariant(), true},
        {Tebil::AbstractSyncManager::InSync, QVariant(), QVariant(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.link));
        // Cleared for each case, so that a signal from the case before cannot satisfy the check.
        // The count is a lower bound, as one change of state may be announced more than once.
        changed.clear();
        sm->setItemState(Tebil::SyncCategory::Preset, c.link);
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(deviceStateTip(model, 0), c.tooltip);
        EXPECT_EQ(cell(model, 0, 0, Qt::ForegroundRole), c.colour);
        EXPECT_EQ(cell(model, 0, 0, Qt::UserRole).toBool(), c.syncing);
    }

    changed.clear();
    // static_cast makes no check at run time, so the device behind the reference has to be a
    // MockDevice, as the simulated amplifiers are.
    static_cast<Tebik::MockDevice &>(amp).setOnline(false);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(deviceStateTip(model, 0).toString(), "Device is Offline");
    EXPECT_EQ(cell(model, 0, 0, Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Alert));
    // Offline devices keep being checked against the preset their manager holds.
    EXPECT_EQ(model.connectionProblem({Amp2Id, inputAddr(0)}), ConnectionModel::NoProblem);

    // A device announced later brings its row to life.
    EXPECT_EQ(deviceStateTip(model, 1).toString(), "Device is Offline");
    Tebik::Device &late = addAmp2(0x5EED0E09u);
    changed.clear();
    deviceManager.syncManagerFor(&late)->setItemState(Tebil::SyncCategory::Preset,
                                                      Tebil::AbstractSyncManager::OutOfSync);
    ASSERT_GE(changed.count(), 1);
    // The last signal must start at row 1, the row of the late device. A refresh that began at row
    // 0 would fail here.
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(deviceStateTip(model, 1).toString(), "Device is Out of Sync");
    // Complete although one device is offline and the other out of sync: what counts is that both
    // channels are usable and connected once, not the state of their devices.
    EXPECT_TRUE(model.isComplete());
}

// Sets up known numbers for input 0 of one amplifier: 6 bands left by its live preset, and an
// installed controller that books 3 of them. The counts in the tests below start from these two
// figures.
class EqAccounting : public Connections
{
protected:
    static constexpr const char *InstalledId = "eq-installed";

    void SetUp() override
    {
        std::vector<Tebik::CusConCtlDefinition> controls;
        controls.push_back(control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(0)}}, 3));
        auto installed = ManagerTest::definition(InstalledId, QStringLiteral("Installed"), std::move(controls));
        amp = &addAmp2(Amp2Id, {installed});
        // The installed definition is read from the device in the background. Until it has arrived
        // the syncer is null or has no controls, and the 3 booked bands would be missing from the
        // sums, so nothing may be counted earlier.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return cus.syncer(InstalledId) && cus.syncer(InstalledId)->definition().controls.size() == 1; },
            5000));
        // Leave 6 bands on input 0.
        Tebik::DPreset *preset = amp2Manager(*amp)->preset();
        const int max = preset->description()->maxChildren(QStringLiteral("input"), QStringLiteral("eq"));
        // Keeps max - 6 from going negative. The limit comes from the preset's description, so the
        // tests depend on the 6 free bands and not on the limit itself.
        ASSERT_GE(max, 6);
        preset->setChildCount(inputAddr(0), QStringLiteral("eq"), max - 6);
    }

    Tebik::Device *amp = nullptr;
};

TEST_F(EqAccounting, ANewControllerCountsInstalledPrecedingAndOwnBands)
{
    // The model's own id differs from the installed one, so its bands come on top of those: 6 free
    // - 3 installed - 4 of its own = -1.
    ConnectionModel model(control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(0)}}, 4), &selection, &cus,
                          "eq-new");
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(cell(model, 0, 2).toString(), "-1");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy actual(&model, &ConnectionModel::actualDataChanged);
    // The first preceding control takes 2 more bands from input 0, so -1 becomes -3. The 5 bands
    // of the second are on input 2 and must not count here.
    model.setPrecedingControls({control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(0)}}, 2),
                                control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(1)}}, 5)});
    EXPECT_EQ(changed.count(), 1);
    // Preceding controls change what is displayed but not this control's own data, so just the
    // views are told.
    EXPECT_EQ(actual.count(), 0);
    EXPECT_EQ(cell(model, 0, 2).toString(), "-3");
    EXPECT_EQ(cell(model, 0, 1, Qt::ToolTipRole).toString(),
              addressTip(model, 0, "Not Enough EQs Available on this Channel"));
    EXPECT_EQ(cell(model, 0, 2, Qt::ToolTipRole).toString(), "Not Enough EQs Available on this Channel");
    EXPECT_EQ(cell(model, 0, 2, Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Alert));
    // Passing false leaves out the 4 bands of this control: 6 - 3 - 2 = 1. The row itself shows -3
    // because it includes them.
    EXPECT_EQ(model.freeEqs({Amp2Id, inputAddr(0)}, false), 1);
    // Short of bands is shown per row; the control stays complete.
    EXPECT_TRUE(model.isComplete());

    ChannelOverview overview(&selection);
    Tester overviewTester(&overview, Tester::FailureReportingMode::Fatal);
    overview.setConnectionModel(&model);
    ASSERT_GE(overview.rowCount(), 1);
    ASSERT_EQ(overview.addressAt(0), inputAddr(0));
    // The overview shows the count without the control's own bands, here the same 1 that freeEqs
    // gave above, while the row of the connection model reads -3.
    EXPECT_EQ(cell(overview, 0, 2).toString(), "1");

    // With one band of its own the row comes to 6 - 3 - 2 - 1 = 0. Zero is still enough, so the
    // tip loses its problem. Setting the same number again must not signal.
    model.setNBands(1);
    EXPECT_EQ(actual.count(), 1);
    EXPECT_EQ(cell(model, 0, 2).toString(), "0");
    EXPECT_EQ(cell(model, 0, 1, Qt::ToolTipRole).toString(), addressTip(model, 0));
    model.setNBands(1);
    EXPECT_EQ(actual.count(), 1);
}

TEST_F(EqAccounting, AnInstalledControllerCountsOnlyTheDevicesBookings)
{
    ConnectionModel model(control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(0)}}, 4), &selection, &cus,
                          InstalledId);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    model.setPrecedingControls({control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(0)}}, 2)});
    // The model has the id of the installed controller, so neither its 4 bands nor the 2 of the
    // preceding control are subtracted: 6 - 3 booked = 3. Counting them too would give -3 and
    // report a shortage.
    EXPECT_EQ(cell(model, 0, 2).toString(), "3");
    EXPECT_EQ(model.freeEqs({Amp2Id, inputAddr(0)}, false), 3);
    EXPECT_EQ(model.connectionProblem({Amp2Id, inputAddr(0)}), ConnectionModel::NoProblem);
}

TEST_F(EqAccounting, AChannelAtItsBandLimitOffersNoneAndAnUnusableOneNoCount)
{
    Tebik::DPreset *preset = amp2Manager(*amp)->preset();
    const int max = preset->description()->maxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    // Uses up the 6 bands left by the fixture. The 3 booked ones are still subtracted, 0 - 3 = -3,
    // so the count is not held at zero.
    preset->setChildCount(inputAddr(0), QStringLiteral("eq"), max);
    ConnectionModel model(control(CusConCtlType::EqParametric, {{Amp2Id, inputAddr(0)}, {Amp2Id, inputAddr(40)}}, 1),
                          &selection, &cus, InstalledId);
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    EXPECT_EQ(cell(model, 0, 2).toString(), "-3");
    // The amplifier has no input with index 40. Such a row shows "-" in place of a number, which
    // keeps it apart from a channel that has no bands left.
    EXPECT_EQ(cell(model, 1, 2).toString(), "-");
    EXPECT_EQ(model.connectionProblem({Amp2Id, inputAddr(40)}), ConnectionModel::ChannelInactive);
}

// --- the channel overview

class ChannelChoices : public Connections
{
protected:
    void SetUp() override
    {
        amp = &addAmp2(Amp2Id);
        Tebik::DPreset *preset = amp2Manager(*amp)->preset();
        // The inputs are counted out first, so that the indexes 0 to 3 used by the routing and the
        // name below exist. An input that nothing is routed from would read as inactive.
        preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 4);
        route(*amp, {0, 1, 2, 3});
        preset->setValue(inputAddr(1).child(QStringLiteral("name")), QStringLiteral("Fill"), false);
    }

    Tebik::Device *amp = nullptr;
};

TEST_F(ChannelChoices, ListsTheInputsOfSecondGenerationAmplifiersOnly)
{
    add(makeModule(ModuleId));
    ChannelOverview overview(&selection);
    Tester tester(&overview, Tester::FailureReportingMode::Fatal);
    // The module added above is known to the same selection but gives no rows; the four rows are
    // the inputs of the amplifier.
    ASSERT_EQ(overview.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(overview.deviceAt(row), amp);
        EXPECT_EQ(overview.addressAt(row), inputAddr(row));
        EXPECT_TRUE(overview.isChannelActive(row));
        EXPECT_EQ(cell(overview, row, 0).toString(), amp->name());
        // The whole address, for the cell that its column cuts.
        EXPECT_EQ(cell(overview, row, 1, Qt::ToolTipRole).toString(), cell(overview, row, 1).toString());
    }
    EXPECT_EQ(cell(overview, 1, 1).toString(), "2: Fill");
    // Rows outside the list are answered with a null device, an empty address or false, so callers
    // may ask with a row that has just gone away.
    EXPECT_EQ(overview.deviceAt(4), nullptr);
    EXPECT_EQ(overview.addressAt(-1), Tebik::TIAddr());
    EXPECT_FALSE(overview.isChannelActive(4));
    EXPECT_EQ(overview.headerData(3, Qt::Horizontal).toString(), "Add");

    // Without a connection model every cell is disabled and nothing is counted.
    EXPECT_EQ(overview.flags(overview.index(0, 3)), Qt::NoItemFlags);
    EXPECT_EQ(cell(overview, 0, 2).toString(), "-");
    EXPECT_EQ(cell(overview, 0, 3, Tebik::CellKind).toString(), "button");
    EXPECT_FALSE(cell(overview, 0, 0, Tebik::CellKind).isValid());

    QSignalSpy requested(&overview, &ChannelOverview::addChannelRequested);
    // Triggering acts on the QAction itself, so the disabled state of the cell does not stop it.
    // The overview just sends the request with device and address; it has no connection model here
    // that could take the channel.
    cell(overview, 2, 3, Tebik::Action).value<QAction *>()->trigger();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).value<Tebik::Device *>(), amp);
    EXPECT_EQ(requested.at(0).at(1).value<Tebik::TIAddr>(), inputAddr(2));

    // An amplifier found later adds its inputs.
    addAmp2(0x5EED0E03u);
    EXPECT_GT(overview.rowCount(), 4);
    // The rows of the new amplifier come after the existing ones, so the last row belongs to it.
    EXPECT_EQ(overview.deviceAt(overview.rowCount() - 1)->uniqueId(), 0x5EED0E03u);
}

TEST_F(ChannelChoices, RebuildsWhenAChannelIsRenamedOrRoutedButNotOnOtherValues)
{
    ChannelOverview overview(&selection);
    Tester tester(&overview, Tester::FailureReportingMode::Fatal);
    QSignalSpy reset(&overview, &QAbstractItemModel::modelReset);
    Tebik::DPreset *preset = amp2Manager(*amp)->preset();

    // The gain is not displayed here. Rebuilding for it would reset the views, and with them
    // selection and scroll position, at each move of a level.
    preset->setValue(inputAddr(0).child(QStringLiteral("gain")), -3.0, false);
    EXPECT_EQ(reset.count(), 0);
    preset->setValue(inputAddr(0).child(QStringLiteral("name")), QStringLiteral("Main"), false);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(cell(overview, 0, 1).toString(), "1: Main");
    EXPECT_EQ(cell(overview, 0, 1, Qt::ToolTipRole).toString(), "1: Main");
    // Nothing routed from input 4 any more: it reads as inactive.
    route(*amp, {0, 1, 2, 2});
    // Routing may write several preset values and reset the model more than once, so just a lower
    // bound is checked, and the next step compares with a count taken right before it.
    EXPECT_GE(reset.count(), 2);
    // An inactive input keeps its row and is numbered from one, so index 3 reads #4. Its row goes
    // away when the preset has fewer inputs, as below.
    EXPECT_EQ(cell(overview, 3, 1).toString(), "<inactive channel #4>");
    EXPECT_FALSE(overview.isChannelActive(3));

    const int before = int(reset.count());
    preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 3);
    EXPECT_GT(reset.count(), before);
    EXPECT_EQ(overview.rowCount(), 3);
}

TEST_F(ChannelChoices, CellsAreEnabledWhileTheControlHasFewerThan250Connections)
{
    ChannelOverview overview(&selection);
    Tester tester(&overview, Tester::FailureReportingMode::Fatal);
    // Held by pointer so that the test can destroy it while the overview still lives.
    auto model = std::make_unique<ConnectionModel>(control(CusConCtlType::Gain), &selection, &cus, QByteArray());
    QList<Tebik::CusConConnection> many;
    // 249 connections spread over four inputs, one below the limit. The limit counts rows, so it
    // does not matter that the channels repeat.
    for (int i = 0; i < 249; ++i)
        many.append({Amp2Id, inputAddr(i % 4)});
    model->addConnections(many);

    QSignalSpy changed(&overview, &QAbstractItemModel::dataChanged);
    overview.setConnectionModel(model.get());
    ASSERT_EQ(changed.count(), 1);
    // Attaching a model changes the free EQs and the Add button, so the refresh starts at column
    // 2. The device and address texts do not depend on it.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().column(), 2);
    EXPECT_EQ(overview.flags(overview.index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_EQ(cell(overview, 0, 2).toString(), "-");

    changed.clear();
    // The 250th connection reaches the limit, and an empty row counts like any other. The refresh
    // starts at the Add column and runs to row 3, the last one, since the limit holds for the
    // whole control and not for one channel.
    model->addEmptyConnection();
    EXPECT_EQ(overview.flags(overview.index(0, 3)), Qt::NoItemFlags);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().column(), 3);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 3);

    changed.clear();
    // Removing one row brings the control back to 249 connections. One refresh follows, and a cell
    // outside the Add column is enabled again too.
    cell(*model, 0, 3, Tebik::Action).value<QAction *>()->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(overview.flags(overview.index(2, 1)), Qt::ItemIsEnabled);

    // The overview lets go of a connection model that goes away.
    model.reset();
    // The overview does not own the model, so it has to forget the pointer when the model is
    // destroyed. Without that, the flags call below would read freed memory; instead the cells are
    // disabled as before a model was set.
    EXPECT_EQ(overview.connectionModel(), nullptr);
    EXPECT_EQ(overview.flags(overview.index(0, 0)), Qt::NoItemFlags);
}

} // namespace
