#include "tebik/widgets/filedialogcolumns.h"

#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace Tebik {

namespace {

/*!
 * Qt's dialog gives its columns widths for sample texts ("128.88 GB",
 * "10/29/81 02:02PM"), not for the sizes and dates the locale prints, and
 * restores the header's last state when its widgets are made: the columns
 * are set when the dialog is shown, after that.
 */
class ColumnFitter : public QObject
{
public:
    explicit ColumnFitter(QFileDialog *dialog)
        : QObject(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            if (auto *view = parent()->findChild<QTreeView *>(QStringLiteral("treeView")))
                fit(view->header());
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
};

} // namespace

void fitFileDialogColumns(QFileDialog *dialog)
{
    new ColumnFitter(dialog);
}

} // namespace Tebik
