#pragma once

#include <QWidget>

namespace Tebik {

//! A panel held in the middle of its parent, also across the parent's
//! resizes, with a background that style sheets can set.
class CentredOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit CentredOverlay(QWidget *parent);

protected:
    //! Centres again after the contents changed the panel's size.
    void recentre();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tebik
