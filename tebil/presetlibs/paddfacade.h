#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class AbstractPaddPresetDb;
class PowerAmpPresetListModel;

//! A source of power-amplifier presets: a tree of them, the presets and their pictures, by library id and row.
class PaddFacade : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~PaddFacade() override;

    //! The vendor the presets belong to; 255 when they are of no single vendor.
    virtual quint8 vendorId() const = 0;
    //! The version of a single library; 0 when there is none.
    virtual int version() const = 0;
    virtual QString name() const = 0;
    virtual PowerAmpPresetListModel *presetListModel() const = 0;
    //! The database of a single library; null when the presets come from several.
    virtual std::shared_ptr<AbstractPaddPresetDb> presetDb() const = 0;
    //! Null when the library has no such row.
    virtual std::unique_ptr<Tebik::DPreset> preset(const QString &libId, int row) const = 0;
    //! Empty when the library has no such row or the row no picture.
    virtual QPixmap picture(const QString &libId, int row) const = 0;
};

} // namespace Tebil
