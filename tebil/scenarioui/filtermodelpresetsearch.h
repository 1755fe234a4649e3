#pragma once

#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"

#include <QSortFilterProxyModel>

namespace Tebil {

class PresetObject;

/*!
 * The scenario's local preset library narrowed to the presets that match a
 * search text, without the virtual-matrix preset. The source gives each row's
 * preset object for role 257; removal goes to the source's own library
 * interface, and the search view never offers it.
 */
class FilterModelPresetSearch : public QSortFilterProxyModel, public AbstractUserPresetLibItf
{
    Q_OBJECT
    Q_INTERFACES(Tebil::AbstractUserPresetLibItf)

public:
    explicit FilterModelPresetSearch(QAbstractItemModel *source, QObject *parent = nullptr);

    /*!
     * Case is ignored. An empty text matches every preset; otherwise the
     * name, then for an amplifier preset its base preset's name, for a
     * loudspeaker preset its system's name ("-- unknown --" when the library
     * lacks it) and its components' names.
     */
    bool matchesSearch(PresetObject *preset) const;
    QString searchText() const { return mSearchText; }
    void setSearchText(const QString &text);
    //! The library's presets without the virtual-matrix preset.
    int presetCount() const;
    //! -1 when the preset is not shown.
    int rowOfPreset(const PresetObject *preset) const;

    void deletePresets(const QList<int> &rows) override;
    QString libraryTitle() const override;
    bool canDeletePresets(const QModelIndexList &selection) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString mSearchText;
};

} // namespace Tebil
