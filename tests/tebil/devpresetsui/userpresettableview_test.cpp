// The user preset table view over a small library model: the editing
// actions, the confirmation, the context menu and drag and drop.

#include "tebil/devpresetsui/userpresettableview.h"

#include "tebik/widgets/prompt.h"
#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"
#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"

#include "countingiconprovider.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Zuv::Sui::UserPresetTableView;
using Index = Tebik::PresetInfoList::Index;

//! A library of named presets; records what the view asks of it.
class TestLibrary : public QStandardItemModel, public Tebil::AbstractUserPresetLibItf
{
public:
    // Each name becomes a row with an empty second column. The deletable flag sits on the first
    // column's item, where a test can withdraw it for one row.
    explicit TestLibrary(const QStringList &names)
    {
        setColumnCount(2);
        for (const QString &name : names) {
            auto *item = new QStandardItem(name);
            item->setData(true, UserPresetTableView::DeletableRole);
            appendRow({item, new QStandardItem()});
        }
    }

    // Adds one entry per call and leaves the rows in place, so row numbers stay valid after a
    // deletion and the size of the list counts the calls.
    void deletePresets(const QList<int> &rows) override { deleted.append(rows); }
    QString libraryTitle() const override { return QStringLiteral("\"Lib <1>\""); }
    // Agrees to any non-empty selection, so a delete action that is disabled despite a selection
    // owes that to the deletable flag and not to this answer.
    bool canDeletePresets(const QModelIndexList &selection) const override { return !selection.isEmpty(); }

    // Gives the caller a newly allocated object, as the Qt model interface expects. The row is
    // narrowed to eight bits, which the ten rows of the fixture fit.
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        QList<Index> dragged;
        for (const QModelIndex &index : indexes)
            dragged << Index(quint8(index.row()), true, 0);
        return new Tebil::DeviceUserPresetMimeData(nullptr, dragged);
    }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &) const override
    {
        // The cast yields null for foreign or absent data, so both are refused, as is any action
        // but copying.
        return qobject_cast<const Tebil::UserPresetMimeData *>(data) && action == Qt::CopyAction;
    }
    // Only notes the action and row and inserts nothing, so a test sees exactly what the view
    // passed.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &) override
    {
        drops.append({action, row});
        return data != nullptr;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return QStandardItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }

    QList<QList<int>> deleted;
    QList<QPair<Qt::DropAction, int>> drops;
};

//! Answers message boxes with the button of the given text and keeps what they showed.
class AnsweringPrompt : public Tebik::Prompt
{
public:
    // Stands in for a modal box: nothing is opened, and the button is found by its exact text.
    // Without a match the result is null, meaning no button was chosen. Titles and texts
    // accumulate over calls, while the format flag describes the latest box only.
    QAbstractButton *exec(QMessageBox &box) override
    {
        titles << box.windowTitle();
        texts << box.text();
        plainText = box.textFormat() == Qt::PlainText;
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == answer)
                return button;
        }
        return nullptr;
    }

    QString answer = QStringLiteral("Delete");
    QStringList titles;
    QStringList texts;
    bool plainText = false;
};

//! Lets a test say where a drag comes from.
class SourceView : public UserPresetTableView
{
public:
    // The event is ignored. Null, the initial value, stands for a drag from elsewhere, and the
    // view's own address for a drag within it.
    QObject *dragSource(const QDropEvent *) const override { return source; }
    QObject *source = nullptr;
};

//! The application installs the icon factory before any view exists.
struct IconsInstalled
{
    IconsInstalled()
    {
        // The log is static because the provider receives its address and passes to the style
        // object, which outlives this constructor. The check below keeps a provider that is
        // already installed, so later fixtures do not replace it.
        static WidgetsTest::ProviderLog iconLog;
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style->iconProvider())
            style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&iconLog));
    }
};

class ViewFixture : public ::testing::Test
{
protected:
    ViewFixture()
    {
        // The members exist by the time this body runs, so the prompt can be installed by address.
        // The destructor takes it out again before the member is destroyed.
        Tebik::Prompt::install(&prompt);
        view.setModel(&library);
        view.resize(400, 600);
    }
    ~ViewFixture() override { Tebik::Prompt::install(nullptr); }

    void select(const QList<int> &rows)
    {
        // Rows are added one at a time in the order given, each across both columns, so a test can
        // build an unsorted selection such as 5, 2, 9. The selection model exists only once the
        // view has a model.
        view.selectionModel()->clearSelection();
        for (int r : rows)
            view.selectionModel()->select(library.index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    //! The texts of the visible entries of the context menu at a viewport position ("-" for separators).
    QStringList contextMenuAt(const QPoint &pos)
    {
        QStringList entries;
        // Queued before the event is sent, because the menu is read while sendEvent() is still
        // running: the timer fires in the menu's event loop, and closing the menu lets the call
        // return. Without a popup the list stays empty.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                if (a->isVisible())
                    entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view.viewport(), &event);
        return entries;
    }
    QPoint centreOfRow(int row) { return view.visualRect(library.index(row, 0)).center(); }

    // Members are built in this order and destroyed in reverse. The icons must precede the view,
    // and the view must go before the library it shows.
    IconsInstalled icons;
    AnsweringPrompt prompt;
    TestLibrary library{{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}};
    SourceView view;
};

TEST_F(ViewFixture, TheDeleteActionFollowsTheSelection)
{
    view.setEditable(true);
    EXPECT_FALSE(view.deleteAction()->isVisible());
    EXPECT_FALSE(view.copyAction()->isEnabled());

    select({0});
    EXPECT_TRUE(view.deleteAction()->isVisible());
    EXPECT_TRUE(view.deleteAction()->isEnabled());
    EXPECT_EQ(view.deleteAction()->text(), QStringLiteral("Delete \"A\""));
    EXPECT_TRUE(view.copyAction()->isEnabled());

    select({1, 2, 3});
    EXPECT_EQ(view.deleteAction()->text(), QStringLiteral("Delete 3 Presets"));

    // A preset that may not be deleted leaves the action visible but disabled, unlike an empty
    // selection, which hides it.
    library.item(4)->setData(false, UserPresetTableView::DeletableRole);
    select({4});
    EXPECT_TRUE(view.deleteAction()->isVisible());
    EXPECT_FALSE(view.deleteAction()->isEnabled());
}

TEST_F(ViewFixture, ConfirmedDeletionsPassTheRowsAscending)
{
    // Selected out of order on purpose; the library must receive 2, 5, 9 in a single call.
    select({5, 2, 9});
    view.deleteAction()->trigger();
    ASSERT_EQ(library.deleted.size(), 1);
    EXPECT_EQ(library.deleted.first(), (QList<int>{2, 5, 9}));
    EXPECT_EQ(prompt.titles.last(), QStringLiteral("Delete 3 Presets?"));
    EXPECT_EQ(prompt.texts.last(), QStringLiteral("Irrecoverably delete 3 presets from \"Lib <1>\"?"));
    EXPECT_TRUE(prompt.plainText) << "names come from devices";

    prompt.answer = QStringLiteral("Cancel");
    // Row 1 is outside the selection, so the prompt has to name "B" from the argument. The count
    // of calls staying at 1 shows that declining deletes nothing.
    view.confirmAndDeleteRow(1);
    EXPECT_EQ(library.deleted.size(), 1);
    EXPECT_EQ(prompt.titles.last(), QStringLiteral("Delete \"B\"?"));
    EXPECT_EQ(prompt.texts.last(), QStringLiteral("Irrecoverably delete the preset \"B\" from \"Lib <1>\"?"));
}

TEST_F(ViewFixture, TheContextMenuAddsRowActionsForOneSelectedRowOnly)
{
    view.setEditable(true);
    view.show();
    QAction recall(QStringLiteral("Recall"));
    library.item(0)->setData(QVariant::fromValue(QList<QAction *>{&recall}), UserPresetTableView::RowActionsRole);
    // A point just above the lower edge, expected to be under the last row; the assertion stops
    // the test if the rows reach that far.
    const QPoint below(10, view.viewport()->height() - 2);
    ASSERT_FALSE(view.indexAt(below).isValid());

    EXPECT_EQ(contextMenuAt(below), (QStringList{"Copy", "Paste"}));
    select({0});
    // The selection alone brings the delete entry, but "Recall" needs the click to land on the row
    // too.
    EXPECT_EQ(contextMenuAt(below), (QStringList{"Copy", "Paste", "-", "Delete \"A\""}));
    EXPECT_EQ(contextMenuAt(centreOfRow(0)), (QStringList{"Copy", "Paste", "-", "Recall", "-", "Delete \"A\""}));
    select({0, 1});
    EXPECT_EQ(contextMenuAt(centreOfRow(0)), (QStringList{"Copy", "Paste", "-", "Delete 2 Presets"}));

    view.setEditable(false);
    // Outside editing, the copy entry disappears while paste and delete remain.
    EXPECT_EQ(contextMenuAt(centreOfRow(0)), (QStringList{"Paste", "-", "Delete 2 Presets"}));
}

TEST_F(ViewFixture, CopyAnswersItsShortcutOnlyInAnEditableView)
{
    view.show();
    QApplication::setActiveWindow(&view);
    // Shortcuts reach only the active window, so the test cannot go on without activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    select({1});
    // A known text replaces whatever an earlier test left, so the expected result can come only
    // from the key press.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    view.setEditable(true);
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Presets on \"\":\n\n"));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    view.setEditable(false);
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_FALSE(qobject_cast<const Tebil::UserPresetMimeData *>(QGuiApplication::clipboard()->mimeData()))
        << "the table's own copy of a cell text may remain, the presets' copy does not";
}

TEST_F(ViewFixture, PasteFollowsTheClipboard)
{
    // The clipboard takes ownership of the object.
    QGuiApplication::clipboard()->setMimeData(new Tebil::DeviceUserPresetMimeData(nullptr, {Index(1, true, 0)}));
    EXPECT_TRUE(view.pasteAction()->isEnabled());
    view.pasteAction()->trigger();
    ASSERT_EQ(library.drops.size(), 1);
    // Pasting goes through the model's drop handling. Row -1 is Qt's way of saying that no
    // particular position was meant.
    EXPECT_EQ(library.drops.first(), qMakePair(Qt::CopyAction, -1));

    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(view.pasteAction()->isEnabled());

    UserPresetTableView bare;
    bare.pasteAction()->trigger(); // without a model: nothing happens
    EXPECT_FALSE(bare.pasteAction()->isEnabled());
}

TEST_F(ViewFixture, OnlyUserPresetsAreDraggedAndTheSourceDecidesTheAction)
{
    view.show();
    // These live on the stack because drag events only refer to their data; they must outlast the
    // events below.
    Tebil::DeviceUserPresetMimeData presets(nullptr, {Index(0, true, 0)});
    QMimeData text;
    text.setText(QStringLiteral("A"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    const QPoint pos = centreOfRow(2);

    for (QMimeData *refused : {&text, &files}) {
        // Both actions are offered, so a refusal can only be due to the kind of data.
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, refused, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &presets, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QDragMoveEvent fromElsewhere(pos, Qt::CopyAction | Qt::MoveAction, &presets, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &fromElsewhere);
    EXPECT_EQ(fromElsewhere.dropAction(), Qt::CopyAction);

    // Same data and same offered actions as before; only the source changes, which turns the copy
    // into a move.
    view.source = &view;
    QDragMoveEvent fromItself(pos, Qt::CopyAction | Qt::MoveAction, &presets, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &fromItself);
    EXPECT_EQ(fromItself.dropAction(), Qt::MoveAction);
}

} // namespace
