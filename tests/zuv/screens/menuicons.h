#pragma once
// The icons a menu's entries paint, judged as a user reads them: an icon
// tells its entry from the others beside it, so two entries that do
// different things must not show one picture, in one menu or in two menus
// of one window, and a menu that gives some entries a picture and not others
// leaves the bare ones looking forgotten.
#include <QList>
#include <QStringList>

#include <utility>

class QMenu;

namespace ScreenTest {

/*!
 * A menu's icons look alike where fewer than this share of their ink differ:
 * twice the share of buttons', as a menu's entries stand in one column at
 * the small icon size and are read at a glance, and a page with a few lines
 * drawn in it still reads as the bare page beside it.
 */
constexpr double menuIconsAlikeBelow = 0.2;

/*!
 * The problems of the icons \a menu's shown entries paint, and those of its
 * submenus' (named by their path from \a name): two entries whose icons
 * look alike (iconsLookAlike below menuIconsAlikeBelow, each drawn as the
 * menu draws it in its normal mode, on one face), and a menu whose entries show an icon beside some
 * showing none. Each entry is another action: one entry of one action is
 * one job, whatever its text says at the moment. Separators and hidden
 * entries are not judged; disabled ones are, as the same picture greyed is
 * still the same picture. An entry shows its icon where it has one that
 * paints something (an icon of a missing file paints nothing, and shows as
 * none) and the menu shows icons (QAction::isIconVisibleInMenu).
 */
QStringList menuIconProblems(QMenu *menu, const QString &name);

/*!
 * The entries of different menus of one menu bar (\a menus, each with its
 * name) whose icons look alike as menuIconProblems judges them: a user who
 * has learnt a picture in one menu takes it for the same job in the next.
 * One action in two menus is one job. Each menu's own entries among
 * themselves are menuIconProblems' to judge.
 */
QStringList menuBarIconProblems(const QList<std::pair<QMenu *, QString>> &menus);

} // namespace ScreenTest
