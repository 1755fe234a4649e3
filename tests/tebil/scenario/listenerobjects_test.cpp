// Listener objects, averaging groups and audience areas on real scenario
// databases; expected geometry worked out by hand from the closed forms.

#include "listenerobjectsfixture.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/audience/listenerarearect.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenariostyle.h"

#include <QImage>
#include <QLineF>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <map>

using ScenarioDbTest::NewScenarioDb;
using ScenarioDbTest::scalarOf;
using Tebil::ListenerObject;

namespace {

//! Stands in for the GUI side's action manager: keeps what objects register.
class RecordingActions : public Tebil::ObjectActions
{
public:
    // Keeps the text under its key; registering the same key again replaces the text.
    void addCheckableAction(const QString &key, const QString &text) override { checkable[key] = text; }
    void addAction(QAction *) override {}
    // The callback is kept under the action's text, so a test can call it as the GUI would when
    // the user picks the action.
    void addTriggeredAction(const QString &text, const std::function<void()> &onTriggered) override
    {
        triggered[text] = onTriggered;
    }
    QList<QAction *> actions() const override { return {}; }

    std::map<QString, QString> checkable;
    std::map<QString, std::function<void()>> triggered;
};

//! The statements a connection runs while it lives, as SQLite itself reports them.
class StatementLog
{
public:
    // For an SQLite connection the driver's handle is a QVariant holding a sqlite3 pointer.
    // constData() gives the address of that pointer, hence the cast to a pointer to a pointer and
    // the dereference. With another driver the cast would be wrong.
    explicit StatementLog(const QSqlDatabase &db)
        : mHandle(*static_cast<sqlite3 *const *>(db.driver()->handle().constData()))
    {
        // SQLite keeps this as the context of its callback, so the log must stay at its address
        // while the trace runs. A connection has one trace callback at a time: a second log on the
        // same connection would replace the first.
        sqlite3_trace_v2(mHandle, SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    // Switches the trace off before the list goes away; otherwise the next statement on the
    // connection would call into a destroyed object. The connection has to outlive the log for the
    // same reason.
    ~StatementLog() { sqlite3_trace_v2(mHandle, 0, nullptr, nullptr); }

    // Counts statements that match, not matches: a statement naming the table twice counts once.
    int count(const QRegularExpression &pattern) const { return statements.filter(pattern).size(); }

    QStringList statements;

private:
    // Static because SQLite takes a plain C function; the object comes back through the context
    // argument. For this kind of event the last argument is the statement's text, which is copied
    // at once.
    static int onStatement(unsigned, void *self, void *, void *text)
    {
        static_cast<StatementLog *>(self)->statements << QString::fromUtf8(static_cast<const char *>(text));
        return 0;
    }

    sqlite3 *const mHandle;
};

using ListenerObjects = ScenarioDbTest::ListenerObjectsTest;

// A project of hundreds of positions opened with one query of the table per
// position; and a reload that left the later columns as they were.
TEST_F(ListenerObjects, ALoadReadsEveryRowWholeInOneQueryAndAReloadRefreshesEveryColumn)
{
    QList<int> ids;
    for (int i = 0; i < 6; ++i) {
        ListenerObject *position = added(ListenerObject::Position);
        ASSERT_NE(position, nullptr);
        // The flag alternates and each resolution is different, from 0.25 to 1.5, so a value that
        // ended up on the wrong object would be noticed.
        position->setValue(QStringLiteral("is_computed"), i % 2 == 0);
        position->setValue(QStringLiteral("mapping_resolution"), 0.25 * (i + 1));
        ids << position->id();
    }
    // The rows must be in the database before the log starts, so that the load finds the values
    // set above.
    manager->flushChanges();
    // An underscore is a word character, so the word boundary already keeps out the tables whose
    // names go on after listener_object, such as the geometry and the members.
    const QRegularExpression readsTheTable(QStringLiteral("FROM listener_object\\b(?!_)"));

    {
        // The log lives in its own block, so the load is traced and the checks and updates that
        // follow are not.
        StatementLog log(manager->database());
        model->loadAll();
        EXPECT_EQ(log.count(readsTheTable), 1) << log.statements.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_EQ(model->rowCount(), 6);
    for (int i = 0; i < 6; ++i) {
        // Looked up again by id, because the pointers from before the load cannot be relied on
        // afterwards.
        ListenerObject *position = model->listenerObjectAt(model->rowOfId(ids.at(i)));
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->isComputed(), i % 2 == 0) << i;
        EXPECT_EQ(position->value(QStringLiteral("mapping_resolution")).toDouble(), 0.25 * (i + 1)) << i;
    }

    // Changed under the objects (another connection, a rolled-back removal).
    QSqlQuery update(manager->database());
    // Written past the objects, which still hold the old values. Every flag flips and every
    // resolution becomes 2, a value none of the six had.
    ASSERT_TRUE(update.exec(QStringLiteral("UPDATE listener_object SET is_computed = 1 - is_computed, "
                                           "mapping_resolution = 2")));
    ListenerObject *first = model->listenerObjectAt(model->rowOfId(ids.first()));
    QSignalSpy changes(first, &ListenerObject::somethingChanged);
    // The pointer fetched before is used on after this call: a reload refreshes the objects in
    // place.
    model->reload();
    EXPECT_FALSE(first->isComputed());
    EXPECT_EQ(first->value(QStringLiteral("mapping_resolution")).toDouble(), 2.0);
    // The first position goes from computed to not computed and from 0.25 to 2. Only these two
    // keys may be announced; the columns that kept their value stay silent.
    EXPECT_EQ(keysOf(changes), (QStringList{QStringLiteral("is_computed"), QStringLiteral("mapping_resolution")}));

    // A table that lacks a later column still loads every row, as it did when
    // each object read its own.
    ASSERT_TRUE(update.exec(QStringLiteral("ALTER TABLE listener_object DROP COLUMN mapping_resolution")));
    EXPECT_NO_THROW(model->loadAll());
    EXPECT_EQ(model->rowCount(), 6);

    // A file older than the later columns: its rows are whole as selected, and
    // no object reads its row again, neither as it is made nor when asked.
    ASSERT_TRUE(update.exec(QStringLiteral("ALTER TABLE listener_object DROP COLUMN is_computed")));
    // With this version number the model must take the rows as complete although both later
    // columns are gone from the table.
    manager->scenario()->setValue(QStringLiteral("file_version"), 7);
    StatementLog log(manager->database());
    model->loadAll();
    ASSERT_EQ(model->rowCount(), 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_FALSE(model->listenerObjectAt(row)->isComputed()) << row;
    // The log was still running while isComputed() was asked for each row, so the single query
    // covers the load and those calls together.
    EXPECT_EQ(log.count(readsTheTable), 1) << log.statements.join(QLatin1Char('\n')).toStdString();
}

// The geometry is written as vertex:x,y,z with a blank between rows, and an empty string means
// that the type has no rows. x is where the new object is expected to stand: positions start at 6,
// all the others at the origin.
TEST_F(ListenerObjects, EachTypeMakesItsClassWithItsNameAndGeometryRows)
{
    struct Case
    {
        int type;
        const char *className;
        const char *name;
        QString geometry;
        float x;
    };
    const Case cases[] = {
        {ListenerObject::Position, "Tebil::ListenerPosition", "Position", "", 6.0f},
        {ListenerObject::RectangleArea, "Tebil::ListenerAreaRect", "Rectangle", "0:10,10,0", 0.0f},
        {ListenerObject::TrapeziumArea, "Tebil::ListenerAreaTrapezium", "Trapezium", "0:10,7,0 1:0,11,0", 0.0f},
        {ListenerObject::RightTrapeziumArea, "Tebil::ListenerAreaRightTrapezium", "Right Trapezium",
         "0:10,7,0 1:0,11,0", 0.0f},
        {ListenerObject::SectorArea, "Tebil::ListenerAreaSector", "Circular Sector", "0:7,90,0", 0.0f},
        {ListenerObject::AnnularSectorArea, "Tebil::ListenerAreaAnnularSector", "Annular Sector",
         "0:5,90,0 1:10,0,0", 0.0f},
        {ListenerObject::Average, "Tebil::ListenerAverage", "Averaging Group", "", 0.0f},
    };
    for (const Case &c : cases) {
        ListenerObject *object = added(c.type);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_STREQ(object->metaObject()->className(), c.className);
        EXPECT_EQ(object->objectType(), c.type);
        EXPECT_EQ(object->value(QStringLiteral("name")).toString(), QLatin1String(c.name));
        EXPECT_EQ(object->position(), QVector3D(c.x, 0, 1.6f));
        EXPECT_TRUE(object->isComputed());
        // A cast that succeeds for types 1 to 5 and for no other ties the numbering of the types
        // to the class hierarchy.
        EXPECT_EQ(qobject_cast<Tebil::ListenerAreaObject *>(object) != nullptr, c.type >= 1 && c.type <= 5);
        QSqlQuery rows(manager->database());
        // Read straight from the database with no flush in between, so adding the object must
        // already have written its geometry rows.
        rows.exec(QStringLiteral("SELECT vertex_no, pos_x, pos_y, pos_z FROM listener_object_geometry "
                                 "WHERE listener_object_id = %1 ORDER BY vertex_no")
                      .arg(object->id()));
        QStringList geometry;
        while (rows.next()) {
            geometry << QStringLiteral("%1:%2,%3,%4")
                            .arg(rows.value(0).toInt())
                            .arg(rows.value(1).toDouble())
                            .arg(rows.value(2).toDouble())
                            .arg(rows.value(3).toDouble());
        }
        EXPECT_EQ(geometry.join(QLatin1Char(' ')), c.geometry) << c.name;
        // Column 2 shows the kind of object as its tooltip, with the same word that typeWord()
        // gives.
        EXPECT_EQ(model->data(model->index(model->rowOfId(object->id()), 2), Qt::ToolTipRole).toString(),
                  Tebil::ListenerObjectsModel::typeWord(c.type));
    }
    EXPECT_EQ(Tebil::ListenerObjectsModel::typeWord(1), QStringLiteral("Rectangular Area"));
    // The two lookups treat an unknown type differently: the type word says so, while the default
    // name falls back to that of a position.
    EXPECT_EQ(Tebil::ListenerObjectsModel::typeWord(7), QStringLiteral("-- unknown --"));
    EXPECT_EQ(Tebil::ListenerObjectsModel::defaultName(9), QStringLiteral("Position"));
}

TEST_F(ListenerObjects, ANewPositionStandsAheadOfTheOriginInsideWhatEveryNewAreaCovers)
{
    // New speakers stand at the origin: a position there sits on them, where nothing can be aligned or heard.
    auto *position = added<Tebil::ListenerPosition>(ListenerObject::Position);
    ASSERT_NE(position, nullptr);
    const QPointF plan = position->position().toPointF();
    // The new position stands at (6, 0), well beyond the one metre asked for here.
    EXPECT_GT(QLineF(QPointF(0, 0), plan).length(), 1.0);
    for (int type = ListenerObject::RectangleArea; type <= ListenerObject::AnnularSectorArea; ++type) {
        auto *area = added<Tebil::ListenerAreaObject>(type);
        ASSERT_NE(area, nullptr) << type;
        // The annular sector starts with 5 and 10 in its rows and the circular sector with 7,
        // which leaves x between 5 and 7 on the axis for a point inside both. Changing any of
        // these starting values, or the 6 of the position, can break this.
        EXPECT_TRUE(area->outline().containsPoint(plan, Qt::OddEvenFill))
            << area->value(QStringLiteral("name")).toString().toStdString() << " misses " << plan.x() << ","
            << plan.y();
    }
}

TEST_F(ListenerObjects, ANewObjectTakesTheNextCycleColourAndAnAutomaticEqWithoutListener)
{
    // An automatic EQ whose listener is NULL, put into the file before it is opened again so that
    // the model loads it.
    file.exec(QStringLiteral("INSERT INTO auto_eq(id, name, listener_object_id, low_cut_off_filter_char, "
                             "low_cut_off_freq, low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, "
                             "high_cut_off_order, slope_db_octave, log_smooth_bw_oct_fraction, max_boost_db) "
                             "VALUES (1, 'EQ', NULL, 2, 100, 4, 2, 20000, 4, 0, 10, 20)"));
    // The old manager goes first, and the model has to be fetched anew, because the pointer held
    // so far belonged to it.
    manager.reset();
    manager = workingDbWith(file);
    model = manager->listenerObjectsModel();
    // Starts the cycle away from 0, so a colour taken from the beginning of the cycle would not
    // pass by chance.
    manager->scenario()->setValue(QStringLiteral("listener_colour_index"), 4);

    ListenerObject *position = added(ListenerObject::Position);
    EXPECT_EQ(position->colour().name(), Tebil::scenarioCycleColour(4).name());
    // Guards the test itself: if colours 4 and 5 were the same, the checks on the two objects
    // could not tell whether the index moves on.
    EXPECT_NE(Tebil::scenarioCycleColour(4), Tebil::scenarioCycleColour(5));
    EXPECT_EQ(stored(QStringLiteral("SELECT listener_colour_index FROM scenario")).toInt(), 5);
    ASSERT_EQ(manager->autoEqsModel()->rowCount(), 1);
    // The EQ without a listener takes the first object added after the file was opened.
    EXPECT_EQ(manager->autoEqsModel()->autoEqAt(0)->listenerObjectId(), position->id());

    // Taken already: a second object leaves it.
    ListenerObject *second = added(ListenerObject::Position);
    EXPECT_EQ(second->colour().name(), Tebil::scenarioCycleColour(5).name());
    manager->flushChanges();
    // Adding the second object must leave the link alone in the database as well as in the model.
    EXPECT_EQ(stored(QStringLiteral("SELECT listener_object_id FROM auto_eq")).toInt(), position->id());
}

// The right trapezium is used because it has two geometry rows, and values other than those of a
// new object are set first, so a column left out of the copy would show its default.
TEST_F(ListenerObjects, AClonedObjectCopiesEveryColumnItsGeometryAndItsMembers)
{
    ListenerObject *front = added(ListenerObject::RightTrapeziumArea);
    front->setValue(QStringLiteral("name"), QStringLiteral("Front"));
    front->setValue(QStringLiteral("is_computed"), false);
    front->setValue(QStringLiteral("mapping_resolution"), 0.5);
    front->setValue(QStringLiteral("geom2.pos_z"), -1.0);
    front->setValue(QStringLiteral("pos_x"), 3.0);
    // The test does not flush before cloning, yet the clone has to carry the values set just
    // above.
    const int cloneId = model->cloneObject(front);
    ASSERT_GT(cloneId, front->id());
    EXPECT_EQ(stored(QStringLiteral("SELECT name FROM listener_object WHERE id = %1").arg(cloneId)).toString(),
              QStringLiteral("Clone of \"Front\""));
    // Everything but the id and the name, the two columns in which a clone has to differ.
    const QString columns = QStringLiteral("object_type, pos_x, pos_y, pos_z, dir_phi, colour, is_computed, "
                                           "mapping_resolution");
    QSqlQuery original(manager->database());
    original.exec(QStringLiteral("SELECT %1 FROM listener_object WHERE id = %2").arg(columns).arg(front->id()));
    QSqlQuery copy(manager->database());
    copy.exec(QStringLiteral("SELECT %1 FROM listener_object WHERE id = %2").arg(columns).arg(cloneId));
    ASSERT_TRUE(original.next() && copy.next());
    for (int i = 0; i < original.record().count(); ++i)
        EXPECT_EQ(copy.value(i), original.value(i)) << original.record().fieldName(i).toStdString();
    // Columns 6 and 7 of the list are the computed flag and the resolution. Checking the numbers
    // themselves rules out that both rows agree merely because neither holds the values that were
    // set.
    EXPECT_EQ(copy.value(6).toInt(), 0);
    EXPECT_EQ(copy.value(7).toDouble(), 0.5);
    // The second row keeps its -1, so the clone is mirrored like its original.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(vertex_no || ':' || pos_x || ',' || pos_y || ',' || pos_z, ' ') "
                                    "FROM listener_object_geometry WHERE listener_object_id = %1")
                         .arg(cloneId))
                  .toString(),
              QStringLiteral("0:10.0,7.0,0.0 1:0.0,11.0,-1.0"));

    auto *group = added<Tebil::ListenerAverage>(ListenerObject::Average);
    group->addMember(front, 2.0);
    const int groupCloneId = model->cloneObject(group);
    ASSERT_GT(groupCloneId, 0);
    // The cloned group refers to the same member with the same weight; the member itself is not
    // cloned.
    EXPECT_EQ(stored(QStringLiteral("SELECT member_id || ':' || weight FROM listener_object_average "
                                    "WHERE average_id = %1")
                         .arg(groupCloneId))
                  .toString(),
              QStringLiteral("%1:2.0").arg(front->id()));
    // The new group must also be in the model as an object of its class and know its member
    // without another load.
    auto *groupClone = qobject_cast<Tebil::ListenerAverage *>(model->listenerObjectAt(model->rowOfId(groupCloneId)));
    ASSERT_NE(groupClone, nullptr);
    EXPECT_EQ(groupClone->memberIds(), QList<int>{front->id()});
}

// Plan coordinates end at 10000 on either side and heights at 1000, while an angle of 720 is kept
// as it is.
TEST_F(ListenerObjects, PositionsAreClampedIntoThePlan)
{
    ListenerObject *position = added(ListenerObject::Position);
    const struct
    {
        const char *key;
        double value;
        double expected;
    } cases[] = {
        {"pos_x", 20000, 10000}, {"pos_y", -20000, -10000}, {"pos_x", 12.5, 12.5},
        {"pos_z", -5000, -1000}, {"pos_z", 2000, 1000},     {"dir_phi", 720, 720},
    };
    for (const auto &c : cases) {
        // The return value and the value read afterwards must agree, so a caller can show the
        // returned one directly.
        EXPECT_EQ(position->setValue(QLatin1String(c.key), c.value).toDouble(), c.expected) << c.key;
        EXPECT_EQ(position->value(QLatin1String(c.key)).toDouble(), c.expected) << c.key;
    }
    manager->flushChanges();
    // Each column holds the last value written to it: 12.5 after the clamped 10000, -10000, and
    // 1000 after -1000. One object exists, so the query needs no condition.
    EXPECT_EQ(stored(QStringLiteral("SELECT pos_x || ',' || pos_y || ',' || pos_z FROM listener_object")).toString(),
              QStringLiteral("12.5,-10000.0,1000.0"));
}

TEST_F(ListenerObjects, AGroupWeighsItsMembersByTheirShareOfTheWeights)
{
    ListenerObject *a = added(ListenerObject::Position);
    ListenerObject *b = added(ListenerObject::Position);
    a->setValue(QStringLiteral("pos_x"), 1.0);
    b->setValue(QStringLiteral("pos_x"), 0.0);
    b->setValue(QStringLiteral("pos_y"), 4.0);
    auto *group = added<Tebil::ListenerAverage>(ListenerObject::Average);
    ASSERT_NE(group, nullptr);

    // A group without members is not valid, yet asking it for points, bounds and rows has to give
    // empty results instead of failing.
    EXPECT_FALSE(group->isValid());
    EXPECT_TRUE(group->weightedPoints(1).isEmpty());
    EXPECT_TRUE(group->boundingRect().isNull());
    EXPECT_TRUE(group->geometryRecords().isEmpty());

    group->addMember(a, 1.0);
    group->addMember(b, 3.0);
    EXPECT_TRUE(group->isValid());
    EXPECT_EQ(group->memberCount(), 2);
    EXPECT_EQ(group->memberAt(1), qMakePair(b, 3.0));
    Tebil::WeightedPoints points = group->weightedPoints(1);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points.at(0).first, (Tebik::Point{1.0f, 0.0f, 1.6f}));
    // Weights 1 and 3 sum to 4, so the shares are 1 / 4 and 3 / 4.
    EXPECT_DOUBLE_EQ(points.at(0).second, 0.25);
    EXPECT_DOUBLE_EQ(points.at(1).second, 0.75);
    // The members stand at (1, 0) and (0, 4). The expected rectangle is 0.1 larger than their span
    // of 1 by 4 in both directions, so a lone point still has an extent.
    EXPECT_EQ(group->boundingRect(), QRectF(0, 0, 1.1, 4.1));

    // Weights that sum to 0 split the group equally instead of into NaNs.
    group->setMemberWeight(0, 0.0);
    group->setMemberWeight(1, 0.0);
    points = group->weightedPoints(1);
    ASSERT_EQ(points.size(), 2);
    EXPECT_DOUBLE_EQ(points.at(0).second, 0.5);
    EXPECT_DOUBLE_EQ(points.at(1).second, 0.5);

    // An area member contributes its grid, its weights scaled by its share.
    auto *area = added<Tebil::ListenerAreaObject>(ListenerObject::RectangleArea);
    // The area takes the place of b at index 1, so the member count stays 2, while a keeps its
    // weight of 0.
    group->setMemberObject(1, area);
    group->setMemberWeight(1, 1.0);
    points = group->weightedPoints(1);
    // The member with weight 0 still contributes its point, and the rectangle adds its 13 * 13
    // points at resolution 1.
    ASSERT_EQ(points.size(), 1 + 169);
    double sum = 0.0;
    for (const auto &point : points)
        sum += point.second;
    EXPECT_NEAR(sum, 1.0, 1e-12);

    manager->flushChanges();
    // The weights are stored as given, 0 and 1, not as the shares worked out from them.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(member_id || ':' || weight, ' ') FROM listener_object_average "
                                    "WHERE average_id = %1")
                         .arg(group->id()))
                  .toString(),
              QStringLiteral("%1:0.0 %2:1.0").arg(a->id()).arg(area->id()));
    group->removeMember(0);
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM listener_object_average")).toInt(), 1);
}

// One member belongs to both groups and the other to the first alone, so the test can tell a
// relayed change from one sent to every group.
TEST_F(ListenerObjects, AGroupRelaysChangesOfItsMembersAndLosesDeletedMembers)
{
    ListenerObject *member = added(ListenerObject::Position);
    ListenerObject *other = added(ListenerObject::Position);
    auto *first = added<Tebil::ListenerAverage>(ListenerObject::Average);
    auto *second = added<Tebil::ListenerAverage>(ListenerObject::Average);
    first->addMember(member, 1.0);
    first->addMember(other, 1.0);
    second->addMember(member, 2.0);
    manager->flushChanges();

    QSignalSpy memberChanges(second, &ListenerObject::somethingChangedOnMember);
    // This object is not in the second group, which therefore has to stay silent.
    other->setValue(QStringLiteral("name"), QStringLiteral("Elsewhere"));
    EXPECT_EQ(memberChanges.count(), 0);
    member->setValue(QStringLiteral("name"), QStringLiteral("Centre"));
    ASSERT_EQ(memberChanges.count(), 1);
    // The relayed signal carries the key that changed on the member.
    EXPECT_EQ(memberChanges.first().first().toString(), QStringLiteral("name"));

    // Read before the removal, since the object should not be used afterwards but its id is needed
    // to look for leftover rows.
    const int memberId = member->id();
    member->remove();
    EXPECT_EQ(first->memberIds(), QList<int>{other->id()});
    EXPECT_TRUE(second->memberIds().isEmpty());
    EXPECT_FALSE(second->isValid());
    // The member rows are gone at once, without waiting for a flush.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM listener_object_average WHERE member_id = %1").arg(memberId))
                  .toInt(),
              0);
    manager->flushChanges();
    // Flushing the groups must not write the deleted member back; what remains is the first
    // group's row for the other object.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM listener_object_average")).toInt(), 1);

    const int firstId = first->id();
    first->remove();
    // Removing a group takes its own member rows along, although the member still exists.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM listener_object_average WHERE average_id = %1").arg(firstId))
                  .toInt(),
              0);
}

TEST_F(ListenerObjects, ObjectsRegisterTheirActionsWithTheGuiSide)
{
    // Plain pointers to what the factory hands out. The unique pointers below take ownership, so
    // the recorders are released when the test ends.
    std::vector<RecordingActions *> made;
    // The factory writes into a local vector by reference, so it must not outlive this test.
    Tebil::setObjectActionsFactory([&made](Tebil::AbstractPersistentObject *) {
        made.push_back(new RecordingActions);
        return made.back();
    });
    std::unique_ptr<RecordingActions> positionActions;
    std::unique_ptr<RecordingActions> areaActions;
    added(ListenerObject::Position);
    // One object asks for one set of actions, so made.at(0) is certain to belong to the position.
    ASSERT_EQ(made.size(), 1u);
    positionActions.reset(made.at(0));
    auto *area = added<Tebil::ListenerAreaObject>(ListenerObject::RectangleArea);
    ASSERT_EQ(made.size(), 2u);
    areaActions.reset(made.at(1));
    // An empty factory replaces the lambda before its vector goes out of scope; objects made by
    // later tests would otherwise call into it.
    Tebil::setObjectActionsFactory({});

    EXPECT_EQ(positionActions->checkable[QStringLiteral("is_computed")], QStringLiteral("Compute Field in Simulation"));
    EXPECT_TRUE(positionActions->triggered.empty());
    EXPECT_EQ(areaActions->checkable.count(QStringLiteral("is_computed")), 1u);
    ASSERT_EQ(areaActions->triggered.count(QStringLiteral("Export Distribution...")), 1u);
    QSignalSpy exports(model, &Tebil::ListenerObjectsModel::distributionExportRequestedFor);
    // Runs the stored callback as a click would; the model then has to emit its request with this
    // very area.
    areaActions->triggered[QStringLiteral("Export Distribution...")]();
    ASSERT_EQ(exports.count(), 1);
    EXPECT_EQ(exports.first().first().value<Tebil::ListenerAreaObject *>(), area);
}

// The angle is that from the reference point (1, 2) to the target, kept from 0 up to 360: straight
// down gives 270 and not -90, and (0, 3), one to the left and one up, gives 135. A target on the
// reference point has no direction and gives 0.
TEST_F(ListenerObjects, AnAreaAimsAtAPointAboutItsReferencePoint)
{
    auto *area = added<Tebil::ListenerAreaObject>(ListenerObject::RectangleArea);
    area->setValue(QStringLiteral("pos_x"), 1.0);
    area->setValue(QStringLiteral("pos_y"), 2.0);
    const struct
    {
        QPointF target;
        double phi;
    } cases[] = {{{1, -3}, 270}, {{6, 2}, 0}, {{1, 2}, 0}, {{0, 3}, 135}, {{1, 7}, 90}};
    for (const auto &c : cases) {
        // Turned to 45 before each case, an angle no case expects, so a move that did nothing
        // would be caught.
        area->setValue(QStringLiteral("dir_phi"), 45.0);
        area->moveHandle(0, c.target);
        EXPECT_DOUBLE_EQ(area->value(QStringLiteral("dir_phi")).toDouble(), c.phi) << c.target.x() << c.target.y();
    }
    QSignalSpy changes(area, &Tebil::AbstractPersistentObject::somethingChanged);
    // The previous case left the area at 90 degrees, so aiming at (1, -8) really changes the
    // angle, and the corner coordinates that depend on it have to be announced too.
    area->moveHandleAndNotify(0, QPointF(1, -8));
    QStringList keys;
    for (const auto &change : changes)
        keys << change.first().toString();
    // Sorted because the order of the signals is not part of what is checked here.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"calc.br_x", "calc.br_y", "calc.fl_x", "calc.fl_y", "dir_phi"}));
}

// All three areas start at the same height, so the order in which they were added decides. The
// position added between them takes no index.
TEST_F(ListenerObjects, AreasStackStablyByHeight)
{
    auto *a = added<Tebil::ListenerAreaObject>(ListenerObject::RectangleArea);
    added(ListenerObject::Position);
    auto *b = added<Tebil::ListenerAreaObject>(ListenerObject::SectorArea);
    auto *c = added<Tebil::ListenerAreaObject>(ListenerObject::RectangleArea);
    EXPECT_EQ(a->stackingIndex(), 0);
    EXPECT_EQ(b->stackingIndex(), 1);
    EXPECT_EQ(c->stackingIndex(), 2);
    c->setValue(QStringLiteral("pos_z"), 0.5);
    // At 0.5 this area is the lowest and gets index 0; the other two move up by one and keep their
    // order.
    EXPECT_EQ(c->stackingIndex(), 0);
    EXPECT_EQ(a->stackingIndex(), 1);
    a->setValue(QStringLiteral("pos_z"), 3.0);
    // At 3.0 the first area goes to the top, and the one still at the starting height drops back
    // to 1.
    EXPECT_EQ(a->stackingIndex(), 2);
    EXPECT_EQ(b->stackingIndex(), 1);
}

TEST_F(ListenerObjects, AnAreaStoresItsDimensionsAndWritesEveryRowOnEveryWrite)
{
    auto *ring = added<Tebil::ListenerAreaObject>(ListenerObject::AnnularSectorArea);
    EXPECT_EQ(ring->geometryVertices(), (QList<QVector3D>{{5, 90, 0}, {10, 0, 0}}));
    EXPECT_TRUE(ring->hasCompleteGeometry());
    // These keys change how an area looks or whether it is computed, but not where its points lie;
    // the keys in the second loop all have to count as changes of the distribution.
    for (const char *key : {"colour", "name", "is_computed"})
        EXPECT_FALSE(Tebil::ListenerAreaObject::affectsDistribution(QLatin1String(key))) << key;
    for (const char *key : {"geom.pos_x", "pos_z", "dir_phi", "calc.l_total", "mapping_resolution"})
        EXPECT_TRUE(Tebil::ListenerAreaObject::affectsDistribution(QLatin1String(key))) << key;

    ring->setValue(QStringLiteral("geom2.pos_x"), 12.0);
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT pos_x FROM listener_object_geometry WHERE vertex_no = 1")).toDouble(), 12.0);

    // Rows changed behind the object's back are written over with what it holds.
    QSqlQuery(manager->database())
        .exec(QStringLiteral("UPDATE listener_object_geometry SET pos_x = 99, pos_y = 99"));
    // Only the name changes, yet the write puts the geometry back too. In the second row the 12
    // returns while pos_y keeps its 99: the annular sector has no value of its own there and
    // leaves that column alone.
    ring->setValue(QStringLiteral("name"), QStringLiteral("Ring"));
    manager->flushChanges();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(pos_x || ',' || pos_y, ' ') FROM listener_object_geometry "
                                    "ORDER BY vertex_no"))
                  .toString(),
              QStringLiteral("5.0,90.0 12.0,99.0"));

    // Kept for the query after the removal, when the object is no longer to be used.
    const int id = ring->id();
    ring->remove();
    // The geometry rows must go with the object straight away; no flush runs in between.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM listener_object_geometry WHERE listener_object_id = %1").arg(id))
                  .toInt(),
              0);
}

TEST_F(ListenerObjects, AnAreaWithoutItsGeometryRowLogsAndHasEmptyDimensions)
{
    const NewScenarioDb bareFile;
    // A rectangle, type 1, without any geometry row to go with it.
    bareFile.exec(QStringLiteral("INSERT INTO listener_object(id, name, object_type, dir_phi, pos_x, pos_y, pos_z, "
                                 "colour) VALUES (3, 'Bare', 1, 0, 0, 0, 1.6, '#00ff00')"));
    manager.reset();
    // Has to start before the file is opened, because the warning is logged during the load.
    DbTest::LogCapture log;
    manager = workingDbWith(bareFile);
    // value(0) gives a null pointer for an empty list, where at(0) would abort, so a failed load
    // is reported by the check that follows.
    auto *bare = manager->listenerObjectsModel()->listenerAreas().value(0);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->hasCompleteGeometry());
    EXPECT_TRUE(bare->geometryRecords().first().isEmpty());
    // The list keeps the length the type asks for, with a zero vector in place of the row that was
    // not found.
    EXPECT_EQ(bare->geometryVertices(), QList<QVector3D>{QVector3D()});
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("not found in \"listener_object\"")));
    // One incomplete area is enough to make the whole model report it.
    EXPECT_FALSE(manager->listenerObjectsModel()->allAreasComplete());
    EXPECT_EQ(bare->outline().boundingRect().width(), 0.0);
}

TEST_F(ListenerObjects, SettingTheColourRepaintsTheIconFirst)
{
    auto *area = added<Tebil::ListenerAreaObject>(ListenerObject::RectangleArea);
    // The icon is 32 by 15 pixels, so (16, 7) lies in its middle, inside the filled shape and away
    // from its border.
    const auto centreOfIcon = [area] {
        return area->icon(0).pixmap(QSize(32, 15)).toImage().pixelColor(16, 7);
    };
    EXPECT_EQ(centreOfIcon(), area->colour());
    QColor seenWhileStored;
    // Looks at the icon at the moment the new colour is announced. Were it painted after the
    // signal, a view that redraws on it would still get the old colour, and so would this
    // variable.
    QObject::connect(area, &Tebil::AbstractPersistentObject::somethingChanged, area,
                     [&](const QString &key) {
                         if (key == QLatin1String("colour"))
                             seenWhileStored = centreOfIcon();
                     });
    area->setColour(QColor(0, 0, 255));
    EXPECT_EQ(area->value(QStringLiteral("colour")).toString(), QStringLiteral("#0000ff"));
    EXPECT_EQ(seenWhileStored, QColor(0, 0, 255));
    EXPECT_EQ(centreOfIcon(), QColor(0, 0, 255));
    // The model's decoration in column 2 has its own size, 18 by 18, whatever the shape of the
    // area's icon.
    const QPixmap decoration = model->data(model->index(model->rowOfId(area->id()), 2), Qt::DecorationRole)
                                   .value<QPixmap>();
    EXPECT_EQ(decoration.size(), QSize(18, 18));
}

// The rectangle ---------------------------------------------------------------

class RectangularArea : public ListenerObjects
{
protected:
    // Every test of this fixture starts with a fresh rectangle. A fatal assertion cannot be used
    // in a constructor, so whether the pointer is set is checked in the first test instead.
    RectangularArea() { rect = added<Tebil::ListenerAreaRect>(ListenerObject::RectangleArea); }

    // An invalid value reads as 0 here, which is why the test for the absent orientation asks the
    // variant itself.
    double number(const char *key) { return rect->value(QLatin1String(key)).toDouble(); }
    QPointF reference() { return QPointF(number("pos_x"), number("pos_y")); }

    Tebil::ListenerAreaRect *rect = nullptr;
};

// The rectangle starts with depth 10 and width 10, its front edge centred on the origin and its
// axis along +x.
TEST_F(RectangularArea, TheNewRectangleHasItsCornersHandlesAndSize)
{
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->outline(), QPolygonF({{0, -5}, {0, 5}, {10, 5}, {10, -5}, {0, -5}}));
    // The same order as for the other areas: 0 aims, 1 to 4 are the corners from the front left
    // round to the back left, 5 to 8 the middles of the front, right, back and left sides.
    EXPECT_EQ(rect->handles(), (QList<QPointF>{{10, 0}, {0, -5}, {0, 5}, {10, 5}, {10, -5}, {0, 0}, {5, 5}, {10, 0},
                                               {5, -5}}));
    EXPECT_EQ(rect->centre(), QPointF(5, 0));
    EXPECT_EQ(rect->centre3D(), QVector3D(5, 0, 1.6f));
    EXPECT_DOUBLE_EQ(number("calc.l_total"), 10.0);
    EXPECT_DOUBLE_EQ(rect->surfaceArea(), 100.0);
    EXPECT_EQ(rect->boundingRect(), QRectF(0, -5, 10, 10));
    EXPECT_EQ(rect->painterPath().toFillPolygon(), rect->outline());
    EXPECT_EQ(rect->outlineFromPath(), rect->outline());
    EXPECT_TRUE(rect->isPolygonal());
    EXPECT_TRUE(rect->isValid());
    // These four values are two opposite corners, front left and back right, which together
    // describe the whole rectangle while it is not turned.
    EXPECT_DOUBLE_EQ(number("calc.fl_x"), 0.0);
    EXPECT_DOUBLE_EQ(number("calc.fl_y"), -5.0);
    EXPECT_DOUBLE_EQ(number("calc.br_x"), 10.0);
    EXPECT_DOUBLE_EQ(number("calc.br_y"), 5.0);
    EXPECT_FALSE(rect->value(QStringLiteral("calc.orientation")).isValid());
    // A single geometry row is enough: depth, width and rise.
    EXPECT_EQ(rect->geometryVertices(), QList<QVector3D>{QVector3D(10, 10, 0)});
}

TEST_F(RectangularArea, TheGridHoldsTheCentresOfEqualCellsWithEqualWeights)
{
    const QList<QVector3D> grid = rect->mappingGrid(1.0);
    // Each direction gets its length times the resolution, rounded, plus 3: 10 * 1 + 3 = 13.
    ASSERT_EQ(grid.size(), 13 * 13);
    const double step = 10.0 / 13;
    // The cells are 10 / 13 long, so the first centre lies half a cell, 5 / 13, behind the front
    // edge, and likewise 5 / 13 inside the right side at y = 5.
    EXPECT_NEAR(grid.first().x(), 5.0 / 13, 1e-6);
    EXPECT_NEAR(grid.first().y(), 5.0 - 5.0 / 13, 1e-6);
    EXPECT_FLOAT_EQ(grid.first().z(), 1.6f);
    // Front to back first, then the next column towards the left.
    EXPECT_NEAR(grid.at(1).x() - grid.at(0).x(), step, 1e-5);
    // With 13 points from front to back in a column, index 13 is the first point of the next one.
    // Code that pairs results with points by index relies on this order.
    EXPECT_NEAR(grid.at(13).y() - grid.at(0).y(), -step, 1e-5);
    EXPECT_NEAR(grid.last().x(), 10 - 5.0 / 13, 1e-5);
    EXPECT_NEAR(grid.last().y(), -5 + 5.0 / 13, 1e-5);

    const Tebil::WeightedPoints points = rect->weightedPoints(1.0);
    ASSERT_EQ(points.size(), 169);
    double sum = 0.0;
    for (const auto &point : points) {
        // Equal cells cover equal surface, so each of the 169 points weighs the same.
        EXPECT_DOUBLE_EQ(point.second, 1.0 / 169);
        sum += point.second;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // The weighted points keep the order of the grid.
    EXPECT_EQ(points.first().first, (Tebik::Point{grid.first().x(), grid.first().y(), grid.first().z()}));

    // Counts follow the sloped length and the width: round(W r) + 3 by round(sqrt(L^2 + H^2) r) + 3.
    rect->setValue(QStringLiteral("rect.pos_y"), 4.4);
    rect->setValue(QStringLiteral("rect.pos_z"), 7.5);
    // The width gives round(4.4 * 2) = 9. The depth of 10 under a rise of 7.5 is 12.5 long along
    // the slope, which gives 25.
    EXPECT_EQ(rect->mappingGrid(2.0).size(), (9 + 3) * (25 + 3));
}

TEST_F(RectangularArea, ARisingSurfaceTiltsItsHeightsAndNormal)
{
    rect->setValue(QStringLiteral("rect.pos_z"), 2.0);
    EXPECT_NEAR(rect->heightAt(QPointF(5, 0)), 1.6 + 1.0, 1e-6);
    // The distance from the line of the front edge counts without its sign, so 5 in front of it
    // reads like 5 behind it.
    EXPECT_NEAR(rect->heightAt(QPointF(-5, 3)), 1.6 + 1.0, 1e-6);
    // Width times rise is 10 * 2 = 20 and minus width times depth is -100; the length of the
    // vector equals the sloped surface checked next.
    EXPECT_EQ(rect->normal(), QVector3D(20, 0, -100));
    EXPECT_NEAR(rect->surfaceArea(), std::sqrt(104.0) * 10, 1e-9);
    EXPECT_NEAR(rect->centre3D().z(), 2.6f, 1e-6);

    rect->setValue(QStringLiteral("dir_phi"), 90.0);
    // The axis now points along +y, and at the full depth of 10 the whole rise is added to 1.6.
    EXPECT_NEAR(rect->heightAt(QPointF(0, 10)), 3.6, 1e-5);
    const QVector3D normal = rect->normal();
    EXPECT_NEAR(normal.x(), 0.0, 1e-5);
    EXPECT_NEAR(normal.y(), 20.0, 1e-5);
    // Turning moves the slope from x to y but must leave the length alone.
    EXPECT_NEAR(normal.length(), 10 * std::sqrt(104.0), 1e-3);
}

// Here the rect. keys are used for the same limits: 0.01 to 5000 for the sides and 0 to 1000 for
// the rise. NaN has to end at the lower bound, since it would pass through a plain comparison.
TEST_F(RectangularArea, DimensionsAreClampedWhenSet)
{
    const struct
    {
        const char *key;
        double value;
        double expected;
    } cases[] = {
        {"rect.pos_x", 0, 0.01},       {"rect.pos_x", 6000, 5000}, {"rect.pos_y", -3, 0.01},
        {"rect.pos_y", 7.5, 7.5},      {"rect.pos_z", -1, 0},      {"rect.pos_z", 2000, 1000},
        {"rect.pos_x", std::nan(""), 0.01}, {"pos_x", 20000, 10000}, {"pos_z", -5000, -1000},
    };
    for (const auto &c : cases) {
        rect->setValue(QLatin1String(c.key), c.value);
        EXPECT_EQ(number(c.key), c.expected) << c.key << " " << c.value;
    }
    manager->flushChanges();
    // The last value written to each key: 0.01 from NaN, 7.5, and 1000 from 2000.
    EXPECT_EQ(stored(QStringLiteral("SELECT pos_x || ',' || pos_y || ',' || pos_z FROM listener_object_geometry")).toString(),
              QStringLiteral("0.01,7.5,1000.0"));
}

// A total of 5 over a rise of 3 leaves a depth of 4. A total of 2 is shorter than the rise and
// stops at depth 0.01; a total of 1e6 stops at 5000, and the effective length is then sqrt(2.5e7 +
// 9).
TEST_F(RectangularArea, TheTotalLengthSetsTheDepthUnderTheRise)
{
    const struct
    {
        double written;
        double depth;
        double effective;
    } cases[] = {{5, 4, 5}, {2, 0.01, std::sqrt(0.0001 + 9)}, {1e6, 5000, std::sqrt(2.5e7 + 9)}};
    for (const auto &c : cases) {
        // The rise comes back to 3 and the depth to 10 before the spy is made, so each case shows
        // the keys of its own write.
        rect->setValue(QStringLiteral("rect.pos_z"), 3.0);
        rect->setValue(QStringLiteral("rect.pos_x"), 10.0);
        QSignalSpy changes(rect, &Tebil::AbstractPersistentObject::somethingChanged);
        EXPECT_NEAR(rect->setValue(QStringLiteral("calc.l_total"), c.written).toDouble(), c.effective, 1e-9);
        EXPECT_NEAR(number("rect.pos_x"), c.depth, 1e-9);
        QStringList keys;
        for (const auto &change : changes)
            keys << change.first().toString();
        // The back right corner moves with the depth, so its key has to be announced along with
        // the stored depth and the total length.
        EXPECT_TRUE(keys.contains(QStringLiteral("rect.pos_x")) && keys.contains(QStringLiteral("calc.l_total"))
                    && keys.contains(QStringLiteral("calc.br_x")))
            << keys.join(QLatin1Char(' ')).toStdString();
    }
}

// The opposite corner is the fixed point, and sizes and reference point follow from the two
// corners. Moving the front left x from 0 to -2 while the back right stays at (10, 5) makes the
// depth 12 and puts the reference point at (-2, 0).
TEST_F(RectangularArea, ACornerMovesWithTheOppositeCornerFixed)
{
    QSignalSpy changes(rect, &Tebil::AbstractPersistentObject::somethingChanged);
    EXPECT_DOUBLE_EQ(rect->setValue(QStringLiteral("calc.fl_x"), -2.0).toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(number("rect.pos_x"), 12.0);
    EXPECT_DOUBLE_EQ(number("rect.pos_y"), 10.0);
    EXPECT_EQ(reference(), QPointF(-2, 0));
    EXPECT_DOUBLE_EQ(number("calc.br_x"), 10.0);
    EXPECT_DOUBLE_EQ(number("calc.br_y"), 5.0);
    QSet<QString> keys;
    for (const auto &change : changes)
        keys << change.first().toString();
    EXPECT_TRUE(keys.contains(QStringLiteral("pos_x")) && keys.contains(QStringLiteral("rect.pos_x"))
                && keys.contains(QStringLiteral("calc.l_total")) && keys.contains(QStringLiteral("calc.fl_x")));

    // The back-right corner beyond the front-left one clamps the size.
    EXPECT_DOUBLE_EQ(rect->setValue(QStringLiteral("calc.br_y"), 1.0).toDouble(), 1.0);
    // From -5 to 1 the width is 6, and the reference point moves to the middle of the front edge,
    // (-5 + 1) / 2 = -2.
    EXPECT_DOUBLE_EQ(number("rect.pos_y"), 6.0);
    EXPECT_EQ(reference(), QPointF(-2, -2));
    const double effective = rect->setValue(QStringLiteral("calc.br_x"), -10.0).toDouble();
    EXPECT_DOUBLE_EQ(number("rect.pos_x"), 0.01);
    // The typed -10 would lie in front of the front edge at -2. The depth stops at 0.01, and the
    // call returns the corner that results, -1.99.
    EXPECT_DOUBLE_EQ(effective, -2 + 0.01);
}

// The sides keep to 0.01 to 5000, and the moved corner gives way, not the fixed one: the front
// left y typed as -19999.99 ends at 5 - 5000 = -4995, and typed past the other corner it ends at 5
// - 0.01 = 4.99.
TEST_F(RectangularArea, ACornerTypedBeyondWhatTheSidesKeepStopsThereWithTheOppositeCornerFixed)
{
    // The rectangle from (0, -5) at its front left to (10, 5) at its back right, each corner typed far out and
    // past the opposite one.
    const struct
    {
        const char *key;
        double typed;
        double effective;
        QPointF opposite;
    } cases[] = {
        {"calc.fl_y", -19999.99, 5 - 5000, {10, 5}},
        {"calc.fl_x", -19999.99, 10 - 5000, {10, 5}},
        {"calc.br_y", 19999.99, -5 + 5000, {0, -5}},
        {"calc.br_x", 19999.99, 5000, {0, -5}},
        {"calc.fl_y", 19999.99, 5 - 0.01, {10, 5}},
        {"calc.fl_x", 19999.99, 10 - 0.01, {10, 5}},
        {"calc.br_y", -19999.99, -5 + 0.01, {0, -5}},
        {"calc.br_x", -19999.99, 0.01, {0, -5}},
    };
    for (const auto &c : cases) {
        // Every case leaves a different rectangle behind, so position, angle and both sides go
        // back to the starting values first.
        for (const char *key : {"pos_x", "pos_y", "dir_phi"})
            rect->setValue(QLatin1String(key), 0.0);
        rect->setValue(QStringLiteral("rect.pos_x"), 10.0);
        rect->setValue(QStringLiteral("rect.pos_y"), 10.0);
        EXPECT_NEAR(rect->setValue(QLatin1String(c.key), c.typed).toDouble(), c.effective, 1e-9) << c.key;
        const bool frontLeft = QLatin1String(c.key).startsWith(QLatin1String("calc.fl"));
        // The key that was written tells which corner moved; the other one is read here and must
        // be where it was before.
        EXPECT_NEAR(number(frontLeft ? "calc.br_x" : "calc.fl_x"), c.opposite.x(), 1e-9) << c.key;
        EXPECT_NEAR(number(frontLeft ? "calc.br_y" : "calc.fl_y"), c.opposite.y(), 1e-9) << c.key;
    }
}

// A corner handle keeps the opposite corner: handle 1 dragged to (-1, -6) against (10, 5) gives 11
// by 11 with the front edge centred at (-6 + 5) / 2 = -0.5. Side handle 6 at y = 8 widens the area
// to 13 and moves the reference point by 1.5; its x has no effect. Handle 9 acts like handle 1.
TEST_F(RectangularArea, DraggingAHandleReshapesTheArea)
{
    struct Case
    {
        int handle;
        QPointF target;
        QPointF p0;
        double length;
        double width;
    };
    const Case cases[] = {
        {1, {-1, -6}, {-1, -0.5}, 11, 11}, {2, {2, 7}, {2, 1}, 8, 12},   {3, {12, 6}, {0, 0.5}, 12, 11},
        {4, {8, -4}, {0, 0.5}, 8, 9},      {5, {3, 9}, {3, 0}, 7, 10},     {6, {4, 8}, {0, 1.5}, 10, 13},
        {7, {20, 3}, {0, 0}, 20, 10},      {8, {1, -8}, {0, -1.5}, 10, 13}, {9, {-1, -6}, {-1, -0.5}, 11, 11},
        // Beyond the opposite corner: both sizes clamp, the reference point stays as computed.
        {1, {15, 8}, {15, 6.5}, 0.01, 0.01},
    };
    for (const Case &c : cases) {
        for (const char *key : {"pos_x", "pos_y", "dir_phi"})
            rect->setValue(QLatin1String(key), 0.0);
        rect->setValue(QStringLiteral("rect.pos_x"), 10.0);
        rect->setValue(QStringLiteral("rect.pos_y"), 10.0);
        const QSet<QString> changed = rect->moveHandle(c.handle, c.target);
        // Compared exactly, which works because the area is not turned in these cases and the
        // expected halves have exact binary values.
        EXPECT_EQ(reference(), c.p0) << "handle " << c.handle;
        EXPECT_DOUBLE_EQ(number("rect.pos_x"), c.length) << "handle " << c.handle;
        EXPECT_DOUBLE_EQ(number("rect.pos_y"), c.width) << "handle " << c.handle;
        EXPECT_FALSE(changed.isEmpty());
    }

    // A turned rectangle moves along its own axes.
    rect->setValue(QStringLiteral("pos_x"), 0.0);
    rect->setValue(QStringLiteral("pos_y"), 0.0);
    // The width stays at the 0.01 of the last case; dragging the back edge does not depend on it.
    rect->setValue(QStringLiteral("rect.pos_x"), 10.0);
    rect->setValue(QStringLiteral("dir_phi"), 90.0);
    // At 90 degrees the depth runs along +y, so the target's 15 becomes the depth and its 4 is
    // ignored.
    rect->moveHandle(7, QPointF(4, 15));
    EXPECT_NEAR(number("rect.pos_x"), 15.0, 1e-9);
    // The handle has to end up at the distance it was dragged to, which also checks the way back
    // from depth to handle on a turned area.
    EXPECT_NEAR(rect->handles().at(7).y(), 15.0, 1e-9);

    manager->flushChanges();
    EXPECT_NEAR(stored(QStringLiteral("SELECT pos_x FROM listener_object_geometry")).toDouble(), 15.0, 1e-9);
}

} // namespace
