/*
 * Paints the icons of menu entries onto one grey and compares them in pairs, collecting a sentence
 * for each fault. One check walks a menu and, by recursion, the submenus of its shown entries; the
 * other compares entries of separate menus and stays out of submenus. Both ask whether an entry
 * shows an icon before they paint it, and leave the likeness itself to iconsLookAlike.
 */
#include "menuicons.h"

#include "buttonicons.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace ScreenTest {

namespace {

//! The face the icons are laid on: a grey that neither a dark nor a light ink matches.
const QColor face(128, 128, 128);

QString entryName(const QAction *action)
{
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

//! \a action's icon as \a menu paints it, on the face.
QImage painted(const QAction *action, const QMenu *menu)
{
    const int edge = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    const QPixmap pixmap = action->icon().pixmap(QSize(edge, edge), QIcon::Normal, QIcon::Off);
    // Callers ask showsIcon first, so the pixmap has a size here. The image is opaque: what the
    // icon leaves transparent takes the face's colour.
    QImage image(pixmap.size(), QImage::Format_RGB32);
    image.fill(face);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, pixmap);
    return image;
}

//! Whether \a menu shows \a action with an icon: one that paints something, as an icon of a missing file paints nothing.
bool showsIcon(const QAction *action, const QMenu *menu)
{
    if (action->isSeparator() || !action->isVisible() || action->icon().isNull() || !action->isIconVisibleInMenu())
        return false;
    const int edge = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    const QImage pixmap = action->icon().pixmap(QSize(edge, edge), QIcon::Normal, QIcon::Off).toImage();
    // One pixel that is not fully transparent is enough. A null image has height 0, so the loop
    // does not run and the entry counts as bare.
    for (int y = 0; y < pixmap.height(); ++y)
        for (int x = 0; x < pixmap.width(); ++x)
            if (qAlpha(pixmap.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

QStringList menuIconProblems(QMenu *menu, const QString &name)
{
    QStringList problems;
    QList<std::pair<const QAction *, QImage>> withIcons;
    QStringList without;
    QList<std::pair<QMenu *, QString>> submenus;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // Noted before the icon is looked at, so a bare entry's submenu is judged too.
        if (action->menu())
            submenus.append({action->menu(), name + QStringLiteral(" > ") + action->text().remove(QLatin1Char('&'))});
        if (!showsIcon(action, menu)) {
            without << entryName(action);
            continue;
        }
        const QImage icon = painted(action, menu);
        // The first match ends the search, but the entry still joins the list: of A, B and C under
        // one picture, B is reported with A and C with A, not C with B.
        for (const auto &[other, otherIcon] : qAsConst(withIcons)) {
            if (iconsLookAlike(otherIcon, face, icon, face, menuIconsAlikeBelow)) {
                problems << QStringLiteral("menu \"%1\": %2 and %3 (menu icon): show the same icon")
                                .arg(name, entryName(other), entryName(action));
                break;
            }
        }
        withIcons.append({action, icon});
    }
    if (!withIcons.isEmpty() && !without.isEmpty())
        problems << QStringLiteral("menu \"%1\": %2 (menu icon): show no icon beside entries that show one")
                        .arg(name, without.join(QStringLiteral(", ")));
    for (const auto &[submenu, path] : qAsConst(submenus))
        problems << menuIconProblems(submenu, path);
    return problems;
}

QStringList menuBarIconProblems(const QList<std::pair<QMenu *, QString>> &menus)
{
    struct Shown
    {
        const QAction *action;
        QString menu;
        QImage icon;
    };
    QStringList problems;
    QList<Shown> earlier;
    for (const auto &[menu, name] : menus) {
        QList<Shown> here;
        for (const QAction *action : menu->actions()) {
            if (!showsIcon(action, menu))
                continue;
            const Shown shown{action, name, painted(action, menu)};
            for (const Shown &other : qAsConst(earlier)) {
                // One action in two menus is one job.
                if (other.action == action || !iconsLookAlike(other.icon, face, shown.icon, face, menuIconsAlikeBelow))
                    continue;
                problems << QStringLiteral("menu \"%1\": %2 and menu \"%3\": %4 (menu icon): show the same icon")
                                .arg(other.menu, entryName(other.action), name, entryName(action));
                break;
            }
            here.append(shown);
        }
        // Added once the menu is done, so entries of one menu are not compared with each other
        // here.
        earlier << here;
    }
    return problems;
}

} // namespace ScreenTest
