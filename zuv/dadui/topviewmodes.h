#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"

#include <QPoint>
#include <QPointer>
#include <QPointF>
#include <QRectF>

#include <memory>

class QMouseEvent;

namespace Tebil {
class AbstractPersistentObject;
class ListenerAreaObject;
class ListenerObject;
class ListenerPosition;
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class ScenarioPlotItem;
class TopViewWidget;

//! The plan angle in degrees from one point to another: [0, 360), clockwise (straight above gives 270).
double planAngleTo(const QPointF &from, const QPointF &to);

/*!
 * Carries out one drag: every move writes the new position or angle into the
 * scenario object, so the views follow live; revert writes what the object
 * had when the drag began. Nothing is rounded or snapped.
 */
class AbstractMover
{
public:
    explicit AbstractMover(Tebil::AbstractPersistentObject *object);
    virtual ~AbstractMover();
    AbstractMover(const AbstractMover &) = delete;
    AbstractMover &operator=(const AbstractMover &) = delete;

    //! Plot coordinates.
    virtual void moveTo(const QPointF &point) = 0;
    //! The values are written already: nothing is left to do.
    virtual void finish();
    virtual void revert() = 0;

    Tebil::AbstractPersistentObject *object() const { return mObject; }

protected:
    QPointer<Tebil::AbstractPersistentObject> mObject;
};

//! Moves a listener object by the pointer's displacement since the press.
class ListenerObjectMover : public AbstractMover
{
public:
    ListenerObjectMover(Tebil::ListenerObject *object, const QPointF &press);
    void moveTo(const QPointF &point) override;
    void revert() override;

private:
    const QPointF mPress;
    QPointF mStart;
};

//! Moves a loudspeaker system by the pointer's displacement since the press.
class SpeakerMover : public AbstractMover
{
public:
    SpeakerMover(Tebil::LoudspeakerSystemObject *system, const QPointF &press);
    void moveTo(const QPointF &point) override;
    void revert() override;

private:
    const QPointF mPress;
    QPointF mStart;
};

//! Drags one edit handle of an audience area: 0 turns it, the others reshape it.
class HandleMover : public AbstractMover
{
public:
    HandleMover(Tebil::ListenerAreaObject *area, int index);
    void moveTo(const QPointF &point) override;
    void revert() override;

private:
    const int mIndex;
    QPointF mStart;
};

//! Turns a listener position to face the pointer.
class ListenerPositionRotator : public AbstractMover
{
public:
    explicit ListenerPositionRotator(Tebil::ListenerPosition *position);
    void moveTo(const QPointF &point) override;
    void revert() override;

private:
    double mStartPhi = 0.0;
};

//! Turns a loudspeaker system to face the pointer.
class SpeakerRotator : public AbstractMover
{
public:
    explicit SpeakerRotator(Tebil::LoudspeakerSystemObject *system);
    void moveTo(const QPointF &point) override;
    void revert() override;

private:
    double mStartPhi = 0.0;
};

/*!
 * What the plan view's mouse does. The view builds a new mode before it
 * destroys the old one; a mode's constructor sets the canvas cursor.
 */
class AbstractTopViewMode
{
public:
    explicit AbstractTopViewMode(TopViewWidget *view);
    virtual ~AbstractTopViewMode();
    AbstractTopViewMode(const AbstractTopViewMode &) = delete;
    AbstractTopViewMode &operator=(const AbstractTopViewMode &) = delete;

    virtual Tebil::Dad::UiMode uiMode() const = 0;
    //! Event positions are the view's widget coordinates.
    virtual void mouseMove(QMouseEvent *event);
    virtual void mousePress(QMouseEvent *event);
    virtual void mouseRelease(QMouseEvent *event);
    virtual void mouseDoubleClick(QMouseEvent *event);
    //! Escape.
    virtual void cancel();
    //! The picker's rubber band, in plot coordinates.
    virtual void rectSelected(const QRectF &rect);
    //! While busy the view switches no mode by keys.
    virtual bool isBusy() const;

protected:
    TopViewWidget *const view;
};

//! Hover, pan with the pointer, double click to choose an object.
class TopViewModeDefault : public AbstractTopViewMode
{
public:
    explicit TopViewModeDefault(TopViewWidget *view);
    Tebil::Dad::UiMode uiMode() const override { return Tebil::Dad::UiMode::Default; }
    void mouseMove(QMouseEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void mouseDoubleClick(QMouseEvent *event) override;
    bool isBusy() const override { return panning; }

    bool panning = false;
    QPoint lastPos;
};

//! Drags whole objects.
class TopViewModeMove : public AbstractTopViewMode
{
public:
    explicit TopViewModeMove(TopViewWidget *view);
    Tebil::Dad::UiMode uiMode() const override { return Tebil::Dad::UiMode::Move; }
    void mouseMove(QMouseEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void cancel() override;
    bool isBusy() const override { return mover != nullptr; }

    std::unique_ptr<AbstractMover> mover;
};

//! Drags the handles of audience areas and the aim lines of loudspeakers and positions.
class TopViewModeModify : public AbstractTopViewMode
{
public:
    explicit TopViewModeModify(TopViewWidget *view);
    ~TopViewModeModify() override;
    Tebil::Dad::UiMode uiMode() const override { return Tebil::Dad::UiMode::Modify; }
    void mouseMove(QMouseEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void cancel() override;
    bool isBusy() const override { return mover != nullptr; }

    std::weak_ptr<ScenarioPlotItem> handleItem;
    std::unique_ptr<AbstractMover> mover;
};

//! Builds the speaker group by clicks and by a rubber band.
class TopViewModeSelect : public AbstractTopViewMode
{
public:
    explicit TopViewModeSelect(TopViewWidget *view);
    ~TopViewModeSelect() override;
    Tebil::Dad::UiMode uiMode() const override { return Tebil::Dad::UiMode::Select; }
    void mouseMove(QMouseEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void rectSelected(const QRectF &rect) override;
    bool isBusy() const override { return !pressed.isNull(); }

    QPointer<Tebil::LoudspeakerSystemObject> pressed;
};

} // namespace Dad
} // namespace Zuv
