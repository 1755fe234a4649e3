#pragma once
// The icons a menu's entries paint, judged as a user reads them: an icon
// tells its entry from the others beside it, so two entries that do
// different things must not show one picture, and a menu that gives some
// entries a picture and not others leaves the bare ones looking forgotten.
#include <QStringList>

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
 * still the same picture. An entry shows its icon where it has one and the
 * menu shows icons (QAction::isIconVisibleInMenu).
 */
QStringList menuIconProblems(QMenu *menu, const QString &name);

} // namespace ScreenTest
