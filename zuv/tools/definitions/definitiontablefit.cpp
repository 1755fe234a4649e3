/*
 * Sets the resize modes of a table's columns at once but leaves the width of its window to an
 * event filter, which measures the contents at the first show and then removes itself.
 */
#include "zuv/tools/definitions/definitiontablefit.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>

namespace Zuv::Dad {

namespace {

//! The width the table needs to show each column whole, frame and scroll bar included.
int tableWidthForContents(const QTableView *table)
{
    const QHeaderView *header = table->horizontalHeader();
    int width = 2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    if (table->verticalHeader()->isVisible())
        width += table->verticalHeader()->width();
    // The cast is needed because QTableView makes sizeHintForColumn() protected, while the base
    // class has it public.
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
            width += qMax(header->sectionSizeHint(column),
                          static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(column));
    return width;
}

//! Widens its window on the first show, when the style sheet has given the texts their fonts.
class FirstShowWidener : public QObject
{
public:
    FirstShowWidener(QWidget *window, QTableView *table)
        : QObject(window)
        , mTable(table)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !window || !mTable)
            return false;
        // Brings the layout up to date, so that the two widths read next belong together.
        if (window->layout())
            window->layout()->activate();
        // Everything in the window beside the table. With a window of 600, a table of 560 and
        // contents of 700, this is 40 and the target 740; a screen 720 wide limits it to 720. A
        // window already wider is left alone.
        const int frame = window->width() - mTable->width();
        int width = frame + tableWidthForContents(mTable);
        if (const QScreen *screen = window->screen())
            width = qMin(width, screen->availableGeometry().width());
        if (width > window->width())
            window->resize(width, window->height());
        // One show is enough: later ones must not undo a size the user chose.
        window->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QTableView> mTable;
};

} // namespace

void fitDefinitionTable(QWidget *window, QTableView *table, int stretchColumn)
{
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    new FirstShowWidener(window, table);
}

} // namespace Zuv::Dad
