#pragma once

#include <QSortFilterProxyModel>

namespace Tebil {
class AbstractDeviceOverviewModel;
} // namespace Tebil

namespace Zuv::Man {

/*!
 * The device table's proxy: sorts, and hides the rows of devices that are
 * not wholly online unless offline devices are to be shown.
 */
class DeviceSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DeviceSortFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    bool showOffline() const { return mShowOffline; }
    //! Refilters at once.
    void setShowOffline(bool show);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Tebil::AbstractDeviceOverviewModel *mSource = nullptr;
    bool mShowOffline = true;
};

} // namespace Zuv::Man
