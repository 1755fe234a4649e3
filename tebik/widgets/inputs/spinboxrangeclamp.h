#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractSpinBox;
class QKeyEvent;
class QLineEdit;

namespace Tebik {

/*!
 * Makes the integer and floating spin boxes take the nearest end of their
 * range for a keystroke that would put their number beyond the range, where
 * the box itself would refuse the key without a word, and says so in a
 * tooltip at the box: "20.0 dB is the most this takes." A number that more
 * keys can still bring into the range, and a key refused for another reason,
 * stay as the box has them. A frequency box's bare number that only its
 * confirmation puts beyond the range ("30" edited in kilohertz) is shown at
 * the end and said so at Return, and the next Return takes it. Read-only
 * boxes are left alone.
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
    //! Return or Enter on a box whose text would take an end only once confirmed: shows and says that end.
    bool confirmed(QAbstractSpinBox *box, QLineEdit *edit);
    //! Shows the range's end in the box, its most or its least, and says so at the box; \a typed is what the
    //! user typed, the keys after it go on from there.
    void takeEnd(QAbstractSpinBox *box, QLineEdit *edit, bool most, QString typed, int cursor);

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
