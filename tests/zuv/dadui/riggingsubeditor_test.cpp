// The rigging sub-editor over systems of the speaker-system fixture in a
// working scenario: free arrays on the flown frame "fly" (angles 0 to 4 to a
// box, boxes follow boxes at 0, 2, 4 or 6 and the fixed box at 3) and on the
// ground stack, and an open cluster setup "wide" of three elements.

#include "zuv/dadui/rigging/riggingsubeditor.h"

#include "loudspeakerworld.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"

#include "logcapture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLabel>

namespace {

using Zuv::Dad::RiggingSubEditor;

// Builds a setup element at the origin with no rotation. The "~." prefix belongs to the
// descriptor; once the definitions are loaded the tests meet the same ids with "sd." in front, so
// "~.box" is found as "sd.box".
QJsonObject zeroElement(const QString &id)
{
    return QJsonObject{{"component_id", id}, {"position", QJsonArray{0, 0, 0}}, {"direction", QJsonArray{0, 0, 0}}};
}

// QJsonArray and QJsonObject hand out values, not references, so the change is made on copies. The
// edited system has to go back into the array and the array back into the descriptor; leaving out
// either step would silently lose the setup.
void addWideSetup(QJsonObject &descriptor)
{
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        if (system.value("speaker_system_id") == "~.cluster") {
            QJsonArray setups = system.value("setups").toArray();
            // The frame is placed last on purpose: an open setup is continued from its last
            // element, so the first row of the editor has to show component 2 rather than
            // component 0.
            setups.append(QJsonObject{{"setup_id", "wide"},
                                      {"name", "Wide"},
                                      {"is_open", true},
                                      {"elements", QJsonArray{zeroElement("~.box"), zeroElement("~.box"),
                                                              zeroElement("~.fly")}}});
            system["setups"] = setups;
            // Both lists are replaced, not extended, so this cluster is left with the box as its
            // component and the fly frame as its frame.
            system["component_ids"] = QJsonArray{"~.box"};
            system["frame_ids"] = QJsonArray{"~.fly"};
        }
        systems[i] = system;
    }
    descriptor["speaker_systems"] = systems;
}

// A null box gives an empty list. A row whose angle widget is not a combo then fails its
// comparison with readable texts instead of crashing the test.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; box && i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The descriptor edit is passed to the base, which is complete before the editor member is built.
// On destruction the order is reversed, so the editor goes before the scenario objects it shows.
class SubEditorTest : public LoudspeakerWorld::World
{
protected:
    SubEditorTest()
        : LoudspeakerWorld::World(addWideSetup)
    {
    }

    // Gives row and column of a widget in the staggered grid. A widget that is not in the layout
    // gives -1 for both, because getItemPosition is skipped and the start values stay.
    std::pair<int, int> gridPosition(QWidget *widget) const
    {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        const int index = editor.staggeredLayout()->indexOf(widget);
        if (index >= 0)
            editor.staggeredLayout()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        return {row, column};
    }
    // Null for a row whose angle is not a combo, such as the spin box in the first row of a flown
    // array.
    QComboBox *angleCombo(int row) const { return qobject_cast<QComboBox *>(editor.angleWidget(row)); }

    RiggingSubEditor editor;
};

TEST_F(SubEditorTest, AFreeArrayGetsARowPerComponentWithTheAllowedAngles)
{
    auto *header = qobject_cast<QLabel *>(editor.staggeredLayout()->itemAtPosition(0, 1)->widget());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "Angle");
    EXPECT_EQ(editor.staggeredLayout()->contentsMargins(), QMargins(0, 6, 0, 0));
    // Called while no object is set. The first angle is expected to be editable after setObject
    // below, so a call made before there are rows must not carry over to them.
    editor.setFirstAngleReadOnly(true);

    // Each pair is a component and its stored angle. Row 1 hangs on the frame and is offered the
    // frame's angles 0 to 4, row 2 hangs on a box and is offered the box angles.
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 3}, {"box", 4}});
    editor.setObject(line);
    ASSERT_EQ(editor.rowCount(), 3);
    EXPECT_FALSE(editor.staggeredLayout()->bottomUp());

    // The first row: the frame, fixed type, an editable angle spin box.
    auto *first = qobject_cast<QDoubleSpinBox *>(editor.angleWidget(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(), 0.0);
    EXPECT_EQ(first->minimum(), -90.0);
    EXPECT_EQ(first->suffix(), "°");
    EXPECT_FALSE(first->isReadOnly());
    EXPECT_TRUE(first->property("dynamic").toBool());
    EXPECT_FALSE(editor.typeCombo(0)->isEnabled());
    EXPECT_EQ(itemTexts(editor.typeCombo(0)), QStringList{"Fly"});

    // Unnamed angles read with one decimal; the stored angle is selected.
    EXPECT_EQ(itemTexts(angleCombo(1)), (QStringList{"0.0°", "1.0°", "2.0°", "3.0°", "4.0°"}));
    EXPECT_EQ(angleCombo(1)->currentData().toDouble(), 3.0);
    // In the definition's order.
    EXPECT_EQ(itemTexts(angleCombo(2)), (QStringList{"6.0°", "0.0°", "4.0°", "2.0°"}));
    EXPECT_EQ(angleCombo(2)->currentText(), "4.0°");
    EXPECT_TRUE(editor.typeCombo(2)->isEnabled());
    EXPECT_TRUE(itemTexts(editor.typeCombo(2)).contains("Fixed"));
    EXPECT_EQ(editor.typeCombo(2)->currentData().toString(), "sd.box");
    // Two filter settings on a box, a gain without own DSP; a frame has neither.
    EXPECT_FALSE(editor.filterSettingCombo(2)->isHidden());
    EXPECT_EQ(itemTexts(editor.filterSettingCombo(2)), (QStringList{"flat", "cut"}));
    EXPECT_FALSE(editor.gainBox(2)->isHidden());
    EXPECT_TRUE(editor.gainBox(0)->isHidden());

    // Staggered: each angle between its component and the one above.
    EXPECT_EQ(gridPosition(editor.angleWidget(1)), std::make_pair(3, 1));
    EXPECT_EQ(gridPosition(editor.rowContainer(1)), std::make_pair(4, 0));
    // Grid row 0 holds the header, then every component takes two rows: for row r the angle is at
    // 2r + 1 and the container at 2r + 2. Row 1 gives 3 and 4; three components fill up to 6, so
    // the next free one is 7.
    EXPECT_EQ(editor.staggeredLayout()->nextGridRow(), 7);

    // Editing writes through the object.
    angleCombo(2)->setCurrentIndex(angleCombo(2)->findData(2.0));
    // The angle was looked up by its number, not its text: 2.0 is the last entry of 6, 0, 4, 2,
    // and that number is what the component must now store.
    EXPECT_EQ(line->component(2)->mountAngle(), 2.0);
    editor.gainBox(1)->setValue(-4.5);
    EXPECT_EQ(line->component(1)->gain(), -4.5);

    // The same call as at the start, but now the first row exists, so its spin box turns read-only
    // and loses its buttons.
    editor.setFirstAngleReadOnly(true);
    EXPECT_TRUE(first->isReadOnly());
    EXPECT_EQ(first->buttonSymbols(), QAbstractSpinBox::NoButtons);
}

TEST_F(SubEditorTest, TheRowsFollowTheComponentCountAndTypeChanges)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}, {"box", 4}});
    editor.setObject(line);
    ASSERT_EQ(editor.rowCount(), 4);
    // Remembered to show that growing adds rows at the end and keeps the widgets of the existing
    // ones, so an editor in use is not replaced under the user.
    QWidget *keptAngle = editor.angleWidget(3);

    // The value counts the components without the frame, so 5 means six rows. The editor has to
    // follow the object's change by itself; setObject is not called again.
    line->setValue("calc.n_components_wo_baseframe", 5);
    ASSERT_EQ(editor.rowCount(), 6);
    EXPECT_EQ(editor.angleWidget(3), keptAngle);
    EXPECT_EQ(itemTexts(angleCombo(5)), (QStringList{"6.0°", "0.0°", "4.0°", "2.0°"}));
    line->setValue("calc.n_components_wo_baseframe", 2);
    ASSERT_EQ(editor.rowCount(), 3);
    EXPECT_EQ(editor.staggeredLayout()->nextGridRow(), 7);
    // The pointer is merely looked up in the layout here, so the check does not depend on the
    // removed widget still being alive.
    EXPECT_EQ(editor.staggeredLayout()->indexOf(keptAngle), -1);

    // Component 1 becomes the fixed box: its own angles and the next row's choices follow.
    line->setValue("calc.n_components_wo_baseframe", 3);
    ASSERT_EQ(editor.rowCount(), 4);
    ASSERT_EQ(itemTexts(editor.typeCombo(2)), (QStringList{"Box", "Fixed", "Sub"}));
    // The type is changed through the combo, as a user would. Row 2 follows a box and so is left
    // with the single angle 3; row 3 now follows the fixed box, which narrows its types to the box
    // and swaps its angles for 0 to 4.
    editor.typeCombo(2)->setCurrentIndex(editor.typeCombo(2)->findData("sd.fixed"));
    EXPECT_EQ(line->component(2)->componentType(), "sd.fixed");
    EXPECT_EQ(itemTexts(angleCombo(2)), QStringList{"3.0°"});
    EXPECT_TRUE(editor.filterSettingCombo(2)->isHidden());
    EXPECT_EQ(itemTexts(editor.typeCombo(3)), QStringList{"Box"});
    EXPECT_EQ(itemTexts(angleCombo(3)), (QStringList{"0.0°", "1.0°", "2.0°", "3.0°", "4.0°"}));
}

TEST_F(SubEditorTest, AnOpenSetupStartsAtItsLastElementAndAStackGrowsUpwards)
{
    Tebil::LoudspeakerSystemObject *wide =
        place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}, {"box", 1}, {"box", 2}}, "wide");
    // The three elements of the setup all count as base. Of the five placed components, the last
    // base element and the two boxes after it remain for the editor, which makes three rows.
    ASSERT_EQ(wide->baseFrameCount(), 3);
    editor.setObject(wide);
    ASSERT_EQ(editor.rowCount(), 3);
    // Rows and component indices differ here by two: row 0 is component 2, so code working on a
    // row must go through componentIndexOf.
    EXPECT_EQ(editor.componentIndexOf(0), 2);
    EXPECT_EQ(itemTexts(editor.typeCombo(0)), QStringList{"Fly"});
    EXPECT_TRUE(editor.angleWidget(0)->isHidden());
    EXPECT_EQ(itemTexts(angleCombo(1)), (QStringList{"0.0°", "1.0°", "2.0°", "3.0°", "4.0°"}));

    Tebil::LoudspeakerSystemObject *stack = place("line", {{"stack", 0}, {"box", 0}, {"box", 2}});
    editor.setObject(stack);
    ASSERT_TRUE(editor.staggeredLayout()->bottomUp());
    // The newest on top, each angle directly below its component.
    EXPECT_EQ(gridPosition(editor.rowContainer(2)), std::make_pair(1, 0));
    EXPECT_EQ(gridPosition(editor.angleWidget(2)), std::make_pair(2, 1));
    // Bottom-up, row r of n has its container at grid row 2(n - 1 - r) + 1 and its angle one
    // below. With n = 3, row 2 is at 1 and row 0 at 5; a fourth component takes over 1 and pushes
    // row 2 down to 3.
    EXPECT_EQ(gridPosition(editor.rowContainer(0)), std::make_pair(5, 0));
    stack->setValue("calc.n_components_wo_baseframe", 3);
    ASSERT_EQ(editor.rowCount(), 4);
    EXPECT_EQ(gridPosition(editor.rowContainer(3)), std::make_pair(1, 0));
    EXPECT_EQ(gridPosition(editor.rowContainer(2)), std::make_pair(3, 0));

    // A system without an extensible setup shows only the header.
    editor.setObject(place("cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed"));
    EXPECT_EQ(editor.rowCount(), 0);
    editor.setObject(nullptr);
    EXPECT_EQ(editor.rowCount(), 0);
}

TEST_F(SubEditorTest, AUniqueIdLocksTypesFiltersAndGainsButNotAngles)
{
    Tebil::LoudspeakerSystemObject *mapped = place("dspline", {{"fly", 0}, {"box", 0}, {"box", 2}}, {}, {},
                                                   {{"device_type_id", 257}, {"unique_id", 42}});
    ASSERT_TRUE(mapped->hasUniqueId());
    editor.setObject(mapped);
    ASSERT_EQ(editor.rowCount(), 3);
    // A disabled parent disables its children, so an angle widget can stay enabled because it sits
    // beside the row container in the grid and not inside it.
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(editor.rowContainer(row)->isEnabled()) << row;
        EXPECT_TRUE(editor.angleWidget(row)->isEnabled()) << row;
    }
    // Own DSP: no gain.
    EXPECT_TRUE(editor.gainBox(1)->isHidden());
    // An invalid QVariant clears the id. The rows must unlock on this change alone, without the
    // object being set again.
    mapped->setValue("dsp.unique_id", QVariant());
    EXPECT_FALSE(mapped->hasUniqueId());
    EXPECT_TRUE(editor.rowContainer(1)->isEnabled());
}

TEST_F(SubEditorTest, NoAllowedFollowerIsLoggedAndLeavesTheTypesEmpty)
{
    // Nothing may follow the subwoofer.
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"sub", 0}, {"box", 0}});
    // Created after the system is placed, so the captured lines come from filling the editor and
    // not from building the scenario.
    ZuvTest::LogCapture log;
    editor.setObject(line);
    ASSERT_EQ(editor.rowCount(), 3);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "No allowed component for DsdId(sd.line) after \"sd.sub\""))
        << log.lines().join('\n').toStdString();
    // The row itself stays, as the row count shows; just its type list is empty, since no
    // candidate was allowed.
    EXPECT_EQ(editor.typeCombo(2)->count(), 0);
}

} // namespace
