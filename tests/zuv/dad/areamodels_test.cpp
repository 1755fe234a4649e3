// The area models over a real scenario: which areas a beam system sees and
// in which order, the area table of beam steering with its roles, adjustments
// and targets; and the window's quality-0 preset.

#include "beamproject.h"
#include "waituntil.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dad/beamsteeringareamodel.h"
#include "zuv/dad/qualitypresets.h"

#include "tebil/beamsteering/beamprojection.h"
#include "tebil/scenario/audience/planegeometry.h"

#include "tebik/preset/util/tableroles.h"

#include <QFont>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using Tebil::Mom::AreaType;
using Tebil::Mom::ExtendedAreaType;
using AreaList = QList<Tebil::ListenerAreaObject *>;

namespace {

// Each test starts with one beam system and four areas whose relation to its aim is asserted up
// front. Measured from (1, 2) with the coordinates handed to addArea, ahead lies 14.1 away, aside
// 26.2, behind 28.3 and farAhead 42.4. The row orders expected below rest on these distances, so
// moving an area means working them out again.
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
        aside = addArea(20.0, 20.0);
        farAhead = addArea(31.0, -28.0);
        behind = addArea(-19.0, 22.0);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // these pointers without null checks.
        ASSERT_TRUE(ahead && aside && farAhead && behind);
        const QLineF aim = system->directionLine(Tebil::AimLineLength);
        ASSERT_TRUE(Tebil::Dad::crossesOutline(aim, ahead->outline()));
        ASSERT_TRUE(Tebil::Dad::crossesOutline(aim, farAhead->outline()));
        ASSERT_FALSE(Tebil::Dad::crossesOutline(aim, aside->outline()));
        // On the aim's backward extension, which the line does not reach.
        ASSERT_TRUE(Tebil::Dad::crossesOutline(QLineF(aim.p1(), 2 * aim.p1() - aim.p2()), behind->outline()));
        // The mirrored line ends at 2 * p1 - p2: from p1 = (1, 2), an end at (1 + k, 2 - k)
        // becomes (1 - k, 2 + k), which passes (-19, 22) at k = 20. Direction alone keeps behind
        // off the aim, not distance, since it is nearer than farAhead.
        ASSERT_FALSE(Tebil::Dad::crossesOutline(aim, behind->outline()));
    }

    Tebil::ListenerObjectsModel *listeners() const { return manager->listenerObjectsModel(); }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *ahead = nullptr;
    Tebil::ListenerAreaObject *aside = nullptr;
    Tebil::ListenerAreaObject *farAhead = nullptr;
    Tebil::ListenerAreaObject *behind = nullptr;
};

TEST_F(AreaModelsTest, WithoutASpeakerThereAreNoRowsNoAimAndNoCount)
{
    Zuv::Dad::AudienceInSightOfSpeakerModel model(listeners());
    EXPECT_TRUE(model.isInSightFilterEnabled());
    EXPECT_FALSE(model.hasSpeaker());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.aimLine().isNull());
    EXPECT_EQ(model.nAreasOutOfSight(), 0);
    model.setInSightFilterEnabled(false);
    EXPECT_EQ(model.rowCount(), 0);

    // A speaker that is destroyed counts as none from the next update on.
    model.setInSightFilterEnabled(true);
    // The filter has to be on again before this point, because the count is 0 while it is off.
    // With it on, aside and behind are missed by the aim, which gives 2.
    model.setSpeaker(system);
    EXPECT_TRUE(model.hasSpeaker());
    EXPECT_EQ(model.nAreasOutOfSight(), 2);
    system->remove();
    // The model may notice the loss only after remove() has returned, so the test polls for it.
    // The system pointer must not be used from here on.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !model.hasSpeaker(); }, 2000));
    EXPECT_TRUE(model.aimLine().isNull());
    // Adding an area is the update that makes the model count again. With a speaker this area
    // would be off the aim and raise the count; without one the result is 0.
    addArea(100.0, 100.0);
    EXPECT_EQ(model.nAreasOutOfSight(), 0);
    model.invalidate();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(AreaModelsTest, TheFilterAdmitsTheAreasOnTheAimNearestFirstAndCountsTheOthers)
{
    // Listener positions are never rows, not even on the aim line.
    const int positionId = listeners()->addListenerObject(Tebil::ListenerObject::Position);
    // The position is placed at (6, -3), 7.1 along the aim and so nearer than ahead. If positions
    // were admitted, it would show up as the first row.
    Tebil::AbstractPersistentObject *position = listeners()->objectAt(listeners()->rowOfId(positionId));
    position->setValue(QStringLiteral("pos_x"), 6.0);
    position->setValue(QStringLiteral("pos_y"), -3.0);

    Zuv::Dad::AudienceInSightOfSpeakerModel model(listeners());
    // The spy is attached before the speaker is set, so the step from 0 to 2 is its first entry.
    // Adding nearest leaves the count at 2 and must not signal; only outOfSight, raising it to 3,
    // adds the second entry.
    QSignalSpy counted(&model, &Zuv::Dad::AudienceInSightOfSpeakerModel::nAreasOutOfSightChanged);
    model.setSpeaker(system);
    EXPECT_EQ(model.areas(), (AreaList{ahead, farAhead}));
    EXPECT_EQ(model.nAreasOutOfSight(), 2);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(model.aimLine(), system->directionLine(Tebil::AimLineLength));

    // The far area listed first in the scenario still comes after the near one.
    Tebil::ListenerAreaObject *nearest = addArea(4.0, -1.0);
    EXPECT_EQ(model.areas(), (AreaList{nearest, ahead, farAhead}));
    EXPECT_EQ(model.nAreasOutOfSight(), 2);
    Tebil::ListenerAreaObject *outOfSight = addArea(-30.0, -30.0);
    EXPECT_EQ(model.nAreasOutOfSight(), 3);
    EXPECT_EQ(counted.count(), 2);
    outOfSight->remove();
    // Read without waiting, so a removed area has to leave the count by the time remove() returns.
    EXPECT_EQ(model.nAreasOutOfSight(), 2);

    model.setInSightFilterEnabled(false);
    // Without the filter the order is purely by distance from (1, 2): nearest 4.2, ahead 14.1,
    // aside 26.2, behind 28.3, farAhead 42.4. The count drops to 0 because no area is being held
    // back.
    EXPECT_EQ(model.areas(), (AreaList{nearest, ahead, aside, behind, farAhead}));
    EXPECT_EQ(model.nAreasOutOfSight(), 0);
    EXPECT_EQ(model.rowCount(), 5) << "the position is no row";

    model.setSpeaker(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(AreaModelsTest, TurningTheSpeakerRefiltersAndRecountsButRaisingItDoesNothing)
{
    Zuv::Dad::AudienceInSightOfSpeakerModel model(listeners());
    model.setSpeaker(system);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy counted(&model, &Zuv::Dad::AudienceInSightOfSpeakerModel::nAreasOutOfSightChanged);

    // The aim is a flat QLineF without a height, so a new pos_z cannot change which areas it
    // crosses or how far away they are.
    system->setValue(QStringLiteral("ls.pos_z"), 12.0);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_EQ(counted.count(), 0);

    // Turned around, it sees only the area that was behind it.
    system->setValue(QStringLiteral("ls.dir_phi"), 225.0);
    // 225 is 45 plus half a turn, so the aim now runs towards -x, +y and meets behind at (-19,
    // 22). The other three areas fall out of sight, and the count goes from 2 to 3 in one signal.
    EXPECT_EQ(model.areas(), AreaList{behind});
    EXPECT_EQ(model.nAreasOutOfSight(), 3);
    EXPECT_EQ(counted.count(), 1);

    // Moved far along the old aim and turned back: the order follows the new distances.
    model.setInSightFilterEnabled(false);
    system->setValue(QStringLiteral("ls.pos_x"), 41.0);
    system->setValue(QStringLiteral("ls.pos_y"), -38.0);
    // From (41, -38) the distances are 14.1 to farAhead, 42.4 to ahead, 61.7 to aside and 84.9 to
    // behind. Position x and y are written separately, so only a lower bound is set on the number
    // of layout signals.
    EXPECT_EQ(model.areas(), (AreaList{farAhead, ahead, aside, behind}));
    EXPECT_GE(layout.count(), 1);
}

TEST_F(AreaModelsTest, AreasAtEqualDistanceKeepTheirScenarioOrder)
{
    for (Tebil::ListenerAreaObject *area : AreaList{ahead, aside, farAhead, behind})
        area->remove();
    // Pairs mirrored about the speaker at (1, 2): west before east, then east before west.
    Tebil::ListenerAreaObject *westNear = addArea(-9.0, 2.0);
    // Both near areas are 10 away and both far ones 20. The two pairs are added in opposite
    // directions, so a tie broken by the x coordinate would get one pair wrong; only keeping the
    // insertion order satisfies both.
    Tebil::ListenerAreaObject *eastNear = addArea(11.0, 2.0);
    Tebil::ListenerAreaObject *eastFar = addArea(21.0, 2.0);
    Tebil::ListenerAreaObject *westFar = addArea(-19.0, 2.0);
    Zuv::Dad::AudienceInSightOfSpeakerModel model(listeners());
    model.setInSightFilterEnabled(false);
    model.setSpeaker(system);
    EXPECT_EQ(model.areas(), (AreaList{westNear, eastNear, eastFar, westFar}));
}

TEST_F(AreaModelsTest, ThePlaneProjectionFollowsTheAim)
{
    Zuv::Dad::AudienceInSightOfSpeakerModel model(listeners());
    model.setSpeaker(system);
    const Tebik::PlaneProjection projection = model.speakerPlaneProjection();
    const QLineF unit = system->directionLine(1.0);
    // QVector3D stores floats while the line has doubles, hence the tolerance. The aim contributes
    // only to x and y of u, and v is straight up, so the projected y is the height.
    EXPECT_NEAR(projection.u.x(), unit.dx(), 1e-6);
    EXPECT_NEAR(projection.u.y(), unit.dy(), 1e-6);
    EXPECT_EQ(projection.u.z(), 0.0f);
    EXPECT_EQ(projection.v, QVector3D(0.0f, 0.0f, 1.0f));
    // A point 10 m along the aim and 4 m up lies 10 m further along the plane than the speaker.
    const QVector3D origin(1.0f, 2.0f, 0.0f);
    const QVector3D along = origin + 10.0f * QVector3D(float(unit.dx()), float(unit.dy()), 0.0f) + QVector3D(0, 0, 4);
    // Subtracting two projected points cancels the plane's own zero point. With unit at about
    // (0.707, -0.707), the point along is near (8.07, -5.07, 4), and u gives 7.07 * 0.707 twice,
    // which is 10.
    const QPointF d = projection.project(along) - projection.project(origin);
    EXPECT_NEAR(d.x(), 10.0, 1e-4);
    EXPECT_NEAR(d.y(), 4.0, 1e-6);
}

TEST_F(AreaModelsTest, TheExtraRowModelLeadsWithAllAreasInItalics)
{
    Zuv::Dad::AudienceInSightOfSpeakerModel inSight(listeners());
    inSight.setSpeaker(system);
    Zuv::Dad::AreasInSightPlusExtraRowProxyModel model(&inSight);
    // One extra row plus the two areas in sight. Source rows move down by one and columns stay, so
    // ahead is in row 1 and farAhead in row 2.
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex all = model.index(0, 0);
    EXPECT_EQ(all.data().toString(), QStringLiteral("All Areas"));
    EXPECT_TRUE(all.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(all.data(Qt::UserRole + 1).isValid()) << "no object: every area";
    EXPECT_EQ(model.flags(all), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.index(1, 2).data().toString(), ahead->valueAt(2).toString());
    EXPECT_EQ(model.index(2, 0).data(Qt::UserRole + 1).value<Tebil::AbstractPersistentObject *>(), farAhead);
}

// Adds the steering table on top of the in-sight model, both using the same system. The rows come
// from inSight, while roles, adjustments and targets come from table, so a test that changes the
// system has to set it on both.
class AreaTableTest : public AreaModelsTest
{
protected:
    void SetUp() override
    {
        AreaModelsTest::SetUp();
        inSight = std::make_unique<Zuv::Dad::AudienceInSightOfSpeakerModel>(listeners());
        table = std::make_unique<Zuv::Dad::BeamsteeringAreaModel>(inSight.get(), listeners());
        inSight->setSpeaker(system);
        table->setSystem(system);
    }

    QString text(int row, int column) const { return table->index(row, column).data().toString(); }

    //! The target texts the table should show for the sound areas given.
    QStringList expectedTargets(const QList<QPair<Tebil::ListenerAreaObject *, double>> &sound, int decay) const
    {
        // Calls targetLevelRanges directly instead of holding fixed figures. A comparison
        // therefore covers which areas, adjustments and decay code the table passes on, their
        // order and the text format, but not the level computation. The texts follow the order of
        // sound, one for each range.
        QStringList texts;
        for (const auto &[lower, upper] : Tebil::targetLevelRanges(system, sound, decay))
            texts << QStringLiteral("%1 ... %2 dB").arg(QLocale().toString(lower, 'f', 1), QLocale().toString(upper, 'f', 1));
        return texts;
    }

    std::unique_ptr<Zuv::Dad::AudienceInSightOfSpeakerModel> inSight;
    // Declared after inSight, so it is destroyed first and the model it was built on outlives it.
    std::unique_ptr<Zuv::Dad::BeamsteeringAreaModel> table;
};

TEST_F(AreaTableTest, RowsWithoutSettingAreSoundWithAnEditableZeroAdjustment)
{
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 4);
    EXPECT_EQ(text(0, 0), ahead->valueAt(2).toString());
    EXPECT_EQ(table->areaIdAt(0), ahead->id());
    EXPECT_EQ(text(0, 1), QStringLiteral("Sound"));
    // The zero has a blank where a negative value has its minus sign, as in "-3.0 dB", so the
    // leading space is part of the expected text.
    EXPECT_EQ(text(0, 2), QStringLiteral(" 0.0 dB"));
    EXPECT_EQ(table->flags(table->index(0, 2)), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(table->flags(table->index(0, 1)), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(table->flags(table->index(0, 3)), Qt::ItemIsEnabled);
    EXPECT_EQ(table->index(1, 1).data(Tebil::ListenerObjectsModel::ListenerObjectRole).value<Tebil::ListenerObject *>(),
              farAhead);
    EXPECT_EQ(table->index(0, 1).data(Qt::EditRole).value<AreaType>(), AreaType::Sound);
    EXPECT_EQ(table->buddy(table->index(0, 2)), table->index(0, 2));
    EXPECT_EQ(table->sibling(0, 3, table->index(0, 0)), table->index(0, 3));
    // Mapping to the source drops the column: the cell at (1, 3) comes back as (1, 0). An index
    // taken from inSight is not accepted as a source index, although that model lists the same
    // areas.
    EXPECT_EQ(table->mapFromSource(table->mapToSource(table->index(1, 3))), table->index(1, 0));
    EXPECT_FALSE(table->mapFromSource(inSight->index(0, 0)).isValid());

    // No test step has set a decay yet, so the 1 passed here is the decay code the table starts
    // with.
    const QStringList targets = expectedTargets({{ahead, 0.0}, {farAhead, 0.0}}, 1);
    EXPECT_EQ(text(0, 3), targets.value(0));
    EXPECT_EQ(text(1, 3), targets.value(1));

    const Zuv::Dad::BeamsteeringAreaModel::AreaSettings settings = table->areaSettings();
    // Every row is reported, including those that were never given a setting; they appear with the
    // defaults, Sound and 0.0.
    ASSERT_EQ(settings.size(), 2u);
    for (int id : {ahead->id(), farAhead->id()}) {
        EXPECT_EQ(settings.at(id).type, AreaType::Sound);
        EXPECT_EQ(settings.at(id).adjust, 0.0);
    }
    EXPECT_EQ(table->soundAreas().size(), 2);
    EXPECT_EQ(table->allAreas(), (AreaList{ahead, farAhead}));

    const QStringList headers{QStringLiteral("Area Name"), QStringLiteral("Role"), QStringLiteral("Adjust"),
                              QStringLiteral("Target")};
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(table->headerData(section, Qt::Horizontal).toString(), headers.at(section));
    EXPECT_FALSE(table->headerData(4, Qt::Horizontal).isValid());
    EXPECT_FALSE(table->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(table->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(AreaTableTest, TheRoleDecidesWhatAdjustAndTargetShow)
{
    const QModelIndex role = table->index(0, 1);
    const QString silent = QStringLiteral("-\u221e dB");
    struct Case
    {
        QVariant value;
        const char *roleText;
        QVariant adjust;
        //! null: the cell is empty; "range": a target range.
        const char *target;
        Qt::ItemFlags adjustFlags;
    };
    const Case cases[] = {
        {QVariant::fromValue(AreaType::Silence), "Silence", silent, "-\u221e dB", Qt::NoItemFlags},
        {QVariant::fromValue(AreaType::Ignore), "Ignored", QVariant(), nullptr, Qt::NoItemFlags},
        // Plain numbers go through the meta-type conversion.
        {QVariant(0), "Sound", QStringLiteral("-3.5 dB"), "range", Qt::ItemIsEditable | Qt::ItemIsEnabled},
        {QVariant(1), "Silence", silent, "-\u221e dB", Qt::NoItemFlags},
    };
    // The adjustment is written while the row is still Sound, because its cell is not editable in
    // the other roles. The third case then shows -3.5 dB again after Silence and Ignored, so
    // changing the role must not reset it.
    ASSERT_TRUE(table->setData(table->index(0, 2), -3.5));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.roleText);
        QSignalSpy changed(table.get(), &QAbstractItemModel::dataChanged);
        ASSERT_TRUE(table->setData(role, c.value));
        // The first signal spans role and adjust, because the adjust cell's text and flags depend
        // on the role. The spy is made anew for each case, so first() belongs to this change
        // alone.
        EXPECT_EQ(changed.first().at(0).toModelIndex(), role);
        EXPECT_EQ(changed.first().at(1).toModelIndex(), table->index(0, 2));
        EXPECT_EQ(text(0, 1), QString::fromLatin1(c.roleText));
        EXPECT_EQ(table->index(0, 2).data(), c.adjust);
        const QVariant target = table->index(0, 3).data();
        if (!c.target)
            EXPECT_FALSE(target.isValid());
        else if (qstrcmp(c.target, "range") == 0)
            EXPECT_TRUE(target.toString().contains(QStringLiteral(" ... "))) << target.toString().toStdString();
        else
            EXPECT_EQ(target.toString(), QString::fromUtf8(c.target));
        EXPECT_EQ(table->flags(table->index(0, 2)), c.adjustFlags);
    }
    // This and the checks below rely on the last case having left the row at Silence.
    EXPECT_EQ(table->settingOf(ahead->id()).adjust, -3.5) << "the adjustment outlives the silence";
    EXPECT_EQ(table->silenceAreas(), AreaList{ahead});
    EXPECT_EQ(table->roleOf(ahead), AreaType::Silence);

    // Only the edit role of the role and adjust columns is written.
    EXPECT_FALSE(table->setData(role, QVariant::fromValue(AreaType::Ignore), Qt::DisplayRole));
    EXPECT_FALSE(table->setData(table->index(0, 3), 1.0));
    EXPECT_FALSE(table->setData(table->index(0, 0), QStringLiteral("x")));
    EXPECT_FALSE(table->setData(role, QStringLiteral("loud"))) << "no role of that";
    EXPECT_EQ(table->roleOfId(ahead->id()), AreaType::Silence);
}

TEST_F(AreaTableTest, SilencingTheFirstOfThreeSoundRowsLeavesTwoRanges)
{
    Tebil::ListenerAreaObject *middle = addArea(21.0, -18.0);
    ASSERT_EQ(table->allAreas(), (AreaList{ahead, middle, farAhead}));
    // Rows shown only now had no targets computed yet.
    table->setLevelDecay(0);
    EXPECT_EQ(table->targets().size(), 3);

    QSignalSpy changed(table.get(), &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(table->setData(table->index(0, 1), QVariant::fromValue(AreaType::Silence)));
    // The target list has entries for sound rows only, so it cannot be indexed by row: after the
    // first row is silenced, row 1 shows entry 0 and row 2 shows entry 1.
    ASSERT_EQ(table->targets().size(), 2);
    const QStringList targets = expectedTargets({{middle, 0.0}, {farAhead, 0.0}}, 0);
    EXPECT_EQ(text(0, 3), QStringLiteral("-\u221e dB"));
    EXPECT_EQ(text(1, 3), targets.at(0));
    EXPECT_EQ(text(2, 3), targets.at(1));
    // The last signal spans the whole target column, since silencing one row can shift or change
    // what the others show.
    EXPECT_EQ(changed.last().at(0).toModelIndex(), table->index(0, 3));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), table->index(2, 3));

    // The same code again recomputes nothing; an adjustment does.
    changed.clear();
    table->setLevelDecay(0);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(table->setData(table->index(2, 2), -6.0));
    EXPECT_EQ(text(2, 3), expectedTargets({{middle, 0.0}, {farAhead, -6.0}}, 0).at(1));
    // The edited cell is announced first, and the target text already holds the new value once
    // setData returns.
    EXPECT_EQ(changed.first().at(0).toModelIndex(), table->index(2, 2));

    // Moving the system moves the targets.
    changed.clear();
    system->setValue(QStringLiteral("ls.pos_x"), -4.0);
    system->setValue(QStringLiteral("ls.pos_y"), 7.0);
    // The move from (1, 2) to (-4, 7) goes straight back along the aim, so the row order is the
    // same after both writes. In between the system stands at (-4, 2), off that line, and the
    // roles and the -6.0 have to survive any change of rows this causes.
    EXPECT_EQ(text(1, 3), expectedTargets({{middle, 0.0}, {farAhead, -6.0}}, 0).at(0));
    EXPECT_FALSE(changed.isEmpty());
}

TEST_F(AreaTableTest, ATwoDimensionalSystemHasNoTargets)
{
    Tebil::BeamLoudspeakerSystemObject *plane =
        addBeamSystem(QStringLiteral("Plane"), QStringLiteral("sd.plane"), QStringLiteral("flat"));
    ASSERT_TRUE(plane);
    ASSERT_EQ(plane->beamsteeringMode(), 1);
    system->remove();
    // Waits for the table to lose its system, then changes the decay to force a new computation
    // with none set. The result has to be an empty list, not the ranges of the former system.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !table->system(); }, 2000));
    table->setLevelDecay(3);
    EXPECT_TRUE(table->targets().isEmpty()) << "a gone system gives no targets";
    inSight->setInSightFilterEnabled(false);
    inSight->setSpeaker(plane);
    table->setSystem(plane);
    // With the filter off all four areas are rows wherever the new system points, so each of them
    // can be tested for the question mark.
    ASSERT_EQ(table->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(text(row, 3), QStringLiteral("?")) << row;
    EXPECT_TRUE(table->targets().isEmpty());
}

TEST_F(AreaTableTest, StoredSettingsIgnoreNewAreasAndOutliveTheirRows)
{
    // An id no area has stays as it is; the area out of sight gets no setting.
    table->setAreaSettings({{qint32(ahead->id()), ExtendedAreaType{AreaType::Sound, -3.0}},
                            {qint32(aside->id()), ExtendedAreaType{AreaType::Silence, 0.0}},
                            {999, ExtendedAreaType{AreaType::Sound, 1.0}}});
    // farAhead is a row now but has no entry in the new settings, so it becomes Ignored rather
    // than falling back to Sound.
    EXPECT_EQ(text(1, 1), QStringLiteral("Ignored"));
    EXPECT_EQ(table->settingOf(farAhead->id()).adjust, 0.0);
    EXPECT_EQ(text(0, 2), QStringLiteral("-3.0 dB"));

    const QList<QPair<Tebil::ListenerAreaObject *, double>> sound = table->soundAreas();
    ASSERT_EQ(sound.size(), 1);
    EXPECT_EQ(sound.first().first, ahead);
    EXPECT_DOUBLE_EQ(sound.first().second, -3.0);
    EXPECT_TRUE(table->silenceAreas().isEmpty()) << "the silence area is out of sight";
    // Only ahead counts: farAhead is ignored and aside is not a row, so neither takes part in the
    // targets.
    EXPECT_EQ(table->targets().size(), 1);

    // Read back, only the rows' settings remain.
    const Zuv::Dad::BeamsteeringAreaModel::AreaSettings settings = table->areaSettings();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings.at(farAhead->id()).type, AreaType::Ignore);
    EXPECT_EQ(settings.at(ahead->id()).adjust, -3.0);

    // Seen without the filter, the silence area is a row again with its setting.
    inSight->setInSightFilterEnabled(false);
    EXPECT_EQ(table->silenceAreas(), AreaList{aside});
    EXPECT_EQ(table->roleOfId(999), AreaType::Sound);
    // Four rows give four settings; id 999 belongs to no area and is not reported.
    EXPECT_EQ(table->areaSettings().size(), 4u);
    // Unlike farAhead, behind was not a row when the settings were applied. It was therefore not
    // set to Ignored and gets the default role when it appears.
    EXPECT_EQ(table->roleOf(behind), AreaType::Sound) << "listed after the settings were taken";
}

TEST_F(AreaTableTest, CellsCarryTheirEditorsAndTheHighlight)
{
    const QModelIndex role = table->index(0, 1);
    EXPECT_EQ(role.data(Tebik::CellKind).toString(), QStringLiteral("valuelist"));
    EXPECT_EQ(role.data(Tebik::Items).toStringList(),
              (QStringList{QStringLiteral("Sound"), QStringLiteral("Silence"), QStringLiteral("Ignored")}));
    const QVariantList values = role.data(Tebik::ItemValues).toList();
    ASSERT_EQ(values.size(), 3);
    // Items and ItemValues are matched by position, so entry 1 is Silence in both. The values
    // carry the enum type itself, which is also the type the cell's edit role returns.
    EXPECT_EQ(values.at(1).userType(), qMetaTypeId<AreaType>());
    EXPECT_EQ(QByteArray(QMetaType(values.at(1).userType()).name()), QByteArray("Tebil::Mom::AreaType"));
    EXPECT_EQ(values.at(2).value<AreaType>(), AreaType::Ignore);

    const QModelIndex adjust = table->index(0, 2);
    EXPECT_EQ(adjust.data(Tebik::CellKind).toString(), QStringLiteral("scalar"));
    EXPECT_EQ(adjust.data(Tebik::Minimum).toDouble(), -20.0);
    EXPECT_EQ(adjust.data(Tebik::Maximum).toDouble(), 10.0);
    EXPECT_EQ(adjust.data(Tebik::Resolution).toDouble(), 0.1);
    EXPECT_EQ(adjust.data(Tebik::Suffix).toString(), QStringLiteral(" dB"));
    // The edit role returns the bare number; the unit reaches the editor separately as the suffix.
    EXPECT_EQ(adjust.data(Qt::EditRole).toDouble(), 0.0);
    EXPECT_FALSE(table->index(0, 3).data(Tebik::CellKind).isValid());

    QSignalSpy changed(table.get(), &QAbstractItemModel::dataChanged);
    table->setHighlightedArea(farAhead->id());
    // One signal covers all cells and names only the Framed role, so views need not fetch texts
    // again. Setting the same area a second time must stay silent.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), table->index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), table->index(1, 3));
    EXPECT_EQ(changed.first().at(2).value<QVector<int>>(), QVector<int>{Tebik::Framed});
    EXPECT_FALSE(table->index(0, 2).data(Tebik::Framed).toBool());
    EXPECT_TRUE(table->index(1, 0).data(Tebik::Framed).toBool());
    EXPECT_TRUE(table->index(1, 3).data(Tebik::Framed).toBool());
    table->setHighlightedArea(farAhead->id());
    EXPECT_EQ(changed.count(), 1);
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
        // Comparing the JSON covers all serialized parameters at once, including those left at
        // their defaults above. The next comparison makes sure the preset differs from plain
        // defaults. Level 0 also accepts -1 as contrast, which levels 1 and 2 reject.
        EXPECT_EQ(p.toJson(), expected.toJson());
        EXPECT_NE(p.toJson(), Tebil::Mom::OptimizerParams().toJson());
    }
    // Level 3 is a gap, not the end of the range: 0, 1, 2, 4 and 5 are accepted, 3 and 6 throw.
    EXPECT_THROW(Zuv::Dad::qualityPresetParams(3, 0), std::out_of_range);
    EXPECT_THROW(Zuv::Dad::qualityPresetParams(6, 0), std::out_of_range);
    // The split-beam levels share the quick set.
    for (int quality : {4, 5})
        EXPECT_EQ(Zuv::Dad::qualityPresetParams(quality, 3).toJson(), Zuv::Dad::qualityPresetParams(0, 0).toJson());
}

TEST(QualityPresets, MediumAndBestWeightTheSilentAreasByTheContrast)
{
    struct Case
    {
        int quality;
        int contrast;
        double silence;
        int population;
        int nodes;
    };
    const Case cases[] = {
        {1, 0, 0.0, 200, 30}, {1, 1, 0.13, 200, 30}, {1, 2, 0.13, 300, 30}, {1, 3, 0.27, 300, 30},
        {1, 4, 0.4, 300, 30}, {2, 0, 0.0, 300, 100}, {2, 3, 0.27, 300, 100}, {2, 4, 0.4, 300, 100},
    };
    // Contrasts 1 and 2 share the weight 0.13; at level 1 they differ in the population, which
    // rises from 200 to 300. Level 2 has 300 and 100 nodes in all its cases. The doubles are
    // compared exactly, so the presets must hold these very literals.
    for (const Case &c : cases) {
        const Tebil::Mom::OptimizerParams p = Zuv::Dad::qualityPresetParams(c.quality, c.contrast);
        EXPECT_EQ(p.silence_weighting, c.silence) << c.quality << "/" << c.contrast;
        EXPECT_EQ(p.go_population, c.population) << c.quality << "/" << c.contrast;
        EXPECT_EQ(p.n_freq_nodes, c.nodes) << c.quality << "/" << c.contrast;
        EXPECT_EQ(p.loudness_weighting, 0.7);
        EXPECT_EQ(p.inertia_weight, c.quality == 2 ? 1.0 : 0.05);
    }
    // Valid contrasts run from 0 to 4, so 5 and -1 are the nearest values outside on either side.
    EXPECT_THROW(Zuv::Dad::qualityPresetParams(1, 5), std::out_of_range);
    EXPECT_THROW(Zuv::Dad::qualityPresetParams(2, -1), std::out_of_range);
}

} // namespace
