/*
 * Copies the state of whichever box changes to the whole group and reports clicks under the
 * group's id.
 */
#include "zuv/tools/signalflow/invisiblesignalflowgroup.h"

#include "zuv/tools/signalflow/signalflowelement.h"

InvisibleSignalFlowGroup::InvisibleSignalFlowGroup(SignalFlow::ComponentId componentId, QObject *parent)
    : QObject(parent)
    , mComponentId(componentId)
{
}

void InvisibleSignalFlowGroup::addElement(SignalFlowElement *element)
{
    mElements.append(element);
    element->makeInteractive();
    connect(element, &SignalFlowElement::internalStateChanged, this, [this](SignalFlow::ElementState state) {
        // The sender is among these boxes too; setState does not signal, so the copying ends here
        // instead of triggering itself again.
        for (SignalFlowElement *peer : qAsConst(mElements))
            peer->setState(state);
    });
    connect(element, &SignalFlowElement::clicked, this, [this] { Q_EMIT clicked(mComponentId); });
}

void InvisibleSignalFlowGroup::setActive(bool active)
{
    for (SignalFlowElement *element : qAsConst(mElements))
        element->setActive(active);
}
