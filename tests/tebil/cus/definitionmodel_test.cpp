// The creator's control list over the real device and custom-control managers
// with simulated amplifiers (device manager bound to 127.0.5.1): names kept
// unique per kind and fitted to the devices, the model state, the definition
// built from the connection models, loading a definition, the band count of
// an EQ control and the cells the creator's table shows.
#include "creatorfixture.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicelistmodels.h"

#include "tebik/preset/util/tableroles.h"

#include <QAction>
#include <QSignalSpy>

#include <functional>

using namespace CreatorTest;
using Tebil::Cus::ConnectionModel;
using Tebil::Cus::TextTone;
using Tebil::Cus::toneColour;

namespace {

class Definition : public CreatorFixture
{
protected:
    // Fetches the action from the cell, the way a view would, instead of from the entry. The
    // result is null if the cell holds no action, so the row has to exist before the action is
    // triggered.
    QAction *removeAction(int row) const
    {
        return model.index(row, DefinitionModel::RemoveColumn).data(Tebik::Action).value<QAction *>();
    }
};

// Rows 0 to 2 are gains, row 3 is a mute and rows 4 and 5 are delays, so a name can clash only
// within those groups.
TEST_F(Definition, NamesStayUniqueAmongControlsOfTheSameKind)
{
    model.addControl(control("Main", CusConCtlType::Gain));
    model.addControl(control("Left", CusConCtlType::Gain));
    model.addControl(control("Right", CusConCtlType::Gain));
    model.addControl(control("Silence", CusConCtlType::Mute));
    model.addControl(control("ABCDEFGHIJKLMNOPQRSTUVW", CusConCtlType::Delay));
    model.addControl(control("Other", CusConCtlType::Delay));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy actual(&model, &DefinitionModel::definitionActuallyChanged);

    // The cases run in order on one model and each sees the names stored before it. Row 2 gets
    // "Main 2" because row 1 has just taken "Main 1". The long name has 23 characters, the most
    // that is kept, so it is cut to 21 to make room for " 1".
    const struct
    {
        int row;
        QString typed;
        QString stored;
    } cases[] = {
        {1, "Main", "Main 1"},
        {2, "Main", "Main 2"},
        // Another kind may have the name.
        {3, "Main", "Main"},
        // Its own name is not taken.
        {0, "Main", "Main"},
        // A taken name of full length gives up characters for the number.
        {5, "ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTU 1"},
        // Case matters.
        {2, "main", "main"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " in row " + std::to_string(c.row));
        const int before = changed.count();
        ASSERT_TRUE(model.setData(model.index(c.row, 0), c.typed));
        EXPECT_EQ(name(c.row), c.stored);
        EXPECT_EQ(model.entry(c.row).control.name, c.stored.toStdString());
        // Each rename sends exactly one dataChanged, limited to the name cell. The count is
        // asserted because last() below needs a signal to read.
        ASSERT_EQ(changed.count(), before + 1);
        EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(c.row, 0));
        EXPECT_EQ(changed.last().at(1).toModelIndex(), model.index(c.row, 0));
    }
    // Every accepted rename counts as a change of the definition, even the one that gives row 0
    // the name it already has.
    EXPECT_EQ(actual.count(), int(std::size(cases)));
    // Names come in row order. The list over all kinds may hold the same name twice, here "Main"
    // for a gain and for the mute, so a name alone does not identify a control.
    EXPECT_EQ(model.controlNamesOfType(CusConCtlType::Gain), (QStringList{"Main", "Main 1", "main"}));
    EXPECT_EQ(model.controlNames(),
              (QStringList{"Main", "Main 1", "main", "Main", "ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTU 1"}));
}

TEST_F(Definition, NamesAreFittedToWhatADeviceKeeps)
{
    model.addControl(control("Ctl", CusConCtlType::Gain));
    // This control is here only to hold the name that the euro sign case turns into.
    model.addControl(control("Gain ?", CusConCtlType::Gain));
    // White space is simplified only when the name is too long: the second case shrinks from 30 to
    // 25 characters and then loses two more. Characters are replaced before the name is checked
    // for uniqueness; otherwise the euro sign case would end as a second "Gain ?" instead of "Gain
    // ? 1".
    const struct
    {
        QString typed;
        QString stored;
    } cases[] = {
        // 30 characters with runs of white space: simplified, then cut to 23.
        {"  Front   fill  left  and  up ", "Front fill left and up"},
        {"Front  fill   left and  right  ", "Front fill left and rig"},
        // 20 characters keep their spaces.
        {"Front  fill   left  ", "Front  fill   left  "},
        {"", "?"},
        // A character outside Latin-1 becomes "?", and that name is taken.
        {QString::fromUtf8("Gain \u20ac"), "Gain ? 1"},
        {QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("Caf\u00e9")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Row 0 is reused throughout, so each case replaces the name stored by the one before and
        // only "Gain ?" in row 1 can clash.
        ASSERT_TRUE(model.setData(model.index(0, 0), c.typed, Qt::EditRole));
        EXPECT_EQ(name(0), c.stored);
        // An editor opened again starts from the stored name, not from what was typed.
        EXPECT_EQ(model.index(0, 0).data(Qt::EditRole).toString(), c.stored);
    }
}

TEST_F(Definition, OnlyTheNameAndTheBandCountCanBeSet)
{
    model.addControl(control("Ctl", CusConCtlType::EqParametric, {}, 2));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy actual(&model, &DefinitionModel::definitionActuallyChanged);
    // Column 1 refuses to have the band count written, although the count can be read there. For
    // the name column only the edit role and the band count role are open to writing.
    const struct
    {
        int column;
        int role;
    } refused[] = {{1, Qt::EditRole}, {2, Qt::EditRole}, {1, DefinitionModel::NBandsRole},
                   {0, Qt::DisplayRole}, {0, Qt::ToolTipRole}, {0, Tebik::CellKind}};
    for (const auto &r : refused) {
        SCOPED_TRACE(std::to_string(r.column) + "/" + std::to_string(r.role));
        // The value 7 would do as a name and as a band count, so the refusal comes from the column
        // or role and not from the value.
        EXPECT_FALSE(model.setData(model.index(0, r.column), 7, r.role));
    }
    EXPECT_EQ(name(0), "Ctl");
    EXPECT_EQ(model.index(0, 0).data(DefinitionModel::NBandsRole).toUInt(), 2u);
    // A refused edit has to stay silent, or listeners would take the definition for changed.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(actual.count(), 0);
}

// One write of the band count has to reach three places together: the value read through the role,
// the default EQ of the control and the connection model, which needs the count to work out free
// bands.
TEST_F(Definition, TheBandCountSetsTheDefaultEqAndTheConnectionModel)
{
    model.addControl(control("Gain", CusConCtlType::Gain));
    const int row = model.addControl(control("EQ", CusConCtlType::EqParametric, {}, 2));
    QSignalSpy nEqs(&model, &DefinitionModel::nEqsChanged);
    QSignalSpy actual(&model, &DefinitionModel::definitionActuallyChanged);

    ASSERT_TRUE(model.setData(model.index(row, 0), 5, DefinitionModel::NBandsRole));
    // The count is read from the type column here, though it was written through the name column.
    EXPECT_EQ(model.index(row, 1).data(DefinitionModel::NBandsRole).toUInt(), 5u);
    EXPECT_EQ(model.entry(row).control.defaultValueEq, Tebil::Cus::defaultEqValue(5));
    EXPECT_EQ(model.connectionModel(row)->nBands(), 5);
    ASSERT_EQ(nEqs.count(), 1);
    // The signal names the cell in the name column.
    EXPECT_EQ(nEqs.first().at(0).toModelIndex(), model.index(row, 0));
    EXPECT_EQ(actual.count(), 1);

    // The same count again is announced, but the definition did not change.
    ASSERT_TRUE(model.setData(model.index(row, 0), 5, DefinitionModel::NBandsRole));
    EXPECT_EQ(nEqs.count(), 2);
    EXPECT_EQ(actual.count(), 1);
    // A control without bands reads as 0. An invalid value would give 0 from toUInt as well, so
    // callers cannot tell the two apart this way.
    EXPECT_EQ(model.index(0, 0).data(DefinitionModel::NBandsRole).toUInt(), 0u);
}

TEST_F(Definition, CellsHeadersAndFlags)
{
    // The amplifier has to be known for "Level" to count as complete; "Loose" points to an id that
    // was not added and so stays incomplete.
    addAmp(AmpA);
    model.addControl(control("Level", CusConCtlType::Gain, {{AmpA, 0}}));
    model.addControl(control("Loose", CusConCtlType::LevelMeter, {{Unknown, 0}}));
    EXPECT_EQ(model.columnCount(), 3);

    EXPECT_EQ(model.index(0, 1).data().toString(), "Gain");
    EXPECT_EQ(model.index(1, 1).data(Qt::EditRole).toString(), "Level Meter");
    EXPECT_EQ(model.index(1, 1).data(Qt::ToolTipRole).toString(), "Level Meter");
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Weak));
    // A control whose connections are incomplete is shown in the alert colour.
    EXPECT_FALSE(model.index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), toneColour(TextTone::Alert));
    // The name column answers this role with true or false, while the type column gives no value.
    EXPECT_EQ(model.index(0, 0).data(Tebik::AlertWhenSelected), QVariant(false));
    EXPECT_EQ(model.index(1, 0).data(Tebik::AlertWhenSelected), QVariant(true));
    EXPECT_FALSE(model.index(1, 1).data(Tebik::AlertWhenSelected).isValid());

    EXPECT_EQ(model.index(0, 2).data(Tebik::CellKind).toString(), "button");
    EXPECT_FALSE(model.index(0, 0).data(Tebik::CellKind).isValid());
    // The cell hands out the very action the entry holds through a smart pointer, so the pointer
    // should not be kept beyond the life of its row.
    EXPECT_EQ(removeAction(1), model.entry(1).removeAction.get());
    EXPECT_NE(removeAction(0), removeAction(1));
    EXPECT_FALSE(model.index(0, 1).data(Tebik::Action).isValid());
    // The remove column has neither text nor a header; its cell kind and action are what a view
    // has to draw it from.
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    EXPECT_FALSE(model.index(0, 0).data(Qt::DecorationRole).isValid());

    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Control Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Type");
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Only the name can be edited in place. The other columns stay enabled and selectable so that
    // a click on them still selects.
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    for (int column : {1, 2}) {
        EXPECT_FALSE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsEnabled));
        EXPECT_TRUE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsSelectable));
    }
    // Rows are checked: with two controls, 2 is the first row past the end, and a negative row
    // throws as well instead of reading outside the list.
    EXPECT_THROW(model.entry(2), std::out_of_range);
    EXPECT_THROW(model.connectionModel(-1), std::out_of_range);
}

/*!
 * The name of a control is drawn in the alert colour while its connections
 * are incomplete, its tip says what is missing, and the views hear of it as
 * each edit of the connections changes that, not only when the name changes.
 */
TEST_F(Definition, AnIncompleteControlsNameSaysWhyAndChangesWithItsConnections)
{
    addAmp(AmpA);
    model.addControl(control("Main", CusConCtlType::Gain));
    model.addControl(control("Other", CusConCtlType::Mute, {{AmpA, 1}}));
    // The steps below edit this connection model directly, so the name cell is refreshed only if
    // the control list listens to it.
    ConnectionModel *connections = model.connectionModel(0);
    // A plain index is enough because no control is added or removed while it is in use.
    const QModelIndex name = model.index(0, DefinitionModel::NameColumn);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Looks for a dataChanged whose range covers the name cell of row 0. An empty role list means
    // that all roles changed; otherwise both the colour and the tip have to be listed, as a view
    // may skip roles that are not named. A signal for another row or column alone does not count.
    const auto toldOfName = [&] {
        for (const QList<QVariant> &signal : changed) {
            const QModelIndex first = signal.at(0).toModelIndex();
            const QModelIndex last = signal.at(1).toModelIndex();
            const QVector<int> roles = signal.at(2).value<QVector<int>>();
            if (first.row() <= 0 && last.row() >= 0 && first.column() <= 0 && last.column() >= 0
                && (roles.isEmpty() || (roles.contains(Qt::ForegroundRole) && roles.contains(Qt::ToolTipRole))))
                return true;
        }
        return false;
    };

    // Each step starts from the connections the previous one left, so their order matters. The tip
    // also carries the expected completeness: an empty one means that colour, alert flag and
    // isComplete all have to report a complete control.
    const struct
    {
        const char *edit;
        std::function<void()> apply;
        QString tip; // empty: complete
    } steps[] = {
        {"none yet", [] {}, "No channel is connected to this Control yet"},
        {"a row without device", [&] { connections->addEmptyConnection(); },
         "A connection of this Control has no device selected yet"},
        {"its device chosen",
         [&] { connections->setData(connections->index(0, ConnectionModel::DeviceColumn), AmpA); }, QString()},
        {"the same channel again",
         [&] {
             // A row given the device keeps its channel where the device has it.
             connections->addEmptyConnection();
             // Both rows now point to the same device and channel, which makes the control
             // incomplete although each row is filled in.
             connections->setData(connections->index(1, ConnectionModel::DeviceColumn), AmpA);
         },
         "A channel is connected more than once within this Control"},
        {"the second one removed", [&] {
             // Goes through the action of the row's own cell, as its button would. The remaining
             // row is complete again.
             connections->index(1, ConnectionModel::RemoveColumn).data(Tebik::Action).value<QAction *>()->trigger();
         }, QString()},
        {"its device gone from the network", [&] { connections->replaceDevice(AmpA, Unknown); },
         "A device this Control is connected to is not on the network"},
        {"every channel removed", [&] { connections->removeAllConnections(); },
         "No channel is connected to this Control yet"},
    };
    bool first = true;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.edit);
        // Signals of the previous step are dropped, so that each edit has to announce itself.
        changed.clear();
        step.apply();
        // The first step edits nothing and so has nothing to announce.
        if (!first) {
            EXPECT_TRUE(toldOfName()) << "no dataChanged for the name cell";
        }
        first = false;
        // Tip, colour, alert flag and isComplete have to agree after each edit, or the table would
        // mark a control that could be installed, or the other way round.
        EXPECT_EQ(name.data(Qt::ToolTipRole).toString(), step.tip);
        EXPECT_EQ(name.data(Qt::ForegroundRole).isValid(), !step.tip.isEmpty());
        EXPECT_EQ(name.data(Tebik::AlertWhenSelected), QVariant(!step.tip.isEmpty()));
        EXPECT_EQ(connections->isComplete(), step.tip.isEmpty());
    }
    // The other control's name was complete throughout, without a tip.
    EXPECT_FALSE(model.index(1, DefinitionModel::NameColumn).data(Qt::ToolTipRole).isValid());
}

TEST_F(Definition, TypeNames)
{
    // NOTSET and a number outside the named kinds give an empty name instead of failing, so a
    // table can show a control of a kind it does not know.
    const std::pair<CusConCtlType, QString> names[] = {
        {CusConCtlType::Gain, "Gain"},           {CusConCtlType::Delay, "Delay"},
        {CusConCtlType::Mute, "Mute"},           {CusConCtlType::LevelMeter, "Level Meter"},
        {CusConCtlType::EqParametric, "Parametric EQ"}, {CusConCtlType::NOTSET, ""},
        {CusConCtlType(9), ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(Tebil::Cus::ctlTypeName(n.first), n.second) << int(n.first);
}

// When several things are wrong, the state names only the first in a fixed order. NoDevices is
// reported although a control is incomplete, and DevicesOffline hides ControlsIncomplete. Changing
// that order changes what the user is told to put right first.
TEST_F(Definition, TheStateTellsWhatKeepsTheDefinitionFromBeingInstalled)
{
    ManagerTest::Amp2 &amp = addAmp(AmpA);
    addAmp(AmpB);
    QSignalSpy state(&model, &DefinitionModel::modelStateChanged);
    QSignalSpy devices(&model, &DefinitionModel::controlledDevicesChanged);
    EXPECT_EQ(model.modelState(), DefinitionModel::NoDevices);

    model.addControl(control("Gain", CusConCtlType::Gain));
    EXPECT_EQ(model.modelState(), DefinitionModel::NoDevices);
    // The state is announced although it is still NoDevices, so a listener has to read it again
    // and not assume that it differs.
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(devices.count(), 1);

    // A connection without device, and one to a device nobody knows, control nothing yet.
    model.connectionModel(0)->addEmptyConnection();
    model.addControl(control("Delay", CusConCtlType::Delay, {{Unknown, 1}}));
    // The ids are taken as the connections hold them, with 0 for a row without device.
    // controlledDevices lists only those that resolve to a known device, which is why it is empty
    // here.
    EXPECT_EQ(model.connectedDeviceIds(), (QSet<quint32>{0, Unknown}));
    EXPECT_TRUE(model.controlledDevices().empty());
    EXPECT_EQ(model.modelState(), DefinitionModel::NoDevices);

    // The connections name AmpB first, yet AmpA leads the list of devices, so that list does not
    // follow the order of connections. The state is now ControlsIncomplete because the gain and
    // the delay still lack a usable device.
    const int meter = model.addControl(control("Meter", CusConCtlType::LevelMeter, {{AmpB, 0}, {AmpA, 2}}));
    EXPECT_EQ(model.controlledDevices(), (std::vector<Tebik::Device *>{&amp,
                                                                model.deviceSelection()->deviceByUniqueId(AmpB)}));
    EXPECT_EQ(model.modelState(), DefinitionModel::ControlsIncomplete);

    // The device goes offline while two controls are still incomplete, which shows that offline
    // devices are reported first. It is put back online for the steps that follow.
    amp.setOnline(false);
    EXPECT_EQ(model.modelState(), DefinitionModel::DevicesOffline);
    amp.setOnline(true);

    // The connection without device gets one; the unknown device is replaced by a known one.
    const int before = devices.count();
    ASSERT_TRUE(model.connectionModel(0)->setData(model.connectionModel(0)->index(0, ConnectionModel::DeviceColumn), AmpA));
    // Only a rise is asked for, which leaves open how many signals one edit sends.
    EXPECT_GT(devices.count(), before);
    EXPECT_EQ(model.modelState(), DefinitionModel::ControlsIncomplete);
    // Swaps the id in the connections of every control at once, so neither 0 nor Unknown is left
    // and the definition becomes valid.
    model.replaceDevice(Unknown, AmpB);
    EXPECT_EQ(model.connectedDeviceIds(), (QSet<quint32>{AmpA, AmpB}));
    EXPECT_EQ(model.modelState(), DefinitionModel::Valid);

    // Removing the control that reached AmpB leaves it connected through another control.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy actual(&model, &DefinitionModel::definitionActuallyChanged);
    // The meter is the last row, so the rows before it keep their numbers and row 1 is still the
    // delay below.
    removeAction(meter)->trigger();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(actual.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.connectedDeviceIds(), (QSet<quint32>{AmpA, AmpB}));
    // The delay held the last connection to AmpB, so that device leaves both lists along with it.
    removeAction(1)->trigger();
    EXPECT_EQ(model.connectedDeviceIds(), (QSet<quint32>{AmpA}));
    EXPECT_EQ(model.controlledDevices(), (std::vector<Tebik::Device *>{&amp}));
    EXPECT_EQ(model.modelState(), DefinitionModel::Valid);
}

TEST_F(Definition, MoreThan250DevicesAreTooManyWhateverElseHolds)
{
    QList<std::pair<quint32, int>> inputs;
    // The ids run on from 0x5EED6000, so the last amplifier, number 251, has the offset 250.
    for (quint32 i = 0; i < 251; ++i) {
        addAmp(0x5EED6000u + i);
        inputs.append({0x5EED6000u + i, 0});
    }
    Tebik::CusConCtlDefinition many = control("Many", CusConCtlType::Gain, inputs);
    // Without its last connection the control reaches exactly 250 devices, the highest number that
    // is still valid.
    many.connections.pop_back();
    model.addControl(many);
    EXPECT_EQ(model.devicesInDescription()->rowCount(), 250);
    EXPECT_EQ(model.modelState(), DefinitionModel::Valid);

    // The 251st device, offline, through a control whose connections are incomplete.
    static_cast<Tebik::MockDevice *>(model.deviceSelection()->deviceByUniqueId(0x5EED6000u + 250))->setOnline(false);
    // Two equal connections make this control incomplete, yet the device counts once: 250 + 1 =
    // 251. The definition now has too many devices, one of them offline, and an incomplete
    // control, and the number of devices is reported before the other two.
    model.addControl(control("Last", CusConCtlType::Mute, {{0x5EED6000u + 250, 0}, {0x5EED6000u + 250, 0}}));
    EXPECT_EQ(model.controlledDevices().size(), 251u);
    EXPECT_EQ(model.modelState(), DefinitionModel::TooManyDevices);
}

// Loading is not an edit: views get one reset, and the state and the devices are announced once
// however many controls come in. definitionActuallyChanged has to stay silent, or a definition
// just loaded would pass for one the user has altered.
TEST_F(Definition, LoadingADefinitionReplacesTheRowsQuietly)
{
    addAmp(AmpA);
    model.addControl(control("Old", CusConCtlType::Gain));

    Tebik::CusConDefinition loaded(QStringLiteral("Loaded"), Qt::red, QByteArray("loaded-id"));
    loaded.addControl(control("Vol", CusConCtlType::Gain, {{AmpA, 0}, {AmpA, 1}}));
    loaded.addControl(control("EQ", CusConCtlType::EqParametric, {{AmpA, 0}}, 3));
    // A connection to a device that is not on the network is loaded all the same and not dropped.
    loaded.addControl(control("Cut", CusConCtlType::Mute, {{Unknown, 0}}));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy state(&model, &DefinitionModel::modelStateChanged);
    QSignalSpy devices(&model, &DefinitionModel::controlledDevicesChanged);
    QSignalSpy actual(&model, &DefinitionModel::definitionActuallyChanged);
    model.setDefinition(loaded);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(devices.count(), 1);
    EXPECT_EQ(actual.count(), 0);

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.controlNames(), (QStringList{"Vol", "EQ", "Cut"}));
    EXPECT_EQ(model.index(1, 1).data().toString(), "Parametric EQ");
    EXPECT_EQ(model.index(1, 0).data(DefinitionModel::NBandsRole).toUInt(), 3u);
    EXPECT_EQ(model.connectionModel(0)->rowCount(), 2);
    EXPECT_EQ(model.connectionModel(1)->nBands(), 3);
    EXPECT_EQ(model.connectedDeviceIds(), (QSet<quint32>{AmpA, Unknown}));
    // The unknown device is listed too, so the two rows stand for AmpA and Unknown.
    EXPECT_EQ(model.devicesInDescription()->rowCount(), 2);
    // "Cut" points to a device that is not there. As AmpA is known, the state is not NoDevices.
    EXPECT_EQ(model.modelState(), DefinitionModel::ControlsIncomplete);

    // A shorter definition drops the surplus rows; the rows are new.
    Tebik::CusConDefinition shorter(QStringLiteral("Short"), Qt::red, QByteArray("short-id"));
    shorter.addControl(control("Only", CusConCtlType::Delay, {{AmpA, 3}}));
    // Going from three controls to one also removes the connection to Unknown, which is what makes
    // the state valid.
    model.setDefinition(shorter);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(actual.count(), 0);
    EXPECT_EQ(model.controlNames(), QStringList{"Only"});
    EXPECT_EQ(model.connectedDeviceIds(), QSet<quint32>{AmpA});
    EXPECT_EQ(model.modelState(), DefinitionModel::Valid);
}

TEST_F(Definition, BuildingTakesTheCurrentConnectionsAndANewIdentifierEachTime)
{
    addAmp(AmpA);
    addAmp(AmpB);
    model.addControl(control("Vol", CusConCtlType::Gain, {{AmpA, 0}}));
    model.addControl(control("EQ", CusConCtlType::EqParametric, {{AmpB, 1}, {AmpA, 1}}, 2));
    // Added after the control was created, so this connection exists only in the connection model
    // and shows which of the two buildDefinition reads.
    model.connectionModel(0)->addConnection({AmpB, LocalAmps::inputAddr(2)});

    // Built twice from the same input, so that the identifier is the only thing that may differ.
    // The caller owns each result.
    const std::unique_ptr<Tebik::CusConDefinition> first = model.buildDefinition("Stage", QColor(10, 20, 30));
    const std::unique_ptr<Tebik::CusConDefinition> second = model.buildDefinition("Stage", QColor(10, 20, 30));
    EXPECT_EQ(first->cusConId.size(), 22u);
    EXPECT_EQ(second->cusConId.size(), 22u);
    EXPECT_NE(first->cusConId, second->cusConId);
    for (const Tebik::CusConDefinition *def : {first.get(), second.get()}) {
        EXPECT_EQ(def->displayName, "Stage");
        EXPECT_EQ(def->displayColour, QColor(10, 20, 30));
        ASSERT_EQ(def->controls.size(), 2u);
        EXPECT_EQ(def->controls[0].name, "Vol");
        EXPECT_EQ(def->controls[0].type, CusConCtlType::Gain);
        // The connection model's rows, not those the control was created with.
        EXPECT_EQ(def->controls[0].connections,
                  (std::vector<Tebik::CusConValueAddress>{{AmpA, LocalAmps::inputAddr(0)}, {AmpB, LocalAmps::inputAddr(2)}}));
        EXPECT_EQ(def->controls[1].connections,
                  (std::vector<Tebik::CusConValueAddress>{{AmpB, LocalAmps::inputAddr(1)}, {AmpA, LocalAmps::inputAddr(1)}}));
        EXPECT_EQ(def->controls[1].defaultValueEq, Tebil::Cus::defaultEqValue(2));
        // Devices are counted once each: four connections over two controls reach two devices.
        EXPECT_EQ(def->dataSources, (std::set<quint32>{AmpA, AmpB}));
        EXPECT_EQ(def->nDevicesInvolved, 2);
    }
    // Building does not write the connections back. The control in the entry still has the one
    // connection it was created with, so current connections have to be read from the connection
    // model.
    EXPECT_EQ(model.entry(0).control.connections.size(), 1u);
}

TEST_F(Definition, AConnectionModelCountsTheBandsOfTheControlsBeforeIt)
{
    Tebik::Device &amp = addAmp(AmpA);
    // The preset is synchronised before the free bands of a channel are asked for.
    ASSERT_TRUE(syncPreset(amp));
    model.addControl(control("EQ 1", CusConCtlType::EqParametric, {{AmpA, 0}}, 2));
    model.addControl(control("Gain", CusConCtlType::Gain, {{AmpA, 0}}));
    model.addControl(control("EQ 2", CusConCtlType::EqParametric, {{AmpA, 0}}, 3));
    const Tebik::CusConConnection channel{AmpA, LocalAmps::inputAddr(0)};

    // The second argument says whether the control's own bands count as used. With false, the
    // first control sees the channel as if it had no bands on it yet, which gives the base for the
    // numbers below. The result is optional and has to hold a value before it is dereferenced.
    const std::optional<int> firstFree = model.connectionModel(0)->freeEqs(channel, false);
    ASSERT_TRUE(firstFree);
    // If 10 bands were free at first, "EQ 2" sees 10 - 2 = 8: the two bands of "EQ 1" count, its
    // own three do not, and the gain between them takes none.
    EXPECT_EQ(model.connectionModel(2)->freeEqs(channel, false), *firstFree - 2);
    // A later control's bands do not count against an earlier one.
    EXPECT_EQ(model.connectionModel(0)->freeEqs(channel, true), *firstFree - 2);

    // The connection model of a later control picks up the new count at once. With 10 free at
    // first it now sees 10 - 4 = 6, without any edit to its own connections.
    ASSERT_TRUE(model.setData(model.index(0, 0), 4, DefinitionModel::NBandsRole));
    EXPECT_EQ(model.connectionModel(2)->freeEqs(channel, false), *firstFree - 4);
}

} // namespace
