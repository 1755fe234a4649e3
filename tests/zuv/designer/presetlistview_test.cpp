// The Designer's preset list on a small two-column model like the project's
// preset table: the requests its menu, keys and clicks make, and the option
// a selected coloured row is painted with.
#include "zuv/designer/presetlist/hmxpresetlistview.h"

#include "testutil.h"

#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

//! Records the context menu's entries instead of running it, and triggers one when asked.
class MenuRecordingView : public HmxPresetListView
{
public:
    // The menu arrives here already filled, so its entries can be read without a popup blocking
    // the test. The position is not used.
    void execContextMenu(QMenu &menu, const QPoint &) override
    {
        ++menus;
        entries.clear();
        // Separators are left out of entries but still count in menu.actions(). The delete entry
        // is therefore entries.at(2), while its trigger index is 3.
        for (QAction *action : menu.actions())
            if (!action->isSeparator())
                entries << qMakePair(action->text(), action->isEnabled());
        // A negative trigger records and fires nothing, which is the default. The index is not
        // checked against the number of actions, so a test must set one that exists.
        if (trigger >= 0)
            menu.actions().at(trigger)->trigger();
    }

    int menus = 0;
    int trigger = -1;
    QList<QPair<QString, bool>> entries;
};

class PresetListViewTest : public ::testing::Test
{
protected:
    // Replaces the rows with one per name. clear() also drops the columns, so both are put back
    // before setModelColumn(), because QListView ignores a column the model does not have. For the
    // same reason the view needs its model before the first call.
    void fill(const QStringList &names)
    {
        model.clear();
        model.setColumnCount(2);
        for (const QString &name : names)
            model.appendRow({new QStandardItem(QStringLiteral("id")), new QStandardItem(name)});
        view.setModelColumn(1);
    }

    // The view is shown and exposed before a test runs, so that rows have real geometry for
    // rowCentre() and the viewport can take mouse events.
    void SetUp() override
    {
        view.setModel(&model);
        fill({"A", "B", "C"});
        view.resize(200, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The point is in viewport coordinates, so events built from it go to view.viewport() and not
    // to the view itself.
    QPoint rowCentre(int row) { return view.visualRect(model.index(row, 1)).center(); }

    // sendEvent() delivers synchronously: when this returns, the menu has been recorded and a
    // triggered action has already emitted its request.
    void openMenuAt(const QPoint &pos)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // Declared before the view, so the view is destroyed first and never outlives the model it
    // shows.
    QStandardItemModel model;
    MenuRecordingView view;
};

} // namespace

TEST_F(PresetListViewTest, MenuEntriesFollowTheRowsPlace)
{
    struct Case
    {
        QStringList names;
        int row;
        bool up, down, remove;
    };
    // A move is enabled where there is a neighbour on that side: row 0 of three cannot go up, row
    // 2 cannot go down. A single row can neither move nor be deleted.
    const QList<Case> cases{
        {{"A", "B", "C"}, 0, false, true, true},
        {{"A", "B", "C"}, 1, true, true, true},
        {{"A", "B", "C"}, 2, true, false, true},
        {{"Only"}, 0, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        fill(c.names);
        openMenuAt(rowCentre(c.row));
        const QString name = c.names.at(c.row);
        ASSERT_EQ(view.entries.size(), 3);
        EXPECT_EQ(view.entries.at(0), qMakePair(QStringLiteral("Move \"%1\" up in list").arg(name), c.up));
        EXPECT_EQ(view.entries.at(1), qMakePair(QStringLiteral("Move \"%1\" down in list").arg(name), c.down));
        EXPECT_EQ(view.entries.at(2), qMakePair(QStringLiteral("Delete \"%1\"").arg(name), c.remove));
    }

    // The last case leaves one row in a view 300 pixels high, so a point five pixels above the
    // viewport's bottom hits no row. The counter then has to stay where it was.
    const int menus = view.menus;
    openMenuAt(QPoint(10, view.viewport()->height() - 5));
    EXPECT_EQ(view.menus, menus) << "no menu below the rows";
}

TEST_F(PresetListViewTest, MenuEntriesRequestOnTheClickedRow)
{
    QSignalSpy swaps(&view, &HmxPresetListView::presetSwapRequested);
    QSignalSpy deletes(&view, &HmxPresetListView::deleteRequested);
    view.trigger = 0;
    openMenuAt(rowCentre(1));
    view.trigger = 1;
    openMenuAt(rowCentre(1));
    view.trigger = 3; // after the separator
    openMenuAt(rowCentre(2));
    // A swap request carries the clicked row and then its neighbour: row 1 moved up gives 1, 0 and
    // moved down gives 1, 2.
    ASSERT_EQ(swaps.count(), 2);
    EXPECT_EQ(swaps.at(0), (QVariantList{1, 0}));
    EXPECT_EQ(swaps.at(1), (QVariantList{1, 2}));
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.at(0).at(0).toInt(), 2);
}

TEST_F(PresetListViewTest, CtrlShiftArrowsRequestSwapsAndNeverMoveTheCurrentRow)
{
    QSignalSpy swaps(&view, &HmxPresetListView::presetSwapRequested);
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case
    {
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QVariantList swap; // empty: none
    };
    // Row 2 has nothing below and row 0 nothing above, so no swap is expected there. The keypad
    // variants matter because macOS sets that modifier on ordinary arrow keys.
    const QList<Case> cases{
        {1, Qt::Key_Down, chord, {1, 2}},
        {1, Qt::Key_Up, chord, {1, 0}},
        {2, Qt::Key_Down, chord, {}},
        {0, Qt::Key_Up, chord, {}},
        {1, Qt::Key_Down, chord | Qt::KeypadModifier, {1, 2}},
        {2, Qt::Key_Down, chord | Qt::KeypadModifier, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // Each case starts from its own current row and an empty spy, so a swap left over from the
        // case before cannot satisfy it.
        view.setCurrentIndex(model.index(c.row, 1));
        swaps.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(&view, &press);
        EXPECT_EQ(view.currentIndex().row(), c.row);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        // A new event starts out accepted. Ignoring it first means that the accepted flag checked
        // below can only come from the handling of the release.
        release.ignore();
        QCoreApplication::sendEvent(&view, &release);
        EXPECT_TRUE(release.isAccepted()) << "the release is consumed, swap or not";
        // value(0) gives an empty list when nothing was emitted, so a missing swap fails the
        // comparison instead of reading past the end.
        if (c.swap.isEmpty())
            EXPECT_EQ(swaps.count(), 0);
        else
            EXPECT_EQ(swaps.value(0), c.swap);
    }

    // Without the chord the arrows move the current row as in any list.
    view.setCurrentIndex(model.index(0, 1));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(swaps.count(), 0);
}

TEST_F(PresetListViewTest, OnlyTheLeftButtonMakesARowCurrent)
{
    QSignalSpy current(&view, &HmxPresetListView::sigCurrentChanged);
    view.setCurrentIndex(model.index(0, 1));
    // Making row 0 current may be announced as well, so the spy is emptied before the clicks are
    // counted.
    current.clear();
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, rowCentre(2));
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(current.count(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(view.currentIndex().row(), 2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toModelIndex().row(), 2);

    // A current index that becomes invalid is not announced.
    current.clear();
    view.setCurrentIndex(QModelIndex());
    EXPECT_EQ(current.count(), 0);
}

TEST_F(PresetListViewTest, ALongNameEndsInAnEllipsisInARowAsWideAsTheList)
{
    const QString longName = QStringLiteral("Speech Two-Way 12in Module Main Hall Lef");
    ASSERT_EQ(longName.size(), 40);
    fill({"Short", longName, longName});
    view.resize(150, 300);
    // Forces the layout now, since a resize may leave it pending and visualRect() would then
    // answer with old row widths.
    view.doItemsLayout();
    // Guards the checks below: if the name fitted into the 150 pixel list, they would pass without
    // any eliding.
    ASSERT_GT(view.fontMetrics().horizontalAdvance(longName), view.viewport()->width());

    // As wide as the list, where the painting elides the name: no row runs on beyond its edge.
    EXPECT_EQ(view.textElideMode(), Qt::ElideRight);
    for (int row = 0; row < 3; ++row)
        EXPECT_LE(view.visualRect(model.index(row, 1)).right(), view.viewport()->width()) << row;
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

TEST_F(PresetListViewTest, SelectListRowTakesTheNameColumn)
{
    // Only a row is passed, yet the expected index is in column 1, the one fill() made the view's
    // model column, and not in the id column.
    selectListRow(&view, 2);
    EXPECT_EQ(view.currentIndex(), model.index(2, 1));
}

TEST(PresetListDelegate, SelectedColouredRowsKeepTheirColourInBold)
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QColor(Qt::red), Qt::ForegroundRole);
    QStyleOptionViewItem option;
    option.font.setWeight(QFont::Normal);
    option.palette.setColor(QPalette::HighlightedText, Qt::white);

    option.state = QStyle::State_Selected | QStyle::State_Enabled;
    const QStyleOptionViewItem selected = HmxPresetListDelegate::paintOption(option, model.index(0, 0));
    // Which group a style paints with depends on the window being active and the widget enabled,
    // so the colour has to be in each of the three.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(selected.palette.color(group, QPalette::HighlightedText), QColor(Qt::red));
        EXPECT_EQ(selected.palette.color(group, QPalette::Text), QColor(Qt::red));
    }
    EXPECT_EQ(selected.font.weight(), int(QFont::Bold));

    // The same option without the selected state keeps its white highlight and normal weight, so
    // the earlier call changed the option it returned and not the one passed in.
    option.state = QStyle::State_Enabled;
    const QStyleOptionViewItem unselected = HmxPresetListDelegate::paintOption(option, model.index(0, 0));
    EXPECT_EQ(unselected.font.weight(), int(QFont::Normal));
    EXPECT_EQ(unselected.palette.color(QPalette::HighlightedText), QColor(Qt::white));

    // A brush is a colour too; a row without a colour stays as it is.
    model.setData(model.index(0, 0), QBrush(Qt::blue), Qt::ForegroundRole);
    option.state = QStyle::State_Selected;
    EXPECT_EQ(HmxPresetListDelegate::paintOption(option, model.index(0, 0)).palette.color(QPalette::HighlightedText),
              QColor(Qt::blue));
    model.setData(model.index(0, 0), QVariant(), Qt::ForegroundRole);
    EXPECT_EQ(HmxPresetListDelegate::paintOption(option, model.index(0, 0)).font.weight(), int(QFont::Normal));
}
