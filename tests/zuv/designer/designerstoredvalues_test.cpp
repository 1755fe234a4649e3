// What a Designer project file keeps, walked from the file itself: every
// column of every table a saved project holds and every value of a stored
// preset is changed through the model that edits it. Each change must mark
// the project, and "Save Project as..." then "Open Project..." must read each
// back. The walk starts from what the file holds, so a column or a preset
// value added later is walked without touching this test, and one that
// nothing edits must be named here with the reason.
#include "designerprojecttestsupport.h"

#include "zuv/designer/customroutingmodedialog.h"
#include "zuv/designer/project/devicetypeselector.h"
#include "zuv/designer/project/projectmanagementui.h"

#include "tebil/db/deviceconfiguration.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/validation/presetrepair.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/amplifierrouting.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace DesignerTest {
namespace {

//! What a road function answers for a column nothing here changes.
const QString noRoad = QStringLiteral("NO ROAD");

//! One table column of the saved file.
struct StoredColumn
{
    QString table;
    QString column;
    QString declaredType;
    QString name() const { return table + QLatin1Char('.') + column; }
};

//! Every column of every table of a saved project file, in the file's order.
QList<StoredColumn> storedColumns(const QString &file)
{
    QList<StoredColumn> columns;
    const QString connection = QStringLiteral("stored-columns");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << file.toStdString();
        QSqlQuery tables(db);
        EXPECT_TRUE(tables.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString &table : names) {
            QSqlQuery info(db);
            EXPECT_TRUE(info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
            while (info.next())
                columns.append({table, info.value(1).toString(), info.value(2).toString().toUpper()});
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return columns;
}

//! The address of every element of a preset document that holds a value, as the XML writer wrote it.
QList<Tebik::TIAddr> storedPresetValues(const QByteArray &xml)
{
    QList<Tebik::TIAddr> values;
    QXmlStreamReader reader(xml);
    Tebik::TIAddr path;
    // Per open element: how many children of each tag it has had so far.
    QList<QMap<QString, int>> seen;
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            text.clear();
            if (seen.isEmpty()) {
                seen.append(QMap<QString, int>());
                continue; // the document element
            }
            const QString tag = reader.name().toString();
            path.append({tag, seen.last()[tag]++});
            seen.append(QMap<QString, int>());
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            seen.removeLast();
            if (path.isEmpty())
                continue;
            if (!text.trimmed().isEmpty())
                values.append(path);
            text.clear();
            path.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return values;
}

//! Values the item's description admits besides the one it has, nearest first.
QVariantList otherValues(const Tebik::TreeItem &item)
{
    const Tebik::TreeItemDescription &d = *item.description();
    const QVariant value = item.value();
    QVariantList others;
    const int listed = d.valueList().size();
    if (d.type() == Tebik::TreeItemDescription::EnumType) {
        for (int step = 1; step < listed; ++step)
            others << (value.toInt() + step) % listed;
        return others;
    }
    if (listed > 0) {
        const int at = d.valueList().indexOf(item.valueText());
        for (int step = 1; step < listed; ++step) {
            QVariant next(d.valueList().at((at + step) % listed));
            if (next.convert(d.type()))
                others << next;
        }
        return others;
    }
    if (d.type() == Tebik::floatVectorTypeId()) {
        // Taps at half the gain, as an imported FIR of the same length.
        Tebik::FloatVector taps = value.value<Tebik::FloatVector>();
        for (float &tap : taps)
            tap *= 0.5f;
        return taps.isEmpty() ? QVariantList() : QVariantList{QVariant::fromValue(taps)};
    }
    switch (d.type()) {
    case QMetaType::Bool:
        return {!value.toBool()};
    case QMetaType::Int:
        for (int step : {1, -1, 2, -2}) {
            const int y = value.toInt() + step;
            if (y >= d.minimum && y <= d.maximum)
                others << y;
        }
        return others;
    case QMetaType::Double: {
        const double x = value.toDouble();
        const double span = d.maximum - d.minimum;
        const double unit = span < 10.0 ? span / 10.0 : 1.0;
        for (double step : {unit, -unit, 10 * unit, -10 * unit}) {
            const double y = Tebik::quantizeValue(x + step, d);
            if (y != x && y >= d.minimum && y <= d.maximum && !others.contains(y))
                others << y;
        }
        return others;
    }
    case QMetaType::QString:
        return {QString(value.toString() == QLatin1String("Walked") ? QStringLiteral("Walked again")
                                                                    : QStringLiteral("Walked"))
                    .left(int(d.maximum))};
    default:
        return others;
    }
}

//! The issues the preset's own checks report, as text; an open repairs them.
QSet<QString> issues(const Tebik::DPreset &preset)
{
    QSet<QString> found;
    for (const Tebik::PresetIssue &issue : preset.validate()) {
        QStringList where;
        for (const Tebik::TIAddr &a : issue.addresses)
            where << a.toString();
        found.insert(QString::number(issue.code) + QLatin1Char(' ') + where.join(QLatin1Char(',')));
    }
    return found;
}

/*!
 * The first of the other values that the preset holds on through its own
 * repair: the value set, then what the checks find repaired, as an open
 * would repair it, and the value still there with nothing left to repair. A
 * value the repair takes back is none the project can hold. Invalid when no
 * other value is held.
 */
QVariant heldOtherValue(const Tebik::DPreset &preset, const Tebik::TIAddr &addr)
{
    const Tebik::TreeItem *item = preset.findItem(addr);
    if (!item)
        return {};
    const QSet<QString> before = issues(preset);
    for (const QVariant &candidate : otherValues(*item)) {
        const std::unique_ptr<Tebik::DPreset> copy = preset.clone();
        try {
            copy->setValue(addr, candidate);
            const QString set = copy->findItem(addr)->valueText();
            Tebil::repairPresetErrors(*copy, copy->validate());
            if (copy->findItem(addr)->valueText() == set && before.contains(issues(*copy)))
                return candidate;
        } catch (const std::exception &) {
        }
    }
    return {};
}

QString text(const QVariant &value)
{
    if (value.userType() == QMetaType::QJsonObject)
        return QString::fromUtf8(QJsonDocument(value.toJsonObject()).toJson(QJsonDocument::Compact));
    return value.toString();
}

//! A change of one stored value through the model that edits it.
struct Change
{
    QString what;
    QString road;
    std::function<void()> apply;
    //! The value as its model holds it.
    std::function<QVariant()> read;
    //! What the model does after the change on its own, once the mark was looked at.
    std::function<void()> follow = [] {};
    //! Whether there is another value to change to; when not, why.
    std::function<QString()> leftOutBecause = [] { return QString(); };
};

//! The first device type the Designer offers for each kind of preset: each kind is a tree of its own.
QList<int> onePerPresetKind()
{
    QList<int> types;
    QSet<int> kinds;
    for (int type : DeviceTypeSelector::deviceTypeList()) {
        const int kind = Tebil::configTypeForDeviceType(type);
        if (type != 0 && !kinds.contains(kind)) {
            kinds.insert(kind);
            types << type;
        }
    }
    return types;
}

class DesignerStoredValues : public ProjectManagementFixture, public ::testing::WithParamInterface<int>
{
protected:
    /*!
     * A saved project with something in every table: two presets, a
     * measurement and an extra curve (id 1 each, so that a preset's reference
     * to measurement 1 is a valid one).
     */
    void SetUp() override
    {
        ProjectManagementFixture::SetUp();
        openManaged(GetParam());
        // As the window's preset list does: the first row is worked on.
        select(0);
        const QString spk = writeFlatSpk(path("woofer.spk"));
        mMeasurement = manager().measurementModel()->importSpkFile(spk);
        mExtra = manager().extraMeasurementModel()->importSpkFile(spk);
        appendPreset(QStringLiteral("Second"));
        mWalkedId = manager().presetListModel()->idAt(0);
        mOtherId = manager().presetListModel()->idAt(1);
        saveAs(QStringLiteral("start.hmxp"));
        ASSERT_FALSE(ui().isDirty());
    }

    void saveAs(const QString &name)
    {
        prompt.saveNames = QStringList{path(name.toLatin1().constData())};
        ui().saveProjectAs();
        quiesce();
        EXPECT_TRUE(prompt.saveNames.isEmpty());
    }
    //! File > New Project, then File > Open Project... of the file: what is read back comes from the file.
    void reopen(const QString &file)
    {
        ASSERT_TRUE(ui().newProject());
        quiesce();
        prompt.openNames = QStringList{file};
        ui().loadProject();
        quiesce();
        ASSERT_EQ(ui().projectFile(), QFileInfo(file).absoluteFilePath());
    }
    //! What a save leaves: the working preset in its row, the project unmarked.
    void settleMark()
    {
        manager().schedulePresetWrite([] {});
        ui().markClean();
    }

    Tebil::ProjectSettings &settings() { return *db().projectSettings(); }

    //! The road of a column of a one-row table, or a reason why it has none.
    QString singleRowRoad(const StoredColumn &c, Tebik::SqlSingeltonTable *table, QList<Change> &changes);
    QString measurementRoad(const StoredColumn &c, Tebil::MeasurementListModel *list, int id, QList<Change> &changes);
    QString presetListRoad(const StoredColumn &c, QList<Change> &changes);

    int mMeasurement = 0;
    int mExtra = 0;
    //! The working preset, whose values are walked, and the other one.
    int mWalkedId = 0;
    int mOtherId = 0;
};

QString DesignerStoredValues::singleRowRoad(const StoredColumn &c, Tebik::SqlSingeltonTable *table,
                                            QList<Change> &changes)
{
    if (c.column == QLatin1String("id"))
        return QStringLiteral("the row's key");
    if (c.column == QLatin1String("file_version"))
        return QStringLiteral("written by the program: the format the file is in");
    const QString column = c.column;
    auto read = [table, column] { return table->value(column); };
    if (c.name() == QLatin1String("project_settings.device_type_id")) {
        // Another type the Designer offers that the presets convert to, with as many outputs: a
        // new output of a preset not worked on waits for its FIR's design, which the next look
        // at that preset stores.
        auto relatedType = [this] {
            const int outputs = manager().ampModel().outputCount();
            for (int type : DeviceTypeSelector::deviceTypeList()) {
                if (type != 0 && type != manager().deviceTypeId() && manager().canConvertTo(type)
                    && Tebik::AmplifierCharacteristic(type, Tebik::AmplifierRouting()).outputCount() == outputs)
                    return type;
            }
            return 0;
        };
        Change change{c.name(), QStringLiteral("PresetManager::switchDeviceType to a related type"),
                      [this, relatedType] { manager().switchDeviceType(relatedType()); }, read};
        change.leftOutBecause = [relatedType] {
            return relatedType() ? QString()
                                 : QStringLiteral("the Designer offers no other type these presets convert to "
                                                  "with as many outputs");
        };
        changes.append(change);
        return {};
    }
    if (c.name() == QLatin1String("project_settings.device_configuration")) {
        // As "Custom..." of the bridging box, its routing dialog accepted as it comes.
        changes.append({c.name(), QStringLiteral("PresetManager::setDeviceConfiguration, a custom routing"),
                        [this] {
                            const Tebil::DeviceConfiguration now =
                                Tebil::parseDeviceConfiguration(settings().deviceConfiguration());
                            Tebik::AmplifierRouting routing;
                            routing.bridgingMode = now.bridgingMode;
                            for (const Tebil::OutputRoute &route : now.routing)
                                routing.routes.append(Tebik::HardwareOutputRoute{route.source, route.phaseInvert});
                            CustomRoutingModeDialog dialog(manager().deviceTypeId(), routing);
                            const QJsonObject custom{{QStringLiteral("bridging_mode"), 4},
                                                     {QStringLiteral("routing"), dialog.routingJson()}};
                            manager().setDeviceConfiguration(custom);
                        },
                        [this] { return QVariant(settings().deviceConfiguration()); }});
        return {};
    }
    if (c.name() == QLatin1String("project_settings.model_id")) {
        // A vendor without model ids of its own keeps the generic id; one with them takes another.
        changes.append({c.name(), QStringLiteral("ProjectSettings::setValue with a vendor that has model ids"),
                        [this] {
                            settings().setValue(QStringLiteral("vendor_id"), 2);
                            const int model = settings().modelId() == 0x0102 ? 0x0103 : 0x0102;
                            settings().setValue(QStringLiteral("model_id"), model);
                        },
                        read});
        return {};
    }
    if (c.name() == QLatin1String("project_settings.vendor_id")) {
        changes.append({c.name(), QStringLiteral("ProjectSettings::setValue, another vendor of the same model rule"),
                        [this] {
                            const int vendor = settings().vendorId();
                            const int other = Tebil::defaultModelIdForVendor(vendor) == 0xFFFF
                                                  ? (vendor == 255 ? 1 : 255)
                                                  : (vendor == 3 ? 2 : 3);
                            settings().setValue(QStringLiteral("vendor_id"), other);
                        },
                        read});
        return {};
    }
    if (c.name() == QLatin1String("project_settings.required_hw_features")) {
        changes.append({c.name(), QStringLiteral("ProjectSettings::setValue, the DSP v4 requirement toggled"),
                        [this] {
                            settings().setValue(QStringLiteral("required_hw_features"),
                                                settings().requiredHwFeatures() ^ 0x100u);
                        },
                        read});
        return {};
    }
    // What the declared type and the name say is another valid value.
    std::function<QVariant(const QVariant &)> next;
    if (column.startsWith(QLatin1String("is_")) || column.startsWith(QLatin1String("has_")))
        next = [](const QVariant &v) { return QVariant(v.toInt() == 0 ? 1 : 0); };
    else if (c.declaredType == QLatin1String("INTEGER"))
        next = [](const QVariant &v) { return QVariant(v.toInt() + 1); };
    else if (c.declaredType == QLatin1String("REAL"))
        next = [](const QVariant &v) { return QVariant(v.toDouble() + 1.5); };
    else if (c.declaredType == QLatin1String("TEXT"))
        next = [](const QVariant &v) {
            return QVariant(v.toString() == QLatin1String("Walked") ? QStringLiteral("Walked again")
                                                                    : QStringLiteral("Walked"));
        };
    else
        return QStringLiteral("no other value known for the type ") + c.declaredType;
    const QString model = QString::fromLatin1(table->metaObject()->className()).section(QStringLiteral("::"), -1);
    changes.append({c.name(), model + QStringLiteral("::setValue"),
                    [table, column, next] { table->setValue(column, next(table->value(column))); }, read});
    return {};
}

QString DesignerStoredValues::measurementRoad(const StoredColumn &c, Tebil::MeasurementListModel *list, int id,
                                              QList<Change> &changes)
{
    if (c.column == QLatin1String("id"))
        return QStringLiteral("the row's key");
    if (c.column == QLatin1String("name") || c.column == QLatin1String("spk") || c.column == QLatin1String("offset_ms"))
        return QStringLiteral("written once when the curve is imported (a new row), never edited");
    if (c.column == QLatin1String("metadata"))
        return QStringLiteral("nothing in the program writes it; a file's own is copied as it is");
    if (c.column == QLatin1String("measurement_voltage")) {
        changes.append({c.name(), QStringLiteral("MeasurementListModel::setMeasurementVoltage"),
                        [list, id] { list->setMeasurementVoltage(id, list->measurementVoltage(id) + 1.0); },
                        [list, id] { return QVariant(list->measurementVoltage(id)); }});
        return {};
    }
    if (c.column == QLatin1String("measurement_mic_distance")) {
        changes.append({c.name(), QStringLiteral("MeasurementListModel::setMeasurementMicDistance"),
                        [list, id] {
                            list->setMeasurementMicDistance(id, list->measurementMicDistance(id).value_or(4.0) + 1.0);
                        },
                        [list, id] { return QVariant(list->measurementMicDistance(id).value_or(-1.0)); }});
        return {};
    }
    return noRoad;
}

QString DesignerStoredValues::presetListRoad(const StoredColumn &c, QList<Change> &changes)
{
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    if (c.column == QLatin1String("id"))
        return QStringLiteral("the row's key");
    if (c.column == QLatin1String("xml"))
        return QStringLiteral("walked value by value below");
    if (c.column == QLatin1String("name")) {
        changes.append({c.name(), QStringLiteral("HmxpPresetListSqlModel::setName"),
                        [this, list] {
                            const int row = list->rowOfId(mOtherId);
                            list->setName(row, list->nameAt(row) + QStringLiteral(" walked"));
                        },
                        [this, list] { return QVariant(list->nameAt(list->rowOfId(mOtherId))); }});
        return {};
    }
    if (c.column == QLatin1String("pos")) {
        changes.append({c.name(), QStringLiteral("PresetManager::swapPresets"),
                        [this] {
                            manager().swapPresets(0, 1);
                            manager().setWorkingPresetAddr(Hmx::PresetAddr{nullptr, 1});
                        },
                        [list] { return QVariant(QStringList{list->nameAt(0), list->nameAt(1)}.join('|')); }});
        return {};
    }
    return noRoad;
}

} // namespace

TEST_P(DesignerStoredValues, EveryStoredColumnAndPresetValueMarksTheProjectAndIsReadBack)
{
    const QString start = ui().projectFile();
    QList<Change> changes;
    QStringList leftOut;
    for (const StoredColumn &c : storedColumns(start)) {
        QString reason;
        if (c.table == QLatin1String("project_settings"))
            reason = singleRowRoad(c, db().projectSettings(), changes);
        else if (c.table == QLatin1String("demo_devices"))
            reason = singleRowRoad(c, db().demoDevices(), changes);
        else if (c.table == QLatin1String("measurements"))
            reason = measurementRoad(c, manager().measurementModel(), mMeasurement, changes);
        else if (c.table == QLatin1String("extra_measurements"))
            reason = measurementRoad(c, manager().extraMeasurementModel(), mExtra, changes);
        else if (c.table == QLatin1String("presets"))
            reason = presetListRoad(c, changes);
        else
            reason = noRoad;
        EXPECT_NE(reason.toStdString(), noRoad.toStdString())
            << c.name().toStdString() << " is stored, but nothing here changes it: give it its model's road";
        if (!reason.isEmpty())
            leftOut << c.name() + QStringLiteral(": ") + reason;
    }

    // Every value the stored working preset holds, through the working preset.
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    const QList<Tebik::TIAddr> values = storedPresetValues(list->storedXml(0));
    ASSERT_FALSE(values.isEmpty());
    Tebik::DPreset *working = manager().workingPreset();
    // A value the row does not store would not be walked: the working preset holds nothing more.
    std::function<void(const Tebik::TreeItem *)> everyValue = [&](const Tebik::TreeItem *item) {
        for (const Tebik::TreeItem *child : item->childItems()) {
            if (!child->valueText().isEmpty() && !values.contains(child->address()))
                ADD_FAILURE() << "preset " << child->address().toString().toStdString()
                              << " is held by the working preset, but its row does not store it";
            everyValue(child);
        }
    };
    everyValue(working->root());
    for (const Tebik::TIAddr &addr : values) {
        const QString name = QStringLiteral("preset ") + addr.toString();
        Tebik::TreeItem *item = working->findItem(addr);
        if (!item) {
            ADD_FAILURE() << name.toStdString() << " is stored, but the working preset has no such item";
            continue;
        }
        changes.append({name, QStringLiteral("DPreset::setValue"),
                        [working, addr] { working->setValue(addr, heldOtherValue(*working, addr)); },
                        [this, addr] {
                            // The working preset's row, as the list parsed it.
                            Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
                            const int row = list->rowOfId(mWalkedId);
                            const Tebik::DPreset *stored = row < 0 ? nullptr : list->parsedPreset(row);
                            Tebik::TreeItem *now = stored ? stored->findItem(addr) : nullptr;
                            return now ? QVariant(now->valueText()) : QVariant();
                        },
                        // The values that follow from it, as the model repairs them after a change of the device.
                        [this] { manager().repairWorkingPreset(); },
                        [working, addr] {
                            const Tebik::TreeItem *now = working->findItem(addr);
                            if (!now || otherValues(*now).isEmpty())
                                return QStringLiteral("no other value of its type is known here");
                            return heldOtherValue(*working, addr).isValid()
                                       ? QString()
                                       : QStringLiteral("no other value its description admits outlasts the "
                                                        "preset's repair");
                        }});
    }

    // A move goes last: the working preset follows its row, as the list's view makes it.
    std::stable_partition(changes.begin(), changes.end(),
                          [](const Change &c) { return c.what != QLatin1String("presets.pos"); });

    QStringList changed;
    QList<const Change *> walked;
    QList<QString> atSave;
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what.toStdString());
        settleMark();
        ASSERT_FALSE(ui().isDirty());
        const QString reason = change.leftOutBecause();
        if (!reason.isEmpty()) {
            leftOut << change.what + QStringLiteral(": ") + reason;
            continue;
        }
        const QString before = text(change.read());
        change.apply();
        EXPECT_TRUE(ui().isDirty()) << change.what.toStdString() << " changed through " << change.road.toStdString()
                                    << " but the project is not marked";
        change.follow();
        settleMark();
        const QString after = text(change.read());
        EXPECT_NE(after.toStdString(), before.toStdString())
            << change.what.toStdString() << " did not take the change through " << change.road.toStdString();
        // A FIR's taps are thousands of numbers: their first ones say enough.
        const auto shown = [](const QString &value) {
            return value.size() > 40 ? value.left(40) + QStringLiteral("...") : value;
        };
        changed << QStringLiteral("%1 (%2): %3 -> %4").arg(change.what, change.road, shown(before), shown(after));
        walked << &change;
    }
    quiesce();
    saveAs(QStringLiteral("walked.hmxp"));
    EXPECT_FALSE(ui().isDirty());
    // What the save wrote: the simulation's results go into the working preset as it is written.
    for (const Change *change : walked)
        atSave << text(change->read());
    const QString file = ui().projectFile();
    reopen(file);
    EXPECT_FALSE(ui().isDirty()) << "the reopened project is marked: repaired, or changed by itself after the open";
    for (const ScriptedPrompt::Box &box : prompt.boxes)
        ADD_FAILURE() << "a box while saving and reopening: " << box.title.toStdString() << ": "
                      << box.text.toStdString();

    for (int i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(text(walked.at(i)->read()).toStdString(), atSave.at(i).toStdString())
            << walked.at(i)->what.toStdString() << " was not read back from " << file.toStdString();
    }

    std::cout << "Changed and read back (" << changed.size() << "):\n";
    for (const QString &line : changed)
        std::cout << "  " << line.toStdString() << "\n";
    std::cout << "Left out (" << leftOut.size() << "):\n";
    for (const QString &line : leftOut)
        std::cout << "  " << line.toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(EachPresetKind, DesignerStoredValues, ::testing::ValuesIn(onePerPresetKind()),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "DeviceType" + std::to_string(info.param);
                         });

} // namespace DesignerTest
