// Every view that keeps view items in step with a model through
// synchronizers, destroyed over a working scenario with a beam system, an
// audience area in its sight and a listener position: the items of a map on
// the view's synchronizers look, as they go, at the view and at their map.

#include "beamproject.h"
#include "twochannelboxes.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"
#include "zuv/dadui/beamsteering/beamsteeringsideview.h"
#include "zuv/dadui/beamsteering/beamsteeringtopview.h"
#include "zuv/dadui/beamsteering/bsdareadistributionplot.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/sideviewwidget.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/dadui/topviewwidget.h"

#include "tebil/scenario/synchronizer.h"
#include "tebil/simulation/simulation.h"

#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

//! What an item saw as it went: the class the view still was, and whether its map still held it.
struct Sight
{
    std::string viewClass;
    bool stillInItsMap;
};

struct ProbeItem
{
    ~ProbeItem() { look(); }
    std::function<void()> look;
};

//! A map beside the view's own on each of its synchronizers, of every object they report.
class ProbeMap : public Tebil::SynchronizedMap<QObject, ProbeItem>
{
public:
    ProbeMap(const QWidget *view, std::vector<Sight> *seen)
        : mView(view)
        , mSeen(seen)
    {
    }

    ProbeItem *createItem(QObject *object) override
    {
        auto *item = new ProbeItem;
        // Through the entries and the view as a widget: the map may be in its
        // destructor, and a view torn down too late is a widget by then.
        const auto *entries = &items;
        item->look = [entries, object, view = mView, seen = mSeen] {
            seen->push_back({view->metaObject()->className(), entries->count(object) > 0});
        };
        return item;
    }
    void updateItem(QObject *, ProbeItem *) override {}
    void redraw() override {}
    int size() const { return int(items.size()); }

private:
    const QWidget *mView;
    std::vector<Sight> *mSeen;
};

enum class View { Plan, Side, Spectrum, DelayAlignment, BeamTop, BeamSide, AreaDistribution };

struct ViewCase
{
    const char *name;
    View view;
};

void PrintTo(const ViewCase &c, std::ostream *os)
{
    *os << c.name;
}

class ViewTeardown : public BeamProject::World, public ::testing::WithParamInterface<ViewCase>
{
protected:
    void SetUp() override
    {
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
        system = addBeamSystem();
        ASSERT_TRUE(system);
        // The system at (1, 2) aims towards +x, -y: the area lies in its sight.
        ASSERT_TRUE(addArea(11.0, -8.0));
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        ASSERT_GT(listeners->createObject(Tebil::ListenerObject::Position), 0);
        inSight = std::make_unique<Zuv::Dad::AudienceInSightOfSpeakerModel>(listeners);
        inSight->setSpeaker(system);
        areas = std::make_unique<Zuv::Dad::BeamsteeringAreaModel>(inSight.get(), listeners);
        areas->setSystem(system);
        hoverTable = std::make_unique<Tebik::RowWiseHoverTableView>();
        hoverTable->setModel(areas.get());
        delays = std::make_unique<Zuv::Dad::DelayAlignmentModel>(manager.get());
    }

    void TearDown() override
    {
        hoverTable.reset();
        areas.reset();
        inSight.reset();
        delays.reset();
    }

    std::unique_ptr<QWidget> make(View view)
    {
        auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
        switch (view) {
        case View::Plan:
            return std::make_unique<Zuv::Dad::TopViewWidget>(manager.get(), simulation);
        case View::Side:
            return std::make_unique<Zuv::Dad::SideViewWidget>(manager.get(), simulation);
        case View::Spectrum:
            return std::make_unique<Zuv::Dad::Spectrum>(manager.get(), simulation, false);
        case View::DelayAlignment: {
            auto plot = std::make_unique<Zuv::Dad::DelayAlignmentPlot>();
            plot->setModel(delays.get());
            return plot;
        }
        case View::BeamTop: {
            auto top = std::make_unique<Zuv::Dad::BeamsteeringTopView>();
            top->setup(areas.get(), hoverTable.get(), &state);
            return top;
        }
        case View::BeamSide: {
            auto side = std::make_unique<Zuv::Dad::BeamsteeringSideView>();
            side->setup(areas.get(), hoverTable.get(), &state);
            return side;
        }
        case View::AreaDistribution: {
            auto plot = std::make_unique<Zuv::Dad::BsdAreaDistributionPlot>();
            plot->setAudienceModel(inSight.get());
            return plot;
        }
        }
        return nullptr;
    }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    std::unique_ptr<Zuv::Dad::AudienceInSightOfSpeakerModel> inSight;
    std::unique_ptr<Zuv::Dad::BeamsteeringAreaModel> areas;
    std::unique_ptr<Tebik::RowWiseHoverTableView> hoverTable;
    std::unique_ptr<Zuv::Dad::DelayAlignmentModel> delays;
    Zuv::Dad::BeamsteeringSharedViewState state;
};

TEST_P(ViewTeardown, ItsMapsItemsGoWhileTheViewIsWholeAndFindThemselvesOutOfTheirMap)
{
    std::unique_ptr<QWidget> view = make(GetParam().view);
    ASSERT_TRUE(view);
    const std::string viewClass = view->metaObject()->className();
    const QList<Tebil::Synchronizer *> synchronizers =
        view->findChildren<Tebil::Synchronizer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(synchronizers.isEmpty());
    std::vector<Sight> seen;
    int probes = 0;
    for (Tebil::Synchronizer *synchronizer : synchronizers) {
        // The synchronizer is the map's only owner, as it is of a view's maps once the view lets go.
        auto probe = std::make_shared<ProbeMap>(view.get(), &seen);
        synchronizer->attach(probe);
        probes += probe->size();
    }
    ASSERT_GT(probes, 0);

    view.reset();
    ASSERT_EQ(int(seen.size()), probes);
    for (const Sight &sight : seen) {
        EXPECT_EQ(sight.viewClass, viewClass);
        EXPECT_FALSE(sight.stillInItsMap);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, ViewTeardown,
                         ::testing::Values(ViewCase{"Plan", View::Plan}, ViewCase{"Side", View::Side},
                                           ViewCase{"Spectrum", View::Spectrum},
                                           ViewCase{"DelayAlignment", View::DelayAlignment},
                                           ViewCase{"BeamSteeringTop", View::BeamTop},
                                           ViewCase{"BeamSteeringSide", View::BeamSide},
                                           ViewCase{"AreaDistribution", View::AreaDistribution}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
