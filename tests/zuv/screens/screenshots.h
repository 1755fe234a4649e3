#pragma once
// Opens windows, inspects them with the text-fit checks and writes a
// screenshot of each (and of each page of their tab widgets) to a folder.
#include "windowplaces.h"

#include "tebik/widgets/prompt.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;
class QwtPlot;

namespace Zuv::Man {
class SystemManagerWindow;
}

namespace ScreenTest {

//! The folder of the demo content the build writes beside the program.
QString demoFolder();

/*!
 * New content (a device's values, another page) raises a window's minimum
 * through posted layout requests, and the window reaches its new size only
 * when the platform has resized it: a slow machine is still on the way
 * after any fixed wait. Delivers the posted events (the queued showing of
 * new widgets, layout requests) level by level, until \a window is at least
 * its minimum size; false when it does not get there in time, and the window
 * is then judged as it stands.
 */
bool awaitLaidOut(QWidget *window);

//! "WxH at X,Y"
QString geometryText(const QRect &rect);

//! "Class" or "Class \"objectName\"", as the problems name a widget.
QString nameOf(const QObject *object);

//! The plots inside \a window, \a window first where it is a plot itself.
QList<QwtPlot *> plotsOf(QWidget *window);

/*!
 * Each other page of the tab widgets shown in \a within, made current in
 * turn and handed to \a atPage with its name, \a name and the tab's text
 * ("name-Spectrum"); afterwards each tab widget shows the page it showed.
 * Disabled and hidden tabs are left out, and so are the tab widgets of other
 * windows \a within holds (a dialog it parents): those are theirs to walk.
 */
void forEachOtherTab(const QString &name, QWidget *within, const std::function<void(const QString &page)> &atPage);

//! The top-level windows shown now, without menus, tool tips and popups.
QList<QWidget *> shownWindows();

//! The frame around the top-level \a window, as the windows are placed by (Tebik::frameMargins).
QMargins frameMargins(const QWidget *window);

/*!
 * Whether a window manager has framed the top-level \a window, as the
 * window system has it now. The widget's own copy of its frame is brought
 * up to date by a move only: on a busy machine it still says none long
 * after the manager framed the window and exposed it.
 */
bool framedByWindowManager(const QWidget *window);

/*!
 * Empty when \a window with its frame (frameMargins()) lies within the
 * available area of the screen it is on; else the one problem, starting
 * with \a name: a title bar off the screen cannot be grabbed, an edge off
 * it hides what lies there.
 */
QStringList offScreenProblems(const QString &name, const QWidget *window);

/*!
 * Each of \a problems fails the running test where the screen is judged
 * (judged); elsewhere it is only printed.
 */
void expectNoProblems(const QStringList &problems);

class Shots : public Tebik::Prompt
{
public:
    //! Screenshots go to \a folder; windows must fit \a available.
    Shots(const QString &folder, const QRect &available);
    ~Shots() override;

    //! What inspect() judges of a window: as it stands, or each page of its tab widgets too.
    enum class Pages { EveryTab, AsShown };

    /*!
     * Shows \a window if needed, checks it and (unless \a pages is AsShown)
     * every page of its tab widgets, and writes \a name.png (and
     * name-page.png). Returns the problems found, each starting with the name.
     * A window must stand where and as large as it stood when it was shown
     * (WindowPlaces). Where ZUV_SCREENS_SMALLEST is set, a window larger than
     * its smallest size (the least the window manager lets the user drag it
     * to: its own minimum where set, even below its layout's need) is shrunk
     * to it, as the user shrinks it, once that rule has judged it, and judged
     * so; a page judged on its own is judged with its window shrunk so.
     */
    QStringList inspect(const QString &name, QWidget *window, Pages pages = Pages::EveryTab);
    //! That rule alone, for \a window as it stands now (named \a name), without a picture.
    QStringList unsteady(const QString &name, QWidget *window) { return mPlaces.unsteady(name, window); }
    /*!
     * Runs \a trigger and inspects what it opens: modal dialogs and boxes
     * while they run, new windows afterwards (which are then hidden again).
     * Opening nothing is a problem too, unless \a mustOpen is false.
     */
    QStringList openAndInspect(const QString &name, const std::function<void()> &trigger, bool mustOpen = true);

    QString folder() const { return mFolder; }
    //! The names of the windows and pages judged since the last call, in order (their pictures are named after them).
    QStringList takeJudged();
    //! Boxes are answered with the button of this text (none when empty) after they are inspected.
    void setAnswer(const QString &buttonText) { mAnswer = buttonText; }
    //! The next file dialog that asks for a file to open is answered with \a path, as a user picks it.
    void setOpenFileAnswer(const QString &path) { mOpenFileAnswer = path; }

    // Modal dialogs and boxes are inspected and then cancelled; file dialogs are cancelled unless answered.
    void critical(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format) override;
    void warning(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format) override;
    QAbstractButton *exec(QMessageBox &box) override;
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override;
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter) override;
    int execDialog(QDialog &dialog) override;
    QColor getColour(const QColor &initial, QWidget *parent, const QString &title) override;

private:
    QStringList checkShown(const QString &name, QWidget *window);
    void shrink(const QString &name, QWidget *widget);
    void save(const QString &name, QWidget *window);
    QString modalName(const QWidget *dialog);

    QString mFolder;
    QRect mAvailable;
    const bool mSmallest;
    QString mOpening;
    QString mAnswer;
    QString mOpenFileAnswer;
    int mModalCount = 0;
    QStringList mModalProblems;
    QStringList mJudged;
    WindowPlaces mPlaces;
};

//! Set by the program's main: the main window every test starts from, the screenshot taker, and whether
//! this screen is judged (a real screen of the size asked for) or only photographed.
extern Zuv::Man::SystemManagerWindow *mainWindow;
extern Shots *shots;
extern bool judged;

} // namespace ScreenTest
