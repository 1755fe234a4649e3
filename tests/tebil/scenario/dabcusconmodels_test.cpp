/*
 * Drives scenario controllers and their controls through the models and checks the objects, their
 * signals and the rows in the database. Controllers are inserted by SQL and picked up with a
 * reload, while controls, connections and values are edited through the objects. Most edits wait
 * in memory until flushChanges() writes them, so tests flush before they compare rows with edits.
 * The thread through many tests is the controller's identifier: edits that change what the
 * controller is clear it, and definition() assigns a new one when it is empty. Setting up a
 * control or connection therefore has to come before a test puts an identifier back.
 */
#include "amplifierworld.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/cusconvaluejson.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"
#include "sqlexec.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Tebik::CusConCtlType;
using Tebil::DabCusConCtlObject;
using Tebil::DabCusConObject;

// Fixture around a scenario with a database. It keeps pointers to the two models that the manager
// hands out and does not delete them.
class DabCusConTest : public AmplifierWorld::World
{
protected:
    DabCusConTest()
    {
        cusCons = manager->cusConModel();
        controls = manager->cusConCtlModel();
    }

    QVariant exec(const QString &sql, const QVariantList &binds = {})
    {
        return TestSql::exec(manager->database(), sql, binds);
    }

    //! A controller installed under ccid and its name; null ccid when empty.
    DabCusConObject *addCusCon(const QString &name, const QByteArray &ccid = "installed")
    {
        // The name goes into the identifier so that two controllers in one test do not share it:
        // "Main" gets "installed-Main". An empty ccid stays empty and gets no suffix.
        const QByteArray unique = ccid.isEmpty() ? ccid : ccid + '-' + name.toUtf8();
        // An empty identifier is bound as a null QVariant, so the column holds NULL and not an
        // empty string. The result of the INSERT is used as the id of the new row.
        const int id = exec(QStringLiteral("INSERT INTO cuscon_dab(ccid, display_name, colour) VALUES (?, ?, '#ff0000')"),
                            {unique.isEmpty() ? QVariant() : QVariant(unique), name})
                           .toInt();
        // The row was written past the model, so the model must reload before rowOfId() can find
        // it.
        cusCons->reload();
        return cusCons->cusConAt(cusCons->rowOfId(id));
    }

    //! A second-generation amplifier with four inputs, mapped to the physical device uniqueId (0: none).
    Tebil::Amplifier2Object *addAmplifier(const QString &name, int uniqueId)
    {
        const int id = devices->addAmplifier2(176, uniqueId, 1, 4, name, Tebik::PresetInfoList::Index(0, false, 0));
        auto *amplifier = qobject_cast<Tebil::Amplifier2Object *>(devices->deviceObjectAt(devices->rowOfId(id)));
        // A fatal ASSERT cannot be used in a function that returns a value. The failure is
        // recorded and the pointer is returned as it is, possibly null, which is why some callers
        // assert it again.
        EXPECT_TRUE(amplifier && amplifier->dspPreset());
        if (amplifier && amplifier->dspPreset()) {
            // Gives the preset inputs 0 to 3, the range of channels the tests connect to. The
            // flush writes this before a test adds its own edits.
            amplifier->dspPreset()->deviceItem()->setChildCount(QStringLiteral("input"), 4);
            manager->flushChanges();
        }
        return amplifier;
    }

    //! The (device id, address) rows of the control, in row order.
    QStringList storedConnections(int controlId)
    {
        // This reads the table directly, so connections edited on a control show up only after a
        // flush. Ordering by id gives the order in which the rows were inserted.
        QSqlQuery query(manager->database());
        query.prepare(QStringLiteral("SELECT device_id, address FROM cuscon_conn_dab WHERE cuscon_ctl_id=? ORDER BY id"));
        query.addBindValue(controlId);
        EXPECT_TRUE(query.exec());
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
        return rows;
    }

    QByteArray storedCcid(DabCusConObject *cusCon)
    {
        return scalar(QStringLiteral("SELECT ccid FROM cuscon_dab WHERE id=%1").arg(cusCon->id())).toByteArray();
    }

    Tebil::DabCusConModel *cusCons = nullptr;
    Tebil::DabCusConCtlModel *controls = nullptr;
};

TEST_F(DabCusConTest, NewControlsStartFromTheDefaultOfTheirKindAndClearTheIdentifier)
{
    // The band count a new equaliser control is expected to start with. The assertion stops the
    // test early if the helper returns another count, since the JSON expected below is built from
    // this value.
    const Tebik::CusConEqValue fiveBands = Tebil::Cus::defaultEqValue(5);
    ASSERT_EQ(fiveBands.nBands(), 5);
    struct Case {
        CusConCtlType type;
        QString json;
    };
    // Mute and level meter controls carry no value, so an empty string is expected for them. The
    // order matters: the checks after the loop read the band count of the first entry, a gain with
    // 0, and of the last, an equaliser with 5.
    const QList<Case> cases{
        {CusConCtlType::Gain, Tebil::Cus::valueToJson(QVariant::fromValue(Tebik::CusConGainValue()),
                                                      CusConCtlType::Gain)},
        {CusConCtlType::Delay, Tebil::Cus::valueToJson(QVariant::fromValue(0.0), CusConCtlType::Delay)},
        {CusConCtlType::Mute, QStringLiteral("")},
        {CusConCtlType::LevelMeter, QStringLiteral("")},
        {CusConCtlType::EqParametric, Tebil::Cus::valueToJson(QVariant::fromValue(fiveBands), CusConCtlType::EqParametric)},
    };
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    ASSERT_TRUE(cusCon);
    // Created before the loop so that it counts over all five addCtl() calls together.
    QSignalSpy idChanges(cusCon, &DabCusConObject::cusConIdChanged);
    for (const Case &c : cases) {
        DabCusConCtlObject *control = cusCon->addCtl(c.type, QStringLiteral("C%1").arg(int(c.type)), QPoint(3, 4));
        ASSERT_TRUE(control);
        // Reads one column of the control's row. A column name cannot be a bound parameter in SQL,
        // so it is put into the text.
        const auto stored = [this, control](const char *column) {
            return scalar(QStringLiteral("SELECT %1 FROM cuscon_ctl_dab WHERE id=%2")
                              .arg(QLatin1String(column), QString::number(control->id())));
        };
        // Default and current value start out equal. No flush comes before these reads, so
        // addCtl() itself has to get the row into the table.
        EXPECT_EQ(stored("default_value").toString(), c.json) << int(c.type);
        EXPECT_EQ(stored("value").toString(), c.json) << int(c.type);
        EXPECT_EQ(stored("is_bypass").toInt(), 0);
        EXPECT_EQ(stored("dab_ui_data").toByteArray(), QByteArray("{}"));
        EXPECT_EQ(control->dabCoord(), QPoint(3, 4));
        EXPECT_EQ(control->type(), c.type);
        EXPECT_TRUE(control->validate());
    }
    EXPECT_EQ(cusCon->ctls().size(), cases.size());
    EXPECT_EQ(cusCon->ctls().last()->defaultBandCount(), 5);
    EXPECT_EQ(cusCon->ctls().first()->defaultBandCount(), 0);
    // Cleared once; an empty identifier stays empty silently.
    EXPECT_EQ(idChanges.count(), 1);
    // The cleared identifier is an edit of the controller and needs the flush. It must arrive as
    // NULL, the same state addCusCon() creates for an empty ccid.
    manager->flushChanges();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ccid IS NULL FROM cuscon_dab WHERE id=%1").arg(cusCon->id())).toBool());
}

// Runs a table of edits against one control and its controller. For each edit it checks whether
// the identifier is cleared and which signal is sent.
TEST_F(DabCusConTest, OnlyChangesOfMeaningClearTheIdentifier)
{
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *control = cusCon->addCtl(CusConCtlType::Gain, QStringLiteral("Level"), QPoint());
    struct Case {
        const char *what;
        std::function<void()> change;
        bool clears;
        const char *signal; // the control's notify signal, or null for none
    };
    // The cases share one control and run in order, so "same name" has to come before "other
    // name". Setting an equal name is silent, but value, bypass and coordinate are written back
    // unchanged and still expected to signal once. The default value is also written back
    // unchanged, and that clears the identifier all the same.
    const QList<Case> cases{
        {"same name", [&] { control->setName(QStringLiteral("Level")); }, false, nullptr},
        {"other name", [&] { control->setName(QStringLiteral("Volume")); }, true, SIGNAL(nameChanged())},
        {"value", [&] { control->setCtlValue(control->ctlValue()); }, false, SIGNAL(valueChanged())},
        {"bypass", [&] { control->setIsBypass(control->isBypass()); }, false, SIGNAL(isBypassChanged())},
        {"coordinate", [&] { control->setDabCoord(control->dabCoord()); }, false, SIGNAL(dabCoordChanged())},
        {"ui data", [&] { control->setDabUiData({{QStringLiteral("w"), 2}}); }, false, SIGNAL(dabUiDataChanged())},
        {"default value", [&] { control->setValue(QStringLiteral("default_value"), control->value(QStringLiteral("default_value"))); },
         true, nullptr},
        {"controller colour", [&] { cusCon->setValue(QStringLiteral("colour"), QStringLiteral("#00ff00")); }, true, nullptr},
        {"controller name", [&] { cusCon->setValue(QStringLiteral("display_name"), QStringLiteral("Other")); }, true, nullptr},
        {"controller bypass", [&] { cusCon->setValue(QStringLiteral("is_bypass"), 1); }, false, nullptr},
    };
    for (const Case &c : cases) {
        // An earlier case may have cleared the identifier, so it is put back each time. This
        // happens before the spy exists, otherwise the restoring change would be counted too.
        cusCon->setValue(QStringLiteral("ccid"), QByteArray("installed"));
        QSignalSpy idChanges(cusCon, &DabCusConObject::cusConIdChanged);
        // A spy needs a signal to attach to, so the pointer stays null for cases without one and
        // the check below branches on it.
        std::unique_ptr<QSignalSpy> notify;
        if (c.signal)
            notify = std::make_unique<QSignalSpy>(control, c.signal);
        // For cases without a signal of their own, the absence of nameChanged is what gets
        // checked. Other signals of the control are not watched there.
        QSignalSpy names(control, &DabCusConCtlObject::nameChanged);
        c.change();
        EXPECT_EQ(cusCon->cusConId().isEmpty(), c.clears) << c.what;
        EXPECT_EQ(idChanges.count(), c.clears ? 1 : 0) << c.what;
        if (notify)
            EXPECT_EQ(notify->count(), 1) << c.what;
        else
            EXPECT_EQ(names.count(), 0) << c.what;
    }
    // Only "other name" changed the name, so "Volume" is what must be left in the table after all
    // the cases.
    manager->flushChanges();
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM cuscon_ctl_dab WHERE id=%1").arg(control->id())).toString(),
              QStringLiteral("Volume"));
    // The UI data is stored as compact JSON without spaces, and the comparison is byte for byte.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dab_ui_data FROM cuscon_ctl_dab WHERE id=%1").arg(control->id())).toByteArray(),
              QByteArray("{\"w\":2}"));
    EXPECT_EQ(control->dabUiData().value(QStringLiteral("w")).toInt(), 2);
}

TEST_F(DabCusConTest, ControllersRelayChangesOfTheirOwnControls)
{
    DabCusConObject *main = addCusCon(QStringLiteral("Main"));
    DabCusConObject *side = addCusCon(QStringLiteral("Side"));
    main->addCtl(CusConCtlType::Gain, QStringLiteral("A"), QPoint());
    DabCusConCtlObject *second = main->addCtl(CusConCtlType::Delay, QStringLiteral("B"), QPoint());
    // One spy sits on the model, which reports for its controllers by row, and the other on the
    // controller that must stay quiet. A single edit therefore shows both the relay and its
    // limits.
    QSignalSpy mainChanges(cusCons, &Tebil::DabCusConModel::somethingChangedOnCtl);
    QSignalSpy sideChanges(side, &DabCusConObject::somethingChangedOnCtl);
    second->setIsBypass(true);
    ASSERT_EQ(mainChanges.count(), 1);
    // The arguments are the controller's row, the control's position and the changed column. "B"
    // was added after "A", so its position is 1.
    EXPECT_EQ(mainChanges.first().at(0).toInt(), cusCons->rowOfId(main->id()));
    EXPECT_EQ(mainChanges.first().at(1).toInt(), 1);
    EXPECT_EQ(mainChanges.first().at(2).toString(), QStringLiteral("is_bypass"));
    EXPECT_EQ(sideChanges.count(), 0);
}

TEST_F(DabCusConTest, ConnectionsAreEditedWrittenAndReadBack)
{
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    ASSERT_TRUE(amp);
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *meter = cusCon->addCtl(CusConCtlType::LevelMeter, QStringLiteral("M"), QPoint());
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("E"), QPoint());

    QSignalSpy idChanges(cusCon, &DabCusConObject::cusConIdChanged);
    QSignalSpy changed(controls, &Tebil::DabCusConCtlModel::connectionsChanged);
    // Both controls get the same two calls, which makes four signals. The results differ by kind:
    // the meter holds one connection, so input 2 replaces input 1, while the equaliser keeps both
    // in the order they were added.
    for (DabCusConCtlObject *control : {meter, eq}) {
        control->addConnection(amp, 1);
        control->addConnection(amp, 2);
    }
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(meter->connections(), (QList<Tebil::DabCusConConn>{{amp, 2}}));
    EXPECT_EQ(eq->connections(), (QList<Tebil::DabCusConConn>{{amp, 1}, {amp, 2}}));
    // The property has to deliver the same list as the getter when read through a QVariant.
    EXPECT_EQ(eq->property("connections").value<QList<Tebil::DabCusConConn>>(), eq->connections());
    manager->flushChanges();
    const QString ampId = QString::number(amp->id());
    EXPECT_EQ(storedConnections(meter->id()), QStringList{ampId + QStringLiteral(" /device[0]/input[2]")});
    EXPECT_EQ(storedConnections(eq->id()),
              (QStringList{ampId + QStringLiteral(" /device[0]/input[1]"), ampId + QStringLiteral(" /device[0]/input[2]")}));
    // Writing moves the state back to Loaded. The removal below then has a clean state to start
    // from.
    EXPECT_EQ(eq->connectionState(), DabCusConCtlObject::Loaded);

    // Removing what the control does not have still counts as an edit.
    cusCon->setValue(QStringLiteral("ccid"), QByteArray("installed"));
    // Drops the four signals counted so far, so that the next count stands for the removal alone.
    changed.clear();
    eq->removeConnection(amp, 3);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(eq->connectionState(), DabCusConCtlObject::Changed);
    EXPECT_TRUE(cusCon->cusConId().isEmpty());
    eq->removeConnection(amp, 1);
    manager->flushChanges();
    EXPECT_EQ(storedConnections(eq->id()), QStringList{ampId + QStringLiteral(" /device[0]/input[2]")});

    // Read back from the file by a fresh model.
    controls->loadAll();
    eq = controls->controlAt(controls->rowOfId(eq->id()));
    ASSERT_TRUE(eq);
    // Only the controls were reloaded, so the amplifier object is still the same one and can be
    // compared by pointer.
    EXPECT_EQ(eq->connections(), (QList<Tebil::DabCusConConn>{{amp, 2}}));
}

TEST_F(DabCusConTest, UnusableStoredConnectionsAreSkippedOnLoad)
{
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("E"), QPoint());
    // The id exists in the device table, so a connection row can refer to it, yet loading must
    // treat it as a device that controls cannot connect to.
    const int otherDevice = insertDevice(Tebil::DeviceIdentity::SpeakerGroup, QStringLiteral("Hidden"));
    // Three rows that must be skipped come before one good row, so loading has to carry on after
    // each of them to reach input 3.
    for (const auto &row : QList<QPair<int, QString>>{{amp->id(), QStringLiteral("/device[0]/output[1]")},
                                                       {amp->id(), QStringLiteral("not an address[")},
                                                       {otherDevice, QStringLiteral("/device[0]/input[0]")},
                                                       {amp->id(), QStringLiteral("/device[0]/input[3]")}})
        exec(QStringLiteral("INSERT INTO cuscon_conn_dab(cuscon_ctl_id, device_id, address) VALUES (?, ?, ?)"),
             {eq->id(), row.first, row.second});
    // Must exist before the load, as it is the load that writes the messages.
    ZuvTest::LogCapture log;
    eq->loadConnections();
    EXPECT_EQ(eq->connections(), (QList<Tebil::DabCusConConn>{{amp, 3}}));
    // The output address and the text that is no address each give this warning. The row with the
    // other device is reported separately, as a critical message.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Found connection to unsupported address:")), 2);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("/device[0]/output[1]\" IGNORING")));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Found connection to unavailable device: %1 IGNORING").arg(otherDevice)));
}

TEST_F(DabCusConTest, EqControlsBookTheirDefaultBandsOnAmplifierInputs)
{
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    ASSERT_TRUE(amp);
    // The list has one entry per input and is indexed by channel. The assertion guards the at()
    // calls below.
    ASSERT_GE(amp->freeEqs().size(), 4);
    const QList<int> freeBefore = amp->freeEqs();
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *five = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("Five"), QPoint());
    DabCusConCtlObject *three = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("Three"), QPoint());
    DabCusConCtlObject *gain = cusCon->addCtl(CusConCtlType::Gain, QStringLiteral("Gain"), QPoint());
    three->setNBands(3);
    // The repeated connection must not be booked twice. Input 2 carries 5 bands from one control
    // and 3 from the other, which makes 8 and not 13; the gain control books none.
    five->addConnection(amp, 2);
    five->addConnection(amp, 2);
    three->addConnection(amp, 2);
    three->addConnection(amp, 1);
    gain->addConnection(amp, 2);
    EXPECT_EQ(controls->usedEqBands(amp, 2), 8);
    EXPECT_EQ(controls->usedEqBands(amp, 1), 3);
    EXPECT_EQ(controls->usedEqBands(amp, 0), 0);
    EXPECT_EQ(amp->freeEqs().at(2), freeBefore.at(2) - 8);
    EXPECT_EQ(amp->freeEqs().at(1), freeBefore.at(1) - 3);
    EXPECT_EQ(amp->freeEqs().at(0), freeBefore.at(0));

    // More default bands than the input has left overbook it.
    QSignalSpy overbooking(five, &DabCusConCtlObject::overbooksConnectionChanged);
    EXPECT_FALSE(five->overbooksConnection());
    // Makes input 2 short by exactly one band. If the input had 20 free at first, 8 are used and
    // 12 are left, so the control is set to 5 + 12 + 1 = 18. With the other control's 3 that is
    // 21, one more than 20.
    five->setNBands(5 + amp->freeEqs().at(2) + 1);
    EXPECT_EQ(amp->freeEqs().at(2), -1);
    EXPECT_TRUE(five->overbooksConnection());
    // The signal reports a change of the flag: one when the overbooking begins and a second when
    // going back to 5 bands ends it.
    EXPECT_EQ(overbooking.count(), 1);
    five->setNBands(5);
    EXPECT_FALSE(five->overbooksConnection());
    EXPECT_EQ(overbooking.count(), 2);
}

TEST_F(DabCusConTest, LevelMetersOverbookWithMoreThanOneStoredConnection)
{
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *meter = cusCon->addCtl(CusConCtlType::LevelMeter, QStringLiteral("M"), QPoint());
    // addConnection() would replace the first connection of a meter, so two can only be brought
    // about by writing the rows directly.
    for (int chan : {0, 1})
        exec(QStringLiteral("INSERT INTO cuscon_conn_dab(cuscon_ctl_id, device_id, address) VALUES (?, ?, ?)"),
             {meter->id(), amp->id(), Tebik::deviceInputAddr(chan).toString()});
    EXPECT_FALSE(meter->overbooksConnection()) << "false until the amplifiers report their free bands";
    // Sent by hand because nothing here changes the free bands. The flag is worked out when this
    // signal arrives, not when it is asked for.
    Q_EMIT devices->freeEqsChangedOnDevice(devices->rowOfId(amp->id()));
    EXPECT_TRUE(meter->overbooksConnection());
}

TEST_F(DabCusConTest, NewDefaultBandCountIsCopiedOnlyByAReset)
{
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("E"), QPoint());
    // Watches the current value, which must stay untouched while only the default changes.
    QSignalSpy values(eq, &DabCusConCtlObject::valueChanged);
    eq->setNBands(8);
    EXPECT_EQ(values.count(), 0);
    EXPECT_EQ(eq->defaultBandCount(), 8);
    // The two counts are now apart: the default has 8 bands and the current value still has the 5
    // it was created with.
    EXPECT_EQ(eq->ctlValue().value<Tebik::CusConEqValue>().nBands(), 5);
    // The reset copies the default over the current value and signals once. After the flush both
    // columns must hold the same JSON.
    eq->resetValueToDefault();
    EXPECT_EQ(values.count(), 1);
    manager->flushChanges();
    const QString eight = scalar(QStringLiteral("SELECT default_value FROM cuscon_ctl_dab WHERE id=%1").arg(eq->id())).toString();
    EXPECT_EQ(eight, Tebil::Cus::valueToJson(QVariant::fromValue(Tebil::Cus::defaultEqValue(8)), CusConCtlType::EqParametric));
    EXPECT_EQ(scalar(QStringLiteral("SELECT value FROM cuscon_ctl_dab WHERE id=%1").arg(eq->id())).toString(), eight);
}

TEST_F(DabCusConTest, UnreadableValuesFailValidationAndReadAsInvalid)
{
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *gain = cusCon->addCtl(CusConCtlType::Gain, QStringLiteral("G"), QPoint());
    cusCon->addCtl(CusConCtlType::Mute, QStringLiteral("M"), QPoint());
    EXPECT_TRUE(controls->validateAll());
    // Writes text that does not parse straight into the table, then reloads the model so that the
    // control sees it.
    exec(QStringLiteral("UPDATE cuscon_ctl_dab SET value='not json' WHERE id=?"), {gain->id()});
    controls->loadAll();
    gain = controls->controlAt(controls->rowOfId(gain->id()));
    EXPECT_FALSE(controls->validateAll());
    ZuvTest::LogCapture log;
    // Reading does not throw or fall back to a default: it returns an invalid QVariant and logs a
    // critical message.
    EXPECT_FALSE(gain->ctlValue().isValid());
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("error parsing value of cusconctl Gain")));
    const Tebik::CusConValues values = cusCon->values();
    // The broken control keeps its place with an invalid value. Dropping it would shift the
    // entries after it, as values are matched to controls by position.
    ASSERT_EQ(values.ctlValues.size(), 2);
    EXPECT_FALSE(values.ctlValues.first().value.isValid()) << "building goes on";
}

TEST_F(DabCusConTest, RemovedDevicesTakeTheirConnectionsAlong)
{
    Tebil::Amplifier2Object *gone = addAmplifier(QStringLiteral("Gone"), 0);
    Tebil::Amplifier2Object *kept = addAmplifier(QStringLiteral("Kept"), 0);
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("E"), QPoint());
    eq->addConnection(gone, 0);
    eq->addConnection(kept, 1);
    manager->flushChanges();
    // Set after the connections are written, since adding them clears the identifier. Without this
    // the check for an empty identifier below would prove nothing.
    cusCon->setValue(QStringLiteral("ccid"), QByteArray("installed"));
    manager->flushChanges();
    QSignalSpy changed(eq, &DabCusConCtlObject::connectionsChanged);
    // Removing the device also updates the control in memory: it signals once, keeps the other
    // connection and clears the identifier. No flush follows before the table is read.
    gone->remove();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(eq->connections(), (QList<Tebil::DabCusConConn>{{kept, 1}}));
    EXPECT_TRUE(cusCon->cusConId().isEmpty());
    EXPECT_EQ(storedConnections(eq->id()).size(), 1) << "the foreign key cascade deleted the row";
}

TEST_F(DabCusConTest, ConnectionsToDeviceObjectsGoneBeforeTheWriteAreDropped)
{
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("E"), QPoint());
    // Writes the control and its controller first, so that the connection added next is the only
    // edit still waiting.
    manager->flushChanges();
    // The unwritten edit names a device object that is replaced before it reaches the file.
    eq->addConnection(amp, 0);
    // Reloading replaces the device objects, although the amplifier's row is still in the table.
    // The amplifier pointer must not be used from here on.
    devices->loadAll();
    ZuvTest::LogCapture log;
    manager->flushChanges();
    EXPECT_TRUE(storedConnections(eq->id()).isEmpty());
    EXPECT_TRUE(eq->connections().isEmpty());
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("to a device that no longer exists")));
    // A further edit shows that the dropped connection does not stay pending and block the next
    // flush.
    cusCon->setValue(QStringLiteral("display_name"), QStringLiteral("Later"));
    manager->flushChanges();
    EXPECT_EQ(scalar(QStringLiteral("SELECT display_name FROM cuscon_dab WHERE id=%1").arg(cusCon->id())).toString(),
              QStringLiteral("Later"))
        << "later saves go through";
}

TEST_F(DabCusConTest, AnotherPhysicalDeviceMappedClearsTheIdentifier)
{
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    Tebil::Amplifier2Object *other = addAmplifier(QStringLiteral("Other"), 0);
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    // Connects before the identifier is set, because both adding the control and connecting it
    // clear the identifier.
    cusCon->addCtl(CusConCtlType::Gain, QStringLiteral("G"), QPoint())->addConnection(amp, 0);
    cusCon->setValue(QStringLiteral("ccid"), QByteArray("installed"));
    // No control is connected to this amplifier, so mapping it to another physical device leaves
    // the identifier alone. The same edit on the connected one clears it.
    other->setValue(QStringLiteral("dsp.unique_id"), 99);
    EXPECT_EQ(cusCon->cusConId(), QByteArray("installed"));
    amp->setValue(QStringLiteral("dsp.unique_id"), 77);
    EXPECT_TRUE(cusCon->cusConId().isEmpty());
}

TEST_F(DabCusConTest, DeletingControlsAndControllers)
{
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    Tebil::Amplifier2Object *amp = addAmplifier(QStringLiteral("Amp"), 0);
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("E"), QPoint());
    eq->addConnection(amp, 0);
    manager->flushChanges();
    cusCon->setValue(QStringLiteral("ccid"), QByteArray("installed"));
    // The ids are kept because the objects are looked up again after the refused removal, and
    // because the rows are checked after their objects are gone.
    const int cusConId = cusCon->id();
    const int eqId = eq->id();

    // The foreign key holds the controller while it has controls.
    cusCon->remove();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cuscon_dab WHERE id=%1").arg(cusConId)).toInt(), 1);
    // The controller is still in the table, so it and its control must both be found again through
    // the models.
    cusCon = cusCons->cusConAt(cusCons->rowOfId(cusConId));
    ASSERT_TRUE(cusCon);
    eq = controls->controlAt(controls->rowOfId(eqId));
    ASSERT_TRUE(eq);
    // Taking away the last control clears the identifier, removes the stored connections and lets
    // the controller itself be deleted afterwards.
    eq->remove();
    EXPECT_TRUE(cusCon->cusConId().isEmpty());
    EXPECT_TRUE(storedConnections(eqId).isEmpty());
    EXPECT_TRUE(cusCon->ctls().isEmpty());
    cusCon->remove();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cuscon_dab")).toInt(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// What the mapping of scenario amplifiers to physical devices builds.

TEST_F(DabCusConTest, DefinitionsAssignAnIdentifierOnceAndMapConnectionsToUniqueIds)
{
    // One amplifier has a unique id and the other has 0, meaning no physical device. Only
    // connections to the first can appear in a definition.
    Tebil::Amplifier2Object *mapped = addAmplifier(QStringLiteral("Mapped"), 4711);
    Tebil::Amplifier2Object *unmapped = addAmplifier(QStringLiteral("Unmapped"), 0);
    // The empty array stores NULL, so definition() has to assign an identifier.
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"), QByteArray());
    DabCusConCtlObject *eq = cusCon->addCtl(CusConCtlType::EqParametric, QStringLiteral("Tone"), QPoint());
    eq->setNBands(3);
    eq->addConnection(mapped, 3);
    eq->addConnection(unmapped, 1);
    DabCusConCtlObject *gain = cusCon->addCtl(CusConCtlType::Gain, QStringLiteral("Level"), QPoint());
    gain->addConnection(unmapped, 0);

    QSignalSpy idChanges(cusCon, &DabCusConObject::cusConIdChanged);
    ZuvTest::LogCapture log;
    // Building the definition changes the controller: the new identifier is set on the object with
    // one signal and reaches the table with the next flush.
    const auto definition = cusCon->definition();
    ASSERT_EQ(idChanges.count(), 1);
    const QByteArray id = QByteArray::fromStdString(definition->cusConId);
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(cusCon->cusConId(), id);
    manager->flushChanges();
    EXPECT_EQ(storedCcid(cusCon), id);
    EXPECT_EQ(definition->displayName, std::string("Main"));
    // addCusCon() stores '#ff0000' as the colour, which equals Qt::red.
    EXPECT_EQ(definition->displayColour, QColor(Qt::red));
    ASSERT_EQ(definition->controls.size(), 2u);
    const Tebik::CusConCtlDefinition &tone = definition->controls.at(0);
    EXPECT_EQ(tone.name, std::string("Tone"));
    EXPECT_EQ(tone.type, CusConCtlType::EqParametric);
    // The equaliser had two connections, and the one to the unmapped amplifier is left out.
    ASSERT_EQ(tone.connections.size(), 1u);
    EXPECT_EQ(tone.connections.at(0).deviceUniqueId, 4711u);
    EXPECT_EQ(tone.connections.at(0).address, Tebik::TIAddr::fromString(QStringLiteral("/device[0]/input[3]")));
    EXPECT_EQ(tone.defaultValueEq.nBands(), 3);
    // A control that loses its only connection stays in the definition with an empty list.
    EXPECT_TRUE(definition->controls.at(1).connections.empty());
    // One warning per skipped connection: one from "Tone" and one from "Level".
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Ignoring connection to unassigned device \"Unmapped\" in ctl")), 2);

    // The identifier is set by now, so a second call reuses it and sends no further signal.
    const auto again = cusCon->definition();
    EXPECT_EQ(again->cusConId, definition->cusConId);
    EXPECT_EQ(idChanges.count(), 1);
}

TEST_F(DabCusConTest, ValuesFollowTheControlsWithBothBypassFlags)
{
    DabCusConObject *cusCon = addCusCon(QStringLiteral("Main"));
    DabCusConCtlObject *delay = cusCon->addCtl(CusConCtlType::Delay, QStringLiteral("D"), QPoint());
    DabCusConCtlObject *gain = cusCon->addCtl(CusConCtlType::Gain, QStringLiteral("G"), QPoint());
    // Delay, control bypass and controller bypass are set on different objects, so a mix-up
    // between them would show in the values.
    delay->setCtlValue(25);
    gain->setIsBypass(true);
    cusCon->setValue(QStringLiteral("is_bypass"), 1);
    const Tebik::CusConValues values = cusCon->values();
    EXPECT_TRUE(values.isBypass);
    ASSERT_EQ(values.ctlValues.size(), 2);
    EXPECT_EQ(values.ctlValues.at(0).type, CusConCtlType::Delay);
    EXPECT_EQ(values.ctlValues.at(0).value.toInt(), 25);
    // The flags are not merged: the delay reports its own false even though the whole controller
    // is bypassed.
    EXPECT_FALSE(values.ctlValues.at(0).isBypass);
    EXPECT_EQ(values.ctlValues.at(1).type, CusConCtlType::Gain);
    EXPECT_TRUE(values.ctlValues.at(1).isBypass);
}

TEST_F(DabCusConTest, ControllersUsingADevice)
{
    Tebil::Amplifier2Object *shared = addAmplifier(QStringLiteral("Shared"), 0);
    Tebil::Amplifier2Object *unused = addAmplifier(QStringLiteral("Unused"), 0);
    DabCusConObject *first = addCusCon(QStringLiteral("First"));
    DabCusConObject *second = addCusCon(QStringLiteral("Second"));
    first->addCtl(CusConCtlType::Gain, QStringLiteral("G"), QPoint())->addConnection(shared, 0);
    second->addCtl(CusConCtlType::Mute, QStringLiteral("M"), QPoint())->addConnection(shared, 1);
    // Adding the controls cleared the identifiers given at creation. Calling definition() assigns
    // new ones, which the lookup by device returns.
    const QByteArray firstId = QByteArray::fromStdString(first->definition()->cusConId);
    const QByteArray secondId = QByteArray::fromStdString(second->definition()->cusConId);
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(cusCons->cusConIdsUsingDevice(shared), (QSet<QByteArray>{firstId, secondId}));
    EXPECT_TRUE(cusCons->cusConIdsUsingDevice(unused).isEmpty());
    // Only the connected amplifier is listed; the second one in the scenario is not.
    EXPECT_EQ(first->devices(), QSet<Tebil::DeviceObject *>{shared});
}

// The function is static, so this test needs neither the fixture nor a database.
TEST(DabCusConColumns, OnlyBypassAndValueAreValueColumns)
{
    for (const char *column : {"id", "cuscon_id", "name", "type", "is_bypass", "default_value", "dab_x", "dab_y",
                               "value", "dab_ui_data"}) {
        // QByteArray compares the text, whereas comparing the two char pointers would compare
        // addresses. "dab_ui_data" is expected to be false here although changing it leaves the
        // identifier alone, so the two rules are not the same.
        const bool expected = QByteArray(column) == "is_bypass" || QByteArray(column) == "value";
        EXPECT_EQ(DabCusConCtlObject::isValueColumn(QString::fromLatin1(column)), expected) << column;
    }
}

} // namespace
