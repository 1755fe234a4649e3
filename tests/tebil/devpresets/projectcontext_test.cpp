// One pass of the developer rules through a real project's preset context.
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/prefirdelay.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/presetcontextdbman.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace DevPresetTest;

TEST_F(DevPresets, RulesReadTheProjectContext)
{
    // Declared before the manager and so destroyed after it: the project files still have their
    // directory while the manager shuts down.
    QTemporaryDir dir;
    auto manager = Tebil::DbManager::createWorkingProject(sRepo, nullptr, dir.filePath(QStringLiteral("project")));
    ASSERT_TRUE(manager);
    manager->setDeviceTypeId(140);
    manager->projectSettings()->setValue(QStringLiteral("required_hw_features"), 0x100);
    QSqlQuery q(manager->connection());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO measurements(id, name, spk, offset_ms, measurement_voltage, "
                                      "measurement_mic_distance) VALUES (12, 'Woofer', x'00', 8.0, 2.83, 4.0)")));
    // The row went in through plain SQL, so the models are reloaded before the context is asked
    // about measurement 12.
    manager->reloadModels();

    auto p = sRepo->createOwnedPreset(6500);
    p->setContext(manager->presetContext());
    EXPECT_EQ(Tebil::deviceTypeId(*p), 140);
    EXPECT_EQ(Tebil::amplifierCharacteristic(*p), &manager->amplifierCharacteristic());
    EXPECT_EQ(Tebil::maxFirTaps(*p), 4096);

    // Outputs keep to the inputs the amplifier offers.
    const QList<int> offered = manager->amplifierCharacteristic().availableInputs(false);
    ASSERT_FALSE(offered.isEmpty());
    // Finds the smallest number from 0 up that is not offered: with 0, 1 and 3 offered it would
    // stop at 2.
    int foreign = 0;
    while (offered.contains(foreign))
        ++foreign;
    p->item(addr("/device/output/inputtype"))->setValue(foreign);
    Tebil::updateDerivedPresetValues(*p);
    EXPECT_EQ(get(*p, "/device/output/inputtype").toInt(), offered.first());

    // The measurement's delay moves the automatic pre-FIR delay.
    p->item(addr("/device/output/measurement-id"))->setValue(12);
    p->item(addr("/device/output/crossover-fir/target-delay"))->setValue(20.0);
    // Sound travel time for the microphone distance in the context: at 343.2146 m/s one metre
    // takes about 2.914 ms.
    const double micMs = manager->presetContext()
                             ->value(Tebik::contextAddr().child(QStringLiteral("measurement-mic-distance")))
                             .toDouble()
                         / 343.2146 * 1000.0;
    // The 8 ms offset less the travel time is taken off the 20 ms target, so a distance of 4 m
    // would give 12 + 11.65 = 23.65 ms.
    EXPECT_NEAR(Tebil::autoPreFirDelay(*p, 0).seconds * 1000.0, 20.0 - (8.0 - micMs), 1e-3);
}
