#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/scenario/presets/devicespecrows.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <optional>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class DeviceSpecObject;
class PresetObject;
class PresetsSystemModel;

//! One fallback of a preset: the preset that stands in under a failure mode.
struct PresetFallback
{
    //! Null when the stored row names no preset of the model.
    QPointer<PresetObject> preset;
    QString failureModeId;
};
using PresetFallbackList = QList<PresetFallback>;
//! A preset that falls back to another one, with the failure mode it falls back under.
using PresetFallbackUse = QPair<PresetObject *, QString>;

/*!
 * A row of the scenario's table "preset" with its parsed preset, its device
 * spec and its fallback presets ("preset_fallback"). Changes of the preset
 * tree are written back into the xml column, enciphered, with the next write
 * of the change scheduler; each is reported at once as a change of
 * presetTreeKey().
 */
class PresetObject : public AbstractPersistentObject, public PresetObjectInterface
{
    Q_OBJECT

public:
    //! Throws Tebil::ScenarioDataInconsistency "Preset %1 invalid" when the xml cannot be read.
    PresetObject(PresetsSystemModel *model, const QSqlRecord &record);
    ~PresetObject() override;

    //! The live preset tree; owned by the object.
    Tebik::DPreset *preset() const { return mPreset; }
    PresetsSystemModel *presetsModel() const { return mPresetsModel; }
    QString name();

    //! The stored device spec id; empty when the row has none (or the file predates specs).
    std::optional<int> deviceSpecId();
    //! The identity stored in the device spec; empty without one.
    std::optional<DeviceIdentity> deviceSpec();
    //! The object of the scenario's device spec model the row refers to; null without one.
    DeviceSpecObject *deviceSpecObject();
    const DeviceSpecificationInterface *referencedSpecification() const override;
    /*!
     * Gives the preset the device spec of identity, finding or inserting the
     * spec row, and writes the object's pending changes in one transaction.
     * An identity equal to the current spec changes nothing.
     */
    void setDeviceSpec(const DeviceIdentity &identity);

    PresetFallbackList fallbacks();
    bool hasFallbacks();
    int fallbackCount();
    void addFallback(PresetObject *fallback, const QString &failureModeId);
    //! Whether some preset of the model falls back to this one.
    bool isFallback();
    QList<PresetFallbackUse> fallbackUsers();

    //! The name of the base preset of a user preset in its spec's installed DSP definition; empty when there is none.
    QString basePresetName();

    //! Whether the preset fits its device spec; a preset without spec always does.
    virtual bool isValid();

    //! CRC-32 (IEEE 802.3) of the stored preset XML, deciphered where it is stored enciphered.
    quint32 xmlChecksum();

    //! The columns of the row a scenario of the file version holds.
    static QStringList presetColumns(int fileVersion);
    //! The key under which an edit of the preset tree is reported: the xml column itself changes only later.
    static const QString &presetTreeKey();

protected:
    void prepareWrite() override;
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;

private:
    void storePresetXml();
    void attachContext();
    //! Gives a preset without device type id the one of its spec; throws when the two contradict each other.
    void supplementDeviceSpec();

    PresetsSystemModel *const mPresetsModel;
    Tebik::DPreset *mPreset = nullptr;
    bool mPresetDirty = false;
    //! While the tree takes over the value of a column.
    bool mTreeFollowsColumn = false;
};

//! The device spec a preset object refers to; null for other objects and presets without spec.
DeviceSpecObject *referencedObject(AbstractPersistentObject *object);

//! CRC-32 with the reflected polynomial 0x04C11DB7, initial value 0xFFFFFFFF and final complement.
quint32 crc32(const QByteArray &bytes);

//! The preset of the virtual matrix, row 1 of every scenario; removing it deletes no row.
class VirtualMatrixPresetObject : public PresetObject
{
    Q_OBJECT

public:
    VirtualMatrixPresetObject(PresetsSystemModel *model, const QSqlRecord &record);

protected:
    void deleteFromDb() override;
};

} // namespace Tebil
