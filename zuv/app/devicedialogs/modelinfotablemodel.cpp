#include "zuv/app/devicedialogs/modelinfotablemodel.h"

#include "tebik/device/device.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/devconfig/devicetexts.h"

#include <QColor>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Zuv::Man {

ModelInfoTableModel::ModelInfoTableModel(Tebik::Device *device, QObject *parent)
    : QAbstractTableModel(parent)
    , mDevice(device)
{
}

ModelInfoTableModel::~ModelInfoTableModel() = default;

int ModelInfoTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mDevice->descriptionEntries().size();
}

int ModelInfoTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ModelInfoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return tr("Model ID");
        case 1: return tr("Model Name");
        case 2: return tr("Vendor Serial");
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Tebik::ModelIdentEntry ModelInfoTableModel::entryOf(int row) const
{
    const auto pending = mPending.constFind(row);
    if (pending != mPending.constEnd())
        return *pending;
    return Tebik::DeviceData::componentNameEntry(mDevice->descriptionEntries(), row);
}

QVariant ModelInfoTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    if (role == Qt::ForegroundRole) {
        if (!mPending.contains(row))
            return QVariant();
        const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        return style ? QVariant(style->semiAlertFontColor()) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Tebik::ModelIdentEntry entry = entryOf(row);
    switch (index.column()) {
    case 0:
        if (role == Qt::EditRole)
            return int(entry.modelId());
        return QStringLiteral("0x%1").arg(entry.modelId(), 4, 16, QLatin1Char('0'));
    case 1: return entry.modelName();
    case 2: {
        // What the device stores; a pending edit shows only through the row's colour.
        const Tebil::VendorSerial serial =
            Tebil::componentVendorSerial(mDevice->deviceData(), mDevice->descriptionEntries(), row);
        if (serial.kind == Tebil::VendorSerial::Number)
            return int(serial.number);
        if (serial.kind == Tebil::VendorSerial::Text)
            return serial.text;
        return QStringLiteral("-");
    }
    default: return QVariant();
    }
}

Qt::ItemFlags ModelInfoTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() < 2)
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    const Tebil::VendorSerial serial =
        Tebil::componentVendorSerial(mDevice->deviceData(), mDevice->descriptionEntries(), index.row());
    switch (serial.kind) {
    case Tebil::VendorSerial::Number: return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    case Tebil::VendorSerial::Text: return Qt::ItemIsEnabled;
    default: return Qt::NoItemFlags;
    }
}

bool ModelInfoTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || index.column() > 2)
        return false;
    const int row = index.row();
    Tebik::ModelIdentEntry entry = entryOf(row);
    switch (index.column()) {
    case 0: qToLittleEndian<quint16>(quint16(value.toInt()), entry.bytes.data() + 26); break;
    case 1: {
        const QByteArray name = value.toString().toLatin1();
        std::fill(entry.bytes.begin() + 2, entry.bytes.begin() + 2 + Tebik::ModelIdentEntry::NameSize, quint8(0));
        std::memcpy(entry.bytes.data() + 2, name.constData(),
                    size_t(std::min(int(name.size()), int(Tebik::ModelIdentEntry::NameSize))));
        break;
    }
    case 2: qToLittleEndian<quint16>(quint16(value.toInt()), entry.bytes.data() + 30); break;
    default: break;
    }
    mPending.insert(row, entry);
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, 1));
    return true;
}

} // namespace Zuv::Man
