#include "tebik/widgets/style/standardiconstyle.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace Tebik {

namespace {

//! Whether the application's style sheet reaches \a widget: an ancestor's or the application's sheet styles it.
bool underStyleSheet(const QWidget *widget)
{
    if (!qApp->styleSheet().isEmpty())
        return true;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

} // namespace

StandardIconStyle::StandardIconStyle(QStyle *base)
    : QProxyStyle(base)
{
}

bool StandardIconStyle::isLineIcon(StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case SP_TitleBarMinButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarCloseButton:
    case SP_TitleBarNormalButton:
    case SP_TitleBarShadeButton:
    case SP_TitleBarUnshadeButton:
    case SP_TitleBarContextHelpButton:
    case SP_DockWidgetCloseButton:
    case SP_FileDialogToParent:
    case SP_FileDialogNewFolder:
    case SP_FileDialogDetailedView:
    case SP_FileDialogInfoView:
    case SP_FileDialogContentsView:
    case SP_FileDialogListView:
    case SP_FileDialogBack:
    case SP_DialogOkButton:
    case SP_DialogCancelButton:
    case SP_DialogHelpButton:
    case SP_DialogOpenButton:
    case SP_DialogSaveButton:
    case SP_DialogCloseButton:
    case SP_DialogApplyButton:
    case SP_DialogResetButton:
    case SP_DialogDiscardButton:
    case SP_DialogYesButton:
    case SP_DialogNoButton:
    case SP_ArrowUp:
    case SP_ArrowDown:
    case SP_ArrowLeft:
    case SP_ArrowRight:
    case SP_ArrowBack:
    case SP_ArrowForward:
    case SP_LineEditClearButton:
        return true;
    default:
        return false;
    }
}

QIcon StandardIconStyle::inked(const QIcon &icon, const QColor &ink, const QColor &disabledInk)
{
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(32, 32)};
    QIcon result;
    for (const QSize &size : qAsConst(sizes)) {
        const QImage shape = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

QIcon StandardIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const QIcon icon = QProxyStyle::standardIcon(standardIcon, option, widget);
    if (icon.isNull() || !isLineIcon(standardIcon) || !underStyleSheet(widget))
        return icon;
    // The widget does not have its colours yet: a button box makes its buttons' icons before it is first
    // polished. It takes them from the application's style sheet, as the style's record of them has.
    const GlobalStyleParams *params = GlobalStyleParams::instance();
    if (!params)
        return icon;
    const QPalette &palette = params->palette();
    const QColor ink = palette.color(QPalette::Active, QPalette::WindowText);
    // A light style sheet keeps the icons drawn for light windows.
    if (ink.lightnessF() <= palette.color(QPalette::Active, QPalette::Window).lightnessF())
        return icon;
    return inked(icon, ink, palette.color(QPalette::Disabled, QPalette::WindowText));
}

} // namespace Tebik
