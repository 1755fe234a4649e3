#pragma once

#include "tebik/binpreset/infolists/poweramppresetinfolist.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace Tebil {

class AbstractPaddPresetDb;

/*!
 * The power-amplifier presets of the installed libraries as one tree of
 * product lines and their amplifiers. Rows of equal product line (and
 * amplifier id) merge; each row remembers every list it occurs in, and the
 * first of them supplies its texts.
 *
 * Product-line rows report no children on purpose, so tree views list them
 * flat; their amplifier rows are reachable through index() all the same, and
 * dragging a product line drags all its amplifiers.
 */
class PowerAmpPresetListModel : public QAbstractItemModel, public Tebik::PowerAmpPresetInfoProvider
{
    Q_OBJECT
    Q_INTERFACES(Tebik::PowerAmpPresetInfoProvider)

public:
    //! Group and entry; entry -1 stands for the group itself.
    using Position = Tebik::PowerAmpPresetInfoList::Key;

    enum Role {
        ProductLineRole = Qt::UserRole,
        AmpIdRole,
        NameRole,
        DetailRole,
        InOwnListRole,
        InLibraryRole,
    };

    //! A list a row occurs in (no id: the own list) and the row's position there.
    struct Source
    {
        std::optional<QString> libraryId;
        Position position;

        bool operator==(const Source &o) const { return libraryId == o.libraryId && position == o.position; }
    };

    //! A found preset and the library that holds it (no id: the own list).
    struct LocatedInfo
    {
        std::optional<QString> libraryId;
        Info info;
    };

    explicit PowerAmpPresetListModel(QObject *parent = nullptr);
    ~PowerAmpPresetListModel() override;

    //! Replaces the library lists, keyed by library id, and rebuilds the rows in one reset.
    void setLibraryInfoLists(QMap<QString, Tebik::PowerAmpPresetInfoList> lists);
    //! Replaces the own list and rebuilds the rows in one reset.
    void setOwnPresetInfos(Tebik::PowerAmpPresetInfoList list);
    //! Product-line key to display name; views see new names when they next ask.
    void setProductLineNames(QMap<QString, QString> names);
    //! The library the presets' rows refer to; makes rows draggable. No reset.
    void setPresetDb(std::shared_ptr<AbstractPaddPresetDb> database);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    //! Null without a database or when a preset has no row in it.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Info presetInfo(const InfoKey &key) const override;
    //! The first list holding the key with amp modes; own list or libraries first.
    LocatedInfo findPresetInfo(const InfoKey &key, bool libraryFirst) const;
    //! The infos behind the indexes in order; a product line gives all its amplifiers.
    QList<Info> presetInfosOf(const QModelIndexList &indexes) const;
    QList<Source> sourcesOf(const QModelIndex &index) const;

private:
    void rebuild();
    Position positionOf(const QModelIndex &index) const;
    Source firstSource(const Position &position) const;
    const Tebik::PowerAmpPresetInfoList &listOf(const Source &source) const;
    LocatedInfo findInOwnList(const InfoKey &key) const;
    LocatedInfo findInLibraries(const InfoKey &key) const;
    int amplifierCount(int productLineRow) const;
    QString productLineName(const QModelIndex &index) const;

    Tebik::PowerAmpPresetInfoList mOwnList;
    QMap<QString, Tebik::PowerAmpPresetInfoList> mLibraryLists;
    QHash<Position, QList<Source>> mSources;
    int mProductLineCount = 0;
    QList<int> mAmplifierCounts;
    std::shared_ptr<AbstractPaddPresetDb> mDatabase;
    QMap<QString, QString> mProductLineNames;
};

//! The Qt::UserRole data of the index as text; empty for an index without a model.
QString modelUserRoleString(const QModelIndex &index);

} // namespace Tebil
