// Qt's own file dialog (the test platform has none) over a folder of its own,
// with its columns fitted: made as small as the user can drag it, it still
// shows each column and the names whole.

#include "testutil.h"
#include "waituntil.h"

#include "tebik/widgets/filedialogcolumns.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

namespace {

//! Qt's own \a dialog with its columns fitted, shown and exposed.
bool shownFitted(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    Tebik::fitFileDialogColumns(&dialog);
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

//! \a dialog as the user drags its corner in as far as it goes: true once it stands at its least size.
bool draggedToItsLeast(QWidget &dialog)
{
    dialog.resize(1, 1);
    return dialog.size() == dialog.minimumSize().expandedTo(dialog.minimumSizeHint());
}

TEST(FileDialogColumns, AtItsLeastSizeTheDialogShowsItsColumnsAndTheNamesWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("front-of-house-delay-tower-left.hmxp");
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a project\n");
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("Open Project"), folder.path());
    dialog.setViewMode(QFileDialog::Detail);
    ASSERT_TRUE(shownFitted(dialog));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(ZuvTest::waitUntil([view] { return view->model()->rowCount(view->rootIndex()) == 1; }, 10000));

    ZuvTest::waitUntil(
        [&] {
            return draggedToItsLeast(dialog)
                && view->header()->sectionSize(0) >= view->fontMetrics().horizontalAdvance(name);
        },
        5000);
    const QHeaderView *header = view->header();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible())
        << header->length() << " px of columns in a view " << view->viewport()->width() << " px wide";
    EXPECT_GE(header->sectionSize(0), view->fontMetrics().horizontalAdvance(name))
        << "the name column " << header->sectionSize(0) << " px at a dialog of " << dialog.width() << " px";
}

//! The places beside the listing ("Computer", the home folder), at the dialog's least width: each name whole.
TEST(FileDialogColumns, AtItsLeastSizeTheDialogShowsThePlacesNamesWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFileDialog dialog(nullptr, QStringLiteral("Save Channel Preset..."), folder.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    ASSERT_TRUE(shownFitted(dialog));
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_TRUE(places);
    ASSERT_GT(places->model()->rowCount(), 0);
    ZuvTest::waitUntil([&] { return draggedToItsLeast(dialog); }, 5000);
    QStyleOptionViewItem option;
    option.initFrom(places);
    option.decorationSize = places->iconSize();
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex place = places->model()->index(row, 0);
        EXPECT_LE(places->itemDelegate()->sizeHint(option, place).width(), places->viewport()->width())
            << place.data().toString().toStdString() << " in a column " << places->viewport()->width()
            << " px wide, of a dialog " << dialog.width() << " px wide";
    }
}

/*!
 * The dialog opens centred over its window at the size it had, and widens as
 * the folder's long names come in: it widens about its middle and stays
 * centred, where it kept its left edge and sat off to the right.
 */
TEST(FileDialogColumns, ADialogWidenedByItsNamesStaysCentredOverItsWindow)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = QStringLiteral("club-main-room-front-of-house-delay-tower.hmxp");
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget parent;
    // Within the test platform's screen of 800 by 600.
    parent.setGeometry(10, 10, 780, 560);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QFileDialog dialog(&parent, QStringLiteral("Load Project"), folder.path());
    dialog.setViewMode(QFileDialog::Detail);
    // Small enough that it still fits the test platform's screen once widened.
    QFont small = dialog.font();
    small.setPixelSize(8);
    dialog.setFont(small);
    dialog.resize(300, 300);
    ASSERT_TRUE(shownFitted(dialog));
    const int shownWidth = dialog.width();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return dialog.width() > shownWidth; }, 10000))
        << "the dialog stayed " << shownWidth << " px wide for a name of "
        << dialog.fontMetrics().horizontalAdvance(name) << " px";
    EXPECT_LE(qAbs(dialog.geometry().center().x() - parent.geometry().center().x()), 1)
        << "widened from " << shownWidth << " px to " << dialog.width() << " px at x " << dialog.x()
        << " over a window centred at x " << parent.geometry().center().x();
}

} // namespace
