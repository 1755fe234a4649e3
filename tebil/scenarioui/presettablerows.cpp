/*
 * Shared pieces of the preset tables: a row's actions and separators, themed icons, the menu cell,
 * and the text that marks a preset as a fallback. A table first asks for the fallback text of a
 * preset and then passes it on to build the shown name. Nothing is stored here, so callers must
 * ask again after a preset changes.
 */
#include "tebil/scenarioui/presettablerows.h"

#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"

#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include <QAction>
#include <QDebug>

namespace Tebil {

SharedAction makeRowAction(const QString &iconName)
{
    auto *action = iconName.isEmpty() ? new QAction() : new QAction(presetTableIcon(iconName), QString());
    // The action has no parent, so the shared pointer alone owns it. Deferred deletion lets the
    // last holder go even while the action is still emitting its own signal.
    return SharedAction(action, [](QAction *a) { a->deleteLater(); });
}

SharedAction makeRowSeparator()
{
    SharedAction separator = makeRowAction(QString());
    separator->setSeparator(true);
    return separator;
}

QIcon presetTableIcon(const QString &name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(name, 1) : QIcon();
}

FallbackText fallbackTextOf(PresetObject *preset)
{
    FallbackText text;
    if (!preset)
        return text;
    const QList<PresetFallbackUse> users = preset->fallbackUsers();
    if (users.isEmpty())
        return text;
    // Only the first user supplies the text; further users of the same fallback are not shown.
    PresetObject *primary = users.first().first;
    const QString failureModeId = users.first().second;
    DeviceSpecObject *spec = primary ? primary->deviceSpecObject() : nullptr;
    if (!spec) {
        qWarning() << "DeviceSpecObj couldn't be resolved for" << primary;
        text.description = failureModeId;
        return text;
    }
    const FailureMode mode = spec->setup().failureMode(failureModeId);
    text.label = mode.shortName.isEmpty() ? mode.id : mode.shortName;
    text.description = mode.description;
    return text;
}

QString presetDisplayName(const QString &name, const FallbackText &fallback)
{
    // A preset "Live" with the label "F1" becomes "Live • F1"; without a label it stays "Live".
    if (fallback.label.isEmpty())
        return name;
    return name + QStringLiteral(" \u2022 ") + fallback.label;
}

QVariant presetMenuCellData(int role, const std::function<QVariant()> &items)
{
    switch (role) {
    case Qt::DecorationRole:
        return presetTableIcon(QStringLiteral("menu"));
    case Qt::SizeHintRole:
        return Tebik::itemViewTextSize(5);
    case Tebik::CellKind:
        return QStringLiteral("menu");
    case Tebik::Items:
        return items();
    default:
        return QVariant();
    }
}

} // namespace Tebil
