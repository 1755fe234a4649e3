#pragma once

#include <QList>
#include <QMimeData>

#include <memory>

namespace Tebik {
class Device;
}

namespace Tebil {

class AbstractPaddPresetDb;

/*!
 * Power-amplifier presets dragged from the power-amplifier preset list: the
 * library they belong to and their rows in its preset list. Other
 * applications see one line of text naming the library and the rows.
 */
class PowerAmpPresetMimeData : public QMimeData
{
    Q_OBJECT

public:
    //! Takes both over; reads the library id once for the text. The database must not be null.
    PowerAmpPresetMimeData(std::shared_ptr<AbstractPaddPresetDb> database, QList<int> rows);
    ~PowerAmpPresetMimeData() override;

    const std::shared_ptr<AbstractPaddPresetDb> &database() const { return mDatabase; }
    const QList<int> &rows() const { return mRows; }

private:
    std::shared_ptr<AbstractPaddPresetDb> mDatabase;
    QList<int> mRows;
};

//! Whether the device takes power-amplifier presets (device type 177); the payload does not matter.
bool canDropPowerAmpPresets(const PowerAmpPresetMimeData *data, const Tebik::Device *device);

} // namespace Tebil
