#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemView;

namespace Tebik {

/*!
 * One short sentence drawn in the room a view leaves empty, saying what goes
 * there and how to get it, so that no pane is empty room without a word. It
 * lies over its area and lets the mouse through; it draws the sentence, in
 * a placeholder colour that reads on the area, centred in the room that its function gives at each
 * paint, and only where the sentence fits in that room; on the area's own ground, so that what the
 * area draws in that room does not run through it.
 */
class EmptyRoomHint : public QWidget
{
    Q_OBJECT

public:
    //! The part of the area, in the area's coordinates, that shows nothing now; a null rect where none does.
    using FreeRoom = std::function<QRect()>;

    //! Over \a area (for a scroll area, its viewport), in the room \a freeRoom gives.
    EmptyRoomHint(QWidget *area, FreeRoom freeRoom, const QString &text = QString());
    /*!
     * Over \a view's viewport, in the room below its last row (all of it while
     * it has none), drawn anew as rows come and go. The view has its model.
     */
    static EmptyRoomHint *belowRows(QAbstractItemView *view, const QString &text = QString());
    //! belowRows whose \a text shows only while the view's model has no rows.
    static EmptyRoomHint *whileEmpty(QAbstractItemView *view, const QString &text);

    void setText(const QString &text);
    QString text() const { return mText; }
    //! Where the sentence is drawn, in the area's coordinates; a null rect while it is not.
    QRect textRect() const;
    /*!
     * The placeholder colour, made to read on a view's base: over an area of
     * another colour it is taken towards the text colour until it reads there.
     */
    QColor textColour() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followArea();

    QWidget *mArea;
    FreeRoom mFreeRoom;
    QString mText;
};

} // namespace Tebik
