#pragma once
// A plot on the first page of a tab widget, whose tab bar lies beside it,
// with the pointer moved over the window as the window system moves it: the
// widgets get their enter and leave events as on a screen. On the page the
// plot lies in a splitter beside a neighbour, hidden until a test shows it
// (as a tab of the array designer shows the rigging plot beside the plan
// view). What a plot's canvas shows, the widgets over it included, and what
// its readout (the picker's tracker text) covers are read back.

#include "postedevents.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <qwt_picker.h>
#include <qwt_plot.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_widget_overlay.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>

namespace ZuvTest {

//! The ways the pointer, or the view, goes away from where it was on a canvas.
enum class Away { ToEmptyCanvas, OntoTheAxis, OntoTheStrip, OutOfTheView, AnotherTab, WindowHidden };

inline const Away kWaysAway[] = {Away::ToEmptyCanvas, Away::OntoTheAxis, Away::OntoTheStrip,
                                 Away::OutOfTheView, Away::AnotherTab, Away::WindowHidden};

inline const char *nameOf(Away away)
{
    const char *const names[] = {"ToEmptyCanvas", "OntoTheAxis", "OntoTheStrip",
                                 "OutOfTheView",  "AnotherTab",  "WindowHidden"};
    return names[int(away)];
}

inline void PrintTo(Away away, std::ostream *out)
{
    *out << nameOf(away);
}

//! The first shown control laid over the plot's canvas; null for none.
inline QWidget *stripOf(const QwtPlot *plot)
{
    for (QWidget *control : plot->canvas()->findChildren<Tebik::PlotControl *>(QString(), Qt::FindDirectChildrenOnly))
        if (control->isVisible())
            return control;
    return nullptr;
}

//! The picker on the plot's canvas that shows a readout; null for none.
inline QwtPicker *readoutPickerOf(const QwtPlot *plot)
{
    for (QwtPicker *picker : plot->canvas()->findChildren<QwtPicker *>(QString(), Qt::FindDirectChildrenOnly))
        if (picker->isEnabled() && picker->trackerMode() != QwtPicker::AlwaysOff)
            return picker;
    return nullptr;
}

//! Where the picker draws its readout now, in canvas pixels; null where it draws none.
inline QRect readoutRect(const QwtPicker *picker)
{
    return picker->trackerRect(picker->trackerFont());
}

//! Where the readout's overlay draws it, in the font the overlay has; null where no readout is shown.
inline QRect drawnReadoutRect(const QwtPlot *plot)
{
    const QwtPicker *picker = readoutPickerOf(plot);
    if (!picker)
        return QRect();
    for (QWidget *child : plot->canvas()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<QwtWidgetOverlay *>(child) && child->isVisible())
            return picker->trackerRect(child->font());
    return QRect();
}

//! Whether all of the rectangle lies in the region (QRegion::contains() tells only whether they overlap).
inline bool showsWhole(const QRegion &shown, const QRect &rect)
{
    return (QRegion(rect) - shown).isEmpty();
}

//! What the shown overlays over the canvas (the readout's, a rubber band's) let through; empty for none.
inline QRegion overlaysShownOn(const QwtPlot *plot)
{
    QRegion shown;
    for (QWidget *child : plot->canvas()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<QwtWidgetOverlay *>(child) && child->isVisible())
            shown += child->mask().isEmpty() ? QRegion(child->geometry()) : child->mask().translated(child->pos());
    return shown;
}

/*!
 * While it lives no move or crossing of the pointer reaches the program, as
 * while a window manager holds the pointer to drag a window's frame: the
 * pointer goes where it is moved all the same.
 */
class PointerHeld : public QObject
{
public:
    PointerHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~PointerHeld() override { QCoreApplication::instance()->removeEventFilter(this); }
    PointerHeld(const PointerHeld &) = delete;
    PointerHeld &operator=(const PointerHeld &) = delete;

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
            return true;
        default:
            return false;
        }
    }
};

class PointerRig
{
public:
    PointerRig()
    {
        tabs.addTab(new QLabel(QStringLiteral("Elsewhere")), QStringLiteral("Other"));
        row->addWidget(neighbour);
        row->setChildrenCollapsible(false);
        neighbour->hide();
    }
    ~PointerRig()
    {
        // The test owns the page, not the tab widget.
        if (page)
            page->setParent(nullptr);
        if (!row->parent())
            delete row;
    }
    PointerRig(const PointerRig &) = delete;
    PointerRig &operator=(const PointerRig &) = delete;

    //! The widget on the first page, the window shown and exposed.
    bool show(QWidget *widget, const QSize &size = QSize(700, 620))
    {
        page = widget;
        row->addWidget(widget);
        tabs.insertTab(0, row, QStringLiteral("View"));
        tabs.setCurrentIndex(0);
        tabs.resize(size);
        tabs.show();
        return QTest::qWaitForWindowExposed(&tabs);
    }

    //! The pointer to a place of the window; where the cursor is said to be follows, as on a screen.
    void pointerTo(const QPoint &inWindow)
    {
        QCursor::setPos(tabs.mapToGlobal(inWindow));
        QTest::mouseMove(tabs.windowHandle(), inWindow);
    }
    QPoint onWindow(const QWidget *widget, const QPoint &pos) const { return widget->mapTo(&tabs, pos); }
    //! Over the tab of the other page: outside the view, inside its window.
    QPoint besideTheView() const { return onWindow(tabs.tabBar(), tabs.tabBar()->tabRect(1).center()); }

    //! What the plot's canvas shows, the widgets over it (strips, the readout) included.
    static QImage shownOn(QwtPlot *plot) { return plot->canvas()->grab().toImage(); }

    /*!
     * Takes the pointer, or the page, away from where it is: to \a emptyPlace
     * (window coordinates), onto the left axis of \a plot or the controls laid
     * over its canvas, beside the page, or the page hidden by the other tab or
     * with its window. \a whileAway is called while the page is hidden. The
     * page is on show again on return.
     */
    template <class WhileAway>
    void goAway(Away away, const QwtPlot *plot, const QPoint &emptyPlace, WhileAway whileAway)
    {
        switch (away) {
        case Away::ToEmptyCanvas:
            pointerTo(emptyPlace);
            break;
        case Away::OntoTheAxis: {
            const QwtScaleWidget *axis = plot->axisWidget(QwtPlot::yLeft);
            pointerTo(onWindow(axis, axis->rect().center()));
            break;
        }
        case Away::OntoTheStrip: {
            const QWidget *strip = stripOf(plot);
            ASSERT_TRUE(strip);
            pointerTo(onWindow(strip, strip->rect().center()));
            break;
        }
        case Away::OutOfTheView:
            pointerTo(besideTheView());
            break;
        case Away::AnotherTab:
            tabs.setCurrentIndex(1);
            whileAway();
            tabs.setCurrentIndex(0);
            break;
        case Away::WindowHidden:
            tabs.hide();
            whileAway();
            tabs.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs));
            break;
        }
    }
    void goAway(Away away, const QwtPlot *plot, const QPoint &emptyPlace)
    {
        goAway(away, plot, emptyPlace, [] {});
    }

    /*!
     * The window resized to \a size as a window manager does it by a drag of
     * the frame's corner: the pointer leaves the window for the corner, where
     * the manager takes hold of it, and moves, held, to \a heldAt (window
     * coordinates; none keeps it on the frame) as the window takes its new
     * size, then to the place \a letGoAt gives in the resized window, where
     * the manager lets it go. No move or crossing reaches the program while
     * the pointer is held; let go, the window is entered where the pointer
     * lies, and no move follows. Returns where it was let go.
     */
    QPoint resizeByTheFrame(const QSize &size, const std::optional<QPoint> &heldAt,
                            const std::function<QPoint()> &letGoAt)
    {
        QCursor::setPos(tabs.mapToGlobal(QPoint(tabs.width() + 2, tabs.height() + 2)));
        QCoreApplication::processEvents();
        QPoint letGo;
        {
            const PointerHeld held;
            if (heldAt)
                QCursor::setPos(tabs.mapToGlobal(*heldAt));
            QCoreApplication::processEvents();
            tabs.resize(size);
            deliverPostedEvents();
            letGo = letGoAt();
            QCursor::setPos(tabs.mapToGlobal(letGo));
            QCoreApplication::processEvents();
        }
        QEnterEvent enter(letGo, letGo, tabs.mapToGlobal(letGo));
        QCoreApplication::sendEvent(tabs.windowHandle(), &enter);
        return letGo;
    }

    //! The neighbour shown left of the page, \a width pixels wide: the page narrowed and moved right by as much.
    void showNeighbour(int width)
    {
        neighbour->show();
        row->setSizes({width, row->width() - row->handleWidth() - width});
    }

    QTabWidget tabs;
    QPointer<QWidget> page;
    //! The first page: the neighbour and the page. Owned by the tab widget.
    QSplitter *const row = new QSplitter(Qt::Horizontal);
    QWidget *const neighbour = new QLabel(QStringLiteral("Beside"));
};

/*!
 * Whether the canvas rectangle lies on the bare canvas of the plot: inside
 * it, with no widget over it that takes the pointer (the pickers' overlays
 * let it through) and no legend drawn on it.
 */
inline bool isBareCanvas(const QwtPlot *plot, const QRect &area)
{
    const QWidget *canvas = plot->canvas();
    if (!canvas->contentsRect().contains(area))
        return false;
    for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->testAttribute(Qt::WA_TransparentForMouseEvents)
            && child->geometry().intersects(area))
            return false;
    for (const QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotLegend))
        if (item->isVisible()
            && static_cast<const QwtPlotLegendItem *>(item)->geometry(canvas->contentsRect()).intersects(area))
            return false;
    return true;
}

/*!
 * A canvas pixel where the pointer shows the readout on bare canvas, clear of
 * \a avoid and where \a isFree holds for the pixel (off a view's own items);
 * (-1, -1) for none. Searched from the middle of the canvas outwards.
 */
inline QPoint readoutPlace(const QwtPlot *plot, const std::function<bool(const QPoint &)> &isFree = {},
                           const QRect &avoid = QRect())
{
    const QRect area = plot->canvas()->contentsRect();
    const QPoint middle = area.center();
    for (int ring = 0; ring < std::max(area.width(), area.height()); ring += 10)
        for (int dy = -ring; dy <= ring; dy += 10)
            for (int dx = -ring; dx <= ring; dx += 10) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                const QPoint pixel = middle + QPoint(dx, dy);
                // Where a readout goes by default, above and right of the pointer, with room to spare.
                const QRect reach(pixel - QPoint(20, 60), QSize(300, 80));
                if (isBareCanvas(plot, reach) && !reach.intersects(avoid) && (!isFree || isFree(pixel)))
                    return pixel;
            }
    return QPoint(-1, -1);
}

/*!
 * The readout of the plot shows at a place of the bare canvas under the
 * pointer, and is gone from there after the pointer, or the view, went
 * away in the given way: nothing shows where it was (a move to an empty
 * place shows it there instead), and the picker keeps no readout to show
 * again. \a isFree excludes pixels of the view's own items.
 */
inline void expectTheReadoutGoes(PointerRig &rig, QwtPlot *plot, Away away,
                                 const std::function<bool(const QPoint &)> &isFree = {})
{
    QwtPicker *picker = readoutPickerOf(plot);
    ASSERT_TRUE(picker);
    const QPoint on = readoutPlace(plot, isFree);
    ASSERT_NE(on, QPoint(-1, -1)) << "no place on the bare canvas";
    rig.pointerTo(rig.besideTheView());
    const QImage before = PointerRig::shownOn(plot);

    rig.pointerTo(rig.onWindow(plot->canvas(), on));
    const QRect shown = readoutRect(picker);
    ASSERT_FALSE(shown.isEmpty()) << "no readout at the pointer";
    ASSERT_TRUE(isBareCanvas(plot, shown));
    EXPECT_TRUE(PointerRig::shownOn(plot).copy(shown) != before.copy(shown)) << "the readout is not drawn";

    const QPoint elsewhere = readoutPlace(plot, isFree, shown.adjusted(-10, -10, 10, 10));
    if (away == Away::ToEmptyCanvas) {
        ASSERT_NE(elsewhere, QPoint(-1, -1)) << "no other place on the bare canvas";
    }
    // While the page is hidden the pointer goes where a user's goes: onto the other tab, or elsewhere while
    // the window is away. One that stays on the canvas finds the readout back beside it
    // (expectTheReadoutFollowsTheCanvas).
    rig.goAway(away, plot, rig.onWindow(plot->canvas(), elsewhere),
               [&rig] { QCursor::setPos(rig.tabs.mapToGlobal(rig.besideTheView())); });
    deliverPostedEvents();
    EXPECT_TRUE(PointerRig::shownOn(plot).copy(shown) == before.copy(shown))
        << "the readout stays where the pointer left it, at " << shown.x() << "," << shown.y();
    const QRect kept = readoutRect(picker);
    if (away == Away::ToEmptyCanvas) {
        EXPECT_FALSE(kept.isEmpty() || kept.intersects(shown)) << "the readout does not follow the pointer";
    } else {
        EXPECT_TRUE(kept.isEmpty()) << "the picker keeps a readout at " << kept.x() << "," << kept.y();
    }
}

/*!
 * With the readout shown, \a change changes the plot's scales under the
 * still pointer (a zoom, a range the plot follows): the readout's text
 * changes and gets wider, and all of it shows, none cut to what the
 * overlay showed of the narrower one.
 */
template <class Change>
void expectTheReadoutWholeWhenTheScalesChange(PointerRig &rig, QwtPlot *plot, const QPoint &on, Change change)
{
    QwtPicker *picker = readoutPickerOf(plot);
    ASSERT_TRUE(picker);
    rig.pointerTo(rig.besideTheView());
    rig.pointerTo(rig.onWindow(plot->canvas(), on));
    const QRect before = readoutRect(picker);
    ASSERT_FALSE(before.isEmpty()) << "no readout at the pointer";
    ASSERT_EQ(overlaysShownOn(plot).boundingRect(), before) << "the overlay shows the readout alone";
    const QString text = picker->trackerText(picker->trackerPosition()).text();
    change();
    QCoreApplication::processEvents();
    const QRect after = readoutRect(picker);
    ASSERT_GT(after.width(), before.width())
        << "the readout's text got no wider: " << text.toStdString() << " and "
        << picker->trackerText(picker->trackerPosition()).text().toStdString();
    const QRegion shown = overlaysShownOn(plot);
    EXPECT_TRUE(showsWhole(shown, after))
        << "the readout " << after.width() << "x" << after.height() << " at " << after.x() << "," << after.y()
        << " shows only within " << shown.boundingRect().width() << "x" << shown.boundingRect().height() << " at "
        << shown.boundingRect().x() << "," << shown.boundingRect().y();
}

//! The ways a plot's canvas changes under a still pointer.
enum class CanvasChange {
    NeighbourShown,
    NeighbourHidden,
    SlidFromUnderThePointer,
    SlidUnderThePointer,
    ShownAgain,
    NewScales,
    FrameDragEndsOnTheCanvas,
    FrameDragEndsOnTheAxis,
    FrameDragPastTheMinimum
};

inline const CanvasChange kCanvasChanges[] = {
    CanvasChange::NeighbourShown,           CanvasChange::NeighbourHidden,
    CanvasChange::SlidFromUnderThePointer,  CanvasChange::SlidUnderThePointer,
    CanvasChange::ShownAgain,               CanvasChange::NewScales,
    CanvasChange::FrameDragEndsOnTheCanvas, CanvasChange::FrameDragEndsOnTheAxis,
    CanvasChange::FrameDragPastTheMinimum};

inline const char *nameOf(CanvasChange change)
{
    const char *const names[] = {"NeighbourShown",           "NeighbourHidden",
                                 "SlidFromUnderThePointer",  "SlidUnderThePointer",
                                 "ShownAgain",               "NewScales",
                                 "FrameDragEndsOnTheCanvas", "FrameDragEndsOnTheAxis",
                                 "FrameDragPastTheMinimum"};
    return names[int(change)];
}

inline void PrintTo(CanvasChange change, std::ostream *out)
{
    *out << nameOf(change);
}

//! Another range of the plot's bottom axis, twice as wide, from where it starts; the plot drawn anew.
inline void widenTheBottomScale(QwtPlot *plot)
{
    const QwtInterval range = plot->axisScaleDiv(QwtPlot::xBottom).interval();
    plot->setAxisScale(QwtPlot::xBottom, range.minValue(), range.minValue() + 2.0 * range.width());
    plot->replot();
}

/*!
 * With the readout shown at a place of the bare canvas, the canvas changes
 * under the still pointer: a neighbour comes beside the plot or goes (as a
 * tab switch does to the plan view beside the rigging plot), moving the
 * canvas and changing its width, or slides it from under the pointer, onto
 * the axis beside it; the page hidden by another tab and shown again; or
 * new scales (\a newScales, also called while the page is hidden). Or,
 * with the pointer on the neighbour, the neighbour goes and the canvas
 * slides under the pointer. Or the window resized by a drag of its frame's
 * corner, the window manager holding the pointer (no move or crossing
 * reaches the program): the pointer over the canvas as the window takes
 * its size and let go elsewhere on the canvas or on the axis beside it, or
 * on the frame until the window stops at its size and then dragged on
 * past it onto the canvas. Where the pointer then lies on the canvas the
 * readout tells what the plot's current scales give for the pointer's
 * place on it, drawn beside the pointer, and goes as the pointer leaves the
 * view; where it does not, no readout is shown. \a isFree excludes pixels
 * of the view's own items.
 */
template <class NewScales>
void expectTheReadoutFollowsTheCanvas(PointerRig &rig, QwtPlot *plot, CanvasChange change, NewScales newScales,
                                      const std::function<bool(const QPoint &)> &isFree = {})
{
    QwtPicker *picker = readoutPickerOf(plot);
    ASSERT_TRUE(picker);
    QWidget *canvas = plot->canvas();
    // A third of the canvas, so that it keeps the pointer and the readout room beside it.
    const int shift = canvas->width() / 3;
    if (change == CanvasChange::NeighbourHidden || change == CanvasChange::SlidUnderThePointer) {
        rig.showNeighbour(shift);
        deliverPostedEvents();
    }
    QPoint on = readoutPlace(plot, isFree);
    ASSERT_NE(on, QPoint(-1, -1)) << "no place on the bare canvas";
    if (change == CanvasChange::SlidFromUnderThePointer) {
        // Near the canvas's left edge, which the neighbour pushes past it.
        const QRect area = canvas->contentsRect();
        on.setX(area.left() + 10);
        ASSERT_TRUE(isBareCanvas(plot, QRect(on, QSize(250, 1)))) << "no bare canvas along its left edge";
    }
    rig.pointerTo(rig.besideTheView());
    QString before;
    QRect first;
    if (change == CanvasChange::SlidUnderThePointer) {
        // Near the neighbour's right edge, which the canvas takes when the neighbour goes.
        rig.pointerTo(QPoint(rig.onWindow(rig.neighbour, QPoint(rig.neighbour->width() - 10, 0)).x(),
                             rig.onWindow(canvas, on).y()));
        ASSERT_TRUE(readoutRect(picker).isEmpty()) << "a readout with the pointer beside the plot";
    } else {
        rig.pointerTo(rig.onWindow(canvas, on));
        ASSERT_FALSE(readoutRect(picker).isEmpty()) << "no readout at the pointer";
        before = picker->trackerText(picker->trackerPosition()).text();
        first = readoutRect(picker);
    }

    switch (change) {
    case CanvasChange::NeighbourShown:
        rig.showNeighbour(shift);
        break;
    case CanvasChange::NeighbourHidden:
    case CanvasChange::SlidUnderThePointer:
        rig.neighbour->hide();
        break;
    case CanvasChange::SlidFromUnderThePointer:
        rig.showNeighbour(40);
        break;
    case CanvasChange::ShownAgain:
        rig.tabs.setCurrentIndex(1);
        newScales();
        rig.tabs.setCurrentIndex(0);
        break;
    case CanvasChange::NewScales:
        newScales();
        break;
    case CanvasChange::FrameDragEndsOnTheCanvas:
    case CanvasChange::FrameDragEndsOnTheAxis:
    case CanvasChange::FrameDragPastTheMinimum: {
        const QSize was = canvas->size();
        std::optional<QPoint> heldAt;
        if (change != CanvasChange::FrameDragPastTheMinimum)
            heldAt = rig.onWindow(canvas, on);
        rig.resizeByTheFrame(rig.tabs.size() - rig.tabs.size() / 8, heldAt, [&] {
            if (change == CanvasChange::FrameDragEndsOnTheAxis) {
                const QwtScaleWidget *axis = plot->axisWidget(QwtPlot::yLeft);
                return rig.onWindow(axis, axis->rect().center());
            }
            // Clear of where the readout was, and of the one the new size left where the pointer was held.
            const QRect left = first.united(drawnReadoutRect(plot)).adjusted(-10, -10, 10, 10);
            const QPoint elsewhere = readoutPlace(plot, isFree, left);
            return rig.onWindow(canvas, elsewhere);
        });
        ASSERT_NE(canvas->size(), was) << "the canvas kept its size";
        break;
    }
    }
    deliverPostedEvents();

    const QPoint at = canvas->mapFromGlobal(QCursor::pos());
    const QRect drawn = drawnReadoutRect(plot);
    const QRect shown = overlaysShownOn(plot).boundingRect();
    const auto where = [](const QRect &rect) {
        return testing::Message() << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
    };
    if (change == CanvasChange::SlidFromUnderThePointer || change == CanvasChange::FrameDragEndsOnTheAxis) {
        ASSERT_FALSE(canvas->contentsRect().contains(at)) << "the canvas did not leave the pointer";
        EXPECT_TRUE(readoutRect(picker).isEmpty() && shown.isEmpty())
            << "a readout shows " << where(shown) << " with the pointer off the canvas, at " << at.x() << ","
            << at.y() << ": " << picker->trackerText(picker->trackerPosition()).text().toStdString();
        return;
    }
    ASSERT_TRUE(isBareCanvas(plot, QRect(at, QSize(1, 1)))) << "the pointer is off the bare canvas";
    const QString expected = picker->trackerText(at).text();
    ASSERT_NE(expected, before) << "nothing changed under the pointer";
    ASSERT_FALSE(drawn.isEmpty()) << "no readout drawn at the pointer, where the scales give "
                                  << expected.toStdString();
    EXPECT_EQ(picker->trackerText(picker->trackerPosition()).text().toStdString(), expected.toStdString())
        << "the readout's text is not what the scales give at the pointer";
    EXPECT_EQ(shown, drawn) << "the overlay shows " << where(shown) << ", the readout lies " << where(drawn);
    // Beside the pointer: one of its corners a margin from it.
    const int margin = 6;
    const bool beside = std::min(std::abs(drawn.left() - at.x()), std::abs(drawn.right() - at.x())) <= margin
                        && std::min(std::abs(drawn.top() - at.y()), std::abs(drawn.bottom() - at.y())) <= margin;
    EXPECT_TRUE(beside) << "the readout lies " << where(drawn) << ", away from the pointer at " << at.x() << ","
                        << at.y();

    rig.pointerTo(rig.besideTheView());
    EXPECT_TRUE(readoutRect(picker).isEmpty() && overlaysShownOn(plot).isEmpty())
        << "the readout stays as the pointer leaves the view: " << where(readoutRect(picker));
}

/*!
 * With the pointer just below the strip over the canvas (below its middle
 * and its start) and just right of it, where the plot reads anything, the
 * readout lies wholly on the canvas and clear of every control laid over it.
 */
inline void expectTheReadoutClearOfTheControls(PointerRig &rig, QwtPlot *plot)
{
    QwtPicker *picker = readoutPickerOf(plot);
    ASSERT_TRUE(picker);
    const QWidget *strip = stripOf(plot);
    ASSERT_TRUE(strip);
    const QRect under = strip->geometry();
    const QWidget *canvas = plot->canvas();
    // From beside the plot: a move to where the pointer already is is no move.
    rig.pointerTo(rig.besideTheView());
    const QPoint places[] = {QPoint(under.center().x(), under.bottom() + 4),
                             QPoint(under.left() + 4, under.bottom() + 4),
                             QPoint(under.right() + 4, under.center().y())};
    for (const QPoint at : places) {
        SCOPED_TRACE(testing::Message() << "pointer at " << at.x() << "," << at.y() << " below or beside a strip "
                                        << under.width() << "x" << under.height() << " at " << under.x() << ","
                                        << under.y());
        // Nor where the plot has nothing to read (above a directivity's arc, along its strip).
        if (!isBareCanvas(plot, QRect(at, QSize(1, 1))) || picker->trackerText(at).isEmpty())
            continue;
        rig.pointerTo(rig.onWindow(canvas, at));
        const QRect shown = readoutRect(picker);
        ASSERT_FALSE(shown.isEmpty()) << "no readout at the pointer";
        EXPECT_TRUE(canvas->contentsRect().contains(shown))
            << "the readout " << shown.width() << "x" << shown.height() << " at " << shown.x() << "," << shown.y()
            << " reaches off the canvas";
        for (const QWidget *control : canvas->findChildren<Tebik::PlotControl *>(QString(), Qt::FindDirectChildrenOnly))
            if (control->isVisible()) {
                EXPECT_FALSE(shown.intersects(control->geometry()))
                    << "the readout " << shown.width() << "x" << shown.height() << " at " << shown.x() << ","
                    << shown.y() << " lies under " << control->metaObject()->className();
            }
    }
}

} // namespace ZuvTest
