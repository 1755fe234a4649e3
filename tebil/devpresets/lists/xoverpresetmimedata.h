#pragma once

#include <QList>
#include <QMimeData>

#include <memory>

namespace Tebik {
class Device;
}

namespace Tebil {

class AbstractDddPresetDb;

/*!
 * Crossover presets dragged or copied from a crossover preset list: the
 * database they belong to and their rows in its preset list. Other
 * applications see one line of text naming the model and the rows.
 */
class XoverPresetMimeData : public QMimeData
{
    Q_OBJECT

public:
    //! Takes both over; reads the model name once for the text. The database must not be null.
    XoverPresetMimeData(std::shared_ptr<AbstractDddPresetDb> database, QList<int> rows);
    ~XoverPresetMimeData() override;

    const std::shared_ptr<AbstractDddPresetDb> &database() const { return mDatabase; }
    const QList<int> &rows() const { return mRows; }

private:
    std::shared_ptr<AbstractDddPresetDb> mDatabase;
    QList<int> mRows;
};

//! Whether the device takes crossover presets (device types 176 and 177); the payload does not matter.
bool canDropXoverPresets(const XoverPresetMimeData *data, const Tebik::Device *device);

} // namespace Tebil
