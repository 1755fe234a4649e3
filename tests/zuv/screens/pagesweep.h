#pragma once
// A walk over the pages a test reaches, each judged by the screenshot
// taker, against the list of pages the test must reach.
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QWidget;

namespace ScreenTest {

/*!
 * The pages a test judged, by the names their pictures get, against the
 * list of pages it must reach. Each judged page is named in the output
 * ("judged: name"). When the sweep ends, a listed page that was not judged
 * fails, and so does a judged page the list does not hold: the list says
 * what the walk covers, and a page that drops out of it shows.
 */
class PageSweep
{
public:
    /*!
     * What a page is judged with: its controls as they are, or also each
     * editing control in turn at its widest value (widestValueProblems()),
     * what was set named in the output ("typed: name: control = value").
     */
    enum class Values { AsTheyAre, EachAtItsWidest };

    explicit PageSweep(QStringList expected);
    ~PageSweep();
    PageSweep(const PageSweep &) = delete;
    PageSweep &operator=(const PageSweep &) = delete;

    //! How the pages judged from now on are judged.
    void setValues(Values values) { mValues = values; }
    //! The window as it stands.
    void judge(const QString &name, QWidget *window);
    //! The window once it is at rest (see judgeOpenedAtRest): what a change of the page started has ended.
    void judgeAtRest(const QString &name, QWidget *window);
    //! The window and each page of its tab widgets, each once the window is at rest.
    void judgeEveryTabAtRest(const QString &name, QWidget *window);
    //! The window and each page of its tab widgets.
    void judgeEveryTab(const QString &name, QWidget *window);
    //! What \a trigger opens (Shots::openAndInspect), with each page of its tabs.
    void judgeOpened(const QString &name, const std::function<void()> &trigger, bool mustOpen = true);
    /*!
     * The window \a trigger opens and each page of its tabs, each as it
     * stands once the window is at rest (enabled, its busy overlays and
     * mapping progress gone: a sync, a build, a computation the page starts
     * when it is shown); hidden again unless \a keepShown. Null, and a
     * failure, when nothing opened.
     */
    QWidget *judgeOpenedAtRest(const QString &name, const std::function<void()> &trigger, bool keepShown = false);
    /*!
     * The other pages of the tab widgets shown inside \a page (a page of
     * \a window), each as it stands, named after \a name and their tab.
     */
    void judgeInnerTabs(const QString &name, QWidget *window, QWidget *page);

private:
    //! Until \a window is at rest (see judgeOpenedAtRest); a failure where it is not after a minute.
    void awaitRest(const QString &name, QWidget *window);
    //! What the test's helpers judged on the way (a box they answered) is theirs.
    void forgetEarlier();
    void record(const QStringList &problems);
    //! The page as shown with each editing control at its widest value, where the sweep asks for that.
    void judgeWidest(const QString &name, QWidget *window);

    QStringList mExpected;
    Values mValues = Values::AsTheyAre;
    //! The controls the sweep set to their widest values already.
    QSet<QString> mWalked;
    QStringList mJudged;
};

//! \a base, and base-page for each of \a pages: a window as Shots::inspect walks its tabs.
QStringList withPages(const QString &base, std::initializer_list<const char *> pages);

} // namespace ScreenTest
