// The area models over a real scenario: which areas a beam system sees and
// the roles the beam blob gives them; and the window's quality-0 preset.

#include "beamproject.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dad/qualitypresets.h"

#include "tebil/scenario/audience/planegeometry.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Tebil::Mom::AreaType;
using Tebil::Mom::ExtendedAreaType;

namespace {

class AreaModelsTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers();
        system = addBeamSystem();
        ASSERT_TRUE(system);
        // The system stands at (1, 2) aimed at 45 degrees: the aim runs towards +x, -y.
        ahead = addArea(11.0, -8.0);
        aside = addArea(-20.0, 30.0);
        farAhead = addArea(31.0, -28.0);
        ASSERT_TRUE(ahead && aside && farAhead);
        const QLineF aim = system->directionLine(Zuv::Dad::AudienceInSightOfSpeakerModel::AimLineLength);
        ASSERT_TRUE(Tebil::Dad::crossesOutline(aim, ahead->outline()));
        ASSERT_FALSE(Tebil::Dad::crossesOutline(aim, aside->outline()));
    }

    QList<Tebil::ListenerAreaObject *> rows(const Zuv::Dad::AudienceInSightOfSpeakerModel &model)
    {
        QList<Tebil::ListenerAreaObject *> list;
        for (int row = 0; row < model.rowCount(); ++row)
            list.append(model.areaAt(model.index(row, 0)));
        return list;
    }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *ahead = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
    Tebil::ListenerAreaObject *farAhead = nullptr;
};

TEST_F(AreaModelsTest, TheInSightFilterAdmitsOnlyAreasOnTheAimLine)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    // A listener position is never an area of the model.
    listeners->addListenerObject(Tebil::ListenerObject::Position);
    Zuv::Dad::AudienceInSightOfSpeakerModel model(listeners);
    EXPECT_EQ(model.rowCount(), 0) << "nothing before a speaker is set";

    model.setSpeaker(system);
    EXPECT_EQ(rows(model), (QList<Tebil::ListenerAreaObject *>{ahead, aside, farAhead}));

    model.setInSightOnly(true);
    EXPECT_EQ(rows(model), (QList<Tebil::ListenerAreaObject *>{ahead, farAhead}));

    model.setSpeaker(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(AreaModelsTest, RolesComeFromTheMapAndUnlistedAreasAreIgnored)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    Zuv::Dad::AudienceInSightOfSpeakerModel inSight(listeners);
    Zuv::Dad::BeamsteeringAreaModel areas(&inSight, listeners);
    inSight.setSpeaker(system);
    inSight.setInSightOnly(true);

    // An id no area has stays as it is; the area out of sight gets no role.
    areas.setAreaRoles({{qint32(ahead->id()), ExtendedAreaType{AreaType::Sound, -3.0}},
                        {qint32(aside->id()), ExtendedAreaType{AreaType::Silence, 0.0}},
                        {999, ExtendedAreaType{AreaType::Sound, 1.0}}});

    const QList<QPair<Tebil::ListenerAreaObject *, double>> sound = areas.soundAreas();
    ASSERT_EQ(sound.size(), 1);
    EXPECT_EQ(sound.first().first, ahead);
    EXPECT_DOUBLE_EQ(sound.first().second, -3.0);
    EXPECT_TRUE(areas.silenceAreas().isEmpty()) << "the silence area is out of sight";

    const auto &roles = areas.areaRoles();
    ASSERT_EQ(roles.size(), 4u);
    const ExtendedAreaType added = roles.at(qint32(farAhead->id()));
    EXPECT_EQ(added.type, AreaType::Ignore);
    EXPECT_EQ(added.adjust, 0.0);
    EXPECT_EQ(roles.at(999).type, AreaType::Sound);

    // Seen without the filter, the silence area counts.
    inSight.setInSightOnly(false);
    EXPECT_EQ(areas.silenceAreas(), QList<Tebil::ListenerAreaObject *>{aside});
}

TEST(QualityPresets, LevelZeroIsTheSameForEveryContrast)
{
    for (int contrast : {-1, 0, 4}) {
        SCOPED_TRACE(contrast);
        const Tebil::Mom::OptimizerParams p = Zuv::Dad::qualityPresetParams(0, contrast);
        Tebil::Mom::OptimizerParams expected;
        expected.order = 2;
        expected.silence_weighting = 0.3;
        expected.use_2step_pre_optim = true;
        expected.n_freq_nodes = 10;
        expected.not_below = 200.0;
        expected.go_population = 200;
        EXPECT_EQ(p.toJson(), expected.toJson());
        EXPECT_NE(p.toJson(), Tebil::Mom::OptimizerParams().toJson());
    }
    EXPECT_THROW(Zuv::Dad::qualityPresetParams(1, 0), std::out_of_range);
}

} // namespace
