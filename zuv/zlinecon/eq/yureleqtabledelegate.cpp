/*
 * Draws and edits the cells of a channel's table, where a column is a band and a row one of its
 * parameters. paint keeps the widgets sitting in the cells in step with the model, because a cell
 * can come to stand for another band. Band buttons and number icons carry their band in the eqId
 * property; eventFilter reads it from watched widgets to report the band under the pointer through
 * elementHovered. createEditor picks an editor by the cell's kind and unit, and setModelData
 * writes its value back.
 */
#include "zuv/zlinecon/eq/yureleqtabledelegate.h"

#include <QAbstractSpinBox>

#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cfloat>

namespace ZlineCon {

namespace {

// eqId and isChecked are dynamic properties that record what a widget shows at present. A widget
// without them has not been given a picture or a band yet.
const char EqIdProperty[] = "eqId";
const char IsCheckedProperty[] = "isChecked";
const char Uninitialized[] = "uninitialized";

//! The numbered band icon; empty while no icon factory is installed.
QIcon bandIcon(int eqId, bool cusConVariant)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style || !style->iconProvider())
        return QIcon();
    return style->numberIcon(eqId, cusConVariant);
}

int iconExtent()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // The base size, 20 if there is no style instance, goes through UiScale, so buttons and number
    // icons share one scaled size.
    return Tebik::UiScale::px(style ? style->eqTableIconSize() : 20);
}

QColor hoverBorderColour()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->eqTableHoverBorder() : QColor(Qt::blue);
}

//! Whether a style sheet of the application or of a widget around \a widget styles it.
bool styledBySheet(const QWidget *widget)
{
    if (!qApp->styleSheet().isEmpty())
        return true;
    // The walk starts at the widget itself, so its own sheet counts as well as those of its
    // ancestors.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->styleSheet().isEmpty())
            return true;
    }
    return false;
}

} // namespace

YurelEqTableDelegate::YurelEqTableDelegate(QAbstractItemView *view)
    : Tebik::EqTableDelegate(view)
{
}

double YurelEqTableDelegate::qualityStep(double value)
{
    // The first limit above the value wins, and a limit itself belongs to the next range: 0.99
    // steps by 0.05, 1 by 0.1, and 5 by 0.5. The limits must therefore stay in rising order.
    static const struct
    {
        double below;
        double step;
    } steps[] = {{1, 0.05}, {2, 0.1}, {5, 0.2}, {10, 0.5}, {20, 1}, {50, 2}, {100, 5}, {200, 10}, {500, 20},
                 {DBL_MAX, 50}};
    for (const auto &s : steps) {
        if (s.below > value)
            return s.step;
    }
    // Reached only if no comparison holds, as with infinity or NaN.
    return 50;
}

QWidget *YurelEqTableDelegate::createIndexWidget(const QModelIndex &index) const
{
    const int eqId = index.data(Tebik::RowRole).toInt();
    auto *button = new QPushButton;
    button->setIcon(bandIcon(eqId, false));
    button->setCheckable(true);
    button->setProperty("glowing", true);
    // eventFilter and paint both rely on this number: the first to name the band, the second to
    // notice that the cell has changed bands.
    button->setProperty(EqIdProperty, eqId);
    button->setIconSize(QSize(iconExtent(), iconExtent()));
    connect(button, &QPushButton::toggled, this, &YurelEqTableDelegate::onIndexWidgetClicked);
    button->installEventFilter(const_cast<YurelEqTableDelegate *>(this));
    return button;
}

bool YurelEqTableDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        bool ok = false;
        // A widget without the property yields ok == false, so it is not mistaken for band 0.
        const int eqId = watched->property(EqIdProperty).toInt(&ok);
        if (ok)
            Q_EMIT elementHovered(eqId);
    }
    return Tebik::EqTableDelegate::eventFilter(watched, event);
}

QWidget *YurelEqTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    const QString kind = index.data(Tebik::EditorKindRole).toString();
    // The suffix may carry a space for display, so " Hz" has to be trimmed before it is compared.
    const QString unit = index.data(Tebik::UnitSuffixRole).toString().trimmed();
    const double minimum = index.data(Tebik::MinimumRole).toDouble();
    const double maximum = index.data(Tebik::MaximumRole).toDouble();
    QWidget *editor = nullptr;
    if (kind == QLatin1String("scalar") && unit == QLatin1String("Hz")) {
        auto *box = new Tebik::FrequencyDoubleSpinBox(false, parent);
        box->setResolution(index.data(Tebik::StepRole).toDouble());
        box->setRange(minimum, maximum);
        box->setKiloWhileEditing(Tebik::FrequencyDoubleSpinBox::cellShowsKilo(index));
        editor = box;
    } else if (kind == QLatin1String("scalar") && unit.isEmpty()) {
        auto *box = new QDoubleSpinBox(parent);
        box->setDecimals(2);
        takeQualityToItsStep(box, index);
        box->setRange(minimum, maximum);
        // The step follows the value, so going from 0.95 to 1 changes the next step from 0.05 to
        // 0.1.
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), box,
                [box](double value) { box->setSingleStep(qualityStep(value)); });
        // Sets the step for the value the box starts with, for which the connection above gets no
        // signal.
        box->setSingleStep(qualityStep(box->value()));
        editor = box;
    } else {
        editor = Tebik::EqTableDelegate::createEditor(parent, option, index);
    }
    if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
        // Filling the editor must not write the value back.
        box->setProperty(Uninitialized, true);
        // Typing 1000 then reports one change when the entry is finished, not 1, 10 and 100 on the
        // way.
        box->setKeyboardTracking(false);
        box->setAlignment(Qt::AlignCenter);
        // An entry that is not acceptable when editing ends becomes the nearest allowed value; the
        // default would bring back the previous one.
        box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        // The cell's own margin already keeps the number off the cell's edges: the side padding that the window's
        // style sheet gives every number box, on top of the line edit's own room for its cursor, pushed an editor
        // whose value fits the cell over the next one. Its frame, ground and height stay the sheet's. A box no
        // sheet styles is left to its style, which this sheet alone would give a frame again.
        if (styledBySheet(box))
            box->setStyleSheet(QStringLiteral("QDoubleSpinBox { padding-left: 0px; padding-right: 0px; }"));
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &YurelEqTableDelegate::onIndexWidgetClicked);
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // The list of a combo box takes its alignment from each item, so centring has to be set
        // item by item.
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemData(i, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    }
    // Opening an editor marks its band as well, even if no pointer movement came first. The cast
    // is needed because this method is const and the signal is not.
    Q_EMIT const_cast<YurelEqTableDelegate *>(this)->elementHovered(index.data(Tebik::RowRole).toInt());
    return editor;
}

void YurelEqTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
        // With keyboard tracking off, typed text may not have reached value() yet. Reading it in
        // first keeps the last entry from being lost.
        box->interpretText();
        model->setData(index, box->value(), Qt::EditRole);
        return;
    }
    Tebik::EqTableDelegate::setModelData(editor, model, index);
}

void YurelEqTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    const bool editable = index.flags().testFlag(Qt::ItemIsEditable);
    if (!editable)
        opt.state |= QStyle::State_ReadOnly;
    // Read-only cells never count as hovered, so they get neither the highlight flag nor the
    // border.
    const bool hovered = editable && index.data(Tebik::HighlightedRole).toBool();

    const QString kind = index.data(Tebik::EditorKindRole).toString();
    QWidget *widget = view()->indexWidget(index);
    if (kind == QLatin1String("icon")) {
        // The label is made on the first paint of the cell and then belongs to the view. The base
        // class does not paint icon cells at all.
        if (!widget) {
            auto *label = new QLabel;
            label->setAlignment(Qt::AlignCenter);
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            view()->setIndexWidget(index, label);
            widget = label;
        }
    } else {
        Tebik::EqTableDelegate::paint(painter, opt, index);
        // Looked up again, as the cell may have received its widget during the base class's paint.
        widget = view()->indexWidget(index);
    }

    if (widget) {
        const int eqId = index.data(Tebik::RowRole).toInt();
        if (kind == QLatin1String("button") && index.data(Tebik::ButtonStyleRole).toString() == QLatin1String("checkbox")) {
            // Bands were added or removed: the button now stands for another band.
            if (widget->property(EqIdProperty).toInt() != eqId) {
                if (auto *button = qobject_cast<QPushButton *>(widget))
                    button->setIcon(bandIcon(eqId, false));
                widget->setProperty(EqIdProperty, eqId);
            }
        } else if (kind == QLatin1String("icon")) {
            const bool active = index.data(Qt::DisplayRole).toBool();
            const QVariant shownId = widget->property(EqIdProperty);
            const QVariant shownActive = widget->property(IsCheckedProperty);
            // The pixmap is set again only when the band or its state differs from what is shown.
            // The validity checks matter for a new label: a missing property reads as 0 and false,
            // so band 0 in the inactive state would look up to date and stay blank.
            if (!shownId.isValid() || shownId.toInt() != eqId || !shownActive.isValid()
                || shownActive.toBool() != active) {
                if (auto *label = qobject_cast<QLabel *>(widget)) {
                    const int extent = iconExtent();
                    label->setPixmap(bandIcon(eqId, true).pixmap(extent, extent, QIcon::Normal,
                                                                 active ? QIcon::On : QIcon::Off));
                }
                widget->setProperty(EqIdProperty, eqId);
                widget->setProperty(IsCheckedProperty, active);
            }
        }
        const bool top = index.row() == 0;
        // The flag is set on every paint, also to false, so the highlight goes away when the
        // pointer moves to another band. Every row below the first uses highlightBottom.
        Tebik::setStyleFlag(widget, top ? "highlightTop" : "highlightBottom", hovered);
    }

    if (hovered) {
        painter->save();
        painter->setPen(hoverBorderColour());
        const QRect r = option.rect;
        // Each cell draws only its share of the column's frame: left and right edges in every row,
        // and the bottom edge in the last. The saved painter state keeps this pen from reaching
        // the cells painted next.
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->drawLine(r.topRight(), r.bottomRight());
        if (index.row() == index.model()->rowCount(index.parent()) - 1)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
}

} // namespace ZlineCon
