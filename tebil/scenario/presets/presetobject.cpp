/*
 * Binds a row of the table "preset" to a live preset tree and keeps the two in step. On
 * construction the xml is read into the tree, the row's device spec supplies context and missing
 * type data, and only then are the tree's signals connected. From there an edit marks the tree
 * dirty and schedules a write; prepareWrite() turns the tree back into enciphered xml and
 * writeToDb() stores the row with its fallback rows. A change of the name column goes the other
 * way, into the tree. Validation, context and base preset lookup depend on the device spec object,
 * which is looked up anew at each use.
 */
#include "tebil/scenario/presets/presetobject.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/binpreset/xw/xwpresetcontext.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QBuffer>
#include <QDebug>
#include <QScopedValueRollback>
#include <QSqlField>
#include <QSqlQuery>

#include <array>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("preset");
// The name under which the fallback rows are registered with the base class. It differs from the
// SQL table's name, preset_fallback, which the statements have to use.
const QString kFallbacks = QStringLiteral("fallbacks");
//! The Amplifier2 presets' configuration type.
constexpr int amplifier2ConfigType = 4001;

// Values are bound by position, so the list must follow the order of the question marks; an empty
// list suits a statement without any.
void execBound(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    execOrThrow(query);
}

Tebik::TIAddr deviceNameAddress()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")};
}

Tebik::TIAddr basePresetIndexAddress()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("base"), QStringLiteral("preset-idx")};
}

// Built on the first call and shared afterwards; C++ guarantees that the initialisation of the
// local static runs once, even with several threads.
const std::array<quint32, 256> &crc32Table()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 crc = i;
            // Eight steps take in one byte, lowest bit first, which is why the polynomial stands
            // here in bit-reversed form. For i = 128 seven plain shifts bring crc to 1, and the
            // eighth step yields 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            entries[i] = crc;
        }
        return entries;
    }();
    return table;
}

//! The base preset of a user preset in the device spec's installed DSP definition; null without one.
std::unique_ptr<Tebik::DPreset> basePresetOf(const DeviceSpecObject &spec, int index)
{
    const DbManager *definition = spec.dspDefinition();
    PresetListSqlModel *presets = definition ? definition->presetModel() : nullptr;
    if (!presets)
        return nullptr;
    // The rows are fetched before rowCount() serves as the upper bound; a count taken from a
    // partly loaded model would turn away a valid index.
    fetchAllRows(presets);
    if (index < 0 || index >= presets->rowCount())
        return nullptr;
    return presets->presetAt(index, false);
}

} // namespace

PresetObject::PresetObject(PresetsSystemModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mPresetsModel(model)
{
    // The buffer works on this array through a pointer, so the array needs a name and has to
    // outlive the reading.
    QByteArray xml = presetXmlFromPayload(record.value(2).toByteArray());
    QBuffer buffer(&xml);
    // Without a model or a config repository nothing is parsed; mPreset stays null and the check
    // further down throws.
    if (model && model->configRepo())
        mPreset = Tebik::readPresetXml(&buffer, model->configRepo(), this);

    // Describes the fallback rows to the base class. fallbacks() reads them by position, the
    // referenced preset id at 0 and the failure mode at 1, so a change of the columns here has to
    // be followed there.
    AuxTable fallbackRows;
    fallbackRows.name = kFallbacks;
    fallbackRows.table = QStringLiteral("preset_fallback");
    fallbackRows.keyColumn = QStringLiteral("primary_preset_id");
    fallbackRows.columns = QStringList{QStringLiteral("failure_mode_id")};
    fallbackRows.reference = AuxTable::Reference{QStringLiteral("fallback_preset_id"), kTable, model};
    registerAuxTable(fallbackRows);

    // The methods of this class use mPreset without a null check, so an object without a tree must
    // not come into being.
    if (!mPreset)
        throw ScenarioDataInconsistency(QStringLiteral("Preset %1 invalid").arg(record.value(1).toString()));

    // Both calls come before the signals are connected. What they change in the tree while loading
    // therefore neither marks it dirty nor schedules a write.
    attachContext();
    supplementDeviceSpec();

    // The tree is not serialised here, as one edit may raise several signals. The flag collects
    // them until prepareWrite() produces the xml once.
    const auto markDirty = [this]() {
        mPresetDirty = true;
        scheduleWrite();
        if (!mTreeFollowsColumn)
            Q_EMIT somethingChanged(presetTreeKey());
    };
    connect(mPreset, &Tebik::DPreset::presetChanged, this, markDirty);
    connect(mPreset, &Tebik::DPreset::structureChanged, this, markDirty);
    connect(mPreset, &Tebik::DPreset::valueChanged, this, markDirty);
}

PresetObject::~PresetObject() = default;

const QString &PresetObject::presetTreeKey()
{
    static const QString key = QStringLiteral("calc.preset_tree");
    return key;
}

// Chooses the context by the category of the device spec. A preset without a spec, or of a
// category not listed, keeps the context it has.
void PresetObject::attachContext()
{
    const DeviceSpecObject *spec = deviceSpecObject();
    if (!spec)
        return;
    switch (spec->identity().category) {
    case DeviceIdentity::Amplifier: {
        // Only a user preset names a base preset to take the context from.
        if (!mPreset->contains(basePresetIndexAddress()))
            break;
        const int index = Pup::basePresetRef(*mPreset).position;
        // A base beyond the definition's list, or no definition, gives no context.
        if (!basePresetOf(*spec, index))
            break;
        // The base preset loaded by the check above is dropped at once; only its index is needed
        // to build the context.
        std::unique_ptr<UserPresetContext> context = spec->userPresetContext(uchar(index));
        mPreset->setContext(std::shared_ptr<Tebik::PresetContext>(std::move(context)));
        break;
    }
    case DeviceIdentity::SpeakerSystem:
        mPreset->setContext(std::shared_ptr<Tebik::PresetContext>(spec->presetContext()));
        break;
    default:
        break;
    }
}

// Compares the device type stored in the tree with that of the spec row. The order of the cases
// matters: an empty entry is filled in first, then a speaker system that resolves to no models is
// let through with a warning, and only what remains can count as a contradiction.
void PresetObject::supplementDeviceSpec()
{
    const DeviceSpecObject *spec = deviceSpecObject();
    Tebik::TreeItem *item = mPreset->findItem(
        Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("component-spec-mini")});
    if (!spec || !item)
        return;
    const Tebik::DeviceSpecMini presetMini = Tebik::DeviceSpecMini::fromPreset(item);
    const Tebik::DeviceSpecMini specMini = spec->deviceTypeId();
    if (presetMini.isNull()) {
        specMini.writeToPreset(item);
        qDebug() << "Supplementing device spec" << specMini.toStringList() << "on Preset" << name();
    } else if (specMini.modelIds.isEmpty() && spec->identity().category == DeviceIdentity::SpeakerSystem) {
        qWarning() << "Failed to resolve device spec for preset" << mPreset->value(deviceNameAddress()).toString()
                   << ":" << deviceSpecDebugString(spec->identity());
    } else if (presetMini != specMini) {
        // Called from the constructor, this exception prevents the object from being created, so a
        // contradictory preset does not enter the model.
        throw ScenarioDataInconsistency(QStringLiteral("Inconsistent DeviceSpecMini in Preset %1.\nSQL: %2\nPreset: %3")
                                            .arg(name(), specMini.toStringList().join(QLatin1Char(',')),
                                                 presetMini.toStringList().join(QLatin1Char(','))));
    }
}

QString PresetObject::name()
{
    return valueAt(1).toString();
}

// The order is fixed, since the row is also read by position: 1 is the name, 2 the xml and 3 the
// device spec id. Version 11 gives three columns, version 12 gives four.
QStringList PresetObject::presetColumns(int fileVersion)
{
    QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("xml")};
    if (fileVersion > 11)
        columns << QStringLiteral("device_spec_id");
    return columns;
}

std::optional<int> PresetObject::deviceSpecId()
{
    QVariant stored;
    // The model's list query loads three columns, so a fresh object has no position 3 yet. Once
    // loadRecord() has fetched the full row of a newer file, the cached value is used, including
    // one that is not written yet.
    if (record(QString()).count() > 3) {
        stored = valueAt(3);
    } else if (presetColumns(mPresetsModel ? mPresetsModel->scenarioFileVersion() : 0).size() > 3) {
        // Loading the whole row would replace cached edits that are not written yet.
        QSqlQuery query(database());
        query.prepare(QStringLiteral("SELECT device_spec_id FROM preset WHERE id=?;"));
        query.addBindValue(id());
        if (query.exec() && query.next())
            stored = query.value(0);
    }
    // Both tests are needed: an invalid variant means that nothing was read, a null one that the
    // column holds SQL NULL.
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    return stored.toInt();
}

std::optional<DeviceIdentity> PresetObject::deviceSpec()
{
    if (const DeviceSpecObject *spec = deviceSpecObject())
        return spec->identity();
    // The row may refer to a spec that the model does not hold yet, for instance one inserted just
    // before the reload in setDeviceSpec(). Its identity is then read straight from the tables.
    const std::optional<int> id = deviceSpecId();
    if (!id)
        return std::nullopt;
    return readDeviceSpec(database(), *id);
}

DeviceSpecObject *PresetObject::deviceSpecObject()
{
    const std::optional<int> id = deviceSpecId();
    DeviceSpecModel *specs = mPresetsModel && mPresetsModel->manager() ? mPresetsModel->manager()->deviceSpecModel()
                                                                       : nullptr;
    if (!id || !specs)
        return nullptr;
    return qobject_cast<DeviceSpecObject *>(specs->objectAt(specs->rowOfId(*id)));
}

const DeviceSpecificationInterface *PresetObject::referencedSpecification() const
{
    // Reading the row may load it into the object's cache, which leaves the preset itself as it is.
    return const_cast<PresetObject *>(this)->deviceSpecObject();
}

DeviceSpecObject *referencedObject(AbstractPersistentObject *object)
{
    auto *preset = qobject_cast<PresetObject *>(object);
    return preset ? preset->deviceSpecObject() : nullptr;
}

quint32 crc32(const QByteArray &bytes)
{
    const std::array<quint32, 256> &table = crc32Table();
    // Each byte picks a table entry through the low eight bits of the running value. A single zero
    // byte picks entry 255, 0x2D02EF8D, which combined with 0x00FFFFFF gives 0x2DFD1072 and after
    // the complement 0xD202EF8D. Empty input yields 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// Computed from the xml column, not from the live tree, so edits that are still waiting for
// prepareWrite() are not part of the checksum.
quint32 PresetObject::xmlChecksum()
{
    return crc32(presetXmlFromPayload(value(QStringLiteral("xml")).toByteArray()));
}

void PresetObject::setDeviceSpec(const DeviceIdentity &identity)
{
    // A preset without spec has nothing equal to compare with, so it takes the new one.
    const std::optional<DeviceIdentity> current = deviceSpec();
    if (current && sameDeviceSpec(*current, identity))
        return;
    qDebug() << "Setting device spec on" << name() << "->" << deviceSpecDebugString(identity);
    // The spec row and the reference to it are written in the same transaction, so the preset
    // cannot end up pointing to a spec that was rolled back.
    const bool written = runTransaction([this, &identity]() {
        DeviceSpecModel *specs = mPresetsModel && mPresetsModel->manager()
                                     ? mPresetsModel->manager()->deviceSpecModel()
                                     : nullptr;
        QSqlQuery query(database());
        const int specId = specs ? specs->findOrCreate(query, identity)
                                 : findOrCreateDeviceSpecRow(database(), identity);
        storeValue(QStringLiteral("device_spec_id"), specId);
        // The transaction has already written what was pending, so the new id needs a write of its own.
        scheduleWrite();
        // Flushing inside the transaction makes the scheduled write part of it; left to the
        // scheduler's own time, it would run after the commit.
        if (ChangeScheduler *scheduler = changeScheduler())
            scheduler->flush();
    });
    if (!written)
        return;
    // A device spec inserted by the transaction joins the device-spec model only with a reload.
    if (DeviceSpecModel *specs = mPresetsModel && mPresetsModel->manager() ? mPresetsModel->manager()->deviceSpecModel()
                                                                           : nullptr) {
        // The new spec id is already written at this point, so a failed reload is logged and does
        // not make the change look undone.
        try {
            specs->reload();
        } catch (const Tebik::Exception &e) {
            qWarning() << "Reloading the device specs failed:" << e.what();
        }
    }
    // Emitted after the reload, so that a listener asking for deviceSpecObject() can already find
    // a newly inserted spec.
    Q_EMIT somethingChanged(QStringLiteral("device_spec_id"));
}

PresetFallbackList PresetObject::fallbacks()
{
    PresetFallbackList result;
    for (const QSqlRecord &row : auxRecords(kFallbacks)) {
        PresetFallback entry;
        entry.failureModeId = row.value(1).toString();
        // An id that leads to no preset object leaves the pointer null, but the entry stays in the
        // list. The list is thus as long as fallbackCount() says, and callers have to check the
        // pointer.
        if (mPresetsModel)
            entry.preset = qobject_cast<PresetObject *>(mPresetsModel->objectAt(mPresetsModel->rowOfId(row.value(0).toInt())));
        result << entry;
    }
    return result;
}

bool PresetObject::hasFallbacks()
{
    return fallbackCount() > 0;
}

int PresetObject::fallbackCount()
{
    return auxRecords(kFallbacks).size();
}

void PresetObject::addFallback(PresetObject *fallback, const QString &failureModeId)
{
    if (!fallback)
        return;
    // The row holds no primary_preset_id, which writeToDb() adds when it inserts. The two fields
    // must keep this order because fallbacks() reads them by position. An existing entry for the
    // same failure mode is not looked for here; createFallbackPreset() does that before it calls.
    QSqlRecord row;
    QSqlField fallbackId(QStringLiteral("fallback_preset_id"));
    fallbackId.setValue(fallback->id());
    fallbackId.setGenerated(true);
    QSqlField mode(QStringLiteral("failure_mode_id"));
    mode.setValue(failureModeId);
    mode.setGenerated(true);
    row.append(fallbackId);
    row.append(mode);
    appendAuxRecord(kFallbacks, row);
}

// Fallback links are kept on the primary preset, so a preset cannot tell from its own rows who
// uses it and has to ask the model.
bool PresetObject::isFallback()
{
    return mPresetsModel && mPresetsModel->isFallback(id());
}

QList<PresetFallbackUse> PresetObject::fallbackUsers()
{
    return mPresetsModel ? mPresetsModel->fallbackUsers(id()) : QList<PresetFallbackUse>();
}

QString PresetObject::basePresetName()
{
    if (!mPreset->contains(basePresetIndexAddress()))
        return QString();
    const DeviceSpecObject *spec = deviceSpecObject();
    const DbManager *definition = spec ? spec->dspDefinition() : nullptr;
    PresetListSqlModel *presets = definition ? definition->presetModel() : nullptr;
    if (!presets)
        return QString();
    fetchAllRows(presets);
    const int index = mPreset->value(basePresetIndexAddress()).toInt();
    // The same bounds as in basePresetOf(), but only the name is read, without loading the base
    // preset itself.
    return index >= 0 && index < presets->rowCount() ? presets->nameAt(index) : QString();
}

// The rule depends on the spec's category, and a category without a rule of its own fails.
bool PresetObject::isValid()
{
    const DeviceSpecObject *spec = deviceSpecObject();
    if (!spec)
        return true;
    switch (spec->identity().category) {
    case DeviceIdentity::Amplifier2:
        return mPreset->configTypeId() == amplifier2ConfigType;
    case DeviceIdentity::SpeakerSystem:
        // The numbers must match exactly: a spec with four channels needs four "output" children
        // under /device, and a fifth is as wrong as a missing one.
        return mPreset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"))
            == spec->channelCount();
    case DeviceIdentity::Amplifier: {
        QString error;
        if (mPreset->contains(basePresetIndexAddress())) {
            // A base that cannot be found is a failed check, not an out-of-range read.
            const std::unique_ptr<Tebik::DPreset> base =
                basePresetOf(*spec, mPreset->value(basePresetIndexAddress()).toInt());
            // The outcome is carried as text: an empty string means that the structure fits,
            // anything else is logged as the reason for the failure.
            error = base ? Pup::verifyStructure(*mPreset, *base)
                         : QStringLiteral("The base preset is not in the installed DSP definition");
        } else {
            error = QStringLiteral("The preset names no base preset");
        }
        if (error.isEmpty())
            return true;
        qWarning() << "Error while validating preset" << error;
        return false;
    }
    default:
        return false;
    }
}

void PresetObject::storePresetXml()
{
    const QByteArray stored = Tebik::PresetCipher::encrypt(Tebik::presetToXml(*mPreset));
    // The column is touched only when the new payload differs from the stored one, so a tree
    // edited back to its old state need not cause a change of its own.
    if (value(QStringLiteral("xml")).toByteArray() != stored) {
        storeValue(QStringLiteral("xml"), stored);
        scheduleWrite();
    }
    // Cleared in both cases, because the column now matches the tree even if nothing had to be
    // stored.
    mPresetDirty = false;
}

void PresetObject::prepareWrite()
{
    if (mPresetDirty)
        storePresetXml();
}

// The name exists twice, in its column and in the tree at /device/name. This hook carries a new
// name into the tree before the column takes it.
void PresetObject::aboutToSetValue(const QString &column, const QVariant &value)
{
    if (column != QLatin1String("name"))
        return;
    // The column reports the change itself.
    const QScopedValueRollback<bool> following(mTreeFollowsColumn, true);
    if (mPreset->contains(deviceNameAddress()))
        mPreset->setValue(deviceNameAddress(), value);
    // Stored at once, so the new xml goes out with the new name. This also takes in earlier tree
    // edits and clears the dirty mark that setValue() has just set.
    storePresetXml();
}

void PresetObject::deleteFromDb()
{
    const QSqlDatabase db = database();
    const int ownId = id();
    // Rows that refer to the preset are dealt with before the preset row itself, which would
    // otherwise leave them pointing to nothing. The fallback links of this preset are deleted,
    // while devices stay and merely lose their local preset.
    execBound(db, QStringLiteral("\n\t\tDELETE FROM preset_fallback\n\t\tWHERE primary_preset_id=?;\n\t"), {ownId});
    execBound(db, QStringLiteral("\n\t\t\tUPDATE dsp\n\t\t\tSET local_preset_id = NULL\n\t\t\tWHERE local_preset_id = ?;\n\t"),
              {ownId});
    execBound(db, QStringLiteral("DELETE FROM preset WHERE id=?;"), {ownId});
    // Runs after the preset is gone, so its own reference no longer counts. If two presets share
    // spec 7, deleting the first keeps the spec and deleting the second removes it. The components
    // go before the specs they belong to, and the clean-up covers unused specs of the whole table.
    execBound(db,
              QStringLiteral("\n\t\t\tDELETE FROM preset_device_spec_component AS pdsc\n\t\t\tWHERE NOT EXISTS(\n"
                             "\t\t\t\tSELECT NULL FROM preset\n\t\t\t\tWHERE pdsc.device_spec_id = preset.device_spec_id\n"
                             "\t\t\t);\n\t"),
              {});
    execBound(db,
              QStringLiteral("\n\t\t\tDELETE FROM preset_device_spec AS pds\n\t\t\tWHERE NOT EXISTS(\n"
                             "\t\t\t\tSELECT NULL FROM preset\n\t\t\t\tWHERE pds.id = preset.device_spec_id\n\t\t\t);\n\t"),
              {});
}

void PresetObject::writeToDb()
{
    const QSqlDatabase db = database();
    // Taken before the DELETE below, so the rows to be inserted again do not depend on what the
    // table still holds.
    const QList<QSqlRecord> rows = auxRecords(kFallbacks);
    updateRecord(db, record(QString()), kTable);
    // The fallback rows are replaced as a whole instead of being compared one by one, so removed
    // and changed entries need no handling of their own.
    execBound(db, QStringLiteral("\n\t\tDELETE FROM preset_fallback\n\t\tWHERE primary_preset_id=?;\n\t"), {id()});
    // The loop works on a copy of each row, so the key column appended for the insert does not end
    // up in the list.
    for (QSqlRecord row : rows) {
        QSqlField primary(QStringLiteral("primary_preset_id"));
        primary.setValue(id());
        primary.setGenerated(true);
        row.append(primary);
        insertRecord(db, row, QStringLiteral("preset_fallback"));
    }
}

QSqlRecord PresetObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    // Without a model the version counts as 0, which selects the three columns of old files and
    // avoids asking for a device_spec_id that may not exist.
    const int version = mPresetsModel ? mPresetsModel->scenarioFileVersion() : 0;
    return selectRecord(database(), kTable, presetColumns(version), id());
}

QStringList PresetObject::dependentColumns(const QString &)
{
    return {};
}

VirtualMatrixPresetObject::VirtualMatrixPresetObject(PresetsSystemModel *model, const QSqlRecord &record)
    : PresetObject(model, record)
{
}

// Replaces the whole sequence of the base class, so the row's fallback links and the devices'
// references to it stay as well.
void VirtualMatrixPresetObject::deleteFromDb() {}

} // namespace Tebil
