/*
 * Compares sibling rows by a chain of criteria in which a later one counts only if the earlier
 * ones leave the pair open. Product lines are first split by manufacturer; after that the three
 * levels share rowLess(), which takes device position, description order and text in turn. The
 * class keeps nothing but the description, and the caller passes in the device positions. The
 * sample-rate filter is independent of this order.
 */
#include "tebil/speakerdefs/presetlibs/xoverpresetsorting.h"

#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Tebil {

namespace {

//! The maker's own manufacturer id in product-line keys.
const QString ownManufacturerId = QStringLiteral("yx");

//! A side without device position sorts after every position.
constexpr Tebik::PresetInfoList::Index lastPosition{255, true, 255};

/*!
 * The criteria shared by all levels: device positions, then the description's
 * order (only with a description), then the texts.
 */
bool rowLess(const XoverPresetSorting::DevicePosition &leftPosition,
             const XoverPresetSorting::DevicePosition &rightPosition, bool hasDescription,
             const std::optional<int> &leftOrder, const std::optional<int> &rightOrder, bool textLess)
{
    // Once the left row has a position, description and text are not consulted, so two rows with
    // equal positions count as equal.
    if (leftPosition)
        return *leftPosition < rightPosition.value_or(lastPosition);
    // Mirrors the case above: if one row is on the device and the other is not, swapping the
    // arguments must swap the answer, or the sort order would contradict itself.
    if (rightPosition)
        return false;
    if (!hasDescription)
        return textLess;
    // A listed row precedes an unlisted one: order 4 against none compares 4 with the largest int
    // and is less. With the sides swapped, the test below returns false.
    if (leftOrder)
        return *leftOrder < rightOrder.value_or(std::numeric_limits<int>::max());
    if (rightOrder)
        return false;
    // Reached with a description when it lists neither row.
    return textLess;
}

} // namespace

XoverPresetSorting::XoverPresetSorting(std::shared_ptr<const XovPresetLibDescription> description)
    : mDescription(std::move(description))
{
}

bool XoverPresetSorting::productLineLess(const QString &left, const DevicePosition &leftPosition,
                                         const QString &right, const DevicePosition &rightPosition) const
{
    // This comes before the device positions, so "yx.a" without a position still precedes "b.c"
    // with one.
    const bool ownLeft = isOwnProductLine(left);
    if (ownLeft != isOwnProductLine(right))
        return ownLeft;
    // The description may be null, so it is asked for an order only when it is there.
    const bool described = bool(mDescription);
    return rowLess(leftPosition, rightPosition, described,
                   described ? mDescription->productLineOrder(left) : std::nullopt,
                   described ? mDescription->productLineOrder(right) : std::nullopt, left < right);
}

bool XoverPresetSorting::componentLess(const QString &left, const DevicePosition &leftPosition,
                                       const QString &right, const DevicePosition &rightPosition) const
{
    // No manufacturer test is needed here, because siblings at this level belong to the same
    // product line.
    const bool described = bool(mDescription);
    return rowLess(leftPosition, rightPosition, described,
                   described ? mDescription->componentOrder(left) : std::nullopt,
                   described ? mDescription->componentOrder(right) : std::nullopt, left < right);
}

bool XoverPresetSorting::presetLess(const Tebik::XoverPresetId &left, const DevicePosition &leftPosition,
                                    const Tebik::XoverPresetId &right, const DevicePosition &rightPosition) const
{
    const bool described = bool(mDescription);
    return rowLess(leftPosition, rightPosition, described,
                   described ? mDescription->presetOrder(left) : std::nullopt,
                   described ? mDescription->presetOrder(right) : std::nullopt, left < right);
}

bool XoverPresetSorting::isOwnProductLine(const QString &productLineKey)
{
    // "yx.a" gives "yx" and is an own line. "yx.a.b" gives "yx.a" and is not, so component paths
    // must not be passed here. A key without a dot is compared whole.
    const int dot = productLineKey.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? productLineKey : productLineKey.left(dot)) == ownManufacturerId;
}

bool XoverPresetSorting::passesDeviceFilter(const QList<Info> &infos, quint8 deviceFilter)
{
    if (deviceFilter == 0)
        return true;
    // For an empty list this is false, so a row without preset infos is hidden by a nonzero
    // filter.
    return std::any_of(infos.cbegin(), infos.cend(),
                       [deviceFilter](const Info &info) { return info.sampleRate == deviceFilter; });
}

QList<XoverPresetSorting::Info> XoverPresetSorting::infosPassingDeviceFilter(const QList<Info> &infos,
                                                                             quint8 deviceFilter)
{
    // Without this return, filter 0 would keep just the infos whose sample rate is 0.
    if (deviceFilter == 0)
        return infos;
    QList<Info> kept;
    for (const Info &info : infos) {
        if (info.sampleRate == deviceFilter)
            kept << info;
    }
    return kept;
}

} // namespace Tebil
