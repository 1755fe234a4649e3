#include "tebik/widgets/style/standardiconstyle.h"

#include "tebik/widgets/style/contrast.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <optional>

namespace Tebik {

StandardIconStyle::StandardIconStyle(QStyle *base)
    : QProxyStyle(base)
{
}

bool StandardIconStyle::isLineGlyph(StandardPixmap standardIcon)
{
    // Not the base style's arrows (up, down, back, forward, a file dialog's parent folder): those are white
    // arrows on green discs, which one ink turns into plain discs.
    switch (standardIcon) {
    case SP_TitleBarMinButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarShadeButton:
    case SP_TitleBarUnshadeButton:
    case SP_TitleBarContextHelpButton:
    case SP_DockWidgetCloseButton:
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_DialogOkButton:
    case SP_DialogCancelButton:
    case SP_DialogCloseButton:
    case SP_DialogApplyButton:
    case SP_MediaPlay:
    case SP_MediaStop:
    case SP_MediaPause:
    case SP_MediaSkipForward:
    case SP_MediaSkipBackward:
    case SP_MediaSeekForward:
    case SP_MediaSeekBackward:
        return true;
    default:
        return false;
    }
}

namespace {

//! The palette \a widget will be painted with, where a polished ancestor or the application's sheet on one tells.
std::optional<QPalette> knownGround(const QWidget *widget)
{
    const GlobalStyleParams *params = GlobalStyleParams::instance();
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // One polished before it was laid in a window not polished yet (a button box measuring its buttons as it
        // made them) has the palette of no window: its window's sheet reaches it when the window is polished.
        if (w->testAttribute(Qt::WA_WState_Polished) && w->window()->testAttribute(Qt::WA_WState_Polished))
            return w->palette();
        // The application's sheet, not applied yet: the colours it gives are those of the style's record of it.
        if (params && !w->styleSheet().isEmpty() && w->styleSheet() == params->styleSheet())
            return params->palette();
    }
    return std::nullopt;
}

} // namespace

QPalette StandardIconStyle::groundPalette(const QWidget *widget)
{
    return knownGround(widget).value_or(QApplication::palette());
}

bool StandardIconStyle::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::ButtonText).lightnessF()
           > palette.color(QPalette::Active, QPalette::Button).lightnessF();
}

namespace {

QList<QSize> sizesOf(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QList<QSize>{QSize(16, 16), QSize(32, 32)} : sizes;
}

/*!
 * \a icon as drawn at \a size, in the middle of that size's whole square: a
 * shape narrower than its size (the tick is 15 px wide at 16) kept as it is
 * would have a request for that size served by scaling down the next larger
 * shape.
 */
QImage shapeAt(const QIcon &icon, const QSize &size)
{
    const QImage drawn = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shape(drawn.size().expandedTo(size), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter placing(&shape);
    placing.setCompositionMode(QPainter::CompositionMode_Source);
    placing.drawImage((shape.width() - drawn.width()) / 2, (shape.height() - drawn.height()) / 2, drawn);
    return shape;
}

} // namespace

QIcon StandardIconStyle::inked(const QIcon &icon, const QColor &ink, const QColor &disabledInk)
{
    QIcon result;
    for (const QSize &size : sizesOf(icon)) {
        const QImage shape = shapeAt(icon, size);
        for (const auto &[colour, mode] : {std::pair(ink, QIcon::Normal), std::pair(disabledInk, QIcon::Disabled)}) {
            QImage image = shape;
            QPainter painter(&image);
            // Only the shapes' coverage stays: their own colours were chosen for a light ground.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), colour);
            painter.end();
            result.addPixmap(QPixmap::fromImage(image), mode);
        }
    }
    return result;
}

bool StandardIconStyle::isButtonPicture(StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case SP_DialogHelpButton:
    case SP_DialogOpenButton:
    case SP_DialogSaveButton:
    case SP_DialogResetButton:
    case SP_DialogDiscardButton:
    case SP_DialogYesButton:
    case SP_DialogNoButton:
    case SP_FileDialogToParent:
    case SP_FileDialogNewFolder:
    case SP_FileDialogDetailedView:
    case SP_FileDialogInfoView:
    case SP_FileDialogContentsView:
    case SP_FileDialogListView:
    case SP_FileDialogBack:
    case SP_ArrowUp:
    case SP_ArrowDown:
    case SP_ArrowLeft:
    case SP_ArrowRight:
    case SP_ArrowBack:
    case SP_ArrowForward:
        return true;
    default:
        return false;
    }
}

bool StandardIconStyle::standsOut(const QIcon &icon, const QColor &ground)
{
    const QImage shape = shapeAt(icon, sizesOf(icon).constFirst()).convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    int standing = 0;
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            const QRgb pixel = shape.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            ++ink;
            const double alpha = qAlpha(pixel) / 255.0;
            const auto mix = [alpha](int a, int b) { return qRound(alpha * a + (1 - alpha) * b); };
            const QColor shown(mix(qRed(pixel), ground.red()), mix(qGreen(pixel), ground.green()),
                               mix(qBlue(pixel), ground.blue()));
            standing += contrastRatio(shown, ground) >= 3 ? 1 : 0;
        }
    }
    // A quarter, with room for the darker face of a default button or one under the pointer.
    return ink > 0 && standing * 4 >= ink;
}

bool StandardIconStyle::inGreysAlone(const QIcon &icon)
{
    // Below this saturation a pixel reads as grey: the can's shading has no more than 13 of 255.
    constexpr int greySaturation = 32;
    const QImage shape = shapeAt(icon, sizesOf(icon).constFirst()).convertToFormat(QImage::Format_ARGB32);
    bool inked = false;
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            const QRgb pixel = shape.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            if (QColor(pixel).hsvSaturation() > greySaturation)
                return false;
            inked = true;
        }
    }
    return inked;
}

QIcon StandardIconStyle::keylined(const QIcon &icon, const QColor &ink)
{
    QIcon result;
    for (const QSize &size : sizesOf(icon)) {
        const QImage shape = shapeAt(icon, size);
        QImage line = shape;
        QPainter inking(&line);
        inking.setCompositionMode(QPainter::CompositionMode_SourceIn);
        inking.fillRect(line.rect(), ink);
        inking.end();
        QImage image(shape.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The shapes' coverage a pixel out in every direction, then the picture itself over it: its own
        // pixels stay as they are, and the line shows only around them.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    painter.drawImage(dx, dy, line);
        painter.drawImage(0, 0, shape);
        painter.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

QIcon StandardIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const QIcon icon = groundedIcon(standardIcon, option, widget);
    // A button box made before it lies in its window (a form built first and laid out after) has its buttons'
    // icons made for no window: each is made again for its button once the button is polished in its window.
    const bool forAButton =
        qobject_cast<const QDialogButtonBox *>(widget) || qobject_cast<const QAbstractButton *>(widget);
    if (forAButton && !icon.isNull() && !knownGround(widget))
        mIconsForNoWindow.insert(icon.cacheKey(), standardIcon);
    return icon;
}

void StandardIconStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    auto *button = qobject_cast<QAbstractButton *>(widget);
    if (!button)
        return;
    const auto made = mIconsForNoWindow.constFind(button->icon().cacheKey());
    // Polished while its box lies in no window yet (the box measures its buttons as it adds them), it waits
    // for the polish its window's sheet gives it.
    if (made == mIconsForNoWindow.constEnd() || !knownGround(button))
        return;
    const StandardPixmap standardIcon = made.value();
    mIconsForNoWindow.erase(made);
    button->setIcon(groundedIcon(standardIcon, nullptr, button));
}

QIcon StandardIconStyle::groundedIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const QIcon icon = QProxyStyle::standardIcon(standardIcon, option, widget);
    if (icon.isNull())
        return icon;
    const QPalette palette = groundPalette(widget);
    const QColor text = palette.color(QPalette::Active, QPalette::ButtonText);
    if (isButtonPicture(standardIcon)) {
        // A picture keeps its shapes and colours; one too faint on the ground (a light folder on a light button)
        // gets a line of the text colour around them. Each look at it is taken in an icon of its own: one that
        // has drawn a shape narrower than the size asked for (No is 15 px high at 16) serves the next request
        // for that size from its larger shape, scaled down.
        const auto fresh = [&] { return QProxyStyle::standardIcon(standardIcon, option, widget); };
        // One in greys alone (Discard's can) is drawn to stand out from a light face by its darker edge: on a
        // dark face that edge melts into the ground, and what still counts there is half its body, shading
        // made for a light window that just reaches the bar: the shape all but vanishes.
        const bool faint = isDark(palette) && inGreysAlone(fresh());
        return !faint && standsOut(fresh(), palette.color(QPalette::Active, QPalette::Button))
                   ? icon
                   : keylined(fresh(), text);
    }
    if (!isLineGlyph(standardIcon))
        return icon;
    if (!isDark(palette))
        return icon;
    return inked(icon, text, palette.color(QPalette::Disabled, QPalette::ButtonText));
}

} // namespace Tebik
