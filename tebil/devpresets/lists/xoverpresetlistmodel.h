#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace Tebil {

class AbstractDddPresetDb;

/*!
 * Crossover presets as a tree of product lines, their speakers and the
 * speakers' presets, merged from an own list (a device's installed presets
 * or a definition database) and any number of library lists keyed by id.
 * Presets of equal ids are one row; each row remembers every list it occurs
 * in, and the first of them supplies its texts.
 *
 * Speaker rows report no children on purpose, so tree views stop at the
 * speakers; their preset rows are reachable through index() all the same.
 * Internal ids pack twelve bits per level, so at most 4095 product lines and
 * 4095 speakers per product line get indexes.
 */
class XoverPresetListModel : public QAbstractItemModel, public Tebik::XoverPresetInfoProvider
{
    Q_OBJECT
    Q_INTERFACES(Tebik::XoverPresetInfoProvider)

public:
    using Key = Tebik::XoverPresetInfoList::Key;
    using Ids = Tebik::XoverPresetId;

    enum Role {
        ProductLineIdRole = Qt::UserRole,
        SpeakerIdRole,
        PresetIdRole,
        ChannelCategoriesRole,
        FirstLineRole,
        SecondLineRole,
        InOwnListRole,
        InLibraryRole,
        SampleRateRole,
        AgeComparisonRole,
    };

    //! A list a row occurs in (no id: the own list) and the row's key there.
    struct Source
    {
        std::optional<QString> libraryId;
        Key key;

        bool operator==(const Source &o) const { return libraryId == o.libraryId && key == o.key; }
    };

    //! A looked-up preset and the library that holds it (no id: the own list).
    struct LocatedInfo
    {
        std::optional<QString> libraryId;
        Info info;
    };

    //! A library preset's place in the database: library id and row.
    struct PresetEntry
    {
        QString libraryId;
        int row = -1;
    };

    explicit XoverPresetListModel(QObject *parent = nullptr);
    ~XoverPresetListModel() override;

    //! Replaces the own list and rebuilds the rows in one reset.
    void setOwnPresetInfos(Tebik::XoverPresetInfoList list);
    //! Replaces the library lists and rebuilds the rows in one reset.
    void setPresetInfos(QMap<QString, Tebik::XoverPresetInfoList> lists);
    //! The database the presets' rows refer to; makes rows draggable. No reset.
    void setPresetDb(std::shared_ptr<AbstractDddPresetDb> database);
    const std::shared_ptr<AbstractDddPresetDb> &presetDb() const { return mDatabase; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    //! Null without a database or when a preset has no row in it.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Info presetInfo(const Ids &ids) const override;
    //! The preferred side when it holds the preset, else the other side, found or not.
    LocatedInfo findPresetInfo(const Ids &ids, bool libraryFirst) const;
    LocatedInfo findInOwnList(const Ids &ids) const;
    //! The first library, by ascending id, that holds the preset.
    LocatedInfo findInLibraries(const Ids &ids) const;
    std::optional<Info> libraryPresetInfo(const Ids &ids) const;
    //! Present when the preset was found in a library and has a database row there.
    std::optional<PresetEntry> presetEntry(const Ids &ids, bool libraryFirst) const;
    //! Device position of the own list's preset.
    std::optional<Tebik::PresetInfoList::Index> presetDeviceIndex(const Ids &ids) const;
    //! Device position of the first own preset of "<product line>.<speaker>".
    std::optional<Tebik::PresetInfoList::Index> speakerDeviceIndex(const QString &pathText) const;
    std::optional<Tebik::PresetInfoList::Index> productLineDeviceIndex(const QString &productLineId) const;
    //! The deepest row that matches the ids; invalid when none does.
    QModelIndex indexOfPreset(const Ids &ids) const;
    //! The infos behind the indexes in order; a product line or speaker gives all its presets.
    QList<Info> presetInfosOf(const QModelIndexList &indexes) const;

    //! (preset, speaker, product line) rows of the index, -1 below its level.
    Key nodeKeyOf(const QModelIndex &index) const;
    QList<Source> sourcesOf(const Key &key) const { return mSources.value(key); }
    //! The first source of the row with the key; the own list at (-1, -1, -1) when there is none.
    Source firstSource(const Key &key) const;

private:
    void rebuild();
    const Tebik::XoverPresetInfoList &listOf(const Source &source) const;
    int speakerCount(int line) const;
    int presetCount(int line, int speaker) const;
    std::optional<Key> nodeOfSource(const Source &source) const;
    QModelIndex indexOfKey(const Key &key) const;
    QVariant ageComparison(const QModelIndex &index) const;

    Tebik::XoverPresetInfoList mOwnList;
    QMap<QString, Tebik::XoverPresetInfoList> mLibraryLists;
    QHash<Key, QList<Source>> mSources;
    int mLineCount = 0;
    QList<int> mSpeakerCounts;
    QList<QList<int>> mPresetCounts;
    std::shared_ptr<AbstractDddPresetDb> mDatabase;
};

//! 0 product line, 1 speaker, 2 preset, 3 an invalid index or one without a model.
int treeLevelOf(const QModelIndex &index);
//! "<product line id>.<speaker id>" of a row below a product line; empty otherwise.
QString indexPathText(const QModelIndex &index);
Tebik::XoverPresetId xoverPresetKeyOf(const QModelIndex &index);
QString modelUserRole1String(const QModelIndex &index);
QList<int> channelCategoriesOf(const QModelIndex &index);
int sampleRateCodeOf(const QModelIndex &index);
//! Rows without children count one; other rows count their child rows' leaves.
int countLeafRows(const QModelIndexList &indexes);
//! The infos behind the indexes of a crossover preset list model; empty for any other model.
QList<Tebik::XoverPresetInfoProvider::Info> xoverPresetInfosOf(const QAbstractItemModel *model,
                                                               const QModelIndexList &indexes);

} // namespace Tebil
