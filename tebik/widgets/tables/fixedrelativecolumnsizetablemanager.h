#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace Tebik {

/*!
 * Keeps the columns of a table at fixed shares of its viewport's width. The
 * last column takes what the others leave, so the columns always fill the
 * viewport; the horizontal scroll bar is switched off for good.
 */
class FixedRelativeColumnSizeTableManager : public QObject
{
    Q_OBJECT

public:
    explicit FixedRelativeColumnSizeTableManager(QTableView *view);

    //! Lays the columns out at once; an empty list leaves them alone.
    void setRelativeColumnWidths(const QList<double> &shares);
    QList<double> relativeColumnWidths() const { return mShares; }
    /*!
     * The narrowest viewport at which each column still shows its header and
     * its cells whole: at its share, or, for a table that shrinks to its
     * needs, the sum of what they need; 0 without shares.
     */
    int minimumViewportWidth() const;
    /*!
     * For a table in a narrow column: below the width at which each share
     * alone suffices, the columns get what they need and the rest by their
     * shares, and the table asks only for the sum of their needs. The columns
     * follow their needs as the values in the model change.
     */
    void setShrinksToNeeds(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutColumns();
    //! The columns laid out again, once, after what the view's model changed: their needs follow its values.
    void followModel();
    void relayoutSoon();
    //! Per column, the width its header and cells need (0 for one without share or hidden).
    QList<int> columnNeeds() const;

    QTableView *mView;
    // The viewport still sends events while the view is being destroyed, when
    // the view can no longer be asked for it.
    QPointer<QWidget> mViewport;
    QList<double> mShares;
    bool mShrinksToNeeds = false;
    QPointer<QAbstractItemModel> mModel;
    QList<QMetaObject::Connection> mModelConnections;
    bool mRelayoutPending = false;
};

} // namespace Tebik
