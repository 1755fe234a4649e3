#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/config/xoverpresetid.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Tebil {

struct XovPresetLibDescription;

/*!
 * The order in which the crossover preset finder offers sibling rows of the
 * preset tree, and the sample-rate filter that hides rows. Rows the device
 * holds come first, in device order; then the others in the order of the
 * library description; then by their texts (case-sensitive). Product lines of
 * the maker's own manufacturer precede all others, device positions or not.
 *
 * The caller finds the device positions (of the first preset below a product
 * line or component, or of the preset itself); an empty position means the
 * device does not hold it.
 */
class XoverPresetSorting
{
public:
    using DevicePosition = std::optional<Tebik::PresetInfoList::Index>;
    using Info = Tebik::XoverPresetInfoProvider::Info;

    //! Without description, rows the device does not hold sort by text alone.
    explicit XoverPresetSorting(std::shared_ptr<const XovPresetLibDescription> description);

    const std::shared_ptr<const XovPresetLibDescription> &description() const { return mDescription; }

    //! Product lines by key ("manufacturer.line").
    bool productLineLess(const QString &left, const DevicePosition &leftPosition, const QString &right,
                         const DevicePosition &rightPosition) const;
    //! Components by path ("manufacturer.line.component").
    bool componentLess(const QString &left, const DevicePosition &leftPosition, const QString &right,
                       const DevicePosition &rightPosition) const;
    //! Presets by key; texts compare by product line, then component, then preset id.
    bool presetLess(const Tebik::XoverPresetId &left, const DevicePosition &leftPosition,
                    const Tebik::XoverPresetId &right, const DevicePosition &rightPosition) const;

    //! True when the key's part before its last "." is the maker's own manufacturer id.
    static bool isOwnProductLine(const QString &productLineKey);

    //! Filter 0 keeps everything; any other code keeps a row when one of its presets has that sample rate.
    static bool passesDeviceFilter(const QList<Info> &infos, quint8 deviceFilter);
    //! The infos with the filter's sample rate, in their order; all of them for filter 0.
    static QList<Info> infosPassingDeviceFilter(const QList<Info> &infos, quint8 deviceFilter);

private:
    std::shared_ptr<const XovPresetLibDescription> mDescription;
};

} // namespace Tebil
