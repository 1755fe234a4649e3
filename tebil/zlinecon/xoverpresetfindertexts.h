#pragma once

#include "tebik/binpreset/infolists/xoverpresetexportstamp.h"

#include <QList>
#include <QModelIndexList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tebik {
class DPreset;
}

/*!
 * What the crossover preset finder writes into its detail column, worked
 * out from the rows of its (sorted) crossover preset list and from preset
 * trees, without any widget.
 */
namespace ZlineCon {

//! The name of a sample-rate enumerator: 1 "48 kHz" ... 5 "192 kHz", else "Unsupported (n)".
QString sampleRateName(int code);
//! The way names of the category numbers, in order.
QStringList categoryNames(const QList<int> &categories);

/*!
 * The nominal latency of a crossover preset tree in milliseconds: the first
 * output's "fir-latency" in samples over the tree's sample rate. Absent
 * without a tree or without that item.
 */
std::optional<double> nominalLatencyMs(const Tebik::DPreset *tree);

/*!
 * The rich-text body of a preset row: bandwidth and latency (only for a tree
 * that holds "/device/speaker-meta" and the first output's "fir-latency"),
 * the sample rate, the ways as an ordered list and the description, escaped.
 */
QString presetDetailsBody(const Tebik::DPreset *tree, int sampleRateCode, const QList<int> &categories);

//! The heading for several selected rows of tree level \a level: n rows with m presets beneath.
QString severalRowsHeading(int level, int n, int m);

//! "Content Hash:\t<hex>\nExport Time:\t<UTC time> UTC".
QString presetHashText(const Tebik::XoverPresetExportStamp &stamp);
//! The hash message for the device's and the library's stamp, either of which may be missing.
QString presetHashMessage(const std::optional<Tebik::XoverPresetExportStamp> &onDevice,
                          const std::optional<Tebik::XoverPresetExportStamp> &inLibrary);

//! The preset rows beneath a row of a crossover preset list (a preset row gives itself).
QModelIndexList collectPresetRows(const QModelIndex &index);

//! The status rows of the device finder: icon names and texts.
struct PresetInstallStatus
{
    QString deviceIcon;
    QString deviceText;
    QString libraryIcon;
    QString libraryText;
};

/*!
 * Whether the presets of the rows are installed on the device and found in
 * the local library; for one preset row also how the two versions compare.
 * Absent when the rows hold no preset.
 */
std::optional<PresetInstallStatus> presetInstallStatus(const QModelIndexList &indexes);

} // namespace ZlineCon
