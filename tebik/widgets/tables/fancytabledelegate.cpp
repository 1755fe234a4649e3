/*
 * Turns the kind that a model reports for a cell into an editor, a painted control or an action.
 * List and scalar cells take Qt's usual path through createEditor(), setEditorData() and
 * setModelData(). Button, toggle and menu cells get no editor: paint() draws their icon and
 * editorEvent() acts on the activation itself. A combo box commits as soon as its index changes,
 * so the order of filling, connecting and showing the value matters. A cell without a kind is left
 * to QStyledItemDelegate.
 */
#include "tebik/widgets/tables/fancytabledelegate.h"

#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

QString kindOf(const QModelIndex &index)
{
    return index.data(CellKind).toString();
}

// Kinds that paint() draws itself; a new one needs its branch in editorEvent() too, or activating
// it does nothing here.
bool isControlCell(const QString &kind)
{
    return kind == QLatin1String("button") || kind == QLatin1String("menu") || kind == QLatin1String("toggle");
}

// Kinds whose combo box setModelData() reads and deletes itself.
bool isListCell(const QString &kind)
{
    return kind == QLatin1String("valuelist") || kind == QLatin1String("listmodel");
}

} // namespace

FancyTableDelegate::FancyTableDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , mView(view)
{
}

// The resolution must be above 0, since its logarithm sets the decimals: 0.01 gives two decimals
// and a step of 0.1, while 10 gives -1, which is raised to 0.
QDoubleSpinBox *FancyTableDelegate::createScalarEditor(QWidget *parent, double minimum, double maximum,
                                                       double resolution, const QString &suffix)
{
    // A frequency box takes what is typed in hertz or kilohertz and shows its unit itself.
    const bool frequency = suffix.trimmed() == QLatin1String("Hz");
    auto *box = frequency ? new FrequencyDoubleSpinBox(false, parent) : new QDoubleSpinBox(parent);
    box->setMinimum(minimum);
    box->setMaximum(maximum);
    // The small allowance keeps 0.01 at two decimals despite rounding in log10.
    box->setDecimals(std::max(0, int(-std::log10(resolution) + 1e-9)));
    // The flag that chose the class above is what makes these casts valid.
    if (frequency) {
        // Its decimals follow the step: the half hertz needs one, which the rule above drops.
        static_cast<FrequencyDoubleSpinBox *>(box)->setResolution(resolution);
        static_cast<FrequencyDoubleSpinBox *>(box)->setFixedStep(10 * resolution);
    } else {
        box->setSingleStep(10 * resolution);
        box->setSuffix(suffix);
    }
    return box;
}

QWidget *FancyTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QString kind = kindOf(index);
    if (isListCell(kind)) {
        // The box is filled before its signal is connected: the first entry added makes index 0
        // current, which would otherwise commit a value nobody chose.
        auto *combo = new QComboBox(parent);
        combo->setFrame(false);
        if (kind == QLatin1String("valuelist")) {
            const QStringList texts = index.data(Items).toStringList();
            const QVariantList values = index.data(ItemValues).toList();
            // If there are fewer values than texts, value(i) gives the surplus entries an empty
            // value instead of reading past the end.
            for (int i = 0; i < texts.size(); ++i)
                combo->addItem(texts.at(i), values.value(i));
        } else {
            // This model has to hand out its values under Qt::UserRole, where setEditorData()
            // searches and setModelData() reads.
            combo->setModel(index.data(Items).value<QAbstractItemModel *>());
        }
        // Choosing an item is the whole edit.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo] {
            combo->setProperty("justclicked", true);
            // The signal is not const but createEditor() is, hence the cast.
            Q_EMIT const_cast<FancyTableDelegate *>(this)->commitData(combo);
        });
        return combo;
    }
    if (kind == QLatin1String("scalar")) {
        return createScalarEditor(parent, index.data(Minimum).toDouble(), index.data(Maximum).toDouble(),
                                  index.data(Resolution).toDouble(), index.data(Suffix).toString());
    }
    if (kind.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    // Control kinds end here as well; with a null editor the view opens nothing.
    qWarning() << "No editor implemented for type" << kind << "in FancyTableDelegate!";
    return nullptr;
}

void FancyTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    {
        // Showing the model's value is no choice of the user's.
        const QSignalBlocker blocker(combo);
        // Without the blocker this call would lead through commitData() to setModelData(), which
        // schedules the box for deletion before the user has chosen. A value that is not among the
        // entries gives -1 and leaves the box without a selection.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole), Qt::UserRole,
                                               Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // Opens the list at once, so that no second click is needed.
    combo->showPopup();
}

void FancyTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (combo && isListCell(kindOf(index))) {
        model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
        // A choice arrives here from within the box's own currentIndexChanged signal, so the
        // deletion has to wait for the event loop.
        combo->deleteLater();
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void FancyTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QString kind = kindOf(index);
    if (!isControlCell(kind)) {
        QStyleOptionViewItem plain(option);
        if (!(index.flags() & Qt::ItemIsEditable))
            plain.state |= QStyle::State_ReadOnly;
        QStyledItemDelegate::paint(painter, plain, index);
        // Each cell draws its top and bottom edge, the first column adds the left and the last
        // column the right one, so a fully framed row shows a single rectangle.
        if (index.data(Framed).toBool()) {
            const GlobalStyleParams *params = GlobalStyleParams::instance();
            painter->setPen(params ? params->eqTableHoverBorder() : QColor(Qt::gray));
            const QRect r = option.rect;
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            if (index.column() == 0)
                painter->drawLine(r.topLeft(), r.bottomLeft());
            if (index.model() && index.column() == index.model()->columnCount() - 1)
                painter->drawLine(r.topRight(), r.bottomRight());
        }
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Kept aside because the copy is stripped of text and icon below: the style then draws only
    // the background, and the icon can be centred by hand.
    const QIcon icon = opt.icon;
    if (auto *hoverView = qobject_cast<RowWiseHoverTableView *>(mView)) {
        // Gives the control cells of the hovered row the hover look even when the pointer is over
        // another column.
        if (hoverView->hoveredRow() == index.row())
            opt.state |= QStyle::State_MouseOver;
    }
    opt.text.clear();
    opt.icon = QIcon();
    opt.decorationSize = QSize();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // A toggle that is off shows its background only.
    if (kind == QLatin1String("toggle") && !index.data(Qt::EditRole).toBool())
        return;
    // Taken from the option passed in, as the copy's size was cleared. An icon 16 wide in a cell
    // 40 wide starts (40 - 16) / 2 = 12 from the left.
    const QSize size = option.decorationSize;
    const QRect iconRect(opt.rect.x() + (opt.rect.width() - size.width()) / 2,
                         opt.rect.y() + (opt.rect.height() - size.height()) / 2, size.width(), size.height());
    QIcon::Mode mode = QIcon::Normal;
    // Disabled outranks selected when a cell is both.
    if (!(option.state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (option.state & QStyle::State_Selected)
        mode = QIcon::Selected;
    icon.paint(painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
}

bool FancyTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if ((model->flags(index) & Qt::ItemIsEnabled) && isActivationEvent(event)) {
        const QString kind = kindOf(index);
        if (kind == QLatin1String("button")) {
            // Without an action the press reaches the model as setData() with an empty value,
            // which the model has to understand as a click.
            if (auto *action = index.data(Action).value<QAction *>())
                action->activate(QAction::Trigger);
            else
                model->setData(index, QVariant(), Qt::EditRole);
            return true;
        }
        if (kind == QLatin1String("toggle")) {
            model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
            return true;
        }
        if (kind == QLatin1String("menu")) {
            QMenu menu(mView);
            // The menu does not own the actions added to it, so they outlive this local object;
            // exec() returns once the menu is closed.
            menu.addActions(index.data(Items).value<QList<QAction *>>());
            menu.exec(mView->viewport()->mapToGlobal(option.rect.bottomLeft()));
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace Tebik
