/*
 * Draws and operates the cells of the EQ tables in the application's style, on top of
 * EqTableDelegate. Button cells are painted as icons, and editorEvent turns a click on them into a
 * change of the model; number cells get spin boxes from createEditor, whose values setModelData
 * writes. An event filter on the viewport follows the pointer and emits elementHovered, from which
 * SelectableEqTableDelegate gives all cells of a row the hover look. RadioButtonDelegate stands
 * apart from these and shows a boolean cell as a filled shape. The painting code copes with a null
 * GlobalStyleParams.
 */
#include "tebik/widgets/eq/styledeqtabledelegate.h"

#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Zuv {
namespace Sui {

using namespace Tebik;

namespace {

const char Uninitialized[] = "uninitialized";

} // namespace

StyledEqTableDelegate::StyledEqTableDelegate(QAbstractItemView *view)
    : EqTableDelegate(view)
{
    // Kept so that eventFilter can tell the viewport's events from those of other watched objects.
    // WA_Hover makes Qt send the viewport the hover events handled there.
    mViewport = view->viewport();
    view->viewport()->installEventFilter(this);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setAttribute(Qt::WA_MouseTracking);
}

// The step grows with the value. A bound belongs to the next range: 0.7 steps by 0.05, exactly 1
// by 0.1, and from 500 on the step is 50.
double StyledEqTableDelegate::adaptiveStep(double value)
{
    static const QList<QPair<double, double>> steps = {{1, 0.05},  {2, 0.1},   {5, 0.2},    {10, 0.5},  {20, 1},
                                                       {50, 2},    {100, 5},   {200, 10},   {500, 20}};
    for (const auto &step : steps) {
        if (value < step.first)
            return step.second;
    }
    return 50;
}

QWidget *StyledEqTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    const QString kind = index.data(EditorKindRole).toString();
    const QString unit = index.data(UnitSuffixRole).toString().trimmed();
    QWidget *editor = nullptr;
    // Frequencies and plain numbers without a unit get their own boxes; scalars with another unit,
    // and the other kinds of cell, are left to the base class.
    if (kind == QLatin1String("scalar") && unit == QLatin1String("Hz")) {
        auto *box = new FrequencyDoubleSpinBox(false, parent);
        box->setResolution(index.data(StepRole).toDouble());
        box->setRange(index.data(MinimumRole).toDouble(), index.data(MaximumRole).toDouble());
        box->setKiloWhileEditing(FrequencyDoubleSpinBox::cellShowsKilo(index));
        editor = box;
    } else if (kind == QLatin1String("scalar") && unit.isEmpty()) {
        auto *box = new QDoubleSpinBox(parent);
        // The decimals have to be settled before the range, because the box rounds its bounds to
        // the decimals it has: with two, a minimum of 0.126 would turn into 0.13.
        box->setDecimals(2);
        takeQualityToItsStep(box, index);
        box->setRange(index.data(MinimumRole).toDouble(), index.data(MaximumRole).toDouble());
        // Adapts the step after each change, so stepping down from 1 to 0.9 goes on in steps of
        // 0.05. The box is also the context object, so the connection ends with it.
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), box,
                [box](double value) { box->setSingleStep(adaptiveStep(value)); });
        editor = box;
    } else {
        editor = EqTableDelegate::createEditor(parent, option, index);
    }
    if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
        // Without keyboard tracking, typing 100 does not report 1 and 10 on the way, each of which
        // would reach the slot connected below. A number typed out of range goes to the nearest
        // bound instead of back to the previous value.
        box->setKeyboardTracking(false);
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        box->setProperty(Uninitialized, true);
        // Connected after the range is set in the branches above, so a value moved by setRange is
        // not taken for an edit.
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &StyledEqTableDelegate::onIndexWidgetClicked);
    }
    return editor;
}

QSize StyledEqTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Button cells are drawn as icons here, so the size designed by the model is enough and no
    // widget is measured. Without a valid one, the plain Qt hint is used, passing over
    // EqTableDelegate.
    if (index.data(EditorKindRole).toString() != QLatin1String("button"))
        return EqTableDelegate::sizeHint(option, index);
    const QSize designed = index.data(Qt::SizeHintRole).toSize();
    return designed.isValid() ? designed : QStyledItemDelegate::sizeHint(option, index);
}

void StyledEqTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
        // Typed text may not have reached value() yet, as keyboard tracking is off; this takes it
        // in first.
        box->interpretText();
        model->setData(index, box->value(), Qt::EditRole);
        return;
    }
    EqTableDelegate::setModelData(editor, model, index);
}

bool StyledEqTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (EqTableDelegate::editorEvent(event, model, option, index))
        return true;
    // Reached when the base class has not handled the event. Both flags are needed, so a remove
    // button disabled by the model ignores the click.
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsEditable) || !(flags & Qt::ItemIsEnabled) || !isActivationEvent(event))
        return false;
    if (index.data(EditorKindRole).toString() != QLatin1String("button"))
        return false;
    // A remove button deletes its row, after which the index must not be used again; any other
    // button flips the cell's boolean.
    if (index.data(ButtonStyleRole).toString() == QLatin1String("remove"))
        model->removeRow(index.row());
    else
        model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
    return true;
}

bool StyledEqTableDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The view also installs its delegate as event filter on the editors it opens; their events
    // must reach the base class, which handles their keys and loss of focus.
    if (!mViewport || watched != mViewport)
        return EqTableDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QModelIndex index = view()->indexAt(static_cast<QHoverEvent *>(event)->pos());
        // The id is what the model gives as RowRole, with -1 for empty space. Moving between cells
        // with the same id emits nothing.
        const int id = index.isValid() ? index.data(RowRole).toInt() : -1;
        if (id != mHoveredId) {
            mHoveredId = id;
            Q_EMIT elementHovered(id);
        }
        break;
    }
    case QEvent::HoverLeave:
        if (mHoveredId != -1) {
            mHoveredId = -1;
            Q_EMIT elementHovered(-1);
        }
        break;
    default:
        break;
    }
    // The viewport still has to handle the hover events itself, so they are not consumed.
    return false;
}

void StyledEqTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    if (index.data(EditorKindRole).toString() == QLatin1String("button")) {
        const QString style = index.data(ButtonStyleRole).toString();
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Without an installed icon factory the cell stays without icon.
        QIcon icon = opt.icon;
        if (params && params->iconProvider()) {
            if (style == QLatin1String("checkbox"))
                icon = params->numberIcon(index.data(RowRole).toInt(), false);
            else if (style == QLatin1String("remove"))
                icon = params->icon(QStringLiteral("circle-remove"), 1);
        }
        const bool enabled = opt.state & QStyle::State_Enabled;
        const bool selected = opt.state & QStyle::State_Selected;
        const bool checked = index.data(Qt::DisplayRole).toBool();
        if (checked)
            opt.state |= QStyle::State_On;
        // The style draws background and selection without text or icon; the icon follows
        // separately, so that it sits in the middle of the cell and appears once.
        opt.text.clear();
        opt.icon = QIcon();
        QStyle *style_ = opt.widget ? opt.widget->style() : QApplication::style();
        style_->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // Disabled wins over selected.
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
        icon.paint(painter, QStyle::alignedRect(opt.direction, Qt::AlignCenter, opt.decorationSize, option.rect),
                   Qt::AlignCenter, mode, checked ? QIcon::On : QIcon::Off);
    } else {
        EqTableDelegate::paint(painter, option, index);
    }
    // A cell that carries a real widget passes the highlight on to it as a style flag: column 0 as
    // the left end, the others as the right.
    const bool highlighted = index.data(HighlightedRole).toBool();
    if (QWidget *widget = view()->indexWidget(index))
        setStyleFlag(widget, index.column() == 0 ? "highlightLeft" : "highlightRight", highlighted);
    // Drawn last, over the cell's content. With a line at top and bottom and none at the sides,
    // neighbouring cells join into one band.
    if (highlighted && params) {
        painter->save();
        painter->setPen(params->eqTableHoverBorder());
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

// ---------------------------------------------------------------------------

SelectableEqTableDelegate::SelectableEqTableDelegate(QAbstractItemView *view)
    : StyledEqTableDelegate(view)
{
    // Repaints the whole viewport, so the row just left loses its hover look as the new one gains
    // it.
    connect(this, &StyledEqTableDelegate::elementHovered, this, [this](int row) {
        mHoveredRow = row;
        this->view()->viewport()->update();
    });
}

void SelectableEqTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Marks each cell of the hovered row, not just the one under the pointer. The option is const,
    // hence the copy.
    if (index.data(RowRole).toInt() == mHoveredRow)
        opt.state |= QStyle::State_MouseOver;
    StyledEqTableDelegate::paint(painter, opt, index);
}

// ---------------------------------------------------------------------------

RadioButtonDelegate::RadioButtonDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool RadioButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                                      const QModelIndex &index)
{
    // A release writes true and nothing here writes false, so a second click does not clear the
    // cell. Returning true for every event tells the view it was handled, so no editor opens.
    if (event->type() == QEvent::MouseButtonRelease)
        model->setData(index, true, Qt::EditRole);
    return true;
}

void RadioButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    if (!params)
        return;
    QBrush brush;
    // Checked wins over hovered; a cell that is neither stays as the view left it.
    if (index.data(Qt::DisplayRole).toBool())
        brush = params->tableRadioCheckedBrush();
    else if (option.state & QStyle::State_MouseOver)
        brush = params->tableRadioHoveredBrush();
    else
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(brush);
    // Five pixels are left free on each side: a cell of 30 by 20 gets a shape of 20 by 10, which
    // the radius of 5 rounds off completely at its ends.
    painter->drawRoundedRect(option.rect.adjusted(5, 5, -5, -5), 5, 5);
    painter->restore();
}

} // namespace Sui
} // namespace Zuv
