#pragma once

#include <QIcon>
#include <QVariant>
#include <QString>

#include <functional>
#include <memory>

class QAction;

namespace Tebil {

class PresetObject;

//! Item roles of the scenario's preset tables besides the delegates' cell kind (512) and menu (513).
enum PresetTableRole {
    PresetRowIdRole = 256,
    PresetObjectRole = 257,
    PresetObjectPointerRole = 258,
    IsFallbackPresetRole = 259,
    RowActionsRole = 517,
    IsUserPresetRole = 524,
};

//! A row's action, released with deleteLater once the last holder lets go.
using SharedAction = std::shared_ptr<QAction>;

//! An action with the themed icon of that name (none for an empty name).
SharedAction makeRowAction(const QString &iconName);
SharedAction makeRowSeparator();
//! The style's themed icon, variant 1; cached by the style, empty while no style is installed.
QIcon presetTableIcon(const QString &name);

//! A row's menu cell: its icon, width and cell kind; the menu items from items(), built only when asked for.
QVariant presetMenuCellData(int role, const std::function<QVariant()> &items);

//! How a preset that stands in for another one under a failure mode is labelled.
struct FallbackText
{
    //! The failure mode's short name, else its id.
    QString label;
    QString description;
};

/*!
 * The text of the first preset that falls back to preset; both empty when
 * none does. When that preset's device spec is unknown, the label is empty
 * and the description is the failure mode id.
 */
FallbackText fallbackTextOf(PresetObject *preset);

//! The name, then " • " and the fallback label when there is one.
QString presetDisplayName(const QString &name, const FallbackText &fallback);

} // namespace Tebil
