/*
 * Parses a device's crossover preset block into a tree of product lines, speaker components and
 * presets, and answers lookups on it. The constructor decodes one record at a time and passes it
 * to addInfo(), which creates the missing levels and rejects a preset id its component already
 * has. Lookups by id search each level in turn and yield a Key of three positions, which the
 * accessors then use directly. Keys are plain positions, so they belong to the list as it was when
 * they were made. A separate multi-map records the locations by id, including those of rejected
 * duplicates.
 */
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include "tebik/binpreset/binaryreader.h"

#include <QCryptographicHash>
#include <QDebug>

#include <algorithm>

namespace Tebik {

namespace {

const XoverPresetInfoList::Info &emptyInfo()
{
    static const XoverPresetInfoList::Info empty;
    return empty;
}

} // namespace

quint64 XoverPresetInfoList::ExportStamp::idOf(const QByteArray &bytes)
{
    // The id depends on the bytes alone, so equal content gives equal ids, which is what
    // compareAge() relies on to recognise the same content.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    quint64 value = 0;
    // The first six digest bytes are joined with the first one highest, giving a 48-bit number:
    // bytes 01 02 would start it as 0x0102.
    for (int i = 0; i < 6; ++i)
        value = (value << 8) | quint8(digest.at(i));
    // The divisor is 36 to the power of 8, so the result always fits the eight base-36 digits of a
    // stamp.
    return value % 2821109907456ULL;
}

XoverPresetInfoList::XoverPresetInfoList(const QByteArray &block, const QMap<QString, QString> &brandMap)
{
    // Walked by offset: removing each record from the front would make a long
    // list quadratic to read.
    const char *const data = block.constData();
    const int size = block.size();
    int pos = 0;
    // Leftover bytes too few for a record head are ignored, while a head that claims more channels
    // than the block holds makes the whole construction fail.
    while (size - pos >= recordSize) {
        const char *r = data + pos;
        pos += recordSize;
        const int channels = quint8(r[2]);
        // The channel count comes from one byte, so the product is at most 1020 and cannot
        // overflow. The check has to come before the channel bytes are read further down.
        if (size - pos < 4 * channels)
            throw PresetListParseFailed(QStringLiteral("%1 channels claimed, %2 bytes left").arg(channels).arg(size - pos));

        Info info;
        info.productLineId = fixedText(r + 8, 16, true);
        info.productLineName = fixedText(r + 24, 24, true);
        info.speakerComponentId = fixedText(r + 48, 16, true);
        info.speakerComponentName = fixedText(r + 64, 24, true);
        info.presetId = fixedText(r + 88, 16, true);
        info.presetDisplayName = fixedText(r + 104, 24, true);
        const QString storedName = fixedText(r + 128, 24, true);
        // The stored name is kept only as a stamp; a name that is not in stamp form leaves
        // exportStamp empty.
        info.exportStamp = XoverPresetExportStamp::parse(storedName);
        info.sampleRate = quint8(r[3]);
        // The bank comes first in the record, the position second; the up flag is never set for
        // presets read here.
        info.location = PresetInfoList::Index(quint8(r[1]), false, quint8(r[0]));
        if (!brandMap.isEmpty()) {
            // The brand is looked up by the part before the last dot: "a.b.c" searches for "a.b",
            // and an id without a dot is used whole. An unknown key leaves the brand name as it
            // was.
            const int dot = info.productLineId.lastIndexOf(QLatin1Char('.'));
            const QString key = dot < 0 ? info.productLineId : info.productLineId.left(dot);
            const auto brand = brandMap.constFind(key);
            if (brand != brandMap.constEnd())
                info.brandName = brand.value();
        }
        // Only the first of the four bytes of each channel is used, as its category.
        for (int i = 0; i < channels; ++i)
            info.channelCategories.append(quint8(data[pos + 4 * i]));
        pos += 4 * channels;

        // A repeated preset is logged and skipped, and reading goes on with the next record, as
        // pos has already moved past this one.
        try {
            addInfo(info);
        } catch (const DuplicateInfoException &e) {
            qWarning() << "Ignoring duplicate meta:" << e.first() << e.second();
        }
    }
}

void XoverPresetInfoList::addInfo(const Info &info)
{
    // Done before the duplicate check, so the location of a preset rejected below can still be
    // found through locationsOf().
    mIndexMap.insert(info.idTexts(), info.location);

    int line = productLineIndex(info.productLineId);
    if (line < 0) {
        mProductLines.append(ProductLine{info.productLineId, {}});
        line = mProductLines.size() - 1;
    }
    ProductLine &productLine = mProductLines[line];
    int component = componentIndex(productLine, info.speakerComponentId);
    if (component < 0) {
        productLine.components.append(Component{info.speakerComponentId, {}});
        component = productLine.components.size() - 1;
    }
    Component &comp = productLine.components[component];
    // A component created just above has no entries and cannot throw here. Every stored product
    // line therefore has a component and every component an entry, which the name lookups with
    // at(0) depend on.
    for (const Entry &entry : qAsConst(comp.entries)) {
        if (entry.presetId == info.presetId)
            throw DuplicateInfoException(info.productLineId + QLatin1Char('.') + info.speakerComponentId,
                                         info.presetId);
    }
    comp.entries.append(Entry{info.presetId, info});
}

XoverPresetInfoList::Info XoverPresetInfoList::presetInfo(const XoverPresetId &id) const
{
    return infoFor(id);
}

const XoverPresetInfoList::Info &XoverPresetInfoList::infoFor(const IdTexts &ids) const
{
    const Key key = findKey(ids);
    // The reference points into this list or to the shared empty Info; one into the list must not
    // be used after the list has changed. presetInfo() returns a copy instead.
    return key.isValid() ? infoRefAt(key) : emptyInfo();
}

XoverPresetInfoList::Info XoverPresetInfoList::infoAt(const Key &key) const
{
    return infoRefAt(key);
}

const XoverPresetInfoList::Info &XoverPresetInfoList::infoRefAt(const Key &key) const
{
    // Nothing is checked here: all three positions must exist, so a key from findKey() has to be
    // tested for validity first.
    return mProductLines.at(key.productLine).components.at(key.component).entries.at(key.preset).info;
}

XoverPresetInfoList::Key XoverPresetInfoList::findKey(const XoverPresetId &id) const
{
    Key key;
    // The search stops at the first level without a match and returns the key as filled so far, so
    // a caller can still use the product line or component that was found.
    key.productLine = productLineIndex(id.productLineId);
    if (key.productLine < 0)
        return key;
    const ProductLine &line = mProductLines.at(key.productLine);
    key.component = componentIndex(line, id.speakerComponentId);
    if (key.component < 0)
        return key;
    const QList<Entry> &entries = line.components.at(key.component).entries;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).presetId == id.presetId) {
            key.preset = i;
            break;
        }
    }
    return key;
}

int XoverPresetInfoList::componentCount(const Key &key) const
{
    // Only the product line position of the key is used, so a key that stops at that level will
    // do.
    return mProductLines.at(key.productLine).components.size();
}

int XoverPresetInfoList::presetCount(const Key &key) const
{
    return mProductLines.at(key.productLine).components.at(key.component).entries.size();
}

int XoverPresetInfoList::totalPresetCount() const
{
    int count = 0;
    for (const ProductLine &line : mProductLines) {
        for (const Component &component : line.components)
            count += component.entries.size();
    }
    return count;
}

QString XoverPresetInfoList::productLineIdAt(const Key &key) const
{
    return mProductLines.at(key.productLine).id;
}

QString XoverPresetInfoList::componentIdAt(const Key &key) const
{
    return mProductLines.at(key.productLine).components.at(key.component).id;
}

QString XoverPresetInfoList::presetIdAt(const Key &key) const
{
    return mProductLines.at(key.productLine).components.at(key.component).entries.at(key.preset).presetId;
}

QList<XoverPresetInfoList::Key> XoverPresetInfoList::keysOfComponent(const QString &productLineId,
                                                                     const QString &componentId) const
{
    QList<Key> keys;
    const int line = productLineIndex(productLineId);
    if (line < 0)
        return keys;
    const int component = componentIndex(mProductLines.at(line), componentId);
    if (component < 0)
        return keys;
    const int count = mProductLines.at(line).components.at(component).entries.size();
    // The preset position comes first in a Key and the product line last. An unknown product line
    // or component gives an empty list, not an error.
    for (int i = 0; i < count; ++i)
        keys.append(Key{i, component, line});
    return keys;
}

QList<XoverPresetInfoList::Key> XoverPresetInfoList::keysOfProductLine(const QString &productLineId) const
{
    QList<Key> keys;
    const int line = productLineIndex(productLineId);
    if (line < 0)
        return keys;
    const QList<Component> &components = mProductLines.at(line).components;
    // Keys come out component by component, with the presets of each in the order they were added.
    for (int c = 0; c < components.size(); ++c) {
        for (int i = 0; i < components.at(c).entries.size(); ++i)
            keys.append(Key{i, c, line});
    }
    return keys;
}

QString XoverPresetInfoList::brandOf(const QString &productLineId) const
{
    const int line = productLineIndex(productLineId);
    // The first preset added speaks for the whole product line; later ones with another brand name
    // do not change the answer.
    return line < 0 ? QString() : mProductLines.at(line).components.at(0).entries.at(0).info.brandName;
}

QString XoverPresetInfoList::productLineNameOf(const QString &productLineId) const
{
    const int line = productLineIndex(productLineId);
    return line < 0 ? QString() : mProductLines.at(line).components.at(0).entries.at(0).info.productLineName;
}

QString XoverPresetInfoList::componentNameOf(const QString &productLineId, const QString &componentId) const
{
    const int line = productLineIndex(productLineId);
    if (line < 0)
        return QString();
    const int component = componentIndex(mProductLines.at(line), componentId);
    if (component < 0)
        return QString();
    // Here too the first entry decides, this time the first one of the component.
    return mProductLines.at(line).components.at(component).entries.at(0).info.speakerComponentName;
}

QList<XoverPresetInfoList::Location> XoverPresetInfoList::locationsOf(const IdTexts &ids) const
{
    // The multi-map hands out the newest first.
    QList<Location> locations = mIndexMap.values(ids);
    // Turned round so that callers get the locations in the order in which they were added.
    std::reverse(locations.begin(), locations.end());
    return locations;
}

QSet<PresetInfoList::Index> XoverPresetInfoList::occupiedIndices() const
{
    QSet<PresetInfoList::Index> indices;
    for (const ProductLine &line : mProductLines) {
        for (const Component &component : line.components) {
            for (const Entry &entry : component.entries) {
                // A location that is not a device index gives a null pointer and is left out. Only
                // stored entries are visited, so the position of a rejected duplicate does not
                // appear.
                if (const auto *index = std::get_if<PresetInfoList::Index>(&entry.info.location))
                    indices.insert(*index);
            }
        }
    }
    return indices;
}

QString XoverPresetInfoList::toString() const
{
    return QStringLiteral("XoverPresetInfoList(nPresets=%1,nProductLines=%2)")
        .arg(totalPresetCount())
        .arg(mProductLines.size());
}

int XoverPresetInfoList::productLineIndex(const QString &id) const
{
    // Ids are compared exactly, including case. Since addInfo() searches here before it appends,
    // each id occurs once and the first match is the only one.
    for (int i = 0; i < mProductLines.size(); ++i) {
        if (mProductLines.at(i).id == id)
            return i;
    }
    return -1;
}

int XoverPresetInfoList::componentIndex(const ProductLine &line, const QString &id)
{
    for (int i = 0; i < line.components.size(); ++i) {
        if (line.components.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace Tebik
