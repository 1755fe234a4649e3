// Where each window is judged at its smallest (ZUV_SCREENS_SMALLEST): a small
// window with a page of a heading and a field, shrunk as far as the window
// manager lets the user drag it. That is its own minimum where it sets one,
// even below what its layout needs, where the heading is then cut; and its
// layout's need where it sets none or sets one above it. A page judged on its
// own is judged in its window shrunk so, its heading cut there as well.
#include "screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct LeastCase
{
    const char *what;
    //! The window's own minimum, none where empty.
    QSize minimum;
    //! Whether the judge then finds the heading cut.
    bool headingCut;
    //! The page that holds the heading and the field judged on its own, rather than the window: its window is
    //! shrunk, not the page, which its window's layout lays out, and the page's texts are judged in it.
    bool pageAlone = false;
};

void PrintTo(const LeastCase &c, std::ostream *os)
{
    *os << c.what;
}

class SmallestWindows : public ::testing::TestWithParam<LeastCase>
{
};

TEST_P(SmallestWindows, AWindowIsJudgedAtTheLeastSizeTheUserCanDragItTo)
{
    if (!qEnvironmentVariableIsSet("ZUV_SCREENS_SMALLEST"))
        GTEST_SKIP() << "windows are shrunk to their smallest only where ZUV_SCREENS_SMALLEST is set";
    const LeastCase &c = GetParam();
    QWidget window;
    // A title shorter than the window at its least: its width is the layout's, not the title's.
    window.setWindowTitle(QStringLiteral("Analyser"));
    auto *layout = new QVBoxLayout(&window);
    auto *page = new QWidget(&window);
    layout->addWidget(page);
    auto *pageLayout = new QVBoxLayout(page);
    auto *heading = new QLabel(QStringLiteral("Delay Alignment Analyser"), page);
    heading->setObjectName(QStringLiteral("heading"));
    pageLayout->addWidget(heading);
    pageLayout->addWidget(new QLineEdit(page));
    if (c.minimum.isValid())
        window.setMinimumSize(c.minimum);
    window.move(120, 90);
    window.resize(600, 300);
    const QSize needed = layout->totalMinimumSize();

    const QString name = QStringLiteral("smallest-") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), '-');
    QWidget *judged = &window;
    if (c.pageAlone) {
        // As a test judges a page of a window it opened.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        judged = page;
    }
    const QStringList problems = ScreenTest::shots->inspect(name, judged, ScreenTest::Shots::Pages::AsShown);
    const auto text = [](QSize size) {
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString();
    };
    EXPECT_EQ(text(window.size()), text(c.minimum.isValid() ? c.minimum : needed));
    const QString cut = name + QStringLiteral(": heading QLabel: \"Delay Alignment Analyser\" needs ");
    if (c.headingCut)
        EXPECT_EQ(problems.filter(cut).size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Minimum, SmallestWindows,
                         ::testing::Values(LeastCase{"none set", QSize(), false},
                                           LeastCase{"below what the layout needs", QSize(120, 80), true},
                                           LeastCase{"above what the layout needs", QSize(400, 160), false},
                                           LeastCase{"its page judged below what the layout needs", QSize(120, 80),
                                                     true, true}),
                         [](const ::testing::TestParamInfo<LeastCase> &info) {
                             QString name;
                             for (const QString &word : QString::fromLatin1(info.param.what).split(' '))
                                 name += word.left(1).toUpper() + word.mid(1);
                             return name.toStdString();
                         });

} // namespace
