/*
 * Tests the item delegates, the row-hover table view and the vertical label by painting them and
 * by sending them events. Delegates are painted into a white image without a view, and the tests
 * then look for ink in chosen columns or compare whole images. Hover tests need a shown window,
 * since they take cell positions from the view's layout and send mouse moves straight to its
 * viewport. Where the option passed on matters more than the pixels, a recording delegate or a
 * probe subclass keeps the state it receives.
 */
#include "testutil.h"

#include "tebik/widgets/tables/progressbardelegate.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebik/widgets/tables/richtextdelegate.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/tables/tableroles.h"
#include "tebik/widgets/tables/twolineitemdelegate.h"
#include "tebik/widgets/containers/verticallabel.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Tebik;

namespace {

//! Paints one cell of a one-cell model into a white image (as wide as the cell unless \a imageWidth says more).
QImage paintCell(QAbstractItemDelegate &delegate, QStandardItemModel &model, const QSize &size, int imageWidth = 0)
{
    // Extra width lies to the right of the cell, so a delegate can be given a narrow cell on a
    // canvas of the same size as a wide one.
    QImage image(QSize(std::max(imageWidth, size.width()), size.height()), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    // Enabled and nothing else: a cell painted through here is neither selected, hovered nor
    // focused unless the delegate says so.
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.fontMetrics = QFontMetrics(QApplication::font());
    delegate.paint(&painter, option, model.index(0, 0));
    // Painting has to be finished before the image is handed out.
    painter.end();
    return image;
}

//! True when some pixel of the columns [x0, x1) is not white.
bool inkBetween(const QImage &image, int x0, int x1)
{
    // A pixel that is only slightly tinted, such as a smoothed glyph edge, counts as ink. x1 must
    // not exceed the image width, because pixelColor() gives an invalid colour outside the image
    // and that differs from white too.
    for (int x = x0; x < x1; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return true;
        }
    }
    return false;
}

//! Remembers the option state each cell was painted with.
class RecordingDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter *, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        states[qMakePair(index.row(), index.column())] = option.state;
    }
    // Mutable because paint() is const. Painting a cell again overwrites its entry, so tests clear
    // the map between rounds.
    mutable QMap<QPair<int, int>, QStyle::State> states;
};

void moveMouse(QWidget *viewport, const QPoint &pos)
{
    // Delivered synchronously and without moving the real pointer. Being sent directly, the event
    // arrives even if mouse tracking is off, which is why tracking is checked separately in the
    // view's test.
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

TEST(ProgressBarDelegate, DrawsTheFractionAsABar)
{
    // Declared before the delegate on purpose: the delegate is destroyed first and leaves its
    // parent, which would otherwise delete an object on the stack.
    QWidget parent;
    ProgressBarDelegate delegate(&parent);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("copying"));
    model.setData(model.index(0, 0), 0.5, Progress);
    // At 0.5 the bar should end near column 100 of 200, so columns 5 to 30 lie well inside it and
    // 170 to 195 well outside.
    const QImage half = paintCell(delegate, model, QSize(200, 24));
    EXPECT_TRUE(inkBetween(half, 5, 30)) << "the filled part";
    EXPECT_FALSE(inkBetween(half, 170, 195)) << "the empty part";
    EXPECT_TRUE(inkBetween(half, 80, 120)) << "the centred text";

    // A negative fraction means no bar at all: both ends stay white and only the centred text
    // leaves ink.
    model.setData(model.index(0, 0), -1.0, Progress);
    const QImage text = paintCell(delegate, model, QSize(200, 24));
    EXPECT_FALSE(inkBetween(text, 0, 40));
    EXPECT_FALSE(inkBetween(text, 160, 200));
    EXPECT_TRUE(inkBetween(text, 70, 130));
}

TEST(RowWiseHoverTableView, ReportsEachNewRowOnceAndLeaving)
{
    QStandardItemModel model(4, 3);
    RowWiseHoverTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    // The cell rectangles used below need a window that has been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.hoveredRow(), -1);
    EXPECT_TRUE(view.hasMouseTracking());
    QSignalSpy hovered(&view, &RowWiseHoverTableView::hoveredRowChanged);

    QWidget *viewport = view.viewport();
    const QRect row0col0 = view.visualRect(model.index(0, 0));
    const QRect row0col2 = view.visualRect(model.index(0, 2));
    // Three moves within row 0, the last one in another column, must add up to a single signal,
    // because the row is what counts.
    moveMouse(viewport, row0col0.center());
    moveMouse(viewport, row0col0.center() + QPoint(3, 1));
    moveMouse(viewport, row0col2.center());
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).toInt(), 0);

    moveMouse(viewport, view.visualRect(model.index(1, 1)).center());
    ASSERT_EQ(hovered.count(), 2);
    EXPECT_EQ(view.hoveredRow(), 1);

    // An open editor freezes the hover: the move to row 2 that follows must not be reported.
    view.edit(model.index(3, 0));
    ASSERT_NE(view.indexWidget(model.index(3, 0)), nullptr);
    moveMouse(viewport, view.visualRect(model.index(2, 1)).center());
    EXPECT_EQ(hovered.count(), 2) << "nothing while editing";

    // Sent to the view itself, not to its viewport. It resets the row to -1 even though the editor
    // is still open.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    ASSERT_EQ(hovered.count(), 3);
    EXPECT_EQ(hovered.at(2).at(0).toInt(), -1);
    EXPECT_EQ(view.hoveredRow(), -1);
}

TEST(RowWiseHoverTableView, ForgetsItsRowWhenHidden)
{
    QStandardItemModel model(2, 2);
    RowWiseHoverTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy hovered(&view, &RowWiseHoverTableView::hoveredRowChanged);
    moveMouse(view.viewport(), view.visualRect(model.index(1, 0)).center());
    ASSERT_EQ(view.hoveredRow(), 1);

    // A window hidden under a pointer that stays where it was gets no leave.
    view.hide();
    // hide() must report the loss at once, as no events are processed before this check. Showing
    // the view again does not bring the old row back.
    ASSERT_EQ(hovered.count(), 2);
    EXPECT_EQ(hovered.at(1).at(0).toInt(), -1);
    EXPECT_EQ(view.hoveredRow(), -1);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.hoveredRow(), -1);
    view.hide();
    EXPECT_EQ(hovered.count(), 2) << "nothing to forget";
}

TEST(RowWiseHoverDelegateDecorator, HighlightsSelectableCellsOfTheHoveredRow)
{
    QStandardItemModel model(2, 2);
    // Enabled but not selectable. The other cells have no item, and the model reports those as
    // selectable by default.
    model.setItem(0, 1, new QStandardItem);
    model.item(0, 1)->setFlags(Qt::ItemIsEnabled);
    RowWiseHoverTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The decorator is the wrapped delegate's child and goes with it.
    const auto owner = std::make_unique<RecordingDelegate>();
    // Stays valid as long as owner does. As owner is declared after the view, both delegates are
    // gone before the view is destroyed.
    RecordingDelegate *recording = owner.get();
    auto *decorator = new RowWiseHoverDelegateDecorator(recording, &view);
    EXPECT_EQ(decorator->parent(), recording);
    moveMouse(view.viewport(), view.visualRect(model.index(0, 0)).center());

    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // Every cell is offered hover and focus, so the test shows what the decorator takes away:
    // focus everywhere, and hover only on the unselectable cell of the hovered row 0.
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_MouseOver;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column)
            decorator->paint(&painter, option, model.index(row, column));
    }
    const auto state = [&](int r, int c) { return recording->states.value(qMakePair(r, c)); };
    EXPECT_TRUE(state(0, 0) & QStyle::State_MouseOver);
    EXPECT_FALSE(state(0, 1) & QStyle::State_MouseOver) << "not selectable";
    EXPECT_TRUE(state(1, 0) & QStyle::State_MouseOver) << "kept as the view gave it";
    for (auto s : recording->states)
        EXPECT_FALSE(s & QStyle::State_HasFocus);

    // A selected alerting cell is drawn by the decorator itself.
    recording->states.clear();
    model.setData(model.index(1, 1), true, AlertWhenSelected);
    // Both conditions are needed for the decorator to draw by itself. Cell (1, 0) is selected but
    // has no alert, so it still reaches the wrapped delegate.
    option.state |= QStyle::State_Selected;
    decorator->paint(&painter, option, model.index(1, 1));
    decorator->paint(&painter, option, model.index(1, 0));
    EXPECT_FALSE(recording->states.contains(qMakePair(1, 1)));
    EXPECT_TRUE(recording->states.contains(qMakePair(1, 0)));
    painter.end();

    // A view listens to the delegate it was given, here the decorator, so a commit from the
    // wrapped delegate has to be passed on or edits would be lost.
    QSignalSpy committed(decorator, &QAbstractItemDelegate::commitData);
    Q_EMIT recording->commitData(&view);
    EXPECT_EQ(committed.count(), 1);
}

TEST(TwoLineItemDelegate, KeepsTwoLinesOfHeight)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Main"), Qt::UserRole);
    // The two roles name where the first and the second line are read from.
    TwoLineItemDelegate delegate(Qt::UserRole, Qt::UserRole + 1);
    QStyleOptionViewItem option;
    option.fontMetrics = QFontMetrics(QApplication::font());
    const int h = option.fontMetrics.height();
    // Two lines plus 12 pixels of spacing: a font height of 16 gives 44. The height is the same
    // while the second line has no text yet.
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(), 2 * h + 12);

    const QImage oneLine = paintCell(delegate, model, QSize(200, 2 * h + 12));
    model.setData(model.index(0, 0), QStringLiteral("Second"), Qt::UserRole + 1);
    const QImage twoLines = paintCell(delegate, model, QSize(200, 2 * h + 12));
    const auto lowerInk = [h](const QImage &image) {
        // Starts just below the first line, so that its descenders do not count. With a font
        // height of 16 the scan covers rows 23 to 43.
        for (int y = 5 + h + 2; y < image.height(); ++y)
            for (int x = 16; x < 100; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_FALSE(lowerInk(oneLine));
    EXPECT_TRUE(lowerInk(twoLines));
}

// A cell as wide as the size hint shows both lines whole: it paints what a
// far wider cell paints, whichever line is the longer.
TEST(TwoLineItemDelegate, SizeHintHoldsTheLongerLineWithItsIndent)
{
    struct Case
    {
        const char *first;
        const char *second;
    };
    // The first case has the longer first line, the second the longer second line, so a hint that
    // measures only one of them fails in one case.
    for (const Case &c : {Case{"Demo Line Element 8", "3 Presets"}, Case{"Demo", "Brenholt Demo Speakers"}}) {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QString::fromLatin1(c.first), Qt::UserRole);
        model.setData(model.index(0, 0), QString::fromLatin1(c.second), Qt::UserRole + 1);
        TwoLineItemDelegate delegate(Qt::UserRole, Qt::UserRole + 1);
        QStyleOptionViewItem option;
        option.fontMetrics = QFontMetrics(QApplication::font());
        const QSize hint = delegate.sizeHint(option, model.index(0, 0));
        // Both images get this width, since images of different sizes would never compare equal. A
        // hint that is too narrow shows up as clipped or shortened text in the fitting image
        // alone.
        const int canvas = hint.width() + 400;
        const QImage fitting = paintCell(delegate, model, hint, canvas);
        const QImage wide = paintCell(delegate, model, QSize(canvas, hint.height()));
        EXPECT_TRUE(fitting == wide) << "cut at the right: " << c.first << " / " << c.second << ": " << hint.width();
    }
}

TEST(RichTextDelegate, ReadsMarkdownOrHtml)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("**bold** <b>x</b>"));
    // The argument selects the reader: 1 treats the text as Markdown, 0 as HTML, where the
    // asterisks remain as visible characters.
    RichTextDelegate markdown(1);
    RichTextDelegate html(0);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 20);
    const QSize md = markdown.sizeHint(option, model.index(0, 0));
    const QSize ht = html.sizeHint(option, model.index(0, 0));
    EXPECT_GT(md.height(), 0);
    EXPECT_GT(ht.width(), 0);
    EXPECT_NE(md.width(), ht.width()) << "the asterisks are markup in one and text in the other";
    EXPECT_TRUE(inkBetween(paintCell(html, model, QSize(200, 24)), 0, 100));
}

TEST(ReadOnlyDelegate, MarksEveryCellReadOnly)
{
    struct Probe : ReadOnlyDelegate {
        void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
        {
            // Recorded before the base class runs, so it shows the state as paint() passes it in.
            // paintCell() sets only the enabled flag, which means a read-only flag seen here was
            // added by the delegate.
            seen = option->state;
            ReadOnlyDelegate::initStyleOption(option, index);
        }
        mutable QStyle::State seen;
    } delegate;
    QStandardItemModel model(1, 1);
    paintCell(delegate, model, QSize(50, 20));
    EXPECT_TRUE(delegate.seen & QStyle::State_ReadOnly);
}

TEST(VerticalLabel, TurnsItsSizeAndText)
{
    VerticalLabel label(QStringLiteral("Output"));
    QLabel plain(QStringLiteral("Output"));
    // A quarter turn swaps width and height, so an ordinary label with the same text gives the
    // expected size.
    EXPECT_EQ(label.sizeHint(), plain.sizeHint().transposed());
    EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint().transposed());
    label.setFixedSize(20, 100);
    const QImage image = label.grab().toImage();
    // Assumes that the corner pixel is free of text; whatever differs from it counts as ink.
    const QColor background = image.pixelColor(0, 0);
    // Starting values for an empty range. If no ink is found, bottom - top is -1 - 100 = -101 and
    // both checks below fail.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Left-aligned text reading upwards starts at the bottom and runs taller than wide.
    EXPECT_GT(bottom - top, 20);
    // In a label 100 pixels tall this puts the start of the text in the lower part; text that
    // began at the top would end too early.
    EXPECT_GT(bottom, 60);
}
