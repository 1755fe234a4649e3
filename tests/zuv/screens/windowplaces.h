#pragma once
// Windows that stay where and as large as they opened while their pages are
// walked: a window grows or moves only when the user makes it.
#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

class QWindow;

namespace ScreenTest {

/*!
 * The geometry each shown top-level window had when it was shown, kept
 * until the window is hidden or goes. A window that shows a page, a
 * section or another object, or fills with what it was opened for, grows
 * only where the user resizes it: content that asks for more than the
 * window opened with makes it jump under the pointer, wider than where the
 * user placed it. Where the window manager places a window (once it has
 * framed it, or late in answer to an earlier request), the window is held
 * at that place: a move the window system reports is its own, and so is a
 * move the program makes before its first exposure (once framed) has been
 * answered, while what the program moves later, and any change of size,
 * counts.
 */
class WindowPlaces : public QObject
{
public:
    //! Each top-level window shown from now on is held to the geometry it showed with.
    WindowPlaces();
    ~WindowPlaces() override;

    /*!
     * Empty while \a window stands as it stood when it was shown (or, for
     * a window shown before this watch began, when it was first judged);
     * else the one problem, starting with \a name, and the geometry it has
     * now is the one its later pages are held to, so that one jump is
     * reported once.
     */
    QStringList unsteady(const QString &name, QWidget *window);

    //! \a window as the user just resized it: held from now on as it stands, its judgement named \a as.
    void resizedByUser(QWidget *window, const QString &as);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Place
    {
        QRect geometry;
        QString judgedAs;
        //! From its show until its first exposure (once framed, under a window manager) has been answered.
        bool placing = false;
    };
    void hold(QWidget *window, const QString &as, bool placing = false);
    void exposed(QWindow *handle);
    QHash<const QObject *, Place> mPlaces;
};

} // namespace ScreenTest
