#pragma once

#include "tebil/speakerdefs/presetlibs/xoverpresetsorting.h"

#include <QSortFilterProxyModel>

#include <memory>
#include <optional>

namespace Tebil {

class XoverPresetListModel;
struct XovPresetLibDescription;

/*!
 * The crossover preset tree in finder order: rows the device holds first, in
 * device order, then the others in the order of the library description,
 * then by text; the maker's own product lines before all others. A device
 * filter (a sample-rate code, 0 for none) hides rows none of whose presets
 * has that sample rate.
 */
class XoverPresetListSortedModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using Info = XoverPresetSorting::Info;

    //! Sorts column 0 ascending at once; the source is not owned, the description may be empty.
    XoverPresetListSortedModel(XoverPresetListModel *source, std::shared_ptr<XovPresetLibDescription> description,
                               QObject *parent = nullptr);
    ~XoverPresetListSortedModel() override;

    //! Keeps the low 8 bits as the sample-rate code to show; 0 shows everything.
    void setDeviceFilter(int code);
    quint8 deviceFilter() const { return mDeviceFilter; }

    //! The infos of the presets at or below the rows, within the device filter.
    QList<Info> presetInfosFor(const QModelIndexList &indexes) const;
    //! The deepest row matching the preset's ids; invalid when there is none or it is filtered out.
    QModelIndex indexForPreset(const Tebik::XoverPresetId &key) const;
    //! The library info of the row's preset key; none when no library holds it.
    std::optional<Info> presetInfoAt(const QModelIndex &index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    XoverPresetListModel *mSource;
    std::shared_ptr<XovPresetLibDescription> mDescription;
    quint8 mDeviceFilter = 0;
    XoverPresetSorting mSorting;
};

} // namespace Tebil
