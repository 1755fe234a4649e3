// The rule that a window keeps its size and place from when it is shown, on
// small windows whose behaviour is known: one whose page asks for more room
// than the window opened with, one whose page moves it, one that changes
// between two judgements while it stays shown, one that fills after it was
// shown and before it is first judged, and two that stay put: one at a place
// of its own, one where the window system (a window manager) placed it.
#include "screenshots.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

using ScreenTest::shots;

//! A page that builds what it shows when it is first shown, as pages filled on demand do.
class BuiltWhenShown : public QWidget
{
public:
    std::function<void(QWidget *page)> build;

protected:
    void showEvent(QShowEvent *event) override
    {
        if (build)
            std::exchange(build, nullptr)(this);
        QWidget::showEvent(event);
    }
};

//! Moves \a window by \a by as it is first exposed (framed, where a window manager runs), as a window is brought
//! onto the screen once its frame is known.
void moveOnFirstExposure(QWidget *window, QPoint by)
{
    struct Mover : QObject
    {
        QWidget *window = nullptr;
        QPoint by;
        bool eventFilter(QObject *, QEvent *event) override
        {
            const bool framed =
                !qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER") || ScreenTest::framedByWindowManager(window);
            if (event->type() == QEvent::Expose && window->isVisible() && framed) {
                window->windowHandle()->removeEventFilter(this);
                window->move(window->pos() + by);
                deleteLater();
            }
            return false;
        }
    };
    auto *mover = new Mover;
    mover->setParent(window);
    mover->window = window;
    mover->by = by;
    window->windowHandle()->installEventFilter(mover);
}

struct PlaceCase
{
    const char *what;
    //! What the second tab's page does when it is first shown.
    std::function<void(QWidget *page)> onSecondPage;
    //! What happens between the first judgement and the second, while the window stays shown.
    std::function<void(QWidget *window)> between;
    //! The page named by the problem expected; none for a window that stays put.
    const char *unsteadyAt;
    //! What happens between the window's show and its first judgement.
    std::function<void(QWidget *window)> afterShow = nullptr;
    //! Placed where the window system chooses, as a window the program gives no place; else at a place of its own.
    bool placedBySystem = false;
};

void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.what;
}

class SteadyWindows : public ::testing::TestWithParam<PlaceCase>
{
};

QStringList unsteadiness(const QStringList &problems)
{
    QStringList found;
    for (const QString &problem : problems)
        if (problem.contains(QStringLiteral("keeps its size and place")))
            found << problem;
    return found;
}

TEST_P(SteadyWindows, AWindowKeepsItsSizeAndPlaceThroughItsPages)
{
    const PlaceCase &c = GetParam();
    const QString name = QStringLiteral("steady-") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), '-');
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    auto *below = new QLabel(QStringLiteral("Delay Alignment"), &window);
    below->setObjectName(QStringLiteral("below"));
    layout->addWidget(below);
    tabs->addTab(new QLabel(QStringLiteral("First page")), QStringLiteral("First"));
    auto *second = new BuiltWhenShown;
    second->build = c.onSecondPage;
    tabs->addTab(second, QStringLiteral("Second"));
    if (!c.placedBySystem)
        window.move(120, 90);
    if (c.afterShow) {
        window.show();
        c.afterShow(&window);
    }

    QStringList found = unsteadiness(shots->inspect(name, &window));
    found << unsteadiness(shots->inspect(name + QStringLiteral("-again"), &window, ScreenTest::Shots::Pages::AsShown));
    if (c.between)
        c.between(&window);
    found << unsteadiness(shots->inspect(name + QStringLiteral("-later"), &window, ScreenTest::Shots::Pages::AsShown));
    if (!c.unsteadyAt) {
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    } else {
        ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(found.first().startsWith(name + QLatin1String(c.unsteadyAt) + QStringLiteral(": the window changed from ")))
            << found.first().toStdString();
    }

    // Shown again, the window is judged from where it opens then.
    window.hide();
    window.move(window.pos() + QPoint(15, 10));
    const QStringList reopened = unsteadiness(shots->inspect(name + QStringLiteral("-reopened"), &window));
    EXPECT_TRUE(reopened.isEmpty()) << reopened.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteadyWindows,
    ::testing::Values(
        PlaceCase{"stays put", nullptr, nullptr, nullptr},
        // A window manager frames it and moves it off the screen's corner: its own placement, no jump.
        PlaceCase{"placed by the window system", nullptr, nullptr, nullptr, nullptr, true},
        // The program brings it onto the screen once it knows the frame: still its first placement.
        PlaceCase{"brought onto the screen as it is first exposed", nullptr, nullptr, nullptr,
                  [](QWidget *window) { moveOnFirstExposure(window, QPoint(1, 20)); }},
        PlaceCase{"page asks for more room",
                  [](QWidget *page) {
                      (new QVBoxLayout(page))->addWidget(new QLabel(QString(120, QLatin1Char('W')), page));
                  },
                  nullptr, "-Second"},
        PlaceCase{"page moves it", [](QWidget *page) { page->window()->move(page->window()->pos() + QPoint(40, 30)); },
                  nullptr, "-Second"},
        PlaceCase{"grows while shown", nullptr,
                  [](QWidget *window) {
                      window->findChild<QLabel *>(QStringLiteral("below"))->setText(QString(120, QLatin1Char('W')));
                  },
                  "-later"},
        // What a window is opened for may come after it shows (a device's channels): it must have had the room.
        PlaceCase{"fills after it shows", nullptr, nullptr, "",
                  [](QWidget *window) {
                      window->findChild<QLabel *>(QStringLiteral("below"))->setText(QString(120, QLatin1Char('W')));
                  }}));

} // namespace
