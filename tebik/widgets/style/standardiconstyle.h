#pragma once

#include <QColor>
#include <QIcon>
#include <QProxyStyle>

namespace Tebik {

/*!
 * The application's base style with its standard line icons (the dialog
 * buttons', a file dialog's tool buttons', the arrows and close crosses)
 * drawn in the application style sheet's text colour (its normal and its
 * disabled one) for widgets that sheet styles, where it is a dark sheet:
 * the base style draws them black, for light windows, and on a dark button
 * they all but vanish. Coloured pictures (message boxes' signs, files,
 * folders, drives) and the icons of windows no style sheet reaches stay the
 * base style's.
 */
class StandardIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    /*!
     * Over \a base, which it takes over (QProxyStyle): the style the program
     * made before its application object is kept, not replaced by a second
     * one that nobody would delete.
     */
    explicit StandardIconStyle(QStyle *base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    //! Whether the base style draws \a standardIcon as a line icon in one dark ink.
    static bool isLineIcon(StandardPixmap standardIcon);
    //! \a icon's shapes in \a ink, and in \a disabledInk for the disabled mode, at each size it has.
    static QIcon inked(const QIcon &icon, const QColor &ink, const QColor &disabledInk);
};

} // namespace Tebik
