/*
 * Draws ordinary cells through the base class and, for button cells, places a real push button in
 * the view, whose click is passed on as a signal carrying the row's id.
 */
#include "zuv/tools/definitions/descriptionfilemanagerdelegate.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QAbstractItemView>
#include <QPushButton>

namespace Zuv {
namespace Sui {

DescriptionFileManagerDelegate::DescriptionFileManagerDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , mView(view)
{
}

void DescriptionFileManagerDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const QString kind = index.data(Qt::UserRole).toString();
    QStyleOptionViewItem readOnlyOption(option);
    // Works on a copy, since the option is const.
    if (!index.model() || !index.flags().testFlag(Qt::ItemIsEditable))
        readOnlyOption.state |= QStyle::State_ReadOnly;
    if (kind != QLatin1String("button")) {
        QStyledItemDelegate::paint(painter, readOnlyOption, index);
        return;
    }

    // Null until a button has been set for this index, so repaints reuse the existing one instead
    // of adding more.
    auto *button = qobject_cast<QPushButton *>(mView->indexWidget(index));
    if (!button) {
        const QString id = index.data(Qt::UserRole + 1).toString();
        button = new QPushButton();
        button->setIcon(Tebik::themedIcon(QStringLiteral("circle-remove"), 1, QString()));
        button->setIconSize(QSize(32, 32));
        // A model reset drops the index widgets, so the id taken now stays the row's.
        auto *self = const_cast<DescriptionFileManagerDelegate *>(this);
        // paint() is const but the signal is not, hence the cast. The delegate is also the context
        // object, so the connection ends with it.
        connect(button, &QPushButton::clicked, self, [self, id] { Q_EMIT self->uninstallRequested(id); });
        // The view takes ownership of the button.
        mView->setIndexWidget(index, button);
    }
    button->setToolTip(index.data(Qt::ToolTipRole).toString());
    button->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
}

} // namespace Sui
} // namespace Zuv
