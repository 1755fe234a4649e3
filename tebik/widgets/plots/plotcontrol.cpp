#include "tebik/widgets/plots/plotcontrol.h"

#include "tebik/widgets/plots/plotaccessories.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace Tebik {

namespace {

constexpr int cornerMargin = 5;

} // namespace

PlotControl::PlotControl(QWidget *parent)
    : PlotControl(TopLeft, parent)
{
}

PlotControl::PlotControl(int corner, QWidget *parent)
    : QWidget(parent)
    , mEffect(new QGraphicsOpacityEffect(this))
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
    return mEffect->opacity();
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

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
void PlotControl::enterEvent(QEnterEvent *event)
#else
void PlotControl::enterEvent(QEvent *event)
#endif
{
    raise();
    // A band's marker lying wholly within the control stays in sight and within the pointer's reach.
    showKeptClearWidgetsOver(this);
    mEffect->setOpacity(0.99);
    QWidget::enterEvent(event);
}

void PlotControl::leaveEvent(QEvent *event)
{
    mEffect->setOpacity(mIdleOpacity);
    QWidget::leaveEvent(event);
}

} // namespace Tebik
