#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebik/preset/device/devicetypeid.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Tebik {
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {

class DeviceSpecObject;
class PresetObject;
class PresetsSystemModel;

//! The dsi of a device spec the library description maps to no dsi.
constexpr quint8 unmappedDsi = 255;

/*!
 * What the free description text of a preset library states: its version
 * ("version: N") and which module kinds use which block of encoder slots
 * ("minis: 0x04:0111:0002 -> dsi01" lines).
 */
struct PresetLibDescriptionInfo
{
    QHash<Tebik::DeviceSpecMini, quint8> minis;
    quint8 version = 0;

    PresetLibDescriptionInfo() = default;
    //! Reads the "description" value of the library's settings row.
    explicit PresetLibDescriptionInfo(const Tebik::SqlSingeltonTable &settings);
    static PresetLibDescriptionInfo fromText(const QString &description);

    bool hasMinis() const { return !minis.isEmpty(); }
    //! The dsi of the device spec's type id; unmappedDsi when none.
    quint8 dsiFor(const DeviceSpecObject *spec) const;
    //! The mapped minis ordered by dsi, the order their slot blocks are sent in.
    QList<QPair<Tebik::DeviceSpecMini, quint8>> minisByDsi() const;
};

//! An encoder slot of one dsi: bank A to O, position 01 to 15, both counted from 0.
struct PresetSlot
{
    quint8 bank = 0;
    quint8 position = 0;

    bool operator==(const PresetSlot &other) const { return bank == other.bank && position == other.position; }
    bool operator<(const PresetSlot &other) const
    {
        return bank != other.bank ? bank < other.bank : position < other.position;
    }
};

struct SlotPreset
{
    PresetObject *preset = nullptr;
    PresetSlot slot;
};
using PresetGroup = QList<PresetObject *>;

//! A slot that the encoder needs a preset for.
struct MissingAssignment
{
    quint8 dsi = 0;
    quint8 bank = 0;
    quint8 position = 0;

    bool operator==(const MissingAssignment &other) const
    {
        return dsi == other.dsi && bank == other.bank && position == other.position;
    }
};

//! One preset to upload, with where the device stores it.
struct PresetLibUploadEntry
{
    PresetObject *preset = nullptr;
    Tebik::PresetInfoList::Index storageIndex;
    quint32 checksum = 0;
    PresetSlot slot;
    quint8 dsi = unmappedDsi;
};

/*!
 * The check of a scenario database used as a read-only encoder preset
 * library: which presets follow the slot naming convention ("D09 Name"),
 * which share a slot, and which encoder slots lack the preset they need.
 * Computed once; the preset and spec objects must outlive it.
 */
class PresetLibCheck
{
public:
    PresetLibCheck(const PresetsSystemModel *presets, const PresetLibDescriptionInfo &descriptionInfo);

    bool hasDuplicates() const;
    QList<Tebik::DeviceSpecMini> deviceTypeIds() const;
    //! Every preset following the convention, stored from position 0 of firstBank on, sorted by dsi, bank and position.
    QList<PresetLibUploadEntry> uploadList(quint8 firstBank) const;
    //! The specs that have presets in the check, in the order of their rows.
    QList<DeviceSpecObject *> specs() const;

    PresetLibDescriptionInfo descriptionInfo;
    QHash<DeviceSpecObject *, QList<SlotPreset>> presetsBySpec;
    QHash<DeviceSpecObject *, int> outsideConvention;
    QHash<DeviceSpecObject *, QList<PresetGroup>> duplicates;
    QList<MissingAssignment> missingAssignments;

private:
    QList<DeviceSpecObject *> mSpecOrder;
};

//! The slot a preset name follows the convention with; false for any other name.
bool presetSlotOfName(const QString &name, PresetSlot *slot);
//! The entry of the sorted upload list that serves the encoder slot; null when none does.
const PresetLibUploadEntry *resolvePresetSlot(const QList<PresetLibUploadEntry> &uploadList, quint8 dsi,
                                              quint8 bank, quint8 position);
//! 225 slot records per mapped mini, blocks in ascending dsi order.
QList<Tebik::PresetMappingSlot> presetLibSlots(const QList<PresetLibUploadEntry> &uploadList,
                                               const PresetLibDescriptionInfo &descriptionInfo);
//! The 6-byte mapping entries of presetLibSlots, back to back.
QByteArray presetLibUploadData(const QList<PresetLibUploadEntry> &uploadList,
                               const PresetLibDescriptionInfo &descriptionInfo);
//! The summary shown before an upload; names and spec texts are escaped.
QString presetLibCheckHtml(const PresetLibCheck &check, quint8 version);
//! Per group, the names of its presets joined by ", ".
QStringList presetGroupNames(const QList<PresetGroup> &groups);
//! "dsi0a" for 10.
QString dsiName(quint8 dsi);
//! "D09" for bank 3, position 8.
QString presetSlotName(const PresetSlot &slot);

} // namespace Tebil
