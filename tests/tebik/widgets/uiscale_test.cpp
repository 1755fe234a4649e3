#include "testutil.h"

#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/style/uiscale_p.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

using Tebik::UiScale;

namespace {

// Sets the application font for one test and puts font and factor back
// afterwards.
class UiScaleTest : public ::testing::Test
{
protected:
    void SetUp() override { mFont = QApplication::font(); }
    void TearDown() override
    {
        QApplication::setFont(mFont);
        Tebik::UiScalePrivate::factor = 1.0;
    }
    static double dpi() { return QGuiApplication::primaryScreen()->logicalDotsPerInch(); }
    static void setFontPoints(double points)
    {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    QFont mFont;
};

} // namespace

TEST_F(UiScaleTest, FactorUsesTheSmallerOfRequestAndFontSize)
{
    setFontPoints(12);
    UiScale::setFactor(10);
    EXPECT_DOUBLE_EQ(UiScale::factor(), dpi() / 96.0 * 10 / 8.25);
    setFontPoints(8);
    UiScale::setFactor(10);
    EXPECT_DOUBLE_EQ(UiScale::factor(), dpi() / 96.0 * 8 / 8.25);
}

// The main window sizes the application font in pixels; a style applied after it still scales by the request.
TEST_F(UiScaleTest, AFontSizedInPixelsLeavesTheFactorToTheRequest)
{
    QFont font = QApplication::font();
    font.setPixelSize(15);
    QApplication::setFont(font);
    ASSERT_LT(QApplication::font().pointSizeF(), 0.0);
    UiScale::setFactor(10);
    EXPECT_DOUBLE_EQ(UiScale::factor(), dpi() / 96.0 * 10 / 8.25);
}

TEST_F(UiScaleTest, ConversionsRoundHalvesAwayFromZero)
{
    // Exact halves need an exact factor, which no screen DPI promises.
    Tebik::UiScalePrivate::factor = 1.5;
    const UiScale scale(nullptr);
    EXPECT_EQ(scale.px(0), 0);
    EXPECT_EQ(scale.px(-5), -8);
    EXPECT_EQ(scale.px(-1), -2);
    EXPECT_EQ(scale.px(3), 5);
    EXPECT_EQ(scale.px(24), 36);
    EXPECT_EQ(scale.pxF(5), 7.5);
    EXPECT_EQ(scale.size(QSize(5, -3)), QSize(8, -5));
    Tebik::UiScalePrivate::factor = 1.1;
    EXPECT_EQ(scale.px(-5), -6);
}
