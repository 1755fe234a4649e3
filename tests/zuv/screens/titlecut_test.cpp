// The rule on titles the title bar cuts, on a window titled "Choose Hardware
// Version..." as the Designer's hardware choice: narrower than its title it
// is found, with the frame's width and the one needed, and so is an untitled
// window narrower than the application's name the window system shows in its
// stead, also when asked of a widget in it; the window as wide as its title
// needs, a short title and a frameless window are not.
#include "titlecut.h"
#include "judgecases.h"

#include "tebik/widgets/windowgeometry.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TitleCutCase
{
    const char *what;
    const char *title;
    //! The window's width: a number of pixels, or those its title needs where 0.
    int width;
    bool frameless;
    //! Whether the rule is asked of a widget in the window rather than of the window.
    bool ofAChild;
    //! Where the problem starts and what it says; "" where there is none.
    const char *start;
    const char *says;
};

void PrintTo(const TitleCutCase &c, std::ostream *os)
{
    *os << c.what;
}

class TitleCut : public ::testing::TestWithParam<TitleCutCase>
{
};

TEST_P(TitleCut, AWindowNarrowerThanItsTitleIsFound)
{
    const TitleCutCase &c = GetParam();
    // A plain window: the application fits its dialogs to their titles as they show.
    QWidget window(nullptr, c.frameless ? Qt::FramelessWindowHint : Qt::WindowFlags());
    window.setWindowTitle(QString::fromUtf8(c.title));
    auto *label = new QLabel(QStringLiteral("Target:"), &window);
    label->move(4, 4);
    window.setMinimumSize(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The width is the frame's: the window itself is as much narrower as the frame's sides take.
    const QMargins margins = Tebik::frameMargins(&window);
    const int frame = c.width > 0 ? c.width : Tebik::titleFrameWidth(&window);
    window.resize(frame - margins.left() - margins.right(), 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == frame - margins.left() - margins.right(); }))
        << window.width();
    QStringList lines;
    for (const ScreenTest::Clipped &problem : ScreenTest::cutTitles(c.ofAChild ? label : &window))
        lines << problem.describe();
    ScreenTest::expectTheProblem(lines, c.start, c.says, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, TitleCut,
    ::testing::Values(
        TitleCutCase{"window narrower than its title", "Choose Hardware Version...", 230, false, false,
                     "the title bar of (unnamed) QWidget: \"Choose Hardware Version...\" title cut: needs a frame of ",
                     " px, the frame is 230 px wide"},
        TitleCutCase{"window as wide as its title needs", "Choose Hardware Version...", 0, false, false, "", ""},
        TitleCutCase{"short title on a narrow window", "Add", 160, false, false, "", ""},
        TitleCutCase{"untitled window narrower than the application's name", "", 60, false, false,
                     "the title bar of (unnamed) QWidget: \"TarvosScreens-", " title cut: needs a frame of "},
        TitleCutCase{"the window of a widget narrower than its title", "Choose Hardware Version...", 230, false, true,
                     "the title bar of (unnamed) QWidget: \"Choose Hardware Version...\" title cut: ", " 230 px wide"},
        TitleCutCase{"frameless window", "Choose Hardware Version...", 230, true, false, "", ""}),
    [](const ::testing::TestParamInfo<TitleCutCase> &info) { return ScreenTest::caseName(info.param.what); });

} // namespace
