// The demo hall's first subsystem (the main array, set on the stalls)
// equalised as a user does it: "Auto EQ...", "Recompute" with five bands,
// OK into the virtual matrix; then the stalls spectrum read from the
// spectrum view as the window shows it (1/12-octave bands), with the side
// column of the other subsystem on and muted, and after the found high shelf
// is set to 0 dB; with the hall's air absorption off and switched on.
#include "curvelevels.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/signal/eqtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/startup.h"
#include "zuv/dadui/autoeq/applyautoeqplot.h"
#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/spectrum.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kFrequencies[] = {1000.0, 10000.0, 20000.0};

//! Levels at 1, 10 and 20 kHz: the curve's point nearest to each on a log scale.
struct Levels
{
    double at[3];
    double relative(int i) const { return at[i] - at[0]; }
};

Levels levelsOf(const QwtPlotCurve *curve)
{
    Levels levels{};
    for (int i = 0; i < 3; ++i)
        levels.at[i] = ZuvTest::levelNear(curve, kFrequencies[i]);
    return levels;
}

std::string text(const char *what, const Levels &levels)
{
    return QStringLiteral("%1: 1k %2, 10k %3, 20k %4 dB")
        .arg(QString::fromLatin1(what))
        .arg(levels.at[0], 0, 'f', 2)
        .arg(levels.at[1], 0, 'f', 2)
        .arg(levels.at[2], 0, 'f', 2)
        .toStdString();
}

//! With and without air absorption: the page's curves and the spectrum take the scenario's one setting.
class DemoHallAutoEq : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        Zuv::registerLinkedLibraries();
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository, QDir(appData.path()),
                                                                       QDir(installation.path()));
        manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->loadFrom(QDir(QStringLiteral(ZUV_DEMO_PROJECTS)).filePath(QStringLiteral("demo-hall.tvp"))));
        // The hall is written without air absorption.
        ASSERT_FALSE(manager->scenario()->value(QStringLiteral("air_absorption")).toBool());
        manager->scenario()->setValue(QStringLiteral("air_absorption"), GetParam());
        simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
        ASSERT_TRUE(simulation);
        // As in the window: the view exists before the simulation is switched on, so it shows band levels.
        spectrum = std::make_unique<Zuv::Dad::Spectrum>(manager.get(), simulation, false);
        simulation->setActive(true);
        ASSERT_TRUE(spectrum->bandType().has_value());
        for (Zuv::Dad::ListenerCurve *curve : spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
            if (curve->listenerName() == QLatin1String("Stalls"))
                stalls = curve;
        ASSERT_TRUE(stalls);
        for (Tebil::LoudspeakerSystemObject *system : manager->devicesModel()->loudspeakerSystems())
            if (system->name() == QLatin1String("Side Column"))
                column = system;
        ASSERT_TRUE(column);
    }
    void TearDown() override
    {
        spectrum.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    //! The stalls curve after the edit: once the audio system it changed is built and the curve computed from it.
    Levels stallsLevelsAfter(const std::function<void()> &edit)
    {
        QSignalSpy rebuilt(simulation, &Tebil::ScenarioSimulation::audioSystemChanged);
        edit();
        EXPECT_TRUE(ZuvTest::waitUntil(
            [&] {
                return !rebuilt.isEmpty() && !simulation->isBuilding()
                    && stalls->curveState() == Zuv::Dad::ListenerCurve::Ready;
            },
            60000));
        return levelsOf(stalls->curve());
    }

    Tebil::DCRUniversal repository;
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr manager;
    Tebil::Simulation *simulation = nullptr;
    std::unique_ptr<Zuv::Dad::Spectrum> spectrum;
    Zuv::Dad::ListenerCurve *stalls = nullptr;
    Tebil::LoudspeakerSystemObject *column = nullptr;
};

TEST_P(DemoHallAutoEq, TheStallsCurveIsTheResultOfTheMainArrayPlusTheSideColumnAndFollowsEveryEdit)
{
    Tebil::AutoEqObject *autoEq = manager->autoEqsModel()->autoEqAt(0);
    ASSERT_TRUE(autoEq && autoEq->listenerObject());
    ASSERT_EQ(autoEq->listenerObject()->valueAt(2).toString(), QStringLiteral("Stalls"));
    ASSERT_EQ(autoEq->loudspeakerSystems().size(), 1);
    ASSERT_EQ(autoEq->loudspeakerSystems().first()->name(), QStringLiteral("Main Array"));
    ASSERT_NE(column->autoEqId(), autoEq->id()) << "the side column lies in the other subsystem";

    Zuv::Dad::AutoEqDialog dialog(manager.get(), manager->devicesModel(), nullptr, nullptr);
    dialog.showFor(autoEq);
    ASSERT_TRUE(ZuvTest::waitUntil([autoEq] { return autoEq->isModelCurveReady(); }, 60000));
    dialog.tabs()->setCurrentIndex(1);
    Zuv::Dad::ApplyAutoEqWidget *page = dialog.applyPage();
    // No DSP device feeds the hall's systems: the EQ goes into the virtual matrix.
    ASSERT_EQ(page->findChild<QComboBox *>(QStringLiteral("applyToSelector"))->currentIndex(),
              int(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix));
    page->findChild<QPushButton *>(QStringLiteral("recomputeButton"))->click();
    ASSERT_TRUE(ZuvTest::waitUntil([page] { return !page->isIirComputing(); }, 60000));
    const QwtPlotCurve *resultCurve = nullptr;
    for (QwtPlotItem *item : page->findChild<Zuv::Dad::ApplyAutoEqPlot *>()->itemList(QwtPlotItem::Rtti_PlotCurve))
        if (item->title().text() == QLatin1String("Result"))
            resultCurve = static_cast<const QwtPlotCurve *>(item);
    ASSERT_TRUE(resultCurve);
    const Levels result = levelsOf(resultCurve);
    SCOPED_TRACE(text("page's Result", result));
    // Flat up to the target's low-pass, which is 3 dB down at 20 kHz; with air absorption the five bands
    // leave some more of its loss there.
    EXPECT_NEAR(result.relative(1), 0.0, 2.5);
    EXPECT_LT(result.relative(2), -2.0);
    EXPECT_GT(result.relative(2), GetParam() ? -10.0 : -5.0);

    const Levels applied = stallsLevelsAfter([&dialog] { dialog.accept(); });
    SCOPED_TRACE(text("Stalls applied", applied));
    const Levels mainArrayAlone =
        stallsLevelsAfter([this] { column->setValue(QStringLiteral("ls.is_mute"), true); });
    SCOPED_TRACE(text("Stalls, side column muted", mainArrayAlone));
    EXPECT_NEAR(stallsLevelsAfter([this] { column->setValue(QStringLiteral("ls.is_mute"), false); }).at[0],
                applied.at[0], 0.01);
    Tebil::LoudspeakerSystemObject *mainArray = autoEq->loudspeakerSystems().first();
    const Levels columnAlone =
        stallsLevelsAfter([mainArray] { mainArray->setValue(QStringLiteral("ls.is_mute"), true); });
    SCOPED_TRACE(text("Stalls, main array muted", columnAlone));
    stallsLevelsAfter([mainArray] { mainArray->setValue(QStringLiteral("ls.is_mute"), false); });

    // The main array alone is what the page predicted, air absorption included: the applied EQ is the
    // computed one. (The spectrum's 1/12-octave bands smooth the steep top end a little.)
    EXPECT_NEAR(mainArrayAlone.relative(1), result.relative(1), 2.5);
    EXPECT_NEAR(mainArrayAlone.relative(2), result.relative(2), 2.5);
    // The side column, in the other subsystem and not equalised here, adds its sound to the stalls curve,
    // which lies above either part alone; it counts at 1 kHz and has little left at 20 kHz.
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(applied.at[i], std::max(mainArrayAlone.at[i], columnAlone.at[i]) - 0.01) << kFrequencies[i];
    EXPECT_GT(applied.at[0], mainArrayAlone.at[0] + 3.0);
    EXPECT_LT(columnAlone.at[2], mainArrayAlone.at[2] - 20.0);

    // The user's edit: the found high shelf to 0 dB. The stalls curve follows it: at the top, where the
    // main array counts, and less at 1 kHz than the main array alone does, as the column stays as it was.
    Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
    ASSERT_TRUE(matrix);
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(autoEq->row());
    QList<Tebik::TIAddr> shelves;
    for (int i = 0; i < matrix->childCount(output, QStringLiteral("eq")); ++i) {
        const Tebik::TIAddr band = output.child(QStringLiteral("eq"), i);
        if (matrix->value(band.child(QStringLiteral("eqtype"))).toInt() == Tebik::Eqtype::HighShelf12
            && matrix->value(band.child(QStringLiteral("gain"))).toDouble() > 3.0)
            shelves << band;
    }
    ASSERT_EQ(shelves.size(), 1) << "the fit found no boosting high shelf";
    const Levels edited =
        stallsLevelsAfter([&] { matrix->setValue(shelves.first().child(QStringLiteral("gain")), 0.0); });
    SCOPED_TRACE(text("Stalls, high shelf at 0 dB", edited));
    EXPECT_LT(edited.at[2], applied.at[2] - 2.0);
    const Levels mainArrayEdited =
        stallsLevelsAfter([this] { column->setValue(QStringLiteral("ls.is_mute"), true); });
    SCOPED_TRACE(text("Stalls, high shelf at 0 dB, side column muted", mainArrayEdited));
    column->setValue(QStringLiteral("ls.is_mute"), false);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(edited.at[i], std::max(mainArrayEdited.at[i], columnAlone.at[i]) - 0.01) << kFrequencies[i];
    EXPECT_LT(std::abs(edited.at[0] - applied.at[0]), std::abs(mainArrayEdited.at[0] - mainArrayAlone.at[0]) - 1.0);
}

INSTANTIATE_TEST_SUITE_P(AirAbsorption, DemoHallAutoEq, ::testing::Bool());

} // namespace
