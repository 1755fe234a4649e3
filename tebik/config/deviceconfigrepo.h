#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <memory>

namespace Tebik {

class AbstractPresetPreprocessor;
class DeviceData;
class DPreset;
class HardwareConfig;
class PresetBinaryFileMapperInterface;
class PresetDescription;

/*!
 * Maps configuration types to what presets of that type need: the preset
 * description, the binary mapper and the device preset limits. Built once at
 * start-up and only read afterwards; presets, mappers and preprocessors hold
 * plain pointers into it and must not outlive it.
 */
class DeviceConfigRepo : public QObject
{
    Q_OBJECT

public:
    explicit DeviceConfigRepo(QObject *parent = nullptr);
    ~DeviceConfigRepo() override;

    //! Null for a configuration type the repository does not know.
    virtual const PresetDescription *presetDescription(int configTypeId) const = 0;
    //! A new mapper for the binary image of the type; empty without a binary layout.
    virtual std::unique_ptr<PresetBinaryFileMapperInterface> createBinaryMapper(int configTypeId) const = 0;
    //! The preprocessor that adapts presets to devices of the device type.
    virtual AbstractPresetPreprocessor *presetPreprocessor(int deviceTypeId) const = 0;
    //! The loaded hardware configuration; null here.
    virtual HardwareConfig *hardwareConfig() const;

    //! A new default preset of the type. Throws Tebik::Exception for a type
    //! without description.
    DPreset *createPreset(int configTypeId, QObject *parent) const;
    std::unique_ptr<DPreset> createOwnedPreset(int configTypeId) const;
    //! The preset XML of a new preset of the type.
    QByteArray defaultPresetXml(int configTypeId) const;

    //! Number of components of a device: what a device of type 256 or above
    //! claims, the table entry below that, 1 for a type not in the table.
    int componentCount(const DeviceData &data) const;
    const QHash<int, int> &componentCounts() const { return mComponentCounts; }

private:
    QHash<int, int> mComponentCounts;
};

} // namespace Tebik
