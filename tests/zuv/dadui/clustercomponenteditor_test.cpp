// The cluster component editor over systems and a speaker group of the
// speaker-system fixture's library, its closed setup given a real and an
// enumeration parameter here: the rows per setup, the tilt, count and
// buttons, the filter and gain boxes, the bindings of a group, the setup
// parameters and the editor emptied again.

#include "beamproject.h"

#include "zuv/dadui/deviceeditor/clustercomponenteditor.h"
#include "zuv/dadui/deviceeditor/deviceactionmanager.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/widgets/inputs/actionpushbutton.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using Zuv::Dad::ClusterComponentEditor;

namespace {

// The device list, the manager and the beam system used below come from the base fixture. This
// class adds the actions and the editor under test.
class ClusterComponentEditorTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // The callback edits the library description before any system is made from it, so each
        // system with the closed setup carries the two parameters.
        installSpeakers([](QJsonObject &d) {
            QJsonArray systems = d["speaker_systems"].toArray();
            for (int i = 0; i < systems.size(); ++i) {
                QJsonObject system = systems.at(i).toObject();
                if (system["speaker_system_id"] != "~.cluster")
                    continue;
                QJsonArray setups = system["setups"].toArray();
                QJsonObject closed = setups.at(0).toObject();
                // The real parameter brings range, step, suffix and default. The enumeration pairs
                // each value with a name by position, so "Long" stands for 1.0.
                closed["parameters"] = QJsonArray{
                    QJsonObject{{"parameter_id", "h"}, {"name", "Height"}, {"type", "real"}, {"suffix", " m"},
                                {"min", 0}, {"max", 2}, {"step", 0.1}, {"default", 0.5}},
                    QJsonObject{{"parameter_id", "t"}, {"name", "Throw"}, {"type", "enum"},
                                {"values", QJsonArray{0.5, 1.0}}, {"value_names", QJsonArray{"Short", "Long"}}}};
                // Qt's JSON types are values, and the objects changed here are copies. Each level
                // has to be stored back into its parent, from the setup up to the document, or the
                // parameters would be lost.
                setups[0] = closed;
                system["setups"] = setups;
                systems[i] = system;
            }
            d["speaker_systems"] = systems;
        });
        actions = std::make_unique<Zuv::Dad::DeviceActionManager>(manager.get(), false, nullptr);
        // The splay buttons take their actions from this manager, so it is handed over before any
        // object is shown.
        editor.setDeviceActionManager(actions.get());
    }

    // Goes from the new system's id to its row and then to its object. The result is null if the
    // object at that row is not a loudspeaker system.
    Tebil::LoudspeakerSystemObject *addSystem(const QString &type, const QString &setup = QString())
    {
        const int id = devices->addSpeakerSystem(type, setup, QStringLiteral("S"), 0);
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }
    // Finds a widget by object name and type, and gives null when either does not match. The
    // callers mostly use the result unchecked, so the names must stay those of the form.
    template <typename W>
    W *field(const char *name) const
    {
        return editor.findChild<W *>(QString::fromLatin1(name));
    }

    // Declared before the editor, so it is destroyed after it and the editor never outlives the
    // manager it was given.
    std::unique_ptr<Zuv::Dad::DeviceActionManager> actions;
    ClusterComponentEditor editor;
};

TEST_F(ClusterComponentEditorTest, RowsAndControlsFollowTheSetup)
{
    struct Case
    {
        const char *setup;
        int rows;
        bool extensible;
    };
    // An unknown setup is one component; "closed" has three elements, "open" two of which one is the frame.
    const Case cases[] = {{"nope", 1, false}, {"closed", 3, false}, {"open", 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup);
        Tebil::LoudspeakerSystemObject *system = addSystem(QStringLiteral("sd.cluster"));
        ASSERT_TRUE(system);
        // The setup is chosen before the editor sees the system, because a change of this column
        // alone does not make the editor rebuild its rows.
        system->setValue(QStringLiteral("ls.cluster_setup"), QString::fromLatin1(c.setup));
        editor.setObject(system);
        ASSERT_EQ(editor.rowCount(), c.rows);
        // The editor is never shown, so isVisible would be false for all of these. isHidden tells
        // whether a widget was hidden explicitly, which is what the setup decides.
        for (const char *name : {"countBox", "countLabel", "autoSplayButton", "resetSplayButton", "baseSetupLabel",
                                 "riggingEditor"})
            EXPECT_EQ(!field<QWidget>(name)->isHidden(), c.extensible) << name;
        // Rows run from the highest component down to component 0.
        for (int row = 0; row < c.rows; ++row) {
            // With three rows, row 0 shows component 2 and row 2 shows component 0. With one row
            // the index is 0.
            const int index = c.rows - 1 - row;
            EXPECT_EQ(editor.typeField(row)->text(),
                      system->component(index)->value(QStringLiteral("calc.component_type_string")).toString())
                << row;
        }
    }
}

TEST_F(ClusterComponentEditorTest, TiltIsComponentZerosMountAngle)
{
    Tebil::LoudspeakerSystemObject *system = addSystem(QStringLiteral("sd.cluster"));
    // An unknown setup gives a single component, so component 0 is the only one the tilt could act
    // on.
    system->setValue(QStringLiteral("ls.cluster_setup"), QStringLiteral("nope"));
    editor.setObject(system);
    auto *tilt = field<QDoubleSpinBox>("clusterTiltBox");
    ASSERT_FALSE(tilt->isHidden());
    ASSERT_TRUE(tilt->isEnabled());
    // Setting the box is enough; the value has to reach the component without a separate apply
    // step.
    tilt->setValue(3.0);
    EXPECT_DOUBLE_EQ(system->component(0)->value(QStringLiteral("mount_angle")).toDouble(), 3.0);
}

TEST_F(ClusterComponentEditorTest, CountBoxSpansTheMaximumAndWaitsForTheUniqueId)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    editor.setObject(beam);
    auto *count = field<QSpinBox>("countBox");
    EXPECT_EQ(count->minimum(), 1);
    // The limit is asked from the system itself, so the test holds for whatever maximum its type
    // defines.
    EXPECT_EQ(count->maximum(), beam->maxComponentCount());
    EXPECT_FALSE(count->isEnabled()) << "the beam system carries a unique id";
    // An invalid QVariant clears the id. The box has to become usable at once, without the object
    // being set again.
    beam->setValue(QStringLiteral("dsp.unique_id"), QVariant());
    EXPECT_TRUE(count->isEnabled());
    // A system with its own DSP shows no gain box.
    for (int row = 0; row < editor.rowCount(); ++row)
        EXPECT_TRUE(editor.gainBox(row)->isHidden()) << row;
    // Compares pointers, so the manager must hand out the same action each time it is asked for
    // the same system.
    EXPECT_EQ(field<Tebik::ActionPushButton>("resetSplayButton")->action(), actions->resetSplayAction(beam));
    EXPECT_EQ(field<Tebik::ActionPushButton>("autoSplayButton")->action(), actions->autoSplayAction(beam));
}

TEST_F(ClusterComponentEditorTest, FilterAndGainBoxesFollowTheComponent)
{
    Tebil::LoudspeakerSystemObject *system = addSystem(QStringLiteral("sd.cluster"), QStringLiteral("closed"));
    editor.setObject(system);
    ASSERT_EQ(editor.rowCount(), 3);
    // Row 0 is the frame, rows 1 and 2 boxes with two filter settings.
    EXPECT_TRUE(editor.gainBox(0)->isHidden());
    EXPECT_TRUE(editor.filterSettingBox(0)->isHidden());
    // Row 2 is the lowest row and therefore component 0, the one read back below.
    EXPECT_FALSE(editor.gainBox(2)->isHidden());
    // Stops here if the box is hidden, since the index set next would then say nothing about a
    // control the user can reach.
    ASSERT_FALSE(editor.filterSettingBox(2)->isHidden());
    EXPECT_EQ(editor.filterSettingBox(2)->count(), 2);
    editor.filterSettingBox(2)->setCurrentIndex(1);
    EXPECT_EQ(system->component(0)->value(QStringLiteral("filter_setting")).toInt(), 1);
    editor.gainBox(2)->setValue(-6.0);
    EXPECT_DOUBLE_EQ(system->component(0)->value(QStringLiteral("gain")).toDouble(), -6.0);
}

TEST_F(ClusterComponentEditorTest, SetupParametersAreBoundUnderTheirKeys)
{
    Tebil::LoudspeakerSystemObject *system = addSystem(QStringLiteral("sd.cluster"), QStringLiteral("closed"));
    editor.setObject(system);
    // The key is "calc.lp." followed by the parameter's id, and the order is that of the setup's
    // list.
    EXPECT_EQ(editor.parameterKeys(), (QStringList{"calc.lp.h", "calc.lp.t"}));
    auto *throwBox = qobject_cast<QComboBox *>(editor.parameterEditor(QStringLiteral("calc.lp.t")));
    ASSERT_TRUE(throwBox);
    EXPECT_EQ(throwBox->itemText(0), QStringLiteral("Short"));
    throwBox->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(system->value(QStringLiteral("calc.lp.t")).toDouble(), 1.0);
    // The second choice separates value from index: index 1 happens to equal its value 1.0, while
    // index 0 has to store 0.5.
    throwBox->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(system->value(QStringLiteral("calc.lp.t")).toDouble(), 0.5);
    auto *height = qobject_cast<QDoubleSpinBox *>(editor.parameterEditor(QStringLiteral("calc.lp.h")));
    ASSERT_TRUE(height);
    EXPECT_EQ(height->suffix(), QStringLiteral(" m"));
    EXPECT_DOUBLE_EQ(height->maximum(), 2.0);

    // Another setup, announced as "calc.base_setup", rebuilds at once.
    system->setValue(QStringLiteral("ls.cluster_setup"), QStringLiteral("open"));
    // All three rows of the closed setup are still there, although the system already names the
    // open one.
    EXPECT_EQ(editor.rowCount(), 3) << "the setup column alone rebuilds nothing";
    // Emitted by hand to stand for the announcement that the editor reacts to. It drops the closed
    // setup's parameters and leaves the single row of the open one.
    Q_EMIT system->somethingChanged(QStringLiteral("calc.base_setup"));
    EXPECT_TRUE(editor.parameterKeys().isEmpty());
    EXPECT_EQ(editor.rowCount(), 1);

    // Nothing shown: no rows, no parameters, no reset action, the count free.
    system->setValue(QStringLiteral("dsp.unique_id"), 5);
    // The system has just received a unique id, which would lock the count box while it is shown.
    // Setting no object has to lift that lock along with clearing the rows.
    editor.setObject(nullptr);
    EXPECT_EQ(editor.rowCount(), 0);
    EXPECT_TRUE(editor.parameterKeys().isEmpty());
    EXPECT_EQ(field<Tebik::ActionPushButton>("resetSplayButton")->action(), nullptr);
    EXPECT_TRUE(field<QSpinBox>("countBox")->isEnabled());
}

TEST_F(ClusterComponentEditorTest, AGroupIsEditedThroughItsMemberColumns)
{
    Tebil::LoudspeakerSystemObject *a = addSystem(QStringLiteral("sd.cluster"), QStringLiteral("closed"));
    Tebil::LoudspeakerSystemObject *b = addSystem(QStringLiteral("sd.cluster"), QStringLiteral("closed"));
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    // Both members join before the group is shown and share one setup, so the editor can offer the
    // same three rows as for a single system.
    group->addMember(a);
    group->addMember(b);
    editor.setObject(group);
    ASSERT_EQ(editor.rowCount(), 3);
    // The group's key is the member's own key "calc.weight" behind the prefix "calc.mbrs.", which
    // is how the weight box is bound here.
    EXPECT_DOUBLE_EQ(field<QDoubleSpinBox>("clusterWeightBox")->value(),
                     group->value(QStringLiteral("calc.mbrs.calc.weight")).toDouble());
    // One edit in row 2 has to reach component 0 of each member, not just that of the first.
    editor.gainBox(2)->setValue(-3.0);
    EXPECT_DOUBLE_EQ(a->component(0)->value(QStringLiteral("gain")).toDouble(), -3.0);
    EXPECT_DOUBLE_EQ(b->component(0)->value(QStringLiteral("gain")).toDouble(), -3.0);
    // The button must carry the action made for the group as a whole, not one that belongs to a
    // single member.
    EXPECT_EQ(field<Tebik::ActionPushButton>("resetSplayButton")->action(), actions->resetSplayAction(group));
}

} // namespace
