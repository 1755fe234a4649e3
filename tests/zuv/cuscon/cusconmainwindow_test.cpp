// The window of an installed custom controller over two simulated amplifiers
// found over loopback UDP by a real device manager (127.0.0.60; the
// amplifiers on .61 and .62): the sync holds and meters while it is shown,
// the lamp, the overlay and the conflict dialog, the details column and the
// detailed status.
#include "zuv/cuscon/cusconmainwindow.h"

#include "hostedampfixture.h"
#include "testicons.h"

#include "zuv/cuscon/cusconconnectioninfocolumn.h"
#include "zuv/cuscon/cuscondetailedstatusdisplay.h"
#include "zuv/cuscon/cusconglassoverlay.h"
#include "zuv/cuscon/cusconmeterwidget.h"
#include "zuv/cuscon/cusconresolveconflictdialog.h"
#include "zuv/cuscon/cusconuicontrols.h"
#include "zuv/cuscon/cusconuitabwidget.h"
#include "zuv/cuscon/detailsbutton.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"
#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusconresolveconflictmodel.h"
#include "tebil/cus/submissionmodel.h"
#include "tebil/devices/syncmanageramp2.h"

#include "logcapture.h"
#include "roundtrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTableView>

#include <qwt_scale_widget.h>

#include <cmath>
#include <optional>

using namespace HostedCus;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::DeviceSyncer;
using Tebil::Cus::ValueState;
using ZuvTest::waitUntil;

namespace {

enum Amp { A = 0, B = 1 };
enum Pos { LevelPos = 0, MeterPos = 1 };

//! Answers the conflict dialog by selecting a row and pressing OK or Cancel.
class ConflictAnswer : public Tebik::Prompt
{
public:
    ConflictAnswer() { Tebik::Prompt::install(this); }
    ~ConflictAnswer() override { Tebik::Prompt::install(nullptr); }

    int execDialog(QDialog &dialog) override
    {
        auto *conflict = qobject_cast<CusConResolveConflictDialog *>(&dialog);
        if (!conflict)
            return QDialog::Rejected;
        ++shown;
        title = dialog.windowTitle();
        CusConResolveConflictModel *model = conflict->model();
        rows = model->rowCount();
        if (row >= 0)
            model->setData(model->index(row, model->selectionColumn()), true);
        if (accept)
            dialog.accept();
        else
            dialog.reject();
        return dialog.result();
    }

    int shown = 0;
    int rows = 0;
    QString title;
    int row = -1;
    bool accept = true;
};

class CusConWindowTest : public HostedAmpFixture
{
protected:
    CusConWindowTest()
        : HostedAmpFixture(60, {61, 62})
    {
    }

    static void SetUpTestSuite()
    {
        Tebik::registerCusConMetaTypes();
        installTestIcons();
    }

    void SetUp() override
    {
        ASSERT_TRUE(findAll());
        // A gain on input 0 of both amplifiers and a meter on input 0 of amplifier A.
        auto definition = definitionOn("panel", QStringLiteral("Stage"), {A, B});
        Tebik::CusConCtlDefinition meter;
        meter.name = meterName;
        meter.type = Tebik::CusConCtlType::LevelMeter;
        meter.connections.push_back({amp(A).uniqueId(), inputAddr(0)});
        definition->addControl(std::move(meter));
        QSignalSpy finished(&submission, &Tebil::Cus::SubmissionModel::submissionFinished);
        submission.submitDefinition(devicesOf({A, B}), definition);
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
        ASSERT_TRUE(awaitSyncer("panel", DefinitionState::Complete, 2));
        syncer = cus->syncer("panel");
        syncer->setSendInterval(20);
    }

    void TearDown() override { window.reset(); }

    void openWindow()
    {
        window = std::make_unique<CusConMainWindow>(syncer, &deviceManager, &repository(), cus.get());
        window->show();
        ASSERT_TRUE(waitUntil([&] { return syncer->valueState() == ValueState::InSync && !syncer->isBusy(); }, 5000));
    }

    Tebil::SyncManagerAmp2 *manager(int i) const
    {
        return qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(i)));
    }

    CusConMeterWidget *meter() const { return window->tabWidget()->metersOf(device(A)).value(0); }

    //! Amplifier A's outputs in the listed set take input 0, the others input 1.
    void routeInput0To(const QList<int> &outputs)
    {
        const std::unique_ptr<Tebik::DPreset> preset = amp(A).livePreset()->clone();
        const int count = preset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
        for (int j = 0; j < count; ++j)
            preset->setValue(Tebik::deviceOutputAddr(j).child(QStringLiteral("input-ref")), outputs.contains(j) ? 0 : 1,
                             false);
        // Input 0 is an analog input, whose level the monitoring data carry.
        preset->setValue(Tebik::deviceInputAddr(0).child(QStringLiteral("inputtype")), 3, false);
        amp(A).setLivePreset(*preset);
    }

    std::string meterName = "In";
    Tebil::Cus::SubmissionModel submission{cus.get(), nullptr};
    QPointer<DeviceSyncer> syncer;
    std::unique_ptr<CusConMainWindow> window;
};

//! The meter is named as long as the devices keep a control's name.
class CusConWindowWithALongControlNameTest : public CusConWindowTest
{
protected:
    CusConWindowWithALongControlNameTest() { meterName = "Front Fill Left Zone Ga"; }
};

TEST(DetailsButtonTest, ItKeepsItsTextWholeUnderTheFontOfALaterStyleSheet)
{
    // Built before the window's style sheet reaches it, it must grow with the sheet's font and
    // stay in its corner.
    QWidget parent;
    parent.resize(300, 100);
    auto *details = new DetailsButton(&parent);
    parent.setStyleSheet(QStringLiteral("QWidget { font-size: 24px; }"));
    parent.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(details->button()->width(), details->button()->sizeHint().width());
    EXPECT_EQ(details->geometry().bottomRight(), parent.rect().bottomRight() - QPoint(5, 5));
}

TEST_F(CusConWindowTest, ShowingHoldsThePresetsAndTheMetersMonitoringAndHidingReleasesThem)
{
    openWindow();
    const auto &holds = window->tabWidget()->syncHolds();
    ASSERT_EQ(holds.size(), 2u);
    for (const Tebil::SyncCategoryHold &hold : holds) {
        const bool isA = hold.manager() == manager(A);
        EXPECT_EQ(hold.categories(), isA ? (QSet<int>{4, 8}) : QSet<int>{4});
    }
    ASSERT_TRUE(meter());
    EXPECT_EQ(meter()->syncManager(), manager(A));
    ASSERT_TRUE(waitUntil([&] { return meter()->isMeterEnabled(); }, 5000));
    QSignalSpy monitoring(device(A), &Tebik::Device::receivedMonitoringData);
    ASSERT_TRUE(waitUntil([&] { return monitoring.count() >= 2; }, 5000)) << "category 8 starts the data";
    EXPECT_TRUE(amp(A).isMonitoring());
    EXPECT_FALSE(amp(B).isMonitoring());

    window->hide();
    EXPECT_TRUE(window->tabWidget()->syncHolds().empty());
    EXPECT_FALSE(manager(A)->isHeld(8));
    ASSERT_TRUE(waitUntil([&] { return !amp(A).isMonitoring(); }, 5000)) << "without category 8 the data stop";
    // What the amplifier sent before it stopped has arrived once a command sent now is answered; with its
    // monitoring timer stopped, nothing more comes.
    ASSERT_TRUE(ZuvTest::roundTrip(device(A)));
    const int afterHide = monitoring.count();
    ASSERT_TRUE(ZuvTest::roundTrip(device(A)));
    EXPECT_EQ(monitoring.count(), afterHide);
    EXPECT_FALSE(amp(A).isMonitoring());

    window->show();
    EXPECT_EQ(window->tabWidget()->syncHolds().size(), 2u);
    EXPECT_TRUE(waitUntil([&] { return monitoring.count() > afterHide + 1; }, 5000)) << "showing resumes them";
}

TEST_F(CusConWindowTest, OutputBarsFollowTheRoutingAndTheirMutes)
{
    routeInput0To({0, 1, 2});
    openWindow();
    ASSERT_TRUE(waitUntil([&] { return meter() && meter()->isMeterEnabled(); }, 5000));
    Tebik::DPreset *preset = manager(A)->preset();
    ASSERT_EQ(meter()->outputBars().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(meter()->outputBars().at(i).address, Tebik::deviceOutputAddr(i));
    using Tebik::UiScale;
    EXPECT_EQ(meter()->reservedBarHeight(), UiScale::px(22) + UiScale::px(7) * 3 + UiScale::px(3));

    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    preset->setValue(Tebik::deviceOutputAddr(1).child(QStringLiteral("mute")), true, false);
    EXPECT_EQ(meter()->outputBars().at(1).meter->lowColour(), style->meterLevelMuteLow());
    EXPECT_EQ(meter()->outputBars().at(0).meter->lowColour(), style->meterLevelLow());
    EXPECT_EQ(meter()->outputBars().at(2).meter->lowColour(), style->meterLevelLow());
    EXPECT_EQ(meter()->mainBar()->lowColour(), style->meterLevelLow());

    preset->setValue(Tebik::deviceOutputAddr(2).child(QStringLiteral("input-ref")), 1, false);
    EXPECT_EQ(meter()->outputBars().size(), 3) << "routing changes show at the next rebuild";
    Q_EMIT preset->presetChanged();
    ASSERT_EQ(meter()->outputBars().size(), 2);
    EXPECT_EQ(meter()->reservedBarHeight(), UiScale::px(22) + UiScale::px(7) * 2 + UiScale::px(3));
}

TEST_F(CusConWindowTest, AMeterShowsTwelveInputLevelsAndRoutedOutputLevels)
{
    routeInput0To({1});
    openWindow();
    ASSERT_TRUE(waitUntil([&] { return meter() && meter()->isMeterEnabled(); }, 5000));
    ASSERT_EQ(meter()->outputBars().size(), 1);
    // The scale labels decibels: "0 dB" at the top, signed figures below.
    const QwtScaleDraw *scaleDraw = meter()->scale()->scaleDraw();
    ASSERT_NE(dynamic_cast<const Tebik::DecibelScaleDraw *>(scaleDraw), nullptr);
    EXPECT_EQ(scaleDraw->label(0.0).text(), "0 dB");
    EXPECT_EQ(scaleDraw->label(-20.0).text(), "-20");
    // A data set of the device tells the channels' input types; then its own data stay away.
    std::optional<Tebik::MonitoringData> received;
    const QMetaObject::Connection c = QObject::connect(
        device(A), &Tebik::Device::receivedMonitoringData, device(A),
        [&](Tebik::Device *, const Tebik::MonitoringData &data) { received = data; });
    ASSERT_TRUE(waitUntil([&] { return received.has_value(); }, 5000));
    QObject::disconnect(c);
    const Tebik::MonitoringData data = *received;
    window->hide();
    meter()->mainBar()->setMeterMode(0);
    meter()->outputBars().at(0).meter->setMeterMode(0);

    QList<float> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(0.01f * float(i + 1));
    const double expected = Tebil::channelInputLevel(twelve, data, inputAddr(0), Tebik::DeviceSpecMini());
    ASSERT_TRUE(std::isfinite(expected)) << "input 0 is a monitored input";
    meter()->showMonitoringData(twelve, {0.5f, 0.01f}, data);
    EXPECT_NEAR(meter()->mainBar()->displayedValue(), expected, 1e-9);
    EXPECT_NEAR(meter()->outputBars().at(0).meter->displayedValue(), -40.0, 1e-4);

    // Another input count, a missing output and a level word of zero show the floor, never NaN.
    const QList<float> eleven = twelve.mid(1);
    meter()->showMonitoringData(eleven, {0.5f}, data);
    EXPECT_EQ(meter()->mainBar()->displayedValue(), -60.0);
    EXPECT_EQ(meter()->outputBars().at(0).meter->displayedValue(), -60.0);
    meter()->showMonitoringData(twelve, {0.5f, 0.0f}, data);
    EXPECT_EQ(meter()->outputBars().at(0).meter->displayedValue(), -60.0);
    QList<float> negative = twelve;
    negative[0] = -1.0f;
    meter()->showMonitoringData(negative, {0.5f, -0.5f}, data);
    EXPECT_FALSE(std::isnan(meter()->mainBar()->displayedValue()));
}

TEST_F(CusConWindowTest, TheLampAndTheOverlayFollowAConflictUntilItIsResolved)
{
    openWindow();
    EXPECT_EQ(window->syncStateLed()->toolTip(), "In Sync");
    EXPECT_EQ(window->syncStateLed()->brush().color(), Tebik::GlobalStyleParams::instance()->linkIndicatorInSync());
    EXPECT_FALSE(window->overlay()->isActive());
    auto *gain = dynamic_cast<CusConUI::CtlGain *>(window->tabWidget()->entries().value(LevelPos).control);
    ASSERT_TRUE(gain);
    EXPECT_TRUE(gain->slider()->isEnabled());

    // "E" sends a divergent value to one device; the reload finds the devices disagreeing.
    window->setDeveloperMode(true);
    QTest::mouseClick(window->eButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !syncer->isBusy(); }, 5000));
    syncer->triggerValueReload();
    ASSERT_TRUE(waitUntil([&] { return syncer->valueState() == ValueState::InSyncConflict; }, 5000));
    EXPECT_EQ(window->syncStateLed()->toolTip(), "Device State Conflict");
    EXPECT_TRUE(window->syncStateLed()->isFading());
    const QPropertyAnimation *pulse = window->syncStateLed()->fadeAnimation();
    EXPECT_EQ(pulse->duration(), 500);
    EXPECT_TRUE(window->overlay()->isActive());
    EXPECT_EQ(window->overlay()->messageLabel()->text(), "Values are in Conflict among Devices");
    EXPECT_EQ(window->overlay()->actionButton()->text(), "Resolve Conflict");
    EXPECT_FALSE(gain->slider()->isEnabled());

    ConflictAnswer answer;
    answer.accept = false;
    QTest::mouseClick(window->overlay()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.rows, 2);
    EXPECT_EQ(answer.title, "Conflict in \"Stage\"...");
    // A resolution sends its commands at once: a syncer not busy sent none.
    EXPECT_FALSE(syncer->isBusy());
    EXPECT_EQ(syncer->valueState(), ValueState::InSyncConflict) << "Cancel changes nothing";

    answer.accept = true;
    answer.row = 1;
    QTest::mouseClick(window->overlay()->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return syncer->valueState() == ValueState::InSync && !syncer->isBusy(); }, 5000));
    EXPECT_FALSE(window->overlay()->isActive());
    EXPECT_EQ(window->syncStateLed()->toolTip(), "In Sync");
    EXPECT_FALSE(window->syncStateLed()->isFading());
    EXPECT_TRUE(gain->slider()->isEnabled());
    EXPECT_EQ(amp(A).cusCons().value("panel").values, amp(B).cusCons().value("panel").values);
}

TEST_F(CusConWindowTest, EveryIndicatorAndIconOnlyControlSaysWhatItShows)
{
    openWindow();
    window->setDeveloperMode(true);
    EXPECT_EQ(window->colourLabel()->toolTip(),
              "The colour of this custom controller, picked for it in the Custom Controller Creator: it tells this "
              "window from the windows of other controllers.");
    int checked = 0;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window.get()))
            continue;
        const auto *label = qobject_cast<QLabel *>(widget);
        const auto *button = qobject_cast<QAbstractButton *>(widget);
        // A picture, a lamp, or a button with an icon or a single letter for its text.
        const bool wordless = (label && label->text().isEmpty() && !label->pixmap(Qt::ReturnByValue).isNull())
            || qobject_cast<Tebik::LedIndicator *>(widget) || (button && button->text().trimmed().size() <= 1);
        if (!wordless)
            continue;
        ++checked;
        EXPECT_FALSE(widget->toolTip().isEmpty()) << widget->metaObject()->className() << " "
                                                  << widget->objectName().toStdString() << " says nothing";
    }
    EXPECT_GE(checked, 3) << "the colour, the lamp and the developer's button at least";
}

TEST_F(CusConWindowTest, TheButtonThatSendsAWrongValueShowsOnlyInDeveloperMode)
{
    openWindow();
    EXPECT_FALSE(window->eButton()->isVisible());
    window->setDeveloperMode(true);
    EXPECT_TRUE(window->eButton()->isVisible());
    window->setDeveloperMode(false);
    EXPECT_FALSE(window->eButton()->isVisible());
}

TEST_F(CusConWindowTest, GoingOfflineKeepsTheOverlayAsItWas)
{
    openWindow();
    ASSERT_FALSE(window->overlay()->isActive());
    host(A).setSilent(true);
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return syncer->state() == DefinitionState::Offline; }, 10000));
    EXPECT_FALSE(window->overlay()->isActive());
    EXPECT_EQ(window->overlay()->messageLabel()->text(), "All devices belonging to this Controller are offline");
    EXPECT_FALSE(window->overlay()->actionButton()->isEnabled());
    EXPECT_EQ(window->syncStateLed()->toolTip(), "Offline");
}

TEST_F(CusConWindowTest, AnOutOfSyncControllerGoingOfflineSaysSoAndCannotBeSynchronised)
{
    openWindow();
    // The divergent value leaves the controller out of sync until it is reloaded.
    window->setDeveloperMode(true);
    QTest::mouseClick(window->eButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return syncer->valueState() == ValueState::OutOfSync; }, 5000));
    EXPECT_TRUE(window->overlay()->isActive());
    EXPECT_EQ(window->overlay()->messageLabel()->text(), "Software lost Synchronization with Devices");
    EXPECT_TRUE(window->overlay()->actionButton()->isEnabled());
    EXPECT_EQ(window->syncStateLed()->toolTip(), "Out of Sync");

    // The devices time out one after the other, and the one left alone agrees
    // with itself, so whether the overlay is still up when the last one goes
    // depends on the order; that the offline state itself keeps the overlay
    // as it was is a rule of the window states, tested there.
    host(A).setSilent(true);
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return syncer->state() == DefinitionState::Offline; }, 10000));
    EXPECT_EQ(window->overlay()->messageLabel()->text(), "All devices belonging to this Controller are offline");
    EXPECT_FALSE(window->overlay()->actionButton()->isEnabled());
    EXPECT_EQ(window->overlay()->actionButton()->text(), "Synchronize");
}

TEST_F(CusConWindowTest, APartlyOfflineControllerSplitsTheLamp)
{
    openWindow();
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return syncer->state() == DefinitionState::PartiallyOffline; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return syncer->valueState() == ValueState::InSync; }, 5000));
    EXPECT_EQ(window->syncStateLed()->toolTip(), "In Sync / Partially Offline");
    const QBrush brush = window->syncStateLed()->brush();
    ASSERT_EQ(brush.style(), Qt::LinearGradientPattern);
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const QGradientStops expected{{0.0, style->linkIndicatorInSync()},
                                  {0.45, style->linkIndicatorInSync()},
                                  {0.55, style->linkIndicatorOutOfSync()},
                                  {1.0, style->linkIndicatorOutOfSync()}};
    EXPECT_EQ(brush.gradient()->stops(), expected);
    const auto *linear = static_cast<const QLinearGradient *>(brush.gradient());
    EXPECT_EQ(linear->finalStop().x(), double(window->syncStateLed()->width()));
    EXPECT_EQ(linear->finalStop().y(), 0.0);
}

TEST_F(CusConWindowTest, DetailsWidenTheWindowAndReturnItToItsWidth)
{
    openWindow();
    using Tebik::UiScale;
    const int width = window->width();
    window->detailsButton()->button()->click();
    EXPECT_TRUE(window->connectionInfoColumn()->isVisible());
    EXPECT_GT(window->width(), width);
    window->detailsButton()->button()->click();
    EXPECT_FALSE(window->connectionInfoColumn()->isVisible());
    EXPECT_EQ(window->width(), width);
}

/*!
 * The details of a control named as long as the devices keep, opened in the
 * window as it opens and in the window dragged to its smallest: the heading
 * with the control's name reads inside the window, whole where the column
 * has the width it asks for, else elided with the whole name in its tooltip.
 * The column kept 250 px, and the heading was cut at its edge.
 */
TEST_F(CusConWindowWithALongControlNameTest, DetailsShowTheControlsNameWholeOrElidedWithItsTip)
{
    openWindow();
    window->detailsButton()->button()->click();
    CusConConnectionInfoColumn *column = window->connectionInfoColumn();
    column->setCtlPos(MeterPos);
    const QLabel *heading = column->heading();
    const QString name = QStringLiteral("Front Fill Left Zone Ga");
    QString fault;
    const auto reads = [&] {
        const QRect shown(heading->mapTo(window.get(), QPoint()), heading->size());
        const bool whole = heading->text() == QStringLiteral("<h2>%1</h2>").arg(name);
        const bool roomy = column->width() >= column->sizeHint().width();
        fault = QStringLiteral("\"%1\" (tip \"%2\") needs %3 px, has %4 px at %5 in a window %6 px wide; the column "
                               "asks for %7 px, has %8 px")
                    .arg(heading->text(), heading->toolTip())
                    .arg(heading->sizeHint().width())
                    .arg(heading->width())
                    .arg(shown.x())
                    .arg(window->width())
                    .arg(column->sizeHint().width())
                    .arg(column->width());
        const bool inside = heading->width() >= heading->sizeHint().width() && window->rect().contains(shown);
        if (whole)
            return inside && heading->toolTip().isEmpty();
        return inside && !roomy && heading->toolTip() == name
               && QRegularExpression(QStringLiteral("^<h2>Front Fill[^<]*\u2026</h2>$")).match(heading->text()).hasMatch();
    };
    EXPECT_TRUE(waitUntil(reads, 3000)) << "as opened: " << fault.toStdString();
    const bool screenHasRoom = window->screen()->availableGeometry().width()
                               >= window->minimumSizeHint().width() - column->width() + column->sizeHint().width() + 40;
    if (screenHasRoom) {
        EXPECT_EQ(heading->text(), QStringLiteral("<h2>%1</h2>").arg(name)) << "the screen has room for the whole name";
    }
    const auto smallest = [&] {
        const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
        if (window->size() != least)
            window->resize(least);
        return window->size() == least && reads();
    };
    EXPECT_TRUE(waitUntil(smallest, 3000)) << "at its smallest: " << fault.toStdString();
}

/*!
 * Sized to the whole screen, as a maximised window is, with and without its
 * details: the window takes the screen's width and its controls the room.
 */
TEST_F(CusConWindowTest, SizedToTheScreenTheWindowAndItsControlsTakeTheWidth)
{
    using Tebik::UiScale;
    openWindow();
    const QSize available = window->screen()->availableGeometry().size();
    for (const bool details : {false, true}) {
        SCOPED_TRACE(details ? "with details" : "without details");
        if (window->connectionInfoColumn()->isVisible() != details)
            window->detailsButton()->button()->click();
        // The screen's width with the window's frame, as maximising gives it.
        const QSize frame = window->frameGeometry().size() - window->size();
        const int inside = available.width() - frame.width();
        window->resize(available - frame);
        const auto fills = [&] {
            // Beside the tabs there is at most the details column and the layout's margins and spacing.
            const int beside = details ? window->connectionInfoColumn()->width() + UiScale::px(60) : UiScale::px(60);
            return window->width() == inside && window->tabWidget()->width() >= inside - beside;
        };
        EXPECT_TRUE(waitUntil(fills, 5000)) << "window " << window->width() << " px, tabs "
                                            << window->tabWidget()->width() << " px, at most "
                                            << window->maximumWidth() << " px, of " << inside << " px";
    }
}

/*!
 * A controller with an EQ, its window dragged to its smallest on the EQ's
 * tab: every column of the band table still shows its header and its
 * values whole.
 */
TEST_F(CusConWindowTest, AtItsSmallestTheWindowShowsEveryEqColumnWhole)
{
    auto definition = definitionOn("eqpanel", QStringLiteral("Voice"), {A});
    Tebik::CusConCtlDefinition eq;
    eq.name = "Voice EQ";
    eq.type = Tebik::CusConCtlType::EqParametric;
    eq.defaultValueEq = Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(size_t(5)));
    eq.connections.push_back({amp(A).uniqueId(), inputAddr(1)});
    definition->addControl(std::move(eq));
    QSignalSpy finished(&submission, &Tebil::Cus::SubmissionModel::submissionFinished);
    submission.submitDefinition(devicesOf({A}), definition);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
    ASSERT_TRUE(awaitSyncer("eqpanel", DefinitionState::Complete, 1));

    CusConMainWindow eqWindow(cus->syncer("eqpanel"), &deviceManager, &repository(), cus.get());
    auto *control = dynamic_cast<CusConUI::CtlEq *>(eqWindow.tabWidget()->entries().value(1).control);
    ASSERT_TRUE(control);
    eqWindow.tabWidget()->setCurrentIndex(eqWindow.tabWidget()->entries().value(1).tabIndex);
    eqWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&eqWindow));
    const QAbstractItemView *table = control->table();
    const QHeaderView *header = control->table()->horizontalHeader();
    const auto cut = [&] {
        QStringList cut;
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const int needed = qMax(header->sectionSizeHint(column), table->sizeHintForColumn(column));
            if (header->sectionSize(column) < needed)
                cut << QStringLiteral("%1: %2 of %3 px")
                           .arg(table->model()->headerData(column, Qt::Horizontal).toString())
                           .arg(header->sectionSize(column))
                           .arg(needed);
        }
        if (header->length() > table->viewport()->width())
            cut << QStringLiteral("columns %1 px in %2 px").arg(header->length()).arg(table->viewport()->width());
        return cut;
    };
    const auto smallest = [&] {
        const QSize least = eqWindow.minimumSize().expandedTo(eqWindow.minimumSizeHint());
        if (eqWindow.size() != least)
            eqWindow.resize(least);
        return eqWindow.size() == least && cut().isEmpty();
    };
    EXPECT_TRUE(waitUntil(smallest, 3000)) << eqWindow.width() << " px wide: " << cut().join(", ").toStdString();
}

/*!
 * The window dragged to its smallest: the headings above the lamp and the
 * devices read whole and apart, and each device's name reads whole in the
 * list, clear of the Details button in its corner.
 */
TEST_F(CusConWindowTest, AtItsSmallestTheHeadingsAndDeviceNamesReadWholeAndApart)
{
    openWindow();
    const auto *sync = window->findChild<QLabel *>(QStringLiteral("label"));
    const auto *devices = window->findChild<QLabel *>(QStringLiteral("label_2"));
    ASSERT_TRUE(sync && devices);
    QListView *list = window->devicesDisplay();
    const QWidget *details = window->detailsButton();
    ASSERT_EQ(list->model()->rowCount(), 2);
    //! Where a label's text is drawn, in the window's coordinates.
    const auto textRect = [this](const QLabel *label) {
        const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               label->fontMetrics().size(0, label->text()), label->contentsRect());
        return QRect(label->mapTo(window.get(), text.topLeft()), text.size());
    };
    QStringList faults;
    const auto holds = [&] {
        const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
        if (window->size() != least)
            window->resize(least);
        faults.clear();
        if (window->size() != least)
            return false;
        for (const QLabel *label : {sync, devices})
            if (!label->contentsRect().contains(QRect(QPoint(), label->fontMetrics().size(0, label->text()))
                                                    .translated(label->contentsRect().topLeft())))
                faults << QStringLiteral("\"%1\" cut to %2 px").arg(label->text()).arg(label->contentsRect().width());
        // Apart by more than the space between two words of one heading.
        const int gap = textRect(devices).left() - textRect(sync).right() - 1;
        if (gap <= 2 * sync->fontMetrics().horizontalAdvance(QLatin1Char(' ')))
            faults << QStringLiteral("\"%1\" and \"%2\" %3 px apart").arg(sync->text(), devices->text()).arg(gap);
        const QRect corner(list->viewport()->mapFrom(list, details->mapTo(list, QPoint())), details->size());
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect item = list->visualRect(index);
            const int needs = list->fontMetrics().horizontalAdvance(index.data().toString());
            if (!list->viewport()->rect().contains(item) || item.width() < needs || item.intersects(corner))
                faults << QStringLiteral("\"%1\" at %2,%3 %4x%5 in %6x%7, Details at %8,%9")
                              .arg(index.data().toString())
                              .arg(item.x())
                              .arg(item.y())
                              .arg(item.width())
                              .arg(item.height())
                              .arg(list->viewport()->width())
                              .arg(list->viewport()->height())
                              .arg(corner.x())
                              .arg(corner.y());
        }
        return faults.isEmpty();
    };
    EXPECT_TRUE(waitUntil(holds, 5000)) << window->width() << "x" << window->height() << ": "
                                        << faults.join(", ").toStdString();
}

TEST_F(CusConWindowTest, OpenedTheFirstTimeTheWindowIsAsLargeAsItsControlsNeed)
{
    QSettings().remove(QStringLiteral("cusConWindowGeometry/") + QString::fromLatin1(syncer->cusConId().toHex()));
    openWindow();
    const QSize needed = window->sizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(window->width(), needed.width());
    EXPECT_LE(window->height(), needed.height()) << "needs " << needed.height() << " px";
}

TEST_F(CusConWindowTest, TheWindowOpensOnTheScreenAndComesBackWhereItWasLeft)
{
    openWindow();
    const QRect available = window->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << window->frameGeometry().y() << " + " << window->frameGeometry().height();
    // Offscreen the screen is hardly higher than the window: the user moved it sideways.
    const QRect left = window->geometry().translated(-30, 0);
    ASSERT_TRUE(available.contains(left));
    window->setGeometry(left);
    window->close();
    window.reset();

    openWindow();
    EXPECT_EQ(window->geometry(), left);
}

TEST_F(CusConWindowTest, FocusingAControlShowsItsConnections)
{
    openWindow();
    window->detailsButton()->button()->click();
    CusConConnectionInfoColumn *column = window->connectionInfoColumn();
    // Opened before any control is chosen, the column says how to fill it instead of showing an empty table.
    ASSERT_EQ(column->ctlPos(), -1);
    QStringList told;
    for (const QLabel *label : column->findChildren<QLabel *>())
        if (label != column->heading() && label->isVisible())
            told << label->text();
    EXPECT_EQ(told.join(QLatin1Char('|')).toStdString(),
              "Click a control to see the devices and channels it is connected to.");
    EXPECT_FALSE(column->table()->isVisible());

    auto *gain = dynamic_cast<CusConUI::CtlGain *>(window->tabWidget()->entries().value(LevelPos).control);
    window->activateWindow();
    gain->slider()->setFocus();
    window->followFocusedControl();
    EXPECT_EQ(column->ctlPos(), LevelPos);
    EXPECT_TRUE(column->table()->isVisible());
    EXPECT_FALSE(column->note()->isVisible());
    EXPECT_EQ(column->heading()->text(), "<h2>Level</h2>");
    ASSERT_TRUE(column->connectionModel());
    EXPECT_EQ(column->connectionModel()->rowCount(), 2);
    EXPECT_TRUE(column->table()->isColumnHidden(2));
    EXPECT_TRUE(column->table()->isColumnHidden(3));

    // A widget without a position leaves the column on its control, and the same position rebuilds nothing.
    const Tebil::Cus::ConnectionModel *shown = column->connectionModel();
    window->setDeveloperMode(true);
    window->eButton()->setFocus();
    window->followFocusedControl();
    column->setCtlPos(LevelPos);
    EXPECT_EQ(column->connectionModel(), shown);
}

TEST_F(CusConWindowTest, DestroyingTheActiveWindowWithAFocusedControlFollowsNothing)
{
    openWindow();
    auto *gain = dynamic_cast<CusConUI::CtlGain *>(window->tabWidget()->entries().value(LevelPos).control);
    ASSERT_TRUE(gain);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    gain->slider()->setFocus();
    ASSERT_EQ(window->connectionInfoColumn()->ctlPos(), LevelPos);
    // The window's destructor hides it, which moves the focus away from the control.
    window.reset();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(CusConWindowTest, DetailedStatusListsTheDevicesAndFollowsTheState)
{
    CusConDetailedStatusDisplay status(syncer);
    EXPECT_EQ(status.windowTitle(), "Status of \"Stage\"");
    EXPECT_TRUE(status.label()->text().startsWith("<h2>Status: Ready (2 Devices)</h2>"));
    // The last words of a device's name are kept together on one line, as the list wraps.
    EXPECT_TRUE(status.label()->text().contains(
        "<li>" + Tebik::lastWordsKeptTogether(device(A)->identityString()).toHtmlEscaped() + "</li>"))
        << status.label()->text().toStdString();
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return status.label()->text().contains("<b>offline</b>"); }, 10000));
}

/*!
 * The status at the window's smallest, as a user shrinks it, and again once
 * a device goes offline and the text grows: the label is as tall as its
 * wrapped lines are at its width, instead of the height they take unwrapped.
 */
TEST_F(CusConWindowTest, DetailedStatusReadsWholeAtItsSmallest)
{
    CusConDetailedStatusDisplay status(syncer);
    status.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    QLabel *label = status.label();
    const auto holds = [&] {
        const QSize smallest = status.minimumSize().expandedTo(status.minimumSizeHint());
        if (status.size() != smallest)
            status.resize(smallest);
        return label->height() >= label->heightForWidth(label->width());
    };
    EXPECT_TRUE(waitUntil(holds, 5000)) << label->height() << " px of " << label->heightForWidth(label->width())
                                        << " at " << label->width() << " px";
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return label->text().contains("<b>offline</b>"); }, 10000));
    EXPECT_TRUE(waitUntil(holds, 5000)) << label->height() << " px of " << label->heightForWidth(label->width())
                                        << " at " << label->width() << " px";
}

TEST_F(CusConWindowTest, ClosingHidesAndTellsAndAGoneControllerShowsNoConnection)
{
    openWindow();
    QSignalSpy closed(window.get(), &Zuv::Sui::AbstractControllerWindow::windowClosed);
    window->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->tabWidget()->syncHolds().empty());

    delete syncer.data();
    EXPECT_EQ(window->syncStateLed()->toolTip(), "No Connection");
    EXPECT_EQ(window->syncStateLed()->brush().color(), Tebik::GlobalStyleParams::instance()->meterBackground());
}

} // namespace
