// The beam-steering dialog offscreen over a working scenario with a
// one-dimensional beam system (two steerable pistons, one area ahead and one
// aside) and the two-dimensional "plane": binding and the choices each kind
// offers, the priority slider and the algorithm presets, settings that switch
// to Custom, the sync state, the real optimiser with small Custom settings
// (progress polled by the real timer, cancel), results that arrive after the
// array changed, "Apply to Scenario" read back from the preset and the blob,
// the set-up restored from a stored blob, and the device editor's window; and
// a two-dimensional system whose boxes stand in one vertical line, for which
// the 2D algorithms say in words why they cannot steer it.

#include "beamsystemworld.h"
#include "directivitystrip.h"
#include "logcapture.h"
#include "poolhold.h"
#include "quickmomsettings.h"
#include "waituntil.h"

#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/beamsteering/beamsteeringdialogpane.h"
#include "zuv/dadui/beamsteering/bsdareadistributionplot.h"
#include "zuv/dadui/beamsteering/directivityplot.h"
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/daduiregistration.h"

#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/beamsteering/searchstages.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/overlays/progressanimation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>

#include <qwt_plot_curve.h>

#include <algorithm>
#include <functional>
#include <memory>

using Tebil::Mom::AreaType;
using Tebil::Mom::BeamBlob;
using Tebil::Mom::OptimizerParams;
using Zuv::Dad::BeamsteeringDialog;

namespace {

constexpr int kBuildWaitMs = 60000;
constexpr int kRunWaitMs = 180000;

QList<int> itemCodes(const QComboBox *box)
{
    QList<int> codes;
    for (int i = 0; i < box->count(); ++i)
        codes << box->itemData(i).toInt();
    return codes;
}

using ProgressLog = QList<QPair<double, Tebik::WinProgressState>>;

//! Every progress report of a sender, in order.
template<typename Sender>
std::shared_ptr<ProgressLog> recordProgress(Sender *sender)
{
    auto log = std::make_shared<ProgressLog>();
    QObject::connect(sender, &Sender::progressChanged,
                     [log](double value, Tebik::WinProgressState state) { log->append({value, state}); });
    return log;
}

QList<float> firItem(Tebik::DPreset *preset, int output)
{
    return preset->value(Tebik::deviceOutputAddr(output).child(QStringLiteral("fir"))).value<QList<float>>();
}

TEST(BeamsteeringProgress, TheStateIsAMetaTypeThatQueuedConnectionsAndSpiesResolve)
{
    Zuv::Dad::registerDaduiLibrary();
    const QMetaMethod methods[] = {
        QMetaMethod::fromSignal(&Zuv::Dad::BeamsteeringDialog::progressChanged),
        QMetaMethod::fromSignal(&Zuv::Dad::DeviceEditor::beamsteeringProgressChanged),
    };
    for (const QMetaMethod &method : methods)
        EXPECT_NE(method.parameterType(1), int(QMetaType::UnknownType)) << method.methodSignature().constData();
}

//! Keeps every thread of the global pool busy until released (at the latest when it goes).
using ZuvTest::PoolHold;

class BeamsteeringDialogTest : public BeamSystemWorld::World
{
protected:
    void SetUp() override
    {
        Tebil::Mom::reseedEachRun = true;
        // A column of three boxes at (1, 2, 3) aimed along +x: one area on the aim, one behind.
        system = addBeamSystem(Placement());
        ASSERT_TRUE(system);
        ahead = addArea(11.0, 2.0);
        aside = addArea(-20.0, 30.0);
        ASSERT_TRUE(ahead && aside);
        dialog = std::make_unique<BeamsteeringDialog>(manager.get());
    }
    void TearDown() override
    {
        dialog.reset();
        // Cancelled optimiser tasks end on their own; nothing of a test may outlive it.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    template<typename T>
    T *child(const char *name) const
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    //! Opens the dialog for the system and waits until its array is built and the optimiser is ready.
    bool openAndBuild(Tebil::BeamLoudspeakerSystemObject *beam)
    {
        dialog->openFor(beam);
        return ZuvTest::waitUntil([this] { return dialog->isArrayReady(); }, kBuildWaitMs)
            && ZuvTest::waitUntil(
                [this] { return dialog->algorithmDriver()->state() == Tebil::AbstractBeamsteeringAlgo::Ready; },
                kBuildWaitMs);
    }

    //! Small Custom settings through the widgets.
    void chooseQuickCustomSettings(int generations = 4, int population = 10)
    {
        ZuvTest::chooseQuickMomSettings(dialog->settingsGroup(), generations, population);
    }

    //! Runs the optimiser from the button and waits for its end; true when it finished.
    bool runToTheEnd()
    {
        QSignalSpy finished(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationFinished);
        QSignalSpy cancelled(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
        QTest::mouseClick(child<QPushButton>("runOptimizerButton"), Qt::LeftButton);
        ZuvTest::waitUntil([&] { return finished.count() + cancelled.count() > 0; }, kRunWaitMs);
        return finished.count() == 1;
    }

    std::unique_ptr<BeamsteeringDialog> dialog;
    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *ahead = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
};

TEST_F(BeamsteeringDialogTest, FormStartsWithItsNamesTextsAndEverythingOff)
{
    EXPECT_EQ(dialog->objectName(), "Zuv__Dad__BeamsteeringDialog");
    EXPECT_EQ(dialog->windowTitle(), "Dialog");
    EXPECT_EQ(dialog->size(), QSize(1135, 908));
    auto *decay = child<QComboBox>("splDistributionBox");
    QStringList decayTexts;
    for (int i = 0; i < decay->count(); ++i)
        decayTexts << decay->itemText(i);
    EXPECT_EQ(decayTexts, QStringList({"Constant", "-1dB per distance doubling", "-2dB per distance doubling",
                                       "-3dB per distance doubling", "-4dB per distance doubling",
                                       "-5dB per distance doubling", "-6dB per distance doubling"}));
    EXPECT_EQ(itemCodes(decay), QList<int>({1, 2, 3, 0, 4, 5, 6}));
    EXPECT_EQ(decay->currentIndex(), 0);
    EXPECT_EQ(child<QSlider>("contrastSlider")->maximum(), 4);
    EXPECT_FALSE(dialog->settingsGroup()->isVisibleTo(dialog.get()));
    EXPECT_EQ(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), "tabMapping");
    EXPECT_EQ(child<QStackedWidget>("virtAreaWidget")->currentWidget()->objectName(), "virtAreaPage2D");
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Off);
    EXPECT_EQ(child<Tebik::LedIndicator>("stateIndicator")->toolTip(), "Beam filters turned off");
    EXPECT_TRUE(child<QPushButton>("runOptimizerButton")->property("important").toBool());
    EXPECT_FALSE(child<QPushButton>("runOptimizerButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("okButton")->isEnabled());
    EXPECT_FALSE(child<QLabel>("extraAreasMsg")->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->progressTimer()->interval(), 100);
    EXPECT_TRUE(dialog->buildTimer()->isSingleShot());
    EXPECT_EQ(dialog->buildTimer()->interval(), 50);

    // The statics forward to the shared name functions.
    EXPECT_EQ(BeamsteeringDialog::algorithmName(9), "2 Stage Optimization (~1 min)");
    EXPECT_EQ(BeamsteeringDialog::priorityText(2), "50% contrast, 50% SPL");
    EXPECT_EQ(BeamsteeringDialog::virtualAreasText(true, false, true), "Ceiling, Wall");
    EXPECT_EQ(BeamsteeringDialog::levelDecayName(1), "Constant");
}

TEST_F(BeamsteeringDialogTest, OneDimensionalSystemOffersItsChoicesAndBuildsOnce)
{
    dialog->openFor(system);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isEnabled()) << "disabled while the array is built";
    EXPECT_EQ(dialog->windowTitle(), "Beamsteering: " + system->name());
    EXPECT_EQ(itemCodes(child<QComboBox>("qualityBox")), QList<int>({9, 8, 6, 5, 7, 0, 1, 2, 4, 3}));
    EXPECT_EQ(dialog->algorithm(), 9);
    auto *tabs = child<QTabWidget>("tabWidget");
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(dialog->findChild<QWidget *>("tabTopView"))));
    EXPECT_EQ(child<QStackedWidget>("virtAreaWidget")->currentWidget()->objectName(), "virtAreaPage1D");
    EXPECT_TRUE(child<QCheckBox>("muteFloor")->isVisible());
    auto *message = child<QLabel>("extraAreasMsg");
    EXPECT_TRUE(message->isVisible());
    // Its last two words go to a new line together.
    EXPECT_EQ(message->text(), QStringLiteral("1 area(s) outside speaker plane not eligible for\u00a0beamsteering"));
    EXPECT_EQ(dialog->areaModel()->rowCount(), 1);

    ASSERT_TRUE(ZuvTest::waitUntil([this] { return dialog->isArrayReady(); }, kBuildWaitMs));
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(dialog->array()->hasFirstOutputFir());
    // The definition's own filters need no blob to be traced to.
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Off);
    EXPECT_EQ(system->filterState(), int(Tebil::Dad::Off));
    EXPECT_TRUE(child<QPushButton>("applyButton")->isEnabled());
    QTest::mouseClick(child<QPushButton>("resetBeamButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Off);
    EXPECT_TRUE(child<QPushButton>("applyButton")->isEnabled());
    ASSERT_TRUE(ZuvTest::waitUntil(
        [this] { return dialog->algorithmDriver()->state() == Tebil::AbstractBeamsteeringAlgo::Ready; }, 5000));
    EXPECT_TRUE(child<QPushButton>("runOptimizerButton")->isEnabled());
    EXPECT_FALSE(dialog->settingsGroup()->recomputeFirButton->isEnabled());
    EXPECT_NE(dialog->array().get(), nullptr);

    // Opening for the bound system again only brings the window up.
    const std::shared_ptr<Tebil::BeamsteeringArray> built = dialog->array();
    dialog->hide();
    dialog->openFor(system);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isArrayReady());
    EXPECT_FALSE(dialog->buildTimer()->isActive());
    EXPECT_EQ(dialog->array(), built);

    // Cancel closes and unbinds.
    QTest::mouseClick(child<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->speaker(), nullptr);
    EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
}

TEST_F(BeamsteeringDialogTest, UnbindingWhileTheArrayIsBuiltLeavesNothingToApplyAndBindsAgain)
{
    dialog->openFor(system);
    dialog->reject();
    EXPECT_EQ(dialog->speaker(), nullptr);
    // The pending build ends with the array of no system, which nothing takes over.
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return dialog->isEnabled(); }, kBuildWaitMs));
    EXPECT_FALSE(dialog->isArrayReady());
    EXPECT_EQ(dialog->array(), nullptr);
    EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
    ASSERT_TRUE(openAndBuild(system));
    EXPECT_NE(dialog->array(), nullptr);
}

TEST_F(BeamsteeringDialogTest, RemovingTheBoundSystemClosesTheDialog)
{
    ASSERT_TRUE(openAndBuild(system));
    QPointer<Tebil::BeamLoudspeakerSystemObject> bound = system;
    system->remove();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return bound.isNull(); }, 5000));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->speaker(), nullptr);
    EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("okButton")->isEnabled());
}

/*!
 * The Directivity page with the advanced settings beside it, in the
 * application's style and the dialog at the least size it allows: the strip
 * over the plot, folded, lies wholly on the canvas.
 */
TEST_F(BeamsteeringDialogTest, TheDirectivityStripLiesOnItsCanvasAtTheDialogsLeastSizeWithTheAdvancedSettings)
{
    dialog->setStyleSheet(DirectivityStrip::applicationLikeStyle());
    ASSERT_TRUE(openAndBuild(system));
    child<QPushButton>("advancedButton")->click();
    auto *plot = dialog->findChild<Zuv::Dad::DirectivityPlot *>();
    ASSERT_TRUE(plot);
    child<QTabWidget>("tabWidget")->setCurrentWidget(plot->parentWidget());
    ASSERT_TRUE(dialog->settingsGroup()->isVisible());
    ASSERT_TRUE(plot->isVisible());
    // The layout holds the dialog at its minimum.
    dialog->resize(1, 1);
    const auto laidOut = [&] {
        return dialog->size() == dialog->minimumSize() && DirectivityStrip::offCanvas(plot).isEmpty();
    };
    ZuvTest::waitUntil(laidOut, 2000);
    EXPECT_EQ(dialog->size(), dialog->minimumSize());
    const QStringList problems = DirectivityStrip::offCanvas(plot);
    EXPECT_TRUE(problems.isEmpty()) << "canvas " << plot->canvas()->width() << " px: "
                                    << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(DirectivityStrip::rowsOf(plot->control()), 1) << "one row fits even the least canvas";
}

/*!
 * On each page, with the advanced settings shown, every shown button that
 * shows its icon alone (the directivity strip's reset among them) says in
 * its tool tip what it does.
 */
TEST_F(BeamsteeringDialogTest, EachButtonShowingOnlyItsIconSaysWhatItDoes)
{
    ASSERT_TRUE(openAndBuild(system));
    child<QPushButton>("advancedButton")->click();
    auto *tabs = child<QTabWidget>("tabWidget");
    QStringList silent;
    int iconOnly = 0;
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->icon().isNull() || !button->text().trimmed().isEmpty())
                continue;
            ++iconOnly;
            if (button->toolTip().trimmed().isEmpty())
                silent << QStringLiteral("%1: %2 \"%3\" in %4")
                              .arg(tabs->tabText(page), QString::fromLatin1(button->metaObject()->className()),
                                   button->objectName(),
                                   QString::fromLatin1(button->parentWidget()->metaObject()->className()));
        }
    }
    EXPECT_GT(iconOnly, 0) << "no button shows its icon alone";
    EXPECT_TRUE(silent.isEmpty()) << "without a tool tip:\n" << silent.join(QLatin1Char('\n')).toStdString();
}

/*!
 * Shown or hidden, the advanced settings leave the dialog's least size as it
 * is, in the application's style: hidden, they leave their room to the
 * views, so a dialog the user made as small as it goes does not widen
 * itself when they show, nor may it be made narrower while they are hidden.
 * The room is held for the settings' sections as wide as the style makes
 * them when the dialog shows, not as they were before it reached them.
 */
TEST_F(BeamsteeringDialogTest, TheAdvancedSettingsKeepTheDialogsLeastSize)
{
    dialog->setStyleSheet(DirectivityStrip::applicationLikeStyle());
    ASSERT_TRUE(openAndBuild(system));
    auto *advanced = child<QPushButton>("advancedButton");
    ASSERT_FALSE(advanced->isChecked());
    // What the layout holds the dialog at: the offscreen screen bounds the dialog's own minimum.
    const auto least = [&] {
        dialog->layout()->activate();
        return dialog->minimumSizeHint();
    };
    const QSize hidden = least();
    advanced->click();
    ASSERT_TRUE(dialog->settingsGroup()->isVisible());
    const QSize shown = least();
    EXPECT_EQ(shown.width(), hidden.width()) << "shown: " << shown.width() << " px wide, hidden " << hidden.width()
                                             << " px";
    EXPECT_EQ(shown.height(), hidden.height());
    advanced->click();
    ASSERT_FALSE(dialog->settingsGroup()->isVisible());
    EXPECT_EQ(least(), shown) << "hidden again: " << least().width() << " px wide";
}

/*!
 * The choices a box gets once the dialog opens for a system (the algorithms
 * of its kind among them) each fit the box at the dialog's smallest: a box
 * asks for as much as one made afresh with its choices.
 */
TEST_F(BeamsteeringDialogTest, EachChoiceBoxAsksForTheWidthOfItsWidestChoice)
{
    // Laid out before it opens for a system, as when it was shown for another one or before the
    // array designer had any: each box then measured the choices it had.
    dialog->layout()->activate();
    dialog->openFor(system);
    int judged = 0;
    for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
        if (box->count() == 0)
            continue;
        QComboBox fresh(box->parentWidget());
        fresh.setStyleSheet(box->styleSheet());
        for (int i = 0; i < box->count(); ++i)
            fresh.addItem(box->itemIcon(i), box->itemText(i));
        // What a layout gives the box at the least: its minimum width where one is set, else its hint's.
        const int least = box->minimumWidth() > 0 ? box->minimumWidth() : box->minimumSizeHint().width();
        EXPECT_GE(least, fresh.minimumSizeHint().width())
            << box->objectName().toStdString() << " with " << box->count() << " choices";
        ++judged;
    }
    EXPECT_GT(judged, 0);
}

TEST_F(BeamsteeringDialogTest, TwoDimensionalSystemListsAreaAlgorithmsAndPinsSideLobeSuppressionToContrast)
{
    Placement flat;
    flat.boxes = 4;
    flat.systemId = QStringLiteral("sd.plane");
    flat.setupId = QStringLiteral("flat");
    Tebil::BeamLoudspeakerSystemObject *plane = addBeamSystem(flat);
    ASSERT_TRUE(plane);
    ASSERT_EQ(plane->beamsteeringMode(), 1);
    dialog->openFor(plane);
    EXPECT_EQ(itemCodes(child<QComboBox>("qualityBox")), QList<int>({9, 8, 6, 5, 10, 11, 7, 0, 1, 2, 4, 3}));
    auto *tabs = child<QTabWidget>("tabWidget");
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(dialog->findChild<QWidget *>("tabTopView"))));
    EXPECT_EQ(child<QStackedWidget>("virtAreaWidget")->currentWidget()->objectName(), "virtAreaPage2D");
    EXPECT_FALSE(child<QCheckBox>("muteFloor")->isVisible());
    EXPECT_FALSE(child<QLabel>("extraAreasMsg")->isVisible()) << "every area counts for an area array";
    EXPECT_EQ(dialog->areaModel()->rowCount(), 2);
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return dialog->isArrayReady(); }, kBuildWaitMs));

    dialog->selectAlgorithm(10);
    auto *slider = child<QSlider>("contrastSlider");
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(slider->isEnabled());
    auto *lobes = child<QCheckBox>("suppressSideLobesBox");
    QTest::mouseClick(lobes, Qt::LeftButton);
    ASSERT_TRUE(lobes->isChecked());
    EXPECT_EQ(slider->value(), 4);
    EXPECT_FALSE(slider->isEnabled());
    const OptimizerParams &p = dialog->algorithmDriver()->optimizerParams();
    EXPECT_DOUBLE_EQ(p.loudness_weighting, 0.5);
    EXPECT_DOUBLE_EQ(p.flow_weighting, 1.5);
    EXPECT_DOUBLE_EQ(p.silence_weighting, 0.0);
    EXPECT_TRUE(p.gauss_x && p.gauss_y);
    EXPECT_EQ(p.order, 2);
    EXPECT_EQ(p.order_y, 2);
    EXPECT_EQ(dialog->settingsGroup()->orderYBox->value(), 2) << "the widgets show the preset";

    // The distance spacing re-targets an area array.
    dialog->selectAlgorithm(3);
    EXPECT_FALSE(lobes->isEnabled());
    dialog->settingsGroup()->sampleSpacingBox->setValue(0.7);
    EXPECT_DOUBLE_EQ(dialog->algorithmDriver()->optimizerParams().spacing, 0.7);
}

TEST_F(BeamsteeringDialogTest, PrioritySliderFollowsSilenceMutesAndTheAlgorithm)
{
    ASSERT_TRUE(openAndBuild(system));
    auto *slider = child<QSlider>("contrastSlider");
    auto *floor = child<QCheckBox>("muteFloor");
    ASSERT_EQ(dialog->algorithm(), 9);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(slider->isEnabled());

    // Nothing asks for silence: all level for every algorithm; Custom keeps the value.
    const QList<int> codes = itemCodes(child<QComboBox>("qualityBox"));
    dialog->selectAlgorithm(3); // each code below then changes the selection
    for (const int code : codes) {
        SCOPED_TRACE(code);
        slider->setValue(3);
        dialog->selectAlgorithm(code);
        EXPECT_FALSE(slider->isEnabled());
        EXPECT_EQ(slider->value(), code == 3 ? 3 : 0);
    }
    dialog->selectAlgorithm(9);
    ASSERT_EQ(slider->value(), 0);

    QTest::mouseClick(floor, Qt::LeftButton);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 4) << "free for the first time: full contrast";
    EXPECT_DOUBLE_EQ(dialog->algorithmDriver()->optimizerParams().silence_weighting, 0.4);
    EXPECT_TRUE(dialog->algorithmDriver()->optimizerParams().gauss_x);

    slider->setValue(1);
    EXPECT_DOUBLE_EQ(dialog->algorithmDriver()->optimizerParams().silence_weighting, 0.13);
    EXPECT_FALSE(dialog->algorithmDriver()->optimizerParams().gauss_x);
    QTest::mouseClick(child<QCheckBox>("muteWall"), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 1) << "the user's value survives while it stays free";

    QTest::mouseClick(floor, Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>("muteWall"), Qt::LeftButton);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(slider->isEnabled());
    QTest::mouseClick(floor, Qt::LeftButton);
    EXPECT_EQ(slider->value(), 4) << "free again after a forced phase";

    // A Silence area counts as contrast without any mute.
    QTest::mouseClick(floor, Qt::LeftButton);
    ASSERT_TRUE(dialog->areaModel()->setData(dialog->areaModel()->index(0, Zuv::Dad::BeamsteeringAreaModel::RoleColumn),
                                             QVariant::fromValue(AreaType::Silence)));
    EXPECT_TRUE(slider->isEnabled());

    // Quick forces 1 with contrast; Custom freezes the slider and ignores it.
    dialog->selectAlgorithm(0);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_FALSE(slider->isEnabled());
    dialog->selectAlgorithm(3);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->value(), 1);
    const OptimizerParams before = dialog->algorithmDriver()->optimizerParams();
    slider->setValue(3);
    EXPECT_DOUBLE_EQ(dialog->algorithmDriver()->optimizerParams().silence_weighting, before.silence_weighting);
    EXPECT_EQ(dialog->algorithmDriver()->optimizerParams().order, before.order);
}

TEST_F(BeamsteeringDialogTest, EditingASettingSelectsCustomOpensTheGroupAndPushesTheWidgetsRecord)
{
    ASSERT_TRUE(openAndBuild(system));
    Zuv::Dad::OptimizerSettingsGroup *s = dialog->settingsGroup();
    ASSERT_EQ(dialog->algorithm(), 9);
    EXPECT_EQ(dialog->algorithmDriver()->optimizerParams().order, 5);
    EXPECT_EQ(s->orderSpinBox->value(), 5);
    EXPECT_EQ(s->masterplanBox->currentIndex(), 4);
    EXPECT_FALSE(s->isVisibleTo(dialog.get()));

    // The angle spacing alone has no handler: still algorithm 9, record unchanged.
    s->sampleSpacingMRadBox->setValue(40.0);
    EXPECT_EQ(dialog->algorithm(), 9);
    EXPECT_DOUBLE_EQ(dialog->algorithmDriver()->optimizerParams().spacing_angle, 15.0);

    s->orderSpinBox->setValue(7);
    EXPECT_EQ(dialog->algorithm(), 3);
    EXPECT_EQ(child<QComboBox>("qualityBox")->currentText(), "Custom...");
    EXPECT_TRUE(child<QPushButton>("advancedButton")->isChecked());
    EXPECT_TRUE(s->isVisibleTo(dialog.get()));
    EXPECT_FALSE(child<QCheckBox>("suppressSideLobesBox")->isEnabled());
    const OptimizerParams &p = dialog->algorithmDriver()->optimizerParams();
    EXPECT_EQ(p.order, 7);
    EXPECT_DOUBLE_EQ(p.spacing_angle, 40.0) << "read with the whole record";
    EXPECT_EQ(p.masterplan, 4) << "the rest as the preset left the widgets";
    EXPECT_TRUE(p.mixed_phase_terms);
    EXPECT_TRUE(p.use_2step_pre_optim);

    // A FIR setting selects Custom too; back on a preset the widgets show it again.
    dialog->selectAlgorithm(8);
    EXPECT_EQ(s->orderSpinBox->value(), 5);
    EXPECT_TRUE(s->useNMPostOptimBox->isChecked());
    EXPECT_TRUE(child<QCheckBox>("suppressSideLobesBox")->isEnabled());
    s->tightenULFBox->setChecked(true);
    EXPECT_EQ(dialog->algorithm(), 3);
    EXPECT_TRUE(dialog->algorithmDriver()->optimizerParams().tighten_ulf);
}

TEST_F(BeamsteeringDialogTest, OptimiserRunReportsProgressAndApplyWritesTheFirsAndTheBlob)
{
    dialog->show();
    ASSERT_TRUE(openAndBuild(system));
    chooseQuickCustomSettings(40, 40);
    QTest::mouseClick(dialog->settingsGroup()->analyserButton, Qt::LeftButton);
    ASSERT_TRUE(dialog->analyser()->isVisible());
    const std::shared_ptr<ProgressLog> progress = recordProgress(dialog.get());
    Tebik::ProgressAnimation *panel = dialog->progressAnimation();
    QSignalSpy finished(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationFinished);
    QTest::mouseClick(child<QPushButton>("runOptimizerButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Computing);
    EXPECT_TRUE(dialog->progressTimer()->isActive());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(child<QPushButton>("runOptimizerButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("resetBeamButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
    ASSERT_FALSE(progress->isEmpty());
    EXPECT_EQ(progress->first().second, Tebik::WinProgressState::Normal);

    ASSERT_TRUE(finished.wait(kRunWaitMs));
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::InSync);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(dialog->progressTimer()->isActive());
    EXPECT_EQ(progress->last().second, Tebik::WinProgressState::NoProgress);
    EXPECT_EQ(progress->last().first, 0.0);
    EXPECT_TRUE(child<QPushButton>("applyButton")->isEnabled());
    EXPECT_TRUE(dialog->settingsGroup()->recomputeFirButton->isEnabled());
    // The analyser opened from the settings follows the dialog's driver.
    EXPECT_EQ(dialog->analyser()->ratingCurves().first()->dataSize(), 1000u);

    // Apply in InSync: the optimised FIRs, algorithm id 2, filter state UpToDate.
    Tebik::DPreset *preset = system->dspPreset();
    ASSERT_TRUE(preset);
    QTest::mouseClick(child<QPushButton>("applyButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString("/device/algorithm-id")).toInt(), 2);
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString("/device/algorithm-version")).toInt(), 7);
    EXPECT_EQ(system->filterState(), int(Tebil::Dad::UpToDate));
    const QList<double> taps = dialog->algorithmDriver()->firCoefficients(0);
    const QList<float> stored = firItem(preset, 0);
    ASSERT_EQ(stored.size(), taps.size());
    ASSERT_GT(taps.size(), 1);
    for (int i = 0; i < taps.size(); ++i)
        ASSERT_FLOAT_EQ(stored.at(i), float(taps.at(taps.size() - 1 - i))) << i;

    const std::optional<BeamBlob> blob = BeamBlob::fromPreset(*preset);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->quality, 3);
    EXPECT_EQ(blob->spl_distribution, 1);
    EXPECT_EQ(blob->optimizer_params.order, 2);
    EXPECT_EQ(blob->optimizer_params.go_population, 40);
    EXPECT_EQ(blob->optimizer_params.n_gens, 40);
    EXPECT_DOUBLE_EQ(blob->optimizer_params.spacing_angle, 100.0);
    EXPECT_TRUE(blob->optimizer_params.use_2step_pre_optim);
    EXPECT_EQ(blob->contrast, child<QSlider>("contrastSlider")->value());
    EXPECT_FALSE(blob->virtual_areas.mute_floor || blob->virtual_areas.mute_wall || blob->virtual_areas.mute_ceiling);
    ASSERT_EQ(blob->areas.count(ahead->id()), 1u);
    EXPECT_EQ(blob->areas.at(ahead->id()).type, AreaType::Sound);
    EXPECT_EQ(blob->areas.count(aside->id()), 0u) << "areas out of sight are not rows";
    EXPECT_EQ(blob->scenario_hash, Tebil::BeamLoudspeakerSystemObject::scenarioHash(
                                       *system, blob->areas, *manager->listenerObjectsModel()));
    EXPECT_EQ(blob->reserved, 0);

    // Reset Beam and apply in Off: the definition's FIRs, algorithm id 3, filter state Off.
    QTest::mouseClick(child<QPushButton>("resetBeamButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Off);
    QTest::mouseClick(child<QPushButton>("applyButton"), Qt::LeftButton);
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString("/device/algorithm-id")).toInt(), 3);
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString("/device/algorithm-version")).toInt(), 7);
    EXPECT_EQ(system->filterState(), int(Tebil::Dad::Off));
    EXPECT_NE(firItem(preset, 0), stored);

    // Closing and opening again restores the Custom set-up from the blob.
    QTest::mouseClick(child<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->speaker(), nullptr);
    dialog->settingsGroup()->orderSpinBox->setValue(8);
    dialog->openFor(system);
    EXPECT_EQ(dialog->algorithm(), 3);
    EXPECT_EQ(dialog->settingsGroup()->orderSpinBox->value(), 2);
    EXPECT_EQ(dialog->algorithmDriver()->optimizerParams().n_gens, 40);
}

TEST_F(BeamsteeringDialogTest, OnlyAnInSyncResultTurnsOutOfSyncWhenTheSetUpChanges)
{
    ASSERT_TRUE(openAndBuild(system));
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Off) << "the definition's filters";
    QTest::mouseClick(child<QPushButton>("resetBeamButton"), Qt::LeftButton);
    ASSERT_EQ(dialog->syncState(), BeamsteeringDialog::Off);
    auto *decay = child<QComboBox>("splDistributionBox");
    decay->setCurrentIndex(3);
    QTest::mouseClick(child<QCheckBox>("muteCeiling"), Qt::LeftButton);
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Off) << "changes while Off keep Off";
    QTest::mouseClick(child<QCheckBox>("muteCeiling"), Qt::LeftButton);
    chooseQuickCustomSettings();
    auto *led = child<Tebik::LedIndicator>("stateIndicator");

    const struct
    {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"level decay", [&] { decay->setCurrentIndex(decay->currentIndex() == 1 ? 2 : 1); }},
        {"mute box", [&] { QTest::mouseClick(child<QCheckBox>("muteFloor"), Qt::LeftButton); }},
        {"area role",
         [&] {
             Zuv::Dad::BeamsteeringAreaModel *model = dialog->areaModel();
             const QModelIndex role = model->index(0, Zuv::Dad::BeamsteeringAreaModel::AdjustColumn);
             ASSERT_TRUE(model->setData(role, model->data(role, Qt::EditRole).toDouble() - 1.0));
         }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(runToTheEnd());
        ASSERT_EQ(dialog->syncState(), BeamsteeringDialog::InSync);
        EXPECT_FALSE(led->isFading());
        EXPECT_FALSE(dialog->isResultStale());

        // The hover outline of a row changes nothing the optimiser sees.
        Zuv::Dad::BeamsteeringAreaModel *model = dialog->areaModel();
        Q_EMIT model->dataChanged(model->index(0, 0), model->index(0, 3), {523});
        EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::InSync);
        EXPECT_FALSE(dialog->isResultStale());

        c.change();
        EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::OutOfSync);
        EXPECT_TRUE(led->isFading());
        EXPECT_EQ(led->toolTip(), "Run MOM to sync beam filters to settings");
        EXPECT_TRUE(dialog->isResultStale());
        EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
    }
}

TEST_F(BeamsteeringDialogTest, ResultsOfAChangedArrayAreThrownAwayAndEndOutOfSync)
{
    ASSERT_TRUE(openAndBuild(system));
    chooseQuickCustomSettings();

    // Moving the system while the optimiser runs: the run's result never reaches the views.
    QSignalSpy ended(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
    QSignalSpy finished(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationFinished);
    QTest::mouseClick(child<QPushButton>("runOptimizerButton"), Qt::LeftButton);
    system->setValue(QStringLiteral("ls.pos_x"), 2.0);
    EXPECT_FALSE(dialog->isArrayReady());
    EXPECT_FALSE(dialog->isEnabled());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return ended.count() + finished.count() > 0; }, kRunWaitMs));
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return dialog->isArrayReady(); }, kBuildWaitMs));
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::OutOfSync);

    // A FIR stage that ends while a rebuild is pending is thrown away as well.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [this] { return dialog->algorithmDriver()->state() == Tebil::AbstractBeamsteeringAlgo::Ready; }, 5000));
    ASSERT_TRUE(runToTheEnd());
    ASSERT_EQ(dialog->syncState(), BeamsteeringDialog::InSync);
    const Tebil::BeamsteeringArray::FilterList shown = dialog->array()->currentOutputFilters();
    ZuvTest::LogCapture log;
    finished.clear();
    QTest::mouseClick(dialog->settingsGroup()->recomputeFirButton, Qt::LeftButton);
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::Computing);
    // A rebuild that stays pending until the stage has ended, however long the stage takes.
    dialog->buildTimer()->start(3600000);
    ASSERT_TRUE(finished.wait(kRunWaitMs));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Throwing away computation result: Array has changed..."));
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::OutOfSync);
    EXPECT_EQ(dialog->array()->currentOutputFilters(), shown);
}

TEST_F(BeamsteeringDialogTest, ProgressIsPolledWhileOptimisingAndCancelEndsTheRunOutOfSync)
{
    dialog->show();
    ASSERT_TRUE(openAndBuild(system));
    chooseQuickCustomSettings();
    const std::shared_ptr<ProgressLog> progress = recordProgress(dialog.get());
    QSignalSpy cancelled(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
    // The pool is held, so the optimiser stays queued: running for the dialog, but it cannot end first.
    PoolHold hold;
    QTest::mouseClick(child<QPushButton>("runOptimizerButton"), Qt::LeftButton);
    ASSERT_TRUE(dialog->progressAnimation()->isVisible());

    // The real 100 ms timer polls the driver's progress, shown with the classic plan's texts.
    QLabel *caption = dialog->progressAnimation()->caption();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return caption->text() == "Meditating about beams..."; }, 5000));
    ASSERT_GE(progress->count(), 2);
    EXPECT_EQ(progress->at(1), qMakePair(0.0, Tebik::WinProgressState::Normal));
    EXPECT_EQ(dialog->progressAnimation()->progressBar()->maximum(), 100);
    EXPECT_EQ(dialog->progressAnimation()->progressBar()->value(), 0);
    ASSERT_EQ(dialog->algorithmDriver()->state(), Tebil::AbstractBeamsteeringAlgo::Optimizing);

    progress->clear();
    QTest::mouseClick(dialog->progressAnimation()->cancelButton(), Qt::LeftButton);
    hold.release();
    EXPECT_FALSE(dialog->progressTimer()->isActive());
    EXPECT_EQ(caption->text(), "STOPPING");
    ASSERT_FALSE(progress->isEmpty());
    EXPECT_EQ(progress->first().second, Tebik::WinProgressState::Paused);
    ASSERT_TRUE(cancelled.wait(kRunWaitMs));
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::OutOfSync);
    EXPECT_FALSE(dialog->progressAnimation()->isVisible());
    EXPECT_EQ(progress->last().second, Tebik::WinProgressState::NoProgress);
}

TEST_F(BeamsteeringDialogTest, AFailedRunSaysWhyInTheDialogUntilTheNextRunStarts)
{
    // A column of one box has a single element: no height to steer along.
    Placement single;
    single.boxes = 1;
    Tebil::BeamLoudspeakerSystemObject *lone = addBeamSystem(single);
    ASSERT_TRUE(lone);
    dialog->show();
    ASSERT_TRUE(openAndBuild(lone));
    chooseQuickCustomSettings();
    auto *failure = child<QLabel>("failureMsg");
    EXPECT_FALSE(failure->isVisible());

    ZuvTest::LogCapture log;
    EXPECT_FALSE(runToTheEnd());
    EXPECT_EQ(dialog->syncState(), BeamsteeringDialog::OutOfSync);
    EXPECT_FALSE(child<QPushButton>("applyButton")->isEnabled());
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(),
              "Beam steering failed: Beam steering needs at least two beam channels, but the array has one");

    // The next run clears it, whatever it ends with.
    PoolHold hold;
    QTest::mouseClick(child<QPushButton>("runOptimizerButton"), Qt::LeftButton);
    EXPECT_FALSE(failure->isVisible());
    QSignalSpy cancelled(dialog->algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
    hold.release();
    ASSERT_TRUE(cancelled.wait(kRunWaitMs));
    EXPECT_TRUE(failure->isVisible());
}

TEST_F(BeamsteeringDialogTest, BindingRestoresTheStoredSetUpAndAStoredPriorityOnlyWhenThereIsOne)
{
    Tebik::DPreset *preset = system->dspPreset();
    ASSERT_TRUE(preset);
    const struct
    {
        int stored;
        int shown;
    } cases[] = {{-1, 4}, {2, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        BeamBlob blob;
        blob.areas[qint32(ahead->id())] = {AreaType::Silence, 0.0};
        blob.spl_distribution = 4;
        blob.quality = 8;
        blob.virtual_areas.mute_floor = true;
        blob.contrast = c.stored;
        BeamBlob::toPreset(*preset, blob, BeamBlob::AlgorithmIdOff);
        dialog->openFor(system);
        EXPECT_TRUE(child<QCheckBox>("muteFloor")->isChecked());
        EXPECT_FALSE(child<QCheckBox>("muteWall")->isChecked());
        EXPECT_EQ(dialog->levelDecay(), 4);
        EXPECT_EQ(dialog->algorithm(), 8);
        EXPECT_EQ(dialog->areaModel()->roleOfId(ahead->id()), AreaType::Silence);
        EXPECT_EQ(child<QSlider>("contrastSlider")->value(), c.shown);
        EXPECT_TRUE(child<QSlider>("contrastSlider")->isEnabledTo(dialog.get())) << "the dialog waits for its array";
        EXPECT_DOUBLE_EQ(dialog->algorithmDriver()->optimizerParams().silence_weighting,
                         OptimizerParams::forAlgorithm(8, c.shown, false).silence_weighting);
        dialog->reject();
    }

    // A blob that does not read leaves the widgets. It marks steered filters not reproducible; filters that
    // are off (the definition's own) stay off, and opening the window then changes nothing in the scenario.
    preset->setValue(Tebik::TIAddr::fromString("/device/beam-blob"), QStringLiteral("not a blob"));
    const struct
    {
        Tebil::Dad::FilterState stored;
        Tebil::Dad::FilterState after;
        BeamsteeringDialog::SyncState sync;
    } unreadable[] = {
        {Tebil::Dad::Off, Tebil::Dad::Off, BeamsteeringDialog::Off},
        {Tebil::Dad::UpToDate, Tebil::Dad::NotReproducible, BeamsteeringDialog::OutOfSync},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(int(c.stored));
        system->setFilterState(c.stored);
        QSignalSpy changes(manager.get(), &Tebil::ScenarioDbManager::userChange);
        ZuvTest::LogCapture log;
        dialog->openFor(system);
        EXPECT_TRUE(log.contains(QtDebugMsg, "No beam-blob could be read, leaving UI state as is"));
        EXPECT_EQ(system->filterState(), int(c.after));
        EXPECT_EQ(changes.isEmpty(), c.stored == c.after);
        EXPECT_EQ(dialog->syncState(), c.sync);
        EXPECT_TRUE(child<QCheckBox>("muteFloor")->isChecked());
        EXPECT_EQ(dialog->levelDecay(), 4);
        dialog->reject();
    }
}

TEST_F(BeamsteeringDialogTest, TheDeviceEditorOpensItsBeamWindowForABeamSystem)
{
    dialog.reset();
    Zuv::Dad::DeviceEditor editor(manager.get(), nullptr, configuration.get(), nullptr, nullptr, nullptr, nullptr,
                                  QList<QAction *>());
    auto *pane = qobject_cast<Zuv::Dad::BeamsteeringDialogPane *>(
        editor.pane(Zuv::Dad::DeviceEditorPane::BeamsteeringDialog));
    ASSERT_TRUE(pane) << "the registered pane hosts the dialog";
    BeamsteeringDialog *window = pane->dialog();
    EXPECT_FALSE(window->isVisible());

    editor.selectObject(system);
    auto *steer = editor.findChild<QPushButton *>(QStringLiteral("beamButtonSteer"));
    ASSERT_TRUE(steer);
    steer->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(pane->isVisible()) << "the dialog is the window, not the pane";
    EXPECT_EQ(window->speaker(), system);
    EXPECT_EQ(window->windowTitle(), "Beamsteering: " + system->name());

    // The dialog's progress reaches the editor for the taskbar.
    auto progress = std::make_shared<ProgressLog>();
    QObject::connect(&editor, &Zuv::Dad::DeviceEditor::beamsteeringProgressChanged,
                     [progress](double value, Tebik::WinProgressState state) { progress->append({value, state}); });
    Q_EMIT window->progressChanged(0.25, Tebik::WinProgressState::Normal);
    ASSERT_EQ(progress->count(), 1);
    EXPECT_EQ(progress->first(), qMakePair(0.25, Tebik::WinProgressState::Normal));

    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->speaker(), nullptr);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !window->buildTimer()->isActive(); }, 1000));
}

/*!
 * A two-dimensional system whose boxes nonetheless stand in one vertical
 * line: the 2D algorithms are offered for it, and a run of one of them has
 * no horizontal positions to spread the beam over.
 */
class LinedUpAreaArrayTest : public BeamSystemWorld::World
{
protected:
    LinedUpAreaArrayTest()
        : World([](QJsonObject &descriptor) {
            QJsonArray elements;
            for (int i = 0; i < 3; ++i)
                elements.append(QJsonObject{{"component_id", "~.box"},
                                            {"position", QJsonArray{0, 0, -0.5 * i}},
                                            {"direction", QJsonArray{0, 0, 0}}});
            QJsonArray systems = descriptor.value("speaker_systems").toArray();
            systems.append(QJsonObject{{"speaker_system_id", "~.pole"},
                                       {"name", "Pole"},
                                       {"manufacturer", "Maker"},
                                       {"system_category", 4},
                                       {"dsp_type_id", 273},
                                       {"setups", QJsonArray{QJsonObject{{"setup_id", "line"},
                                                                         {"name", "Line"},
                                                                         {"beamsteering_mode", "2d"},
                                                                         {"elements", elements}}}}});
            descriptor["speaker_systems"] = systems;
        })
    {
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

TEST_F(LinedUpAreaArrayTest, ATwoDimensionalAlgorithmSaysInWordsWhyItCannotSteerElementsInOneLine)
{
    Placement pole;
    pole.systemId = QStringLiteral("sd.pole");
    pole.setupId = QStringLiteral("line");
    Tebil::BeamLoudspeakerSystemObject *system = addBeamSystem(pole);
    ASSERT_TRUE(system);
    ASSERT_EQ(system->beamsteeringMode(), 1);
    ASSERT_TRUE(addArea(11.0, 2.0));
    BeamsteeringDialog dialog(manager.get());
    dialog.show();
    dialog.openFor(system);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            return dialog.isArrayReady()
                && dialog.algorithmDriver()->state() == Tebil::AbstractBeamsteeringAlgo::Ready;
        },
        kBuildWaitMs));

    for (const int code : {10, 11}) {
        SCOPED_TRACE(code);
        dialog.selectAlgorithm(code);
        ASSERT_EQ(dialog.algorithm(), code);
        ZuvTest::LogCapture log;
        QSignalSpy cancelled(dialog.algorithmDriver(), &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("runOptimizerButton")), Qt::LeftButton);
        ASSERT_TRUE(cancelled.wait(kRunWaitMs));
        auto *failure = dialog.findChild<QLabel *>(QStringLiteral("failureMsg"));
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->isVisible());
        EXPECT_EQ(failure->text().toStdString(),
                  "Beam steering failed: Two-dimensional beam steering (Order Y above 0, as in the MOM 2D "
                  "algorithms) needs beam elements side by side at two or more horizontal positions, but all 3 beam "
                  "channels stand in one vertical line: steer them with an algorithm that is not 2D");
        EXPECT_EQ(dialog.syncState(), BeamsteeringDialog::OutOfSync);
    }
}

} // namespace

//! A beam array in a project without an audience area yet.
class BeamWithoutAudienceTest : public BeamSystemWorld::World
{
protected:
    void TearDown() override
    {
        dialog.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<BeamsteeringDialog> dialog;
};

TEST_F(BeamWithoutAudienceTest, TheEmptyAreaSettingsAndTheGreyedRunSayAnAreaIsNeededUntilOneIsThere)
{
    Tebil::BeamLoudspeakerSystemObject *system = addBeamSystem(Placement());
    ASSERT_TRUE(system);
    dialog = std::make_unique<BeamsteeringDialog>(manager.get());
    dialog->openFor(system);
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return dialog->isArrayReady(); }, kBuildWaitMs));
    auto *table = dialog->findChild<QAbstractItemView *>(QStringLiteral("areasTable"));
    auto *run = dialog->findChild<QPushButton *>(QStringLiteral("runOptimizerButton"));
    ASSERT_TRUE(table && run);
    auto *hint = table->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "the empty table says nothing";
    EXPECT_EQ(dialog->areaModel()->rowCount(), 0);
    EXPECT_EQ(hint->text(), "No audience area lies in the array's plane: add one in front of it on the Audience tab "
                            "to aim the beam at.");
    // The SPL Distribution tab's plot says why it is empty too, below its strip.
    auto *distribution = dialog->findChild<Zuv::Dad::BsdAreaDistributionPlot *>();
    ASSERT_TRUE(distribution);
    auto *plotHint = distribution->canvas()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(plotHint) << "the empty distribution plot says nothing";
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(distribution))
            tabs->setCurrentIndex(i);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(distribution->isVisible());
    EXPECT_FALSE(plotHint->textRect().isNull()) << distribution->canvas()->width() << "x"
                                                << distribution->canvas()->height();
    EXPECT_EQ(dialog->algorithmDriver()->state(), Tebil::AbstractBeamsteeringAlgo::NotReady);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(run->toolTip().startsWith("Nothing to aim at yet")) << qPrintable(run->toolTip());

    addArea(11.0, 2.0);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [this] { return dialog->algorithmDriver()->state() == Tebil::AbstractBeamsteeringAlgo::Ready; },
        kBuildWaitMs));
    EXPECT_EQ(dialog->areaModel()->rowCount(), 1);
    EXPECT_TRUE(hint->text().isEmpty()) << qPrintable(hint->text());
    EXPECT_TRUE(plotHint->textRect().isNull());
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(run->toolTip(), "Compute the beam filters that aim the array at its Sound areas.");
}
