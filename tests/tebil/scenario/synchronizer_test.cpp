/*
 * Checks which calls a synchronizer makes on its attached maps, and in what order, as model
 * objects are loaded, inserted, changed and destroyed. Recording maps log each call and pass it on
 * to the real base class, so a test compares whole sequences, across several maps where they share
 * the log. Reporting maps hold items that look at their map from their destructor, which shows the
 * state of the map at that moment. Removing an object takes effect once deferred deletions are
 * delivered, so tests flush these before they look at the result.
 */
#include "listenerobjectsfixture.h"

#include "tebil/scenario/audience/listenerarearect.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/synchronizer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QStandardItemModel>

#include <functional>
#include <memory>

namespace {

using ListenerObjectType = Tebil::ListenerObject::Type;

// Starts at zero with each new item, so a count of 1 shows that the item was made and filled once.
struct Item
{
    int updates = 0;
};

//! Writes every call into a log shared by the maps of a test, in order, as "name:call".
template <class T>
class RecordingMap : public Tebil::SynchronizedMap<T, Item>
{
    using Base = Tebil::SynchronizedMap<T, Item>;

public:
    // The log is not owned and must outlive the map. Columns in irrelevant are turned down by
    // isRelevantChange(); by default every column counts.
    RecordingMap(QStringList *log, const QString &name, const QSet<QString> &irrelevant = {})
        : mLog(log)
        , mName(name)
        , mIrrelevant(irrelevant)
    {
    }

    // Recorded after the base call, since the entry carries its result. The updateItem of a new
    // entry therefore stands before its "add+" in the log. The other overrides that forward record
    // first, so what they set off follows them.
    bool add(QObject *object) override
    {
        const bool taken = Base::add(object);
        record(taken ? "add+" : "add-");
        return taken;
    }
    void remove(QObject *object) override
    {
        record("remove");
        Base::remove(object);
    }
    void clear() override
    {
        record("clear");
        Base::clear();
    }
    void update(QObject *object, const QString &column) override
    {
        record("update " + column);
        Base::update(object, column);
    }
    void refresh(bool force) override
    {
        record(force ? "refresh(true)" : "refresh(false)");
        Base::refresh(force);
    }
    // The map takes over the raw pointer and deletes the item when its entry goes. Creation is not
    // logged; it shows through the updateItem that follows.
    Item *createItem(T *) override { return new Item; }
    void updateItem(T *, Item *item) override
    {
        ++item->updates;
        record("updateItem");
    }
    void redraw() override { record("redraw"); }
    // Asked by the base class during update(): a column turned down here leaves "update" in the
    // log without updateItem or redraw.
    bool isRelevantChange(const QString &column) override { return !mIrrelevant.contains(column); }

    int size() const { return int(this->items.size()); }
    // Returns -1 for an object the map does not hold, to tell it from an item that was never
    // updated.
    int updatesOf(T *object) const
    {
        const auto it = this->items.find(object);
        return it == this->items.end() ? -1 : it->second->updates;
    }
    //! This map's calls, without its name.
    QStringList calls() const
    {
        QStringList own;
        for (const QString &entry : *mLog) {
            // The colon is part of the match, so a map is not given the calls of another whose
            // name merely starts the same. "pos:add+" becomes "add+".
            if (entry.startsWith(mName + ':'))
                own << entry.mid(mName.size() + 1);
        }
        return own;
    }

private:
    void record(const QString &call) { mLog->append(mName + ':' + call); }

    QStringList *mLog;
    QString mName;
    QSet<QString> mIrrelevant;
};

//! Calls back as it goes, as a view's item that tells its view it is gone.
struct ReportingItem
{
    // Must be set before the item goes: calling an empty std::function throws, and an exception
    // leaving a destructor ends the program.
    ~ReportingItem() { gone(); }
    std::function<void()> gone;
};

/*!
 * A view's map whose items, as they go, look at the entries their map still
 * holds: what a view that walks the map when told of a gone item finds.
 */
class ReportingMap : public Tebil::SynchronizedMap<Tebil::ListenerPosition, ReportingItem>
{
public:
    explicit ReportingMap(QList<int> *seen)
        : mSeen(seen)
    {
    }

    ReportingItem *createItem(Tebil::ListenerPosition *) override
    {
        auto *item = new ReportingItem;
        // Through the entries themselves: the map may be in its destructor.
        const auto *entries = &items;
        // A local copy, so that the lambda does not capture this. When the map is destroyed, its
        // base part deletes the remaining items after mSeen has already gone.
        QList<int> *seen = mSeen;
        item->gone = [entries, seen] { seen->append(int(entries->size())); };
        return item;
    }
    void updateItem(Tebil::ListenerPosition *, ReportingItem *) override {}
    void redraw() override {}

private:
    QList<int> *mSeen;
};

using PositionMap = RecordingMap<Tebil::ListenerPosition>;
using AreaMap = RecordingMap<Tebil::ListenerAreaRect>;

class SynchronizerTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    //! Three positions and two rectangles, interleaved.
    void addFiveObjects()
    {
        for (int type : {0, 1, 0, 1, 0})
            added(type);
        // A fatal failure leaves this helper but not the test that called it.
        ASSERT_EQ(model->rowCount(), 5);
    }
    // Tests run no event loop, so objects given to deleteLater() would stay alive. Deferred
    // deletions have to be asked for by their type; nullptr means for all receivers.
    static void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Belongs to the fixture and so outlives the maps, which are local to the test bodies.
    QStringList log;
};

TEST_F(SynchronizerTest, AttachingFillsTheMapWithItsKindAndRedrawsOnce)
{
    addFiveObjects();
    Tebil::Synchronizer synchronizer(model);
    auto positions = std::make_shared<PositionMap>(&log, "pos");
    synchronizer.attach(positions);

    EXPECT_EQ(positions->size(), 3);
    // The rows are offered in model order; the two "add-" are the rectangles in rows 1 and 3.
    // Refresh is forced because the map took objects, and it comes once, after the last row.
    EXPECT_EQ(positions->calls(),
              QStringList({"clear", "updateItem", "add+", "add-", "updateItem", "add+", "add-", "updateItem", "add+",
                           "refresh(true)", "redraw"}));
}

TEST_F(SynchronizerTest, AttachingToAnEmptyModelRefreshesWithoutForce)
{
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "holding" : "not holding");
        log.clear();
        Tebil::Synchronizer synchronizer(model);
        auto positions = std::make_shared<PositionMap>(&log, "pos");
        // Has to be set before attaching, because attaching already redraws.
        positions->holdRedraw = hold;
        synchronizer.attach(positions);
        QStringList expected{"clear", "refresh(false)"};
        if (!hold)
            expected << "redraw";
        EXPECT_EQ(positions->calls(), expected);
    }
}

TEST_F(SynchronizerTest, ModelResetClearsAndRefillsEveryMap)
{
    addFiveObjects();
    Tebil::Synchronizer synchronizer(model);
    auto positions = std::make_shared<PositionMap>(&log, "pos");
    auto areas = std::make_shared<AreaMap>(&log, "area");
    auto averages = std::make_shared<RecordingMap<Tebil::ListenerAverage>>(&log, "avg");
    synchronizer.attach(positions);
    synchronizer.attach(areas);
    synchronizer.attach(averages);
    log.clear();
    // A full load makes every object afresh.
    model->loadAll();

    EXPECT_EQ(positions->calls(),
              QStringList({"clear", "updateItem", "add+", "add-", "updateItem", "add+", "add-", "updateItem", "add+",
                           "refresh(true)", "redraw"}));
    // Five objects offered and none taken, so the refresh is not forced, just as with an empty
    // model.
    EXPECT_EQ(averages->calls(),
              QStringList({"clear", "add-", "add-", "add-", "add-", "add-", "refresh(false)", "redraw"}));
    // In attachment order.
    EXPECT_LT(log.indexOf("pos:redraw"), log.indexOf("area:clear"));
    EXPECT_LT(log.indexOf("area:redraw"), log.indexOf("avg:clear"));

    // The objects of the old load go; the new ones stay.
    deleteLaterNow();
    // The old objects are destroyed after the maps were refilled. Their end must not take entries
    // of the new load with it.
    EXPECT_EQ(positions->size(), 3);
    EXPECT_EQ(areas->size(), 2);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (auto *position = qobject_cast<Tebil::ListenerPosition *>(model->objectAt(row))) {
            // One update means a fresh item, filled once by the reload; -1 would mean that the
            // object is missing from the map.
            EXPECT_EQ(positions->updatesOf(position), 1);
        }
    }
}

TEST_F(SynchronizerTest, InsertedRowsReachOnlyTheMapsThatTakeThem)
{
    Tebil::Synchronizer synchronizer(model);
    auto positions = std::make_shared<PositionMap>(&log, "pos");
    auto areas = std::make_shared<AreaMap>(&log, "area");
    synchronizer.attach(positions);
    synchronizer.attach(areas);
    log.clear();

    // Nobody takes averaging groups: no refresh at all.
    added(int(ListenerObjectType::Average));
    added(int(ListenerObjectType::Average));
    EXPECT_EQ(log, QStringList({"pos:add-", "area:add-", "pos:add-", "area:add-"}));

    log.clear();
    added(int(ListenerObjectType::RectangleArea));
    // Just the map that took the row is refreshed, and without force, unlike on attaching. The
    // position map is asked and then left alone.
    EXPECT_EQ(log, QStringList({"pos:add-", "area:updateItem", "area:add+", "area:refresh(false)", "area:redraw"}));
    EXPECT_EQ(areas->size(), 1);
}

TEST_F(SynchronizerTest, DestroyedObjectLeavesEveryMapOnce)
{
    addFiveObjects();
    Tebil::Synchronizer synchronizer(model);
    auto positions = std::make_shared<PositionMap>(&log, "pos");
    auto again = std::make_shared<PositionMap>(&log, "again");
    auto areas = std::make_shared<AreaMap>(&log, "area");
    synchronizer.attach(positions);
    synchronizer.attach(again);
    synchronizer.attach(areas);
    log.clear();

    // Taken by two maps, connected once: one round of removals.
    model->objectAt(0)->remove();
    // Until this call the removed object still exists, and the maps would not have heard of its
    // end.
    deleteLaterNow();
    // Each attached map is told, even the area map that did not hold the object. A second
    // connection to the same object would repeat the whole sequence.
    EXPECT_EQ(log, QStringList({"pos:remove", "pos:refresh(true)", "pos:redraw", "again:remove", "again:refresh(true)",
                                "again:redraw", "area:remove", "area:refresh(true)", "area:redraw"}));
    EXPECT_EQ(positions->size(), 2);
    EXPECT_EQ(again->size(), 2);
    EXPECT_EQ(areas->size(), 2);
}

TEST_F(SynchronizerTest, ChangesOfRelevantColumnsUpdateAndRedraw)
{
    addFiveObjects();
    Tebil::Synchronizer synchronizer(model);
    auto positions = std::make_shared<PositionMap>(&log, "pos", QSet<QString>{"colour"});
    synchronizer.attach(positions);
    auto *first = qobject_cast<Tebil::ListenerPosition *>(model->objectAt(0));
    ASSERT_TRUE(first);

    // Holding the redraw still updates the item; an irrelevant column does neither. The call list
    // also tells how far the item's update count must rise, by 1 or by 0.
    const struct
    {
        const char *column;
        QVariant value;
        bool hold;
        QStringList calls;
    } cases[] = {
        {"pos_x", 2.5, false, {"update pos_x", "updateItem", "redraw"}},
        {"pos_x", 3.5, true, {"update pos_x", "updateItem"}},
        {"colour", "#102030", false, {"update colour"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        positions->holdRedraw = c.hold;
        log.clear();
        const int before = positions->updatesOf(first);
        first->setValue(QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(positions->calls(), c.calls);
        EXPECT_EQ(positions->updatesOf(first), before + int(c.calls.contains("updateItem")));
    }

    // The model's own change signals do not reach the maps.
    log.clear();
    // Changes reach the maps from the object itself, as setValue() above shows. Listening to the
    // model too would update items twice.
    Q_EMIT model->dataChanged(model->index(0, 0), model->index(0, 7));
    EXPECT_TRUE(log.isEmpty());
}

enum class Ending { ObjectRemoved, ModelReset, MapCleared, SynchronizerGoesWithTheLastHold };

struct EndingCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    Ending ending;
    //! The entries each item saw in its map as it went, in order.
    QList<int> seen;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the raw
// bytes of the case.
void PrintTo(const EndingCase &ending, std::ostream *os)
{
    *os << ending.name;
}

class SynchronizerItemEnd : public SynchronizerTest, public ::testing::WithParamInterface<EndingCase>
{
};

// An item that goes never finds itself, nor those that went before it, in its map.
TEST_P(SynchronizerItemEnd, TheItemSeesItsMapWithoutIt)
{
    addFiveObjects();
    // Declared before the synchronizer and the map, so it is destroyed after them: items left at
    // the end of the test still append to it.
    QList<int> seen;
    auto synchronizer = std::make_unique<Tebil::Synchronizer>(model);
    auto map = std::make_shared<ReportingMap>(&seen);
    synchronizer->attach(map);
    // Attaching clears a map that is still empty, so no item has gone yet.
    ASSERT_TRUE(seen.isEmpty());
    switch (GetParam().ending) {
    case Ending::ObjectRemoved:
        model->objectAt(0)->remove();
        deleteLaterNow();
        break;
    case Ending::ModelReset:
        // The new objects' items stay.
        model->loadAll();
        break;
    case Ending::MapCleared:
        map->clear();
        break;
    case Ending::SynchronizerGoesWithTheLastHold:
        // The synchronizer shares ownership, so the map survives this reset and goes, with its
        // items, when the synchronizer does.
        map.reset();
        synchronizer.reset();
        break;
    }
    EXPECT_EQ(seen, GetParam().seen);
}

// Removing one of three positions leaves 2 entries for its item to see. When all go together, each
// item sees 0 instead of 2, 1, 0: the entries are emptied before the first item is deleted.
INSTANTIATE_TEST_SUITE_P(Endings, SynchronizerItemEnd,
                         ::testing::Values(EndingCase{"ObjectRemoved", Ending::ObjectRemoved, {2}},
                                           EndingCase{"ModelReset", Ending::ModelReset, {0, 0, 0}},
                                           EndingCase{"MapCleared", Ending::MapCleared, {0, 0, 0}},
                                           EndingCase{"SynchronizerGoesWithTheLastHold",
                                                      Ending::SynchronizerGoesWithTheLastHold, {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

TEST_F(SynchronizerTest, RowsWithoutAnObjectAreSkipped)
{
    // A model whose object role holds something else, or nothing.
    QStandardItemModel plain;
    auto *text = new QStandardItem;
    text->setData(QStringLiteral("no object"), Qt::UserRole + 1);
    plain.appendRow(text);
    // No data is set, so the object role yields an invalid QVariant.
    plain.appendRow(new QStandardItem);
    Tebil::Synchronizer synchronizer(&plain);
    auto positions = std::make_shared<PositionMap>(&log, "pos");
    synchronizer.attach(positions);
    // There is no "add-" here: rows without an object are dropped before the map is asked, whereas
    // an object of another kind is offered and turned down.
    EXPECT_EQ(positions->calls(), QStringList({"clear", "refresh(false)", "redraw"}));
}

} // namespace

TEST_F(SynchronizerTest, UpdateAllUpdatesEveryItemThenRedrawsOnceUnlessHeld)
{
    addFiveObjects();
    Tebil::Synchronizer synchronizer(model);
    auto positions = std::make_shared<PositionMap>(&log, "pos");
    synchronizer.attach(positions);
    ASSERT_EQ(positions->size(), 3);
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold);
        positions->holdRedraw = hold;
        log.clear();
        // Called on the map directly, without the synchronizer. The items are updated without a
        // column, so no "update" entry appears, and the single redraw comes after the last item.
        positions->updateAll();
        QStringList expected{"updateItem", "updateItem", "updateItem"};
        if (!hold)
            expected << "redraw";
        EXPECT_EQ(positions->calls(), expected);
    }
}
