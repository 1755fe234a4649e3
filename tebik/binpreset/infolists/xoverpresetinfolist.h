#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetexportstamp.h"
#include "tebik/binpreset/infolists/xoverpresetinfolistview.h"
#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/config/xoverpresetid.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QSet>
#include <QString>

#include <variant>

namespace Tebik {

/*!
 * The crossover presets a device holds, as product lines, their speaker
 * components and the presets of each component. Read from the device's
 * crossover preset info block, or built entry by entry.
 */
class XoverPresetInfoList : public XoverPresetInfoProvider, public XoverPresetInfoListView
{
public:
    using IdTexts = XoverPresetId;
    using Info = XoverPresetInfoProvider::Info;
    using Key = XoverPresetInfoListView::Key;
    using Location = std::variant<PresetInfoList::Index, qint32>;

    //! The export stamp, with the content id of exported bytes.
    struct ExportStamp : XoverPresetExportStamp
    {
        //! First 6 bytes of the SHA-256 digest, big-endian, modulo 36^8.
        static quint64 idOf(const QByteArray &bytes);
    };

    struct Entry
    {
        QString presetId;
        Info info;
    };
    struct Component
    {
        QString id;
        QList<Entry> entries;
    };
    struct ProductLine
    {
        QString id;
        QList<Component> components;
    };

    //! Size of one record in the device block, before its channel words.
    static constexpr int recordSize = 152;

    XoverPresetInfoList() = default;
    /*!
     * Parses a device block; brandMap maps brand keys to brand names.
     * Throws PresetListParseFailed or TreeImportFailure for a malformed block.
     */
    XoverPresetInfoList(const QByteArray &block, const QMap<QString, QString> &brandMap);

    //! Adds a preset; DuplicateInfoException when its component already has that preset id.
    void addInfo(const Info &info);

    Info presetInfo(const XoverPresetId &id) const override;
    //! The entry for the ids, or an empty Info.
    const Info &infoFor(const IdTexts &ids) const;
    Info infoAt(const Key &key) const override;
    const Info &infoRefAt(const Key &key) const;
    Key findKey(const XoverPresetId &id) const override;

    int productLineCount() const override { return mProductLines.size(); }
    int componentCount(const Key &key) const override;
    int presetCount(const Key &key) const override;
    int totalPresetCount() const;

    QString productLineIdAt(const Key &key) const;
    QString componentIdAt(const Key &key) const;
    QString presetIdAt(const Key &key) const;

    QList<Key> keysOfComponent(const QString &productLineId, const QString &componentId) const;
    QList<Key> keysOfProductLine(const QString &productLineId) const;

    QString brandOf(const QString &productLineId) const;
    QString productLineNameOf(const QString &productLineId) const;
    QString componentNameOf(const QString &productLineId, const QString &componentId) const;

    bool contains(const IdTexts &ids) const { return mIndexMap.contains(ids); }
    //! Every location met for the ids, in order of arrival, rejected duplicates included.
    QList<Location> locationsOf(const IdTexts &ids) const;
    //! Device positions taken by the entries.
    QSet<PresetInfoList::Index> occupiedIndices() const;

    QString toString() const;

    const QList<ProductLine> &productLines() const { return mProductLines; }

private:
    int productLineIndex(const QString &id) const;
    static int componentIndex(const ProductLine &line, const QString &id);

    QList<ProductLine> mProductLines;
    QMultiMap<IdTexts, Location> mIndexMap;
};

} // namespace Tebik
