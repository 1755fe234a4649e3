/*
 * Checks how the icon engine recolours an SVG drawing for an icon's modes and states, and how it
 * falls back where a colour or a drawing is not given. The test drawings are 20 x 20 squares,
 * painted at the same size, so that one pixel from the middle of a half stands for that whole
 * half. Another test compares renderer pointers to show that a drawing is parsed once and shared
 * with clones. The last one runs over the embedded icons themselves.
 */
#include "countingiconprovider.h"
#include "testutil.h"

#include "tebik/widgets/style/monosvgiconengine.h"
#include "tebik/widgets/style/widgetresources.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

using Tebik::MonoSvgIconEngine;

namespace {

// Left half in the placeholder (upper or lower case), right half red.
QByteArray halves(const char *placeholder)
{
    // The red half is the control: recolouring must leave it alone.
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"20\" fill=\"")
        + placeholder
        + "\"/><rect x=\"10\" y=\"0\" width=\"10\" height=\"20\" fill=\"#FF0000\"/></svg>";
}

// A full square in the placeholder: the On drawing of the tests.
const QByteArray fullSquare("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
                            "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0D0D0D\"/></svg>");

QColor leftColour(MonoSvgIconEngine &engine, QIcon::Mode mode, QIcon::State state)
{
    // (5, 10) is the middle of the left half, well away from blended edges; the right half is read
    // at (15, 10).
    return engine.pixmap(QSize(20, 20), mode, state).toImage().pixelColor(5, 10);
}

QColor rightColour(MonoSvgIconEngine &engine, QIcon::Mode mode, QIcon::State state)
{
    return engine.pixmap(QSize(20, 20), mode, state).toImage().pixelColor(15, 10);
}

// Only two modes have a colour, which leaves Active and Selected to the fallback.
const MonoSvgIconEngine::ColourMap normalAndDisabled{{QIcon::Normal, QColor(Qt::white)},
                                                     {QIcon::Disabled, QColor(179, 181, 182)}};

} // namespace

// Both spellings of the placeholder have to be found, and the red half has to stay red in both
// modes.
TEST(MonoSvgIconEngine, RecoloursThePlaceholderInEitherCaseOnly)
{
    for (const char *placeholder : {"#0D0D0D", "#0d0d0d"}) {
        SCOPED_TRACE(placeholder);
        MonoSvgIconEngine engine(halves(placeholder), QByteArray(), normalAndDisabled, {});
        EXPECT_EQ(leftColour(engine, QIcon::Normal, QIcon::Off), QColor(Qt::white));
        EXPECT_EQ(leftColour(engine, QIcon::Disabled, QIcon::Off), QColor(179, 181, 182));
        EXPECT_EQ(rightColour(engine, QIcon::Normal, QIcon::Off), QColor(Qt::red));
        EXPECT_EQ(rightColour(engine, QIcon::Disabled, QIcon::Off), QColor(Qt::red));
    }
}

// A mode without a colour takes Normal's, and the On state takes from Off what it was not given.
// Drawing and colours fall back separately, so the engines below leave out one, the other or both.
TEST(MonoSvgIconEngine, ModesAndStatesFallBack)
{
    const MonoSvgIconEngine::ColourMap onColours{{QIcon::Normal, QColor(88, 176, 52)}};

    // Selected has no entry: Normal's colour.
    MonoSvgIconEngine offOnly(halves("#0D0D0D"), QByteArray(), normalAndDisabled, {});
    EXPECT_EQ(leftColour(offOnly, QIcon::Selected, QIcon::Off), QColor(Qt::white));
    // On without an On drawing or On colours: the Off drawing in the Off colours.
    EXPECT_EQ(leftColour(offOnly, QIcon::Normal, QIcon::On), QColor(Qt::white));
    EXPECT_EQ(rightColour(offOnly, QIcon::Normal, QIcon::On), QColor(Qt::red));

    // An On drawing without On colours takes the Off colours.
    MonoSvgIconEngine onDrawing(halves("#0D0D0D"), fullSquare, normalAndDisabled, {});
    // The right half tells the drawings apart: it is red in the Off drawing, while the On square
    // covers it with the placeholder.
    EXPECT_EQ(rightColour(onDrawing, QIcon::Normal, QIcon::On), QColor(Qt::white));
    EXPECT_EQ(rightColour(onDrawing, QIcon::Disabled, QIcon::On), QColor(179, 181, 182));

    // On colours without an On drawing recolour the Off drawing.
    MonoSvgIconEngine onColoursOnly(halves("#0D0D0D"), QByteArray(), normalAndDisabled, onColours);
    EXPECT_EQ(leftColour(onColoursOnly, QIcon::Normal, QIcon::On), QColor(88, 176, 52));
    // On has colours of its own but none for Disabled: its Normal green wins over the Off map's
    // grey for Disabled.
    EXPECT_EQ(leftColour(onColoursOnly, QIcon::Disabled, QIcon::On), QColor(88, 176, 52));
    // The On colours must not leak into the Off state.
    EXPECT_EQ(leftColour(onColoursOnly, QIcon::Disabled, QIcon::Off), QColor(179, 181, 182));

    // No colours at all: black.
    MonoSvgIconEngine noColours(halves("#0d0d0d"), QByteArray(), {}, {});
    EXPECT_EQ(leftColour(noColours, QIcon::Active, QIcon::Off), QColor(Qt::black));
    // A map without a Normal entry has nothing to fall back to either.
    MonoSvgIconEngine disabledOnly(halves("#0D0D0D"), QByteArray(), {{QIcon::Disabled, QColor(Qt::blue)}}, {});
    EXPECT_EQ(leftColour(disabledOnly, QIcon::Normal, QIcon::Off), QColor(Qt::black));
    // The entry that exists is still used, so the black above comes from the missing Normal and
    // not from the map being ignored.
    EXPECT_EQ(leftColour(disabledOnly, QIcon::Disabled, QIcon::Off), QColor(Qt::blue));
}

// Comparing the shared pointers compares the renderer objects themselves: an equal pointer means
// that nothing was parsed again.
TEST(MonoSvgIconEngine, ParsesOncePerModeAndStateAndSharesWithClones)
{
    MonoSvgIconEngine engine(halves("#0D0D0D"), fullSquare, normalAndDisabled, {});
    // Holding this pointer keeps the first renderer alive, so a new one cannot turn up at the same
    // address and pass for it.
    const QSharedPointer<QSvgRenderer> normal = engine.renderer(QIcon::Normal, QIcon::Off);
    QPixmap target(16, 16);
    QPainter painter(&target);
    // Two sizes in a row: the renderer depends on mode and state, not on the size painted.
    engine.paint(&painter, QRect(0, 0, 16, 16), QIcon::Normal, QIcon::Off);
    engine.paint(&painter, QRect(0, 0, 8, 8), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(engine.renderer(QIcon::Normal, QIcon::Off), normal);
    EXPECT_NE(engine.renderer(QIcon::Normal, QIcon::On), normal);
    EXPECT_NE(engine.renderer(QIcon::Disabled, QIcon::Off), normal);

    // clone() hands over a bare pointer that the caller has to delete.
    std::unique_ptr<QIconEngine> clone(engine.clone());
    auto *copy = dynamic_cast<MonoSvgIconEngine *>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The clone gives out the very same renderer, so copying an icon costs no new parse.
    EXPECT_EQ(copy->renderer(QIcon::Normal, QIcon::Off), normal);
    // The clone can also draw a mode whose colour has to come from the map it was copied with.
    EXPECT_EQ(leftColour(*copy, QIcon::Disabled, QIcon::Off), QColor(179, 181, 182));
}

TEST(MonoSvgIconEngine, EmbeddedIconsUseOnlyThePlaceholder)
{
    Tebik::initWidgetResources();
    for (const char *name : {"circle-remove", "copy", "clipboard", "list"}) {
        SCOPED_TRACE(name);
        const QByteArray svg = WidgetsTest::embeddedSvg(QString::fromLatin1(name));
        ASSERT_FALSE(svg.isEmpty());
        EXPECT_TRUE(svg.contains("viewBox=\"0 0 24 24\""));
        // One "#" belongs to each placeholder, so equal counts mean there is no other hex colour,
        // which would stay unrecoloured. A reference such as "url(#a)" would break the equality as
        // well.
        EXPECT_EQ(svg.count("#"), svg.count(MonoSvgIconEngine::placeholderColour));

        const QIcon icon(new MonoSvgIconEngine(svg, QByteArray(), normalAndDisabled, {}));
        const QImage image = icon.pixmap(QSize(24, 24)).toImage();
        int drawn = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Blended edge pixels are partly transparent and are left out; the fully covered
                // ones must be exactly white.
                if (pixel.alpha() == 255) {
                    ++drawn;
                    EXPECT_EQ(pixel, QColor(Qt::white));
                }
            }
        }
        // Without this an icon that draws nothing would pass, as the loop would have compared no
        // pixel.
        EXPECT_GT(drawn, 20);
    }
}
