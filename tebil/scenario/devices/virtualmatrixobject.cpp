#include "tebil/scenario/devices/virtualmatrixobject.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"

#include <QHash>
#include <QIcon>

namespace Tebil {

VirtualMatrixObject::VirtualMatrixObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : DeviceObject(model, record)
{
    // An edit of the matrix's preset tree reaches the simulation from the tree itself; as a change of
    // this device it would only set every automatic EQ computing again, which the matrix does not feed.
    if (VirtualMatrixPresetObject *preset = presetObject())
        connect(preset, &AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
            if (column != PresetObject::presetTreeKey())
                Q_EMIT somethingChangedOnPreset(column);
        });
}

QIcon VirtualMatrixObject::icon(int) const
{
    return QIcon(QStringLiteral(":/systemvm.png"));
}

QStringList VirtualMatrixObject::outPortIds()
{
    return {vmDirectPortId()};
}

VirtualMatrixPresetObject *VirtualMatrixObject::presetObject() const
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    return manager ? virtualMatrixPresetObjectOf(manager->presetsModel()) : nullptr;
}

Tebik::DPreset *VirtualMatrixObject::dspPreset()
{
    const VirtualMatrixPresetObject *preset = presetObject();
    return preset ? preset->preset() : nullptr;
}

QList<DeviceDiagnostic> VirtualMatrixObject::diagnostics()
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    const DevicesModel *devices = manager ? manager->devicesModel() : nullptr;
    if (!devices)
        return {};

    // Each automatic-EQ group takes the input class of its first system; every
    // later system of another class lists the group once more.
    QHash<int, InputClass> groupClass;
    QList<int> conflicts;
    const RouteIndex routes(routingModelOf(this));
    for (LoudspeakerSystemObject *system : devices->loudspeakerSystems()) {
        const InputClass inputClass = deviceInputClass(system, routes);
        const int group = system->autoEqRow();
        const auto known = groupClass.constFind(group);
        if (known == groupClass.constEnd())
            groupClass.insert(group, inputClass);
        else if (*known != inputClass)
            conflicts << group;
    }
    if (conflicts.isEmpty())
        return {};

    QStringList names;
    for (int group : std::as_const(conflicts)) {
        // The names are the user's own texts inside rich text.
        names << QStringLiteral("\"%1\"").arg(autoEqNameAt(this, group).toHtmlEscaped());
    }
    const QString text = tr("Subsystem(s) %1<br/>contain both analog and digital sources.<br/>"
                            "Some functions won't work properly.")
                             .arg(names.join(QStringLiteral(", ")));
    return {DeviceDiagnostic{1, text}};
}

QString autoEqNameAt(const AbstractPersistentObject *object, int row)
{
    const ScenarioDbManager *manager = scenarioManagerOf(object);
    const AutoEqsModel *autoEqs = manager ? manager->autoEqsModel() : nullptr;
    if (!autoEqs || row < 0 || row >= autoEqs->rowCount())
        return QString();
    return autoEqs->data(autoEqs->index(row, 1)).toString();
}

} // namespace Tebil
