// The application's icon style over the base style: the base style's
// pictures keep every pixel they draw whatever the window, and only one too
// faint on its ground gets a line around it; its line glyphs take the text
// colour of a dark ground, in their own shape, and keep their own ink on a
// light one, a window with a light sheet of its own included.
#include "tebik/widgets/style/standardiconstyle.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct Ground
{
    const char *what;
    const char *styleSheet;
    bool dark;
};

const Ground grounds[] = {
    {"no style sheet", "", false},
    // As the Designer's: it styles some widgets, and leaves the window light.
    {"a light sheet of its own", "QPushButton[muteButton=\"true\"] { border: 3px solid white; }", false},
    {"a dark sheet", "QWidget { color: #ececec; background-color: #262626; } QWidget:disabled { color: #747474; }",
     true},
};

// Their colours and inner lines carry their meaning: Yes and No differ by colour only, the arrows are white on discs.
const QStyle::StandardPixmap pictures[] = {
    QStyle::SP_DialogYesButton,       QStyle::SP_DialogNoButton,         QStyle::SP_DialogHelpButton,
    QStyle::SP_DialogSaveButton,      QStyle::SP_DialogOpenButton,       QStyle::SP_DialogResetButton,
    QStyle::SP_DialogDiscardButton,   QStyle::SP_FileDialogToParent,     QStyle::SP_FileDialogNewFolder,
    QStyle::SP_FileDialogBack,        QStyle::SP_FileDialogListView,     QStyle::SP_FileDialogDetailedView,
    QStyle::SP_ArrowBack,             QStyle::SP_ArrowForward,           QStyle::SP_ArrowUp,
    QStyle::SP_MessageBoxWarning,     QStyle::SP_LineEditClearButton,
};

const QStyle::StandardPixmap glyphs[] = {
    QStyle::SP_DialogOkButton,     QStyle::SP_DialogCancelButton,   QStyle::SP_DialogCloseButton,
    QStyle::SP_DialogApplyButton,  QStyle::SP_TitleBarCloseButton,  QStyle::SP_DockWidgetCloseButton,
    QStyle::SP_ToolBarHorizontalExtensionButton,
};

QImage imageOf(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

//! How far the colours of \a image's pixels more opaque than not lie from \a colour (the largest channel
//! distance), and whether its coverage is that of \a shape.
struct Ink
{
    int farthest = 0;
    bool sameShape = true;
};

Ink inkOf(const QImage &image, const QImage &shape, const QColor &colour)
{
    Ink ink;
    // A shape narrower than the size asked for lies in the middle of it, as a button centres it.
    const QPoint offset((image.width() - shape.width()) / 2, (image.height() - shape.height()) / 2);
    const auto coverage = [&](int x, int y) {
        const QPoint at = QPoint(x, y) - offset;
        return shape.rect().contains(at) ? qAlpha(shape.pixel(at)) : 0;
    };
    ink.sameShape = image.width() >= shape.width() && image.height() >= shape.height();
    for (int y = 0; ink.sameShape && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ink.sameShape = ink.sameShape && qAbs(qAlpha(pixel) - coverage(x, y)) <= 1;
            if (qAlpha(pixel) >= 128)
                ink.farthest = std::max({ink.farthest, qAbs(qRed(pixel) - colour.red()),
                                         qAbs(qGreen(pixel) - colour.green()), qAbs(qBlue(pixel) - colour.blue())});
        }
    }
    return ink;
}

/*!
 * What became of the base style's picture \a base in \a image: its opaque
 * pixels that changed, and the pixels it leaves clear that \a image draws,
 * in \a line and otherwise (its edges' partly covered pixels show the line
 * through them, and are neither).
 */
struct Picture
{
    int changed = 0;
    int lined = 0;
    int otherwise = 0;
};

Picture compare(const QImage &image, const QImage &base, const QColor &line = QColor())
{
    Picture picture;
    // A shape narrower than the size asked for lies in the middle of it, as a button centres it.
    const QPoint offset((image.width() - base.width()) / 2, (image.height() - base.height()) / 2);
    // Rounding through the premultiplied alpha of the line's partly covered pixels aside.
    const auto inLine = [&line](QRgb pixel) {
        return line.isValid() && qAbs(qRed(pixel) - line.red()) <= 2 && qAbs(qGreen(pixel) - line.green()) <= 2
               && qAbs(qBlue(pixel) - line.blue()) <= 2;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at = QPoint(x, y) - offset;
            const QRgb drawn = base.rect().contains(at) ? base.pixel(at) : qRgba(0, 0, 0, 0);
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(drawn) == 255)
                picture.changed += pixel == drawn ? 0 : 1;
            else if (qAlpha(drawn) == 0 && qAlpha(pixel) >= 128)
                ++(inLine(pixel) ? picture.lined : picture.otherwise);
        }
    }
    return picture;
}

/*!
 * A window with \a ground's sheet, polished as a shown window is, and a
 * child not polished yet: a dialog's button box makes its buttons' icons
 * before it is polished.
 */
struct Window
{
    explicit Window(const Ground &ground)
    {
        window.setStyleSheet(QString::fromLatin1(ground.styleSheet));
        window.ensurePolished();
        child = new QWidget(&window);
    }
    QWidget window;
    QWidget *child;
};

} // namespace

TEST(StandardIconStyle, PicturesKeepTheirShapesAndColoursOnEveryGround)
{
    const Tebik::StandardIconStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    for (const Ground &ground : grounds) {
        const Window window(ground);
        for (const QStyle::StandardPixmap picture : pictures) {
            const Picture drawn = compare(imageOf(style.standardIcon(picture, nullptr, window.child)),
                                          imageOf(base->standardIcon(picture)));
            EXPECT_EQ(drawn.changed, 0) << ground.what << ", standard pixmap " << picture;
        }
    }
}

/*!
 * A picture whose ink stands out too little from its ground (the light
 * folder of Open on a light button, the grey can of Discard on a dark one)
 * gets a line of the ground's text colour around its shapes, outside them;
 * one that stands out (No's red disc, or the folder on a dark button) is
 * drawn as the base style draws it.
 */
TEST(StandardIconStyle, OnlyAPictureTooFaintOnItsGroundGetsALineAroundIt)
{
    const Tebik::StandardIconStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    const struct
    {
        const Ground &ground;
        QStyle::StandardPixmap picture;
        bool lined;
    } cases[] = {
        {grounds[0], QStyle::SP_DialogOpenButton, true},
        {grounds[1], QStyle::SP_DialogHelpButton, true},
        {grounds[0], QStyle::SP_DialogNoButton, false},
        {grounds[2], QStyle::SP_DialogOpenButton, false},
        // The grey can of Discard, drawn for a light button: on a dark one its edge melts into the face.
        {grounds[2], QStyle::SP_DialogDiscardButton, true},
        {grounds[0], QStyle::SP_DialogDiscardButton, false},
    };
    for (const auto &c : cases) {
        const Window window(c.ground);
        const QColor text = window.window.palette().color(QPalette::ButtonText);
        const Picture drawn = compare(imageOf(style.standardIcon(c.picture, nullptr, window.child)),
                                      imageOf(base->standardIcon(c.picture)), text);
        EXPECT_EQ(drawn.changed, 0) << c.ground.what << ", standard pixmap " << c.picture;
        EXPECT_EQ(drawn.lined > 0, c.lined) << c.ground.what << ", standard pixmap " << c.picture;
        EXPECT_EQ(drawn.otherwise, 0) << c.ground.what << ", standard pixmap " << c.picture;
    }
}

TEST(StandardIconStyle, LineGlyphsTakeTheTextColourOfADarkGroundOnly)
{
    const Tebik::StandardIconStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    for (const Ground &ground : grounds) {
        const Window window(ground);
        for (const QStyle::StandardPixmap glyph : glyphs) {
            const QIcon icon = style.standardIcon(glyph, nullptr, window.child);
            const QImage drawn = imageOf(base->standardIcon(glyph));
            if (!ground.dark) {
                EXPECT_EQ(imageOf(icon), drawn) << ground.what << ", standard pixmap " << glyph;
                continue;
            }
            for (const auto &[mode, colour] : {std::pair(QIcon::Normal, QColor(236, 236, 236)),
                                               std::pair(QIcon::Disabled, QColor(116, 116, 116))}) {
                const Ink ink = inkOf(imageOf(icon, mode), drawn, colour);
                EXPECT_TRUE(ink.sameShape) << ground.what << ", standard pixmap " << glyph << ", mode " << mode;
                // Rounding through the premultiplied alpha of the edges aside.
                EXPECT_LE(ink.farthest, 2) << ground.what << ", standard pixmap " << glyph << ", mode " << mode;
            }
        }
    }
}
