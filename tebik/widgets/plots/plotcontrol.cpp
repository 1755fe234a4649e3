#include "tebik/widgets/plots/plotcontrol.h"

#include "tebik/widgets/plots/plotaccessories.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>

namespace Tebik {

namespace {

constexpr int cornerMargin = 5;

//! The opaque ground of the canvas \a control lies on; invalid without one.
QColor canvasGround(const QWidget *control)
{
    const QWidget *canvas = control->parentWidget();
    if (!canvas)
        return QColor();
    QColor ground = canvas->palette().color(canvas->backgroundRole());
    ground.setAlpha(255);
    return ground;
}

/*!
 * Dims the control against its canvas's own ground: the ground is drawn
 * opaque under it first, so that the curves and maps the plot draws there
 * run through neither its texts nor its fields while it is idle.
 */
class GroundedOpacityEffect : public QGraphicsOpacityEffect
{
public:
    explicit GroundedOpacityEffect(QWidget *control)
        : QGraphicsOpacityEffect(control)
        , mControl(control)
    {
    }

protected:
    void draw(QPainter *painter) override
    {
        const QColor ground = canvasGround(mControl);
        if (ground.isValid())
            painter->fillRect(sourceBoundingRect(Qt::LogicalCoordinates), ground);
        QGraphicsOpacityEffect::draw(painter);
    }

private:
    const QWidget *mControl;
};

} // namespace

PlotControl::PlotControl(QWidget *parent)
    : PlotControl(TopLeft, parent)
{
}

PlotControl::PlotControl(int corner, QWidget *parent)
    : QWidget(parent)
    , mEffect(new GroundedOpacityEffect(this))
    , mCorner(corner)
{
    reposition();
    mEffect->setOpacity(mIdleOpacity);
    setGraphicsEffect(mEffect);
    setCursor(Qt::ArrowCursor);
    // The top-left place does not depend on the parent's size.
    if (corner != TopLeft && parent)
        parent->installEventFilter(this);
}

double PlotControl::opacity() const
{
    return mEffect ? mEffect->opacity() : 1.0;
}

void PlotControl::reposition()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    switch (mCorner) {
    case TopLeft:
        move(cornerMargin, cornerMargin);
        break;
    case TopRight:
        move(parent->width() - width() - cornerMargin, cornerMargin);
        break;
    case BottomRight:
        move(parent->width() - width() - cornerMargin, parent->height() - height() - cornerMargin);
        break;
    default:
        break;
    }
}

bool PlotControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ShowToParent))
        reposition();
    return QWidget::eventFilter(watched, event);
}

void PlotControl::paintEvent(QPaintEvent *event)
{
    // The ground between its fields for a control shown without its dimming (a display, its effect
    // switched off), unless it paints a ground of its own; the effect draws it under a dimmed one.
    const QColor ground = canvasGround(this);
    const bool ownGround = autoFillBackground() || testAttribute(Qt::WA_StyledBackground);
    const QGraphicsEffect *effect = graphicsEffect();
    if (ground.isValid() && !(effect && effect->isEnabled()) && !ownGround) {
        QPainter painter(this);
        painter.fillRect(event->rect(), ground);
    }
    QWidget::paintEvent(event);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void PlotControl::enterEvent(QEnterEvent *event)
#else
void PlotControl::enterEvent(QEvent *event)
#endif
{
    raise();
    // A band's marker lying wholly within the control stays in sight and within the pointer's reach.
    showKeptClearWidgetsOver(this);
    if (mEffect)
        mEffect->setOpacity(0.99);
    QWidget::enterEvent(event);
}

void PlotControl::leaveEvent(QEvent *event)
{
    if (mEffect)
        mEffect->setOpacity(mIdleOpacity);
    QWidget::leaveEvent(event);
}

} // namespace Tebik
