/*
 * Shows the input mix model in a table and feeds the mouse position back into it. The widget keeps
 * no preset data of its own: reading, writing and the refresh calls go to the model, which the
 * table displays. Hover events of the table's viewport are caught in eventFilter() and stored in
 * the model under HoverRole. A caption label lies over the corner of the table and is placed anew
 * whenever one of the two headers changes its geometry.
 */
#include "zuv/zlinecon/routing/inputmixwidget.h"

#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/widgetteardown.h"
#include "tebil/zlinecon/inputmixmodel.h"
#include "zuv/zlinecon/routing/routingtabledelegate.h"
#include "zuv/zlinecon/routing/routingtableheaderviewinput.h"

#include <QHeaderView>
#include <QHoverEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace ZlineCon {

using Tebik::UiScale;

InputMixWidget::InputMixWidget(QWidget *parent)
    : QWidget(parent)
    , mModel(new InputMixModel(this))
    , mView(new QTableView(this))
{
    mView->setModel(mModel);
    mView->setSelectionMode(QAbstractItemView::NoSelection);
    mView->setItemDelegate(new RoutingTableDelegate(mView));
    // Replaces the table's default header, so it has to happen before verticalHeader() is fetched,
    // sized and connected below.
    mView->setVerticalHeader(new RoutingTableHeaderViewInput(mView));
    mView->setCornerButtonEnabled(false);
    mView->setMouseTracking(true);
    // Hover events reach the viewport only with this attribute.
    mView->viewport()->setAttribute(Qt::WA_Hover);

    QHeaderView *horizontal = mView->horizontalHeader();
    horizontal->setSectionResizeMode(QHeaderView::Stretch);
    horizontal->setMinimumSectionSize(UiScale::px(24));
    QHeaderView *vertical = mView->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    // The font-derived minimum would otherwise widen the rows.
    vertical->setMinimumSectionSize(UiScale::px(24));
    vertical->setDefaultSectionSize(UiScale::px(24));
    // Leaves room for the header and four rows: where px(24) gives 24, that is the header's height
    // plus 96.
    mView->setMinimumHeight(horizontal->sizeHint().height() + 4 * UiScale::px(24));

    mCaption = new QLabel(tr("LOGICAL CHANNELS"), mView);
    mCaption->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    connect(vertical, &QHeaderView::geometriesChanged, this, &InputMixWidget::placeCaption);
    connect(horizontal, &QHeaderView::geometriesChanged, this, &InputMixWidget::placeCaption);
    placeCaption();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mView, 1);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    // Mouse events of a table arrive at its viewport, not at the table itself, so the filter has
    // to sit there.
    mView->viewport()->installEventFilter(this);
}

InputMixWidget::~InputMixWidget()
{
    // The table and its headers are deleted later by the base class, when this part of the object
    // is gone. They must not call eventFilter() or placeCaption() by then.
    Tebik::detachFromDescendants(this);
}

void InputMixWidget::readPreset(const Tebik::DPreset &preset)
{
    mModel->readPreset(preset);
}

void InputMixWidget::writePreset(Tebik::DPreset &preset) const
{
    mModel->writePreset(preset);
}

void InputMixWidget::setHighlightedChannel(const Tebik::TIAddr &channel)
{
    mModel->setHighlightedChannel(channel);
}

void InputMixWidget::setOutputLabels(const QList<QList<int>> &outputsPerChannel)
{
    mModel->setOutputLabels(outputsPerChannel);
}

void InputMixWidget::setNetworkInputsAvailable(bool available)
{
    mModel->setNetworkInputsAvailable(available);
}

void InputMixWidget::refreshChannelNames(const Tebik::DPreset &preset)
{
    mModel->refreshChannelNames(preset);
}

void InputMixWidget::refreshFallbacks(const Tebik::DPreset &preset)
{
    mModel->refreshFallbacks(preset);
}

bool InputMixWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView->viewport()) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            // Beside the cells indexAt() gives an invalid index, which is passed on as it is.
            mModel->setData(mView->indexAt(static_cast<QHoverEvent *>(event)->pos()), true,
                            InputMixModel::HoverRole);
            // Stops the event here, so the table's own hover handling does not see it.
            return true;
        case QEvent::HoverLeave:
            // An invalid index with false tells the model that the mouse has left the table.
            mModel->setData(QModelIndex(), false, InputMixModel::HoverRole);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InputMixWidget::placeCaption()
{
    // The left edge is moved in by 7 pixels and the width shortened by the same amount, so the
    // label ends with the header: a header 100 wide gives a label from 7, 93 wide.
    mCaption->setGeometry(7, 0, mView->verticalHeader()->width() - 7, mView->horizontalHeader()->height());
}

} // namespace ZlineCon
