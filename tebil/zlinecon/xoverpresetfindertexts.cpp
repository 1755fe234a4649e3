/*
 * Turns preset trees, export stamps and model rows into display texts and icon names. Tree-based
 * texts read items by fixed address and leave out what the tree lacks. The install status first
 * flattens the selection to preset rows, then reads their flags through model roles, so it works
 * for product lines, speakers and presets alike. Nothing is kept between calls except two constant
 * addresses.
 */
#include "tebil/zlinecon/xoverpresetfindertexts.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/htmllist.h"

#include <QCoreApplication>

namespace ZlineCon {

namespace {

// Qt looks the strings up under this context; under another name the lookup finds no entry and the
// source text is shown.
const char *const finderContext = "ZlineCon::XoverPresetFinder";

// A count of 0 or more replaces %n and picks the plural form; the default -1 is for texts without
// a count.
QString finderTr(const char *text, int n = -1)
{
    return QCoreApplication::translate(finderContext, text, nullptr, n);
}

const Tebik::TIAddr &speakerMetaAddress()
{
    static const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("speaker-meta")};
    return address;
}

const Tebik::TIAddr &firLatencyAddress()
{
    static const Tebik::TIAddr address =
        Tebik::TIAddr{QStringLiteral("device")}.child(QStringLiteral("output"), 0).child(QStringLiteral("fir-latency"));
    return address;
}

//! Icon name for k of n: all, some, none.
QString shareIcon(int k, int n)
{
    // Equality is tested first: 3 of 3 gives check, 1 of 3 circle, 0 of 3 ban. With n = 0 the
    // result would be check, so presetInstallStatus returns before asking.
    if (k == n)
        return QStringLiteral("check");
    return k > 0 ? QStringLiteral("circle") : QStringLiteral("ban");
}

} // namespace

QString sampleRateName(int code)
{
    return Tebik::Samplerate_::name(code);
}

QStringList categoryNames(const QList<int> &categories)
{
    QStringList names;
    for (int category : categories)
        names << Tebil::speakerChannelCategoryName(category);
    return names;
}

std::optional<double> nominalLatencyMs(const Tebik::DPreset *tree)
{
    if (!tree || !tree->findItem(firLatencyAddress()))
        return std::nullopt;
    return tree->value(firLatencyAddress()).toDouble() / Tebik::sampleRateOf(tree) * 1000.0;
}

QString presetDetailsBody(const Tebik::DPreset *tree, int sampleRateCode, const QList<int> &categories)
{
    // A tree without the speaker's metadata or the latency item is shown as an
    // unavailable one rather than half described.
    const Tebik::TreeItem *meta = tree ? tree->findItem(speakerMetaAddress()) : nullptr;
    const std::optional<double> latency = nominalLatencyMs(tree);
    QString body;
    QString description;
    if (meta && latency) {
        body += finderTr("<b>Nominal Bandwidth: %1</b><br/>").arg(Tebil::nominalBandText(meta));
        // arg() fills the lowest-numbered marker present, so the lone %2 takes this first
        // argument.
        body += finderTr("<b>Nominal Latency: %2 ms</b><br/>").arg(QString::number(*latency, 'f', 1));
        description = meta->childValue(QStringLiteral("description")).toString();
    }
    body += finderTr("<b>Samplerate: %1</b><br/>").arg(sampleRateName(sampleRateCode));
    body += QStringLiteral("<br/>");
    body += finderTr("<b>%n way(s):</b>", int(categories.size()));
    QStringList ways = categoryNames(categories);
    // Names are escaped before the list markup goes around them; escaping the finished list would
    // turn its own tags into text.
    for (QString &way : ways)
        way = way.toHtmlEscaped();
    body += Tebik::htmlOrderedList(ways);
    body += QStringLiteral("<p>") + description.toHtmlEscaped() + QStringLiteral("</p>");
    return body;
}

// One translation call takes one count, so n and m are translated separately and joined. At level
// 2 the rows are the presets themselves and n is unused; any other level gives an empty heading.
QString severalRowsHeading(int level, int n, int m)
{
    switch (level) {
    case 0:
        return finderTr("%n product line(s) selected\n", n) + finderTr("(containing %n preset(s))", m);
    case 1:
        return finderTr("%n speaker(s) selected\n", n) + finderTr("(containing %n preset(s))", m);
    case 2:
        return finderTr("%n preset(s) selected", m);
    default:
        return QString();
    }
}

// The hash is upper-case hex without leading zeros, 48879 becoming BEEF. The time is converted
// before formatting because the text names UTC.
QString presetHashText(const Tebik::XoverPresetExportStamp &stamp)
{
    return finderTr("Content Hash:\t%1\nExport Time:\t%2 UTC")
        .arg(QString::number(stamp.id, 16).toUpper(),
             stamp.time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

QString presetHashMessage(const std::optional<Tebik::XoverPresetExportStamp> &onDevice,
                          const std::optional<Tebik::XoverPresetExportStamp> &inLibrary)
{
    if (onDevice && inLibrary)
        return finderTr("On Device:\n%1\n\nIn Library:\n%2").arg(presetHashText(*onDevice), presetHashText(*inLibrary));
    if (onDevice)
        return presetHashText(*onDevice);
    if (inLibrary)
        return presetHashText(*inLibrary);
    return finderTr("Hash information is not available for this preset.");
}

// Recurses from a product line through its speakers, keeping model order; a speaker adds its
// children directly. A level outside 0 to 2 yields an empty list.
QModelIndexList collectPresetRows(const QModelIndex &index)
{
    QModelIndexList rows;
    const QAbstractItemModel *model = index.model();
    switch (Tebil::treeLevelOf(index)) {
    case 0:
        for (int s = 0; s < model->rowCount(index); ++s)
            rows += collectPresetRows(model->index(s, 0, index));
        break;
    case 1:
        for (int p = 0; p < model->rowCount(index); ++p)
            rows << model->index(p, 0, index);
        break;
    case 2:
        rows << index;
        break;
    default:
        break;
    }
    return rows;
}

std::optional<PresetInstallStatus> presetInstallStatus(const QModelIndexList &indexes)
{
    using Role = Tebil::XoverPresetListModel::Role;
    PresetInstallStatus status;
    // Only a lone preset row is described in words; a lone speaker holding one preset takes the
    // counting path and reads "1 of 1".
    if (indexes.size() == 1 && Tebil::treeLevelOf(indexes.first()) == 2) {
        const QModelIndex &row = indexes.first();
        const bool installed = row.data(Role::InOwnListRole).toBool();
        const bool found = row.data(Role::InLibraryRole).toBool();
        status.deviceText = installed ? finderTr("installed on device") : finderTr("not installed on device");
        const QVariant age = row.data(Role::AgeComparisonRole);
        if (installed && found && age.isValid()) {
            // The role's value indexes this table, so their orders must agree: 2 gives "installed
            // on device, newer version available". A value outside 0 to 2 adds nothing.
            static const char *const words[] = {"up to date", "device has newer version", "newer version available"};
            const int value = age.toInt();
            if (value >= 0 && value < 3)
                status.deviceText += QStringLiteral(", ") + finderTr(words[value]);
        }
        status.deviceIcon = installed ? QStringLiteral("check") : QStringLiteral("ban");
        status.libraryIcon = found ? QStringLiteral("check") : QStringLiteral("ban");
        status.libraryText = found ? finderTr("found in local library") : finderTr("not found in local library");
        return status;
    }
    QModelIndexList rows;
    // Duplicates stay in, so a preset reached through two of the indexes counts twice.
    for (const QModelIndex &index : indexes)
        rows += collectPresetRows(index);
    const int total = int(rows.size());
    if (total == 0)
        return std::nullopt;
    int installed = 0;
    int found = 0;
    for (const QModelIndex &row : rows) {
        installed += row.data(Role::InOwnListRole).toBool() ? 1 : 0;
        found += row.data(Role::InLibraryRole).toBool() ? 1 : 0;
    }
    status.deviceIcon = shareIcon(installed, total);
    status.deviceText = finderTr("%1 of %2 preset(s) installed on device").arg(installed).arg(total);
    status.libraryIcon = shareIcon(found, total);
    status.libraryText = finderTr("%1 of %2 preset(s) found in local library").arg(found).arg(total);
    return status;
}

} // namespace ZlineCon
