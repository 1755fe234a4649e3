#pragma once
// A widget with hover labels on the first page of a tab widget, whose tab bar
// lies beside it, with the pointer moved over the window as the window system
// moves it: the widgets get their enter and leave events as on a screen. What
// a plot's canvas draws is read back without the widgets laid over it.

#include "zuv/dadui/plotitemlabel.h"

#include "tebik/widgets/plots/plotcontrol.h"

#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegion>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_widget.h>

#include <ostream>

namespace DaduiTest {

//! The ways the pointer, or the view, goes away from a hovered item.
enum class Away { ToEmptyCanvas, OntoTheAxis, OntoTheStrip, OutOfTheView, AnotherTab, WindowHidden };

inline const Away kWaysAway[] = {Away::ToEmptyCanvas, Away::OntoTheAxis, Away::OntoTheStrip,
                                 Away::OutOfTheView, Away::AnotherTab, Away::WindowHidden};

inline const char *nameOf(Away away)
{
    const char *const names[] = {"ToEmptyCanvas", "OntoTheAxis",  "OntoTheStrip",
                                 "OutOfTheView",  "AnotherTab", "WindowHidden"};
    return names[int(away)];
}

inline void PrintTo(Away away, std::ostream *out)
{
    *out << nameOf(away);
}

class HoverRig
{
public:
    HoverRig()
    {
        tabs.addTab(new QLabel(QStringLiteral("Elsewhere")), QStringLiteral("Other"));
    }
    ~HoverRig()
    {
        // The test owns the page, not the tab widget.
        if (page)
            page->setParent(nullptr);
    }
    HoverRig(const HoverRig &) = delete;
    HoverRig &operator=(const HoverRig &) = delete;

    //! The widget on the first page, the window shown and exposed.
    bool show(QWidget *widget, const QSize &size = QSize(700, 620))
    {
        page = widget;
        tabs.insertTab(0, widget, QStringLiteral("View"));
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

    //! What the plot's canvas draws in the rectangle, without the widgets over it (strips, the picker's text).
    static QImage shown(QwtPlot *plot, const QRect &rect)
    {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        plot->canvas()->render(&image, QPoint(), QRegion(rect), QWidget::DrawWindowBackground);
        return image;
    }
    //! The label's box in canvas pixels, as it is drawn.
    static QRectF boxOf(const QwtPlot *plot, const Zuv::Dad::PlotItemLabel *label)
    {
        return label->labelBox(plot->canvasMap(QwtPlot::xBottom), plot->canvasMap(QwtPlot::yLeft),
                               plot->canvas()->font());
    }

    /*!
     * Takes the pointer, or the page, away from where it is: to \a emptyPlace
     * (window coordinates), onto the left axis of \a plot or the controls laid
     * over its canvas, beside the page, or the page hidden by the other tab or
     * with its window. \a whileAway is
     * called while the page is hidden. The page is on show again on return.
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
            const QWidget *strip = nullptr;
            for (const QWidget *control : plot->canvas()->findChildren<Tebik::PlotControl *>())
                if (!strip && control->isVisible())
                    strip = control;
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

    QTabWidget tabs;
    QPointer<QWidget> page;
};

} // namespace DaduiTest
