#include "testutil.h"

#include "tebik/widgets/overlays/glassoverlay.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Tebik::GlassOverlay;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.width() << 'x' << r.height() << " at " << r.x() << ',' << r.y();
}
QT_END_NAMESPACE

namespace {

// A window with an edit, a Ctrl+K shortcut and a glass overlay over it.
struct CoveredWindow
{
    CoveredWindow()
    {
        window.resize(300, 200);
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        action = new QAction(&window);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window.addAction(action);
        glass = new GlassOverlay(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
    void pressShortcut() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier); }

    QWidget window;
    QLineEdit *edit;
    QAction *action;
    GlassOverlay *glass;
};

} // namespace

TEST(GlassOverlay, CoversTheParentBelowTheTopStrip)
{
    CoveredWindow w;
    EXPECT_TRUE(w.glass->isHidden());
    EXPECT_FALSE(w.glass->isActive());
    w.glass->setTopOffset(30);
    EXPECT_TRUE(w.glass->isHidden());

    w.glass->setActive(true);
    EXPECT_TRUE(w.glass->isVisible());
    EXPECT_EQ(w.glass->geometry(), QRect(0, 30, 300, 170));
    EXPECT_EQ(QApplication::focusWidget(), w.glass);

    w.window.resize(320, 250);
    EXPECT_EQ(w.glass->geometry(), QRect(0, 30, 320, 220));
    w.glass->setTopOffset(10);
    EXPECT_EQ(w.glass->geometry(), QRect(0, 10, 320, 240));

    w.glass->setActive(false);
    EXPECT_TRUE(w.glass->isHidden());
    // Inactive, it no longer follows the parent.
    w.window.resize(280, 180);
    EXPECT_EQ(w.glass->size(), QSize(320, 240));
}

// A window dragged shorter than the strip and the overlay's message leave room for: the overlay covers part of
// the strip rather than cutting its message and button, and gives the strip back once the window grows again.
TEST(GlassOverlay, KeepsItsContentsWholeInAShortParent)
{
    CoveredWindow w;
    auto *layout = new QVBoxLayout(w.glass);
    layout->addWidget(new QLabel(QStringLiteral("Values differ"), w.glass));
    layout->addWidget(new QPushButton(QStringLiteral("Synchronize"), w.glass));
    const int needed = w.glass->minimumSizeHint().height();
    ASSERT_GT(needed, 20);
    w.glass->setTopOffset(100);
    w.window.resize(300, 100 + needed / 2);
    w.glass->setActive(true);
    EXPECT_EQ(w.glass->geometry(), QRect(0, needed / 2 + 100 - needed, 300, needed));

    // Shorter than the contents themselves: they keep what the whole window has.
    w.window.resize(300, needed - 10);
    EXPECT_EQ(w.glass->geometry(), QRect(0, 0, 300, needed - 10));

    w.window.resize(300, 100 + needed + 40);
    EXPECT_EQ(w.glass->geometry(), QRect(0, 100, 300, needed + 40));
}

TEST(GlassOverlay, SwallowsTheWindowsShortcutsWhileActive)
{
    CoveredWindow w;
    QSignalSpy triggered(w.action, &QAction::triggered);
    w.pressShortcut();
    ASSERT_EQ(triggered.count(), 1);

    w.glass->setActive(true);
    w.glass->setActive(true);
    w.pressShortcut();
    EXPECT_EQ(triggered.count(), 1);

    // One deactivation is enough after two activations: the filter went in once.
    w.glass->setActive(false);
    w.edit->setFocus();
    w.pressShortcut();
    EXPECT_EQ(triggered.count(), 2);
}

TEST(GlassOverlay, RaisesItselfAboveLaterSiblings)
{
    CoveredWindow w;
    auto *later = new QLineEdit(&w.window);
    later->show();
    w.glass->setActive(true);
    EXPECT_EQ(w.window.childAt(5, 100), w.glass);
}
