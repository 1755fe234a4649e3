// The hardware page of a speaker group over systems of the speaker-system
// fixture's library in a working scenario's selection group: the stereo pair
// read and written through its spin boxes, "Position as Stereo Pair", which
// sections show for mixed types, setups, rigging and heights, the rigging
// editor chosen by the members' category, the lock of a DSP unique id, the
// sync dialogs, and the page as the device editor's group "hw" page.

#include "beamproject.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/clustercomponenteditor.h"
#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/deviceeditor/singlespeakereditor.h"
#include "zuv/dadui/deviceeditor/speakergroupeditorspeaker.h"
#include "zuv/dadui/deviceeditor/speakergroupsync.h"
#include "zuv/dadui/rigging/riggablespeakereditor.h"

#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/inputs/placeholdercombobox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBox>

#include <cmath>

using Zuv::Dad::SpeakerGroupEditorSpeaker;

namespace {

// Radians per degree. The stored directions are in degrees, while std::sin and std::cos take
// radians: 40 becomes about 0.698.
constexpr double kGroupTestRad = 0.017453292519943295;

// Runs the hardware page against member systems in the selection group and compares what its
// widgets show and write with the members' stored values. SetUp extends the speaker library first
// and then builds the page, which stays without a group until a test sets one. Most tests go
// through groupOf, which creates members with add, puts them in the group and shows it on the
// page. Changes to members or widgets after that must reach the other side without another
// setGroup.
class GroupSpeakerTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // The library is edited as JSON before it is installed, because the tests need two things
        // in it: a type of category 7, and a cluster with a further setup to switch to. The ids
        // are written with the prefix ~. here and with sd. in the tests.
        installSpeakers([](QJsonObject &d) {
            QJsonArray systems = d.value(QStringLiteral("speaker_systems")).toArray();
            const int count = int(systems.size());
            for (int i = 0; i < count; ++i) {
                // toObject() returns a copy. The single is changed and appended, so the original
                // type stays available, while the cluster has to be stored back at its index to
                // take effect. The count is taken before the loop, so appended entries are not
                // visited.
                QJsonObject system = systems.at(i).toObject();
                const QString id = system.value(QStringLiteral("speaker_system_id")).toString();
                if (id == QLatin1String("~.single")) {
                    // A single speaker of a category no editor knows.
                    system[QStringLiteral("speaker_system_id")] = QStringLiteral("~.odd");
                    system[QStringLiteral("system_category")] = 7;
                    systems.append(system);
                } else if (id == QLatin1String("~.cluster")) {
                    // A second complete setup: two boxes side by side.
                    const QJsonArray zero{0, 0, 0};
                    const QJsonObject box{{"component_id", "~.box"}, {"position", zero}, {"direction", zero}};
                    const QJsonObject shifted{
                        {"component_id", "~.box"}, {"position", QJsonArray{1, 0, 0}}, {"direction", zero}};
                    QJsonArray setups = system.value(QStringLiteral("setups")).toArray();
                    setups.append(QJsonObject{{"setup_id", "twin"}, {"name", "Twin"}, {"elements", QJsonArray{box, shifted}}});
                    system[QStringLiteral("setups")] = setups;
                    systems[i] = system;
                }
            }
            d[QStringLiteral("speaker_systems")] = systems;
        });
        group = devices->selectionGroup();
        ASSERT_TRUE(group);
        page = std::make_unique<SpeakerGroupEditorSpeaker>(nullptr, manager.get());
    }

    // Creates one system with a name of its own (S1, S2 and so on) and returns the object the
    // device list holds for it. The system does not join the group here. With the default uniqueId
    // of 0 a member does not count as having one, on which the lock test relies.
    Tebil::LoudspeakerSystemObject *add(const QString &type, const QString &setup = QString(), int uniqueId = 0)
    {
        if (type == QLatin1String("sd.odd")) {
            // The insertion refuses a category it does not know: the rows are written as an old file has them.
            const int id = insert(QStringLiteral("INSERT INTO device(category, name) VALUES (1, ?)"),
                                  {QStringLiteral("S%1").arg(++mCount)})
                               .toInt();
            insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, "
                                  "pos_z, dir_phi, gain) VALUES (?, 'sd.odd', 0, 0, 0, 0, 0)"),
                   {id});
            insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                  "filter_setting) VALUES (?, 'sd.box', 0, 0, 0)"),
                   {id});
            // The rows were written past the device list, so it has to read them again before
            // rowOfId can find the new id.
            devices->reload();
            return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        }
        const int id = devices->addSpeakerSystem(type, setup, QStringLiteral("S%1").arg(++mCount), uniqueId);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_GT(id, 0) << type.toStdString();
        auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        EXPECT_TRUE(system);
        return system;
    }

    //! Members of the type (and setup) in the group, shown on the page.
    QList<Tebil::LoudspeakerSystemObject *> groupOf(const QStringList &types, const QString &setup = QString())
    {
        QList<Tebil::LoudspeakerSystemObject *> members;
        for (const QString &type : types) {
            members << add(type, setup);
            if (members.last())
                group->addMember(members.last());
        }
        page->setGroup(group);
        return members;
    }

    // Three separate writes, so a page that shows the pair can pass through states in between,
    // with x already new and the direction still old. Checks belong after the last one.
    static void place(Tebil::LoudspeakerSystemObject *system, double x, double y, double phi)
    {
        system->setValue(QStringLiteral("ls.pos_x"), x);
        system->setValue(QStringLiteral("ls.pos_y"), y);
        system->setValue(QStringLiteral("ls.dir_phi"), phi);
    }

    static double at(Tebil::LoudspeakerSystemObject *system, const char *column)
    {
        return system->value(QString::fromLatin1(column)).toDouble();
    }

    Tebil::SpeakerGroupObject *group = nullptr;
    std::unique_ptr<SpeakerGroupEditorSpeaker> page;

private:
    int mCount = 0;
};

TEST_F(GroupSpeakerTest, StereoValuesOfThePairAreShownAndWritten)
{
    const auto pair = groupOf({"sd.single", "sd.single"});
    ASSERT_EQ(pair.size(), 2);
    Tebil::LoudspeakerSystemObject *a = pair.first();
    Tebil::LoudspeakerSystemObject *b = pair.last();

    // One pair and what the boxes have to show for it: x and y are the mid point, d the distance,
    // phi the mean direction and alpha half the angle between the two directions.
    struct Case
    {
        double ax, ay, aPhi, bx, by, bPhi;
        double x, y, d, phi, alpha;
    };
    // In the second row the members stand at x 0 and 4 with directions 80 and 100: mid point 2,
    // distance 4, mean (80 + 100) / 2 = 90, splay (100 - 80) / 2 = 10. The last two rows put both
    // at one place, where the distance is 0 and the direction has to come from the members alone.
    const std::vector<Case> cases{
        {0, 0, 90, 4, 0, 90, 2, 0, 4, 90, 0},
        {0, 0, 80, 4, 0, 100, 2, 0, 4, 90, 10},
        {1, 1, 30, 1, 1, 50, 1, 1, 0, 40, 10},
        // The mean of 350 and 10 is 0, not 180.
        {0, 0, 350, 0, 0, 10, 0, 0, 0, 0, 10},
    };
    for (const Case &c : cases) {
        place(a, c.ax, c.ay, c.aPhi);
        place(b, c.bx, c.by, c.bPhi);
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false here
        // in any case, because the page has not been shown.
        ASSERT_FALSE(page->stereoStack()->isHidden());
        EXPECT_EQ(page->stereoStack()->currentWidget()->objectName(), QStringLiteral("pageStereoEditor"));
        EXPECT_NEAR(page->stereoBox("x")->value(), c.x, 1e-6);
        EXPECT_NEAR(page->stereoBox("y")->value(), c.y, 1e-6);
        EXPECT_NEAR(page->stereoBox("d")->value(), c.d, 1e-6);
        EXPECT_NEAR(page->stereoBox("phi")->value(), c.phi, 1e-6) << c.aPhi << " " << c.bPhi;
        EXPECT_NEAR(page->stereoBox("alpha")->value(), c.alpha, 1e-6) << c.aPhi << " " << c.bPhi;
    }

    // Writing the splay turns both to the axis.
    place(a, 0, 0, 80);
    place(b, 4, 0, 100);
    // QDoubleSpinBox emits valueChanged just when its value changes, so the pair is first placed
    // with a splay of 10. Both members then get the axis, 90.
    page->stereoBox("alpha")->setValue(0.0);
    EXPECT_NEAR(at(a, "ls.dir_phi"), 90, 1e-6);
    EXPECT_NEAR(at(b, "ls.dir_phi"), 90, 1e-6);

    // The distance moves both away from the mid point.
    page->stereoBox("d")->setValue(6.0);
    // The mid point stays at x 2 and each member ends 6 / 2 = 3 away from it, at -1 and 5.
    EXPECT_NEAR(at(a, "ls.pos_x"), -1, 1e-5);
    EXPECT_NEAR(at(b, "ls.pos_x"), 5, 1e-5);
    EXPECT_NEAR(at(a, "ls.pos_y"), 0, 1e-5);
    EXPECT_NEAR(page->stereoBox("d")->value(), 6, 1e-6);

    // From one place the axis gives the direction.
    place(a, 1, 2, 30);
    place(b, 1, 2, 50);
    // With both at (1, 2) there is no line between them to stretch, so the mean direction 40 sets
    // it: a goes half the distance, 1, against (sin 40, cos 40) to about (0.357, 1.234), and b as
    // far the other way to (1.643, 2.766). The same rule gives a line along x for direction 90, as
    // in the cases above.
    page->stereoBox("d")->setValue(2.0);
    EXPECT_NEAR(at(a, "ls.pos_x"), 1 - std::sin(40 * kGroupTestRad), 1e-5);
    EXPECT_NEAR(at(a, "ls.pos_y"), 2 - std::cos(40 * kGroupTestRad), 1e-5);
    EXPECT_NEAR(at(b, "ls.pos_x"), 1 + std::sin(40 * kGroupTestRad), 1e-5);
    EXPECT_NEAR(at(b, "ls.pos_y"), 2 + std::cos(40 * kGroupTestRad), 1e-5);

    page->stereoBox("x")->setValue(3.0);
    EXPECT_NEAR((at(a, "ls.pos_x") + at(b, "ls.pos_x")) / 2, 3, 1e-5);
}

/*!
 * The common height at each end of its range, in a larger font with padding
 * given by a style sheet once the page is shown, as the application's style
 * gives them: the box shows the whole number.
 */
TEST_F(GroupSpeakerTest, TheHeightShowsItsWidestValueInTheFontItIsShownIn)
{
    groupOf({"sd.single"});
    page->show();
    page->setStyleSheet(QStringLiteral("QDoubleSpinBox { font-size: 19px; padding: 0 6px; }"));
    auto *box = page->findChild<QDoubleSpinBox *>(QStringLiteral("zBox"));
    ASSERT_TRUE(box && box->isVisible());
    for (const double value : {box->minimum(), box->maximum()}) {
        box->setValue(value);
        // Lets the pending style and layout events run, so the field is measured at its final
        // size.
        QApplication::processEvents();
        auto *field = box->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        // QLineEdit keeps two pixels on either side of its text.
        const QRect room = field->contentsRect().marginsRemoved(field->textMargins()).adjusted(2, 0, -2, 0);
        EXPECT_LE(field->fontMetrics().horizontalAdvance(box->text()), room.width()) << box->text().toStdString();
    }
}

TEST_F(GroupSpeakerTest, PositionAsStereoPairAimsBothAtTheAxis)
{
    const auto pair = groupOf({"sd.single", "sd.single"});
    ASSERT_EQ(pair.size(), 2);
    // The mean direction is (80 + 120) / 2 = 100, while the line from (0, 0) to (4, 0) asks for
    // 90. The two do not match, so the page offers the button in place of the stereo boxes.
    place(pair.first(), 0, 0, 80);
    place(pair.last(), 4, 0, 120);
    ASSERT_FALSE(page->stereoStack()->isHidden());
    EXPECT_EQ(page->stereoStack()->currentWidget()->objectName(), QStringLiteral("pageSyncStereo"));
    EXPECT_EQ(page->syncStereoButton()->text(), QStringLiteral("Position as Stereo Pair"));

    page->syncStereoButton()->click();
    EXPECT_NEAR(at(pair.first(), "ls.dir_phi"), 90, 1e-6);
    EXPECT_NEAR(at(pair.last(), "ls.dir_phi"), 90, 1e-6);
    EXPECT_EQ(page->stereoStack()->currentWidget()->objectName(), QStringLiteral("pageStereoEditor"));
    EXPECT_NEAR(page->stereoBox("alpha")->value(), 0, 1e-6);

    // A third member ends the pair.
    Tebil::LoudspeakerSystemObject *third = add("sd.single");
    ASSERT_TRUE(third);
    group->addMember(third);
    EXPECT_TRUE(page->stereoStack()->isHidden());
}

TEST_F(GroupSpeakerTest, TheRiggingEditorFollowsTheMembersCategory)
{
    struct Case
    {
        QString type;
        QString setup;
        QString page;
        bool setupShown;
    };
    const std::vector<Case> cases{
        {"sd.line", "", "riggableSpeakerEditor", true},
        {"sd.cluster", "closed", "clusterEditor", true},
        {"sd.single", "", "singleSpeakerEditor", false},
    };
    for (const Case &c : cases) {
        for (Tebil::LoudspeakerSystemObject *member : group->memberSystems())
            group->removeMember(member);
        // Detaches the page between the cases; groupOf then shows the next pair afresh. Both
        // members get the same type and setup, since with a mixture the stack would be hidden or
        // show its sync page.
        page->setGroup(nullptr);
        groupOf({c.type, c.type}, c.setup);
        SCOPED_TRACE(c.type.toStdString());
        ASSERT_TRUE(page->isEnabled());
        EXPECT_FALSE(page->riggingStack()->isHidden());
        EXPECT_EQ(page->riggingStack()->currentWidget()->objectName(), c.page);
        // Of these two editors the one in front holds the group and the other holds null, so a
        // hidden editor is not bound to members of a type it does not fit.
        EXPECT_EQ(page->riggableSpeakerEditor()->object(), c.page == "riggableSpeakerEditor" ? group : nullptr);
        EXPECT_EQ(page->clusterEditor()->object(), c.page == "clusterEditor" ? group : nullptr);
        EXPECT_EQ(page->setupBox()->isHidden(), !c.setupShown);
        EXPECT_EQ(page->setupLabel()->isHidden(), !c.setupShown);
        EXPECT_EQ(page->systemTypeDisplay()->text(), group->value("calc.mbrs.calc.system_type_name").toString());
        EXPECT_FALSE(page->systemTypeDisplay()->text().isEmpty());
        EXPECT_EQ(page->zStack()->currentIndex(), 0);
        if (c.setupShown) {
            EXPECT_GE(page->setupBox()->currentIndex(), 0);
            EXPECT_EQ(page->setupBox()->currentData().toString(),
                      group->value("calc.mbrs.calc.base_setup").toString());
        }
    }

    // Another setup chosen on the page goes to every member.
    ASSERT_TRUE(page->setupBox()->isHidden());
    for (Tebil::LoudspeakerSystemObject *member : group->memberSystems())
        group->removeMember(member);
    const auto clusters = groupOf({"sd.cluster", "sd.cluster"}, "closed");
    const int twin = page->setupBox()->findData(QStringLiteral("twin"));
    ASSERT_GE(twin, 0);
    page->setupBox()->setCurrentIndex(twin);
    for (Tebil::LoudspeakerSystemObject *member : clusters)
        EXPECT_EQ(member->value("calc.base_setup").toString(), QStringLiteral("twin"));
    EXPECT_EQ(page->setupBox()->currentIndex(), twin);
}

TEST_F(GroupSpeakerTest, MixedMembersShowPlaceholdersAndSyncButtons)
{
    // Different types: no description, so neither setup nor rigging.
    groupOf({"sd.line", "sd.single"});
    EXPECT_TRUE(page->systemTypeDisplay()->text().isEmpty());
    EXPECT_EQ(page->systemTypeDisplay()->placeholderText(), QStringLiteral("Group Contains Different Types"));
    EXPECT_TRUE(page->setupBox()->isHidden());
    EXPECT_TRUE(page->riggingStack()->isHidden());
    EXPECT_TRUE(page->stereoStack()->isHidden());
    EXPECT_EQ(page->riggableSpeakerEditor()->object(), nullptr);

    // Different setups.
    for (Tebil::LoudspeakerSystemObject *member : group->memberSystems())
        group->removeMember(member);
    Tebil::LoudspeakerSystemObject *closed = add("sd.cluster", "closed");
    Tebil::LoudspeakerSystemObject *twin = add("sd.cluster", "twin");
    group->addMember(closed);
    group->addMember(twin);
    EXPECT_FALSE(page->setupBox()->isHidden());
    EXPECT_EQ(page->setupBox()->currentIndex(), -1);
    EXPECT_EQ(page->setupBox()->placeholderText(), QStringLiteral("Speakers Using Different Setups"));
    // Differing setups hide the rigging altogether; differing rigging within one setup, as below,
    // brings the sync button.
    EXPECT_TRUE(page->riggingStack()->isHidden());

    // Equal setups, different rigging.
    for (Tebil::LoudspeakerSystemObject *member : group->memberSystems())
        group->removeMember(member);
    const auto lines = groupOf({"sd.line", "sd.line"});
    // The second line keeps its default number of components, so the riggings differ. An invalid
    // group value is how the group reports that its members disagree.
    lines.first()->setValue(QStringLiteral("calc.n_components_wo_baseframe"), 2);
    ASSERT_FALSE(group->value("calc.rigging").isValid());
    EXPECT_FALSE(page->riggingStack()->isHidden());
    EXPECT_EQ(page->riggingStack()->currentWidget()->objectName(), QStringLiteral("syncRiggingPage"));
    EXPECT_EQ(page->syncRiggingButton()->text(), QStringLiteral("Sync Rigging..."));
    EXPECT_EQ(page->riggableSpeakerEditor()->object(), nullptr);
    EXPECT_TRUE(page->stereoStack()->isHidden());

    // Different heights.
    lines.first()->setValue(QStringLiteral("ls.pos_z"), 7.0);
    // One member at 7 and the other at its old height bring up the sync page; as soon as the
    // second is at 7 too, the editor returns with the common value.
    EXPECT_EQ(page->zStack()->currentWidget()->objectName(), QStringLiteral("syncZPage"));
    EXPECT_EQ(page->syncZButton()->text(), QStringLiteral("Sync z..."));
    lines.last()->setValue(QStringLiteral("ls.pos_z"), 7.0);
    EXPECT_EQ(page->zStack()->currentWidget()->objectName(), QStringLiteral("editorZPage"));
    EXPECT_DOUBLE_EQ(page->zBox()->value(), 7.0);
    page->zBox()->setValue(3.5);
    for (Tebil::LoudspeakerSystemObject *member : lines)
        EXPECT_DOUBLE_EQ(at(member, "ls.pos_z"), 3.5);
}

TEST_F(GroupSpeakerTest, AUniqueIdLocksSetupAndRigging)
{
    Tebil::LoudspeakerSystemObject *a = add("sd.dspline", QString(), 4711);
    Tebil::LoudspeakerSystemObject *b = add("sd.dspline");
    ASSERT_TRUE(a && b);
    group->addMember(a);
    group->addMember(b);
    page->setGroup(group);
    ASSERT_TRUE(group->hasUniqueId());
    // One member with an id is enough to lock the group, although the other has none. The lock
    // disables the stack but leaves the editor in front, so the rigging can still be read.
    EXPECT_FALSE(page->setupBox()->isEnabled());
    EXPECT_FALSE(page->riggingStack()->isEnabled());
    EXPECT_EQ(page->riggingStack()->currentWidget()->objectName(), QStringLiteral("riggableSpeakerEditor"));
    group->removeMember(a);
    EXPECT_TRUE(page->setupBox()->isEnabled());
    EXPECT_TRUE(page->riggingStack()->isEnabled());
}

TEST_F(GroupSpeakerTest, TheRiggingEditorsGetTheDeviceActionsUntilTheManagerGoes)
{
    auto actions = std::make_unique<Zuv::Dad::DeviceActionManager>(manager.get(), false, nullptr);
    page = std::make_unique<SpeakerGroupEditorSpeaker>(actions.get(), manager.get());
    const auto lines = groupOf({"sd.line", "sd.line"});
    ASSERT_EQ(page->riggableSpeakerEditor()->object(), group);
    ASSERT_TRUE(actions->resetSplayAction(group));
    EXPECT_EQ(page->riggableSpeakerEditor()->resetSplayButton()->action(), actions->resetSplayAction(group));
    // A group resets its splay but has no automatic splay.
    EXPECT_TRUE(page->riggableSpeakerEditor()->autoSplayButton()->isHidden());

    // Destroys the manager while the page lives on. The two height changes then give the page
    // cause to update, which would reach into a deleted object if it kept the old pointer; the
    // button's action has to be null instead.
    actions.reset();
    lines.first()->setValue(QStringLiteral("ls.pos_z"), 2.0);
    lines.last()->setValue(QStringLiteral("ls.pos_z"), 2.0);
    EXPECT_EQ(page->riggableSpeakerEditor()->resetSplayButton()->action(), nullptr);
}

TEST_F(GroupSpeakerTest, AnUnknownCategoryIsLoggedAndHidesTheRigging)
{
    // Has to exist before groupOf, because the warning is logged while the page takes the group.
    ZuvTest::LogCapture log;
    groupOf({"sd.odd", "sd.odd"});
    ASSERT_EQ(group->systemDescription().systemCategory(), 7);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("SpeakerGroupEditorSpeaker for unknown SystemCategory 7")))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(page->riggingStack()->isHidden());
    EXPECT_EQ(page->clusterEditor()->object(), nullptr);
    EXPECT_EQ(page->riggableSpeakerEditor()->object(), nullptr);
}

TEST_F(GroupSpeakerTest, SyncButtonsOpenTheSyncDialogOfTheirKey)
{
    const auto lines = groupOf({"sd.line", "sd.line"});
    lines.first()->setValue(QStringLiteral("ls.pos_z"), 7.0);
    lines.first()->setValue(QStringLiteral("calc.n_components_wo_baseframe"), 2);
    for (QPushButton *button : {page->syncZButton(), page->syncRiggingButton()}) {
        QString shown;
        int rows = -1;
        // click() opens a modal dialog and does not return until that is closed. The timer is
        // therefore set first and fires in the dialog's own event loop. Capturing by reference
        // holds, as shown and rows outlive the click.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<Zuv::Dad::SpeakerGroupSyncParamDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->model()->headerData(1, Qt::Horizontal).toString();
            rows = dialog->model()->rowCount();
            // Closes the dialog without a write, so the rigging still differs when the second
            // button has its turn.
            dialog->reject();
        });
        button->click();
        EXPECT_EQ(rows, 2) << button->objectName().toStdString();
        EXPECT_FALSE(shown.isEmpty()) << button->objectName().toStdString();
    }
}

TEST_F(GroupSpeakerTest, WithoutMembersThePageIsDisabled)
{
    // The page is disabled without a group and with an empty one, and the first member that joins
    // enables it without a further setGroup. One member makes no pair, so the stereo part stays
    // hidden.
    EXPECT_FALSE(page->isEnabled());
    page->setGroup(group);
    EXPECT_FALSE(page->isEnabled());
    Tebil::LoudspeakerSystemObject *one = add("sd.single");
    group->addMember(one);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(page->stereoStack()->isHidden());
}

TEST_F(GroupSpeakerTest, TheDeviceEditorShowsThePageForGroups)
{
    const auto pair = groupOf({"sd.single", "sd.single"});
    // The fixture's page is destroyed first, which leaves the editor's own pane as the page on
    // this group.
    page.reset();
    Zuv::Dad::DeviceEditor editor(manager.get(), nullptr, configuration.get(), nullptr, nullptr, nullptr, nullptr,
                                  QList<QAction *>());
    auto *groupPage =
        qobject_cast<SpeakerGroupEditorSpeaker *>(editor.pane(Zuv::Dad::DeviceEditorPane::GroupSpeakerEditor));
    ASSERT_TRUE(groupPage);
    EXPECT_EQ(groupPage->property("tag").toString(), QStringLiteral("hw"));
    editor.selectObject(group);
    ASSERT_EQ(editor.currentObject(), group);
    EXPECT_EQ(groupPage->group(), group);
    auto *toolBox = editor.findChild<QToolBox *>(QStringLiteral("toolBox"));
    ASSERT_TRUE(toolBox);
    EXPECT_GE(toolBox->indexOf(groupPage), 0);
    EXPECT_EQ(groupPage->singleSpeakerEditor()->object(), group);
}

} // namespace
