/*
 * Orders and filters the crossover preset tree by handing the decisions to XoverPresetSorting. For
 * a comparison it reads the ids from the two rows, asks the source model for their device
 * positions and picks the rule for their tree level. The device filter is used both for hiding
 * rows and for collecting preset infos, so the two agree. Once the source pointer is null, queries
 * return empty results.
 */
#include "tebil/speakerdefs/presetlibs/xoverpresetlistsortedmodel.h"

#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"

namespace Tebil {

namespace {

//! The product-line key and component id of a row, joined by ".".
QString componentPath(const QModelIndex &index)
{
    return index.data(Qt::UserRole).toString() + QLatin1Char('.') + index.data(Qt::UserRole + 1).toString();
}

} // namespace

// The sorting is built from the member, not from the parameter, which has been moved from by then.
// This relies on mDescription being declared before mSorting.
XoverPresetListSortedModel::XoverPresetListSortedModel(XoverPresetListModel *source,
                                                       std::shared_ptr<XovPresetLibDescription> description,
                                                       QObject *parent)
    : QSortFilterProxyModel(parent)
    , mSource(source)
    , mDescription(std::move(description))
    , mSorting(mDescription)
{
    setSourceModel(source);
    // A proxy keeps the source order until sort() is called; from then on lessThan() decides.
    sort(0, Qt::AscendingOrder);
}

XoverPresetListSortedModel::~XoverPresetListSortedModel() = default;

void XoverPresetListSortedModel::setDeviceFilter(int code)
{
    // The mask can turn a nonzero code into 0: 256 becomes 0 and shows everything, while 300
    // becomes 44.
    mDeviceFilter = quint8(code & 0xff);
    invalidateFilter();
}

bool XoverPresetListSortedModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (mDeviceFilter == 0 || !mSource)
        return true;
    const QModelIndex row = mSource->index(sourceRow, 0, sourceParent);
    // The infos cover the presets below the row as well, so a product line or component stays
    // visible as long as one of its presets passes.
    return XoverPresetSorting::passesDeviceFilter(mSource->presetInfosOf({row}), mDeviceFilter);
}

bool XoverPresetListSortedModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int leftLevel = treeLevelOf(left);
    const int rightLevel = treeLevelOf(right);
    if (leftLevel != rightLevel)
        return leftLevel < rightLevel;
    if (!mSource)
        return false;
    // Levels 0, 1 and 2 are product lines, components and presets. At another level neither row is
    // less, which makes them equal to the sort.
    switch (leftLevel) {
    case 0: {
        const QString leftKey = left.data(Qt::UserRole).toString();
        const QString rightKey = right.data(Qt::UserRole).toString();
        return mSorting.productLineLess(leftKey, mSource->productLineDeviceIndex(leftKey), rightKey,
                                        mSource->productLineDeviceIndex(rightKey));
    }
    case 1: {
        const QString leftPath = componentPath(left);
        const QString rightPath = componentPath(right);
        return mSorting.componentLess(leftPath, mSource->speakerDeviceIndex(leftPath), rightPath,
                                      mSource->speakerDeviceIndex(rightPath));
    }
    case 2: {
        const Tebik::XoverPresetId leftKey = xoverPresetKeyOf(left);
        const Tebik::XoverPresetId rightKey = xoverPresetKeyOf(right);
        return mSorting.presetLess(leftKey, mSource->presetDeviceIndex(leftKey), rightKey,
                                   mSource->presetDeviceIndex(rightKey));
    }
    default:
        return false;
    }
}

QList<XoverPresetListSortedModel::Info> XoverPresetListSortedModel::presetInfosFor(const QModelIndexList &indexes) const
{
    if (!mSource)
        return {};
    QModelIndexList sourceIndexes;
    sourceIndexes.reserve(indexes.size());
    // The source model understands its own indexes alone, so the proxy's have to be mapped first.
    for (const QModelIndex &index : indexes)
        sourceIndexes.append(mapToSource(index));
    // A chosen parent row yields the presets below it, hidden ones included, so the filter is
    // applied again here.
    return XoverPresetSorting::infosPassingDeviceFilter(mSource->presetInfosOf(sourceIndexes), mDeviceFilter);
}

QModelIndex XoverPresetListSortedModel::indexForPreset(const Tebik::XoverPresetId &key) const
{
    // Mapping a row that the filter hides gives an invalid index.
    return mSource ? mapFromSource(mSource->indexOfPreset(key)) : QModelIndex();
}

std::optional<XoverPresetListSortedModel::Info> XoverPresetListSortedModel::presetInfoAt(const QModelIndex &index) const
{
    if (!mSource || !index.isValid())
        return std::nullopt;
    return mSource->libraryPresetInfo(xoverPresetKeyOf(index));
}

} // namespace Tebil
