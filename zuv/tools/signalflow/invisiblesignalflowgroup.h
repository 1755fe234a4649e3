#pragma once

#include "zuv/tools/signalflow/abstractsignalflowgroup.h"

#include <QList>
#include <QObject>

/*!
 * A group that draws nothing: its boxes hover and light up together, and a
 * click on any of them names the group's component, not the box's.
 */
class InvisibleSignalFlowGroup : public QObject, public AbstractSignalFlowGroup
{
    Q_OBJECT

public:
    InvisibleSignalFlowGroup(SignalFlow::ComponentId componentId, QObject *parent);

    //! The scene keeps owning the box.
    void addElement(SignalFlowElement *element) override;
    void setActive(bool active) override;
    SignalFlow::ComponentId componentId() const override { return mComponentId; }
    QList<SignalFlowElement *> elements() const { return mElements; }

Q_SIGNALS:
    void clicked(SignalFlow::ComponentId componentId);

private:
    QList<SignalFlowElement *> mElements;
    const SignalFlow::ComponentId mComponentId;
};
