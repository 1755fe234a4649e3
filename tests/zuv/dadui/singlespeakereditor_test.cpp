// The single speaker editor over single speakers of the speaker-system
// fixture's library (one with a box of two filter settings, one with a box
// of one, and one defined with a single component type) and a group of them: the
// component type and filter-setting boxes, the group's common
// tilt and weight, and the reload of an object already shown.

#include "beamproject.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/singlespeakereditor.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

using Zuv::Dad::SingleSpeakerEditor;

namespace {

// Tests feed one editor with devices written straight into the project database, so what its boxes
// show can be compared with known rows. Each test builds its devices with addSingle, hands one or
// a group of them to setObject and then reads the editor's widgets.
class SingleSpeakerEditorTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // The installer hands over the library JSON for editing before use. Arrays and objects
        // read from it are copies, so a changed system has to be put back into the array and the
        // array back into the document, or the edit is lost.
        installSpeakers([](QJsonObject &d) {
            QJsonArray systems = d["speaker_systems"].toArray();
            for (int i = 0; i < systems.size(); ++i) {
                QJsonObject system = systems.at(i).toObject();
                if (system["speaker_system_id"] == "~.single") {
                    // The same speaker defined with one component type only.
                    QJsonObject lone = system;
                    // Ids are written with the "~." prefix here, while the tests address the same
                    // entries as "sd.lone" or "sd.box".
                    lone["speaker_system_id"] = "~.lone";
                    lone["component_ids"] = QJsonArray{"~.box"};
                    // Two component ids give the component type box two entries for this system,
                    // against one entry for the lone copy.
                    system["component_ids"] = QJsonArray{"~.box", "~.fixed"};
                    systems[i] = system;
                    systems.append(lone);
                    break;
                }
            }
            d["speaker_systems"] = systems;
        });
    }
    //! A single speaker whose one component is of the type given.
    Tebil::LoudspeakerSystemObject *addSingle(const QString &name, const QString &componentType, double tilt = 0)
    {
        const int id = insert(QStringLiteral("INSERT INTO device(category, name) VALUES (1, ?)"), {name}).toInt();
        insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                              "dir_phi, gain) VALUES (?, 'sd.single', 0, 0, 0, 0, 0)"),
               {id});
        insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                              "filter_setting) VALUES (?, ?, ?, 0, 0)"),
               {id, componentType, tilt});
        // The rows were inserted behind the model's back, so the reload has to come before the
        // lookup by id. The cast yields null if no loudspeaker system object results.
        devices->reload();
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    // Google Test builds a new fixture for each test, so no editor state carries over. The editor
    // is constructed before SetUp installs the speakers.
    SingleSpeakerEditor editor;
};

TEST_F(SingleSpeakerEditorTest, FilterSettingBoxOnlyForSeveralSettings)
{
    Tebil::LoudspeakerSystemObject *box = addSingle(QStringLiteral("Box"), QStringLiteral("sd.box"), 2.5);
    // This second call reloads the device model while the pointer to the first speaker is still in
    // use, so the test relies on existing objects surviving a reload.
    Tebil::LoudspeakerSystemObject *fixed = addSingle(QStringLiteral("Fixed"), QStringLiteral("sd.fixed"));
    ASSERT_TRUE(box && fixed);
    editor.setObject(box);
    // The editor is never shown, so isVisible would be false for its children in any case;
    // isHidden tells whether the box was hidden explicitly.
    EXPECT_FALSE(editor.filterSettingBox()->isHidden());
    EXPECT_EQ(editor.filterSettingBox()->count(), 2);
    EXPECT_EQ(editor.componentTypeBox()->count(), 2);
    EXPECT_EQ(editor.componentTypeBox()->currentData().toString(), QStringLiteral("sd.box"));
    EXPECT_DOUBLE_EQ(editor.tiltBox()->value(), 2.5);
    editor.setObject(fixed);
    EXPECT_TRUE(editor.filterSettingBox()->isHidden());

    // The same object again only reloads.
    fixed->component(0)->setValue(QStringLiteral("mount_angle"), 4.0);
    {
        // With signals blocked, the 0.0 stays in the widget and is not written to the component.
        // The 4.0 expected below can then come only from setObject reading the object again.
        const QSignalBlocker quiet(editor.tiltBox());
        editor.tiltBox()->setValue(0.0);
    }
    editor.setObject(fixed);
    EXPECT_DOUBLE_EQ(editor.tiltBox()->value(), 4.0);
}

TEST_F(SingleSpeakerEditorTest, TheComponentTypeBoxIsLabelledAndSaysWhyItOffersOneTypeOnly)
{
    Tebil::LoudspeakerSystemObject *box = addSingle(QStringLiteral("Box"), QStringLiteral("sd.box"));
    Tebil::LoudspeakerSystemObject *lone = addSingle(QStringLiteral("Lone"), QStringLiteral("sd.box"));
    // addSingle stores "sd.single" for its speakers, so the system type is switched here, before
    // the editor sees the object.
    lone->setValue(QStringLiteral("ls.system_type"), QStringLiteral("sd.lone"));
    ASSERT_TRUE(box && lone);
    QComboBox *type = editor.componentTypeBox();
    const auto labelled = [&] {
        for (QLabel *label : editor.findChildren<QLabel *>()) {
            // The label is found through its buddy, which ties the check to the box itself;
            // without such a label the empty string fails the comparison.
            if (label->buddy() == type)
                return label->text();
        }
        return QString();
    };
    EXPECT_EQ(labelled(), QStringLiteral("Component Type"));

    editor.setObject(box);
    ASSERT_EQ(type->count(), 2);
    EXPECT_FALSE(type->toolTip().isEmpty());
    EXPECT_FALSE(type->toolTip().contains(QStringLiteral("only")));

    editor.setObject(lone);
    ASSERT_EQ(type->count(), 1);
    EXPECT_TRUE(type->toolTip().contains(QStringLiteral("one component type only"))) << type->toolTip().toStdString();
}

TEST_F(SingleSpeakerEditorTest, GroupTiltWritesTheFirstComponentOfEveryMember)
{
    Tebil::LoudspeakerSystemObject *a = addSingle(QStringLiteral("A"), QStringLiteral("sd.box"), 1.0);
    Tebil::LoudspeakerSystemObject *b = addSingle(QStringLiteral("B"), QStringLiteral("sd.box"), 3.0);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    group->addMember(a);
    group->addMember(b);
    // The members' tilts of 1.0 and 3.0 differ, so the group has no common value to report.
    // Entering -2.0, which matches neither, must therefore change both components.
    EXPECT_FALSE(group->value(QStringLiteral("calc.cmpts.0.mount_angle")).isValid());
    editor.setObject(group);
    editor.tiltBox()->setValue(-2.0);
    EXPECT_DOUBLE_EQ(a->component(0)->value(QStringLiteral("mount_angle")).toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(b->component(0)->value(QStringLiteral("mount_angle")).toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(editor.weightBox()->value(), group->value(QStringLiteral("calc.mbrs.calc.weight")).toDouble());
}

TEST_F(SingleSpeakerEditorTest, ADescriptionWithoutComponentsIsLogged)
{
    Tebil::LoudspeakerSystemObject *lost = addSingle(QStringLiteral("Lost"), QStringLiteral("sd.box"));
    lost->setValue(QStringLiteral("ls.system_type"), QStringLiteral("sd.gone"));
    // The capture has to exist before setObject, since that call is expected to log the critical
    // message.
    ZuvTest::LogCapture log;
    editor.setObject(lost);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("has no components defined!")));
    EXPECT_EQ(editor.componentTypeBox()->count(), 0);
}

} // namespace
