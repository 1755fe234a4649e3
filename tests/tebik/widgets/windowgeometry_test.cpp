#include "tebik/widgets/windowgeometry.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace {

struct FitCase
{
    const char *what;
    QRect frame;
    QSize minimum;
    QRect expected;
};

// A 1920 x 1080 screen whose bottom 40 pixels a panel takes.
const QRect available(0, 0, 1920, 1040);

class FittedInto : public ::testing::TestWithParam<FitCase>
{};

TEST_P(FittedInto, ShrinksThenMovesInside)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(Tebik::fittedInto(c.frame, available, c.minimum), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedInto,
    ::testing::Values(FitCase{"inside stays", QRect(100, 100, 800, 600), QSize(), QRect(100, 100, 800, 600)},
                      // The array designer as it opened: y 222, 873 high.
                      FitCase{"too low moves up", QRect(300, 222, 1200, 873), QSize(), QRect(300, 167, 1200, 873)},
                      FitCase{"too high shrinks", QRect(0, 72, 1440, 1100), QSize(), QRect(0, 0, 1440, 1040)},
                      FitCase{"left of the screen moves right", QRect(-50, 10, 400, 300), QSize(),
                              QRect(0, 10, 400, 300)},
                      FitCase{"right of the screen moves left", QRect(1800, 10, 400, 300), QSize(),
                              QRect(1520, 10, 400, 300)},
                      FitCase{"minimum beyond the screen keeps the corner", QRect(50, 50, 800, 1200),
                              QSize(800, 1100), QRect(50, 0, 800, 1100)}));

std::unique_ptr<QMainWindow> windowOf(const QSize &size)
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(size);
    return window;
}

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

std::string placeText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y())
        .toStdString();
}

// The offscreen screen is far smaller than the windows, which is the case the
// keeper exists for.
TEST(KeepWindowOnScreen, FirstShowFitsAndCentres)
{
    const QRect screen = availableArea();
    auto window = windowOf(QSize(screen.width() / 2, screen.height() + 300));
    Tebik::keepWindowOnScreen(window.get());
    window->show();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().height();
    EXPECT_EQ(window->frameGeometry().height(), screen.height());
    EXPECT_EQ(window->frameGeometry().center().x(), screen.center().x());
}

TEST(KeepWindowOnScreen, AWindowThatGrowsPastTheScreenEdgeComesBack)
{
    const QRect screen = availableArea();
    auto window = windowOf(QSize(screen.width() / 2, screen.height() / 2));
    Tebik::keepWindowOnScreen(window.get());
    window->show();
    // Its content asks for more width than is left to the right of it.
    window->resize(screen.width() - 10, window->height());
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().x();
}

TEST(KeepWindowOnScreen, AMinimumLargerThanTheScreenGivesWay)
{
    const QRect screen = availableArea();
    auto window = windowOf(QSize(200, 200));
    window->setMinimumSize(screen.width() + 50, screen.height() + 90);
    Tebik::keepWindowOnScreen(window.get());
    window->show();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    EXPECT_EQ(window->frameGeometry().size(), screen.size());
}

TEST(KeepWindowOnScreen, RestoresTheLastPlaceAndSize)
{
    const QRect screen = availableArea();
    const QString key = QStringLiteral("test/restored");
    const QRect last(screen.left() + 30, screen.top() + 40, screen.width() / 3, screen.height() / 3);
    {
        auto window = windowOf(QSize(200, 200));
        Tebik::keepWindowOnScreen(window.get(), key);
        window->show();
        window->setGeometry(last);
        window->close();
    }
    EXPECT_FALSE(QSettings().value(key).toByteArray().isEmpty());
    auto window = windowOf(QSize(200, 200));
    Tebik::keepWindowOnScreen(window.get(), key);
    window->show();
    EXPECT_EQ(window->geometry(), last);
}

/*!
 * A window whose content holds room for what comes after it shows (a
 * controller's channel pages) opens again after a restart at the size the
 * user left it at, under that room: held to the larger least size at first,
 * it takes the user's size and place once the room is let go, where it kept
 * the larger width for good. A size the user chose meanwhile is the user's.
 */
TEST(KeepWindowOnScreen, ARestoredSizeUnderTheFirstShownMinimumComesBackOnceThatGoes)
{
    const QRect screen = availableArea();
    const QString key = QStringLiteral("test/under the first minimum");
    const QRect left(screen.left() + 40, screen.top() + 50, screen.width() / 2, screen.height() / 2);
    {
        auto window = windowOf(QSize(200, 200));
        Tebik::keepWindowOnScreen(window.get(), key);
        window->show();
        window->setGeometry(left);
        window->close();
    }
    for (const bool resizedMeanwhile : {false, true}) {
        SCOPED_TRACE(resizedMeanwhile ? "resized by the user meanwhile" : "left alone");
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *room = new QWidget(&window);
        // The room held for content still to come, wider than the user's window.
        room->setMinimumWidth(left.width() + 100);
        layout->addWidget(room);
        Tebik::keepWindowOnScreen(&window, key);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_GT(window.width(), left.width()) << "the room did not hold the window wider";
        const QRect chosen(window.pos(), QSize(window.width() + 30, window.height() + 10));
        if (resizedMeanwhile)
            window.setGeometry(chosen);
        room->setMinimumWidth(50);
        const QRect expected = resizedMeanwhile ? chosen : left;
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return window.geometry() == expected; }, 2000))
            << placeText(window.geometry()) << " instead of " << placeText(expected);
        // Hidden, it keeps what it shows for the next start.
        window.hide();
    }
}

TEST(KeepWindowOnScreen, ClampsARestoredGeometryIntoTheScreen)
{
    // Saved on a screen that was larger, or that is gone now.
    const QRect screen = availableArea();
    const QString key = QStringLiteral("test/clamped");
    {
        auto saved = windowOf(QSize(200, 200));
        saved->setGeometry(screen.right() - 100, screen.bottom() - 50, screen.width() / 2, screen.height() + 200);
        QSettings().setValue(key, saved->saveGeometry());
    }
    auto window = windowOf(QSize(200, 200));
    Tebik::keepWindowOnScreen(window.get(), key);
    window->show();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().x() << ","
                                                          << window->frameGeometry().y();
    EXPECT_EQ(window->width(), screen.width() / 2);
    EXPECT_EQ(window->frameGeometry().height(), screen.height());
}

/*!
 * A dialog made once and opened again and again opens again where it was
 * hidden, though the window it belongs to moved meanwhile, and where it was
 * moved to before it was hidden; left to the platform it was centred over
 * its window anew on each show (under a window manager by the frame drawn
 * around it the time before, a title bar lower each time).
 */
TEST(ReopenWhereLeft, ADialogOpensAgainWhereItWasHidden)
{
    const QRect screen = availableArea();
    QWidget owner;
    owner.setGeometry(screen.left() + 20, screen.top() + 30, screen.width() / 2, screen.height() / 2);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(screen.width() / 5, screen.height() / 5);
    Tebik::reopenWhereLeft(&dialog);
    dialog.show();
    const QRect first = dialog.geometry();
    for (int time = 2; time <= 3; ++time) {
        dialog.reject();
        owner.move(owner.pos() + QPoint(40, 30));
        dialog.show();
        EXPECT_EQ(placeText(dialog.geometry()), placeText(first)) << "opened elsewhere the " << time << ". time";
    }
    const QRect left = first.translated(-15, -10);
    dialog.setGeometry(left);
    dialog.reject();
    dialog.show();
    EXPECT_EQ(placeText(dialog.geometry()), placeText(left)) << "opened elsewhere than it was left";
}

/*!
 * A window manager framing a window reports it in passing at a place it
 * never stays at (under openbox the screen's corner, the frame above and
 * left of the screen), and then at the place it gives it. A window kept on
 * the screen that was fitted by the passing place, as the exposure telling
 * its frame came between the two, was sent to the corner for good: the
 * window system answers that request last. Here the window system reports
 * the window past the screen's lower right corner in passing (the offscreen
 * platform keeps a window's own corner inside the screen).
 */
class PassingPlace : public QObject
{
public:
    PassingPlace(QWidget *window, const QPoint &passing)
        : mWindow(window)
        , mPassing(passing)
    {
        window->winId();
        window->installEventFilter(this);
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *handle = mWindow->windowHandle();
        if (watched == handle && event->type() == QEvent::Show && mPlaced.isNull()) {
            // Placed by the program, before the window system shows it.
            mPlaced = mWindow->geometry();
            handle->setPosition(mPassing);
        } else if (watched == mWindow && event->type() == QEvent::Move && mWindow->geometry().topLeft() == mPassing) {
            handle->setPosition(mPlaced.topLeft());
        }
        return false;
    }

    QRect placed() const
    {
        return mPlaced;
    }

private:
    QWidget *const mWindow;
    const QPoint mPassing;
    QRect mPlaced;
};

TEST(KeepWindowOnScreen, StaysWhereItWasPlacedThoughTheWindowSystemPassesThroughAnotherPlace)
{
    const QRect screen = availableArea();
    auto window = windowOf(QSize(screen.width() / 3, screen.height() / 3));
    const PassingPlace passing(window.get(), screen.bottomRight() - QPoint(window->width() / 2, 10));
    Tebik::keepWindowOnScreen(window.get());
    window->show();
    ASSERT_TRUE(ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs));
    ASSERT_FALSE(passing.placed().isNull());
    EXPECT_EQ(placeText(window->geometry()), placeText(passing.placed()));
}

// Hidden while the window system passed through another place, a window opens again where it stood, not there:
// one kept on the screen, and a dialog that opens again where it was left.
struct HiddenCase
{
    const char *what;
    void (*keep)(QWidget *window);
};

void PrintTo(const HiddenCase &c, std::ostream *os)
{
    *os << c.what;
}

class HiddenWhilePassing : public ::testing::TestWithParam<HiddenCase>
{};

TEST_P(HiddenWhilePassing, OpensAgainWhereItStood)
{
    const QRect screen = availableArea();
    auto window = windowOf(QSize(screen.width() / 3, screen.height() / 3));
    window->move(screen.topLeft() + QPoint(40, 30));
    GetParam().keep(window.get());
    window->show();
    ASSERT_TRUE(ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs));
    const QRect stood = window->geometry();
    const QPoint passing = screen.bottomRight() - QPoint(window->width() / 2, 10);
    window->windowHandle()->setPosition(passing);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return window->geometry().topLeft() == passing; }, 5000));
    window->hide();
    window->show();
    ASSERT_TRUE(ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs));
    EXPECT_EQ(placeText(window->geometry()), placeText(stood)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HiddenWhilePassing,
    ::testing::Values(HiddenCase{"kept on the screen", [](QWidget *window) { Tebik::keepWindowOnScreen(window); }},
                      HiddenCase{"opened again where left", [](QWidget *window) { Tebik::reopenWhereLeft(window); }}));

/*!
 * What a plot does: it asks for a least width of its own (its axes' room)
 * and a new size changes what it asks for (its axes follow the size), so
 * that each resize makes its window lay itself out again.
 */
class SizeFollower : public QWidget
{
public:
    QSize minimumSizeHint() const override { return QSize(mLeast, mLeastHeight); }
    void setLeast(int least)
    {
        mLeast = least;
        updateGeometry();
    }
    void setLeastHeight(int least)
    {
        mLeastHeight = least;
        updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        updateGeometry();
    }

private:
    int mLeast = 100;
    int mLeastHeight = 50;
};

//! Counts the resizes a widget gets while it lives.
class ResizeCount : public QObject
{
public:
    explicit ResizeCount(QWidget *widget)
        : mWidget(widget)
    {
        widget->installEventFilter(this);
    }
    int count() const { return mCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == mWidget && event->type() == QEvent::Resize)
            ++mCount;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *mWidget;
    int mCount = 0;
};

/*!
 * Turns the event loop until a turn passes without a resize of the window
 * \a resizes counts, one turn for each layout pass; false where the window
 * still resized after fifty.
 */
bool settles(const ResizeCount &resizes)
{
    constexpr int turns = 50;
    int turn = 0;
    for (int before = -1; turn < turns && resizes.count() != before; ++turn) {
        before = resizes.count();
        QCoreApplication::processEvents();
    }
    return turn < turns;
}

/*!
 * A shown window whose content comes to need more width than the screen has
 * (the array designer's plan view showing its colour scale in a window
 * already as wide as the screen) gives way once and settles at the screen's
 * width. The minimum given way to is the window's own from then on: the
 * window's layout, which raised the minimum, does not raise it again at its
 * next pass, each pass resizing the window past the screen and the keeper
 * back, for good and with nothing else done meanwhile.
 */
TEST(KeepWindowOnScreen, AShownWindowWhoseContentOutgrowsTheScreenSettles)
{
    const QRect screen = availableArea();
    QMainWindow window;
    auto *content = new SizeFollower;
    window.setCentralWidget(content);
    window.resize(screen.width() / 2, screen.height() / 2);
    Tebik::keepWindowOnScreen(&window);
    window.show();
    QCoreApplication::processEvents();
    const ResizeCount resizes(&window);
    content->setLeast(screen.width() + 1);
    EXPECT_TRUE(settles(resizes)) << resizes.count() << " resizes and not settled";
    EXPECT_LE(resizes.count(), 4);
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << placeText(window.frameGeometry());
}

/*!
 * A window laid out by its layout alone, shown with content that needs less
 * than the screen has.
 */
class ContentMinimum : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setCentralWidget(content);
        window.resize(screen.width() / 2, screen.height() / 2);
    }

    void show()
    {
        Tebik::keepWindowOnScreen(&window);
        window.show();
        QCoreApplication::processEvents();
    }

    //! The size the window may take on the screen, its frame around it.
    QSize room() const { return screen.size() - (window.frameGeometry().size() - window.size()); }

    std::string minimumText() const
    {
        const QSize layouts = window.layout()->totalMinimumSize();
        return QStringLiteral("the window %1x%2, its minimum %3x%4, its layout's %5x%6")
            .arg(window.width())
            .arg(window.height())
            .arg(window.minimumWidth())
            .arg(window.minimumHeight())
            .arg(layouts.width())
            .arg(layouts.height())
            .toStdString();
    }

    const QRect screen = availableArea();
    QMainWindow window;
    SizeFollower *content = new SizeFollower;
};

/*!
 * Its content needing less again (the simulation switched off, a smaller
 * font, a panel hidden), a window whose minimum gave way to the screen has
 * its layout's minimum again: it can be made as small as its content allows,
 * not only as small as the screen let it be, and content that comes to need
 * more than the window has, within the screen, grows the window. Given back,
 * the minimum settles as well.
 */
TEST_F(ContentMinimum, AMinimumThatGaveWayIsTheLayoutsAgainOnceTheContentFits)
{
    show();
    const ResizeCount resizes(&window);
    content->setLeast(screen.width() + 1);
    ASSERT_TRUE(settles(resizes)) << resizes.count() << " resizes and not settled";
    ASSERT_TRUE(screen.contains(window.frameGeometry())) << placeText(window.frameGeometry());

    content->setLeast(screen.width() / 3);
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] {
            window.resize(1, window.height());
            return window.width() < screen.width() / 2;
        },
        5000))
        << minimumText();
    EXPECT_TRUE(window.minimumSize() == window.layout()->totalMinimumSize()) << minimumText();

    const int taller = screen.height() * 2 / 3;
    ASSERT_LT(window.height(), taller);
    content->setLeastHeight(taller);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return window.height() >= taller; }, 5000)) << minimumText();
    EXPECT_TRUE(settles(resizes)) << resizes.count() << " resizes and not settled";
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << placeText(window.frameGeometry());
}

/*!
 * A minimum width the program chose itself, within the screen, is the
 * window's again once its content fits the screen again: only the height,
 * which the layout gave, goes back to the layout.
 */
TEST_F(ContentMinimum, AMinimumTheProgramSetComesBackAsItSetIt)
{
    const int own = screen.width() / 2;
    window.setMinimumWidth(own);
    show();
    const ResizeCount resizes(&window);
    content->setLeastHeight(screen.height() + 1);
    ASSERT_TRUE(settles(resizes)) << resizes.count() << " resizes and not settled";
    ASSERT_EQ(window.minimumHeight(), room().height()) << minimumText();

    content->setLeastHeight(screen.height() / 4);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return window.minimumHeight() < screen.height() / 2; }, 5000))
        << minimumText();
    EXPECT_EQ(window.minimumWidth(), own) << minimumText();
    EXPECT_EQ(window.minimumHeight(), window.layout()->totalMinimumSize().height()) << minimumText();
    window.resize(1, 1);
    EXPECT_EQ(window.width(), own) << minimumText();
}

/*!
 * A minimum the program chose wider than the screen has stays as the screen
 * let it be while the content changes: it is not the layout's to take.
 */
TEST_F(ContentMinimum, AMinimumTheProgramSetWiderThanTheScreenStaysTheScreens)
{
    window.setMinimumWidth(screen.width() + 50);
    show();
    ASSERT_EQ(window.minimumWidth(), room().width()) << minimumText();
    content->setLeast(screen.width() / 3);
    content->setLeastHeight(screen.height() / 3);
    EXPECT_TRUE(ZuvTest::passTimersOf(Tebik::windowPlaceSettlingMs));
    EXPECT_EQ(window.minimumWidth(), room().width()) << minimumText();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << placeText(window.frameGeometry());
}

//! A case's description as a test name: letters and digits, the rest underscores.
std::string caseName(std::string what)
{
    for (char &ch : what)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return what;
}

struct TitleCase
{
    const char *what;
    enum Kind { FixedSize, OwnMinimum, MessageBox, WideEnough } kind;
    const char *title;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.what;
}

class FitToTitle : public ::testing::TestWithParam<TitleCase>
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::keepDialogTitlesWhole();
    }
};

// The Designer's hardware choice, sized by its layout alone: a short sentence and a button under a long title.
QDialog *fixedSizeDialog(QWidget *owner)
{
    auto *dialog = new QDialog(owner);
    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(QStringLiteral("Target:")));
    // A button box lays its buttons out as it shows, which leaves the dialog's layout a pass pending.
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok));
    return dialog;
}

TEST_P(FitToTitle, ADialogShowsItsWholeTitleAtItsFirstShowAndAtItsLeast)
{
    const TitleCase &c = GetParam();
    const QRect screen = availableArea();
    QWidget owner;
    owner.setGeometry(screen.left() + 20, screen.top() + 30, screen.width() - 40, screen.height() / 2);
    owner.show();
    QDialog *dialog = nullptr;
    int ownMinimum = 0;
    switch (c.kind) {
    case TitleCase::FixedSize:
        dialog = fixedSizeDialog(&owner);
        break;
    case TitleCase::OwnMinimum:
    case TitleCase::WideEnough:
        dialog = new QDialog(&owner);
        ownMinimum = c.kind == TitleCase::OwnMinimum ? screen.width() * 3 / 4 : 0;
        dialog->setMinimumWidth(ownMinimum);
        dialog->resize(c.kind == TitleCase::OwnMinimum ? ownMinimum : screen.width() / 2, 100);
        break;
    case TitleCase::MessageBox:
        dialog = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Saved."), QMessageBox::Ok, &owner);
        break;
    }
    std::unique_ptr<QDialog> owned(dialog);
    dialog->setWindowTitle(QString::fromUtf8(c.title));
    dialog->show();
    QFont bold = QApplication::font();
    bold.setBold(true);
    ASSERT_GT(Tebik::titleFrameWidth(dialog), QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 50)
        << c.what << ": no room for the title bar's buttons";
    const int needed = std::min(Tebik::titleFrameWidth(dialog), screen.width());
    const int frame = dialog->frameGeometry().width();
    EXPECT_GE(frame, needed) << c.what << ": " << placeText(dialog->frameGeometry());
    if (c.kind == TitleCase::WideEnough) {
        EXPECT_EQ(dialog->width(), screen.width() / 2) << c.what << ": widened though its title fitted";
    }
    EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << c.what << ": " << placeText(dialog->frameGeometry());
    // Dragged as narrow as it goes, the window still shows the whole title.
    const int sides = frame - dialog->width();
    EXPECT_GE(dialog->minimumWidth(), std::min(needed - sides, dialog->width())) << c.what;
    if (c.kind == TitleCase::FixedSize) {
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << c.what << ": no longer of a fixed size";
    }
    if (c.kind == TitleCase::OwnMinimum) {
        EXPECT_EQ(dialog->minimumWidth(), ownMinimum) << c.what;
    }
    // Widened about the middle of the window it opens over, where it opened.
    EXPECT_LE(std::abs(dialog->frameGeometry().center().x() - owner.frameGeometry().center().x()), 1)
        << c.what << ": " << placeText(dialog->frameGeometry());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToTitle,
    ::testing::Values(TitleCase{"fixed-size dialog under a long title", TitleCase::FixedSize,
                                "Choose Hardware Version..."},
                      TitleCase{"message box under a long title", TitleCase::MessageBox,
                                "Cannot Export the Measurement Set"},
                      TitleCase{"title longer than the screen", TitleCase::FixedSize,
                                "Choose Hardware Version for Every Device of the System That Has No Version Yet, "
                                "and Then for Every Device Added Later On in the Project"},
                      TitleCase{"dialog of a larger minimum", TitleCase::OwnMinimum, "Choose Hardware Version..."},
                      TitleCase{"dialog wide enough", TitleCase::WideEnough, "Add"}),
    [](const ::testing::TestParamInfo<TitleCase> &info) { return caseName(info.param.what); });

struct LayoutPassCase
{
    const char *what;
    QLayout::SizeConstraint constraint;
};

void PrintTo(const LayoutPassCase &c, std::ostream *os)
{
    *os << c.what;
}

class FitToTitleThroughLayoutPasses : public ::testing::TestWithParam<LayoutPassCase>
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::keepDialogTitlesWhole();
    }
};

// A layout gives its window its least size anew at its passes: the title's width outlasts them, and gives way to
// content that needs more.
TEST_P(FitToTitleThroughLayoutPasses, TheTitlesWidthStaysTheLeastUntilTheContentNeedsMore)
{
    const LayoutPassCase &c = GetParam();
    const QRect screen = availableArea();
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(c.constraint);
    auto *label = new QLabel(QStringLiteral("Target:"));
    layout->addWidget(label);
    dialog.setWindowTitle(QStringLiteral("Choose Hardware Version..."));
    dialog.show();
    const int sides = dialog.frameGeometry().width() - dialog.width();
    const int needed = std::min(Tebik::titleFrameWidth(&dialog), screen.width()) - sides;
    const bool fixed = c.constraint == QLayout::SetFixedSize;

    label->setText(QStringLiteral("Target hardware:"));
    QCoreApplication::sendPostedEvents(&dialog, QEvent::LayoutRequest);
    EXPECT_GE(dialog.minimumWidth(), needed) << c.what << ": after a pass for a content narrower than the title";
    EXPECT_GE(dialog.width(), needed) << c.what;
    EXPECT_EQ(dialog.minimumWidth() == dialog.maximumWidth(), fixed) << c.what;

    QString wide = QStringLiteral("Target hardware");
    while (label->fontMetrics().horizontalAdvance(wide) < needed + 60)
        wide += QStringLiteral(" and version");
    label->setText(wide);
    QCoreApplication::sendPostedEvents(&dialog, QEvent::LayoutRequest);
    EXPECT_GE(dialog.minimumWidth(), label->minimumSizeHint().width()) << c.what << ": after a pass for a wider content";
    EXPECT_GE(dialog.width(), label->minimumSizeHint().width()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitToTitleThroughLayoutPasses,
    ::testing::Values(LayoutPassCase{"layout of a fixed size", QLayout::SetFixedSize},
                      LayoutPassCase{"layout giving its least size", QLayout::SetMinimumSize},
                      LayoutPassCase{"layout giving a least size unset", QLayout::SetDefaultConstraint}),
    [](const ::testing::TestParamInfo<LayoutPassCase> &info) { return caseName(info.param.what); });

} // namespace
