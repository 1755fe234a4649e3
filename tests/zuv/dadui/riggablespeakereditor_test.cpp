// The "Rigging" section over line arrays of the speaker-system fixture in a
// working scenario, with the flown frame given four pin points, the ground
// stack none, and the line array with own DSP limited to three components.

#include "zuv/dadui/rigging/riggablespeakereditor.h"
#include "zuv/dadui/rigging/riggingactionsource.h"
#include "zuv/dadui/rigging/riggingsubeditor.h"

#include "loudspeakerworld.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"

#include <QAction>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using Zuv::Dad::RiggableSpeakerEditor;

// Edits the descriptor in place and is handed to the World constructor. QJsonValue's toArray() and
// toObject() return copies, so an edit counts only once the object is put back into its array and
// the array back under its key.
void editRiggingFrames(QJsonObject &descriptor)
{
    QJsonArray frames = descriptor.value("frames").toArray();
    for (int i = 0; i < frames.size(); ++i) {
        QJsonObject frame = frames.at(i).toObject();
        if (frame.value("component_id") == "~.fly")
            frame["pin_points"] = QJsonArray{QJsonArray{-0.3, 0, 0.1}, QJsonArray{-0.1, 0, 0.1},
                                             QJsonArray{0.1, 0, 0.1}, QJsonArray{0.3, 0, 0.1}};
        else
            frame["pin_points"] = QJsonArray{};
        // Without this the pin points would stay in the local copy and the descriptor would keep
        // its old ones.
        frames[i] = frame;
    }
    descriptor["frames"] = frames;
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        if (system.value("speaker_system_id") == "~.dspline")
            system["n_max_components"] = 3;
        systems[i] = system;
    }
    descriptor["speaker_systems"] = systems;
}

// Hands out the same two actions for whichever non-null device is asked about, and null for no
// device, which is the case behind the hidden buttons after setObject(nullptr).
class SplayActions : public Zuv::Dad::RiggingActionSource
{
public:
    QAction *autoSplayAction(QObject *device) const override { return device ? autoSplay : nullptr; }
    QAction *resetSplayAction(QObject *device) const override { return device ? resetSplay : nullptr; }
    // Must stay declared above the two actions: members are initialised in declaration order, and
    // both take this object as parent. It also deletes them when it is destroyed.
    QObject owner;
    QAction *autoSplay = new QAction(QStringLiteral("Auto Splay..."), &owner);
    QAction *resetSplay = new QAction(QStringLiteral("Reset Splay"), &owner);
};

class RiggableEditorTest : public LoudspeakerWorld::World
{
protected:
    RiggableEditorTest()
        : LoudspeakerWorld::World(editRiggingFrames)
    {
        editor.setDeviceActionManager(&actions);
    }

    // Declared before the editor, so it is destroyed after it and the pointer given to
    // setDeviceActionManager() stays valid for the editor's whole life.
    SplayActions actions;
    RiggableSpeakerEditor editor;
};

TEST_F(RiggableEditorTest, ThePinpointIsShownFromOneAndFollowsTheManualChoice)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 1}, {"box", 2}});
    ASSERT_EQ(line->pinpoint(), 0);
    editor.setObject(line);
    // The object counts pin points from 0 and the box from 1, so pinpoint 0 shows as 1 and the
    // frame's four points give the range 1 to 4.
    EXPECT_EQ(editor.pinpointBox()->value(), 1);
    EXPECT_EQ(editor.pinpointBox()->minimum(), 1);
    EXPECT_EQ(editor.pinpointBox()->maximum(), 4);
    // isHidden() is used because the editor is never shown here: isVisible() would be false for
    // these widgets whatever the editor decided.
    for (QWidget *widget : editor.pinpointGroup())
        EXPECT_FALSE(widget->isHidden());
    // The count leaves out the frame, while the sub-editor has a row for it: one frame and two
    // boxes give 2 here and 3 rows below.
    EXPECT_EQ(editor.componentCountBox()->value(), 2);
    EXPECT_EQ(editor.componentCountBox()->maximum(), 40);
    EXPECT_EQ(editor.weightBox()->value(), 50.0);
    EXPECT_EQ(editor.subEditor()->rowCount(), 3);

    // Automatic pinpoint: the box is read-only, the first angle editable.
    EXPECT_TRUE(editor.pinpointBox()->isReadOnly());
    // This pointer is used again after both mode switches, so the test relies on the row widgets
    // surviving them.
    auto *firstAngle = qobject_cast<QDoubleSpinBox *>(editor.subEditor()->angleWidget(0));
    ASSERT_TRUE(firstAngle);
    EXPECT_FALSE(firstAngle->isReadOnly());
    editor.manualSelectButton()->click();
    EXPECT_TRUE(line->isManualPinpoint());
    EXPECT_FALSE(editor.pinpointBox()->isReadOnly());
    EXPECT_EQ(editor.pinpointBox()->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    EXPECT_TRUE(firstAngle->isReadOnly());

    // Checks both directions of the offset: typing 3 stores 2, and storing 3 shows 4.
    editor.pinpointBox()->setValue(3);
    EXPECT_EQ(line->pinpoint(), 2);
    line->setValue("ls.pinpoint", 3);
    EXPECT_EQ(editor.pinpointBox()->value(), 4);

    editor.manualSelectButton()->click();
    EXPECT_FALSE(line->isManualPinpoint());
    EXPECT_TRUE(editor.pinpointBox()->isReadOnly());
    EXPECT_FALSE(firstAngle->isReadOnly());

    // The count writes through the object.
    editor.componentCountBox()->setValue(4);
    EXPECT_EQ(line->componentCount(), 5);
    EXPECT_EQ(editor.subEditor()->rowCount(), 5);
}

TEST_F(RiggableEditorTest, AFrameWithoutPinPointsHidesThePinpointGroup)
{
    editor.setObject(place("line", {{"stack", 0}, {"box", 0}}));
    // Stops the test if the group has another size; with an empty list the loop below would pass
    // without checking anything.
    ASSERT_EQ(editor.pinpointGroup().size(), 5);
    for (QWidget *widget : editor.pinpointGroup())
        EXPECT_TRUE(widget->isHidden());
    EXPECT_FALSE(editor.weightBox()->isHidden());
}

TEST_F(RiggableEditorTest, TheSplayButtonsCarryTheSystemsActions)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}});
    editor.setObject(line);
    EXPECT_EQ(editor.autoSplayButton()->action(), actions.autoSplay);
    EXPECT_EQ(editor.resetSplayButton()->action(), actions.resetSplay);
    EXPECT_FALSE(editor.autoSplayButton()->isHidden());
    QSignalSpy triggered(actions.resetSplay, &QAction::triggered);
    editor.resetSplayButton()->click();
    EXPECT_EQ(triggered.count(), 1);

    editor.setObject(nullptr);
    EXPECT_TRUE(editor.autoSplayButton()->isHidden());
    EXPECT_EQ(editor.subEditor()->rowCount(), 0);
}

TEST_F(RiggableEditorTest, TheMaximumIsSetWithoutWritingAndAUniqueIdLocksTheCount)
{
    Tebil::LoudspeakerSystemObject *mapped =
        place("dspline", {{"fly", 0}, {"box", 0}, {"box", 0}, {"box", 0}, {"box", 0}, {"box", 0}}, {}, {},
              {{"device_type_id", 257}, {"unique_id", 42}});
    // Attached before setObject(), so a write made while the object is being shown is recorded
    // too.
    QSignalSpy changes(mapped, &Tebil::AbstractPersistentObject::somethingChanged);
    editor.setObject(mapped);
    EXPECT_EQ(editor.componentCountBox()->maximum(), 3);
    // Five boxes exceed the maximum of 3. QSpinBox::setMaximum() clamps the value and emits
    // valueChanged, which must not reach the object and cut the array: it keeps its frame and five
    // boxes.
    EXPECT_EQ(mapped->componentCount(), 6);
    for (const QVariantList &change : changes)
        EXPECT_NE(change.first().toString(), "calc.n_components_wo_baseframe");
    EXPECT_FALSE(editor.componentCountBox()->isEnabled());
    // An invalid QVariant clears the id, and the count unlocks without another setObject().
    mapped->setValue("dsp.unique_id", QVariant());
    EXPECT_TRUE(editor.componentCountBox()->isEnabled());

    // Showing the same object again refreshes its fields.
    editor.componentCountBox()->blockSignals(true);
    // Puts a wrong maximum into the field behind the editor's back, so the last check fails if
    // setObject() returns early for an unchanged pointer.
    editor.componentCountBox()->setMaximum(99);
    editor.componentCountBox()->blockSignals(false);
    editor.setObject(mapped);
    EXPECT_EQ(editor.componentCountBox()->maximum(), 3);
}

TEST_F(RiggableEditorTest, TheDeltaFollowsASplayAppliedAsAWhole)
{
    // Auto Splay applies its result as one configuration, not angle by angle.
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}, {"box", 0}});
    editor.setObject(line);
    const double straight = line->pinpointDelta();
    EXPECT_NEAR(editor.deltaBox()->value(), straight, 0.05);

    Tebil::RiggingSummary splay = line->config();
    // Index 0 is the frame, so 2 and 3 are the second and third boxes. The changes stay in the
    // local summary until setConfig() applies them together.
    splay.components[2].mountAngle = 10.0;
    splay.components[3].mountAngle = 10.0;
    line->setConfig(splay);
    // Makes sure the delta really moved: with a smaller change, a box still showing the old value
    // could pass the 0.05 tolerance below.
    ASSERT_GT(std::abs(line->pinpointDelta() - straight), 1.0);
    EXPECT_NEAR(editor.deltaBox()->value(), line->pinpointDelta(), 0.05);
}

} // namespace
