#pragma once

#include "zuv/tools/signalflow/signalflow.h"

class SignalFlowElement;

//! Several boxes of a diagram that act as one component.
class AbstractSignalFlowGroup
{
public:
    virtual ~AbstractSignalFlowGroup() = default;
    virtual void addElement(SignalFlowElement *element) = 0;
    virtual void setActive(bool active) = 0;
    virtual SignalFlow::ComponentId componentId() const = 0;
};
