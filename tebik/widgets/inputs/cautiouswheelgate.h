#pragma once

#include <QObject>

class QWidget;

namespace Tebik {

/*!
 * Tells a cautious box whether the wheel over it is the user's: only once the
 * user has given the box its focus (a click, Tab, a shortcut, a key typed
 * into it) and while it keeps it. A focus the program or Qt moved onto the
 * box is none of the user's: a tab widget hands the focus back to the box
 * last focused on a page it shows again, and a wheel scrolling that page
 * past the box would change it without a click.
 */
class CautiousWheelGate : public QObject
{
    Q_OBJECT

public:
    //! Watches \a box, and \a editor (a spin box's line edit, which takes its clicks) when there is one.
    explicit CautiousWheelGate(QWidget *box, QWidget *editor = nullptr);

    bool isOpen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *const mBox;
    bool mGiven = false;
};

} // namespace Tebik
