// The signal filter on a real scenario: which device, routing, library and
// scenario changes come through, and how transitions and model reloads hold
// them back into one general change.

#include "simulationworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/simulation/scenariosignalfilter.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/archive/dsdid.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using Tebil::AudioChangeInfo;
using Tebil::ScenarioDbContext;

namespace {

AudioChangeInfo change(bool inputSignal, bool environment, bool force, Tebil::LoudspeakerSystemObject *system = nullptr)
{
    AudioChangeInfo info;
    info.inputSignal = inputSignal;
    info.environment = environment;
    info.forceInputSignal = force;
    info.system = system;
    return info;
}

const AudioChangeInfo general = change(false, false, false);

class SignalFilterTest : public SimulationWorld::World
{
protected:
    SignalFilterTest()
        : filter(qobject_cast<Tebil::ScenarioSignalFilter *>(manager->signalFilter()))
        , spy(filter, &Tebil::ScenarioSignalFilter::audioRelevantChange)
    {
    }

    QList<AudioChangeInfo> emitted()
    {
        QList<AudioChangeInfo> list;
        for (const QList<QVariant> &arguments : spy)
            list << arguments.at(0).value<AudioChangeInfo>();
        spy.clear();
        return list;
    }

    void deviceChanged(Tebil::DeviceObject *device, const QString &field)
    {
        Tebil::DevicesModel *model = manager->devicesModel();
        Q_EMIT model->objectChanged(model->rowOfId(device->id()), field);
    }

    Tebil::ScenarioSignalFilter *filter;
    QSignalSpy spy;
};

TEST_F(SignalFilterTest, AudioChangeInfoIsARegisteredMetatype)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const int id = QMetaType::fromName("Tebil::AudioChangeInfo").id();
#else
    const int id = QMetaType::type("Tebil::AudioChangeInfo");
#endif
    EXPECT_NE(id, 0);
    EXPECT_EQ(id, qMetaTypeId<AudioChangeInfo>());
}

TEST_F(SignalFilterTest, DeviceFieldsThatChangeNoSoundAreDropped)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    const struct
    {
        const char *field;
        bool passes;
    } cases[] = {
        {"name", false},
        {"dsp.unique_id", false},
        {"calc.warnings", false},
        {"dsp.user_preset", false},
        {"calc.filter_state_eff", false},
        {"dsp.filter_state", false},
        {"ls.gain", true},
        {"ls.pos_x", true},
        {"calc.is_eff_mute", true},
        {"dsp.user_input", true},
    };
    for (const auto &c : cases) {
        deviceChanged(system, QString::fromLatin1(c.field));
        const QList<AudioChangeInfo> got = emitted();
        if (c.passes)
            EXPECT_EQ(got, QList<AudioChangeInfo>{change(false, false, false, system)}) << c.field;
        else
            EXPECT_TRUE(got.isEmpty()) << c.field;
    }
}

TEST_F(SignalFilterTest, EditingASystemCarriesItAndRenamingItSaysNothing)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    system->setName(QStringLiteral("Main left"));
    EXPECT_TRUE(emitted().isEmpty());
    system->setValue(QStringLiteral("ls.gain"), -4.5);
    const QList<AudioChangeInfo> got = emitted();
    ASSERT_FALSE(got.isEmpty());
    for (const AudioChangeInfo &info : got)
        EXPECT_EQ(info, change(false, false, false, system));
}

TEST_F(SignalFilterTest, OtherDevicesComeThroughWithoutSystemAndGroupsNotAtAll)
{
    const int groupId = addDevice(Tebil::Dad::SpeakerGroup, QStringLiteral("Group"));
    reloadedDevices();
    Tebil::DeviceObject *group = managed(groupId);
    ASSERT_TRUE(group);
    for (const char *field : {"ls.gain", "calc.mbrs.ls.gain", "device.pos_x"})
        deviceChanged(group, QString::fromLatin1(field));
    EXPECT_TRUE(emitted().isEmpty());

    Tebil::VirtualMatrixObject *matrix = manager->devicesModel()->virtualMatrix();
    ASSERT_TRUE(matrix);
    deviceChanged(matrix, QStringLiteral("dsp.master_gain"));
    EXPECT_EQ(emitted(), QList<AudioChangeInfo>{general});
}

TEST_F(SignalFilterTest, RoutingAndSpeakerLibraryChangesAreGeneralChanges)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    Tebil::RoutingModel *routing = manager->routingModel();
    const struct
    {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"route added",
         [&] {
             route(1, QStringLiteral("vm.direct"), system->id(), QStringLiteral("component.0"));
             routing->reload();
         }},
        {"route changed", [&] { Q_EMIT routing->objectChanged(0, QStringLiteral("in_port_id")); }},
        {"routes removed",
         [&] {
             exec(QStringLiteral("DELETE FROM routing;"));
             routing->reload();
         }},
        {"routing reset", [&] { routing->loadAll(); }},
        {"speaker definitions installed",
         [&] {
             ASSERT_TRUE(configuration->speakerLibraryModel()->install(speakers->archivePath(),
                                                                       DsdId::Dsd(QStringLiteral("other"))));
         }},
    };
    for (const auto &c : cases) {
        c.act();
        const QList<AudioChangeInfo> got = emitted();
        EXPECT_FALSE(got.isEmpty()) << c.what;
        for (const AudioChangeInfo &info : got)
            EXPECT_EQ(info, general) << c.what;
    }
}

TEST_F(SignalFilterTest, ScenarioColumnsSayWhatChanged)
{
    const struct
    {
        const char *column;
        QList<AudioChangeInfo> expected;
    } cases[] = {
        {"excitation_spectrum", {change(true, false, false)}},
        {"system_input_voltage", {change(true, false, false)}},
        {"temperature", {change(false, true, false)}},
        {"humidity", {change(false, true, false)}},
        {"air_absorption", {change(false, true, false)}},
        {"coherent_threshold", {general}},
        {"name", {}},
        {"listener_colour_index", {}},
    };
    for (const auto &c : cases) {
        Q_EMIT manager->scenario()->somethingChanged(QString::fromLatin1(c.column));
        EXPECT_EQ(emitted(), c.expected) << c.column;
    }
    manager->scenario()->setValue(QStringLiteral("temperature"), 27.5);
    EXPECT_EQ(emitted(), QList<AudioChangeInfo>{change(false, true, false)});
}

TEST_F(SignalFilterTest, ChangesInsideATransitionBecomeOneGeneralChangeAtItsEnd)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    {
        ScenarioDbContext::TransitionGuard outer(manager.get());
        {
            ScenarioDbContext::TransitionGuard inner(manager.get());
            for (int i = 0; i < 10; ++i)
                deviceChanged(system, QStringLiteral("ls.gain"));
        }
        EXPECT_TRUE(emitted().isEmpty());
    }
    EXPECT_EQ(emitted(), QList<AudioChangeInfo>{general});

    // Nothing held back: the end of a transition is silent.
    { ScenarioDbContext::TransitionGuard quiet(manager.get()); }
    EXPECT_TRUE(emitted().isEmpty());
}

TEST_F(SignalFilterTest, EnvironmentChangesPassATransitionAtOnceAndLeaveItsEndQuiet)
{
    {
        ScenarioDbContext::TransitionGuard guard(manager.get());
        manager->scenario()->setValue(QStringLiteral("temperature"), 12.0);
        EXPECT_EQ(emitted(), QList<AudioChangeInfo>{change(false, true, false)});
    }
    EXPECT_TRUE(emitted().isEmpty());
}

TEST_F(SignalFilterTest, AModelReloadHoldsChangesBackAndThenSaysEverythingChanged)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    manager->setReloadingModels(true);
    deviceChanged(system, QStringLiteral("ls.gain"));
    EXPECT_TRUE(emitted().isEmpty());
    manager->setReloadingModels(false);
    Q_EMIT manager->modelsReloaded();
    EXPECT_EQ(emitted(), QList<AudioChangeInfo>{change(true, true, true)});

    // A reload inside a transition comes out at its end as a general change.
    {
        ScenarioDbContext::TransitionGuard guard(manager.get());
        Q_EMIT manager->modelsReloaded();
        EXPECT_TRUE(emitted().isEmpty());
    }
    EXPECT_EQ(emitted(), QList<AudioChangeInfo>{general});
}

TEST_F(SignalFilterTest, ARealProjectReloadEndsInTheFullReloadRecord)
{
    const QString path = QDir(installation.path()).filePath(QStringLiteral("reload.tvp"));
    ASSERT_TRUE(manager->writeProject(path));
    spy.clear();
    ASSERT_TRUE(manager->loadFrom(path));
    const QList<AudioChangeInfo> got = emitted();
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.last(), change(true, true, true));
}

} // namespace

// The automatic EQ writes its bands into the virtual matrix, which no device row reports.
TEST_F(SignalFilterTest, EqsWrittenIntoTheVirtualMatrixComeThroughAndItsNameDoesNot)
{
    Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
    ASSERT_TRUE(matrix);
    const Tebik::TIAddr device{"device"};
    matrix->setChildCount(device, QStringLiteral("output"), 1);
    EXPECT_FALSE(emitted().isEmpty());
    const Tebik::TIAddr output{"device", "output", 0};
    matrix->setChildCount(output, QStringLiteral("eq"), 1);
    EXPECT_FALSE(emitted().isEmpty());
    matrix->setValue(Tebik::TIAddr{"device", "output", 0, "eq", 0, "gain", 0}, -6.0);
    EXPECT_EQ(emitted(), QList<AudioChangeInfo>{general});

    if (matrix->contains(Tebik::TIAddr{"device", "name"})) {
        matrix->setValue(Tebik::TIAddr{"device", "name"}, QStringLiteral("Renamed"));
        EXPECT_TRUE(emitted().isEmpty());
    }
}
