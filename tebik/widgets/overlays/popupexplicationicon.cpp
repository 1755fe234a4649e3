/*
 * Toggles a frameless pop-up under an icon label. The pop-up is a window of its own, so it is
 * placed in screen coordinates, and an event filter on the icon's window moves it along or closes
 * it. The isActive style flag follows whether it is open.
 */
#include "tebik/widgets/overlays/popupexplicationicon.h"

#include "tebik/widgets/guihelpers.h"

#include <QEvent>
#include <QVariant>

namespace Tebik {

PopUpExplicationIcon::PopUpExplicationIcon(const QPixmap &pixmap, QWidget *parent)
    : PopUpExplicationIcon(parent)
{
    setPixmap(pixmap);
}

PopUpExplicationIcon::PopUpExplicationIcon(QWidget *parent)
    : QLabel(parent)
    , mWindow(parent ? parent->window() : nullptr)
{
    mPopUp = new QLabel(mWindow);
    mPopUp->setProperty("popUp", true);
    mPopUp->setWordWrap(true);
    mPopUp->setTextFormat(Qt::RichText);
    mPopUp->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    mPopUp->hide();
    setCursor(Qt::WhatsThisCursor);
    if (mWindow)
        mWindow->installEventFilter(this);
}

PopUpExplicationIcon::~PopUpExplicationIcon()
{
    // The pop-up belongs to the window, which may outlive the icon.
    delete mPopUp;
}

// Hides QLabel's setText, which is not virtual: called through a QLabel pointer, the text would
// land on the icon itself.
void PopUpExplicationIcon::setText(const QString &text)
{
    mPopUp->setText(text);
}

// The base class is not called: it would ignore the press, which could then reach the window,
// whose filter closes the pop-up again.
void PopUpExplicationIcon::mousePressEvent(QMouseEvent *)
{
    if (mPopUp->isHidden())
        placePopUp();
    mPopUp->setVisible(mPopUp->isHidden());
    setStyleFlag(this, "isActive", mPopUp->isVisible());
}

bool PopUpExplicationIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWindow && mPopUp && mPopUp->isVisible()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            closePopUp();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            placePopUp();
            break;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void PopUpExplicationIcon::hideEvent(QHideEvent *event)
{
    closePopUp();
    QLabel::hideEvent(event);
}

void PopUpExplicationIcon::moveEvent(QMoveEvent *event)
{
    closePopUp();
    QLabel::moveEvent(event);
}

void PopUpExplicationIcon::placePopUp()
{
    mPopUp->move(mapToGlobal(QPoint(0, height())));
}

void PopUpExplicationIcon::closePopUp()
{
    // The window may delete the pop-up before this icon when it destroys its children.
    if (mPopUp)
        mPopUp->hide();
    setStyleFlag(this, "isActive", false);
}

} // namespace Tebik
