/*
 * Builds a scene of boxes and curves and keeps one component lit in it. A layout adds its boxes
 * first and joins them afterwards, because a curve takes the positions its two boxes have at that
 * moment. Clicks, whether straight from a standalone box or passed on by a group, end in
 * setActiveComponent, which relights the boxes and announces the id. Grouped boxes are in
 * mAllElements but not in mStandaloneElements, so enabling reaches them directly and lighting only
 * through their group.
 */
#include "zuv/tools/signalflow/abstractsignalflowdiagram.h"

#include "zuv/tools/signalflow/invisiblesignalflowgroup.h"
#include "zuv/tools/signalflow/signalflowelement.h"
#include "zuv/tools/signalflow/signalflowpictures.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainterPath>

AbstractSignalFlowDiagram::AbstractSignalFlowDiagram(QWidget *parent)
    : QGraphicsView(parent)
    , mScene(new QGraphicsScene(this))
{
    // A queued connection can carry a ComponentId only once the type is registered, so this comes
    // before a layout connects its boxes.
    SignalFlow::registerMetaTypes();
    mScene->setBackgroundBrush(SignalFlow::colours::sceneBackground());
    setScene(mScene);
    setRenderHint(QPainter::Antialiasing, true);
}

AbstractSignalFlowDiagram::~AbstractSignalFlowDiagram() = default;

SignalFlowElement *AbstractSignalFlowDiagram::addElement(const QString &text, const QPointF &pos,
                                                         SignalFlow::ComponentId id)
{
    auto *element = new SignalFlowElement(text, id);
    element->makeInteractive();
    mStandaloneElements.append(element);
    mAllElements.append(element);
    element->setPos(pos);
    mScene->addItem(element);
    connect(element, &SignalFlowElement::clicked, this, &AbstractSignalFlowDiagram::setActiveComponent);
    return element;
}

InvisibleSignalFlowGroup *AbstractSignalFlowDiagram::createGroup(SignalFlow::ComponentId id)
{
    auto *group = new InvisibleSignalFlowGroup(id, this);
    connect(group, &InvisibleSignalFlowGroup::clicked, this, &AbstractSignalFlowDiagram::setActiveComponent);
    mGroups.append(group);
    return group;
}

SignalFlowElement *AbstractSignalFlowDiagram::addGroupElement(const QString &text, const QPointF &pos,
                                                              InvisibleSignalFlowGroup *group,
                                                              SignalFlow::ComponentId id)
{
    auto *element = new SignalFlowElement(text, id);
    element->setPos(pos);
    mScene->addItem(element);
    // The group makes the box interactive and forwards its clicks under the group's id; a direct
    // connection as in addElement would make the box's own id active as well.
    group->addElement(element);
    mAllElements.append(element);
    return element;
}

void AbstractSignalFlowDiagram::connectElements(const SignalFlowElement *from, const SignalFlowElement *to,
                                                const QPen &pen)
{
    const QPointF p0 = from->rightAnchor();
    const QPointF p3 = to->leftAnchor();
    QPainterPath path(p0);
    // The control points lie 7 pixels inside the gap, so the curve leaves and arrives level. Boxes
    // at x -240 and -120 have anchors at -189.5 and -170.5, which puts the control points at
    // -182.5 and -177.5.
    path.cubicTo(p0 + QPointF(7, 0), p3 - QPointF(7, 0), p3);
    mScene->addPath(path, pen, QBrush());
}

bool AbstractSignalFlowDiagram::hasComponent(SignalFlow::ComponentId id) const
{
    for (const SignalFlowElement *element : mStandaloneElements) {
        if (element->componentId() == id)
            return true;
    }
    for (const AbstractSignalFlowGroup *group : mGroups) {
        if (group->componentId() == id)
            return true;
    }
    return false;
}

void AbstractSignalFlowDiagram::setComponentPicture(SignalFlow::ComponentId id, const QPicture &picture)
{
    for (SignalFlowElement *element : qAsConst(mStandaloneElements)) {
        if (element->componentId() == id) {
            element->setPicture(picture);
            return;
        }
    }
}

void AbstractSignalFlowDiagram::setComponentTypeEnabled(SignalFlow::ComponentType type, bool enabled,
                                                        const QString &reason)
{
    for (SignalFlowElement *element : qAsConst(mAllElements)) {
        // Only the kind is compared, so boxes of every index change together. For a grouped box
        // its own id counts: disabling ChannelEq leaves an Output box of the same group enabled.
        if (element->componentId().first == type) {
            element->setEnabled(enabled);
            element->setToolTip(enabled ? QString() : reason);
        }
    }
}

QSize AbstractSignalFlowDiagram::sizeHint() const
{
    return QGraphicsView::sizeHint() + QSize(15, 15);
}

void AbstractSignalFlowDiagram::setActiveComponent(SignalFlow::ComponentId id)
{
    for (AbstractSignalFlowGroup *group : qAsConst(mGroups))
        group->setActive(group->componentId() == id);
    for (SignalFlowElement *element : qAsConst(mStandaloneElements))
        element->setActive(element->componentId() == id);
    // Stored before the signal, so that a slot calling activeComponent() gets the new id.
    mActiveComponent = id;
    Q_EMIT activeComponentChanged(id);
}
