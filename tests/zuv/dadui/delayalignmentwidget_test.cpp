// The "Delay Alignment" tab offscreen over the simulation tests' scenario:
// the overlay without listener positions, adding one, the reference always
// set, the table limited to the reference's automatic-EQ group, hovering and
// double-clicking rows.

#include "simulationworld.h"
#include "waituntil.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/simulation/simulation.h"

#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_shapeitem.h>

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::DelayAlignmentModel;
using Zuv::Dad::DelayAlignmentWidget;

class DelayTab : public SimulationWorld::World
{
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
    widget.show();
    widget.overlay()->findChild<QPushButton *>()->click();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget.controls()->currentListener() != nullptr; }, 2000));
    ASSERT_FALSE(widget.overlay()->isVisible());

    // File > New Project empties the scenario through a reset of its models.
    manager->clearProject();
    EXPECT_EQ(widget.controls()->currentListener(), nullptr);
    EXPECT_EQ(widget.model()->listener(), nullptr);
    EXPECT_TRUE(widget.overlay()->isVisible());
    EXPECT_EQ(widget.controls()->currentSource(), nullptr);
    EXPECT_EQ(widget.model()->referenceSource(), nullptr);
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

} // namespace
