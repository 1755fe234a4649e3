#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractSpinBox;
class QKeyEvent;

namespace Tebik {

/*!
 * Makes the integer and floating spin boxes take the nearest end of their
 * range for a keystroke that would put their number beyond the range, where
 * the box itself would refuse the key without a word, and says so in a
 * tooltip at the box: "20.0 dB is the most this takes." A number that more
 * keys can still bring into the range, and a key refused for another reason,
 * stay as the box has them. Read-only boxes are left alone.
 *
 * It filters the key events of the object it is installed on; installed on
 * the application, of every box.
 */
class SpinBoxRangeClamp : public QObject
{
public:
    explicit SpinBoxRangeClamp(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyPressed(QAbstractSpinBox *box, const QKeyEvent *event);

    //! What the user typed into the box that last took an end, and what it shows since: the keys that follow
    //! go on from what was typed while the box still shows the end, so "-20" in a box from 0 stays at 0.
    struct Held
    {
        QPointer<QAbstractSpinBox> box;
        QString typed;
        int typedCursor = 0;
        QString shown;
        int shownCursor = 0;
    };
    Held mHeld;
};

//! One clamp for the whole application; installing it again does nothing.
void installSpinBoxRangeClamp();

} // namespace Tebik
