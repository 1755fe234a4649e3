#pragma once

#include <QAbstractTableModel>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {

//! A table of physical devices, one per row, that the dialogs pick devices from.
class AbstractConnectedDevicesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    //! -1 when the device is not listed.
    virtual int rowOf(Tebik::Device *device) const = 0;
    //! Only rows of the list.
    virtual Tebik::Device *deviceAt(int row) const = 0;
};

} // namespace Tebil
