#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QProxyStyle>

namespace Tebik {

/*!
 * The application's base style with its standard line glyphs (close
 * crosses, the OK arrow and the Apply tick, title-bar and tool-bar glyphs)
 * drawn in the text colour of a dark ground: the base style draws them in
 * one dark ink, for light windows, and on a dark button they all but
 * vanish. Everything else the base style draws as it does: its pictures
 * (Yes and No, Help, Save, Open, the file dialog's arrows on discs, its
 * folders and views, message boxes' signs) carry their meaning in their
 * colours and inner lines, which one ink would flatten into silhouettes,
 * and keep them; a button's picture too faint on its ground (a light
 * folder on a light button, or a grey one on a dark button, whose edge
 * melts into it) only gets a line of the text colour around its shapes. In
 * a light window the glyphs keep their dark ink. A button box made before
 * it lies in a window has nothing to tell its ground by: its buttons' icons
 * are made again for the window once each button is polished there, so that
 * a role shows one picture in every dialog. Whether a dialog's buttons show
 * icons at all stays the base style's (and so the desktop's) call.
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
    //! Gives a button whose icon was made for a widget in no window yet the icon for the ground it lies on now.
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    //! Whether the base style draws \a standardIcon as a line glyph: shapes in one dark ink, all of their meaning in their outline.
    static bool isLineGlyph(StandardPixmap standardIcon);
    /*!
     * The palette \a widget will be painted with: its own once it and its
     * window are polished; before that (a button box makes its buttons' icons
     * before it or its dialog is polished) that of the nearest ancestor
     * polished with its window, whose style sheet reaches the widget too, or
     * the application style sheet's where an ancestor carries that sheet and
     * is not polished yet; the application's palette where neither is found.
     */
    static QPalette groundPalette(const QWidget *widget);
    //! Whether \a palette draws light text on a darker ground.
    static bool isDark(const QPalette &palette);
    //! \a icon's shapes in \a ink, and in \a disabledInk for the disabled mode, at each size it has.
    static QIcon inked(const QIcon &icon, const QColor &ink, const QColor &disabledInk);
    //! Whether the base style draws \a standardIcon as a picture for a button: a dialog's, a file dialog's, an arrow.
    static bool isButtonPicture(StandardPixmap standardIcon);
    //! Whether a quarter of \a icon's ink at least stands out from \a ground at 3:1, the bar for graphics.
    static bool standsOut(const QIcon &icon, const QColor &ground);
    //! Whether \a icon draws its shapes in greys alone, no colour among them.
    static bool inGreysAlone(const QIcon &icon);
    //! \a icon as it is, with a line of \a ink a pixel wide around its shapes, at each size it has.
    static QIcon keylined(const QIcon &icon, const QColor &ink);

private:
    //! The icon for \a widget's ground as groundPalette tells it.
    QIcon groundedIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const;

    //! The icons made for a widget with no window to go by, by their cache key, with what they show.
    mutable QHash<qint64, StandardPixmap> mIconsForNoWindow;
};

} // namespace Tebik
