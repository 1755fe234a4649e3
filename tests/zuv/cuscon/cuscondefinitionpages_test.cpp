// The EQ and level-meter pages of the creator: the band count, the reset
// warning, the connections and the one channel of a meter.
#include "zuv/cuscon/cuscondefinitionwidgeteq.h"
#include "zuv/cuscon/cuscondefinitionwidgetmeter.h"

#include "connectorpagesfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace ConnectorTest;

namespace {

// --- the EQ page

TEST_F(ConnectorPages, TheEqPageShowsTheBandCountWithoutWritingItAndWritesTheUsersCount)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    addControl(CusConCtlType::Gain, {in(AmpA, 0)});
    // The gain control shares the model, so eqRow has to pick out the right control both in the
    // model and in the preview's definition.
    const int eqRow = addControl(CusConCtlType::EqParametric, {in(AmpA, 1)}, 8);
    // Locals are destroyed in reverse order, so the preview outlives the page that receives its
    // address.
    Tebil::Cus::VirtualCusCon cusCon(&model);
    CusConDefinitionWidgetEq page;
    page.setDefinitionModel(&model, &cusCon, model.deviceSelection());
    // A child widget reports isVisible() as true only while its window is shown. Without this call
    // the check for a hidden warning would pass for the wrong reason and the later check for a
    // visible one would fail.
    page.show();
    QSpinBox *bands = page.findChild<QSpinBox *>(QStringLiteral("nBandsBox"));
    QLabel *warning = page.findChild<QLabel *>(QStringLiteral("resetValueWarning"));
    EXPECT_EQ(bands->minimum(), 1);
    EXPECT_EQ(bands->maximum(), 20);

    // The spy starts before setControl, so a write-back caused by loading 8 into the spin box
    // would be counted.
    QSignalSpy nEqs(&model, &DefinitionModel::nEqsChanged);
    page.setControl(eqRow);
    EXPECT_EQ(bands->value(), 8);
    EXPECT_EQ(nEqs.count(), 0);
    // This compares pointers: the page must expose the model's own connection model for the row,
    // not a copy.
    EXPECT_EQ(page.connectionModel(), model.connectionModel(eqRow));
    EXPECT_FALSE(warning->isVisible());

    // A value set in the preview brings the warning up.
    auto louderBands = std::make_shared<Tebik::CusConEqValue::Bands>(
        *cusCon.definition().controls.at(size_t(eqRow)).defaultValueEq.bands());
    // The bands were copied first, so the definition's default keeps its gain and the preview
    // value differs from it in one band.
    louderBands->at(0).first.gain = 3.0;
    const Tebik::CusConEqValue louder(louderBands);
    cusCon.setValue(eqRow, QVariant::fromValue(louder));
    EXPECT_TRUE(warning->isVisible());

    // The user's count goes to the model, whose default EQ gets that many bands; the value is reset.
    bands->setValue(5);
    // The count still includes the loading of the control, so exactly one signal means that the
    // change from 8 to 5 is the sole write so far.
    ASSERT_EQ(nEqs.count(), 1);
    EXPECT_EQ(model.index(eqRow, 0).data(DefinitionModel::NBandsRole).toInt(), 5);
    EXPECT_FALSE(warning->isVisible());
    // QSpinBox clamps to its maximum, so 25 ends up as 20.
    bands->setValue(25);
    EXPECT_EQ(bands->value(), 20);
}

TEST_F(ConnectorPages, TheEqPageConnectsChannelsUpTo250)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    const struct
    {
        int connected;
        bool enabled;
    } cases[] = {{248, true}, {249, false}};
    // Add All would append both available inputs: 248 + 2 = 250 just fits, while 249 + 2 = 251 is
    // one too many and disables the button.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connected);
        // Repeats of inputs 0 and 1 leave the two inactive inputs available.
        QList<CusConConnection> connected;
        for (int i = 0; i < c.connected; ++i)
            connected.append(in(AmpA, i % 2));
        const int row = addControl(CusConCtlType::EqParametric, connected, 1);
        Tebil::Cus::VirtualCusCon cusCon(&model);
        CusConDefinitionWidgetEq page;
        page.setDefinitionModel(&model, &cusCon, model.deviceSelection());
        page.findChild<QCheckBox *>(QStringLiteral("showInactiveBox"))->setChecked(true);
        page.setControl(row);
        // The limit cases hold only if exactly two rows are waiting to be added, so another count
        // ends the test here.
        ASSERT_EQ(available(page)->rowCount(), 2);
        EXPECT_EQ(button(page, "addAllButton")->isEnabled(), c.enabled);
        EXPECT_TRUE(button(page, "removeAllButton")->isEnabled());
    }

    // Add All, the Add cell, Remove All and the replace request work as on the channel connector.
    const int row = addControl(CusConCtlType::EqParametric, {in(AmpA, 0)}, 3);
    Tebil::Cus::VirtualCusCon cusCon(&model);
    CusConDefinitionWidgetEq page;
    page.setDefinitionModel(&model, &cusCon, model.deviceSelection());
    page.setControl(row);
    ConnectionModel *connections = model.connectionModel(row);
    // Input 0 is connected already, so the first available row is input 1. Triggering the action
    // held in its cell appends that input after input 0.
    available(page)->index(0, 3).data(Tebik::Action).value<QAction *>()->trigger();
    EXPECT_EQ(connectionsOf(connections), QList<CusConConnection>({in(AmpA, 0), in(AmpA, 1)}));
    QTest::mouseClick(button(page, "removeAllButton"), Qt::LeftButton);
    EXPECT_EQ(connections->rowCount(), 0);
    // Starting from an empty list, this also shows that Remove All made input 0 available again,
    // ahead of input 1.
    QTest::mouseClick(button(page, "addAllButton"), Qt::LeftButton);
    EXPECT_EQ(connectionsOf(connections), QList<CusConConnection>({in(AmpA, 0), in(AmpA, 1)}));

    // The page gets a size and is shown so that the table cells are laid out for the right clicks
    // below.
    page.resize(800, 400);
    page.show();
    QSignalSpy requested(&page, &CusConDefinitionWidgetEq::replaceDeviceRequested);
    QTableView *conns = table(page, "connsTable");
    // Column 1 offers no menu; the replace request belongs to column 0, and its signal carries the
    // device of the clicked row.
    EXPECT_EQ(rightClick(conns, conns->model()->index(0, 1)), nullptr);
    QMenu *menu = rightClick(conns, conns->model()->index(0, 0));
    ASSERT_NE(menu, nullptr);
    menu->actions().at(0)->trigger();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).value<uint32_t>(), AmpA);
    // Triggering an action from code does not close its menu, so the test closes it.
    menu->close();
}

// --- the level-meter page

TEST_F(ConnectorPages, AMeterWithoutConnectionGetsTheDefaultOneAndExtraRowsAreLogged)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    const int empty = addControl(CusConCtlType::LevelMeter);
    // Input 1 comes before input 0 so that taking the first row can be told apart from taking the
    // lowest channel.
    const int two = addControl(CusConCtlType::LevelMeter, {in(AmpA, 1), in(AmpA, 0)});
    CusConDefinitionWidgetMeter page;
    QComboBox *devices = page.findChild<QComboBox *>(QStringLiteral("deviceSelector"));
    QComboBox *channels = page.findChild<QComboBox *>(QStringLiteral("channelSelector"));

    page.setConnectionModel(model.connectionModel(empty));
    // The default connection is written into the model itself, with device 0 and input 0, even
    // though Amp A exists.
    EXPECT_EQ(connectionsOf(model.connectionModel(empty)), QList<CusConConnection>({{0u, inputAddr(0)}}));
    EXPECT_EQ(devices->model(), model.deviceSelection());

    // The capture begins after the empty meter was set, so the messages checked below belong to
    // the meter with two connections.
    ZuvTest::LogCapture log;
    page.setConnectionModel(model.connectionModel(two));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Tebik::LevelMeter model has 2 connections")));
    // The extra row is reported but not removed; the selectors show the first row, Amp A with
    // input 1.
    EXPECT_EQ(model.connectionModel(two)->rowCount(), 2);
    EXPECT_EQ(devices->currentData().toUInt(), AmpA);
    EXPECT_EQ(channels->currentData().value<Tebik::TIAddr>(), inputAddr(1));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Updating channel selection to:")));
}

TEST_F(ConnectorPages, ChoosingADeviceKeepsTheChannelItHasOrTakesItsFirst)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    addAmp(AmpB, QStringLiteral("Amp B"));
    // Starting on input 1 keeps the two outcomes apart: a kept channel stays 1, while a fallback
    // to the first channel would give 0.
    const int row = addControl(CusConCtlType::LevelMeter, {in(AmpA, 1)});
    ConnectionModel *connections = model.connectionModel(row);
    CusConDefinitionWidgetMeter page;
    page.setConnectionModel(connections);
    QComboBox *devices = page.findChild<QComboBox *>(QStringLiteral("deviceSelector"));
    QComboBox *channels = page.findChild<QComboBox *>(QStringLiteral("channelSelector"));
    ASSERT_GE(channels->count(), 2);
    EXPECT_EQ(channels->currentData().value<Tebik::TIAddr>(), inputAddr(1));

    // Amplifier B has input 1 too: the channel stays.
    devices->setCurrentIndex(devices->findData(AmpB));
    EXPECT_EQ(connectionsOf(connections), QList<CusConConnection>({in(AmpB, 1)}));
    EXPECT_EQ(channels->currentData().value<Tebik::TIAddr>(), inputAddr(1));

    // A user's channel goes to the model.
    channels->setCurrentIndex(channels->findData(QVariant::fromValue(inputAddr(0))));
    EXPECT_EQ(connectionsOf(connections), QList<CusConConnection>({in(AmpB, 0)}));

    // A channel amplifier A does not list gives way to its first listed channel.
    connections->setData(connections->index(0, ConnectionModel::AddressColumn), QVariant::fromValue(inputAddr(7)));
    // The model holds Amp B with input 7 at this point. Choosing Amp A finds no input 7 in its
    // list, so both device and channel change and the row becomes Amp A with input 0.
    devices->setCurrentIndex(devices->findData(AmpA));
    EXPECT_EQ(connectionsOf(connections), QList<CusConConnection>({in(AmpA, 0)}));
    EXPECT_EQ(channels->currentData().value<Tebik::TIAddr>(), inputAddr(0));

    // A change in the model shows on the page.
    connections->setData(connections->index(0, 0), AmpB, Qt::EditRole);
    // The edit went to the device column of the model, so the selector can show Amp B only by
    // following the model's change.
    EXPECT_EQ(devices->currentData().toUInt(), AmpB);
}

} // namespace
