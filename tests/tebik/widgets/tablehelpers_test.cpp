#include "testutil.h"
#include "waituntil.h"

#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"
#include "tebik/widgets/containers/flexiblesizestackedwidget.h"
#include "tebik/widgets/tables/matrixtableview.h"
#include "tebik/widgets/tables/partiallysortableheaderview.h"
#include "tebik/widgets/tables/tableheight.h"
#include "tebik/widgets/plots/plotcontrol.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

QStandardItemModel *tableModel(QObject *parent, int rows, int columns)
{
    auto *model = new QStandardItemModel(rows, columns, parent);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QString::number((r * 7 + c * 3) % 5)));
    }
    return model;
}

} // namespace

TEST(FixedRelativeColumnSizeTableView, ColumnsKeepTheirSharesAndFillTheViewport)
{
    Tebik::FixedRelativeColumnSizeTableView view;
    view.setModel(tableModel(&view, 2, 3));
    view.verticalHeader()->hide();
    view.horizontalHeader()->setMinimumSectionSize(1);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(101, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.viewport()->width(), 101);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // An empty list leaves the columns alone.
    view.setColumnWidth(0, 33);
    view.setRelativeColumnWidths({});
    view.resize(150, 200);
    EXPECT_EQ(view.columnWidth(0), 33);

    view.resize(101, 200);
    view.setRelativeColumnWidths({0.5, 0.3, 0.2});
    EXPECT_EQ(view.columnWidth(0), 51);
    EXPECT_EQ(view.columnWidth(1), 30);
    EXPECT_EQ(view.columnWidth(2), 20);

    // The last share is not used: the last column takes the rest.
    view.resize(200, 200);
    EXPECT_EQ(view.columnWidth(0), 100);
    EXPECT_EQ(view.columnWidth(1), 60);
    EXPECT_EQ(view.columnWidth(2), 40);
    view.setRelativeColumnWidths({0.25, 0.25, 0.9});
    EXPECT_EQ(view.columnWidth(2), 100);
}

/*!
 * A column whose header needs more than its share of a narrow viewport, in
 * a table that shrinks to its needs: it asks only for the room its columns
 * need together, and at a width below the one where every share alone would
 * do, each column gets what it needs and the rest by the shares, still
 * filling the viewport. A table that does not shrink asks for the width at
 * which every share suffices.
 */
TEST(FixedRelativeColumnSizeTableView, ANarrowViewportGivesEachColumnWhatItNeeds)
{
    Tebik::FixedRelativeColumnSizeTableView view;
    auto *model = tableModel(&view, 2, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Frequency of the band"), QStringLiteral("Q")});
    view.setModel(model);
    view.verticalHeader()->hide();
    view.horizontalHeader()->setMinimumSectionSize(1);
    view.setFrameShape(QFrame::NoFrame);
    view.setRelativeColumnWidths({0.1, 0.2, 0.7});
    const int fixedShares = view.minimumSizeHint().width();
    view.setShrinksToNeeds(true);
    QList<int> needs;
    for (int c = 0; c < 3; ++c)
        needs << std::max(static_cast<const QAbstractItemView &>(view).sizeHintForColumn(c),
                          view.horizontalHeader()->sectionSizeHint(c));
    const int together = needs.at(0) + needs.at(1) + needs.at(2);
    const int byShares = int(std::ceil(needs.at(1) / 0.2));
    ASSERT_GT(byShares, together + 40) << "the header is not long enough to show the case";

    // Asked for: the columns' needs together and the scroll bar beside them, not the width of the widest share.
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    EXPECT_EQ(view.minimumSizeHint().width(), std::max(together + scrollBar, view.QTableView::minimumSizeHint().width()));
    EXPECT_GE(fixedShares, byShares + scrollBar);

    const int width = together + 30;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.resize(width, 200);
    ASSERT_EQ(view.viewport()->width(), width);
    int sum = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(view.columnWidth(c), needs.at(c)) << c;
        sum += view.columnWidth(c);
    }
    EXPECT_EQ(sum, width);
    // The room beyond the needs goes by the shares: the wide share gets the most of it.
    EXPECT_GT(view.columnWidth(2) - needs.at(2), view.columnWidth(1) - needs.at(1));

    // Wide enough for every share: the shares hold as before.
    view.resize(byShares + 100, 200);
    EXPECT_EQ(view.columnWidth(1), int(std::lround((byShares + 100) * 0.2)));
}

/*!
 * A table that shrinks to its needs, laid out at a width where every column
 * has what it needs, then a cell given a value longer than its column (the
 * gain of a band typed as -18.6): the columns follow their new needs
 * without the view being resized, and the view asks for the room they take.
 */
TEST(FixedRelativeColumnSizeTableView, AValueLongerThanItsColumnWidensTheColumnAsItComes)
{
    Tebik::FixedRelativeColumnSizeTableView view;
    auto *model = tableModel(&view, 2, 3);
    view.setModel(model);
    view.verticalHeader()->hide();
    view.horizontalHeader()->setMinimumSectionSize(1);
    view.setFrameShape(QFrame::NoFrame);
    view.setRelativeColumnWidths({0.2, 0.2, 0.6});
    view.setShrinksToNeeds(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString longValue = QStringLiteral("-18.6 dB  -18.6 dB  -18.6 dB");
    const int longNeed = view.fontMetrics().horizontalAdvance(longValue);
    view.resize(longNeed + 200, 200);
    // Laid out at that width: the columns fill the viewport the window system gave.
    const auto columnsTogether = [&view] {
        int sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += view.columnWidth(c);
        return sum;
    };
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return columnsTogether() == view.viewport()->width(); }, 5000));
    const int width = view.viewport()->width();
    ASSERT_LT(view.columnWidth(1), longNeed) << "the share already holds the value: no case";
    const int asked = view.minimumSizeHint().width();

    model->setData(model->index(0, 1), longValue);
    const QAbstractItemView &cells = view;
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return view.columnWidth(1) >= cells.sizeHintForColumn(1); }, 5000))
        << "the column keeps its width: " << view.columnWidth(1) << " px for " << cells.sizeHintForColumn(1) << " px";
    EXPECT_EQ(view.viewport()->width(), width);
    EXPECT_EQ(columnsTogether(), width);
    EXPECT_GT(view.minimumSizeHint().width(), std::max(asked, cells.sizeHintForColumn(1)));
}

/*!
 * A table made as high as its rows, whose rows a style sheet makes taller
 * than the header's default and whose columns need a scroll bar sideways:
 * every row is shown whole, above that scroll bar, without a vertical one;
 * asked for more rows than the model has, the new ones count at the height
 * the view gives a new row.
 */
TEST(TableHeight, ATableAsHighAsItsRowsShowsThemWholeAboveItsScrollBar)
{
    QTableView view;
    view.setStyleSheet(QStringLiteral("QTableView::item { padding: 9px 4px; }"));
    view.setModel(tableModel(&view, 5, 3));
    view.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view.horizontalHeader()->setDefaultSectionSize(150);
    view.resize(240, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Laid out with the rows sized to the padded cells and the scroll bar sideways.
    ASSERT_TRUE(ZuvTest::waitUntil([&view] { return view.horizontalScrollBar()->isVisible(); }, 5000));
    ASSERT_GT(view.rowHeight(0), view.verticalHeader()->defaultSectionSize()) << "the padding makes no taller row";

    view.setFixedHeight(Tebik::heightForRows(&view, 5));
    ASSERT_TRUE(ZuvTest::waitUntil([&view] { return view.height() == view.maximumHeight(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
    EXPECT_GE(view.viewport()->height(), view.verticalHeader()->length())
        << view.viewport()->height() << " px for rows of " << view.verticalHeader()->length() << " px";

    EXPECT_EQ(Tebik::heightForRows(&view, 7) - Tebik::heightForRows(&view, 5),
              2 * view.verticalHeader()->defaultSectionSize());
    view.horizontalHeader()->hide();
    EXPECT_EQ(Tebik::heightForRows(&view, 0), 2 * view.frameWidth() + view.horizontalScrollBar()->sizeHint().height());
}

TEST(PartiallySortableHeaderView, OnlyListedSectionsSort)
{
    QTableView view;
    view.setModel(tableModel(&view, 5, 3));
    auto *header = new Tebik::PartiallySortableHeaderView({1}, &view);
    view.setHorizontalHeader(header);
    view.setSortingEnabled(true);
    view.sortByColumn(2, Qt::AscendingOrder);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(header->orientation(), Qt::Horizontal);
    EXPECT_TRUE(header->sectionsClickable());

    auto clickSection = [&](int logical) {
        const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    clickSection(0);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    clickSection(2);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickSection(1);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
}

TEST(PartiallySortableHeaderView, EmptyListIgnoresEveryClick)
{
    QTableView view;
    view.setModel(tableModel(&view, 3, 2));
    auto *header = new Tebik::PartiallySortableHeaderView({}, &view);
    view.setHorizontalHeader(header);
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST(MatrixTableView, ReportsFocusChanges)
{
    QWidget window;
    auto *view = new Tebik::MatrixTableView(&window);
    auto *edit = new QLineEdit(&window);
    edit->move(0, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QSignalSpy focused(view, &Tebik::MatrixTableView::focused);
    QSignalSpy unfocused(view, &Tebik::MatrixTableView::unfocused);
    view->setFocus();
    EXPECT_EQ(unfocused.count(), 0);
    EXPECT_EQ(focused.count(), 1);
    edit->setFocus();
    EXPECT_EQ(unfocused.count(), 1);
    EXPECT_EQ(focused.count(), 1);
}

TEST(FlexibleSizeStackedWidget, TakesTheSizeOfTheCurrentPage)
{
    Tebik::FlexibleSizeStackedWidget stack;
    const QSize emptyHint = stack.sizeHint();
    QStackedWidget plain;
    EXPECT_EQ(emptyHint, plain.sizeHint());

    auto *small = new QWidget;
    small->setMinimumSize(20, 10);
    small->setFixedSize(40, 30);
    auto *large = new QWidget;
    large->setFixedSize(400, 300);
    stack.addWidget(small);
    stack.addWidget(large);
    stack.setCurrentWidget(small);
    EXPECT_EQ(stack.sizeHint(), small->sizeHint());
    EXPECT_EQ(stack.minimumSizeHint(), small->minimumSizeHint());
    stack.setCurrentWidget(large);
    EXPECT_EQ(stack.sizeHint(), large->sizeHint());
}

TEST(PlotControl, StaysInItsCorner)
{
    QWidget plot;
    plot.resize(300, 200);
    auto *topLeft = new Tebik::PlotControl(&plot);
    auto *bottomRight = new Tebik::PlotControl(Tebik::PlotControl::BottomRight, &plot);
    auto *topRight = new Tebik::PlotControl(Tebik::PlotControl::TopRight, &plot);
    for (Tebik::PlotControl *control : {topLeft, bottomRight, topRight})
        control->resize(40, 20);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    EXPECT_EQ(topLeft->pos(), QPoint(5, 5));
    EXPECT_EQ(bottomRight->pos(), QPoint(255, 175));
    EXPECT_EQ(topRight->pos(), QPoint(255, 5));
    EXPECT_DOUBLE_EQ(topLeft->opacity(), 0.7);

    plot.resize(400, 250);
    EXPECT_EQ(topLeft->pos(), QPoint(5, 5));
    EXPECT_EQ(bottomRight->pos(), QPoint(355, 225));
    EXPECT_EQ(topRight->pos(), QPoint(355, 5));

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bottomRight, &enter);
    EXPECT_DOUBLE_EQ(bottomRight->opacity(), 0.99);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bottomRight, &leave);
    EXPECT_DOUBLE_EQ(bottomRight->opacity(), 0.7);
}

/*!
 * A control over a plot's canvas lies on the canvas's own ground, not on
 * what the plot draws under it: a curve running under its texts and fields
 * shows through none of its pixels, while it is dimmed idle, and where it
 * is a display with its dimming switched off.
 */
TEST(PlotControl, NothingDrawnUnderTheControlShowsThroughIt)
{
    const struct
    {
        const char *what;
        bool dimmed;
    } cases[] = {
        {"dimmed while idle", true},
        {"a display with its dimming off", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget canvas;
        canvas.setAutoFillBackground(true);
        canvas.setPalette(QPalette(QColor(38, 38, 38)));
        canvas.resize(300, 200);
        // What the plot draws along the canvas, under the control.
        auto *curve = new QWidget(&canvas);
        curve->setAutoFillBackground(true);
        curve->setPalette(QPalette(Qt::red));
        curve->setGeometry(0, 12, 300, 6);
        auto *control = new Tebik::PlotControl(&canvas);
        auto *text = new QLabel(QStringLiteral("0.00 ms Offset"), control);
        text->move(4, 2);
        control->resize(150, 24);
        control->graphicsEffect()->setEnabled(c.dimmed);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        const QImage over = canvas.grab(control->geometry()).toImage();
        curve->hide();
        const QImage bare = canvas.grab(control->geometry()).toImage();
        int shown = 0;
        QString first;
        for (int y = 0; y < over.height(); ++y)
            for (int x = 0; x < over.width(); ++x)
                if (over.pixel(x, y) != bare.pixel(x, y) && shown++ == 0)
                    first = QStringLiteral("%1,%2 %3 where the bare canvas gives %4")
                                .arg(x)
                                .arg(y)
                                .arg(over.pixelColor(x, y).name(), bare.pixelColor(x, y).name());
        EXPECT_EQ(shown, 0) << "the curve shows through the control, first at " << first.toStdString();
    }
}
