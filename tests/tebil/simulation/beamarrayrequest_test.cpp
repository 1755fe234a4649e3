// The array model of a real beam system: a scenario row of the speaker
// fixture's beam-steered line with two boxes, whose definition gives each box
// two pistons 20 cm apart and a DSP of two channels (a high-pass and a
// -3 dB, 1 ms stage), built by both request functions.

#include "amplifierworld.h"
#include "archivefixture.h"
#include "speakersystemfixture.h"
#include "sqlexec.h"
#include "twochannelboxes.h"

#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

namespace {

using ArrayPtr = std::shared_ptr<Tebil::BeamsteeringArray>;

using TwoChannelBoxes::twoChannelBoxes;

class BeamArrayRequest : public AmplifierWorld::World
{
protected:
    BeamArrayRequest()
    {
        SpeakerSystemFixture::Library speakers(twoChannelBoxes);
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        EXPECT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
        system = addBeamSystem();
        // The beam preset as the system writes it from its definition: one output per DSP channel.
        if (system)
            system->resetBeamFilters();
    }

    QVariant insert(const QString &sql, const QVariantList &values)
    {
        return TestSql::exec(manager->database(), sql, values);
    }

    //! The line at (1, 2, 3) aimed at 45 degrees, two boxes, its own DSP row with the default preset of its type.
    Tebil::BeamLoudspeakerSystemObject *addBeamSystem()
    {
        const QVariant dspId = insert(QStringLiteral("INSERT INTO dsp(device_type_id, vendor_id, model_id, unique_id, "
                                                     "filter_state, active_preset_id, user_preset) "
                                                     "VALUES (273, 29, 1, 1, 1, 65536, ?)"),
                                      {manager->configRepo()->defaultPresetXml(252)});
        const int id = insert(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (1, 'Beam', ?)"), {dspId})
                           .toInt();
        insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                              "dir_phi, gain) VALUES (?, 'sd.dspline', 1, 2, 3, 45, 0)"),
               {id});
        for (int box = 0; box < 2; ++box) {
            insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                  "filter_setting) VALUES (?, 'sd.box', 0, 0, 0)"),
                   {id});
        }
        devices->reload();
        return qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    static ArrayPtr arrayOf(QFuture<ArrayPtr> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        if (!Tebik::AsyncFuture::hasResult(future))
            return nullptr;
        return future.result();
    }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
};

TEST_F(BeamArrayRequest, TheArrayHasTheSystemsElementsPositionsAndChannelFilters)
{
    ASSERT_TRUE(system);
    manager->scenario()->setValue(QStringLiteral("temperature"), 25.0);
    manager->scenario()->setValue(QStringLiteral("humidity"), 30.0);
    manager->scenario()->setValue(QStringLiteral("air_absorption"), true);
    const QList<Tebil::BeamLoudspeakerSystemObject::ChannelStack> stacks = system->channelFilterStacks();
    ASSERT_EQ(stacks.size(), 4) << "two channels per box";

    struct Request
    {
        const char *name;
        std::function<QFuture<ArrayPtr>()> start;
    };
    const Request requests[] = {
        {"simulation", [&] { return Tebil::Simulation::beamsteeringArray(system, manager->scenario(), false); }},
        {"views", [&] { return Tebil::Dad::beamsteeringArrayFor(system, manager.get(), 0); }},
    };
    for (const Request &request : requests) {
        SCOPED_TRACE(request.name);
        const ArrayPtr array = arrayOf(request.start());
        ASSERT_TRUE(array);
        EXPECT_EQ(array->beamsteeringMode(), system->beamsteeringMode());

        // One speaker of four pistons, each fed by its own DSP output.
        const Tebik::AudioSystem &audio = array->audioSystem();
        ASSERT_EQ(audio.speakers.size(), 1u);
        EXPECT_EQ(audio.speakers.front().radiators.size(), 4u);
        EXPECT_EQ(array->outputCount(), 4u);
        EXPECT_EQ(array->beamChannelCount(), 4);
        EXPECT_DOUBLE_EQ(audio.environment->temperature(), 25.0);
        EXPECT_DOUBLE_EQ(audio.environment->humidity(), 30.0);
        EXPECT_TRUE(audio.environment->airAbsorption);

        // Output k drives element k: a vertical column at the system's place, 20 cm apart within a
        // box and 30 cm from box to box. Each element is its box's radiator holding the piston.
        const Tebik::AudioSystem::Speaker &speaker = audio.speakers.front();
        std::vector<Tebik::Point3d> positions;
        for (std::size_t k = 0; k < speaker.radiators.size(); ++k) {
            const auto connection = audio.connections.find(speaker.input(k));
            ASSERT_NE(connection, audio.connections.end()) << k;
            EXPECT_EQ(connection->second, array->dsp().output(k)) << k;
            const auto *box = dynamic_cast<const Tebik::CompositeRadiator *>(speaker.radiators[k].get());
            ASSERT_TRUE(box && box->radiators().size() == 1) << k;
            const Tebik::Point3d inBox = box->radiators().front()->placement().position;
            positions.push_back(speaker.internal->placement.map(box->placement().map(inBox)));
        }
        const double gaps[] = {0.2, 0.3, 0.2};
        for (std::size_t k = 0; k < positions.size(); ++k) {
            EXPECT_NEAR(positions[k].x, 1.0, 1e-9) << k;
            EXPECT_NEAR(positions[k].y, 2.0, 1e-9) << k;
            if (k > 0) {
                EXPECT_NEAR(positions[k - 1].z - positions[k].z, gaps[k - 1], 1e-9) << k;
            }
        }

        // The slots hold the system's channel stacks, the high-pass channels first in each box.
        ASSERT_EQ(array->channels().size(), 4u);
        for (int k = 0; k < 4; ++k) {
            const Tebil::BeamsteeringArray::ChannelSlot &slot = array->channels()[std::size_t(k)];
            ASSERT_TRUE(slot.stack) << k;
            EXPECT_TRUE(slot.isBeamChannel()) << k;
            for (double f : {30.0, 1000.0, 10000.0}) {
                const double omega = 6.283185307179586 * f;
                const std::complex<double> expected = stacks.at(k).stack->response(omega);
                EXPECT_NEAR(std::abs(slot.stack->response(omega) - expected), 0.0, 1e-12 * std::abs(expected))
                    << k << " " << f;
            }
        }
        const auto levelDb = [&](int k, double f) {
            return 20.0 * std::log10(std::abs(array->channels()[std::size_t(k)].stack->response(6.283185307179586 * f)));
        };
        for (int box : {0, 2}) {
            EXPECT_NEAR(levelDb(box, 10000.0) - levelDb(box + 1, 10000.0), 3.0, 0.05) << box;
            EXPECT_LT(levelDb(box, 30.0) - levelDb(box + 1, 30.0), -15.0) << box;
        }
    }
}

} // namespace
