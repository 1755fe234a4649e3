/*
 * Draws and edits the cells of the routing table according to the cell kind the model reports. A
 * "button" cell gets a lasting push button when it is first painted, and a "valuelist" cell gets a
 * combo for the time of the edit. Both report through commitData, which makes the view call
 * setModelData, the one place where the model is changed or a row removed.
 */
#include "zuv/dadui/routing/routingtabledelegate.h"

#include "tebil/scenario/devices/routingmodel.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>

namespace Zuv::Dad {

namespace {

// Marks a button whose commit comes from a click, so that setModelData removes a row for that
// reason only.
const char *const kRoutingJustClicked = "justclicked";

QString routingCellKind(const QModelIndex &index)
{
    return index.data(Tebil::RoutingModel::CellKindRole).toString();
}

} // namespace

RoutingTableDelegate::RoutingTableDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , mView(view)
{
}

RoutingTableDelegate::~RoutingTableDelegate() = default;

void RoutingTableDelegate::ensureRemoveButton(const QModelIndex &index) const
{
    // Runs on each paint, so an existing button is looked up and reused; a new one is made only
    // for a cell that has none.
    auto *button = qobject_cast<QPushButton *>(mView->indexWidget(index));
    if (!button) {
        button = new QPushButton;
        button->setIcon(Tebik::themedIcon(QStringLiteral("circle-remove"), 1));
        button->setToolTip(tr("Remove Connection"));
        // Painting is const, but emitting commitData is not, hence the cast.
        auto *self = const_cast<RoutingTableDelegate *>(this);
        // No row is captured, since sorting or removing other rows can move the button. The view
        // finds the button's present index when it handles commitData.
        connect(button, &QPushButton::clicked, self, [self, button] {
            button->setProperty(kRoutingJustClicked, true);
            Q_EMIT self->commitData(button);
        });
        mView->setIndexWidget(index, button);
    }
    // Repeated on each paint so that the button follows the item's flags after it was created.
    button->setEnabled(index.flags() & Qt::ItemIsEnabled);
}

void RoutingTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (routingCellKind(index) == QLatin1String("button")) {
        // The button is the whole cell.
        ensureRemoveButton(index);
        return;
    }
    // The option is const, so the read-only state is added to a copy.
    QStyleOptionViewItem plain(option);
    if (!(index.flags() & Qt::ItemIsEditable))
        plain.state |= QStyle::State_ReadOnly;
    QStyledItemDelegate::paint(painter, plain, index);
}

QWidget *RoutingTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
    // A null editor means that the view opens none for this kind of cell.
    if (routingCellKind(index) != QLatin1String("valuelist"))
        return nullptr;
    auto *combo = new QComboBox(parent);
    combo->setFrame(false);
    // The two lists are paired by position: the first gives the text shown, the second the value
    // written to the model. The shorter one sets the length, so 3 texts with 2 values give 2
    // items.
    const QStringList texts = index.data(Tebil::RoutingModel::ValueListRole).toStringList();
    const QVariantList values = index.data(Tebil::RoutingModel::ValueListDisplayRole).toList();
    for (int i = 0; i < texts.size() && i < values.size(); ++i)
        combo->addItem(texts.at(i), values.at(i));
    // Picking a port is the whole edit: it is written at once, not when the cell loses focus.
    auto *self = const_cast<RoutingTableDelegate *>(this);
    // The activated signal comes from the user's choice only. currentIndexChanged would also fire
    // when setEditorData preselects the port and would commit at once.
    connect(combo, QOverload<int>::of(&QComboBox::activated), self, [self, combo] {
        // The commit has to come before the close, which makes the view give up the editor.
        Q_EMIT self->commitData(combo);
        Q_EMIT self->closeEditor(combo);
    });
    return combo;
}

void RoutingTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The current port is found by its shown text. Without a match the index becomes -1, and
        // setModelData then writes nothing.
        combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchExactly));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RoutingTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
        return;
    }
    if (auto *button = qobject_cast<QPushButton *>(editor)) {
        if (button->property(kRoutingJustClicked).toBool()) {
            // Reset before the removal, because the button goes away together with its row.
            button->setProperty(kRoutingJustClicked, false);
            // The model is the view's own, so with a sorting proxy the row is a proxy row and is
            // mapped to the source on removal.
            model->removeRow(index.row(), index.parent());
        }
        // Returning here keeps the base class from writing a property of the button into the cell.
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace Zuv::Dad
