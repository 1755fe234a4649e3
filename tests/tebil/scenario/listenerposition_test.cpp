// Listener positions and the listener objects model as the views see them:
// levels asked of an in-test simulation whose futures the test finishes,
// cancels or fails, with the positions' real 10 ms timer, by positions that
// join an open scenario and by those a load makes; marker icons drawn
// offscreen.

#include "listenerobjectsfixture.h"
#include "waituntil.h"

#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/scenario/scenariostyle.h"

#include <QException>
#include <QFutureInterface>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <ostream>

using Tebil::ListenerObject;
using Tebil::ListenerPosition;
using Tebil::Dad::BroadbandResponse;

namespace {

// Runs real listener positions against a simulation that hands back unfinished futures, so each
// test decides when and how a level request ends. The fixture installs that simulation, opens a
// scenario and adds one position, whose first request is then already under way. Tests move the
// position or emit audioSystemChanged, wait in the event loop until the request is recorded, and
// end the newest future themselves. What a view would notice is read back through the value keys,
// the somethingChanged signals and the model's roles. The marker tests install a style source as
// well and read single pixels of the icon.
const QStringList kLevelKeys{QStringLiteral("calc.spl_total"), QStringLiteral("calc.spl_aweighted"),
                             QStringLiteral("calc.spl_cweighted")};
// Stands for "no level" in the value keys. It is the lowest finite double, not an infinity or NaN,
// so it compares equal to itself and the level lists can be checked with EXPECT_EQ.
constexpr double kNoLevel = -1.7976931348623157e308;

//! Hands out futures the test completes by hand, and records where levels were asked for.
class LevelSimulation : public Tebil::ScenarioSimulation
{
public:
    using ScenarioSimulation::ScenarioSimulation;
    QFuture<Tebil::Dad::AutoEqCurves> computeAutoEqCurves(Tebil::AutoEqObject *) override { return {}; }
    QList<const Tebil::LoudspeakerSystemObject *> conflictingSpeakers() const override { return {}; }
    // Each call adds one entry to requests and one to pending and neither list shrinks, so entry i
    // of one belongs to entry i of the other. The future comes back running and without a result;
    // nothing happens to it until a test ends it.
    QFuture<BroadbandResponse> broadbandResponse(const QVector3D &position) override
    {
        requests.append(position);
        pending.emplace_back();
        pending.back().reportStarted();
        return pending.back().future();
    }

    // Answers the newest request only, and needs at least one to have been made, because back() of
    // an empty deque is undefined. The result has to be reported before the end: a finished
    // QFutureInterface takes no more results.
    void finish(const BroadbandResponse &levels)
    {
        pending.back().reportResult(levels);
        pending.back().reportFinished();
    }

    QList<QVector3D> requests;
    // Appending to a deque leaves the elements already in it where they are, so a reference to an
    // earlier entry outlives later requests.
    std::deque<QFutureInterface<BroadbandResponse>> pending;
};

// A base class rather than a member, so that its constructor can run before the fixture base opens
// a scenario.
struct LevelSimulationFactory
{
    LevelSimulationFactory()
    {
        Tebil::ScenarioSimulationFactory factory;
        factory.createSimulation = [](Tebil::ScenarioDbManager *manager) { return new LevelSimulation(manager); };
        Tebil::setScenarioSimulationFactory(factory);
    }
    // Puts an empty factory back, so that later tests in the same program do not get a
    // LevelSimulation.
    ~LevelSimulationFactory() { Tebil::setScenarioSimulationFactory({}); }
};

// The order of the bases matters: the factory must be installed before ListenerObjectsTest builds
// the manager, which asks for its simulation, and is removed only after that base is torn down.
class ListenerLevels : private LevelSimulationFactory, public ScenarioDbTest::ListenerObjectsTest
{
protected:
    ListenerLevels()
    {
        // Null if the manager was built with any other simulation; the first test asserts that it
        // is not.
        simulation = dynamic_cast<LevelSimulation *>(manager->simulation());
        // Adding the position starts its 10 ms wait, so a request is already due when a test body
        // begins. Tests that count requests have to allow for it.
        position = added<ListenerPosition>(ListenerObject::Position);
    }

    QVariantList levels() const
    {
        QVariantList values;
        for (const QString &key : kLevelKeys)
            values << position->value(key);
        return values;
    }
    //! The keys the spy saw, in order.
    static QStringList keysInOrder(const QSignalSpy &spy)
    {
        QStringList keys;
        for (const auto &arguments : spy)
            keys << arguments.first().toString();
        return keys;
    }
    //! A new audio system, its request after the debounce, and the result adopted.
    void settle(const BroadbandResponse &result)
    {
        // The count is taken before the signal so that settle works after any number of requests.
        // Called straight after the set-up, the wait begun by adding the position and the one
        // begun here end in a single request.
        const int before = simulation->requests.size();
        Q_EMIT simulation->audioSystemChanged();
        // A failing ASSERT returns from the enclosing function, which is why these helpers return
        // void; the calling test itself goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == before + 1; }, 2000));
        simulation->finish(result);
        ASSERT_TRUE(QTest::qWaitFor([&] { return position->hasValidLevels(); }, 2000));
    }
    //! Returns once every position has asked what a refresh due now would ask.
    void passARefresh() const
    {
        // Waiting for a condition can show that a request comes, but not that none does. For that
        // the tests let a whole refresh period go by, with its length read from the position's own
        // timer so that it follows a changed interval. More than one child timer would leave open
        // which interval counts.
        const QList<QTimer *> timers = position->findChildren<QTimer *>();
        ASSERT_EQ(timers.size(), 1) << "the position's refresh timer";
        ASSERT_TRUE(ZuvTest::passTimersOf(timers.first()->interval()));
    }

    LevelSimulation *simulation = nullptr;
    ListenerPosition *position = nullptr;
};

TEST_F(ListenerLevels, ANewPositionAsksForItsLevelsWithoutWaitingForANewAudioSystem)
{
    ASSERT_NE(simulation, nullptr);
    ASSERT_NE(position, nullptr);
    // The model must hand out the very simulation the position asks, or the signals emitted here
    // would reach nobody.
    EXPECT_EQ(model->simulation(), simulation);
    EXPECT_EQ(levels(), (QVariantList{kNoLevel, kNoLevel, kNoLevel}));
    EXPECT_EQ(kNoLevel, std::numeric_limits<double>::lowest());

    // Connected before the request goes out, so that an announcement made while asking would be
    // caught too.
    QSignalSpy changes(position, &Tebil::AbstractPersistentObject::somethingChanged);
    // Asked once the position's 10 ms have passed, not at once.
    EXPECT_TRUE(simulation->requests.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 1; }, 2000));
    EXPECT_EQ(simulation->requests.first(), QVector3D(6, 0, 1.6f));
    // Nothing valid was dropped: nothing announced.
    EXPECT_TRUE(changes.isEmpty());

    // The three figures appear under the keys in the order of kLevelKeys: 96.5 as calc.spl_total,
    // 93.25 as calc.spl_aweighted and 95.0 as calc.spl_cweighted.
    simulation->finish({96.5, 93.25, 95.0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 3; }, 2000));
    EXPECT_EQ(keysInOrder(changes), kLevelKeys);
    EXPECT_EQ(levels(), (QVariantList{96.5, 93.25, 95.0}));
    EXPECT_TRUE(position->hasValidLevels());
}

TEST_F(ListenerLevels, MovesWithinTheDebounceDropTheLevelsAtOnceAndMakeOneRequest)
{
    // Gives the position valid levels first; without them there would be nothing to drop and the
    // first move would announce no level keys.
    settle({90.0, 88.0, 89.0});
    const int before = simulation->requests.size();
    QSignalSpy changes(position, &Tebil::AbstractPersistentObject::somethingChanged);

    position->setValue(QStringLiteral("pos_x"), 3.0);
    position->setValue(QStringLiteral("pos_y"), 4.0);
    // Announced once, with the first move, while the second finds them invalid already.
    EXPECT_EQ(keysInOrder(changes), QStringList{QStringLiteral("pos_x")} + kLevelKeys + QStringList{QStringLiteral("pos_y")});
    EXPECT_EQ(levels(), (QVariantList{kNoLevel, kNoLevel, kNoLevel}));

    // The wait ends with the first request. A further refresh period then gives a second one time
    // to turn up, and only after that is the count compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() > before; }, 2000));
    passARefresh();
    ASSERT_EQ(simulation->requests.size(), before + 1);
    // The place is read when the wait is over, not when it starts: one request for (3, 4), and
    // none for (3, 0), where the position stood between the two moves.
    EXPECT_EQ(simulation->requests.last(), QVector3D(3, 4, 1.6f));

    // Another column is no move.
    position->setValue(QStringLiteral("name"), QStringLiteral("Desk"));
    passARefresh();
    EXPECT_EQ(simulation->requests.size(), before + 1);
}

TEST_F(ListenerLevels, ANewAudioSystemCancelsThePendingRequestAndItsResultIsNotTaken)
{
    Q_EMIT simulation->audioSystemChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 1; }, 2000));
    // A copy of a QFutureInterface shares its state with the original, so this handle still
    // reaches the first task once a newer one is at the back of pending.
    QFutureInterface<BroadbandResponse> stale = simulation->pending.back();

    Q_EMIT simulation->audioSystemChanged();
    // Checked before the event loop runs again: the cancelling belongs to the signal itself and
    // does not wait for the new request.
    EXPECT_TRUE(stale.isCanceled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 2; }, 2000));

    // The old task ends with a result after all, before the new one: the
    // position watches the new one only, so the old end reaches no one.
    QSignalSpy changes(position, &Tebil::AbstractPersistentObject::somethingChanged);
    stale.reportResult(BroadbandResponse{1.0, 2.0, 3.0});
    stale.reportFinished();
    EXPECT_FALSE(position->hasValidLevels());
    simulation->finish({70.0, 60.0, 65.0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return position->hasValidLevels(); }, 2000));
    EXPECT_EQ(levels(), (QVariantList{70.0, 60.0, 65.0}));
    // Exactly one round of the three keys. Had the end of the stale task been handled as well, the
    // spy would hold more.
    EXPECT_EQ(keysInOrder(changes), kLevelKeys);
}

// Declared ahead because Arrival's function takes a reference to the class, while the class needs
// Arrival complete as its parameter type.
class JoiningPositions;

//! A road by which a position joins the open scenario, and the place it then has.
struct Arrival
{
    const char *name;
    std::function<void(JoiningPositions &)> arrive;
    QVector3D place;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const Arrival &arrival, std::ostream *os)
{
    *os << arrival.name;
}

class JoiningPositions : public ListenerLevels, public ::testing::WithParamInterface<Arrival>
{
public:
    // These roads are public because the lambdas in the parameter list call them from outside the
    // class.
    void add() { added<ListenerPosition>(ListenerObject::Position); }
    void cloneFirst() { EXPECT_GT(model->cloneObject(position), 0); }
    //! A listener position row written by hand, as an undo or another writer leaves it, and read in.
    void insertRowAndReload(double x, double y, double z)
    {
        // The row goes into the table past the model, which learns of it only through the reload
        // at the end. Type 0 is a listener position, so the newcomer counts in
        // listenerPositions().
        QSqlQuery insert(manager->database());
        insert.prepare(QStringLiteral("INSERT INTO listener_object(object_type, name, pos_x, pos_y, pos_z, dir_phi, "
                                      "colour) VALUES (0, 'Row', ?, ?, ?, 0, '#ffffff')"));
        insert.addBindValue(x);
        insert.addBindValue(y);
        insert.addBindValue(z);
        EXPECT_TRUE(insert.exec());
        model->reload();
    }
};

TEST_P(JoiningPositions, AskForTheirLevelsOnceWithoutWaitingForANewAudioSystem)
{
    // The fixture's own position asked first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 1; }, 2000));
    GetParam().arrive(*this);
    ASSERT_EQ(model->listenerPositions().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 2; }, 2000));
    EXPECT_EQ(simulation->requests.last(), GetParam().place);
}

// A clone is expected at the place of its original, hence (6, 0, 1.6) for both of the first two.
// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ListenerLevels, JoiningPositions,
    ::testing::Values(Arrival{"Added", [](JoiningPositions &test) { test.add(); }, QVector3D(6, 0, 1.6f)},
                      Arrival{"Cloned", [](JoiningPositions &test) { test.cloneFirst(); }, QVector3D(6, 0, 1.6f)},
                      Arrival{"RowReadIn", [](JoiningPositions &test) { test.insertRowAndReload(7.0, -2.0, 1.2); },
                              QVector3D(7, -2, 1.2f)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListenerLevels, PositionsALoadMakesAskOnlyWithTheAudioSystemThatFollows)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 1; }, 2000));
    QSqlQuery insert(manager->database());
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO listener_object(object_type, name, pos_x, pos_y, pos_z, "
                                           "dir_phi, colour) VALUES (0, 'Row', 5, 6, 1.2, 0, '#ffffff')")));
    model->loadAll();
    ASSERT_EQ(model->listenerPositions().size(), 2);
    // The loaded positions ask nothing by themselves.
    passARefresh();
    EXPECT_EQ(simulation->requests.size(), 1);

    Q_EMIT simulation->audioSystemChanged();
    // Three in all: the one made before the load and one from each of the two loaded positions.
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 3; }, 2000));
    QList<QVector3D> asked = simulation->requests.mid(1);
    // Which position asks first is not part of the rule, so the two requests are sorted by x, 5
    // before 6, before they are compared.
    std::sort(asked.begin(), asked.end(), [](const QVector3D &a, const QVector3D &b) { return a.x() < b.x(); });
    EXPECT_EQ(asked, (QList<QVector3D>{QVector3D(5, 6, 1.2f), QVector3D(6, 0, 1.6f)}));
}

struct Outcome
{
    const char *name;
    // Ends the future in its own way, in place of finish(), and has to report the end itself.
    std::function<void(QFutureInterface<BroadbandResponse> &)> end;
};

class UnusableLevels : public ListenerLevels, public ::testing::WithParamInterface<Outcome>
{
};

TEST_P(UnusableLevels, LeaveThePositionWithoutLevelsAndAreAnnounced)
{
    Q_EMIT simulation->audioSystemChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulation->requests.size() == 1; }, 2000));
    QSignalSpy changes(position, &Tebil::AbstractPersistentObject::somethingChanged);

    GetParam().end(simulation->pending.back());
    // All three keys are announced although the values read kNoLevel before and after, so a view
    // learns that the request is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 3; }, 2000));
    EXPECT_EQ(keysInOrder(changes), kLevelKeys);
    EXPECT_FALSE(position->hasValidLevels());
    EXPECT_EQ(levels(), (QVariantList{kNoLevel, kNoLevel, kNoLevel}));
}

// The last case is neither cancelled nor failed and still holds no result, so a check for
// cancellation alone would go on to read a result that is not there.
INSTANTIATE_TEST_SUITE_P(
    ListenerLevels, UnusableLevels,
    ::testing::Values(Outcome{"Cancelled",
                              [](QFutureInterface<BroadbandResponse> &f) {
                                  // Cancelling only marks the future; its end has to be reported
                                  // separately.
                                  f.cancel();
                                  f.reportFinished();
                              }},
                      // A task that threw: its future holds no result to read.
                      Outcome{"Failed",
                              [](QFutureInterface<BroadbandResponse> &f) {
                                  // The exception is stored in the future and thrown again in
                                  // whoever asks for the result.
                                  f.reportException(QException());
                                  f.reportFinished();
                              }},
                      Outcome{"FinishedWithoutResult", [](QFutureInterface<BroadbandResponse> &f) { f.reportFinished(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Marker icon -------------------------------------------------------------------

bool near(const QColor &a, const QColor &b)
{
    // Leaves room for smoothed edges: each colour channel may be off by 8, so a red of 193 passes
    // for 200 and 190 does not, and the pixel must be nearly opaque (255 - 8 = 247).
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8 && a.alpha() >= 247;
}

class MarkerIcon : public ListenerLevels
{
protected:
    MarkerIcon()
    {
        Tebil::ScenarioStyleSource style;
        style.listenerObjectBorder = [] { return QColor(200, 0, 0); };
        style.listenerObjectBorderActive = [] { return QColor(0, 200, 0); };
        Tebil::setScenarioStyleSource(style);
        // A second position, added once the style source is in place; the fixture's own was made
        // before that.
        marker = added<ListenerPosition>(ListenerObject::Position);
    }
    ~MarkerIcon() override { Tebil::setScenarioStyleSource({}); }

    QImage image(QIcon::Mode mode) const { return marker->icon(0).pixmap(QSize(23, 32), mode, QIcon::Off).toImage(); }

    ListenerPosition *marker = nullptr;
};

TEST_F(MarkerIcon, FillsHeadAndPointInItsColourAndOutlinesThemInTheStylesColours)
{
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->icon(5).availableSizes().contains(QSize(23, 32)));
    QColor seenWhenStored;
    // The icon is read inside the handler, as a view repainting on the signal would do, so it must
    // already show the new colour at that moment. If the signal never came, the colour would stay
    // invalid and the comparison below would fail.
    QObject::connect(marker, &Tebil::AbstractPersistentObject::somethingChanged, marker, [&](const QString &key) {
        if (key == QLatin1String("colour"))
            seenWhenStored = image(QIcon::Normal).pixelColor(11, 11);
    });
    marker->setColour(QColor(0, 0, 255));
    EXPECT_EQ(seenWhenStored, QColor(0, 0, 255));

    const QImage normal = image(QIcon::Normal);
    const QImage active = image(QIcon::Active);
    ASSERT_EQ(normal.size(), QSize(23, 32));
    // Columns run from 0 to 22, so 11 is the middle one. The fill must be the same in both modes;
    // only the outline differs.
    for (const QImage &picture : {normal, active}) {
        EXPECT_EQ(picture.pixelColor(11, 11), QColor(0, 0, 255)); // the head
        EXPECT_EQ(picture.pixelColor(11, 24), QColor(0, 0, 255)); // the point
        EXPECT_EQ(picture.pixelColor(0, 31).alpha(), 0);          // beside the point
    }
    // The top of the head's outline and the point's left edge.
    EXPECT_TRUE(near(normal.pixelColor(11, 0), QColor(200, 0, 0))) << normal.pixelColor(11, 0).name().toStdString();
    EXPECT_TRUE(near(active.pixelColor(11, 0), QColor(0, 200, 0))) << active.pixelColor(11, 0).name().toStdString();
    // Where the head opens for the point there is no outline.
    EXPECT_EQ(normal.pixelColor(11, 21), QColor(0, 0, 255));
}

// The model as the views see it ---------------------------------------------------

TEST_F(ListenerLevels, TheModelGivesObjectsOnEveryColumnAndTheNameColumnsIconAndType)
{
    auto *group = added<Tebil::ListenerAverage>(ListenerObject::Average);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(model->columnCount(), 8);
    EXPECT_EQ(model->columnList(), (QStringList{"id", "object_type", "name", "pos_x", "pos_y", "pos_z", "dir_phi",
                                                "colour"}));
    // Rows are looked up by id, so the test does not depend on how the model orders its objects.
    const int row = model->rowOfId(group->id());
    for (int column = 0; column < model->columnCount(); ++column) {
        EXPECT_EQ(model->data(model->index(row, column), Qt::UserRole + 2).value<ListenerObject *>(), group);
        EXPECT_EQ(model->data(model->index(model->rowOfId(position->id()), column), Qt::UserRole + 2)
                      .value<ListenerObject *>(),
                  position);
    }
    EXPECT_EQ(model->data(model->index(row, 2), Qt::ToolTipRole).toString(), QStringLiteral("Averaging Group"));
    EXPECT_FALSE(model->data(model->index(row, 1), Qt::ToolTipRole).isValid());

    const QPixmap decoration =
        model->data(model->index(model->rowOfId(position->id()), 2), Qt::DecorationRole).value<QPixmap>();
    ASSERT_EQ(decoration.size(), QSize(18, 18));
    // The marker keeps its shape: scaled to the height and centred across.
    const QImage image = decoration.toImage();
    // At a height of 18 the 23 by 32 marker is 18 * 23 / 32, about 13 pixels wide, which leaves
    // some 2.5 empty on either side; columns 0 and 17 are therefore transparent. The middle of the
    // head, (11, 11) in the full icon, lands near (9, 6).
    EXPECT_EQ(image.pixelColor(0, 9).alpha(), 0);
    EXPECT_EQ(image.pixelColor(17, 9).alpha(), 0);
    EXPECT_EQ(image.pixelColor(9, 6), position->colour());

    EXPECT_EQ(model->listenerPositions(), QList<ListenerPosition *>{position});
    EXPECT_EQ(model->listenerObjectAt(-1), nullptr);
    EXPECT_EQ(model->listenerObjectAt(model->rowCount()), nullptr);
}

TEST_F(ListenerLevels, CreatingAnAnnularSectorNamesItAndGivesItToAutomaticEqsWithoutListener)
{
    file.exec(QStringLiteral("INSERT INTO auto_eq(id, name, listener_object_id, low_cut_off_filter_char, "
                             "low_cut_off_freq, low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, "
                             "high_cut_off_order, slope_db_octave, log_smooth_bw_oct_fraction, max_boost_db) "
                             "VALUES (1, 'EQ', NULL, 2, 100, 4, 2, 20000, 4, 0, 10, 20)"));
    // The row was written to the file behind the open scenario, so the scenario is closed and
    // opened again to load it. The model belongs to the manager and has to be fetched anew; the
    // rest of the test uses neither simulation nor position.
    manager.reset();
    manager = workingDbWith(file);
    model = manager->listenerObjectsModel();
    const int id = model->createObject(ListenerObject::AnnularSectorArea);
    ASSERT_GT(id, 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT name FROM listener_object WHERE id = %1").arg(id)).toString(),
              QStringLiteral("Annular Sector"));
    // The new name is in the table as soon as the object is created, while the equaliser's
    // reference is read only after the queued changes are written.
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT listener_object_id FROM auto_eq")).toInt(), id);
}

TEST_F(ListenerLevels, ARowOfAnUnknownTypeStopsTheLoad)
{
    QSqlQuery insert(manager->database());
    ASSERT_TRUE(insert.exec(QStringLiteral("INSERT INTO listener_object(object_type, name, pos_x, pos_y, pos_z, "
                                           "dir_phi, colour) VALUES (9, 'Odd', 0, 0, 0, 0, '#ffffff')")));
    // A try block instead of EXPECT_THROW, because the message, which must name the offending
    // type, is checked too.
    try {
        model->loadAll();
        FAIL() << "loaded a row of type 9";
    } catch (const Tebil::ScenarioDataInconsistency &e) {
        EXPECT_STREQ(e.what(), "Found inconsistent project data: Unknown ListenerObject type 9");
    }
}

TEST_F(ListenerLevels, APositionAimsAlongItsDirectionAndCoversATenthOfAMetre)
{
    position->setValue(QStringLiteral("pos_x"), 2.0);
    position->setValue(QStringLiteral("pos_y"), -1.0);
    position->setValue(QStringLiteral("dir_phi"), 90.0);
    EXPECT_DOUBLE_EQ(position->dirPhi(), 90.0);
    // At 90 degrees the line of length 10 runs from (2, -1) to (2, -11): positive angles turn
    // towards negative y. The ends are compared with a tolerance because the cosine of 90 degrees
    // is not exactly 0 in floating point.
    const QLineF aim = position->aimLine(10.0);
    EXPECT_EQ(aim.p1(), QPointF(2, -1));
    EXPECT_NEAR(aim.p2().x(), 2.0, 1e-12);
    EXPECT_NEAR(aim.p2().y(), -11.0, 1e-12);
    EXPECT_EQ(position->boundingRect(), QRectF(2, -1, 0.1, 0.1));
    EXPECT_TRUE(position->geometryRecords().isEmpty());
    const Tebil::WeightedPoints points = position->weightedPoints(0.5);
    // A position stands for a single point with the full weight of 1.0, at its own height of 1.6.
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points.first().first, (Tebik::Point{2.0f, -1.0f, 1.6f}));
    EXPECT_EQ(points.first().second, 1.0);
}

} // namespace
