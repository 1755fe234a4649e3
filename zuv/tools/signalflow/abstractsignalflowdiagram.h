#pragma once

#include "zuv/tools/signalflow/signalflow.h"

#include <QGraphicsView>
#include <QList>
#include <QPen>
#include <QPicture>

class AbstractSignalFlowGroup;
class InvisibleSignalFlowGroup;
class SignalFlowElement;

/*!
 * A view of boxes joined by lines that tracks one active component. Boxes
 * and lines belong to the view's scene, groups are the view's children; a
 * layout adds them once and afterwards only pictures, enabled kinds and the
 * active component change.
 */
class AbstractSignalFlowDiagram : public QGraphicsView
{
    Q_OBJECT

public:
    explicit AbstractSignalFlowDiagram(QWidget *parent = nullptr);
    ~AbstractSignalFlowDiagram() override;

    //! A box outside any group, interactive and connected to the active component.
    SignalFlowElement *addElement(const QString &text, const QPointF &pos, SignalFlow::ComponentId id);
    InvisibleSignalFlowGroup *createGroup(SignalFlow::ComponentId id);
    //! A box that only its group connects to the active component.
    SignalFlowElement *addGroupElement(const QString &text, const QPointF &pos, InvisibleSignalFlowGroup *group,
                                       SignalFlow::ComponentId id);
    //! A curve from the right edge of one box to the left edge of the other.
    void connectElements(const SignalFlowElement *from, const SignalFlowElement *to, const QPen &pen);

    SignalFlow::ComponentId activeComponent() const { return mActiveComponent; }
    //! Whether a standalone box or a group carries the id; boxes of a group do not count on their own.
    bool hasComponent(SignalFlow::ComponentId id) const;
    //! Sets the picture of the first standalone box with the id; nothing else.
    void setComponentPicture(SignalFlow::ComponentId id, const QPicture &picture);
    //! A disabled box takes no clicks and tells \a reason as its tool tip; an enabled one has none.
    void setComponentTypeEnabled(SignalFlow::ComponentType type, bool enabled, const QString &reason = QString());

    QSize sizeHint() const override;

    QList<SignalFlowElement *> allElements() const { return mAllElements; }
    QList<SignalFlowElement *> standaloneElements() const { return mStandaloneElements; }
    QList<AbstractSignalFlowGroup *> groups() const { return mGroups; }

public Q_SLOTS:
    //! Lights the boxes of the id and announces it, also when it was active already.
    void setActiveComponent(SignalFlow::ComponentId id);

Q_SIGNALS:
    void activeComponentChanged(SignalFlow::ComponentId id);

private:
    QGraphicsScene *mScene;
    QList<AbstractSignalFlowGroup *> mGroups;
    QList<SignalFlowElement *> mStandaloneElements;
    QList<SignalFlowElement *> mAllElements;
    SignalFlow::ComponentId mActiveComponent{SignalFlow::NoComponent, 0};
};
