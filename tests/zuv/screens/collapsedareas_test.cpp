// The rule on content areas squeezed to nothing, in a window of 400 x 200
// px: a tab widget's pages and a list laid 2 px high or wide are found with
// what they hold; the same at their full size, a list made that thin on
// purpose, one in a pane the user collapsed, a stack whose page holds
// nothing, a table's header and a window too low for anything are not.
#include "collapsedareas.h"
#include "judgecases.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct CollapsedCase
{
    const char *what;
    enum Area { Tabs, List, ThinOnPurpose, CollapsedPane, EmptyStack, TableHeader } area;
    //! The area's size, and the window's height.
    QSize size;
    int windowHeight;
    //! Where the problem starts and what it says; "" where there is none.
    const char *start;
    const char *says;
};

void PrintTo(const CollapsedCase &c, std::ostream *os)
{
    *os << c.what;
}

class CollapsedAreas : public ::testing::TestWithParam<CollapsedCase>
{
};

TEST_P(CollapsedAreas, AShownContentAreaSqueezedToASliverIsFound)
{
    const CollapsedCase &c = GetParam();
    QWidget window;
    window.resize(400, c.windowHeight);
    switch (c.area) {
    case CollapsedCase::Tabs: {
        auto *tabs = new QTabWidget(&window);
        tabs->setObjectName(QStringLiteral("tabs"));
        tabs->addTab(new QLabel(QStringLiteral("Level")), QStringLiteral("Gain / &Delay"));
        // The tab bar takes its height from the top; the pages get what is left.
        tabs->ensurePolished();
        const int bar = tabs->tabBar()->sizeHint().height();
        tabs->setGeometry(0, 0, c.size.width(), bar + c.size.height());
        break;
    }
    case CollapsedCase::List:
    case CollapsedCase::ThinOnPurpose: {
        auto *list = new QListWidget(&window);
        list->setObjectName(QStringLiteral("devices"));
        list->addItems({QStringLiteral("Amp A"), QStringLiteral("Amp B")});
        list->setFrameShape(QFrame::NoFrame);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (c.area == CollapsedCase::ThinOnPurpose)
            list->setMaximumHeight(c.size.height());
        list->setGeometry(QRect(QPoint(0, 0), c.size));
        break;
    }
    case CollapsedCase::CollapsedPane: {
        auto *splitter = new QSplitter(Qt::Vertical, &window);
        splitter->setGeometry(0, 0, 300, 150);
        splitter->addWidget(new QListWidget);
        splitter->addWidget(new QLabel(QStringLiteral("Details")));
        splitter->setSizes({0, 150});
        break;
    }
    case CollapsedCase::EmptyStack: {
        auto *stack = new QStackedWidget(&window);
        stack->addWidget(new QWidget);
        stack->setGeometry(QRect(QPoint(0, 0), c.size));
        break;
    }
    case CollapsedCase::TableHeader: {
        auto *table = new QTableWidget(0, 2, &window);
        table->setGeometry(QRect(QPoint(0, 0), c.size));
        break;
    }
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList lines;
    for (const ScreenTest::Clipped &problem : ScreenTest::collapsedAreas(&window))
        lines << problem.describe();
    ScreenTest::expectTheProblem(lines, c.start, c.says, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, CollapsedAreas,
    ::testing::Values(
        CollapsedCase{"tab pages with room", CollapsedCase::Tabs, {300, 80}, 200, "", ""},
        CollapsedCase{"tab pages 2 px high", CollapsedCase::Tabs, {300, 2}, 200,
                      "the pages of tabs QTabWidget: \"Gain / Delay\" shrunk to nothing: ",
                      " px high in a window of 400x200 px"},
        CollapsedCase{"list with room", CollapsedCase::List, {300, 80}, 200, "", ""},
        CollapsedCase{"list 2 px high", CollapsedCase::List, {300, 2}, 200,
                      "the viewport of devices QListWidget: \"2 rows\" shrunk to nothing: 300x2 px high", ""},
        CollapsedCase{"list 2 px wide", CollapsedCase::List, {2, 150}, 200,
                      "the viewport of devices QListWidget: \"2 rows\" shrunk to nothing: 2x150 px wide", ""},
        CollapsedCase{"list made 2 px high on purpose", CollapsedCase::ThinOnPurpose, {300, 2}, 200, "", ""},
        CollapsedCase{"list in a pane the user collapsed", CollapsedCase::CollapsedPane, {}, 200, "", ""},
        CollapsedCase{"stack whose page holds nothing", CollapsedCase::EmptyStack, {300, 0}, 200, "", ""},
        CollapsedCase{"table with its header", CollapsedCase::TableHeader, {300, 100}, 200, "", ""},
        CollapsedCase{"list in a window too low for anything", CollapsedCase::List, {300, 2}, 30, "", ""}),
    [](const ::testing::TestParamInfo<CollapsedCase> &info) { return ScreenTest::caseName(info.param.what); });

} // namespace
