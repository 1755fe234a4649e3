/*
 * Packs summaries of power-amplifier and crossover presets into fixed-layout byte records, and
 * gathers similar details of a crossover preset into an info struct. A record is a zero-filled
 * header followed by one block per operation mode or per speaker-channel-meta item, appended in
 * tree order. Text goes into fixed-width fields at fixed offsets, so the offsets and the size
 * constants have to change together.
 */
#include "tebik/binpreset/infolists/devicepresetrecords.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QtEndian>

namespace Tebil {

namespace {

const QString speakerMetaTag = QStringLiteral("speaker-meta");

Tebik::TIAddr deviceChild(const QString &tag) { return Tebik::TIAddr{QStringLiteral("device"), tag}; }

// The number the item's description assigns to the current value, which can differ from the value
// itself.
int binaryValueOf(const Tebik::TreeItem *item) { return item->description()->binaryValue(item->value()); }

QString textAt(const Tebik::DPreset &preset, const QString &tag)
{
    return preset.value(deviceChild(tag)).toString();
}

QString speakerMetaText(const Tebik::TreeItem *meta, const char *tag)
{
    return meta->childValue(QString::fromLatin1(tag)).toString();
}

// Writes through a raw pointer, so the caller must keep offset + width within the record.
void writeText(QByteArray &record, int offset, int width, const QString &text, bool forceTerminator = false)
{
    Tebik::writeFixedText(record.data() + offset, width, text, forceTerminator);
}

const Tebik::TIBAList &speakerChannelMetaPattern()
{
    // Parsed on the first call and then reused for later presets; the language makes this
    // initialization thread-safe.
    static const Tebik::TIBAList pattern =
        Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/speaker-channel-meta"));
    return pattern;
}

const Tebik::TIBAList &operationModePattern()
{
    static const Tebik::TIBAList pattern = Tebik::TIBAList::fromString(QStringLiteral("/device/operation-mode[*]"));
    return pattern;
}

} // namespace

// "a.b.c" gives "a.b" and "c". Text without a dot is returned as both halves, so an "amp-id" such
// as "abc" fills both of its header fields.
std::pair<QString, QString> splitAtLastDot(const QString &text)
{
    const int dot = int(text.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return {text, text};
    return {text.left(dot), text.mid(dot + 1)};
}

QByteArray powerAmpPresetHeader(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index)
{
    // Bytes 3 and 20 to 43 are never written and stay zero. The last field ends at byte 83, so the
    // header needs at least 84 bytes.
    QByteArray head(powerAmpPresetHeaderSize, '\0');
    head[0] = char(index.bank);
    head[1] = char(index.position);
    head[2] = char(preset.items(operationModePattern()).size() & 0xFF);
    const auto ampId = splitAtLastDot(textAt(preset, QStringLiteral("amp-id")));
    writeText(head, 4, 16, ampId.first);
    writeText(head, 44, 16, ampId.second);
    writeText(head, 60, 24, textAt(preset, QStringLiteral("name")));
    return head;
}

QByteArray powerAmpPresetRecord(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index)
{
    QByteArray record = powerAmpPresetHeader(preset, index);
    const QList<Tebik::TreeItem *> modes = preset.items(operationModePattern());
    for (const Tebik::TreeItem *mode : modes) {
        QByteArray block(powerAmpModeBlockSize, '\0');
        const QList<Tebik::TreeItem *> outputs = mode->children(QStringLiteral("output"));
        block[0] = char(outputs.size() & 0xFF);
        writeText(block, 4, 16, mode->childValue(QStringLiteral("amp-mode-id")).toString(), true);
        // The block has room for eight tags; more would overrun into the next mode.
        const int n = std::min(int(outputs.size()), powerAmpModeMaxOutputs);
        // Tag k takes bytes 20 + 4k to 23 + 4k; the eighth, k = 7, ends at byte 51.
        for (int k = 0; k < n; ++k)
            writeText(block, 20 + 4 * k, 4, outputs.at(k)->childValue(QStringLiteral("channel-tag")).toString());
        record.append(block);
    }
    return record;
}

QByteArray xoverPresetHeader(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index)
{
    QByteArray head(xoverPresetHeaderSize, '\0');
    const Tebik::TreeItem *device = preset.deviceItem();
    head[0] = char(index.bank);
    head[1] = char(index.position);
    head[2] = char(device->childCount(QStringLiteral("output")) & 0xFF);
    const Tebik::TreeItem *sampleRate = device->findChild(QStringLiteral("samplerate"));
    // The sample rate is optional here and 0 stands for a missing one, whereas
    // xoverPresetInfoFromPreset() uses the item without a check.
    head[3] = char(sampleRate ? binaryValueOf(sampleRate) & 0xFF : 0);
    // The speaker-meta item and its two nominal bands are used unchecked, so the preset must
    // contain them.
    const Tebik::TreeItem *meta = device->child(speakerMetaTag);
    // Stored low byte first whatever the host's byte order.
    qToLittleEndian<quint16>(quint16(binaryValueOf(meta->child(QStringLiteral("nominal-band"), 0))), head.data() + 4);
    qToLittleEndian<quint16>(quint16(binaryValueOf(meta->child(QStringLiteral("nominal-band"), 1))), head.data() + 6);
    // From here the text fields follow each other without gaps, ids 16 bytes wide and names 24, up
    // to byte 151.
    writeText(head, 8, 16, speakerMetaText(meta, "product-line-id"));
    writeText(head, 24, 24, speakerMetaText(meta, "product-line-name"));
    writeText(head, 48, 16, speakerMetaText(meta, "speaker-component-id"));
    writeText(head, 64, 24, speakerMetaText(meta, "speaker-component-name"));
    writeText(head, 88, 16, speakerMetaText(meta, "preset-id"));
    writeText(head, 104, 24, speakerMetaText(meta, "preset-display-name"));
    writeText(head, 128, 24, device->childValue(QStringLiteral("name")).toString());
    return head;
}

QByteArray xoverPresetRecord(const Tebik::DPreset &preset, const Tebik::PresetInfoList::Index &index)
{
    QByteArray record = xoverPresetHeader(preset, index);
    // An output without a speaker-channel-meta item adds no block, while header byte 2 counts
    // outputs; the two agree when each output has exactly one.
    const QList<Tebik::TreeItem *> metas = preset.items(speakerChannelMetaPattern());
    for (const Tebik::TreeItem *meta : metas) {
        QByteArray block(xoverPresetChannelSize, '\0');
        // Only the first byte of the block is used; the rest stays zero.
        block[0] = char(binaryValueOf(meta->child(QStringLiteral("speaker-channel-category"))) & 0xFF);
        record.append(block);
    }
    return record;
}

Tebik::XoverPresetInfoProvider::Info xoverPresetInfoFromPreset(const Tebik::DPreset &preset,
                                                                const XoverPresetLocation &origin,
                                                                const QMap<QString, QString> *brandMap)
{
    Tebik::XoverPresetInfoProvider::Info info;
    const Tebik::TreeItem *device = preset.deviceItem();
    const Tebik::TreeItem *meta = device->child(speakerMetaTag);
    info.productLineName = speakerMetaText(meta, "product-line-name");
    info.speakerComponentName = speakerMetaText(meta, "speaker-component-name");
    info.productLineId = speakerMetaText(meta, "product-line-id");
    info.speakerComponentId = speakerMetaText(meta, "speaker-component-id");
    info.presetId = speakerMetaText(meta, "preset-id");
    info.presetDisplayName = speakerMetaText(meta, "preset-display-name");
    info.exportStamp = Tebik::nameStamp(device->childValue(QStringLiteral("name")).toString());
    info.sampleRate = quint8(binaryValueOf(device->child(QStringLiteral("samplerate"))));
    // The map is optional. Its key is the product line id up to the last dot, so "x.y" looks up
    // "x"; an unknown key gives an empty brand name.
    if (brandMap)
        info.brandName = brandMap->value(splitAtLastDot(info.productLineId).first);
    const QList<Tebik::TreeItem *> metas = preset.items(speakerChannelMetaPattern());
    for (const Tebik::TreeItem *channelMeta : metas) {
        const QString tag = QStringLiteral("speaker-channel-category");
        const int category = channelMeta->childValue(tag).toInt();
        // 11 is the highest category accepted; 12 throws, and the caller then gets no info at all
        // rather than a partial one.
        if (category > 11)
            throw Tebik::TreeItemDataOutOfRange(category, tag);
        info.channelCategories.append(category);
    }
    info.location = origin;
    return info;
}

} // namespace Tebil
