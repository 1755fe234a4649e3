#pragma once

#include <QTableView>

namespace Tebik {

//! A table that tracks the row under the mouse, so delegates can highlight
//! the whole row rather than the hovered cell only.
class RowWiseHoverTableView : public QTableView
{
    Q_OBJECT

public:
    explicit RowWiseHoverTableView(QWidget *parent = nullptr);

    //! -1 when the mouse is over no row.
    int hoveredRow() const { return mHoveredRow; }

Q_SIGNALS:
    void hoveredRowChanged(int hoveredRow);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int mHoveredRow = -1;
};

} // namespace Tebik
