// The per-device input routing editor over a working scenario with the
// virtual matrix, a second-generation amplifier and a line array of three
// boxes: a row per routed input in port order, the enabled state of combos
// and buttons, moving a source, continuing a routing down the rows, what
// rebuilds the rows, and the editor as the device editor's routing page.

#include "dadroutingscenario.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/routing/deviceinputroutingeditor.h"
#include "zuv/dadui/routing/deviceinputroutingpane.h"

#include "tebil/db/persistence/scenariodbcontext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolBox>

using Zuv::Dad::DeviceInputRoutingEditor;

namespace {

class InputRoutingTest : public DadRoutingScenario::World
{
protected:
    void SetUp() override
    {
        DadRoutingScenario::World::SetUp();
        line = addLine();
        ASSERT_TRUE(line);
        ports = line->inPortIds();
        ASSERT_EQ(ports.size(), 3);
        editor.setScenario(manager.get());
    }

    Tebil::RoutingObject *routeOfRow(int row) { return routing->routeTo(line, ports.at(row)); }

    //! The sources of the line's inputs as "device id/port id".
    QStringList sources()
    {
        QStringList list;
        for (const QString &port : qAsConst(ports))
            list << sourceOf(line, port);
        return list;
    }

    void setSource(int row, Tebil::DeviceObject *device, const QString &port)
    {
        Tebil::RoutingObject *route = routeOfRow(row);
        ASSERT_TRUE(route);
        route->setValue(QStringLiteral("out_device_id"), device->id());
        route->setValue(QStringLiteral("out_port_id"), port);
    }

    QString source(Tebil::DeviceObject *device, const QString &port) const
    {
        return QStringLiteral("%1/%2").arg(device->id()).arg(port);
    }

    Tebil::LoudspeakerSystemObject *line = nullptr;
    QStringList ports;
    DeviceInputRoutingEditor editor;
};

TEST_F(InputRoutingTest, OneRowPerRoutedInputInPortOrder)
{
    editor.setDevice(line);
    ASSERT_EQ(editor.lineCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(editor.inputLabel(row)->text(), Tebil::portLabel(ports.at(row), line)) << row;
        EXPECT_EQ(editor.sourceDeviceBox(row)->currentText(), matrix->name()) << row;
        EXPECT_EQ(editor.sourcePortBox(row)->currentData().toString(), QStringLiteral("vm.direct")) << row;
        EXPECT_EQ(editor.sourcePortBox(row)->currentText(), Tebil::portLabel(QStringLiteral("vm.direct"), matrix));
    }

    // An unrouted input is logged and left out.
    ZuvTest::LogCapture log;
    int routingRow = 0;
    while (routingRow < routing->rowCount() && routing->routeAt(routingRow) != routeOfRow(1))
        ++routingRow;
    ASSERT_LT(routingRow, routing->rowCount());
    routing->removeRows(routingRow, 1);
    ASSERT_EQ(editor.lineCount(), 2);
    EXPECT_EQ(editor.inputLabel(0)->text(), Tebil::portLabel(ports.at(0), line));
    EXPECT_EQ(editor.inputLabel(1)->text(), Tebil::portLabel(ports.at(2), line));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("resetInputLines: no route for \"%1\" on \"Line\"")
                                               .arg(ports.at(1))))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    editor.setDevice(nullptr);
    EXPECT_EQ(editor.lineCount(), 0);
}

TEST_F(InputRoutingTest, CombosAndButtonsAreEnabledOnlyWithAChoice)
{
    // The matrix is the only device that can feed a box, with one output.
    editor.setDevice(line);
    ASSERT_EQ(editor.lineCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(editor.sourceDeviceBox(row)->isEnabled()) << row;
        EXPECT_FALSE(editor.sourcePortBox(row)->isEnabled()) << row;
        ASSERT_TRUE(editor.propagateButton(row)) << row;
    }
    EXPECT_TRUE(editor.propagateButton(2)->isHidden());
    EXPECT_FALSE(editor.propagateButton(0)->isHidden());
    EXPECT_FALSE(editor.propagateButton(0)->isEnabled());
    EXPECT_EQ(editor.propagateButton(0)->width(), 28);

    // An amplifier is a second source with several outputs.
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    ASSERT_GE(amp->outPortIds().size(), 2);
    ASSERT_EQ(editor.lineCount(), 3);
    EXPECT_EQ(editor.sourceDeviceBox(0)->count(), 2);
    EXPECT_TRUE(editor.sourceDeviceBox(0)->isEnabled());
    EXPECT_FALSE(editor.sourcePortBox(0)->isEnabled());
    EXPECT_TRUE(editor.propagateButton(0)->isEnabled());
    EXPECT_TRUE(editor.propagateButton(1)->isEnabled());
    EXPECT_TRUE(editor.propagateButton(2)->isHidden());

    // Choosing the amplifier moves the route to its first output and offers all of them.
    QComboBox *devices = editor.sourceDeviceBox(1);
    devices->setCurrentIndex(devices->findText(QStringLiteral("Amp")));
    EXPECT_EQ(sourceOf(line, ports.at(1)), source(amp, amp->outPortIds().first()));
    QComboBox *outputs = editor.sourcePortBox(1);
    EXPECT_TRUE(outputs->isEnabled());
    ASSERT_EQ(outputs->count(), amp->outPortIds().size());
    for (int i = 0; i < outputs->count(); ++i) {
        EXPECT_EQ(outputs->itemData(i).toString(), amp->outPortIds().at(i));
        EXPECT_EQ(outputs->itemText(i), Tebil::portLabel(amp->outPortIds().at(i), amp));
    }
    EXPECT_EQ(outputs->currentIndex(), 0);
    outputs->setCurrentIndex(1);
    EXPECT_EQ(sourceOf(line, ports.at(1)), source(amp, amp->outPortIds().at(1)));

    // A change of the route from elsewhere reaches the row.
    setSource(1, matrix, QStringLiteral("vm.direct"));
    EXPECT_EQ(editor.sourceDeviceBox(1)->currentText(), matrix->name());
    EXPECT_EQ(editor.sourcePortBox(1)->count(), 1);
    EXPECT_FALSE(editor.sourcePortBox(1)->isEnabled());
}

TEST_F(InputRoutingTest, AGreyedBoxOrButtonSaysWhyAndAnActiveButtonWhatItDoes)
{
    // With the matrix alone every box and button is greyed: each tooltip gives the reason.
    editor.setDevice(line);
    ASSERT_EQ(editor.lineCount(), 3);
    const QString onlyMatrix =
        QStringLiteral("%1 is the only device in the scenario with an output for this input.").arg(matrix->name());
    const QString oneOutput = QStringLiteral("%1 has no other output for this input.").arg(matrix->name());
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(editor.sourceDeviceBox(row)->toolTip(), onlyMatrix) << row;
        EXPECT_EQ(editor.sourcePortBox(row)->toolTip(), oneOutput) << row;
    }
    EXPECT_EQ(editor.propagateButton(0)->toolTip(),
              QStringLiteral("The input below has no other source to route it from."));

    // An amplifier gives a choice: what can be chosen needs no excuse, and the button says what it does.
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    EXPECT_EQ(editor.sourceDeviceBox(0)->toolTip(), QString());
    EXPECT_EQ(editor.sourcePortBox(0)->toolTip(), oneOutput);
    EXPECT_EQ(editor.propagateButton(0)->toolTip(), QStringLiteral("Continue this row's routing over the inputs below."));
    QComboBox *devices = editor.sourceDeviceBox(0);
    devices->setCurrentIndex(devices->findText(QStringLiteral("Amp")));
    EXPECT_TRUE(editor.sourcePortBox(0)->isEnabled());
    EXPECT_EQ(editor.sourcePortBox(0)->toolTip(), QString());
}

TEST_F(InputRoutingTest, ContinuingTakesTheFollowingOutputsUntilTheyRunOut)
{
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    const QStringList outs = amp->outPortIds();
    ASSERT_GE(outs.size(), 3);
    const QString vm = source(matrix, QStringLiteral("vm.direct"));
    editor.setDevice(line);

    struct Case
    {
        int row;
        int startOutput;
        QStringList expected;
        //! The first row the outputs did not reach, -1 where they reached all.
        int leftFrom;
    };
    const int n = int(outs.size());
    const std::vector<Case> cases{
        {0, 1, {source(amp, outs.at(1)), source(amp, outs.value(2)), n > 3 ? source(amp, outs.at(3)) : vm},
         n > 3 ? -1 : 2},
        {0, n - 2, {source(amp, outs.at(n - 2)), source(amp, outs.at(n - 1)), vm}, 2},
        {0, n - 1, {source(amp, outs.at(n - 1)), vm, vm}, 1},
        {1, 0, {vm, source(amp, outs.at(0)), source(amp, outs.at(1))}, -1},
    };
    for (const Case &c : cases) {
        for (int row = 0; row < 3; ++row)
            setSource(row, matrix, QStringLiteral("vm.direct"));
        setSource(c.row, amp, outs.at(c.startOutput));
        ASSERT_EQ(editor.lineCount(), 3);
        QTest::mouseClick(editor.propagateButton(c.row), Qt::LeftButton);
        EXPECT_EQ(sources(), c.expected) << c.row << " from " << c.startOutput;
        // The rows show what was written.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(editor.sourcePortBox(row)->currentData().toString(), c.expected.at(row).section('/', 1)) << row;
        // Stopping short is said below the rows, naming the first row left as it was.
        const QString note = c.leftFrom < 0 ? QString()
                                            : QStringLiteral("Amp has no more outputs: %1 and the inputs below it "
                                                             "keep their sources.")
                                                  .arg(editor.inputLabel(c.leftFrom)->text());
        const QLabel *shown = editor.findChild<QLabel *>(QStringLiteral("routingNote"));
        ASSERT_TRUE(shown) << "nothing below the rows says why the continuation stopped";
        EXPECT_EQ(shown->isVisibleTo(&editor) ? shown->text() : QString(), note)
            << c.row << " from " << c.startOutput;
    }
    // A source the user then chooses by hand in a row makes the note stale: it goes.
    for (int row = 0; row < 3; ++row)
        setSource(row, matrix, QStringLiteral("vm.direct"));
    setSource(0, amp, outs.at(n - 1));
    QTest::mouseClick(editor.propagateButton(0), Qt::LeftButton);
    ASSERT_TRUE(editor.findChild<QLabel *>(QStringLiteral("routingNote"))->isVisibleTo(&editor));
    QComboBox *sourceBox = editor.sourceDeviceBox(2);
    sourceBox->setFocus();
    QTest::keyClick(sourceBox, sourceBox->currentIndex() + 1 < sourceBox->count() ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_FALSE(editor.findChild<QLabel *>(QStringLiteral("routingNote"))->isVisibleTo(&editor))
        << "the note still says the row keeps its source after the user chose one";
    // Another device leaves the note behind.
    editor.setDevice(amp);
    EXPECT_FALSE(editor.findChild<QLabel *>(QStringLiteral("routingNote"))->isVisibleTo(&editor));

    // The last row has nothing below it.
    const QStringList before = sources();
    editor.propagateRouting(2);
    editor.propagateRouting(7);
    EXPECT_EQ(sources(), before);
}

TEST_F(InputRoutingTest, ContinuingFromTheMatrixFeedsEveryRowBelowFromIt)
{
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    editor.setDevice(line);
    setSource(1, amp, amp->outPortIds().at(0));
    setSource(2, amp, amp->outPortIds().at(1));
    editor.propagateRouting(0);
    const QString vm = source(matrix, QStringLiteral("vm.direct"));
    EXPECT_EQ(sources(), (QStringList{vm, vm, vm}));
}

TEST_F(InputRoutingTest, RoutesProjectsSetupsAndComponentTypesRebuildTheRows)
{
    editor.setDevice(line);
    QPointer<QLabel> label = editor.inputLabel(0);
    auto rebuilt = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool gone = label.isNull();
        label = editor.inputLabel(0);
        return gone;
    };
    ASSERT_TRUE(label);

    // Other columns of the device leave the rows alone.
    line->setValue(QStringLiteral("ls.gain"), -3.0);
    Q_EMIT line->somethingChanged(QStringLiteral("ls.pos_x"));
    Q_EMIT line->somethingChangedOnComponent(QStringLiteral("gain"), 1);
    EXPECT_FALSE(rebuilt());

    Q_EMIT line->somethingChanged(QStringLiteral("calc.base_setup"));
    EXPECT_TRUE(rebuilt());
    Q_EMIT line->somethingChanged(QStringLiteral("calc.n_components_wo_baseframe"));
    EXPECT_TRUE(rebuilt());
    Q_EMIT line->somethingChangedOnComponent(QStringLiteral("component_type"), 2);
    EXPECT_TRUE(rebuilt());

    // Any route of the scenario, added or removed.
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    EXPECT_TRUE(rebuilt());
    routing->addRoute(matrix, QStringLiteral("vm.direct"), amp, amp->inPortIds().first());
    EXPECT_TRUE(rebuilt());
    routing->removeRows(routing->rowCount() - 1, 1);
    EXPECT_TRUE(rebuilt());

    // While a project is loaded the rows wait for its end.
    {
        Tebil::ScenarioDbContext::TransitionGuard guard(manager.get());
        editor.resetInputLines();
        EXPECT_EQ(editor.lineCount(), 0);
    }
    EXPECT_EQ(editor.lineCount(), 3);

    // A device no longer shown is no longer listened to.
    editor.setDevice(amp);
    label = editor.inputLabel(0);
    Q_EMIT line->somethingChanged(QStringLiteral("calc.base_setup"));
    EXPECT_FALSE(rebuilt());
}

TEST_F(InputRoutingTest, RowsRebuiltWhileOneOfThemWritesKeepTheWrite)
{
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    editor.setDevice(line);
    // Something else rebuilds the rows in the middle of the row's own write.
    QObject::connect(routeOfRow(0), &Tebil::AbstractPersistentObject::somethingChanged, &editor,
                     [this](const QString &column) {
                         if (column == QLatin1String("out_device_id"))
                             editor.resetInputLines();
                     });
    QComboBox *devices = editor.sourceDeviceBox(0);
    devices->setCurrentIndex(devices->findText(QStringLiteral("Amp")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sourceOf(line, ports.at(0)), source(amp, amp->outPortIds().first()));
    ASSERT_EQ(editor.lineCount(), 3);
    EXPECT_EQ(editor.sourceDeviceBox(0)->currentText(), QStringLiteral("Amp"));
    EXPECT_TRUE(editor.sourcePortBox(0)->isEnabled());
}

TEST_F(InputRoutingTest, AmplifiersGetRowsWithoutButtons)
{
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    editor.setDevice(amp);
    ASSERT_EQ(editor.lineCount(), amp->inPortIds().size());
    for (int row = 0; row < editor.lineCount(); ++row) {
        EXPECT_EQ(editor.propagateButton(row), nullptr) << row;
        EXPECT_EQ(editor.inputLabel(row)->text(), Tebil::portLabel(amp->inPortIds().at(row), amp));
        // Only the matrix may feed an amplifier input.
        EXPECT_EQ(editor.sourceDeviceBox(row)->count(), 1);
    }
}

TEST_F(InputRoutingTest, TheDeviceEditorHostsTheEditorOnItsRoutingPage)
{
    Zuv::Dad::DeviceEditor deviceEditor(manager.get(), nullptr, configuration.get(), nullptr, nullptr, nullptr,
                                        nullptr, QList<QAction *>());
    auto *pane =
        qobject_cast<Zuv::Dad::DeviceInputRoutingPane *>(deviceEditor.pane(Zuv::Dad::DeviceEditorPane::RoutingEditor));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->objectName(), QStringLiteral("routingEditor"));
    deviceEditor.selectObject(line);
    ASSERT_EQ(deviceEditor.currentObject(), line);
    EXPECT_EQ(pane->editor()->device(), line);
    ASSERT_EQ(pane->editor()->lineCount(), 3);
    auto *toolBox = deviceEditor.findChild<QToolBox *>(QStringLiteral("toolBox"));
    ASSERT_TRUE(toolBox);
    bool routingPage = false;
    for (int i = 0; i < toolBox->count(); ++i)
        routingPage = routingPage || toolBox->itemText(i) == QLatin1String("Input Routing");
    EXPECT_TRUE(routingPage);

    // The editor follows the routes of the scenario it was made for.
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(amp);
    deviceEditor.selectObject(line);
    EXPECT_EQ(pane->editor()->sourceDeviceBox(0)->count(), 2);
    routing->removeRows(routing->rowCount() - 1, 1);
    EXPECT_EQ(pane->editor()->lineCount(), 3);
    deviceEditor.selectObject(amp);
    EXPECT_EQ(pane->editor()->device(), amp);
    // The route removed above fed the amplifier's last input.
    EXPECT_EQ(pane->editor()->lineCount(), amp->inPortIds().size() - 1);
}

} // namespace
