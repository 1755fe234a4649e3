#pragma once

#include "zuv/tools/signalflow/signalflow.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsObject>
#include <QPicture>
#include <QString>

/*!
 * One box of a signal-flow diagram: a rounded rectangle of 100 x 60 around
 * its position, with a text and an optional picture. It lights up while
 * hovered and stays lit while its component is the active one.
 */
class SignalFlowElement : public QGraphicsObject
{
    Q_OBJECT

public:
    SignalFlowElement(const QString &text, SignalFlow::ComponentId componentId);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    //! Accepts hover events and becomes selectable, so that the release of a press reaches the box.
    void makeInteractive();
    //! Active or Idle; signals internalStateChanged only when the state changes.
    void setActive(bool active);
    //! Takes a state without signalling, as the peers of a group do.
    void setState(SignalFlow::ElementState state);
    SignalFlow::ElementState state() const { return mState; }
    void setPicture(const QPicture &picture);
    const QPicture &picture() const { return mPicture; }
    QString text() const { return mText; }
    QRectF rect() const { return mRect; }

    //! Whether paint() draws the picture: a box shows one only while enabled.
    bool showsPicture() const;
    //! The picture's origin for the box's font: centred, slightly below the middle.
    QPoint pictureOrigin(const QFontMetrics &metrics) const;
    //! Where the text goes: the rect less 6 pixels on either side, above the picture while one is shown.
    QRectF textArea(const QFontMetrics &metrics) const;
    //! The box's font, made smaller (to 6 points at least) until the wrapped text fits its area.
    QFont textFont(const QFont &font) const;

    //! Middle of the left edge, in scene coordinates.
    QPointF leftAnchor() const;
    //! Middle of the right edge, in scene coordinates.
    QPointF rightAnchor() const;
    SignalFlow::ComponentId componentId() const { return mComponentId; }

Q_SIGNALS:
    void clicked(SignalFlow::ComponentId componentId);
    void internalStateChanged(SignalFlow::ElementState newState);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    //! Hover changes leave an active box alone.
    void changeUnlessActive(SignalFlow::ElementState state);

    QString mText;
    SignalFlow::ElementState mState = SignalFlow::Idle;
    QRectF mRect{-50, -30, 100, 60};
    QPicture mPicture;
    const SignalFlow::ComponentId mComponentId;
};
