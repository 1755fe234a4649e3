#pragma once

#include <QList>
#include <QTableView>

namespace Tebik {

class FixedRelativeColumnSizeTableManager;

//! A table view whose columns keep fixed shares of its width.
class FixedRelativeColumnSizeTableView : public QTableView
{
    Q_OBJECT

public:
    explicit FixedRelativeColumnSizeTableView(QWidget *parent = nullptr);

    void setRelativeColumnWidths(const QList<double> &shares);
    //! See FixedRelativeColumnSizeTableManager::setShrinksToNeeds().
    void setShrinksToNeeds(bool on);
    //! Wide enough for every column to show its header and cells (at its share unless it shrinks to its needs).
    QSize minimumSizeHint() const override;

private:
    FixedRelativeColumnSizeTableManager *mManager;
};

} // namespace Tebik
