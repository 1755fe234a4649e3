// The "Delay Alignment" tab offscreen over the simulation tests' scenario:
// the overlay without listener positions, adding one, the reference always
// set, the table limited to the reference's automatic-EQ group, hovering and
// double-clicking rows; the label of a hovered row on a tab widget's page,
// with the pointer moved over the window as the window system moves it.

#include "hoverrig.h"
#include "simulationworld.h"
#include "waituntil.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/simulation/simulation.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_shapeitem.h>

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::DelayAlignmentModel;
using Zuv::Dad::DelayAlignmentWidget;

class DelayTab : public SimulationWorld::World
{
protected:
    //! The tab over a placed system, shown, with a listener position its overlay added.
    void showWithAListener(DelayAlignmentWidget &widget)
    {
        widget.show();
        widget.overlay()->findChild<QPushButton *>()->click();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.controls()->currentListener() != nullptr; }, 2000));
    }
};

TEST_F(DelayTab, TheOverlayOffersAListenerPositionAndTheJobsStartWithIt)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged(QStringLiteral("main"));
    ASSERT_TRUE(system);
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    widget.show();
    EXPECT_TRUE(widget.overlay()->isVisible());
    // With a system, a reference is always chosen.
    EXPECT_EQ(widget.controls()->currentSource(), system);
    EXPECT_EQ(widget.model()->referenceSource(), system);

    QSignalSpy created(&widget, &DelayAlignmentWidget::listenerCreated);
    QPushButton *add = widget.overlay()->findChild<QPushButton *>();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("Add Listener Position"));
    add->click();
    ASSERT_EQ(created.count(), 1);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.controls()->currentListener() != nullptr; }, 2000));
    Tebil::ListenerPosition *listener = widget.controls()->currentListener();
    EXPECT_EQ(manager->listenerObjectsModel()->listenerPositions(), QList<Tebil::ListenerPosition *>{listener});
    EXPECT_FALSE(widget.overlay()->isVisible());
    EXPECT_EQ(widget.model()->listener(), listener);
}

TEST_F(DelayTab, ANewProjectWithoutListenerPositionsShowsTheOverlayAgain)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged(QStringLiteral("main"));
    ASSERT_TRUE(system);
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    showWithAListener(widget);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(widget.overlay()->isVisible());

    // File > New Project empties the scenario through a reset of its models.
    manager->clearProject();
    EXPECT_EQ(widget.controls()->currentListener(), nullptr);
    EXPECT_EQ(widget.model()->listener(), nullptr);
    EXPECT_TRUE(widget.overlay()->isVisible());
    EXPECT_EQ(widget.controls()->currentSource(), nullptr);
    EXPECT_EQ(widget.model()->referenceSource(), nullptr);
}

/*!
 * At the tab's smallest the selectors in the plot's corner lie wholly on its
 * canvas, however long the names they show: the tab's minimum holds them.
 */
TEST_F(DelayTab, AtItsSmallestTheCanvasHoldsTheSelectors)
{
    for (const QString &name : {QStringLiteral("main"), QStringLiteral("My Demo Subwoofer 18")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(placeManaged(name));
        reloadedDevices();
        DelayAlignmentWidget widget(manager.get());
        widget.show();
        if (manager->listenerObjectsModel()->listenerPositions().isEmpty())
            widget.overlay()->findChild<QPushButton *>()->click();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.controls()->currentListener() != nullptr; }, 2000));
        widget.resize(1, 1);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.size() == widget.minimumSizeHint(); }, 2000));
        const QRect canvas = widget.plot()->canvas()->contentsRect();
        const QRect selectors = widget.controls()->geometry();
        EXPECT_TRUE(canvas.contains(selectors)) << "selectors " << selectors.width() << " px from "
                                                << selectors.x() << " on a canvas of " << canvas.width() << " px";
    }
}

/*!
 * A source renamed to the longest name a device takes keeps its selector in
 * the strip and the strip on the canvas: the selector keeps its width, so
 * the tab's minimum does not change behind the user's back, and a name
 * longer than it shows ends in an ellipsis and shows whole in its tooltip.
 */
TEST_F(DelayTab, ALongSourceNameKeepsTheSelectorInItsStripAndShowsWholeInTheTooltip)
{
    ASSERT_TRUE(placeManaged(QStringLiteral("main")));
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    showWithAListener(widget);
    if (HasFatalFailure())
        return;
    QComboBox *box = widget.controls()->sourceSelector();
    Tebil::LoudspeakerSystemObject *source = widget.controls()->currentSource();
    ASSERT_TRUE(source);
    const auto tip = [box] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(box, &help);
        return box->toolTip();
    };
    const QSize least = widget.minimumSizeHint();
    const int width = box->width();
    const struct
    {
        QString name;
        bool elided;
    } names[] = {{QStringLiteral("Sub"), false}, {QStringLiteral("My Demo Subwoofer 18 Left Stack"), true}};
    for (const auto &name : names) {
        SCOPED_TRACE(name.name.toStdString());
        source->setName(name.name);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return box->currentText() == name.name; }, 2000));
        QCoreApplication::processEvents();
        const QRect strip = widget.controls()->rect();
        const QRect selector = box->geometry();
        EXPECT_TRUE(strip.contains(selector)) << "selector " << selector.x() << "+" << selector.width()
                                              << " px in a strip of " << strip.width() << " px";
        EXPECT_TRUE(widget.plot()->canvas()->contentsRect().contains(widget.controls()->geometry()));
        EXPECT_EQ(box->width(), width);
        EXPECT_EQ(widget.minimumSizeHint(), least);
        EXPECT_EQ(tip(), name.elided ? QStringLiteral("reference speaker: ") + name.name
                                     : QStringLiteral("reference speaker"));
    }
}

TEST_F(DelayTab, TheHighlightedLabelStaysInsideTheCanvasAndClearOfTheSelectors)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged(QStringLiteral("My Demo Subwoofer 18"));
    ASSERT_TRUE(system);
    reloadedDevices();
    // The form's size, and the tab's at the array designer's default window size.
    for (const QSize size : {QSize(909, 450), QSize(750, 280)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        DelayAlignmentWidget widget(manager.get());
        widget.resize(size);
        widget.show();
        QCoreApplication::processEvents();
        if (manager->listenerObjectsModel()->listenerPositions().isEmpty())
            widget.overlay()->findChild<QPushButton *>()->click();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.controls()->currentListener() != nullptr; }, 2000));
        qobject_cast<Tebil::Simulation *>(manager->simulation())->setActive(true);
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return std::holds_alternative<double>(widget.model()->arrivalTimeOf(system)); }, 10000));
        Q_EMIT widget.table()->hoveredRowChanged(0);
        Zuv::Dad::DelayAlignmentPlot *plot = widget.plot();
        Zuv::Dad::DelayAlignmentPlot::Bar *bar = plot->barOf(system);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->label->isVisible());
        const QRectF canvas = plot->canvas()->contentsRect();
        const QRectF selectors = widget.controls()->geometry();
        ASSERT_TRUE(canvas.intersects(selectors));
        // Where the model put it, then at the edges of the axes: near the top (where the
        // selectors are), beyond it (a listener close to the source), at the first and last times.
        QList<QPointF> anchors{bar->label->anchor()};
        for (const double t : {0.5, 40.0, 99.0}) {
            for (const double level : {60.0, 112.0, 119.0, 134.0})
                anchors << QPointF(t, level);
        }
        for (const QPointF &anchor : qAsConst(anchors)) {
            SCOPED_TRACE(QStringLiteral("%1 ms, %2 dB").arg(anchor.x()).arg(anchor.y()).toStdString());
            bar->label->setAnchor(anchor);
            const QRectF box = bar->label->labelBox(plot->canvasMap(QwtPlot::xBottom),
                                                    plot->canvasMap(QwtPlot::yLeft), plot->canvas()->font());
            ASSERT_FALSE(box.isEmpty());
            EXPECT_TRUE(canvas.contains(box));
            EXPECT_FALSE(selectors.intersects(box));
        }
    }
}

TEST_F(DelayTab, TheReferenceListShowsLongNamesWhole)
{
    // The systems carry their icons, as in the application; the room an icon takes decides.
    Tebil::ScenarioStyleSource style;
    style.icon = [](const QString &, int) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::gray);
        return QIcon(pixmap);
    };
    Tebil::setScenarioStyleSource(style);
    const auto unstyled = qScopeGuard([] { Tebil::setScenarioStyleSource({}); });
    for (const char *name : {"My Demo Line Array 8", "My Demo Two-Way 12", "My Demo Subwoofer 18"})
        ASSERT_TRUE(placeManaged(QString::fromLatin1(name)));
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    widget.resize(750, 280);
    widget.show();
    QComboBox *sources = widget.controls()->sourceSelector();
    ASSERT_EQ(sources->count(), 3);
    ASSERT_FALSE(sources->itemIcon(2).isNull());
    sources->showPopup();
    QAbstractItemView *list = sources->view();
    ASSERT_TRUE(list->isVisible());
    // The list as it opens looks as the start of the same list with room to spare: an
    // elided name differs.
    const QImage opened = list->viewport()->grab().toImage();
    list->window()->resize(3 * list->window()->width(), list->window()->height());
    QCoreApplication::processEvents();
    ASSERT_GT(list->viewport()->width(), opened.width());
    const QImage roomy = list->viewport()->grab().toImage();
    for (int row = 0; row < sources->count(); ++row) {
        const QModelIndex index = list->model()->index(row, sources->modelColumn());
        // Without the few pixels at the right, where the current entry's frame closes.
        const QRect entry =
            list->visualRect(index).intersected(QRect(QPoint(), opened.size())).adjusted(0, 0, -4, 0);
        ASSERT_FALSE(entry.isEmpty());
        EXPECT_EQ(opened.copy(entry), roomy.copy(entry)) << index.data().toString().toStdString();
    }
    sources->hidePopup();
}

TEST_F(DelayTab, TheTableKeepsTheReferenceGroupAndRowsDriveThePlot)
{
    Tebil::LoudspeakerSystemObject *a = placeManaged(QStringLiteral("a"));
    Tebil::LoudspeakerSystemObject *b = placeManaged(QStringLiteral("b"));
    Tebil::LoudspeakerSystemObject *c = placeManaged(QStringLiteral("c"));
    ASSERT_TRUE(a && b && c);
    const int group = manager->autoEqsModel()->createDefaultAutoEq();
    c->setValue(QStringLiteral("ls.auto_eq_id"), group);
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    widget.resize(909, 450);
    widget.show();
    QComboBox *sources = widget.controls()->sourceSelector();
    ASSERT_EQ(sources->count(), 3);
    EXPECT_EQ(widget.model()->referenceSource(), a);
    EXPECT_EQ(widget.table()->model()->rowCount(), 2);

    // A reference of another group keeps only its own.
    sources->setCurrentIndex(2);
    EXPECT_EQ(widget.model()->referenceSource(), c);
    ASSERT_EQ(widget.table()->model()->rowCount(), 1);
    EXPECT_EQ(widget.table()->model()->index(0, 0).data().toString(), QStringLiteral("c"));

    // Hovering a row highlights its source in the plot; row -1 clears it.
    sources->setCurrentIndex(0);
    widget.overlay()->findChild<QPushButton *>()->click();
    qobject_cast<Tebil::Simulation *>(manager->simulation())->setActive(true);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return std::holds_alternative<double>(widget.model()->arrivalTimeOf(b)); }, 10000));
    Zuv::Dad::DelayAlignmentPlot::Bar *bar = widget.plot()->barOf(b);
    ASSERT_TRUE(bar);
    Q_EMIT widget.table()->hoveredRowChanged(1);
    EXPECT_EQ(bar->line->pen().width(), 3);
    EXPECT_TRUE(bar->label->isVisible());
    Q_EMIT widget.table()->hoveredRowChanged(-1);
    EXPECT_NE(bar->line->pen().width(), 3);
    EXPECT_FALSE(bar->label->isVisible());

    QSignalSpy doubleClicked(&widget, &DelayAlignmentWidget::deviceDoubleClicked);
    Q_EMIT widget.table()->doubleClicked(widget.table()->model()->index(1, 0));
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.first().first().value<Tebil::DeviceObject *>(), b);
}

// What the tab leaves out says why: the sources of other subsystems below the
// table's rows, and a reference of which no sound arrives over the empty plot.
TEST_F(DelayTab, TheSourcesLeftOutAndASilentReferenceSayWhy)
{
    Tebil::LoudspeakerSystemObject *line = placeManaged(QStringLiteral("line"));
    Tebil::LoudspeakerSystemObject *sub = placeManaged(QStringLiteral("sub"));
    Tebil::LoudspeakerSystemObject *fill = placeManaged(QStringLiteral("fill"));
    ASSERT_TRUE(line && sub && fill);
    const int lowEnd = manager->autoEqsModel()->createDefaultAutoEq();
    sub->setValue(QStringLiteral("ls.auto_eq_id"), lowEnd);
    fill->setValue(QStringLiteral("ls.auto_eq_id"), manager->autoEqsModel()->createDefaultAutoEq());
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    widget.resize(909, 450);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_EQ(widget.model()->referenceSource(), line);
    ASSERT_EQ(widget.table()->model()->rowCount(), 1);
    auto *others = widget.table()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(others);
    EXPECT_EQ(others->text(),
              QStringLiteral("2 sources of other subsystems are listed once one of them is the reference."));
    EXPECT_FALSE(others->textRect().isNull());
    // With the fill in the sub's subsystem, the sub as the reference leaves out the line alone.
    fill->setValue(QStringLiteral("ls.auto_eq_id"), lowEnd);
    widget.controls()->sourceSelector()->setCurrentIndex(1);
    ASSERT_EQ(widget.model()->referenceSource(), sub);
    EXPECT_EQ(others->text(), QStringLiteral("1 source of another subsystem is listed once it is the reference."));

    // No sound of the reference arrives: the plot has no bar and says why.
    widget.controls()->sourceSelector()->setCurrentIndex(0);
    widget.overlay()->findChild<QPushButton *>()->click();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.controls()->currentListener() != nullptr; }, 2000));
    const QString at = widget.controls()->currentListener()->value(QStringLiteral("name")).toString();
    qobject_cast<Tebil::Simulation *>(manager->simulation())->setActive(true);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return std::holds_alternative<double>(widget.model()->arrivalTimeOf(line)); }, 10000));
    auto *silence = widget.plot()->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(silence);
    EXPECT_TRUE(silence->textRect().isNull());
    line->setValue(QStringLiteral("ls.is_mute"), true);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return !silence->textRect().isNull(); }, 10000));
    EXPECT_EQ(silence->text(), QStringLiteral("No sound of line reaches %1: line is muted (Mute in Simulation).").arg(at));
    line->setValue(QStringLiteral("ls.is_mute"), false);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return silence->textRect().isNull(); }, 10000));
}

//! The real simulation, of which the test says which systems it found fed from a source of another subsystem.
class ConflictingSimulation : public Tebil::Simulation
{
public:
    explicit ConflictingSimulation(Tebil::ScenarioDbManager *manager)
        : Simulation(manager, manager)
    {
    }
    QList<const Tebil::LoudspeakerSystemObject *> conflictingSpeakers() const override { return conflicting; }

    QList<const Tebil::LoudspeakerSystemObject *> conflicting;
};

//! Makes the managers of the fixture with the simulation above, and the signal filter as before.
struct ConflictingSimulationFactory
{
    ConflictingSimulationFactory()
        : saved(Tebil::scenarioSimulationFactory())
    {
        Tebil::ScenarioSimulationFactory factory = saved;
        factory.createSimulation = [](Tebil::ScenarioDbManager *manager) { return new ConflictingSimulation(manager); };
        Tebil::setScenarioSimulationFactory(factory);
    }
    ~ConflictingSimulationFactory() { Tebil::setScenarioSimulationFactory(saved); }

    const Tebil::ScenarioSimulationFactory saved;
};

class DelayTabConflict : private ConflictingSimulationFactory, public DelayTab
{
};

// A silent reference's hint names what keeps its sound away: a system fed from a source of another
// subsystem (which keeps every sound from the listener), the reference's own mute, a solo that mutes
// it, and only without any of them the routing.
TEST_F(DelayTabConflict, ASilentReferenceNamesTheCauseOfItsSilence)
{
    auto *simulation = dynamic_cast<ConflictingSimulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    Tebil::LoudspeakerSystemObject *line = placeManaged(QStringLiteral("line"));
    Tebil::LoudspeakerSystemObject *sub = placeManaged(QStringLiteral("sub"));
    ASSERT_TRUE(line && sub);
    sub->setValue(QStringLiteral("ls.auto_eq_id"), manager->autoEqsModel()->createDefaultAutoEq());
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    widget.resize(909, 450);
    showWithAListener(widget);
    ASSERT_EQ(widget.model()->referenceSource(), line);
    const QString at = widget.controls()->currentListener()->value(QStringLiteral("name")).toString();
    simulation->setActive(true);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return std::holds_alternative<double>(widget.model()->arrivalTimeOf(line)); }, 10000));
    auto *silence = widget.plot()->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(silence);

    const QString conflict = QStringLiteral("No sound of line reaches %1: %2 gets signal from a source already "
                                            "associated with another subsystem, so the simulation fails.");
    struct Case
    {
        const char *what;
        QList<const Tebil::LoudspeakerSystemObject *> conflicting;
        //! The field set on the system while the case lasts, which silences the reference; none: it plays.
        Tebil::LoudspeakerSystemObject *silencer;
        const char *field;
        QString hint;
    };
    const Case cases[] = {
        {"a conflict of the reference itself", {line}, line, "ls.is_mute", conflict.arg(at, QStringLiteral("line"))},
        {"a conflict of a system of another subsystem", {sub}, line, "ls.is_mute",
         conflict.arg(at, QStringLiteral("sub"))},
        {"the reference muted", {}, line, "ls.is_mute",
         QStringLiteral("No sound of line reaches %1: line is muted (Mute in Simulation).").arg(at)},
        {"another system soloed", {}, sub, "ls.is_solo",
         QStringLiteral("No sound of line reaches %1: sub is soloed (Solo in Simulation), which mutes every other "
                        "system.")
             .arg(at)},
        // The hint is hidden while the reference plays: this is what a silence of the routing would show.
        {"the routing", {}, nullptr, nullptr,
         QStringLiteral("No sound of line reaches %1: check the input routing and the amplifier that feed it.")
             .arg(at)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rebuild a change starts tells the systems what the simulation found.
        simulation->conflicting = c.conflicting;
        if (c.silencer) {
            c.silencer->setValue(QString::fromLatin1(c.field), true);
            EXPECT_TRUE(ZuvTest::waitUntil([&] { return !silence->textRect().isNull(); }, 10000));
        }
        EXPECT_EQ(silence->text(), c.hint);
        simulation->conflicting.clear();
        if (c.silencer) {
            c.silencer->setValue(QString::fromLatin1(c.field), false);
            EXPECT_TRUE(ZuvTest::waitUntil([&] { return silence->textRect().isNull(); }, 10000));
        }
    }
}

class DelayTabLabelLeaveTest : public DelayTab, public ::testing::WithParamInterface<DaduiTest::Away>
{
};

// The plot labels the source of the row under the pointer: the label goes however the pointer leaves the row.
TEST_P(DelayTabLabelLeaveTest, TheLabelOfAHoveredRowGoesWhenThePointerLeavesTheRow)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged(QStringLiteral("main"));
    ASSERT_TRUE(system);
    reloadedDevices();
    DelayAlignmentWidget widget(manager.get());
    DaduiTest::HoverRig rig;
    ASSERT_TRUE(rig.show(&widget, QSize(909, 450)));
    widget.overlay()->findChild<QPushButton *>()->click();
    qobject_cast<Tebil::Simulation *>(manager->simulation())->setActive(true);
    // The bar's height comes with the level, which may follow the time: both are in before the plot is read.
    const auto settled = [](const DelayAlignmentModel::Value &value) {
        const auto *status = std::get_if<DelayAlignmentModel::Status>(&value);
        return !status || *status != DelayAlignmentModel::Pending;
    };
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            return std::holds_alternative<double>(widget.model()->arrivalTimeOf(system))
                   && settled(widget.model()->levelOf(system));
        },
        10000));
    Zuv::Dad::DelayAlignmentPlot *plot = widget.plot();
    Zuv::Dad::DelayAlignmentPlot::Bar *bar = plot->barOf(system);
    ASSERT_TRUE(bar);
    plot->replot();
    // Beside the bar, which stands at the arrival time, and below the selectors.
    const QRect canvas = plot->canvas()->contentsRect();
    const QPoint empty = rig.onWindow(plot->canvas(), QPoint(canvas.right() - 20, canvas.bottom() - 20));
    rig.pointerTo(empty);
    const QImage before = DaduiTest::HoverRig::shown(plot, canvas);

    Tebik::RowWiseHoverTableView *table = widget.table();
    ASSERT_EQ(table->model()->rowCount(), 1);
    rig.pointerTo(rig.onWindow(table->viewport(), table->visualRect(table->model()->index(0, 0)).center()));
    ASSERT_EQ(table->hoveredRow(), 0);
    ASSERT_TRUE(bar->label->isVisible());
    const QRect box = DaduiTest::HoverRig::boxOf(plot, bar->label).toAlignedRect() & canvas;
    ASSERT_FALSE(box.isEmpty());
    const QRect inImage = box.translated(-canvas.topLeft());
    EXPECT_TRUE(DaduiTest::HoverRig::shown(plot, canvas).copy(inImage) != before.copy(inImage))
        << "the label is not drawn while the pointer is on the row";

    rig.goAway(GetParam(), plot, empty,
               [&] { EXPECT_FALSE(bar->label->isVisible()) << "while it is hidden"; });
    EXPECT_FALSE(bar->label->isVisible());
    EXPECT_EQ(table->hoveredRow(), -1);
    EXPECT_TRUE(DaduiTest::HoverRig::shown(plot, canvas).copy(inImage) == before.copy(inImage))
        << "the label is drawn still";
}

INSTANTIATE_TEST_SUITE_P(Ways, DelayTabLabelLeaveTest, ::testing::ValuesIn(DaduiTest::kWaysAway),
                         [](const ::testing::TestParamInfo<DaduiTest::Away> &info) {
                             return std::string(DaduiTest::nameOf(info.param));
                         });

} // namespace
