/*
 * Drives the custom routing dialog through its own widgets and checks that its rows, its verdict
 * on the routing and its JSON agree. Each dialog is built from a device type and a routing, which
 * either names a bridging mode or lists its routes; the table of checks then edits every row
 * through the combo box and phase button. The static check and its message lines are compared with
 * the label and OK button of the same dialog, so rule and display are tested together.
 */
#include "zuv/designer/customroutingmodedialog.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/util/htmllist.h"

#include "testutil.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The source is the item data of a row's combo box, not its index: 0 reads "Out 1" and -1 reads
// "Off".
struct Route
{
    int source;
    bool inverted;
};

// The position in the list is the hardware output: {{0, false}, {-1, false}, {1, true}} gives
// output 0 source 0, leaves output 1 unused and gives output 2 source 1 inverted.
Tebik::AmplifierRouting custom(std::initializer_list<Route> routes)
{
    Tebik::AmplifierRouting routing;
    routing.bridgingMode = 4;
    for (const Route &r : routes)
        routing.routes.append(Tebik::HardwareOutputRoute{r.source, r.inverted});
    return routing;
}

// Leaves the routes empty, so the rows must follow from the number and the device type.
Tebik::AmplifierRouting mode(int bridgingMode)
{
    Tebik::AmplifierRouting routing;
    routing.bridgingMode = bridgingMode;
    return routing;
}

//! Chooses the source on a row's box and sets its phase button as a user would.
void setRow(CustomRoutingModeDialog &dialog, int hardwareOutput, const Route &route)
{
    const auto row = dialog.rowWidgets(hardwareOutput);
    // An output without a row yields null widgets. The fatal assertion leaves only this helper;
    // the calling test runs on.
    ASSERT_TRUE(row.first && row.second) << hardwareOutput;
    // Looked up by data because "Off" (-1) sits at index 0. For a source the box lacks, findData()
    // returns -1, which clears the selection.
    row.first->setCurrentIndex(row.first->findData(route.source));
    // A click toggles, so it is sent only when the state differs.
    if (row.second->isChecked() != route.inverted)
        QTest::mouseClick(row.second, Qt::LeftButton);
}

} // namespace

TEST(CustomRoutingModeDialog, RowsStartFromTheRoutingOfTheBridgingMode)
{
    // Mode 1 of a four-channel amplifier bridges its first two channels.
    CustomRoutingModeDialog bridged(136, mode(1));
    EXPECT_EQ(bridged.windowTitle(), QStringLiteral("Custom Routing..."));
    ASSERT_EQ(bridged.rows(), (QList<int>{0, 1, 2, 3}));
    // Outputs 0 and 1 carry source 0 in opposite phase, which makes the bridge; the remaining
    // outputs continue with sources 1 and 2.
    const QList<Route> expected{{0, false}, {0, true}, {1, false}, {2, false}};
    for (int h = 0; h < 4; ++h) {
        const auto row = bridged.rowWidgets(h);
        EXPECT_EQ(row.first->currentData().toInt(), expected.at(h).source) << h;
        EXPECT_EQ(row.second->isChecked(), expected.at(h).inverted) << h;
        EXPECT_TRUE(row.second->isCheckable());
        EXPECT_TRUE(row.second->text().isEmpty());
        EXPECT_FALSE(row.second->icon().isNull());
    }
    EXPECT_EQ(CustomRoutingModeDialog::routingMessage(
                  CustomRoutingModeDialog::checkRouting(136, bridged.routing())),
              QStringList{QStringLiteral("HWOut 1+2 are bridged")});
    EXPECT_TRUE(bridged.okButton()->isEnabled());

    // An unused channel gets no row; the sources offered follow the row count.
    CustomRoutingModeDialog gap(142, mode(0));
    EXPECT_EQ(gap.rows(), (QList<int>{0, 1, 3}));
    EXPECT_FALSE(gap.rowWidgets(2).first);
    QComboBox *box = gap.rowWidgets(3).first;
    QStringList texts;
    QList<int> data;
    for (int i = 0; i < box->count(); ++i) {
        texts.append(box->itemText(i));
        data.append(box->itemData(i).toInt());
    }
    EXPECT_EQ(texts, (QStringList{"Off", "Out 1", "Out 2", "Out 3"}));
    EXPECT_EQ(data, (QList<int>{-1, 0, 1, 2}));
    // Hardware output 3 is the third row and starts on source 2: sources are counted without the
    // gap.
    EXPECT_EQ(box->currentData().toInt(), 2);
}

TEST(CustomRoutingModeDialog, ChecksFollowTheDeviceTypesBridgesAndChannels)
{
    // 136 bridges 1+2 and 3+4 and has four equal channels; 143 bridges only
    // 3+4 and its first two channels differ.
    ASSERT_TRUE(Tebik::AmplifierCharacteristic::supportsChannelGroup(136, {0, 1}));
    // The expected lines below rest on these four facts, so a failed one ends the test before any
    // case runs.
    ASSERT_FALSE(Tebik::AmplifierCharacteristic::supportsChannelGroup(143, {0, 1}));
    ASSERT_TRUE(Tebik::AmplifierCharacteristic::haveEqualChannels(136, {0, 1, 2}));
    ASSERT_FALSE(Tebik::AmplifierCharacteristic::haveEqualChannels(143, {0, 1, 2}));

    const Route off{-1, false};
    struct Case
    {
        const char *what;
        int deviceType;
        QList<Route> routes;
        QStringList lines;
    };
    // The same source in opposite phase counts as a bridge, in equal phase as a shared signal. In
    // the bridge of three, source 1 is also skipped, yet the order error is not listed beside it.
    const QList<Case> cases{
        {"one output", 136, {{0, false}, off, off, off}, {}},
        {"second output alone", 136, {{1, false}, off, off, off}, {"Outs must be used in order"}},
        {"all off", 136, {off, off, off, off}, {"At least one output must be routed"}},
        {"supported bridge", 136, {{0, false}, {0, true}, off, off}, {"HWOut 1+2 are bridged"}},
        {"unsupported bridge", 143, {{0, false}, {0, true}, off, off}, {"Unsupported bridging combination"}},
        {"bridge of three wins over everything", 136, {{0, false}, {0, true}, {0, false}, {2, false}},
         {"Bridging >2 HWOuts is not supported!"}},
        {"shared signal", 136, {{0, false}, {0, false}, {0, false}, off},
         {"HWOut 1,2,3 use the same signal (single ended)"}},
        {"unequal channels", 143, {{0, false}, {0, false}, {0, false}, off}, {"Unsupported channel combination"}},
        {"bridge and shared signal", 136, {{0, true}, {0, false}, {1, true}, {1, true}},
         {"HWOut 1+2 are bridged", "HWOut 3,4 use the same signal (single ended)"}},
        {"errors in their order", 143, {{1, false}, {1, true}, off, off},
         {"Outs must be used in order", "Unsupported bridging combination"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CustomRoutingModeDialog dialog(c.deviceType, mode(0));
        // Every case sets outputs 0 to 3, so each of them needs a row.
        ASSERT_EQ(dialog.rows().size(), 4);
        for (int h = 0; h < 4; ++h)
            setRow(dialog, h, c.routes.at(h));
        const bool error = CustomRoutingModeDialog::checkRouting(c.deviceType, dialog.routing()).hasError();
        EXPECT_EQ(CustomRoutingModeDialog::routingMessage(
                      CustomRoutingModeDialog::checkRouting(c.deviceType, dialog.routing())),
                  c.lines);
        EXPECT_EQ(dialog.messageLabel()->text(), Tebik::htmlList(c.lines));
        EXPECT_EQ(dialog.okButton()->isEnabled(), !error);
        EXPECT_EQ(dialog.messageLabel()->property("isWarning").toBool(), error);
        // Only the errors decide; a bridge or a shared signal is no warning.
        EXPECT_EQ(error, c.lines.size() > 0 && !c.lines.first().startsWith(QLatin1String("HWOut")));
    }
}

TEST(CustomRoutingModeDialog, JsonFillsHardwareOutputsWithoutRow)
{
    CustomRoutingModeDialog dialog(136, custom({{0, false}, {-1, false}, {1, true}}));
    ASSERT_EQ(dialog.rows(), (QList<int>{0, 2}));
    // Queued before exec(), which blocks until the dialog closes. A click on a disabled button
    // does nothing, so the routing must be free of errors.
    QTimer::singleShot(0, dialog.okButton(), &QPushButton::click);
    ASSERT_EQ(dialog.exec(), int(QDialog::Accepted));
    // Entries stand at their hardware output's index, so output 1 keeps its place as source -1
    // although it has no row.
    const QJsonArray json = dialog.routingJson();
    ASSERT_EQ(json.size(), 3);
    const auto object = [](int source, bool inverted) {
        return QJsonObject{{QStringLiteral("source"), source}, {QStringLiteral("phase_invert"), inverted}};
    };
    EXPECT_EQ(json.at(0).toObject(), object(0, false));
    EXPECT_EQ(json.at(1).toObject(), object(-1, false));
    EXPECT_EQ(json.at(2).toObject(), object(1, true));
    EXPECT_EQ(json.at(1).toObject().value(QStringLiteral("source")).type(), QJsonValue::Double);
}

TEST(CustomRoutingModeDialog, WithoutRoutedOutputsOnlyCancelLeaves)
{
    // A mode the device type lacks routes nothing: no rows, and OK stays off.
    CustomRoutingModeDialog dialog(136, custom({}));
    EXPECT_TRUE(dialog.rows().isEmpty());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.messageLabel()->text(),
              Tebik::htmlList({QStringLiteral("At least one output must be routed")}));
    EXPECT_TRUE(dialog.routingJson().isEmpty());
    // Rejects the dialog itself, as the disabled OK button could not end exec().
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
}
