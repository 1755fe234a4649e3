#include "tebik/binpreset/infolists/xoverpresetrefs.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebik/preset/tree/treeitem.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace Tebil {

namespace {

const QString refTag = QStringLiteral("speaker-preset-ref");
const QString productLineIdTag = QStringLiteral("product-line-id");
const QString componentIdTag = QStringLiteral("speaker-component-id");
const QString presetIdTag = QStringLiteral("preset-id");

const Tebik::TreeItem &refOfChannel(const Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    return *preset.item(channel)->child(refTag);
}

} // namespace

Tebik::XoverPresetId speakerPresetRefKey(const Tebik::TreeItem &ref)
{
    return Tebik::XoverPresetId{ref.childValue(presetIdTag).toString(), ref.childValue(componentIdTag).toString(),
                                ref.childValue(productLineIdTag).toString()};
}

void writeSpeakerPresetRef(Tebik::DPreset &preset, const Tebik::TIAddr &refAddress, const Tebik::XoverPresetId &id)
{
    preset.setValue(refAddress.child(productLineIdTag), id.productLineId);
    preset.setValue(refAddress.child(componentIdTag), id.speakerComponentId);
    preset.setValue(refAddress.child(presetIdTag), id.presetId);
}

QList<Tebik::XoverPresetId> speakerPresetRefs(const Tebik::DPreset &preset)
{
    QList<Tebik::XoverPresetId> refs;
    const QList<QList<int>> perInput = routedOutputsPerInput(&preset);
    for (int i = 0; i < perInput.size(); ++i) {
        if (!perInput.at(i).isEmpty())
            refs.append(speakerPresetRefKey(refOfChannel(preset, Tebik::deviceInputAddr(i))));
    }
    return refs;
}

Tebik::XoverPresetInfoProvider::Info xoverPresetInfoOfChannel(const Tebik::DPreset &preset,
                                                               const Tebik::TIAddr &channel,
                                                               const Tebik::XoverPresetInfoProvider &provider)
{
    return xoverPresetInfoOfRef(refOfChannel(preset, channel), provider);
}

Tebik::XoverPresetInfoProvider::Info xoverPresetInfoOfRef(const Tebik::TreeItem &ref,
                                                           const Tebik::XoverPresetInfoProvider &provider)
{
    return provider.presetInfo(speakerPresetRefKey(ref));
}

std::optional<ChannelXoverSummary> channelXoverSummary(const Tebik::DPreset &preset, const Tebik::TIAddr &channel,
                                                        const XoverPresetEntryProvider &model)
{
    const Tebik::XoverPresetId id = speakerPresetRefKey(refOfChannel(preset, channel));
    const std::optional<XoverPresetEntryProvider::PresetEntry> entry = model.presetEntry(id, 0);
    if (!entry)
        return std::nullopt;
    const Tebik::XoverPresetInfoProvider::Info info = model.presetInfo(id);
    return ChannelXoverSummary{entry->name, entry->row, splitAtLastDot(id.productLineId).first, info.brandName};
}

bool copyChannelSpeakerPreset(const Tebik::DPreset &source, const Tebik::TIAddr &sourceChannel,
                              Tebik::DPreset &target, const Tebik::TIAddr &targetChannel,
                              const Tebik::XoverPresetInfoProvider &provider)
{
    const Tebik::TreeItem *sourceItem = source.item(sourceChannel);
    const Tebik::XoverPresetInfoProvider::Info info = xoverPresetInfoOfRef(*sourceItem->child(refTag), provider);
    Tebik::copyChildren(source, sourceChannel, target, targetChannel, refTag);
    return assignOutputsForXover(target, targetChannel, info, false);
}

QList<XoverPresetDuplicate> duplicateXoverPresets(const Tebik::XoverPresetInfoListView &first,
                                                  const Tebik::XoverPresetInfoListView &second)
{
    QList<XoverPresetDuplicate> result;
    Tebik::XoverPresetInfoListView::Key key;
    for (key.productLine = 0; key.productLine < first.productLineCount(); ++key.productLine) {
        key.component = 0;
        key.preset = 0;
        const int components = first.componentCount(key);
        for (key.component = 0; key.component < components; ++key.component) {
            key.preset = 0;
            const int presets = first.presetCount(key);
            for (key.preset = 0; key.preset < presets; ++key.preset) {
                const Tebik::XoverPresetInfoListView::Key other = second.findKey(first.infoAt(key).idTexts());
                if (other.isValid())
                    result.append(XoverPresetDuplicate{key, other});
            }
        }
    }
    return result;
}

QList<XoverPresetDuplicateAge> duplicateXoverPresetAges(const QList<XoverPresetDuplicate> &duplicates,
                                                        const Tebik::XoverPresetInfoListView &first,
                                                        const Tebik::XoverPresetInfoListView &second)
{
    QList<XoverPresetDuplicateAge> result;
    for (const XoverPresetDuplicate &d : duplicates) {
        const Tebik::XoverPresetInfoProvider::Info a = first.infoAt(d.first);
        const Tebik::XoverPresetInfoProvider::Info b = second.infoAt(d.second);
        std::optional<int> age;
        if (a.exportStamp && b.exportStamp)
            age = a.exportStamp->compareAge(*b.exportStamp);
        result.append(XoverPresetDuplicateAge{d.first, d.second, age});
    }
    return result;
}

QList<Tebik::XoverPresetInfoListView::Key> duplicateEntryKeys(const QList<XoverPresetDuplicateAge> &duplicates)
{
    QList<Tebik::XoverPresetInfoListView::Key> keys;
    keys.reserve(duplicates.size());
    for (const XoverPresetDuplicateAge &duplicate : duplicates)
        keys.append(duplicate.first);
    return keys;
}

QString displayNameWithDetail(const Tebik::XoverPresetInfoProvider::Info &info)
{
    return info.speakerComponentName + QStringLiteral(" (") + info.presetDisplayName + QLatin1Char(')');
}

QString xoverPresetInfoHtml(const Tebik::XoverPresetInfoProvider::Info &info)
{
    // The names come from libraries and devices: escaped, they stay text.
    return QStringLiteral("%1<br/><b>%2</b><br/><i>%3</i>")
        .arg(info.productLineName.toHtmlEscaped(), info.speakerComponentName.toHtmlEscaped(),
             info.presetDisplayName.toHtmlEscaped());
}

QString nominalBandText(const Tebik::TreeItem *item)
{
    if (!item)
        return QStringLiteral("?");
    const QString band = QStringLiteral("nominal-band");
    return QStringLiteral("%1 - %2")
        .arg(frequencyText(item->childValue(band, 0).toInt()), frequencyText(item->childValue(band, 1).toInt()));
}

QString frequencyText(int hz)
{
    if (hz > 999)
        return QString::number(hz / 1000.0, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" kHz");
    return QString::number(hz) + QStringLiteral(" Hz");
}

QString speakerChannelCategoryName(int category)
{
    static const char *const names[] = {"undefined", "INFRA", "SUB", "LF", "LMF", "MF",
                                        "MHF",       "HF",    "FR",  "SIDE", "REAR", "MON"};
    if (category >= 0 && category < int(std::size(names)))
        return QString::fromLatin1(names[category]);
    return QStringLiteral("category 0x") + QString::number(category, 16);
}

int checkSystemId(const QString &text, int kind, const QString &prefix)
{
    constexpr int acceptable = 0;
    constexpr int incomplete = 1;
    constexpr int invalid = 2;
    if (text.size() >= 16)
        return invalid;
    const bool hasDot = text.contains(QLatin1Char('.'));
    if (kind == SpeakerComponentIdKind && hasDot)
        return invalid;
    switch (Tebik::checkDottedName(text, prefix)) {
    case 0:
        break;
    case 2:
    case 5:
        return incomplete;
    case 6:
        return (kind == FreeIdKind || kind == SpeakerComponentIdKind) ? acceptable : invalid;
    default:
        return invalid;
    }
    if (kind == ProductLineIdKind)
        return hasDot ? acceptable : incomplete;
    if (kind == PresetIdKind) {
        static const QRegularExpression version(QStringLiteral("^v[0-9]{1,2}$"));
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() > 2)
            return invalid;
        if (parts.size() == 2) {
            if (parts.at(1) == QLatin1String("v"))
                return incomplete;
            return version.match(parts.at(1)).hasMatch() ? acceptable : invalid;
        }
    }
    return acceptable;
}

QString freePresetId(const QString &id, const QStringList &taken)
{
    // checkSystemId takes a name part of at most 9 characters.
    constexpr int nameLimit = 9;
    const int dot = id.indexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? id : id.left(dot);
    const QString version = dot < 0 ? QString() : id.mid(dot);
    for (int n = 2;; ++n) {
        const QString number = QLatin1Char('_') + QString::number(n);
        const QString candidate = name.left(nameLimit - number.size()) + number + version;
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace Tebil
