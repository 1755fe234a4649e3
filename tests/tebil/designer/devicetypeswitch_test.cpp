// Switching the project's device type and the routing line of the overview.
#include "presetmanagerfixture.h"

#include "tebil/db/projectsettings.h"

#include "tebik/config/devicefamily.h"

#include "testutil.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace DesignerTest;

using DeviceTypeSwitch = PresetManagerTest;

// Switches an open project's device type through the manager and reads the outcome from its
// signals, the project settings and the type id. The switching tests open a project and set
// mFirsComplete before they act, and connect their listeners before the switch so that signals
// sent inside the call are caught. The routing text is checked apart from that, as a plain
// function of an output number and its targets.
TEST_F(DeviceTypeSwitch, TheSameTypeChangesNothing)
{
    open();
    mFirsComplete = true;
    QSignalSpy type(&manager(), &PresetManager::deviceTypeChanged);
    QSignalSpy smudged(&manager(), &PresetManager::projectSmudged);
    manager().switchDeviceType(141);
    EXPECT_EQ(type.count(), 0);
    EXPECT_EQ(smudged.count(), 0);
}

TEST_F(DeviceTypeSwitch, ConfigurationResetsAndOnlyAmplifiersKeepTheHardwareBit)
{
    struct Row
    {
        int from, to;
        quint32 features, kept;
    };
    // The target type decides what is kept: 0x101 becomes 0x100 for 136, while the same 0x100
    // becomes 0 for 134, 154 and 65.
    const QList<Row> rows{{141, 136, 0x101, 0x100}, {141, 134, 0x100, 0}, {141, 154, 0x100, 0},
                          {134, 141, 0x104, 0x100}, {141, 65, 0x100, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 to %2").arg(row.from).arg(row.to).toStdString());
        // Rows share one test body, so the previous project is torn down by hand; for the first
        // row this runs straight after SetUp, with nothing opened yet.
        TearDown();
        open(row.from, QStringLiteral("project-%1-%2").arg(row.from).arg(row.to).toLatin1().constData());
        mFirsComplete = true;
        Tebil::ProjectSettings *settings = db().projectSettings();
        settings->setValue(QStringLiteral("required_hw_features"), row.features);
        // Both keys are filled to make the reset visible: afterwards the object must equal
        // bridging_mode 0 alone, so the routing key has to be gone.
        manager().setDeviceConfiguration(QJsonObject{{QStringLiteral("bridging_mode"), 4},
                                                     {QStringLiteral("routing"), QJsonArray{}}});
        QStringList order;
        QObject context;
        QObject::connect(&manager(), &PresetManager::projectSmudged, &context, [&] { order << QStringLiteral("smudged"); });
        QObject::connect(&manager(), &PresetManager::deviceTypeChanged, &context,
                         [&](Tebik::DeviceTypeId id) { order << QStringLiteral("type %1").arg(id); });
        manager().switchDeviceType(row.to);
        EXPECT_EQ(manager().deviceTypeId(), row.to);
        EXPECT_EQ(settings->deviceConfiguration(), (QJsonObject{{QStringLiteral("bridging_mode"), 0}}));
        EXPECT_EQ(settings->requiredHwFeatures(), row.kept);
        EXPECT_TRUE(manager().isWorkingPresetDirty());
        ASSERT_FALSE(order.isEmpty());
        // Listeners of the type signal may rely on it being the last one; how many smudged signals
        // precede it is left open.
        EXPECT_EQ(order.last(), QStringLiteral("type %1").arg(row.to));
        EXPECT_EQ(order.count(QStringLiteral("type %1").arg(row.to)), 1);
        EXPECT_EQ(manager().canConvertTo(row.from), manager().configTypeId() == Tebil::configTypeForDeviceType(row.from));
    }
}

TEST_F(DeviceTypeSwitch, RoutingLinesNameTheHardwareOutputsAndTheirMode)
{
    struct Row
    {
        int output;
        QList<QPair<int, bool>> targets;
        const char *line;
    };
    // Numbers print one-based and true prints as (-). Opposite polarities on two targets make BTL,
    // joined by a plus; two equal ones stay SE, even when both are inverted.
    const QList<Row> rows{
        {0, {{0, false}, {1, true}}, "O1 → 1(+)+2(-) BTL"},
        {2, {{2, false}}, "O3 → 3(+) SE"},
        {1, {{2, false}, {3, false}}, "O2 → 3(+),4(+) SE"},
        {0, {{4, true}, {5, true}}, "O1 → 5(-),6(-) SE"},
        {3, {}, "O4 →  SE"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(outputRoutingText(row.output, row.targets), QString::fromUtf8(row.line));
}
