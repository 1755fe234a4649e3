/*
 * Draws table cells and answers clicks on them, choosing by the kind string the model gives for a
 * cell. For a choice list the view calls createEditor, then setEditorData, which opens the popup;
 * a choice emits commitData, which leads to setModelData, and then closes the editor. Painting has
 * side effects: it can close the editor of a disabled cell, create button widgets and start or
 * stop the busy movie, whose frames in turn repaint the viewport.
 */
#include "zuv/devicetable/hmxdeviceoverviewdelegate.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "zuv/devicetable/deviceoverviewmodel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

#include <cmath>

// Stands outside the namespaces because Q_INIT_RESOURCE declares a function that must be found in
// the global one. The call keeps the resources registered when this code is linked from a static
// library.
static void initDevicetableResources()
{
    Q_INIT_RESOURCE(devicetable);
}

namespace Zuv::Man {

namespace {

constexpr int WarningIconSize = 18;
//! Set on a choice list's box once its list was opened.
constexpr const char *ListOpenedProperty = "listOpened";

QString cellKind(const QModelIndex &index)
{
    return index.data(DeviceOverviewModel::CellKindRole).toString();
}

bool isEnabledCell(const QModelIndex &index)
{
    return index.flags().testFlag(Qt::ItemIsEnabled);
}

QIcon styleIcon(const char *name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(QString::fromLatin1(name), 1) : QIcon();
}

} // namespace

// The view is the parent of the delegate, the progress bar and the movie, so they live as long as
// it does. The bar is never shown; paint borrows its style and palette.
HmxDeviceOverviewDelegate::HmxDeviceOverviewDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , mView(view)
    , mProgressBar(new QProgressBar(view))
    , mBusyMovie(new QMovie(view))
{
    initDevicetableResources();
    mProgressBar->hide();
    mBusyMovie->setFileName(QStringLiteral("://resources/minibusy.gif"));
    mBusyMovie->setFormat("gif");
    view->setItemDelegate(this);
    connect(mBusyMovie, &QMovie::updated, view, [view] { view->viewport()->update(); });
}

// Takes the entry out of the map before emitting, so a call made again from the signal finds
// nothing to close. An entry can outlast its box when the view closed the editor by itself; the
// QPointer is null then and no signal goes out.
void HmxDeviceOverviewDelegate::closeEditorFor(const QModelIndex &index)
{
    const auto it = mEditors.find(QPersistentModelIndex(index));
    if (it == mEditors.end())
        return;
    QPointer<QWidget> editor = it.value();
    mEditors.erase(it);
    if (editor)
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget *HmxDeviceOverviewDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    if (cellKind(index) != QLatin1String("valuelist"))
        return nullptr;
    auto *box = new QComboBox(parent);
    box->setFrame(false);
    const QStringList names = index.data(DeviceOverviewModel::ChoicesRole).toStringList();
    const QVariantList values = index.data(DeviceOverviewModel::ChoiceValuesRole).value<QVariantList>();
    for (int i = 0; i < names.size(); ++i)
        box->addItem(names.at(i), values.value(i));
    // Choosing commits and closes the editor through the view. Hiding the focused box instead would hand the
    // focus on, which the view takes as Tab: it would move to the next cell and open that cell's list.
    auto *self = const_cast<HmxDeviceOverviewDelegate *>(this);
    const QPersistentModelIndex cell(index);
    // Connected after the entries are in, since adding the first one to an empty box already
    // changes its current index from -1 to 0 and would commit it.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), self, [self, box, cell] {
        Q_EMIT self->commitData(box);
        self->closeEditorFor(cell);
    });
    mEditors.insert(cell, box);
    return box;
}

void HmxDeviceOverviewDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (box && cellKind(index) == QLatin1String("valuelist")) {
        // Without the blocker, setting the index here would run the commit handler and close the
        // editor before the user chose anything.
        const QSignalBlocker blocker(box);
        // A cell whose text is no entry ("-" after a reset) starts with none chosen, so that
        // choosing the first entry is a change like any other.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        // The view hands an open editor the cell's data again on every change of its row, as the devices'
        // updates bring them: the list opens with the editor only. Opened again by an update, its popup took the
        // next click anywhere in the window to close itself, and the button clicked did nothing.
        if (!box->property(ListOpenedProperty).toBool()) {
            box->setProperty(ListOpenedProperty, true);
            box->showPopup();
        }
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void HmxDeviceOverviewDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (box && cellKind(index) == QLatin1String("valuelist")) {
        // Writes the value stored beside the entry, not its text; with no entry current this is an
        // invalid variant.
        model->setData(index, box->currentData(Qt::UserRole), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Handles only an activation of an enabled cell, and returns true so the base class does not see
// the event. A pseudo button has no widget: the click itself is written to the model as true.
bool HmxDeviceOverviewDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (isEnabledCell(index) && Tebik::isActivationEvent(event)) {
        const QString kind = cellKind(index);
        if (kind == QLatin1String("pseudobutton")) {
            model->setData(index, true, Qt::EditRole);
            return true;
        }
        if (kind == QLatin1String("menu")) {
            // exec blocks in its own event loop, during which paint compares cells with this index
            // to show the open one as selected. So it is set before and cleared after, each time
            // with a repaint. A persistent index follows the cell if rows change meanwhile.
            mMenuIndex = QPersistentModelIndex(index);
            mView->viewport()->update();
            QMenu menu(mView);
            // Disabled entries say why in their tool tips.
            menu.setToolTipsVisible(true);
            menu.addActions(index.data(DeviceOverviewModel::ChoicesRole).value<QList<QAction *>>());
            menu.exec(mView->viewport()->mapToGlobal(option.rect.bottomLeft()));
            mMenuIndex = QPersistentModelIndex();
            mView->viewport()->update();
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Picks one branch by kind; an unknown kind draws nothing at all. The const_cast is for closing
// editors, which emits a signal.
void HmxDeviceOverviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &viewOption,
                                      const QModelIndex &index) const
{
    auto *self = const_cast<HmxDeviceOverviewDelegate *>(this);
    QStyleOptionViewItem option(viewOption);
    initStyleOption(&option, index);
    if (!index.flags().testFlag(Qt::ItemIsEditable))
        option.state |= QStyle::State_ReadOnly;
    QStyle *style = mView->style();
    const QString kind = cellKind(index);

    if (kind == QLatin1String("valuelist") && isEnabledCell(index)) {
        // A list to choose from reads as one, with the arrow of a closed combo box at its right; its text gives
        // the arrow room.
        const int side = option.fontMetrics.height() / 2;
        // With a font height of 16 the arrow is 8 wide and 16 pixels are kept free. In a cell
        // whose right edge is 199 the text ends at 183 and the arrow covers 187 to 194.
        const int room = side + 8;
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, mView);
        QStyleOptionViewItem text(option);
        text.rect.setRight(option.rect.right() - room);
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, mView);
        QStyleOption arrow;
        arrow.initFrom(mView);
        arrow.state = option.state;
        arrow.rect = QRect(option.rect.right() - side - 4, option.rect.center().y() - side / 2, side, side);
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, mView);
    } else if (kind.isEmpty() || kind == QLatin1String("valuelist") || kind == QLatin1String("pseudobutton")) {
        // A disabled choice list lands here and looks like plain text, without the arrow. An
        // editor still open on it is closed, so nothing more can be chosen in it.
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, mView);
        if (!isEnabledCell(index))
            self->closeEditorFor(index);
    } else if (kind == QLatin1String("connection")) {
        // A model that reports no progress (the custom-controller table) has no sync running.
        const QVariant progressValue = index.data(DeviceOverviewModel::SyncProgressRole);
        const double progress = progressValue.isValid() ? progressValue.toDouble() : -1.0;
        if (progress >= 0) {
            QStyleOptionProgressBar bar;
            bar.initFrom(mProgressBar);
            bar.rect = option.rect;
            bar.minimum = 0;
            bar.maximum = 1000;
            bar.progress = int(std::lround(progress * 1000));
            bar.text = index.data(Qt::DisplayRole).toString();
            bar.textAlignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            bar.textVisible = true;
            mProgressBar->style()->drawControl(QStyle::CE_ProgressBarContents, &bar, painter, mProgressBar);
            mProgressBar->style()->drawControl(QStyle::CE_ProgressBarLabel, &bar, painter, mProgressBar);
        } else {
            style->drawControl(QStyle::CE_ItemViewItem, &option, painter, mView);
            if (index.data(DeviceOverviewModel::BusyRole).toBool()) {
                const int side = option.rect.height() - 6;
                const QRect square(option.rect.right() - side - 3, option.rect.top() + 3, side, side);
                mBusyMovie->setScaledSize(square.size());
                if (mBusyMovie->state() != QMovie::Running)
                    mBusyMovie->start();
                painter->drawPixmap(square, mBusyMovie->currentPixmap());
            } else if (!index.data(DeviceOverviewModel::AnyBusyRole).toBool()) {
                // One movie serves all rows, so an idle row may stop it only when no row is busy;
                // otherwise it would freeze the animation of a busy neighbour.
                mBusyMovie->stop();
            }
        }
    } else if (kind == QLatin1String("warning")) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, mView);
        if (!index.data(DeviceOverviewModel::WarningTextRole).toString().isEmpty()) {
            static const QIcon warning = styleIcon("warning");
            const QPoint at(option.rect.right() - WarningIconSize - 3,
                            option.rect.top() + int(std::lround((option.rect.height() - WarningIconSize) * 0.5)));
            painter->drawPixmap(at, warning.pixmap(WarningIconSize, WarningIconSize, QIcon::Normal, QIcon::Off));
        }
    } else if (kind == QLatin1String("button")) {
        QWidget *widget = mView->indexWidget(index);
        if (!widget) {
            // The widget is made on the first paint and handed to the view, which then owns it;
            // later paints only adjust its enabled state. Without an action the cell stays empty
            // and the next paint tries again.
            auto *action = index.data(DeviceOverviewModel::ChoicesRole).value<QAction *>();
            if (action) {
                widget = new Tebik::ActionPushButton(action, action->icon());
                mView->setIndexWidget(index, widget);
            }
        }
        if (widget)
            widget->setEnabled(isEnabledCell(index));
    } else if (kind == QLatin1String("menu")) {
        if (mMenuIndex.isValid() && QModelIndex(mMenuIndex) == index)
            option.state |= QStyle::State_Selected;
        option.text.clear();
        option.icon = QIcon();
        QStyle *optionStyle = option.widget ? option.widget->style() : QApplication::style();
        optionStyle->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
        static const QIcon menuIcon = styleIcon("menu");
        // Half of the spare room goes to each side: a cell of 40 by 24 with a decoration of 16 by
        // 16 is cut by 12 and 4, leaving 16 by 16 in the middle.
        const QSize room = option.rect.size() - option.decorationSize;
        const QRect iconRect = option.rect.adjusted(room.width() / 2, room.height() / 2, -room.width() / 2,
                                                    -room.height() / 2);
        menuIcon.paint(painter, iconRect, Qt::AlignCenter,
                       option.state.testFlag(QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
    }
}

} // namespace Zuv::Man
