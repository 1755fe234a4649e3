#pragma once

#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QString>

namespace Tebil {

/*!
 * What a table view of a user preset library needs beyond the item model to
 * edit the library. A model offers it next to QAbstractItemModel; the view
 * reaches it by casting its model.
 */
class AbstractUserPresetLibItf
{
public:
    //! Deletes the presets of the given model rows. What happens then, including error reports, is the library's business.
    virtual void deletePresets(const QList<int> &rows) = 0;
    //! Names the library in the view's confirmations.
    virtual QString libraryTitle() const = 0;
    //! Whether the selected rows may be taken from the library: the views enable copying with it.
    virtual bool canDeletePresets(const QModelIndexList &selection) const = 0;
    virtual ~AbstractUserPresetLibItf();
};

} // namespace Tebil

Q_DECLARE_INTERFACE(Tebil::AbstractUserPresetLibItf, "AbstractUserPresetLibItf")
