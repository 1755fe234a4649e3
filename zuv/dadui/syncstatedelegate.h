#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"

#include <QItemDelegate>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class QAbstractItemView;
class QLabel;

namespace Tebik {
class LedIndicator;
} // namespace Tebik

namespace Zuv {
namespace Dad {

/*!
 * The cell widget of the sync-state delegate: an LED whose colour (steady or
 * pulsing) tells how the scenario object stands to its physical device, the
 * state explained in the tool tip, and the cell's text beside it.
 */
class SyncStateLed : public QWidget
{
    Q_OBJECT

public:
    SyncStateLed(const QSize &ledSize, QWidget *parent);

    //! Shows the LED for a state; an unchanged state leaves a running pulse alone.
    void showState(int state);
    //! Hides the LED; the tool tip stays.
    void clearState();
    void setText(const QString &text);

    std::optional<Tebil::Dad::SyncState> state() const { return mState; }
    Tebik::LedIndicator *led() const { return mLed; }
    QLabel *label() const { return mLabel; }

private:
    void applyState(Tebil::Dad::SyncState state);

    Tebik::LedIndicator *mLed;
    QLabel *mLabel;
    std::optional<Tebil::Dad::SyncState> mState;
};

/*!
 * Puts a SyncStateLed into every cell of its view: the state from
 * Qt::UserRole + 2, the text from the display role, and an optional rounded
 * background from the background role.
 */
class SyncStateDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    static constexpr int SyncStateRole = Qt::UserRole + 2;

    //! Installs itself as the view's delegate for all columns.
    SyncStateDelegate(QAbstractItemView *view, const QSize &ledSize);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QSize mLedSize;
    QPointer<QAbstractItemView> mView;
};

} // namespace Dad
} // namespace Zuv
