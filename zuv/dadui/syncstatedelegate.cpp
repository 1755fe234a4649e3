/*
 * Shows sync states in item view cells through live widgets rather than drawing them. Painting a
 * cell creates its LED widget if it has none, draws the background beneath it and copies state and
 * text from the model into it. The widget remembers its last state and restyles the LED only on a
 * change, because paint() runs often and would otherwise restart a pulse each time. The view owns
 * the widgets; the delegate looks them up by index and keeps none.
 */
#include "zuv/dadui/syncstatedelegate.h"

#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace Zuv {
namespace Dad {

namespace {

//! One full pulse of a pulsing LED.
constexpr int syncLedPulsePeriodMs = 1000;

} // namespace

SyncStateLed::SyncStateLed(const QSize &ledSize, QWidget *parent)
    : QWidget(parent)
    , mLed(new Tebik::LedIndicator(this))
    , mLabel(new QLabel(this))
{
    // The delegate has painted the cell's background already.
    setAttribute(Qt::WA_NoSystemBackground);
    mLed->setFixedSize(ledSize);
    mLed->setDiameter(ledSize);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(mLed);
    layout->addWidget(mLabel);
}

void SyncStateLed::showState(int state)
{
    // isHidden() tells whether the LED itself is hidden; isVisible() would also be false while a
    // parent is hidden, and the pulse would then be restarted needlessly.
    const bool wasHidden = mLed->isHidden();
    if (wasHidden)
        mLed->show();
    const auto syncState = static_cast<Tebil::Dad::SyncState>(state);
    if (wasHidden || !mState || *mState != syncState) {
        mState = syncState;
        applyState(syncState);
    }
}

void SyncStateLed::clearState()
{
    // Forgetting the state makes the next showState() apply its state in full, even if it is the
    // same one as before.
    mState.reset();
    mLed->hide();
}

void SyncStateLed::setText(const QString &text)
{
    mLabel->setText(text);
}

void SyncStateLed::applyState(Tebil::Dad::SyncState state)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style)
        return;
    // Inconsistent, ReadyToSync and SyncLost pulse between two brushes; the other five are steady.
    // Communicating and Syncing share a brush, so only the tool tip tells them apart. With no
    // default, a new state needs its own case or the LED keeps its old look.
    switch (state) {
    case Tebil::Dad::Unmapped:
        mLed->setBrush(style->meterBackground());
        setToolTip(tr("Object is not associated to a physical device"));
        break;
    case Tebil::Dad::Offline:
        mLed->setBrush(style->linkIndicatorOutOfSync());
        setToolTip(tr("Physical device is unreachable"));
        break;
    case Tebil::Dad::Inconsistent:
        mLed->fade(style->meterBackground(), style->linkIndicatorOutOfSync(), syncLedPulsePeriodMs);
        setToolTip(tr("Object state is inconsistent"));
        break;
    case Tebil::Dad::Communicating:
        mLed->setBrush(style->linkIndicatorSyncing());
        setToolTip(tr("Communicating..."));
        break;
    case Tebil::Dad::ReadyToSync:
        mLed->fade(style->linkIndicatorSyncing(), style->linkIndicatorInSync(), syncLedPulsePeriodMs);
        setToolTip(tr("Device is ready, but currently not synced."));
        break;
    case Tebil::Dad::Syncing:
        mLed->setBrush(style->linkIndicatorSyncing());
        setToolTip(tr("Currently syncing state..."));
        break;
    case Tebil::Dad::InSync:
        mLed->setBrush(style->linkIndicatorInSync());
        setToolTip(tr("Device is in sync.\nAuto EQ will apply immediately if selected."));
        break;
    case Tebil::Dad::SyncLost:
        mLed->fade(style->linkIndicatorOutOfSync(), style->linkIndicatorSyncing(), syncLedPulsePeriodMs);
        setToolTip(tr("Synchronisation has been lost"));
        break;
    }
}

SyncStateDelegate::SyncStateDelegate(QAbstractItemView *view, const QSize &ledSize)
    : QItemDelegate(view)
    , mLedSize(ledSize)
    , mView(view)
{
    // The view does not take ownership of its delegate; being the delegate's parent, it still
    // deletes it.
    view->setItemDelegate(this);
}

void SyncStateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!mView)
        return;
    // The cast gives null for a missing widget and for one of another type; in both cases
    // setIndexWidget() puts a new cell in place and hands it to the view.
    auto *cell = qobject_cast<SyncStateLed *>(mView->indexWidget(index));
    if (!cell) {
        cell = new SyncStateLed(mLedSize, mView);
        mView->setIndexWidget(index, cell);
    }

    const QVariant background = index.data(Qt::BackgroundRole);
    // A QColor converts to QBrush too, so models may return either; without a value the standard
    // background is drawn.
    if (background.canConvert<QBrush>()) {
        const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        const int radius = style ? style->defaultCornerRadius() : 0;
        // The view goes on using this painter for other cells, so pen and brush must be restored.
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(background.value<QBrush>());
        painter->drawRoundedRect(option.rect, radius, radius);
        painter->restore();
    } else {
        drawBackground(painter, option, index);
    }

    const QVariant state = index.data(SyncStateRole);
    if (state.isValid())
        cell->showState(state.toInt());
    else
        cell->clearState();
    cell->setText(index.data(Qt::DisplayRole).toString());
}

QSize SyncStateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (mView) {
        // A cell has no widget until it is first painted; until then the base class's hint
        // applies, which does not count the LED.
        if (QWidget *cell = mView->indexWidget(index))
            return cell->sizeHint();
    }
    return QItemDelegate::sizeHint(option, index);
}

} // namespace Dad
} // namespace Zuv
