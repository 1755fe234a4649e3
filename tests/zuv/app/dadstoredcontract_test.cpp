// What the scenario file stores, walked from the file's own schema: every
// column of every table, on two rows of each kind of object that holds a row
// of it, is changed to another valid value through the object's model
// (valid: the project stays one the program opens,
// ScenarioDbManager::fileState). The project must be marked at once, and
// after "Save Project as...", "Open Project..." of another project and "Open
// Project..." of the saved file the models must hold what was saved. The
// values of the presets the file holds, one item of each kind their
// descriptions have, are walked the same way.
//
// A column is left out only where it is no value a user edits: the key of a
// row and what ties the row to its owner, what the row is made as (the kind
// of object it holds), what is read from a file on import, states a device
// keeps of itself, the stamps every save writes, and the device specs of
// presets, which never change; or where the project's data offers one value
// only, which the walk checks each time. Each is named below with its
// reason, and the walk prints what it changed and what it left out. Any
// other column of the schema that no object offers, or that no object takes
// another valid value of, fails the walk: a column added later is walked, or
// named, before the walk passes. What the simulation computes is stored
// nowhere, and no stored column may be taken for it
// (ScenarioDbManager::isComputedResult). The selection group of the plan is
// stored while it lives but is no edit of the scenario: its changes must
// leave the project unmarked.
#include "everykindhall.h"

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/components/excitationrepo.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <functional>
#include <iostream>
#include <optional>

namespace {

//! One row of a table as the models offer it: read and written by column.
struct RowAccess
{
    //! The object and row, for the messages: "device_loudspeaker_system of 'Main Array' (LoudspeakerSystemObject)".
    QString owner;
    //! The kind of object the row belongs to; one row of each kind is walked.
    QString kind;
    //! The column's value; nothing where the model offers no such column.
    std::function<std::optional<QVariant>(const QString &column)> read;
    //! Writes through the model; the value the model kept is read back after.
    std::function<void(const QString &column, const QVariant &value)> write;
    //! Whether an edit of the row is an edit of the scenario (the selection group's is not).
    bool marks = true;
    //! Whether the scenario takes the column's change for a result of the simulation.
    std::function<bool(const QString &column)> computed = [](const QString &) { return false; };
    //! The column that stores a preset, written through the preset's tree; empty for none.
    QString presetColumn;
    std::function<Tebik::DPreset *()> preset;
    //! The persistent object that holds the row, as the models hold it now; null for the other rows.
    std::function<Tebil::AbstractPersistentObject *()> object = [] { return nullptr; };
    //! For a row of an object's own table, whose order the file does not keep: all its rows, in an order of their own.
    std::function<QVariant()> wholeTable;
    //! The row's place among its owner's rows, where the models find a row by its place; -1 where by its key.
    int place = -1;
};

/*!
 * A column left out because what the project's objects may hold offers one
 * value only. The objects that offer more are asked for each time: once one
 * does, the column is walked, not left out.
 */
struct DataBound
{
    QString column;
    QString reason;
    //! The objects of the walk's project that offer the column another value; empty while none does.
    std::function<QStringList()> offeringMore;
};

//! How the walk reaches the rows of one table, and the columns of it that are no value a user edits.
struct TableRoad
{
    std::function<QList<RowAccess>()> rows;
    //! Column, reason.
    QList<QPair<QString, QString>> leftOut;
    //! Why no column of the table is a value a user edits; empty where they are.
    QString wholeTableLeftOut = QString();
    //! Columns that the project's data gives one value each: column, reason, and what would give one another value.
    QList<DataBound> oneValue = {};
};

QString className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className()).remove(QStringLiteral("Tebil::"));
}

//! A row held by a persistent object under a prefix ("" for the object's own row, "dsp.", "ls.", "geom.").
RowAccess objectRow(const QString &owner, std::function<Tebil::AbstractPersistentObject *()> object,
                    const QString &prefix, bool marks = true)
{
    RowAccess row;
    Tebil::AbstractPersistentObject *now = object();
    row.owner = owner;
    row.kind = now ? className(now) : QString();
    row.marks = marks;
    row.read = [object, prefix](const QString &column) -> std::optional<QVariant> {
        Tebil::AbstractPersistentObject *o = object();
        if (!o)
            return std::nullopt;
        // Reading a column the cached record lacks reads the object's whole row.
        const QVariant value = o->value(prefix + column);
        if (!o->record(prefix.isEmpty() ? QString() : prefix.chopped(1)).contains(column))
            return std::nullopt;
        return value;
    };
    row.write = [object, prefix](const QString &column, const QVariant &value) {
        if (Tebil::AbstractPersistentObject *o = object())
            o->setValue(prefix + column, value);
    };
    row.computed = [object, prefix](const QString &column) {
        Tebil::AbstractPersistentObject *o = object();
        return o && Tebil::ScenarioDbManager::isComputedResult(o->model(), prefix + column);
    };
    row.object = object;
    return row;
}

//! Row \a index of the object's auxiliary table \a name.
RowAccess auxRow(const QString &owner, std::function<Tebil::AbstractPersistentObject *()> object,
                 const QString &name, int index, bool marks = true)
{
    RowAccess row;
    Tebil::AbstractPersistentObject *now = object();
    row.owner = owner;
    row.kind = now ? className(now) : QString();
    row.marks = marks;
    row.read = [object, name, index](const QString &column) -> std::optional<QVariant> {
        Tebil::AbstractPersistentObject *o = object();
        if (!o || index >= o->auxRecords(name).size() || !o->auxRecords(name).at(index).contains(column))
            return std::nullopt;
        return o->auxRecords(name).at(index).value(column);
    };
    row.write = [object, name, index](const QString &column, const QVariant &value) {
        if (Tebil::AbstractPersistentObject *o = object())
            o->setValue(QStringLiteral("aux.%1.%2.%3").arg(name).arg(index).arg(column), value);
    };
    row.place = index;
    row.wholeTable = [object, name]() -> QVariant {
        Tebil::AbstractPersistentObject *o = object();
        QStringList rows;
        for (const QSqlRecord &record : o ? o->auxRecords(name) : QList<QSqlRecord>()) {
            QStringList fields;
            for (int i = 0; i < record.count(); ++i)
                fields << record.fieldName(i) + QLatin1Char('=') + record.value(i).toString();
            rows << fields.join(QLatin1Char(' '));
        }
        rows.sort();
        return rows.join(QLatin1Char('\n'));
    };
    row.computed = [object, name](const QString &) {
        Tebil::AbstractPersistentObject *o = object();
        return o && Tebil::ScenarioDbManager::isComputedResult(o->model(), QStringLiteral("aux.") + name);
    };
    row.object = object;
    return row;
}

/*!
 * The row's column that stores the preset, changed through the preset's
 * tree and read as the preset's XML as the model holds the preset: the
 * enciphered column says nothing readable about what differs.
 */
void holdPreset(RowAccess &row, const QString &column, const std::function<Tebik::DPreset *()> &preset)
{
    row.presetColumn = column;
    row.preset = preset;
    const auto plain = row.read;
    row.read = [plain, preset, column](const QString &name) -> std::optional<QVariant> {
        if (name != column)
            return plain(name);
        Tebik::DPreset *p = preset ? preset() : nullptr;
        if (!p)
            return std::nullopt;
        return QString::fromUtf8(Tebik::presetToXml(*p));
    };
}

//! The lines only one of the texts has, "-" before and "+" after.
QString lineDifference(const QString &before, const QString &after)
{
    const QStringList a = before.split(QLatin1Char('\n'));
    const QStringList b = after.split(QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : a) {
        if (!b.contains(line))
            lines << QStringLiteral("- ") + line.trimmed();
    }
    for (const QString &line : b) {
        if (!a.contains(line))
            lines << QStringLiteral("+ ") + line.trimmed();
    }
    return lines.join(QLatin1Char('\n'));
}

//! The first item of the tag in the tree below item, depth first; null when none.
Tebik::TreeItem *firstItemOfTag(Tebik::TreeItem *item, const QString &tag)
{
    for (Tebik::TreeItem *child : item->childItems()) {
        if (child->xmlTag() == tag)
            return child;
        if (Tebik::TreeItem *found = firstItemOfTag(child, tag))
            return found;
    }
    return nullptr;
}

//! The values of two reads as the same stored value: numbers as numbers, flags as 0 or 1, the rest as text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return qAbs(x - y) <= 1e-6 * qMax(1.0, qAbs(x));
    return a.toString() == b.toString();
}

QString shown(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    const QString text = value.toString();
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

/*!
 * Another value of the item that its description allows: the next entry of
 * a list, the other state of a flag, a number a step away inside its range,
 * a text with a letter more. Invalid for an item without a value of its own.
 */
QVariant otherItemValue(const Tebik::TreeItem &item)
{
    const Tebik::TreeItemDescription *description = item.description();
    const QVariant value = item.value();
    if (!value.isValid())
        return QVariant();
    if (!description->valueList().isEmpty()) {
        const int count = description->valueList().size();
        if (count < 2)
            return QVariant();
        const int index = description->type() == Tebik::TreeItemDescription::EnumType
                              ? value.toInt()
                              : description->valueList().indexOf(value.toString());
        const int next = (index + 1) % count;
        return description->type() == Tebik::TreeItemDescription::EnumType
                   ? QVariant(next)
                   : QVariant(description->valueList().at(next));
    }
    switch (description->type()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
    case QMetaType::Double: {
        const double low = description->minimum;
        const double high = description->maximum;
        if (!(high > low))
            return QVariant();
        const double step = description->type() == QMetaType::Int ? 1.0 : (high - low) / 97.0;
        const double current = value.toDouble();
        double next = Tebik::quantizeValue(current + step < high ? current + step : current - step, *description);
        if (next == current)
            next = Tebik::quantizeValue(current + step * 3 < high ? current + step * 3 : low, *description);
        if (next == current)
            return QVariant();
        return description->type() == QMetaType::Int ? QVariant(qRound(next)) : QVariant(next);
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (description->maximum > 0 && text.size() >= description->maximum)
            return text.left(text.size() - 1);
        return text + QLatin1Char('w');
    }
    default:
        return QVariant();
    }
}

/*!
 * The first item below \a item, depth first, that takes another value and
 * keeps it; its address then. Empty when none does.
 */
Tebik::TIAddr changeFirstValue(Tebik::DPreset *preset, Tebik::TreeItem *item)
{
    for (Tebik::TreeItem *child : item->childItems()) {
        if (child->childItems().isEmpty()) {
            const QVariant other = otherItemValue(*child);
            if (!other.isValid())
                continue;
            const Tebik::TIAddr address = child->address();
            try {
                if (preset->setValue(address, other))
                    return address;
            } catch (const Tebik::Exception &) {
            }
            continue;
        }
        const Tebik::TIAddr found = changeFirstValue(preset, child);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

class DadStoredContract : public AppTest::EveryKindHall
{
protected:
    //! A column as the database declares it.
    struct Column
    {
        QString name, type;
        //! The table's primary key is this column alone.
        bool key = false;
        //! One of the columns of a primary key of several.
        bool inCompositeKey = false;
    };

    void SetUp() override
    {
        EveryKindHall::SetUp();
        if (HasFatalFailure())
            return;
        addRowsWithoutAWindowRoad();
    }

    Tebil::DevicesModel *devices() const { return scenario()->devicesModel(); }

    /*!
     * Rows that no editor page of the window makes, made through their
     * models as the code that makes them does: a custom controller with a
     * control connected to two inputs of the amplifier, the amplifier's
     * place on the controllers' canvas, presets of the scenario for the
     * amplifier and the column, the column's first with a fallback, two local
     * parameters of the main array, and the plan's selection group, which
     * lives only while devices are selected. Where the models find rows by
     * their place, a second row is there to be walked.
     */
    void addRowsWithoutAWindowRoad()
    {
        Tebil::Amplifier2Object *amplifier = devices()->amplifier2Objects().value(0);
        ASSERT_TRUE(amplifier);
        amplifier->setDabCoord(QPoint(3, 4));
        QSqlQuery insert(scenario()->database());
        ASSERT_TRUE(insert.exec(QStringLiteral(
            "INSERT INTO cuscon_dab(ccid, display_name, colour) VALUES ('walk-cuscon', 'Walk Controller', '#ff0000');")))
            << insert.lastError().text().toStdString();
        scenario()->cusConModel()->reload();
        Tebil::DabCusConObject *cusCon = scenario()->cusConModel()->cusConAt(0);
        ASSERT_TRUE(cusCon);
        Tebil::DabCusConCtlObject *control = cusCon->addCtl(Tebik::CusConCtlType::Gain, QStringLiteral("Level"), QPoint(1, 2));
        ASSERT_TRUE(control);
        control->addConnection(amplifier, 0);
        control->addConnection(amplifier, 1);

        // Presets of the scenario for the amplifier and for the column, three each, the column's second a fallback of its
        // first for one failure mode.
        Tebil::PresetsSystemModel *presets = scenario()->presetsModel();
        Tebil::BeamLoudspeakerSystemObject *column = sideColumn();
        ASSERT_TRUE(column);
        QList<Tebil::PresetObject *> made;
        for (Tebil::DeviceObject *device : {static_cast<Tebil::DeviceObject *>(amplifier),
                                            static_cast<Tebil::DeviceObject *>(column)}) {
            for (const char *name : {"First", "Second", "Third"}) {
                // Another preset, not the same as one the scenario holds, which it would take for that one.
                const std::unique_ptr<Tebik::DPreset> preset = device->dspPreset()->clone();
                Tebik::TreeItem *item = firstItemOfTag(preset->root(), QStringLiteral("name"));
                ASSERT_TRUE(item);
                item->setValue(QString::fromLatin1(name));
                const int id = presets->addOrReusePreset(preset.get(), device->deviceIdentity());
                ASSERT_GE(id, 0);
                made << qobject_cast<Tebil::PresetObject *>(presets->objectAt(presets->rowOfId(id)));
                ASSERT_TRUE(made.last());
            }
        }
        const QStringList modes = made.at(3)->deviceSpecObject()->setup().failureModeIds();
        ASSERT_FALSE(modes.isEmpty());
        made.at(3)->addFallback(made.at(4), modes.first());

        Tebil::LoudspeakerSystemObject *main = loudspeakerSystem(QStringLiteral("Main Array"));
        ASSERT_TRUE(main);
        QSqlRecord parameter;
        parameter.append(QSqlField(QStringLiteral("parameter_id"), QVariant::String));
        parameter.append(QSqlField(QStringLiteral("value"), QVariant::String));
        for (const auto &[id, value] : {std::pair<const char *, double>{"walk.parameter", 1.5}, {"walk.second", -2.0}}) {
            parameter.setValue(0, QString::fromLatin1(id));
            parameter.setValue(1, value);
            main->appendAuxRecord(QStringLiteral("local_parameter"), parameter);
        }

        selectInPlan(main);
        selectInPlan(sideColumn());
        ASSERT_EQ(devices()->speakerGroups().size(), 1);
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("every-table"));
        if (HasFatalFailure())
            return;
        // The selection goes once another device is shown; the walk makes it again.
        if (devices()->speakerGroups().isEmpty()) {
            selectInPlan(loudspeakerSystem(QStringLiteral("Main Array")));
            selectInPlan(sideColumn());
            ASSERT_TRUE(settled());
        }
        projects->setProjectDirty(false);
    }

    //! The device of the id, as the models hold it now.
    std::function<Tebil::AbstractPersistentObject *()> deviceOfId(int id) const
    {
        return [this, id]() -> Tebil::AbstractPersistentObject * {
            const int row = devices()->rowOfId(id);
            return row < 0 ? nullptr : devices()->objectAt(row);
        };
    }
    template <class Model>
    static std::function<Tebil::AbstractPersistentObject *()> objectOfId(std::function<Model *()> model, int id)
    {
        return [model, id]() -> Tebil::AbstractPersistentObject * {
            Model *m = model();
            const int row = m ? m->rowOfId(id) : -1;
            return row < 0 ? nullptr : m->objectAt(row);
        };
    }
    static QString named(const QString &table, Tebil::AbstractPersistentObject *object, const QString &name)
    {
        return QStringLiteral("%1 of '%2' (%3)").arg(table, name, className(object));
    }

    //! Every table's road; a table of the schema without one fails the walk.
    QMap<QString, TableRoad> roads()
    {
        const QString owner = QStringLiteral("ties the row to the object it belongs to");
        const QString kind = QStringLiteral("what the row is made as: another value makes another kind of object");
        const QString stamp = QStringLiteral("every save writes it");
        QMap<QString, TableRoad> roads;
        const auto devicesOf = [this](const std::function<bool(Tebil::DeviceObject *)> &holds, const QString &table,
                                      const QString &prefix) {
            QList<RowAccess> rows;
            for (Tebil::DeviceObject *device : devices()->deviceObjects()) {
                if (!holds(device))
                    continue;
                const bool group = qobject_cast<Tebil::SpeakerGroupObject *>(device) != nullptr;
                const auto object = deviceOfId(device->id());
                RowAccess row = objectRow(named(table, device, device->name()), object, prefix, !group);
                if (prefix == QLatin1String("dsp.")) {
                    holdPreset(row, QStringLiteral("user_preset"), [object]() -> Tebik::DPreset * {
                        auto *d = qobject_cast<Tebil::DeviceObject *>(object());
                        return d ? d->dspPreset() : nullptr;
                    });
                }
                rows << row;
            }
            return rows;
        };
        roads[QStringLiteral("device")] = {
            [devicesOf] { return devicesOf([](Tebil::DeviceObject *) { return true; }, QStringLiteral("device"), {}); },
            {{QStringLiteral("category"), kind}, {QStringLiteral("dsp_id"), owner}, {QStringLiteral("device_dab_id"), owner}}};
        roads[QStringLiteral("dsp")] = {
            [devicesOf] {
                return devicesOf([](Tebil::DeviceObject *d) { return d->dspId() >= 0; }, QStringLiteral("dsp"),
                                 QStringLiteral("dsp."));
            },
            {{QStringLiteral("device_type_id"), kind}, {QStringLiteral("model_id"), kind}, {QStringLiteral("vendor_id"), kind},
             {QStringLiteral("filter_state"),
              QStringLiteral("the state of the DSP's filters, which the device sets itself as they are computed or "
                             "its geometry outdates them")}},
            {},
            {{QStringLiteral("factory_preset_ref"),
              QStringLiteral("a preset of the library the Preset Library page offers for the device's type: it "
                             "offers none a device of the project runs"),
              [this] { return libraryPresetsDevicesRun(); }}}};
        roads[QStringLiteral("device_dab")] = {
            [devicesOf] {
                return devicesOf([](Tebil::DeviceObject *d) { return d->hasDab(); }, QStringLiteral("device_dab"),
                                 QStringLiteral("dab."));
            },
            {}};
        roads[QStringLiteral("device_loudspeaker_system")] = {
            [devicesOf] {
                return devicesOf([](Tebil::DeviceObject *d) { return qobject_cast<Tebil::LoudspeakerSystemObject *>(d); },
                                 QStringLiteral("device_loudspeaker_system"), QStringLiteral("ls."));
            },
            {{QStringLiteral("device_id"), owner}, {QStringLiteral("system_type"), kind}},
            {},
            {{QStringLiteral("cluster_setup"),
              QStringLiteral("the setup of its definition: the definition of each system of the project has one"),
              [this] {
                  QStringList offering;
                  for (Tebil::LoudspeakerSystemObject *system : devices()->loudspeakerSystems()) {
                      const int setups = system->systemDescription().setups().size();
                      if (setups > 1)
                          offering << QStringLiteral("'%1' (%2 setups)").arg(system->name()).arg(setups);
                  }
                  return offering;
              }}}};
        roads[QStringLiteral("line_array_component")] = {
            [this] {
                QList<RowAccess> rows;
                for (Tebil::LoudspeakerSystemObject *system : devices()->loudspeakerSystems()) {
                    const int id = system->id();
                    const QList<Tebil::LoudspeakerComponentObject *> components = system->components();
                    for (int i = 0; i < components.size(); ++i) {
                        auto component = [this, id, i]() -> Tebil::AbstractPersistentObject * {
                            auto *s = qobject_cast<Tebil::LoudspeakerSystemObject *>(deviceOfId(id)());
                            return s ? s->component(i) : nullptr;
                        };
                        RowAccess row = objectRow(QStringLiteral("line_array_component %1 of '%2'").arg(i).arg(system->name()),
                                                  component, {});
                        row.kind = className(system) + QStringLiteral(" ") + components.at(i)->componentType();
                        row.place = i;
                        rows << row;
                    }
                }
                return rows;
            },
            {{QStringLiteral("device_id"), owner},
             {QStringLiteral("component_type"),
              QStringLiteral("the part its definition puts in that place; no definition offers another")}},
            {},
            {{QStringLiteral("filter_setting"),
              QStringLiteral("one of the filter settings its component names: each component of the project's systems "
                             "names one"),
              [this] {
                  QStringList offering;
                  for (Tebil::LoudspeakerSystemObject *system : devices()->loudspeakerSystems()) {
                      for (Tebil::LoudspeakerComponentObject *component : system->components()) {
                          const QStringList settings = component->componentDescription().filterSettings();
                          if (settings.size() > 1)
                              offering << QStringLiteral("%1 of '%2' (%3)")
                                              .arg(component->componentType(), system->name(), settings.join(QStringLiteral(", ")));
                      }
                  }
                  return offering;
              }}}};
        roads[QStringLiteral("local_parameter")] = {
            [this] {
                QList<RowAccess> rows;
                for (Tebil::LoudspeakerSystemObject *system : devices()->loudspeakerSystems()) {
                    for (int i = 0; i < system->auxRecords(QStringLiteral("local_parameter")).size(); ++i)
                        rows << auxRow(named(QStringLiteral("local_parameter"), system, system->name()),
                                       deviceOfId(system->id()), QStringLiteral("local_parameter"), i);
                }
                return rows;
            },
            {{QStringLiteral("device_id"), owner}, {QStringLiteral("component_id"), owner},
             {QStringLiteral("parameter_id"), kind}}};
        roads[QStringLiteral("device_group_devices")] = {
            [this] {
                QList<RowAccess> rows;
                for (Tebil::SpeakerGroupObject *group : devices()->speakerGroups()) {
                    for (int i = 0; i < group->memberCount(); ++i)
                        rows << auxRow(named(QStringLiteral("device_group_devices"), group, group->name()),
                                       deviceOfId(group->id()), QStringLiteral("members"), i, false);
                }
                return rows;
            },
            {{QStringLiteral("group_id"), owner}}};
        const auto listenerModel = [this] { return scenario()->listenerObjectsModel(); };
        roads[QStringLiteral("listener_object")] = {
            [this, listenerModel] {
                QList<RowAccess> rows;
                Tebil::ListenerObjectsModel *listeners = listenerModel();
                for (int r = 0; r < listeners->rowCount(); ++r) {
                    Tebil::ListenerObject *object = listeners->listenerObjectAt(r);
                    rows << objectRow(named(QStringLiteral("listener_object"), object, object->valueAt(2).toString()),
                                      objectOfId<Tebil::ListenerObjectsModel>(listenerModel, object->id()), {});
                }
                return rows;
            },
            {{QStringLiteral("object_type"), kind}}};
        roads[QStringLiteral("listener_object_geometry")] = {
            [listenerModel] {
                QList<RowAccess> rows;
                for (Tebil::ListenerAreaObject *area : listenerModel()->objectsOf<Tebil::ListenerAreaObject>()) {
                    const QStringList prefixes = area->geometryPrefixes();
                    for (int v = 0; v < prefixes.size(); ++v) {
                        RowAccess row = objectRow(QStringLiteral("listener_object_geometry %1 of '%2' (%3)")
                                                      .arg(v)
                                                      .arg(area->valueAt(2).toString(), className(area)),
                                                  objectOfId<Tebil::ListenerObjectsModel>(listenerModel, area->id()),
                                                  prefixes.at(v) + QLatin1Char('.'));
                        row.kind += QStringLiteral(" vertex %1").arg(v);
                        rows << row;
                    }
                }
                return rows;
            },
            {{QStringLiteral("listener_object_id"), owner},
             {QStringLiteral("vertex_no"), QStringLiteral("the place of the row in the shape's outline")}}};
        roads[QStringLiteral("listener_object_average")] = {
            [listenerModel] {
                QList<RowAccess> rows;
                for (Tebil::ListenerAverage *group : listenerModel()->objectsOf<Tebil::ListenerAverage>()) {
                    for (int i = 0; i < group->memberCount(); ++i)
                        rows << auxRow(named(QStringLiteral("listener_object_average"), group, group->valueAt(2).toString()),
                                       objectOfId<Tebil::ListenerObjectsModel>(listenerModel, group->id()),
                                       QStringLiteral("members"), i);
                }
                return rows;
            },
            {{QStringLiteral("average_id"), owner}}};
        const auto autoEqModel = [this] { return scenario()->autoEqsModel(); };
        roads[QStringLiteral("auto_eq")] = {
            [autoEqModel] {
                QList<RowAccess> rows;
                for (Tebil::AutoEqObject *subsystem : autoEqModel()->autoEqObjects())
                    rows << objectRow(named(QStringLiteral("auto_eq"), subsystem, subsystem->valueAt(1).toString()),
                                      objectOfId<Tebil::AutoEqsModel>(autoEqModel, subsystem->id()), {});
                return rows;
            },
            {}};
        roads[QStringLiteral("auto_eq_biquad")] = {[this, autoEqModel] { return biquadRows(autoEqModel); },
                                                   {{QStringLiteral("auto_eq_id"), owner}}};
        const auto presetModel = [this] { return scenario()->presetsModel(); };
        roads[QStringLiteral("preset")] = {
            [presetModel] {
                QList<RowAccess> rows;
                for (Tebil::PresetObject *preset : presetModel()->allPresetObjects()) {
                    const auto object = objectOfId<Tebil::PresetsSystemModel>(presetModel, preset->id());
                    RowAccess row = objectRow(named(QStringLiteral("preset"), preset, preset->name()), object, {});
                    row.kind += preset->deviceSpecId() ? QStringLiteral(" with a device spec") : QString();
                    holdPreset(row, QStringLiteral("xml"), [object]() -> Tebik::DPreset * {
                        auto *p = qobject_cast<Tebil::PresetObject *>(object());
                        return p ? p->preset() : nullptr;
                    });
                    rows << row;
                }
                return rows;
            },
            {{QStringLiteral("device_spec_id"), owner}}};
        roads[QStringLiteral("preset_fallback")] = {
            [presetModel] {
                QList<RowAccess> rows;
                for (Tebil::PresetObject *preset : presetModel()->allPresetObjects()) {
                    for (int i = 0; i < preset->fallbackCount(); ++i) {
                        RowAccess row = auxRow(named(QStringLiteral("preset_fallback"), preset, preset->name()),
                                               objectOfId<Tebil::PresetsSystemModel>(presetModel, preset->id()),
                                               QStringLiteral("fallbacks"), i);
                        // A fallback is the one of its primary for its failure mode, which the table holds unique.
                        row.place = -1;
                        rows << row;
                    }
                }
                return rows;
            },
            {{QStringLiteral("primary_preset_id"), owner}}};
        // A device spec is shared by every preset made for its device, and never changes.
        const QString spec = QStringLiteral("the device a preset was made for: shared by its presets, never changed");
        roads[QStringLiteral("preset_device_spec")] = {{}, {}, spec};
        roads[QStringLiteral("preset_device_spec_component")] = {{}, {}, spec};
        const auto routeModel = [this] { return scenario()->routingModel(); };
        roads[QStringLiteral("routing")] = {
            [routeModel] {
                QList<RowAccess> rows;
                Tebil::RoutingModel *routes = routeModel();
                for (int r = 0; r < routes->rowCount(); ++r) {
                    Tebil::RoutingObject *route = routes->routeAt(r);
                    Tebil::DeviceObject *in = route->inDevice();
                    RowAccess row = objectRow(QStringLiteral("routing into %1 of '%2'")
                                                  .arg(route->inPortId(), in ? in->name() : QString()),
                                              objectOfId<Tebil::RoutingModel>(routeModel, route->id()), {});
                    row.kind = in ? className(in) : QString();
                    rows << row;
                }
                return rows;
            },
            {{QStringLiteral("in_device_id"), owner}, {QStringLiteral("in_port_id"), owner}}};
        const auto cusConModel = [this] { return scenario()->cusConModel(); };
        const auto controlModel = [this] { return scenario()->cusConCtlModel(); };
        roads[QStringLiteral("cuscon_dab")] = {
            [cusConModel] {
                QList<RowAccess> rows;
                for (Tebil::DabCusConObject *cusCon : cusConModel()->cusCons())
                    rows << objectRow(QStringLiteral("cuscon_dab %1").arg(cusCon->id()),
                                      objectOfId<Tebil::DabCusConModel>(cusConModel, cusCon->id()), {});
                return rows;
            },
            {{QStringLiteral("ccid"), QStringLiteral("the identifier devices know the controller by, given when it is installed")}}};
        roads[QStringLiteral("cuscon_ctl_dab")] = {
            [controlModel] {
                QList<RowAccess> rows;
                for (Tebil::DabCusConCtlObject *control : controlModel()->controls())
                    rows << objectRow(QStringLiteral("cuscon_ctl_dab '%1'").arg(control->name()),
                                      objectOfId<Tebil::DabCusConCtlModel>(controlModel, control->id()), {});
                return rows;
            },
            {{QStringLiteral("cuscon_id"), owner}, {QStringLiteral("type"), kind},
             {QStringLiteral("default_value"), QStringLiteral("the value of its kind the control is made with")}}};
        roads[QStringLiteral("cuscon_conn_dab")] = {[this, controlModel] { return connectionRows(controlModel); },
                                                    {{QStringLiteral("cuscon_ctl_id"), owner}}};
        const QString imported = QStringLiteral("read from the spectrum's file when it is imported; never changed after");
        roads[QStringLiteral("excitation_spectra")] = {[this] { return spectrumRows(); },
                                                       {{QStringLiteral("name"), imported},
                                                        {QStringLiteral("spk"), imported},
                                                        {QStringLiteral("offset_ms"), imported},
                                                        {QStringLiteral("metadata"), imported}}};
        roads[QStringLiteral("scenario")] = {
            [this] {
                RowAccess row;
                row.owner = QStringLiteral("the scenario row");
                row.kind = QStringLiteral("Scenario");
                row.read = [this](const QString &column) -> std::optional<QVariant> {
                    return scenario()->scenario()->value(column);
                };
                row.write = [this](const QString &column, const QVariant &value) {
                    scenario()->scenario()->setValue(column, value);
                };
                return QList<RowAccess>{row};
            },
            {{QStringLiteral("file_version"), stamp}, {QStringLiteral("file_vendor_id"), stamp},
             {QStringLiteral("bw_compat_version"), stamp}}};
        return roads;
    }

    /*!
     * The library presets the array designer's Preset Library page offers a
     * device of the project and the device takes, each with its device. The
     * page asks the configuration's preset library for the device's type
     * (vendor, DSP type and model id), and the device reads its reference back
     * from that same library: a library for another model is never offered,
     * however well its presets would run.
     */
    QStringList libraryPresetsDevicesRun()
    {
        QStringList offering;
        const std::shared_ptr<Tebil::DsdPresetLibFacade> &facade = window->scenarioConfig()->dsdPresetLibFacade();
        for (Tebil::DeviceObject *device : devices()->devicesWithDsp()) {
            const Tebil::Amp2GlobalPresetLib *library = facade ? facade->preset(device->typeId()) : nullptr;
            for (int position = 0; library && position < library->presetCount(); ++position) {
                // Loading one the device refuses changes nothing.
                if (device->verifyPreset(library->presetAt(position)).isEmpty())
                    offering << QStringLiteral("preset %1 of the library for %2 to '%3'")
                                    .arg(position)
                                    .arg(device->typeId().toString(), device->name());
            }
        }
        return offering;
    }

    //! The bands of each subsystem's target, which its object keeps as a list of its own.
    QList<RowAccess> biquadRows(const std::function<Tebil::AutoEqsModel *()> &model)
    {
        QList<RowAccess> rows;
        for (Tebil::AutoEqObject *subsystem : model()->autoEqObjects()) {
            const auto object = objectOfId<Tebil::AutoEqsModel>(model, subsystem->id());
            const auto current = [object] { return qobject_cast<Tebil::AutoEqObject *>(object()); };
            for (int i = 0; i < subsystem->parameters().biquads.size(); ++i) {
                RowAccess row;
                row.owner = named(QStringLiteral("auto_eq_biquad"), subsystem, subsystem->valueAt(1).toString());
                row.kind = QStringLiteral("AutoEqObject band");
                row.place = i;
                row.read = [current, i](const QString &column) -> std::optional<QVariant> {
                    Tebil::AutoEqObject *s = current();
                    if (!s || i >= s->parameters().biquads.size())
                        return std::nullopt;
                    const Tebik::EqBand band = s->parameters().biquads.at(i);
                    if (column == QLatin1String("freq"))
                        return band.first.frequency;
                    if (column == QLatin1String("type"))
                        return band.first.eqtype;
                    if (column == QLatin1String("q"))
                        return band.first.quality;
                    if (column == QLatin1String("gain"))
                        return band.first.gain;
                    if (column == QLatin1String("is_active"))
                        return int(band.second);
                    return std::nullopt;
                };
                row.write = [current, i](const QString &column, const QVariant &value) {
                    Tebil::AutoEqObject *s = current();
                    if (!s)
                        return;
                    QList<Tebik::EqBand> bands = s->parameters().biquads;
                    Tebik::EqBand &band = bands[i];
                    if (column == QLatin1String("freq"))
                        band.first.frequency = value.toDouble();
                    else if (column == QLatin1String("type"))
                        band.first.eqtype = value.toInt();
                    else if (column == QLatin1String("q"))
                        band.first.quality = value.toDouble();
                    else if (column == QLatin1String("gain"))
                        band.first.gain = value.toDouble();
                    else if (column == QLatin1String("is_active"))
                        band.second = value.toBool();
                    s->setBiquads(bands);
                };
                rows << row;
            }
        }
        return rows;
    }

    //! The connections of each custom control, which its object keeps as a list of its own: the device and its input.
    QList<RowAccess> connectionRows(const std::function<Tebil::DabCusConCtlModel *()> &model)
    {
        QList<RowAccess> rows;
        for (Tebil::DabCusConCtlObject *control : model()->controls()) {
            const auto object = objectOfId<Tebil::DabCusConCtlModel>(model, control->id());
            const auto current = [object] { return qobject_cast<Tebil::DabCusConCtlObject *>(object()); };
            for (int i = 0; i < control->connections().size(); ++i) {
                RowAccess row;
                row.owner = QStringLiteral("cuscon_conn_dab %1 of '%2'").arg(i).arg(control->name());
                row.kind = QStringLiteral("custom control connection");
                row.place = i;
                row.read = [current, i](const QString &column) -> std::optional<QVariant> {
                    Tebil::DabCusConCtlObject *c = current();
                    if (!c || i >= c->connections().size())
                        return std::nullopt;
                    const Tebil::DabCusConConn connection = c->connections().at(i);
                    if (column == QLatin1String("device_id"))
                        return connection.device ? QVariant(connection.device->id()) : QVariant();
                    if (column == QLatin1String("address"))
                        return QString::number(connection.chanNo);
                    return std::nullopt;
                };
                row.write = [this, current, i](const QString &column, const QVariant &value) {
                    Tebil::DabCusConCtlObject *c = current();
                    if (!c || i >= c->connections().size())
                        return;
                    // The connection is made anew, and the ones after it too: each keeps its place.
                    const QList<Tebil::DabCusConConn> from = c->connections().mid(i);
                    for (const Tebil::DabCusConConn &later : from)
                        c->removeConnection(later.device, later.chanNo);
                    Tebil::DabCusConConn connection = from.first();
                    if (column == QLatin1String("device_id"))
                        connection.device = qobject_cast<Tebil::DeviceObject *>(deviceOfId(value.toInt())());
                    else if (column == QLatin1String("address"))
                        connection.chanNo = value.toInt();
                    c->addConnection(connection.device, connection.chanNo);
                    for (const Tebil::DabCusConConn &later : from.mid(1))
                        c->addConnection(later.device, later.chanNo);
                };
                rows << row;
            }
        }
        return rows;
    }

    //! The imported excitation spectra, through the list model of the scenario.
    QList<RowAccess> spectrumRows()
    {
        QList<RowAccess> rows;
        Tebil::MeasurementListModel *spectra = scenario()->scenario()->excitationSpectraModel();
        for (int r = 0; r < spectra->rowCount(); ++r) {
            const int id = spectra->rowIdAt(r);
            RowAccess row;
            row.owner = QStringLiteral("excitation_spectra '%1'").arg(spectra->nameAt(id));
            row.kind = QStringLiteral("excitation spectrum");
            row.read = [this, id](const QString &column) -> std::optional<QVariant> {
                Tebil::MeasurementListModel *m = scenario()->scenario()->excitationSpectraModel();
                if (column == QLatin1String("measurement_voltage"))
                    return m->measurementVoltage(id);
                if (column == QLatin1String("measurement_mic_distance")) {
                    const std::optional<double> distance = m->measurementMicDistance(id);
                    return distance ? QVariant(*distance) : QVariant();
                }
                return std::nullopt;
            };
            row.write = [this, id](const QString &column, const QVariant &value) {
                Tebil::MeasurementListModel *m = scenario()->scenario()->excitationSpectraModel();
                if (column == QLatin1String("measurement_voltage"))
                    m->setMeasurementVoltage(id, value.toDouble());
                else if (column == QLatin1String("measurement_mic_distance"))
                    m->setMeasurementMicDistance(id, value.toDouble());
            };
            rows << row;
        }
        return rows;
    }

    //! The table and column a column refers to, as the schema declares it; empty for none.
    QPair<QString, QString> reference(const QString &table, const QString &column) const
    {
        QSqlQuery query(scenario()->database());
        query.exec(QStringLiteral("PRAGMA foreign_key_list(%1);").arg(table));
        while (query.next()) {
            if (query.value(3).toString() == column)
                return {query.value(2).toString(),
                        query.value(4).isNull() ? QStringLiteral("id") : query.value(4).toString()};
        }
        return {};
    }

    using Attempt = std::function<void()>;

    //! Attempts that write each of the values.
    static QList<Attempt> writing(RowAccess &row, const QString &column, const QVariantList &values)
    {
        QList<Attempt> attempts;
        for (const QVariant &value : values)
            attempts << [row, column, value] { row.write(column, value); };
        return attempts;
    }

    /*!
     * The ways the walk tries to give the column another value, most likely
     * valid first. A column whose valid values its objects know (a route's
     * out-ports, a preset's failure modes, the presets a device may run, the
     * spectra, the setups of a definition) takes those; a preset's column
     * changes through its tree; any other takes a number a unit away, the
     * next small number, another row a reference may name, a text with a
     * letter more, another colour.
     */
    QList<Attempt> attempts(const QString &table, const Column &column, RowAccess &row, const QVariant &before)
    {
        const QString where = table + QLatin1Char('.') + column.name;
        const auto others = [&before](const QVariantList &values) {
            QVariantList kept;
            for (const QVariant &value : values) {
                if (!sameValue(value, before))
                    kept << value;
            }
            return kept;
        };
        if (column.name == row.presetColumn) {
            const auto preset = row.preset;
            return {[preset] {
                if (Tebik::DPreset *p = preset ? preset() : nullptr)
                    changeFirstValue(p, p->root());
            }};
        }
        auto *device = qobject_cast<Tebil::DeviceObject *>(row.object());
        auto *route = qobject_cast<Tebil::RoutingObject *>(row.object());
        auto *control = qobject_cast<Tebil::DabCusConCtlObject *>(row.object());
        auto *preset = qobject_cast<Tebil::PresetObject *>(row.object());
        if (device && column.name == QLatin1String("local_preset_id")) {
            // The presets the device may run: the scenario's of its kind.
            QList<Tebil::PresetRef> refs;
            for (Tebil::PresetObject *own : scenario()->presetsModel()->allPresetObjects()) {
                const std::optional<Tebil::DeviceIdentity> spec = own->deviceSpec();
                if (spec && spec->typeIdText() == device->deviceIdentity().typeIdText() && !own->isFallback())
                    refs << Tebil::PresetRef(own);
            }
            QList<Attempt> tries;
            const auto object = row.object;
            for (const Tebil::PresetRef &ref : refs) {
                tries << [object, ref] {
                    auto *d = qobject_cast<Tebil::DeviceObject *>(object());
                    try {
                        if (d)
                            d->setPresetRef(ref);
                    } catch (const Tebik::Exception &) {
                    }
                };
            }
            return tries;
        }
        QVariantList values;
        if (route && column.name == QLatin1String("out_device_id")) {
            for (const auto &[candidate, ports] : route->candidateOutPorts())
                values << candidate->id();
        } else if (route && column.name == QLatin1String("out_port_id")) {
            if (Tebil::DeviceObject *out = route->outDevice()) {
                for (const QString &port : route->compatibleOutPorts(out))
                    values << port;
            }
        } else if (where == QLatin1String("routing.connection_type")) {
            values << QStringLiteral("hilevel") << QStringLiteral("unknown");
        } else if (preset && column.name == QLatin1String("failure_mode_id")) {
            // A mode another fallback of the preset is for is no value its key allows.
            QStringList held;
            for (const QSqlRecord &fallback : preset->auxRecords(QStringLiteral("fallbacks")))
                held << fallback.value(QStringLiteral("failure_mode_id")).toString();
            if (Tebil::DeviceSpecObject *spec = preset->deviceSpecObject())
                for (const QString &mode : spec->setup().failureModeIds())
                    if (!held.contains(mode))
                        values << mode;
        } else if (preset && column.name == QLatin1String("fallback_preset_id")) {
            for (Tebil::PresetObject *other : scenario()->presetsModel()->allPresetObjects()) {
                if (other != preset && other->deviceSpecId() == preset->deviceSpecId())
                    values << other->id();
            }
        } else if (where == QLatin1String("scenario.excitation_spectrum")) {
            for (int id : scenario()->scenario()->excitationRepo()->ids())
                values << QString::number(id);
        } else if (column.name == QLatin1String("pinpoint")) {
            // The component the system is aimed by, counted from the first.
            values << before.toInt() + 1 << before.toInt() + 2;
        } else if (column.name.endsWith(QLatin1String("resolution"))) {
            // The resolutions the window offers.
            values << 1.0 << 0.05 << 0.2;
        } else if (control && column.name == QLatin1String("value")) {
            Tebik::CusConGainValue gain = control->ctlValue().value<Tebik::CusConGainValue>();
            gain.gain += 1.5;
            const auto object = row.object;
            return {[object, gain] {
                if (auto *c = qobject_cast<Tebil::DabCusConCtlObject *>(object()))
                    c->setCtlValue(QVariant::fromValue(gain));
            }};
        } else if (control && column.name == QLatin1String("dab_ui_data")) {
            const auto object = row.object;
            return {[object] {
                if (auto *c = qobject_cast<Tebil::DabCusConCtlObject *>(object()))
                    c->setDabUiData({{QStringLiteral("collapsed"), true}});
            }};
        } else if (where == QLatin1String("cuscon_conn_dab.device_id")) {
            for (Tebil::DeviceObject *other : devices()->devicesWithDsp())
                values << other->id();
        } else {
            values = candidates(table, column, before);
        }
        return writing(row, column.name, others(values));
    }

    QVariantList candidates(const QString &table, const Column &column, const QVariant &before) const
    {
        QVariantList values = valuesFor(table, column.name, column.type, before);
        if (!isUnique(table, column.name) && !column.inCompositeKey)
            return values;
        // A value another row holds would be refused by the database when it is written.
        QSqlQuery held(scenario()->database());
        held.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL;").arg(column.name, table));
        while (held.next()) {
            for (int i = values.size() - 1; i >= 0; --i) {
                if (sameValue(values.at(i), held.value(0)))
                    values.removeAt(i);
            }
        }
        if (column.type.startsWith(QLatin1String("INTEGER")) && !reference(table, column.name).first.isEmpty())
            return values;
        if (column.type.startsWith(QLatin1String("INTEGER")))
            values << 1000001 << 1000002;
        return values;
    }

    //! Whether a unique index of the table holds the column alone.
    bool isUnique(const QString &table, const QString &column) const
    {
        QSqlQuery indexes(scenario()->database());
        indexes.exec(QStringLiteral("PRAGMA index_list(%1);").arg(table));
        while (indexes.next()) {
            if (!indexes.value(2).toBool())
                continue;
            QSqlQuery columns(scenario()->database());
            columns.exec(QStringLiteral("PRAGMA index_info(%1);").arg(indexes.value(1).toString()));
            QStringList names;
            while (columns.next())
                names << columns.value(2).toString();
            if (names == QStringList{column})
                return true;
        }
        return false;
    }

    //! The other rows a reference may name, a number a unit away, the next small numbers, a text with a letter more.
    QVariantList valuesFor(const QString &table, const QString &column, const QString &type,
                           const QVariant &before) const
    {
        QVariantList values;
        const QPair<QString, QString> target = reference(table, column);
        if (!target.first.isEmpty()) {
            QSqlQuery query(scenario()->database());
            query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1;").arg(target.second, target.first));
            while (query.next())
                values << query.value(0);
            return values;
        }
        if (type.startsWith(QLatin1String("INTEGER"))) {
            const int v = before.toInt();
            if (v == 0 || v == 1)
                values << 1 - v;
            values << v + 1 << v + 2 << 2;
            if (v > 0)
                values << v - 1;
        } else if (type == QLatin1String("REAL")) {
            const double v = before.toDouble();
            values << v + 1.0 << v - 1.0 << v + 0.5 << (v == 0.0 ? 2.0 : v * 2);
        } else if (type == QLatin1String("TEXT")) {
            const QString text = before.toString();
            if (column.contains(QLatin1String("colour")))
                values << QStringLiteral("#3366cc") << QStringLiteral("#cc6633");
            values << (text.isEmpty() ? QStringLiteral("walk") : text + QLatin1Char('2'));
        }
        return values;
    }

    /*!
     * The column changed through the row's model, by the first attempt that
     * gives it another value with which the project is still one the
     * program opens (ScenarioDbManager::fileState); a value it refuses is
     * written back to what it was. Nothing when no attempt does.
     */
    std::optional<QVariant> changeColumn(const QString &table, const Column &column, RowAccess &row, const QVariant &before)
    {
        const QString where = table + QLatin1Char('.') + column.name + QStringLiteral(" of ") + row.owner;
        const auto written = [&] {
            // A write the database refuses stays queued: it shows here, not as a hang.
            const bool out = quietAfterAnEdit();
            EXPECT_TRUE(out) << qPrintable(where) << ": the change was never written";
            return out;
        };
        for (const Attempt &attempt : attempts(table, column, row, before)) {
            projects->setProjectDirty(false);
            attempt();
            if (!written())
                return std::nullopt;
            const std::optional<QVariant> now = row.read(column.name);
            if (!now || sameValue(*now, before))
                continue;
            if (Tebil::ScenarioDbManager::isUsableState(scenario()->fileState()))
                return now;
            row.write(column.name, before);
            written();
        }
        return std::nullopt;
    }

    //! Columns and primary-key columns of a table as the database declares them.
    QList<Column> columnsOf(const QString &table) const
    {
        QList<Column> columns;
        QSqlQuery query(scenario()->database());
        query.exec(QStringLiteral("PRAGMA table_info(%1);").arg(table));
        int keyColumns = 0;
        while (query.next()) {
            const bool inKey = query.value(5).toInt() > 0;
            keyColumns += inKey ? 1 : 0;
            columns.append({query.value(1).toString(), query.value(2).toString().toUpper(), inKey, inKey});
        }
        for (Column &column : columns) {
            column.key = column.key && keyColumns == 1;
            column.inCompositeKey = column.inCompositeKey && keyColumns > 1;
        }
        return columns;
    }
    QStringList tables() const
    {
        QStringList names;
        QSqlQuery query(scenario()->database());
        query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    }
};

//! What the walk changed: where, and the value the models kept.
struct Change
{
    QString what;
    //! What the models hold where the change was made: the column, or all the rows of an object's own table.
    std::function<std::optional<QVariant>()> reread;
    //! As the project was saved, after every change.
    QVariant saved;
};

} // namespace

TEST_F(DadStoredContract, EveryStoredColumnMarksTheProjectAndComesBackFromTheFile)
{
    const QMap<QString, TableRoad> known = roads();
    QStringList changedLines;
    QStringList leftOutLines;
    QStringList keptLines;
    QStringList secondLines;
    QList<Change> changes;
    for (const QString &table : tables()) {
        if (!known.contains(table)) {
            ADD_FAILURE() << qPrintable(table) << ": a table of the file that the walk has no road to";
            continue;
        }
        const TableRoad &road = known[table];
        if (!road.wholeTableLeftOut.isEmpty()) {
            for (const Column &column : columnsOf(table))
                leftOutLines << QStringLiteral("%1.%2 - %3").arg(table, column.name, road.wholeTableLeftOut);
            continue;
        }
        // Two rows of each kind: a value written to, or read from, another row of the kind than its own (the second
        // band of a target, the second system of a plan) shows only where there is another.
        QList<RowAccess> walked;
        QMap<QString, int> ofKind;
        bool placed = false;
        bool secondPlace = false;
        for (const RowAccess &row : road.rows()) {
            placed = placed || row.place >= 0;
            if (ofKind[row.kind]++ < 2) {
                walked << row;
                secondPlace = secondPlace || row.place >= 1;
                if (ofKind[row.kind] == 2)
                    secondLines << QStringLiteral("%1: %2").arg(table, row.owner);
            }
        }
        if (placed && !secondPlace)
            ADD_FAILURE() << qPrintable(table)
                          << ": its rows are found by their place, but the walk's project has no second row of any kind";
        for (const Column &column : columnsOf(table)) {
            const QString where = table + QLatin1Char('.') + column.name;
            QString reason = column.key ? QStringLiteral("the key of the row") : QString();
            for (const auto &[name, why] : road.leftOut) {
                if (name == column.name)
                    reason = why;
            }
            for (const DataBound &bound : road.oneValue) {
                if (bound.column != column.name)
                    continue;
                const QStringList offering = bound.offeringMore();
                EXPECT_TRUE(offering.isEmpty())
                    << qPrintable(where) << ": left out as " << qPrintable(bound.reason) << ", but "
                    << qPrintable(offering.join(QStringLiteral("; "))) << " offer(s) another value: walk the column";
                reason = bound.reason;
            }
            if (!reason.isEmpty()) {
                leftOutLines << QStringLiteral("%1 - %2").arg(where, reason);
                continue;
            }
            if (walked.isEmpty()) {
                ADD_FAILURE() << qPrintable(where) << ": the walk's project has no row of the table";
                continue;
            }
            bool offered = false;
            bool changedOnAny = false;
            QList<QPair<QString, QString>> unchanged;
            QSet<QString> changedKinds;
            for (RowAccess &row : walked) {
                const std::optional<QVariant> before = row.read(column.name);
                if (!before)
                    continue;
                offered = true;
                const QString what = QStringLiteral("%1 of %2").arg(column.name, row.owner);
                EXPECT_FALSE(row.computed(column.name))
                    << qPrintable(what) << ": stored, but the scenario takes its change for a result of the simulation";
                projects->setProjectDirty(false);
                const std::optional<QVariant> after = changeColumn(table, column, row, *before);
                if (!after) {
                    unchanged << qMakePair(row.kind, QStringLiteral("%1 (%2)").arg(row.kind, shown(*before)));
                    continue;
                }
                changedOnAny = true;
                changedKinds.insert(row.kind);
                EXPECT_EQ(projects->projectDirty(), row.marks)
                    << qPrintable(what) << ": " << qPrintable(shown(*before)) << " -> " << qPrintable(shown(*after))
                    << (row.marks ? " left the project unmarked" : " marked the project, but a selection is no edit");
                EXPECT_EQ(dad->windowTitle().contains(QLatin1String("* - DAD")), row.marks) << qPrintable(what);
                changedLines << QStringLiteral("%1 (%2): %3 -> %4%5")
                                    .arg(where, row.kind, shown(*before), shown(*after),
                                         row.marks ? QString() : QStringLiteral(", marks nothing: the selection"));
                if (!row.marks)
                    continue;
                const auto read = row.read;
                const auto whole = row.wholeTable;
                const QString name = column.name;
                changes << Change{what, [read, whole, name]() -> std::optional<QVariant> {
                                      return whole ? std::optional<QVariant>(whole()) : read(name);
                                  },
                                  QVariant()};
            }
            if (!offered)
                ADD_FAILURE() << qPrintable(where) << ": stored, but no object of the models offers it";
            else if (!changedOnAny)
                ADD_FAILURE() << qPrintable(where) << ": no object took another valid value";
            for (const auto &[ofKind, kept] : unchanged) {
                // A row of a kind takes what another row of that kind took.
                if (changedKinds.contains(ofKind))
                    ADD_FAILURE() << qPrintable(where) << " on " << qPrintable(kept)
                                  << ": another row of its kind took another value, this one none";
                else
                    keptLines << QStringLiteral("%1 on %2").arg(where, kept);
            }
        }
    }
    std::cout << "[ changed  ] " << changedLines.size() << " columns:\n  " << qPrintable(changedLines.join(QStringLiteral("\n  ")))
              << "\n[ left out ] " << leftOutLines.size() << " columns:\n  "
              << qPrintable(leftOutLines.join(QStringLiteral("\n  ")))
              << "\n[ left out ] what the simulation computes (levels, model curves, warnings): no column holds it"
              << "\n[ one kind  ] " << keptLines.size()
              << " columns that one kind of object offers no other valid value of, changed on another:\n  "
              << qPrintable(keptLines.join(QStringLiteral("\n  "))) << "\n[ second row ] " << secondLines.size()
              << " rows walked as the second of their kind:\n  " << qPrintable(secondLines.join(QStringLiteral("\n  ")))
              << "\n";

    // Whatever the values were, they are the project now; the selection goes as the reopened project shows its devices.
    // A later change may have changed an earlier one's value again (a preset chosen over an edited one): what comes
    // back is what was saved.
    for (Change &change : changes)
        change.saved = change.reread().value_or(QVariant());
    saveAndReopenOverAnother(QStringLiteral("every-table-walked"), projectPath(QStringLiteral("every-table")), [] {});
    if (HasFatalFailure())
        return;
    for (const Change &change : changes) {
        const QVariant reopened = change.reread().value_or(QVariant());
        EXPECT_TRUE(sameValue(reopened, change.saved))
            << qPrintable(change.what) << ": saved as " << qPrintable(shown(change.saved)) << ", opened as "
            << qPrintable(shown(reopened)) << "\n"
            << qPrintable(lineDifference(change.saved.toString(), reopened.toString()));
    }
}

namespace {

//! Every item below \a item with a value of its own, depth first.
void collectValueItems(Tebik::TreeItem *item, QList<Tebik::TreeItem *> &items)
{
    for (Tebik::TreeItem *child : item->childItems()) {
        if (child->childItems().isEmpty())
            items << child;
        else
            collectValueItems(child, items);
    }
}

} // namespace

/*
 * The presets the scenario stores, one of each description (the virtual
 * matrix's in its preset row, the column's and the amplifier's in their DSP
 * rows): one item of every kind of item the description has, the first that
 * takes another value, changed as the device's pages change it, through the
 * preset's tree.
 */
TEST_F(DadStoredContract, EveryKindOfPresetValueMarksTheProjectAndComesBackFromTheFile)
{
    struct Holder
    {
        QString name;
        std::function<Tebik::DPreset *()> preset;
    };
    QList<Holder> holders;
    const auto presetOfDevice = [this](int id) {
        return [this, id]() -> Tebik::DPreset * {
            auto *device = qobject_cast<Tebil::DeviceObject *>(deviceOfId(id)());
            return device ? device->dspPreset() : nullptr;
        };
    };
    QSet<const Tebik::PresetDescription *> descriptions;
    const auto add = [&](const QString &name, const std::function<Tebik::DPreset *()> &preset) {
        Tebik::DPreset *now = preset();
        if (now && !descriptions.contains(now->description())) {
            descriptions.insert(now->description());
            holders << Holder{name, preset};
        }
    };
    for (Tebil::PresetObject *preset : scenario()->presetsModel()->allPresetObjects()) {
        const int id = preset->id();
        if (qobject_cast<Tebil::VirtualMatrixPresetObject *>(preset))
            add(QStringLiteral("the preset row '%1'").arg(preset->name()), [this, id]() -> Tebik::DPreset * {
                Tebil::PresetsSystemModel *presets = scenario()->presetsModel();
                auto *p = qobject_cast<Tebil::PresetObject *>(presets->objectAt(presets->rowOfId(id)));
                return p ? p->preset() : nullptr;
            });
    }
    for (Tebil::DeviceObject *device : devices()->devicesWithDsp())
        add(QStringLiteral("the DSP row of '%1'").arg(device->name()), presetOfDevice(device->id()));
    ASSERT_EQ(holders.size(), 3) << "the matrix, the column and the amplifier each have a preset of their own kind";

    struct ValueChange
    {
        QString what;
        std::function<Tebik::DPreset *()> preset;
        Tebik::TIAddr address;
        QVariant saved;
    };
    QList<ValueChange> changes;
    QStringList changedLines;
    QStringList keptLines;
    for (const Holder &holder : holders) {
        Tebik::DPreset *preset = holder.preset();
        QList<Tebik::TreeItem *> items;
        collectValueItems(preset->root(), items);
        QSet<const Tebik::TreeItemDescription *> walked;
        QSet<const Tebik::TreeItemDescription *> changed;
        // Items are re-found by address: an earlier change may rebuild the tree.
        QList<Tebik::TIAddr> addresses;
        for (Tebik::TreeItem *item : items)
            addresses << item->address();
        for (const Tebik::TIAddr &address : addresses) {
            preset = holder.preset();
            Tebik::TreeItem *item = preset ? preset->findItem(address) : nullptr;
            if (!item || changed.contains(item->description()))
                continue;
            walked.insert(item->description());
            const QVariant other = otherItemValue(*item);
            if (!other.isValid())
                continue;
            const QVariant before = item->value();
            projects->setProjectDirty(false);
            bool taken = false;
            try {
                taken = preset->setValue(address, other);
            } catch (const Tebik::Exception &) {
            }
            const bool written = quietAfterAnEdit();
            ASSERT_TRUE(written) << qPrintable(address.toString()) << " of " << qPrintable(holder.name);
            if (!taken)
                continue;
            if (!Tebil::ScenarioDbManager::isUsableState(scenario()->fileState())) {
                // A value the device could not run: the preset takes the one it had again.
                preset->setValue(address, before);
                quietAfterAnEdit();
                continue;
            }
            changed.insert(item->description());
            const QString what = QStringLiteral("%1 of %2").arg(address.toString(), holder.name);
            EXPECT_TRUE(projects->projectDirty())
                << qPrintable(what) << ": " << qPrintable(shown(before)) << " -> " << qPrintable(shown(other))
                << " left the project unmarked";
            changedLines << QStringLiteral("%1: %2 -> %3").arg(what, shown(before), shown(preset->value(address)));
            changes << ValueChange{what, holder.preset, address, QVariant()};
        }
        for (const Tebik::TreeItemDescription *description : walked) {
            if (!changed.contains(description))
                keptLines << QStringLiteral("%1 of %2").arg(description->xmlTag(), holder.name);
        }
    }
    keptLines.sort();
    std::cout << "[ changed  ] " << changedLines.size() << " kinds of preset value:\n  "
              << qPrintable(changedLines.join(QStringLiteral("\n  "))) << "\n[ left out ] " << keptLines.size()
              << " kinds of item that take no other value the device runs:\n  "
              << qPrintable(keptLines.join(QStringLiteral("\n  "))) << "\n";

    for (ValueChange &change : changes) {
        Tebik::DPreset *preset = change.preset();
        change.saved = preset ? preset->value(change.address) : QVariant();
    }
    saveAndReopen(QStringLiteral("every-preset-value"));
    if (HasFatalFailure())
        return;
    for (const ValueChange &change : changes) {
        Tebik::DPreset *preset = change.preset();
        const QVariant reopened = preset && preset->contains(change.address) ? preset->value(change.address) : QVariant();
        EXPECT_TRUE(sameValue(reopened, change.saved))
            << qPrintable(change.what) << ": saved as " << qPrintable(shown(change.saved)) << ", opened as "
            << qPrintable(shown(reopened));
    }
}
