#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;


namespace Tebik {

//! A control strip in a corner of a plot on the canvas's own ground, which
//! hides what the plot draws under it, dimmed until the mouse is over it.
class PlotControl : public QWidget
{
    Q_OBJECT

public:
    enum Corner { TopLeft = 0, TopRight = 1, BottomRight = 2 };

    explicit PlotControl(QWidget *parent = nullptr);
    PlotControl(int corner, QWidget *parent);

    int corner() const { return mCorner; }
    double opacity() const;
    //! Places the control 5 px from its corner of the parent.
    void reposition();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void enterEvent(QEnterEvent *event) override;
#else
    void enterEvent(QEvent *event) override;
#endif
    void leaveEvent(QEvent *event) override;

private:
    //! Its dimming; gone once another effect replaced it, which deletes it.
    QPointer<QGraphicsOpacityEffect> mEffect;
    int mCorner;
    double mIdleOpacity = 0.7;
};

} // namespace Tebik
