// The demonstration beam column of the built-in speaker library, steered the
// way a user does it: added to a working scenario from the library, an area
// in front of it, the beam-steering dialog opened for it and "Run MOM"
// pressed, with small optimiser settings so that the run stays short.
#include "logcapture.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "zuv/app/appresources.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/startup.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal *repo = [] {
        Zuv::registerLinkedLibraries();
        return new Tebil::DCRUniversal();
    }();
    return *repo;
}

TEST(DemoBeamColumn, TheBuiltInColumnSteersToFiniteFiltersFromTheDialog)
{
    Zuv::initAppResources();
    // The dialog's plots take their icons and colours from the program's style.
    Zuv::reloadApplicationStyle();
    QTemporaryDir installation;
    QTemporaryDir appData;
    for (const char *folder : {"presetlib", "demo-projects", "power_amp_library", "speaker_library"})
        QDir(installation.path()).mkpath(QString::fromLatin1(folder));
    QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
    Tebil::ScenarioConfiguration configuration(&repository(), QDir(appData.path()), QDir(installation.path()),
                                               nullptr, Tebil::defaultBuiltInSpeakerLibPath());
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(configuration);
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->speakerLibrary()->systemIds().contains(QStringLiteral("zuv.bc16.column")));

    // The column as the array designer adds it, and an area 10 m ahead of it.
    Tebil::DevicesModel *devices = manager->devicesModel();
    const int id = devices->addSpeakerSystem(QStringLiteral("zuv.bc16.column"), QStringLiteral("single"),
                                             QStringLiteral("Column"), 0);
    ASSERT_GE(id, 0);
    auto *column = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_TRUE(column);
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int areaId = listeners->addListenerObject(Tebil::ListenerObject::RectangleArea);
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(listeners->objectAt(listeners->rowOfId(areaId)));
    ASSERT_TRUE(area);
    area->setValue(QStringLiteral("pos_x"), 10.0);
    area->setValue(QStringLiteral("pos_y"), 0.0);

    {
        Zuv::Dad::BeamsteeringDialog dialog(manager.get());
        dialog.show();
        dialog.openFor(column);
        Tebil::AbstractBeamsteeringAlgo *algo = dialog.algorithmDriver();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog.isArrayReady(); }, 60000));
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return algo->state() == Tebil::AbstractBeamsteeringAlgo::Ready; }, 60000));

        Zuv::Dad::OptimizerSettingsGroup *s = dialog.settingsGroup();
        s->sampleSpacingMRadBox->setValue(100.0);
        s->sampleSpacingBox->setValue(0.5);
        s->orderSpinBox->setValue(2);
        s->orderYBox->setValue(0);
        s->nBeamsSpinBox->setValue(1);
        s->relPhaseBox->setChecked(false);
        s->nFreqNodesSpinBox->setValue(3);
        s->notBelowFreqBox->setValue(100.0);
        s->useNMPostOptimBox->setChecked(false);
        s->masterplanBox->setCurrentIndex(0);
        s->goStrategyBox->setCurrentIndex(0);
        s->nGenBox->setValue(4);
        s->populationBox->setValue(10);

        ZuvTest::LogCapture log;
        QSignalSpy finished(algo, &Tebil::AbstractBeamsteeringAlgo::computationFinished);
        QSignalSpy cancelled(algo, &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
        auto *run = dialog.findChild<QPushButton *>(QStringLiteral("runOptimizerButton"));
        ASSERT_TRUE(run);
        QTest::mouseClick(run, Qt::LeftButton);
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() + cancelled.count() > 0; }, 180000));
        EXPECT_EQ(cancelled.count(), 0) << algo->failure().toStdString() << "\n"
                                        << log.lines().join('\n').toStdString();
        ASSERT_EQ(finished.count(), 1);

        EXPECT_EQ(dialog.syncState(), Zuv::Dad::BeamsteeringDialog::InSync);
        EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("applyButton"))->isEnabled());
        EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("failureMsg"))->isVisible());
        // Every one of the column's eight channels has a designed FIR of finite taps, not silence.
        for (int channel = 0; channel < 8; ++channel) {
            const QList<double> taps = algo->firCoefficients(channel);
            ASSERT_EQ(quint32(taps.size()), algo->firLength()) << channel;
            double energy = 0.0;
            for (const double t : taps) {
                ASSERT_TRUE(std::isfinite(t)) << channel;
                energy += t * t;
            }
            EXPECT_GT(energy, 0.0) << channel;
        }
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace
