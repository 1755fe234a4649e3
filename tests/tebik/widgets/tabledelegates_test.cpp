/*
 * Drives two table cell delegates with simulated mouse and key events, direct delegate calls and
 * painting into an image, then checks what reaches the model, the view and the log. Role data in
 * the model decides how a cell behaves, so a test fills in the roles first, shows the table where
 * it needs layout and focus, and then acts. Table pairs a model that logs its writes with a view,
 * and EqTable builds on it with rows already filled in. The log also holds the setup calls, so
 * tests clear it before the step they measure.
 */
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include "tebik/widgets/eq/eqtabledelegate.h"
#include "tebik/widgets/tables/fancytabledelegate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Tebik;

namespace {

//! Counts the writes that reach it.
class CountingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // The value is logged before it is forwarded, so a write that the base class refuses still
    // counts. A change made through a QStandardItem does not pass through here, which lets a test
    // alter the data without adding to the log.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        writes.append(value);
        return QStandardItemModel::setData(index, value, role);
    }
    QVariantList writes;
};

//! Records the key presses the view itself receives.
class KeyRecordingView : public QTableView
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Key and modifiers are packed into one int, so Alt+P is a different entry from plain P
        // and matches Qt::Key_P | Qt::AltModifier.
        keys.append(event->key() | int(event->modifiers()));
        QTableView::keyPressEvent(event);
    }
};

template<typename View>
struct Table {
    explicit Table(int rows, int columns)
        : model(rows, columns)
    {
        view.setModel(&model);
        view.resize(500, 300);
    }
    // A failed ASSERT leaves this helper but not the calling test, which then carries on. The
    // window has to be active for keyboard focus to work, and draining the events lets pending
    // layout and paint work finish before cells are located.
    void show()
    {
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        QApplication::processEvents();
    }
    // The point is in viewport coordinates, so mouse events that use it must be sent to
    // view.viewport(), not to the view.
    QPoint centre(int row, int column) const { return view.visualRect(model.index(row, column)).center(); }

    // Declared before the view so that it is destroyed after it: the view keeps a plain pointer to
    // the model and does not own it.
    CountingModel model;
    View view;
};

} // namespace

// Row 0 is an enabled toggle and row 1 a disabled one, both starting at false. The value of row 0
// goes false, true on release, still true after Return, and false again after Space.
TEST(FancyTableDelegate, ToggleFlipsOnReleaseAndSpaceOnly)
{
    Table<QTableView> t(2, 1);
    t.view.setItemDelegate(new FancyTableDelegate(&t.view));
    for (int row = 0; row < 2; ++row) {
        t.model.setData(t.model.index(row, 0), QStringLiteral("toggle"), CellKind);
        t.model.setData(t.model.index(row, 0), false, Qt::EditRole);
    }
    t.model.item(1, 0)->setEnabled(false);
    t.show();
    const QModelIndex cell = t.model.index(0, 0);
    QWidget *viewport = t.view.viewport();

    QTest::mousePress(viewport, Qt::LeftButton, {}, t.centre(0, 0));
    EXPECT_FALSE(cell.data(Qt::EditRole).toBool()) << "a press is no activation";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, t.centre(0, 0));
    EXPECT_TRUE(cell.data(Qt::EditRole).toBool());

    // Key presses act on the current cell, so it is set explicitly rather than left to the earlier
    // click.
    t.view.setCurrentIndex(cell);
    QTest::keyClick(&t.view, Qt::Key_Return);
    EXPECT_TRUE(cell.data(Qt::EditRole).toBool());
    QTest::keyClick(&t.view, Qt::Key_Space);
    EXPECT_FALSE(cell.data(Qt::EditRole).toBool());

    t.model.writes.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, t.centre(1, 0));
    EXPECT_TRUE(t.model.writes.isEmpty()) << "a disabled cell does not flip";
}

// Row 0 carries an action and row 1 does not. With an action the click triggers it and leaves the
// model alone; without one the click shows up as a single write of an invalid QVariant.
TEST(FancyTableDelegate, ButtonTriggersItsActionOrSendsAnEmptyValue)
{
    Table<QTableView> t(2, 1);
    t.view.setItemDelegate(new FancyTableDelegate(&t.view));
    QAction action(QStringLiteral("Remove"));
    QSignalSpy triggered(&action, &QAction::triggered);
    t.model.setData(t.model.index(0, 0), QStringLiteral("button"), CellKind);
    t.model.setData(t.model.index(0, 0), QVariant::fromValue(&action), Action);
    t.model.setData(t.model.index(1, 0), QStringLiteral("button"), CellKind);
    t.show();
    t.model.writes.clear();
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.centre(0, 0));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(t.model.writes.isEmpty());
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.centre(1, 0));
    ASSERT_EQ(t.model.writes.size(), 1);
    EXPECT_FALSE(t.model.writes.first().isValid());
}

TEST(FancyTableDelegate, MenuCellRunsItsActions)
{
    Table<QTableView> t(1, 1);
    t.view.setItemDelegate(new FancyTableDelegate(&t.view));
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    QSignalSpy chosen(&second, &QAction::triggered);
    t.model.setData(t.model.index(0, 0), QStringLiteral("menu"), CellKind);
    t.model.setData(t.model.index(0, 0), QVariant::fromValue(QList<QAction *>{&first, &second}), Items);
    t.show();
    // Armed before the click because the result is checked as soon as mouseClick returns, so this
    // callback has to run while the click is still being handled, with the menu open.
    QTimer::singleShot(50, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().size(), 2);
        menu->actions().at(1)->trigger();
        // Triggering an action from code does not dismiss the popup, so it is closed by hand;
        // otherwise it would stay open and could hold up the click.
        menu->close();
    });
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.centre(0, 0));
    EXPECT_EQ(chosen.count(), 1);
}

// The decimals are those needed to write the resolution, and one step is ten times the resolution:
// 0.01 gives 2 decimals and a step of 0.1, while 5 gives none and a step of 50.
TEST(FancyTableDelegate, ScalarEditorTakesStepsFromTheResolution)
{
    struct {
        double resolution;
        int decimals;
        double step;
    } cases[] = {{0.01, 2, 0.1}, {5, 0, 50}, {0.1, 1, 1}, {0.001, 3, 0.01}};
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setModel(&model);
    // Declared after the view, its parent, so that it is destroyed first and drops out of the
    // view's children; otherwise the view would try to delete an object on the stack.
    FancyTableDelegate delegate(&view);
    const QModelIndex cell = model.index(0, 0);
    model.setData(cell, QStringLiteral("scalar"), CellKind);
    model.setData(cell, -10.0, Minimum);
    model.setData(cell, 10.0, Maximum);
    model.setData(cell, QStringLiteral(" dB"), Suffix);
    for (const auto &c : cases) {
        model.setData(cell, c.resolution, Resolution);
        // The unique_ptr deletes the editor at the end of each round, although the view is its
        // parent, so editors do not pile up.
        std::unique_ptr<QWidget> editor(delegate.createEditor(&view, QStyleOptionViewItem(), cell));
        auto *box = qobject_cast<QDoubleSpinBox *>(editor.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->decimals(), c.decimals) << c.resolution;
        EXPECT_DOUBLE_EQ(box->singleStep(), c.step) << c.resolution;
        EXPECT_EQ(box->minimum(), -10.0);
        EXPECT_EQ(box->suffix(), QStringLiteral(" dB"));
    }
    ZuvTest::LogCapture log;
    model.setData(cell, QStringLiteral("slider"), CellKind);
    EXPECT_EQ(delegate.createEditor(&view, QStyleOptionViewItem(), cell), nullptr);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("No editor implemented for type \"slider\" in FancyTableDelegate!")));
}

// The stored value is looked up in ItemValues to preselect an entry: 20 is at index 1, "Mid".
// Choosing index 2 must write 30, the value at that position, and not the text "High".
TEST(FancyTableDelegate, ValueListWritesTheChoiceAndCloses)
{
    Table<QTableView> t(1, 1);
    t.view.setItemDelegate(new FancyTableDelegate(&t.view));
    const QModelIndex cell = t.model.index(0, 0);
    t.model.setData(cell, QStringLiteral("valuelist"), CellKind);
    t.model.setData(cell, QStringList{QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")}, Items);
    t.model.setData(cell, QVariantList{10, 20, 30}, ItemValues);
    t.model.setData(cell, 20, Qt::EditRole);
    t.show();
    t.model.writes.clear();
    t.view.edit(cell);
    // A QPointer turns null when the combo box is deleted, which is how the end of the edit is
    // detected below.
    QPointer<QComboBox> combo = t.view.findChild<QComboBox *>();
    ASSERT_FALSE(combo.isNull());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(combo->view()->isVisible()) << "the list opens at once";
    EXPECT_TRUE(t.model.writes.isEmpty()) << "opening is no choice";

    combo->hidePopup();
    combo->setCurrentIndex(2);
    EXPECT_EQ(t.model.writes, QVariantList{30});
    EXPECT_EQ(cell.data(Qt::EditRole).toInt(), 30);
    // The write is visible at once, but the editor may be deleted later from the event loop, hence
    // the wait.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return combo.isNull(); }, 5000)) << "the edit ended";
}

// The outline belongs to the row as a whole: all cells get the top and bottom edges, the first
// column adds the left edge and the last column the right one.
TEST(FancyTableDelegate, FramedRowIsOutlined)
{
    QStandardItemModel model(1, 3);
    QTableView view;
    view.setModel(&model);
    FancyTableDelegate delegate(&view);
    for (int column = 0; column < 3; ++column)
        model.setData(model.index(0, column), true, Framed);
    const auto paint = [&](int column) {
        // With 40 by 20 pixels the edges lie at x 0 and 39 and y 0 and 19. The probes sit halfway
        // along an edge, at x 20 or y 10, so that a corner pixel of a neighbouring edge cannot be
        // mistaken for it.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        delegate.paint(&painter, option, model.index(0, column));
        return image;
    };
    const auto isWhite = [](const QImage &image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); };
    const QImage first = paint(0);
    const QImage middle = paint(1);
    const QImage last = paint(2);
    EXPECT_FALSE(isWhite(middle, 20, 0));
    EXPECT_FALSE(isWhite(middle, 20, 19));
    EXPECT_FALSE(isWhite(first, 0, 10));
    EXPECT_TRUE(isWhite(first, 39, 10));
    EXPECT_TRUE(isWhite(middle, 0, 10));
    EXPECT_TRUE(isWhite(middle, 39, 10));
    EXPECT_FALSE(isWhite(last, 39, 10));
}

namespace {

//! An EQ table: row r has a scalar gain (column 0), an "on" check box
//! (column 1) and a remove button (column 2).
struct EqTable : Table<KeyRecordingView> {
    EqTable()
        : Table(3, 3)
    {
        view.setItemDelegate(new EqTableDelegate(&view));
        for (int row = 0; row < 3; ++row) {
            model.setData(model.index(row, 0), QStringLiteral("scalar"), EditorKindRole);
            model.setData(model.index(row, 0), -3.0, Qt::EditRole);
            model.setData(model.index(row, 0), 0.1, StepRole);
            model.setData(model.index(row, 0), -20.0, MinimumRole);
            model.setData(model.index(row, 0), 20.0, MaximumRole);
            model.setData(model.index(row, 1), QStringLiteral("button"), EditorKindRole);
            model.setData(model.index(row, 1), QStringLiteral("checkbox"), ButtonStyleRole);
            model.setData(model.index(row, 1), false, Qt::DisplayRole);
            model.setData(model.index(row, 2), QStringLiteral("button"), EditorKindRole);
            model.setData(model.index(row, 2), QStringLiteral("remove"), ButtonStyleRole);
        }
    }
};

} // namespace

TEST(EqTableDelegate, RightPressNeitherSelectsNorEdits)
{
    EqTable t;
    // With every trigger enabled a press would normally open an editor, so the missing one is down
    // to how the right button is handled. The left click at the end shows that the cell can be
    // selected.
    t.view.setEditTriggers(QAbstractItemView::AllEditTriggers);
    t.show();
    QTest::mouseClick(t.view.viewport(), Qt::RightButton, {}, t.centre(1, 0));
    EXPECT_FALSE(t.view.selectionModel()->isSelected(t.model.index(1, 0)));
    EXPECT_EQ(t.view.indexWidget(t.model.index(1, 0)), nullptr) << "no editor opened";
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, {}, t.centre(1, 0));
    EXPECT_TRUE(t.view.selectionModel()->isSelected(t.model.index(1, 0)));
}

// Opens the scalar editor on row 0, whose StepRole of 0.1 gives one decimal and a single step of
// 1.0. Alt+P typed into it must arrive at the view, while a plain digit stays with the editor.
TEST(EqTableDelegate, AltKeysInAnEditorReachTheView)
{
    EqTable t;
    t.show();
    t.view.edit(t.model.index(0, 0));
    auto *box = t.view.findChild<QDoubleSpinBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->singleStep(), 1.0);
    EXPECT_EQ(box->decimals(), 1);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(t.view.keys.contains(Qt::Key_P | Qt::AltModifier));
    t.view.keys.clear();
    QTest::keyClick(box, Qt::Key_5);
    EXPECT_TRUE(t.view.keys.isEmpty());
}

// Covers both directions between check box and model: a click gives exactly one write, and a
// change in the model updates the box without any write.
TEST(EqTableDelegate, CheckBoxWritesOnceAndOnlyWhenTheModelDiffers)
{
    EqTable t;
    t.show();
    auto *check = qobject_cast<QCheckBox *>(t.view.indexWidget(t.model.index(0, 1)));
    ASSERT_NE(check, nullptr);
    t.model.writes.clear();
    QStyleOptionButton option;
    option.initFrom(check);
    // A check box may be wider than the area that reacts to clicks, so the click is aimed at the
    // indicator instead of the widget's centre.
    const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    QTest::mouseClick(check, Qt::LeftButton, {}, indicator.center());
    EXPECT_EQ(t.model.writes, QVariantList{true});
    QApplication::processEvents();
    EXPECT_EQ(t.model.writes.size(), 1) << "repainting the new state writes nothing";

    // The model changes by itself: painting follows it without writing back.
    t.model.writes.clear();
    // Set through the item so that it bypasses the write log; whatever appears there afterwards
    // would come from the delegate.
    t.model.item(2, 1)->setData(true, Qt::DisplayRole);
    // repaint() paints immediately, so the box can be checked on the next lines without running
    // the event loop.
    t.view.viewport()->repaint();
    auto *other = qobject_cast<QCheckBox *>(t.view.indexWidget(t.model.index(2, 1)));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->isChecked());
    EXPECT_TRUE(t.model.writes.isEmpty());
}

TEST(EqTableDelegate, RemoveButtonRemovesItsRow)
{
    EqTable t;
    // Marks row 1 with -9 while the others hold -3. Once row 0 is removed, finding -9 at the top
    // shows that the right row went.
    t.model.setData(t.model.index(1, 0), -9.0, Qt::EditRole);
    t.show();
    auto *remove = qobject_cast<QPushButton *>(t.view.indexWidget(t.model.index(0, 2)));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(t.model.rowCount(), 2);
    EXPECT_EQ(t.model.index(0, 0).data(Qt::EditRole).toDouble(), -9.0);
}

// Here the entry is found by its display text, "Shelf" at index 1, while setModelData writes the
// matching entry of ValueListDataRole: 0 for "Peak".
TEST(EqTableDelegate, ValueListAndUnknownKinds)
{
    EqTable t;
    const QModelIndex cell = t.model.index(0, 0);
    t.model.setData(cell, QStringLiteral("valuelist"), EditorKindRole);
    t.model.setData(cell, QStringList{QStringLiteral("Peak"), QStringLiteral("Shelf")}, ValueListRole);
    t.model.setData(cell, QVariantList{0, 1}, ValueListDataRole);
    t.model.setData(cell, QStringLiteral("Shelf"), Qt::DisplayRole);
    t.show();
    EqTableDelegate *delegate = static_cast<EqTableDelegate *>(t.view.itemDelegate());
    std::unique_ptr<QWidget> editor(delegate->createEditor(&t.view, QStyleOptionViewItem(), cell));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    delegate->setEditorData(combo, cell);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(combo->property("uninitialized").toBool());
    combo->setCurrentIndex(0);
    // Cleared after the index change so that the one write left is that of setModelData.
    t.model.writes.clear();
    delegate->setModelData(combo, &t.model, cell);
    EXPECT_EQ(t.model.writes, QVariantList{0});

    ZuvTest::LogCapture log;
    for (const char *kind : {"int", "string", ""}) {
        t.model.setData(cell, QString::fromLatin1(kind), EditorKindRole);
        EXPECT_EQ(delegate->createEditor(&t.view, QStyleOptionViewItem(), cell), nullptr);
    }
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("No editor implemented for type \"int\" in EqTableDelegate!")));
    // Each of the three kinds yields no editor and one warning, hence the count of 3.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No editor implemented for type")), 3);
}
