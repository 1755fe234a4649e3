#pragma once
// A working scenario for the beam-steering views: the beam system whose box
// holds two steerable pistons (one-dimensional, at (1, 2, 3) aimed at 45
// degrees), optionally the two-dimensional "plane" system, areas on and off
// its aim, the area table over them with a hover table, one shared view
// state, and the array the simulation builds for the system.

#include "beamproject.h"
#include "twochannelboxes.h"
#include "waituntil.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/util/asyncfuture.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace BeamViews {

class World : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
        system = addBeamSystem();
        ASSERT_TRUE(system);
        // The aim runs from (1, 2) towards +x, -y.
        ahead = addArea(11.0, -8.0);
        aside = addArea(20.0, 20.0);
        ASSERT_TRUE(ahead && aside);
        inSight = std::make_unique<Zuv::Dad::AudienceInSightOfSpeakerModel>(manager->listenerObjectsModel());
        table = std::make_unique<Zuv::Dad::BeamsteeringAreaModel>(inSight.get(), manager->listenerObjectsModel());
        inSight->setSpeaker(system);
        table->setSystem(system);
        hoverTable = std::make_unique<Tebik::RowWiseHoverTableView>();
        hoverTable->setModel(table.get());
        state = std::make_unique<Zuv::Dad::BeamsteeringSharedViewState>();
        array = buildArray(system);
        ASSERT_TRUE(array);
    }

    void TearDown() override
    {
        hoverTable.reset();
        table.reset();
        inSight.reset();
    }

    std::shared_ptr<Tebil::BeamsteeringArray> buildArray(Tebil::BeamLoudspeakerSystemObject *beam)
    {
        beam->resetBeamFilters();
        QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> building =
            Tebil::Simulation::beamsteeringArray(beam, manager->scenario(), false);
        if (!QTest::qWaitFor([&] { return building.isFinished(); }, 20000) || !Tebik::AsyncFuture::hasResult(building))
            return nullptr;
        return building.result();
    }

    //! The array's own band level at the point, without reference.
    static double ownLevel(const Tebil::BeamsteeringArray &a, const QList<double> &frequencies, const QVector3D &p)
    {
        std::vector<double> omegas;
        for (const double f : frequencies)
            omegas.push_back(2 * M_PI * f);
        return a.splAt(omegas, {p.x(), p.y(), p.z()});
    }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *ahead = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
    std::unique_ptr<Zuv::Dad::AudienceInSightOfSpeakerModel> inSight;
    std::unique_ptr<Zuv::Dad::BeamsteeringAreaModel> table;
    std::unique_ptr<Tebik::RowWiseHoverTableView> hoverTable;
    std::unique_ptr<Zuv::Dad::BeamsteeringSharedViewState> state;
    std::shared_ptr<Tebil::BeamsteeringArray> array;
};

} // namespace BeamViews
