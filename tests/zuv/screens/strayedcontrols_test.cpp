// The rule on controls shown nowhere, on a canvas of 160 x 60 px with a
// strip of two buttons on it: a strip moved wholly below its canvas is
// found once, with what it holds; one on its canvas, one the canvas cuts
// through (which the judge of each text measures), one a scroll area can
// bring into view and one in a pane collapsed to nothing are not.
#include "strayedcontrols.h"
#include "judgecases.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct StrayCase
{
    const char *what;
    enum Holder { Canvas, ScrollArea, CollapsedPane } holder;
    //! Where the strip lies in what holds it.
    QPoint at;
    //! Where the problem starts and what it says; "" where there is none.
    const char *start;
    const char *says;
};

void PrintTo(const StrayCase &c, std::ostream *os)
{
    *os << c.what;
}

class StrayedControls : public ::testing::TestWithParam<StrayCase>
{
};

TEST_P(StrayedControls, AShownControlWhollyOutsideWhatItsParentShowsIsFound)
{
    const StrayCase &c = GetParam();
    QWidget window;
    window.resize(400, 200);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("canvas"));
    switch (c.holder) {
    case StrayCase::Canvas:
        canvas->setParent(&window);
        canvas->setGeometry(0, 0, 160, 60);
        break;
    case StrayCase::ScrollArea: {
        // A page higher than its scroll area, which scrolls it.
        auto *area = new QScrollArea(&window);
        area->setGeometry(0, 0, 160, 60);
        canvas->setFixedSize(140, 300);
        area->setWidget(canvas);
        break;
    }
    case StrayCase::CollapsedPane: {
        auto *splitter = new QSplitter(&window);
        splitter->setGeometry(0, 0, 300, 60);
        splitter->addWidget(canvas);
        splitter->addWidget(new QWidget);
        splitter->setSizes({0, 300});
        break;
    }
    }
    auto *strip = new QWidget(canvas);
    strip->setObjectName(QStringLiteral("strip"));
    strip->setGeometry(QRect(c.at, QSize(100, 30)));
    auto *zoom = new QToolButton(strip);
    zoom->setToolTip(QStringLiteral("Zoom In"));
    zoom->setGeometry(2, 2, 26, 26);
    auto *fit = new QPushButton(QStringLiteral("&Fit"), strip);
    fit->setGeometry(30, 2, 60, 26);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList lines;
    for (const ScreenTest::Clipped &problem : ScreenTest::strayedControls(&window))
        lines << problem.describe();
    ScreenTest::expectTheProblem(lines, c.start, c.says, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, StrayedControls,
    ::testing::Values(
        StrayCase{"strip on its canvas", StrayCase::Canvas, {5, 5}, "", ""},
        StrayCase{"strip moved wholly below its canvas", StrayCase::Canvas, {5, 70},
                  "strip QWidget (outside canvas QWidget): \"Zoom In, Fit\" lies 100x30 at 5,70 in its parent, "
                  "wholly outside the 160x60 at 0,0 of it shown",
                  ""},
        StrayCase{"strip moved wholly right of its canvas", StrayCase::Canvas, {170, 5},
                  "strip QWidget (outside canvas QWidget): ", "wholly outside"},
        StrayCase{"strip its canvas cuts through", StrayCase::Canvas, {5, 45}, "", ""},
        StrayCase{"strip low on a page that scrolls", StrayCase::ScrollArea, {5, 200}, "", ""},
        StrayCase{"strip in a pane collapsed to nothing", StrayCase::CollapsedPane, {5, 5}, "", ""}),
    [](const ::testing::TestParamInfo<StrayCase> &info) { return ScreenTest::caseName(info.param.what); });

} // namespace
