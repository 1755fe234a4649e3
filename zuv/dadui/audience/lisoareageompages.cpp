/*
 * Builds the forms that edit an audience area's dimensions as rows of labelled spin boxes, one
 * page class per family of shapes. The base class places boxes and headings in a three-column grid
 * and hands boxes to a connector under a column name. Each derived constructor creates its boxes,
 * closes the grid with a stretching row, sets the tab order and then binds the boxes. A finished
 * page shows real values only after setObject has given the connector an object. No page
 * calculates a derived value itself: the calc columns are bound like any other.
 */
#include "zuv/dadui/audience/lisoareageompages.h"

#include "tebil/dbui/widgetmodelconnector.h"

#include "tebik/widgets/style/uiscale.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

namespace Zuv::Dad {

namespace {

const char *const kGeomDimensionsHeading =
    "<html><head/><body><p><span style=\" font-size:large; font-weight:600;\">Dimensions</span></p></body></html>";

} // namespace

// The grid becomes the page's layout because the page is its parent, and the connector is a child
// too, so both are deleted with the page. Three columns of equal stretch share spare width evenly,
// even where a row fills only one or two of them.
LisoAreaGeomPage::LisoAreaGeomPage(const char *formName, const QSize &designSize, QWidget *parent)
    : QWidget(parent)
    , mGrid(new QGridLayout(this))
    , mConnector(new WidgetModelConnector(this))
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(tr("Form"));
    resize(designSize);
    mGrid->setContentsMargins(0, 0, 0, 0);
    for (int column = 0; column < 3; ++column)
        mGrid->setColumnStretch(column, 1);
}

// The connector has to hold the object before it refreshes the widgets; with null there is nothing
// to read, so the refresh is left out.
void LisoAreaGeomPage::setObject(Tebil::AbstractPersistentObject *object)
{
    mConnector->setObject(object);
    if (object)
        mConnector->updateWidgets();
}

QDoubleSpinBox *LisoAreaGeomPage::addBox(int row, int column, const QString &label, const QString &labelTip,
                                         const char *boxName, const QString &boxTip, double minimum,
                                         double maximum, const QString &suffix)
{
    // The cell is created without a parent and is taken over by the grid in addLayout, while the
    // label and the box belong to the page from the start.
    auto *cell = new QHBoxLayout;
    cell->setSpacing(3);
    auto *text = new QLabel(label, this);
    text->setToolTip(labelTip);
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(boxName));
    box->setToolTip(boxTip);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    // Decimals, range and suffix have to be set before the width is fixed below, because the size
    // hint is worked out from the texts of the two limits with the suffix. A suffix set later
    // could be cut off.
    box->setRange(minimum, maximum);
    box->setSuffix(suffix);
    // 75 px is the design width; a box whose widest value with its suffix needs more (the
    // fonts of some platforms) is widened so the number is never cut.
    box->setFixedWidth(qMax(Tebik::UiScale::px(75), box->sizeHint().width()));
    text->setBuddy(box);
    cell->addWidget(text);
    cell->addWidget(box);
    mGrid->addLayout(cell, row, column);
    return box;
}

// A heading starts in column 0. With a span of 1 its width counts for that column alone; a larger
// span spreads it over the columns beside it.
QLabel *LisoAreaGeomPage::addHeading(int row, const QString &text, int columnSpan)
{
    auto *heading = new QLabel(text, this);
    heading->setProperty("ziz4_style", QStringLiteral("heading"));
    mGrid->addWidget(heading, row, 0, 1, columnSpan);
    return heading;
}

// Call this last, with a row that no box uses: the rectangle page fills rows up to 8 and passes 9.
// The other rows keep a stretch of 0, so spare height goes to this one and the boxes stay together
// at the top.
void LisoAreaGeomPage::finishGrid(int lastRow)
{
    // Room below the rows only where the page is given more than they need: the page asks for its rows
    // alone, and what follows it in the editor lies right below them.
    mGrid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), lastRow, 0);
    mGrid->setRowStretch(lastRow, 1);
}

// The connector is private to the base class, so this is the way for a derived page to tie a box
// to a column.
void LisoAreaGeomPage::bind(const QString &column, QDoubleSpinBox *box)
{
    mConnector->bindDoubleSpinBox(column, box);
}

LisoAreaGeomPageRect::LisoAreaGeomPageRect(QWidget *parent)
    : LisoAreaGeomPage("Zuv__Dad__LisoAreaGeomPageRect", QSize(518, 259), parent)
{
    const QString lengthTip = tr("length as seen from above");
    const QString heightTip = tr("difference between highest and lowest point");
    const QString totalTip = tr("total length, including ascent");
    const QString metres = tr(" m");
    addHeading(1, QString::fromLatin1(kGeomDimensionsHeading));
    // Lengths start at 0.01, the smallest step that two decimals can show, so they cannot be set
    // to zero, while the height may be 0 for a flat area. The total may reach 9000 because it
    // includes the ascent: even 5000 of length plus 1000 of height stays below that.
    auto *length = addBox(2, 0, tr("l<sub>prj</sub> = "), lengthTip, "lengthBox", lengthTip, 0.01, 5000, metres);
    auto *width = addBox(2, 1, tr("w = "), tr("width"), "widthBox", tr("width"), 0.01, 5000, metres);
    auto *height = addBox(2, 2, tr("Δz = "), heightTip, "heightBox", heightTip, 0, 1000, metres);
    auto *total = addBox(3, 0, tr("l<sub>tot</sub> = "), totalTip, "totalLengthBox", totalTip, 0.01, 9000, metres);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    mGrid->addWidget(line, 4, 0, 1, 3);
    addHeading(5, tr("<h3>Front Left</h3>"));
    auto *front = addBox(6, 0, tr("x = "), QString(), "frontBox", QString(), -20000, 20000, metres);
    auto *left = addBox(6, 1, tr("y = "), QString(), "leftBox", QString(), -20000, 20000, metres);
    addHeading(7, tr("<h3>Back Right</h3>"));
    auto *right = addBox(8, 0, tr("x = "), QString(), "rightBox", QString(), -20000, 20000, metres);
    auto *back = addBox(8, 1, tr("y = "), QString(), "backBox", QString(), -20000, 20000, metres);
    finishGrid(9);
    // Without keyboard tracking a box reports a typed value only on Enter, on losing focus or on a
    // step. Typing 12.5 then gives one change instead of passing through 1 and 12. These five are
    // the boxes bound to calc columns below.
    for (QDoubleSpinBox *box : {total, front, left, right, back})
        box->setKeyboardTracking(false);
    // Each call puts the second box right after the first, so the calls have to follow the chain
    // from its start to its end.
    setTabOrder(length, width);
    setTabOrder(width, height);
    setTabOrder(height, total);
    setTabOrder(total, front);
    setTabOrder(front, left);
    setTabOrder(left, right);
    setTabOrder(right, back);

    bind(QStringLiteral("rect.pos_x"), length);
    bind(QStringLiteral("rect.pos_y"), width);
    bind(QStringLiteral("rect.pos_z"), height);
    bind(QStringLiteral("calc.l_total"), total);
    // Corner boxes are paired with columns by the axis in their label, not by their variable name:
    // front is labelled x and goes to fl_x, left is labelled y and goes to fl_y.
    bind(QStringLiteral("calc.fl_y"), left);
    bind(QStringLiteral("calc.fl_x"), front);
    bind(QStringLiteral("calc.br_x"), right);
    bind(QStringLiteral("calc.br_y"), back);
}

LisoAreaGeomPageTrapez::LisoAreaGeomPageTrapez(QWidget *parent)
    : LisoAreaGeomPage("Zuv__Dad__LisoAreaGeomPageTrapez", QSize(507, 184), parent)
{
    const QString lengthTip = tr("length as seen from above");
    const QString heightTip = tr("difference between highest and lowest point");
    const QString totalTip = tr("total length, including ascent");
    const QString metres = tr(" m");
    addHeading(1, QString::fromLatin1(kGeomDimensionsHeading), 3);
    auto *length = addBox(2, 0, tr("l<sub>prj</sub> = "), lengthTip, "lengthBox", lengthTip, 0.01, 5000, metres);
    auto *w1 = addBox(2, 1, tr("w<sub>1</sub> = "), tr("width"), "w1Box", tr("width"), 0.01, 5000, metres);
    auto *w2 = addBox(2, 2, tr("w<sub>2</sub> = "), tr("width"), "w2Box", tr("width"), 0.01, 5000, metres);
    auto *total = addBox(3, 0, tr("l<sub>tot</sub> = "), totalTip, "totalLengthBox", totalTip, 0.01, 9000, metres);
    auto *height = addBox(3, 1, tr("Δz = "), heightTip, "heightBox", heightTip, 0, 1000, metres);
    finishGrid(4);
    total->setKeyboardTracking(false);
    setTabOrder(length, w1);
    setTabOrder(w1, w2);
    setTabOrder(w2, total);
    setTabOrder(total, height);

    // The two widths are the y values of two column groups, geom and geom2. Length and height
    // exist once and come from geom.
    bind(QStringLiteral("geom.pos_x"), length);
    bind(QStringLiteral("geom.pos_y"), w1);
    bind(QStringLiteral("geom2.pos_y"), w2);
    bind(QStringLiteral("geom.pos_z"), height);
    bind(QStringLiteral("calc.l_total"), total);
}

namespace {

// Turns a box from addBox into one for whole degrees. With wrapping, a step up from 360 continues
// at 0 and a step down from 0 at 360. The width was fixed while the box still had two decimals, so
// the shorter whole numbers fit.
void makeGeomAngleBox(QDoubleSpinBox *box)
{
    box->setSingleStep(1.0);
    box->setDecimals(0);
    box->setWrapping(true);
}

} // namespace

LisoAreaGeomPageSector::LisoAreaGeomPageSector(QWidget *parent)
    : LisoAreaGeomPage("Zuv__Dad__LisoAreaGeomPageSector", QSize(449, 176), parent)
{
    const QString heightTip = tr("difference between highest and lowest point");
    const QString metres = tr(" m");
    addHeading(0, tr("<h3>Sector Shape</h3>"));
    auto *radius = addBox(1, 0, tr("r<sub>prj</sub> = "), tr("length as seen from above"), "radiusBox",
                          tr("radius as seen from above"), 0.01, 5000, metres);
    auto *theta = addBox(1, 1, tr("θ = "), tr("width"), "thetaBox", tr("central angle"), 0, 360, tr("°"));
    makeGeomAngleBox(theta);
    auto *height = addBox(1, 2, tr("Δz = "), heightTip, "heightBox", heightTip, 0, 1000, metres);
    auto *total = addBox(2, 0, tr("l<sub>tot</sub> = "), tr("total length from centre to arc"), "totalLengthBox",
                         tr("total length, including ascent"), 0.01, 9000, metres);
    total->setKeyboardTracking(false);
    finishGrid(3);
    setTabOrder(radius, theta);
    setTabOrder(theta, height);
    setTabOrder(height, total);

    // The geom columns change their meaning with the shape: here pos_x is the radius and pos_y an
    // angle in degrees, where the trapezium page has a length and a width in metres.
    bind(QStringLiteral("geom.pos_x"), radius);
    bind(QStringLiteral("geom.pos_y"), theta);
    bind(QStringLiteral("geom.pos_z"), height);
    bind(QStringLiteral("calc.l_total"), total);
}

LisoAreaGeomPageAnnularSector::LisoAreaGeomPageAnnularSector(QWidget *parent)
    : LisoAreaGeomPage("Zuv__Dad__LisoAreaGeomPageAnnularSector", QSize(509, 176), parent)
{
    const QString heightTip = tr("difference between highest and lowest point");
    const QString metres = tr(" m");
    addHeading(0, tr("<h3>Sector Shape</h3>"));
    auto *theta = addBox(1, 1, tr("θ = "), tr("width"), "thetaBox", tr("central angle"), 0, 360, tr("°"));
    makeGeomAngleBox(theta);
    auto *height = addBox(1, 2, tr("Δz = "), heightTip, "heightBox", heightTip, 0, 1000, metres);
    auto *inner = addBox(2, 0, tr("r<sub>in</sub> = "), tr("inner radius as seen from above"), "innerRadiusBox",
                         tr("inner radius (as seen from above)"), 0, 5000, metres);
    auto *outer = addBox(2, 1, tr("r<sub>out</sub> = "), tr("outer radius as seen from above"), "outerRadiusBox",
                         tr("outer radius (as seen from above)"), 0, 5000, metres);
    auto *total = addBox(2, 2, tr("l<sub>tot</sub> = "), tr("total length from centre to arc"), "totalLengthBox",
                         tr("total distance from inner to outer ring"), 0, 9000, metres);
    finishGrid(3);
    setTabOrder(theta, height);
    setTabOrder(height, inner);
    setTabOrder(inner, outer);
    setTabOrder(outer, total);

    // Both radii are x values, the inner one in geom and the outer one in geom2, while the angle
    // and the height come from geom alone.
    bind(QStringLiteral("geom.pos_x"), inner);
    bind(QStringLiteral("geom2.pos_x"), outer);
    bind(QStringLiteral("geom.pos_y"), theta);
    bind(QStringLiteral("geom.pos_z"), height);
    bind(QStringLiteral("calc.l_total"), total);

    // The object keeps r_in below r_out; the boxes mirror that so a drag cannot cross.
    connect(inner, qOverload<double>(&QDoubleSpinBox::valueChanged), outer,
            [outer](double rIn) { outer->setMinimum(rIn + 0.01); });
    connect(outer, qOverload<double>(&QDoubleSpinBox::valueChanged), inner,
            [inner](double rOut) { inner->setMaximum(qMax(0.0, rOut - 0.01)); });
}

} // namespace Zuv::Dad
