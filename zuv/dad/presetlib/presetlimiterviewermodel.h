#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace Tebil {
class DeviceObject;
}

namespace Zuv::Dad {

/*!
 * What a beam-steered system's preset holds per output (routing, channel,
 * limiter bands, filters, EQs), each value set against the speaker
 * definition it was built from. Every cell is an HTML fragment; a value
 * that differs from the definition is bold with the definition's value
 * beside it. A snapshot: it follows the preset only on reload().
 */
class PresetLimiterViewerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! A value of an item to show, with the definition's value to check it against.
    struct ExpectedValue
    {
        QString name;
        std::optional<double> reference;
    };

    //! One cell per column, in column order.
    using Row = QList<QString>;

    explicit PresetLimiterViewerModel(QObject *parent = nullptr);

    void setDevice(Tebil::DeviceObject *device);
    Tebil::DeviceObject *device() const { return mDevice; }
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    //! Equal within a relative 1e-12: two zeros are equal, zero and anything else are not.
    static bool nearlyEqual(double value, double reference);

private:
    QPointer<Tebil::DeviceObject> mDevice;
    QList<Row> mRows;
};

} // namespace Zuv::Dad
