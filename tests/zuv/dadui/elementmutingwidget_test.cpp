// The element muting of a loudspeaker system whose components are given
// 4, no and 6 elements here (the speaker-system fixture's boxes turned into
// composite radiators, and a frame): the tree, the sets written for a
// selection, "Mute All" and "Unmute All", and changes made elsewhere.

#include "beamproject.h"

#include "zuv/dadui/deviceeditor/elementmutingwidget.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

using Zuv::Dad::ElementMutingWidget;

namespace {

// Turns the definition of a box with a single "element" into one with a list of elements. take()
// lifts the old element out of the copy, and each new one is that element moved down by another
// 0.1: for 4 elements z runs 0, -0.1, -0.2, -0.3. The box passed in stays as it was.
QJsonObject compositeBox(const QJsonObject &box, int elements)
{
    QJsonObject composite = box;
    QJsonObject element = composite.take("element").toObject();
    QJsonArray list;
    for (int i = 0; i < elements; ++i) {
        element["position"] = QJsonArray{0, 0, -0.1 * i};
        // Element 1 alone is named, so the tree can be checked for a given name. The same JSON
        // object is reused on each pass, so the name has to be removed again, or elements 2 and up
        // would be called "Horn" too.
        if (i == 1)
            element["name"] = QStringLiteral("Horn");
        else
            element.remove("name");
        list.append(element);
    }
    composite["type"] = "composite_radiator";
    composite["elements"] = list;
    return composite;
}

class ElementMutingTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // Rewrites the first two component definitions before any device uses them. In the line
        // built below they stand at places 0 and 2, with the frame, which has no elements, between
        // them.
        installSpeakers([](QJsonObject &d) {
            QJsonArray components = d["speaker_components"].toArray();
            components[0] = compositeBox(components.at(0).toObject(), 4);
            components[1] = compositeBox(components.at(1).toObject(), 6);
            d["speaker_components"] = components;
        });
        // The id of the new device ties the system row and the three component rows to it.
        const int id = insert(QStringLiteral("INSERT INTO device(category, name) VALUES (1, 'Line')")).toInt();
        insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                              "dir_phi, gain) VALUES (?, 'sd.line', 0, 0, 0, 0, 0)"),
               {id});
        for (const char *type : {"sd.box", "sd.fly", "sd.fixed"})
            insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                  "filter_setting) VALUES (?, ?, 0, 0, 0)"),
                   {id, QString::fromLatin1(type)});
        // All rows were written by SQL, so the model must reload before it can find the device by
        // its id.
        devices->reload();
        system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        ASSERT_TRUE(system);
        ASSERT_EQ(system->componentCount(), 3);
        widget.setSystem(system);
    }
    // Takes the component's place in the system, 0 to 2, whereas element() takes a row of the
    // tree, 0 or 1. The frame has no row, so tree row 1 is component 2.
    QSet<int> muted(int component) const { return system->component(component)->mutedElements(); }
    QModelIndex element(int row, int index) const
    {
        return widget.model()->index(index, 0, widget.model()->index(row, 0));
    }

    Tebil::LoudspeakerSystemObject *system = nullptr;
    ElementMutingWidget widget;
};

TEST_F(ElementMutingTest, TreeListsComponentsWithElements)
{
    Zuv::Dad::ElementTreeModel *model = widget.model();
    // Three components give two rows, as the one without elements is left out.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(model->index(0, 0).data().toString().endsWith(QStringLiteral("(4 elements)")));
    EXPECT_TRUE(model->index(1, 0).data().toString().endsWith(QStringLiteral("(6 elements)")));
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 6);
    EXPECT_EQ(element(0, 1).data().toString(), QStringLiteral("Horn"));
    EXPECT_EQ(model->parent(element(1, 3)), model->index(1, 0));
    // A component row cannot be selected, so a selection consists of elements and can be read
    // directly as muted sets.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model->flags(element(0, 0)) & Qt::ItemIsSelectable);
}

TEST_F(ElementMutingTest, SelectionIsWrittenAsTheMutedSets)
{
    QItemSelectionModel *selection = widget.tree()->selectionModel();
    // Selecting in tree row 1 must reach component 2, not component 1: a row taken for a component
    // index would write to the frame.
    selection->select(element(1, 2), QItemSelectionModel::Select);
    EXPECT_EQ(muted(2), QSet<int>{2});
    EXPECT_EQ(muted(0), QSet<int>());
    EXPECT_FALSE(selection->isSelected(widget.model()->index(1, 0)));

    // Starts with element 2 of the second tree row already muted, so "Mute All" has to complete a
    // partly muted set as well as fill an empty one.
    widget.muteAllButton()->click();
    EXPECT_EQ(muted(0), (QSet<int>{0, 1, 2, 3}));
    EXPECT_EQ(muted(2), (QSet<int>{0, 1, 2, 3, 4, 5}));
    widget.unmuteAllButton()->click();
    EXPECT_EQ(muted(0), QSet<int>());
    EXPECT_EQ(muted(2), QSet<int>());
}

TEST_F(ElementMutingTest, ChangesMadeElsewhereMoveTheSelectionOnly)
{
    // Watches component 2, which this test does not change: a count of 0 shows that moving the
    // selection wrote nothing to it. Component 0 is checked by its set at the end.
    QSignalSpy writes(system->component(2), &Tebil::AbstractPersistentObject::somethingChanged);
    system->component(0)->setValue(QStringLiteral("calc.muted_elements"), QVariant::fromValue(QSet<int>{1, 3}));
    // Drops what was recorded up to here, so that the count covers the reaction to the signal
    // below.
    writes.clear();
    Q_EMIT system->somethingChangedOnComponent(QStringLiteral("calc.muted_elements"), 0);
    QItemSelectionModel *selection = widget.tree()->selectionModel();
    EXPECT_TRUE(selection->isSelected(element(0, 1)));
    EXPECT_TRUE(selection->isSelected(element(0, 3)));
    EXPECT_FALSE(selection->isSelected(element(0, 0)));
    EXPECT_EQ(writes.count(), 0) << "nothing is written back";
    EXPECT_EQ(muted(0), (QSet<int>{1, 3}));
}

} // namespace
