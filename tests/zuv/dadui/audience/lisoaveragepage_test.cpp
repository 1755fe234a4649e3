/*
 * Checks the page that edits an averaging group: which objects become members, with which weights,
 * and how the table and the pie plot follow. A page is given its group with setAverage(); its
 * buttons and its member model then change the group, whose member list is the state the tests
 * read back. Objects added later to the scenario also change which buttons can be used.
 */
#include "listenerobjectsfixture.h"

#include "zuv/dadui/audience/listeneraveragemembermodel.h"
#include "zuv/dadui/audience/lisoaveragepage.h"

#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/plots/pieplot.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listeneraverage.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using Zuv::Dad::ListenerAverageMemberModel;
using Zuv::Dad::LisoAveragePage;

namespace {

class AveragePageTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    // Creates a rectangle with a surface of depth times width, which makes the weights by area
    // easy to predict.
    Tebil::ListenerAreaObject *area(double depth, double width)
    {
        auto *object = added<Tebil::ListenerAreaObject>(Tebil::ListenerObject::RectangleArea);
        object->setValue(QStringLiteral("rect.pos_x"), depth);
        object->setValue(QStringLiteral("rect.pos_y"), width);
        return object;
    }
    // Returns the weights in member order, so they can be compared with memberObjects() entry by
    // entry.
    QList<double> weights(Tebil::ListenerAverage *group)
    {
        QList<double> result;
        for (const auto &member : group->members())
            result << member.second;
        return result;
    }
    QList<Tebil::ListenerObject *> memberObjects(Tebil::ListenerAverage *group)
    {
        QList<Tebil::ListenerObject *> result;
        for (const auto &member : group->members())
            result << member.first;
        return result;
    }
};

TEST_F(AveragePageTest, PresetWeightingsReplaceTheMembersByAreaOrEqually)
{
    Tebil::ListenerAreaObject *a = area(10.0, 10.0);
    Tebil::ListenerAreaObject *b = area(10.0, 20.0);
    Tebil::ListenerAreaObject *c = area(10.0, 70.0);
    ASSERT_NEAR(a->surfaceArea(), 100.0, 1e-6);
    auto *group = added<Tebil::ListenerAverage>(Tebil::ListenerObject::Average);
    ASSERT_TRUE(group);
    LisoAveragePage page;
    page.setAverage(group);
    EXPECT_TRUE(page.allAreasButton()->isEnabled());
    // The scenario has no position yet, so there is nothing this preset could put into the group.
    EXPECT_FALSE(page.allPosButton()->isEnabled());

    page.allAreasButton()->click();
    EXPECT_EQ(memberObjects(group), (QList<Tebil::ListenerObject *>{a, b, c}));
    const QList<double> byArea = weights(group);
    ASSERT_EQ(byArea.size(), 3);
    // The areas of 100, 200 and 700 square metres add up to 1000, and a member's weight is its
    // share of that sum: 0.10, 0.20 and 0.70.
    EXPECT_NEAR(byArea.at(0), 0.10, 1e-9);
    EXPECT_NEAR(byArea.at(1), 0.20, 1e-9);
    EXPECT_NEAR(byArea.at(2), 0.70, 1e-9);
    EXPECT_EQ(page.piePlot()->values(), byArea);
    // Column 1 is the weight, shown with two decimals.
    EXPECT_EQ(page.membersTable()->model()->index(2, 1).data().toString(), QStringLiteral("0.70"));

    QList<Tebil::ListenerObject *> positions;
    for (int i = 0; i < 5; ++i)
        positions << added(Tebil::ListenerObject::Position);
    EXPECT_TRUE(page.allPosButton()->isEnabled());
    page.allPosButton()->click();
    // The preset replaces the members: the three areas are gone and the five positions share the
    // weight equally, 1 / 5 = 0.20.
    EXPECT_EQ(memberObjects(group), positions);
    for (const double w : weights(group))
        EXPECT_NEAR(w, 0.20, 1e-9);
    EXPECT_EQ(page.piePlot()->values().size(), 5);
}

TEST_F(AveragePageTest, CandidatesAreTheOtherPositionsAndAreasAndAddTakesTheFirstAtFullWeight)
{
    Tebil::ListenerObject *p1 = added(Tebil::ListenerObject::Position);
    auto *group = added<Tebil::ListenerAverage>(Tebil::ListenerObject::Average);
    auto *other = added<Tebil::ListenerAverage>(Tebil::ListenerObject::Average);
    Tebil::ListenerAreaObject *a = area(5.0, 5.0);
    ASSERT_TRUE(p1 && group && other && a);
    LisoAveragePage page;
    page.setAverage(group);
    ListenerAverageMemberModel *members = page.memberModel();
    // Of the four objects, the position and the area are offered. The group itself and the other
    // group are left out, so averages are not nested.
    EXPECT_EQ(members->selectionModel()->rowCount(), 2);
    EXPECT_EQ(members->selectionModel()->columnCount(), 1);
    ASSERT_TRUE(page.addButton()->isEnabled());

    page.addButton()->click();
    EXPECT_EQ(memberObjects(group), QList<Tebil::ListenerObject *>{p1});
    EXPECT_EQ(weights(group), QList<double>{1.0});
    EXPECT_EQ(members->rowCount(), 1);
    // The only member cannot be removed from the table.
    EXPECT_EQ(members->flags(members->index(0, 2)), Qt::NoItemFlags);
    // A member is no longer offered, which leaves the area as the one candidate.
    EXPECT_EQ(members->selectionModel()->rowCount(), 1);

    // Row and count are not taken literally: the call appends the next candidate, one member,
    // although it asks for three at row 7.
    members->insertRows(7, 3);
    EXPECT_EQ(memberObjects(group), (QList<Tebil::ListenerObject *>{p1, a}));
    // With both candidates in the group there is nothing left to add.
    EXPECT_FALSE(page.addButton()->isEnabled());
    EXPECT_EQ(members->flags(members->index(0, 2)), Qt::ItemIsEnabled | Qt::ItemIsEditable);

    // Weight cell: 0 .. 1 in steps the delegate derives from 0.01; remove cell is a button.
    const QModelIndex weight = members->index(1, 1);
    EXPECT_EQ(weight.data(Tebik::CellKind).toString(), QStringLiteral("scalar"));
    EXPECT_EQ(weight.data(Tebik::Minimum).toDouble(), 0.0);
    EXPECT_EQ(weight.data(Tebik::Maximum).toDouble(), 1.0);
    EXPECT_EQ(weight.data(Tebik::Resolution).toDouble(), 0.01);
    EXPECT_EQ(members->index(1, 2).data(Tebik::CellKind).toString(), QStringLiteral("button"));
    EXPECT_EQ(members->index(1, 0).data(Tebik::CellKind).toString(), QStringLiteral("listmodel"));
    EXPECT_TRUE(members->setData(weight, 0.25));
    // The weights are stored as entered and not scaled to a sum of 1; here they add up to 1.25,
    // and the pie plot gets the same raw values.
    EXPECT_EQ(weights(group), (QList<double>{1.0, 0.25}));
    EXPECT_EQ(page.piePlot()->values(), (QList<double>{1.0, 0.25}));

    // An id that names nothing is refused; a real one replaces the member and keeps its weight.
    EXPECT_FALSE(members->setData(members->index(0, 0), 99999));
    Tebil::ListenerObject *p2 = added(Tebil::ListenerObject::Position);
    // The new position is a candidate again, so the button comes back without the page being bound
    // anew.
    EXPECT_TRUE(page.addButton()->isEnabled());
    // Column 0 takes an object id, not a row in the candidate list.
    EXPECT_TRUE(members->setData(members->index(0, 0), p2->id()));
    EXPECT_EQ(memberObjects(group), (QList<Tebil::ListenerObject *>{p2, a}));
    EXPECT_EQ(weights(group), (QList<double>{1.0, 0.25}));

    // The remove cell removes its member.
    EXPECT_TRUE(members->setData(members->index(0, 2), QVariant()));
    EXPECT_EQ(memberObjects(group), QList<Tebil::ListenerObject *>{a});

    // A position is not an averaging group, so the model lets go of the old group and has no rows.
    page.setAverage(p1);
    EXPECT_EQ(members->rowCount(), 0);
    EXPECT_TRUE(page.piePlot()->values().isEmpty() || members->average() == nullptr);
}

} // namespace
