/*
 * Checks the geometry forms for audience areas by setting their spin boxes and reading the columns
 * of the bound object, and the other way round. A page is bound with setObject(); from then on an
 * edit writes the object's columns, and the values derived from them flow back into the page's
 * other boxes. The cases cover the limits that keep a length positive, the corner formulas of a
 * rotated rectangle, the coupled radii of a ring sector and a page that has been released from its
 * object.
 */
#include "listenerobjectsfixture.h"

#include "zuv/dadui/audience/lisoareageompages.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebik/widgets/style/uiscale.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QtMath>

#include <gtest/gtest.h>
#include <memory>

using Zuv::Dad::LisoAreaGeomPage;
using Zuv::Dad::LisoAreaGeomPageAnnularSector;
using Zuv::Dad::LisoAreaGeomPageRect;
using Zuv::Dad::LisoAreaGeomPageSector;
using Zuv::Dad::LisoAreaGeomPageTrapez;

namespace {

class AreaGeomPageTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    Tebil::ListenerAreaObject *area(int type) { return added<Tebil::ListenerAreaObject>(type); }
    // Finds a box by its object name at any depth below the page. The names are therefore part of
    // what these tests rely on: renaming a box in a form makes the lookup return null.
    static QDoubleSpinBox *box(QWidget *page, const char *name)
    {
        auto *found = page->findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static double num(Tebil::ListenerAreaObject *object, const char *column)
    {
        return object->value(QString::fromLatin1(column)).toDouble();
    }
};

// Names the columns and the box that hold length and height for one kind of area, since the
// rectangle uses other columns than the rest and the sector calls its length a radius.
struct LengthCase
{
    int type;
    const char *lengthColumn;
    const char *lengthBox;
    const char *heightColumn;
};

TEST_F(AreaGeomPageTest, TotalLengthBelowTheAscentGivesTheSmallestLengthAndShowsTheRecomputedTotal)
{
    const LengthCase cases[] = {
        {Tebil::ListenerObject::RectangleArea, "rect.pos_x", "lengthBox", "rect.pos_z"},
        {Tebil::ListenerObject::TrapeziumArea, "geom.pos_x", "lengthBox", "geom.pos_z"},
        {Tebil::ListenerObject::RightTrapeziumArea, "geom.pos_x", "lengthBox", "geom.pos_z"},
        {Tebil::ListenerObject::SectorArea, "geom.pos_x", "radiusBox", "geom.pos_z"},
    };
    for (const LengthCase &c : cases) {
        SCOPED_TRACE(c.type);
        Tebil::ListenerAreaObject *object = area(c.type);
        ASSERT_TRUE(object);
        std::unique_ptr<LisoAreaGeomPage> page;
        if (c.type == Tebil::ListenerObject::RectangleArea)
            page.reset(new LisoAreaGeomPageRect);
        else if (c.type == Tebil::ListenerObject::SectorArea)
            page.reset(new LisoAreaGeomPageSector);
        else
            page.reset(new LisoAreaGeomPageTrapez);
        // Binding comes first, because an unbound page writes its edits nowhere.
        page->setObject(object);
        QDoubleSpinBox *height = box(page.get(), "heightBox");
        height->setValue(5.0);
        EXPECT_DOUBLE_EQ(num(object, c.heightColumn), 5.0);
        box(page.get(), c.lengthBox)->setValue(12.0);
        // The total length is the slope over length and height: the square root of 12² + 5² is 13.
        // The tolerance is half of the last of two decimals.
        EXPECT_NEAR(box(page.get(), "totalLengthBox")->value(), 13.0, 0.005);

        // A slope of 3 m cannot climb 5 m, so no real length fits. The length falls to its
        // smallest value of 0.01 m, the height is kept, and the total is shown again from these
        // two, about 5.00 and not the 3 that was entered.
        box(page.get(), "totalLengthBox")->setValue(3.0);
        EXPECT_NEAR(num(object, c.lengthColumn), 0.01, 1e-9);
        EXPECT_DOUBLE_EQ(num(object, c.heightColumn), 5.0);
        EXPECT_DOUBLE_EQ(box(page.get(), c.lengthBox)->value(), 0.01);
        EXPECT_NEAR(box(page.get(), "totalLengthBox")->value(), std::sqrt(25.0 + 0.0001), 0.005);
    }
}

TEST_F(AreaGeomPageTest, RectangleCornersFollowTheCornerFormulasAndAreLimited)
{
    Tebil::ListenerAreaObject *object = area(Tebil::ListenerObject::RectangleArea);
    ASSERT_TRUE(object);
    object->setValue(QStringLiteral("pos_x"), 2.0);
    object->setValue(QStringLiteral("pos_y"), 1.0);
    object->setValue(QStringLiteral("dir_phi"), 30.0);
    LisoAreaGeomPageRect page;
    page.setObject(object);
    box(&page, "lengthBox")->setValue(20.0);
    box(&page, "widthBox")->setValue(10.0);
    const double phi = qDegreesToRadians(30.0);
    // The position is the middle of the front edge, so both corners lie half the width, 5 m, to
    // either side of the axis, and the back one also 20 m along it. At 30° this gives about (4.50,
    // -3.33) for front left and (16.82, 15.33) for back right.
    const double flX = 2.0 + 5.0 * std::sin(phi), flY = 1.0 - 5.0 * std::cos(phi);
    const double brX = 2.0 + 20.0 * std::cos(phi) - 5.0 * std::sin(phi);
    const double brY = 1.0 + 20.0 * std::sin(phi) + 5.0 * std::cos(phi);
    EXPECT_NEAR(box(&page, "frontBox")->value(), flX, 0.005);
    EXPECT_NEAR(box(&page, "leftBox")->value(), flY, 0.005);
    EXPECT_NEAR(box(&page, "rightBox")->value(), brX, 0.005);
    EXPECT_NEAR(box(&page, "backBox")->value(), brY, 0.005);

    // Moving the back-right corner keeps the front-left one and φ.
    box(&page, "rightBox")->setValue(brX + std::cos(phi) * 4.0);
    // The position column is the middle of the front edge, so it may have to move to hold this
    // corner in place. The tolerance is wider here because the corners entered were rounded to the
    // box's decimals.
    EXPECT_NEAR(num(object, "calc.fl_x"), flX, 0.01);
    EXPECT_NEAR(num(object, "calc.fl_y"), flY, 0.01);
    EXPECT_NEAR(num(object, "dir_phi"), 30.0, 1e-9);
    EXPECT_NEAR(box(&page, "frontBox")->value(), flX, 0.01);

    // Front-left x dragged far past the back edge: the length stops at 0.01 m.
    box(&page, "frontBox")->setValue(flX + 500.0);
    EXPECT_NEAR(num(object, "rect.pos_x"), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(box(&page, "lengthBox")->value(), 0.01);
}

TEST_F(AreaGeomPageTest, AnnularRadiiCoupleTheirLimitsAndAngleWraps)
{
    Tebil::ListenerAreaObject *object = area(Tebil::ListenerObject::AnnularSectorArea);
    ASSERT_TRUE(object);
    LisoAreaGeomPageAnnularSector page;
    page.setObject(object);
    QDoubleSpinBox *inner = box(&page, "innerRadiusBox");
    QDoubleSpinBox *outer = box(&page, "outerRadiusBox");
    // The outer radius is raised first, since the inner one may not exceed the outer less 0.01.
    outer->setValue(30.0);
    inner->setValue(12.0);
    EXPECT_DOUBLE_EQ(num(object, "geom.pos_x"), 12.0);
    EXPECT_DOUBLE_EQ(num(object, "geom2.pos_x"), 30.0);
    // Each radius bounds the other with a gap of 0.01: with 12 inside and 30 outside, the outer
    // box starts at 12.01 and the inner one ends at 29.99.
    EXPECT_DOUBLE_EQ(outer->minimum(), 12.01);
    EXPECT_DOUBLE_EQ(inner->maximum(), 29.99);
    box(&page, "heightBox")->setValue(0.0);
    EXPECT_NEAR(box(&page, "totalLengthBox")->value(), 18.0, 0.005);

    // A total length sets r_out from r_in.
    box(&page, "heightBox")->setValue(6.0);
    box(&page, "totalLengthBox")->setValue(10.0);
    // With a height of 6 and a slope of 10, the flat depth is the square root of 100 - 36, which
    // is 8. Added to the inner radius of 12, this gives 20.
    EXPECT_NEAR(num(object, "geom2.pos_x"), 20.0, 1e-6);
    EXPECT_DOUBLE_EQ(outer->value(), 20.0);

    inner->setValue(0.0);
    outer->setValue(0.005);
    // At the smallest outer radius the inner maximum stops at zero and does not turn negative.
    EXPECT_DOUBLE_EQ(inner->maximum(), 0.0);

    QDoubleSpinBox *theta = box(&page, "thetaBox");
    theta->setValue(360.0);
    // 360 is the top of the range, and a step beyond it wraps to 0, which is also written to the
    // column.
    theta->stepUp();
    EXPECT_DOUBLE_EQ(theta->value(), 0.0);
    EXPECT_DOUBLE_EQ(num(object, "geom.pos_y"), 0.0);
}

TEST_F(AreaGeomPageTest, FormsCarryTheirHeadingsRangesAndNamedBoxes)
{
    LisoAreaGeomPageRect rect;
    LisoAreaGeomPageTrapez trapez;
    LisoAreaGeomPageSector sector;
    QStringList headings;
    // Headings are told from plain labels by a dynamic property. Their texts are compared with
    // their markup, because the label holds the rich text as it is.
    for (QLabel *label : rect.findChildren<QLabel *>())
        if (label->property("ziz4_style").toString() == QLatin1String("heading"))
            headings << label->text();
    EXPECT_TRUE(headings.contains(QStringLiteral(
        "<html><head/><body><p><span style=\" font-size:large; font-weight:600;\">Dimensions</span></p></body></html>")));
    EXPECT_TRUE(headings.contains(QStringLiteral("<h3>Back Right</h3>")));
    EXPECT_EQ(rect.objectName(), QStringLiteral("Zuv__Dad__LisoAreaGeomPageRect"));
    // Without keyboard tracking a corner box reports its value when editing ends, so half-typed
    // coordinates do not reshape the area. The length box reports while typing.
    EXPECT_FALSE(box(&rect, "frontBox")->keyboardTracking());
    EXPECT_TRUE(box(&rect, "lengthBox")->keyboardTracking());
    EXPECT_EQ(box(&rect, "backBox")->minimum(), -20000.0);
    EXPECT_EQ(box(&trapez, "w2Box")->maximum(), 5000.0);
    EXPECT_EQ(box(&sector, "thetaBox")->decimals(), 0);
    EXPECT_EQ(box(&sector, "thetaBox")->suffix(), QStringLiteral("°"));
    // The width has two lower bounds: 75 logical pixels at the current scale, and what the box
    // itself needs for its content.
    EXPECT_GE(box(&sector, "radiusBox")->width(), Tebik::UiScale::px(75));
    EXPECT_GE(box(&sector, "radiusBox")->width(), box(&sector, "radiusBox")->sizeHint().width());
}

TEST_F(AreaGeomPageTest, DetachedPageKeepsItsValuesAndWritesNothing)
{
    Tebil::ListenerAreaObject *object = area(Tebil::ListenerObject::SectorArea);
    ASSERT_TRUE(object);
    LisoAreaGeomPageSector page;
    page.setObject(object);
    box(&page, "radiusBox")->setValue(25.0);
    // Releasing the object leaves the last values in the boxes; the edit to 40 below then has no
    // target, and the column keeps 25.
    page.setObject(nullptr);
    EXPECT_DOUBLE_EQ(box(&page, "radiusBox")->value(), 25.0);
    box(&page, "radiusBox")->setValue(40.0);
    EXPECT_DOUBLE_EQ(num(object, "geom.pos_x"), 25.0);
}

} // namespace
