#include "tebik/widgets/filedialogcolumns.h"

#include "tebik/widgets/windowgeometry.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace Tebik {

namespace {

/*!
 * Qt's dialog gives its columns widths for sample texts ("128.88 GB",
 * "10/29/81 02:02PM"), not for the sizes and dates the locale prints, and
 * restores the header's last state when its widgets are made: the columns
 * are set when the dialog is shown, after that.
 *
 * The view is then held at least as wide as its columns and the names of
 * the folder it lists: a dialog made as small as it goes would otherwise
 * leave the name a sliver and scroll the other columns sideways. The names
 * get no more than half the screen: a longer one is cut rather than the
 * dialog made wider than the screen.
 */
class ColumnFitter : public QObject
{
public:
    explicit ColumnFitter(QFileDialog *dialog)
        : QObject(dialog)
    {
        dialog->installEventFilter(this);
        mHold.setSingleShot(true);
        connect(&mHold, &QTimer::timeout, this, &ColumnFitter::holdTheColumnsRoom);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The room held for the names widens a shown dialog through its layout, which keeps its left edge: one
        // centred over its window would sit off to the side. Its place is that of its inside, not of its frame.
        if (event->type() == QEvent::Resize && watched == parent() && !event->spontaneous()) {
            auto *dialog = static_cast<QWidget *>(watched);
            const QSize old = static_cast<QResizeEvent *>(event)->oldSize();
            if (dialog->isVisible() && old.isValid() && dialog->width() > old.width()
                && dialog->width() == dialog->minimumWidth())
                keepMiddleAsWidened(dialog, QRect(dialog->geometry().topLeft(), old));
        }
        if (event->type() == QEvent::Show && watched == parent()) {
            if (auto *view = parent()->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                fit(view->header());
                follow(view);
                holdTheColumnsRoom();
            }
            holdThePlacesRoom();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void fit(QHeaderView *header)
    {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }

    //! The listing comes in pieces, while the dialog reads the folder: its room is held once each lot is in.
    void follow(QTreeView *view)
    {
        if (mView == view)
            return;
        mView = view;
        const auto later = [this] { mHold.start(0); };
        QAbstractItemModel *model = view->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(static_cast<QFileDialog *>(parent()), &QFileDialog::directoryEntered, this, later);
    }

    void holdTheColumnsRoom()
    {
        QTreeView *view = mView;
        if (!view)
            return;
        const QHeaderView *header = view->header();
        // What the columns' texts take, as the header sizes those fitted to their contents.
        const auto widthOf = [view, header](int section) {
            return std::max(header->sectionSizeHint(section),
                            static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(section));
        };
        int columns = 0;
        for (int section = 1; section < header->count(); ++section)
            if (!header->isSectionHidden(section))
                columns += widthOf(section);
        int names = widthOf(0);
        if (const QScreen *screen = view->screen())
            names = std::min(names, screen->availableGeometry().width() / 2);
        const int least =
            columns + names + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
        if (least != view->minimumWidth())
            view->setMinimumWidth(least);
    }

    /*!
     * The places beside the listing ("Computer", the home folder, those
     * visited) are held as wide as their names: the splitter gave them a
     * share of their own, and a dialog no wider than its buttons need cut
     * "Computer" to "Compu...".
     */
    void holdThePlacesRoom()
    {
        auto *places = parent()->findChild<QListView *>(QStringLiteral("sidebar"));
        if (!places || !places->model())
            return;
        const QScrollBar *bar = places->verticalScrollBar();
        int least = static_cast<const QAbstractItemView *>(places)->sizeHintForColumn(0) + 2 * places->frameWidth()
                    + (bar->isVisible() ? bar->width() : 0);
        // A folder visited with a long name gets no more than a quarter of the screen, the listing the rest.
        if (const QScreen *screen = places->screen())
            least = std::min(least, screen->availableGeometry().width() / 4);
        if (least > places->minimumWidth())
            places->setMinimumWidth(least);
    }

    QPointer<QTreeView> mView;
    QTimer mHold;
};

} // namespace

void fitFileDialogColumns(QFileDialog *dialog)
{
    new ColumnFitter(dialog);
}

} // namespace Tebik
