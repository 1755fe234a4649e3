#pragma once

#include "tebik/preset/tree/changetype.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace Tebik {

class PresetContext;
class RoutingMatrix;
class TreeItem;
class TreeItemDescription;

/*!
 * One preset instance: the tree of a preset description, the routing matrix
 * and a shared context, all reached through addresses. The first element of
 * an address selects the space: "context", "matrix", or else the tree.
 *
 * Every change of a tree value, of the tree structure, of a matrix entry or
 * of a context value is announced by this object's signals with addresses.
 */
class DPreset : public QObject
{
    Q_OBJECT

public:
    //! Maximum number of characters of a preset name.
    static constexpr int maxNameLength = 22;

    //! Writes the preset XML of a preset into a file; false on failure.
    using FileWriter = bool (*)(const DPreset &preset, const QString &filePath);
    //! Installs the preset XML file writer that save() uses.
    static void setFileWriter(FileWriter writer);

    //! A complete default tree, an empty matrix shaped after it, no context, config type -3.
    explicit DPreset(const PresetDescription *description, QObject *parent = nullptr);
    ~DPreset() override;

    //! Copy without QObject parent sharing the context; emits nothing.
    std::unique_ptr<DPreset> clone() const;
    //! Takes other's content (and context unless keepContext), bracketed by
    //! presetAboutToChange and presetChanged.
    void assign(const DPreset &other, bool keepContext = false);
    //! setDeviceItem bracketed by presetAboutToChange and presetChanged.
    void replaceDeviceItem(TreeItem *item);
    //! Installs item (taking ownership) as the device item; emits nothing.
    void setDeviceItem(TreeItem *item);
    void setContext(std::shared_ptr<PresetContext> context);
    void setConfigTypeId(int id) { mConfigTypeId = id; }

    bool contains(const TIAddr &address) const;
    //! The value at a tree, matrix or context address; invalid for the empty
    //! address and for a context address without context.
    QVariant value(const TIAddr &address) const;
    //! Throws ChildNotFoundError on the first missing step; the empty address gives the root.
    TreeItem *item(const TIAddr &address) const;
    TreeItem *findItem(const TIAddr &address) const;
    //! The tree items selected by the patterns, pattern by pattern.
    QList<TreeItem *> items(const TIBAList &patterns) const;
    QList<TIAddr> addresses(const TIBAList &patterns) const;
    TIAddr address(const TreeItem *item) const;
    int childCount(const TIAddr &address, const QString &tag) const;
    const TreeItemDescription *itemDescription(const QString &tag) const;
    //! The description's range, or the device preset limits of the context's device.
    std::pair<double, double> valueRange(const TIAddr &address) const;
    std::pair<double, double> recommendedRange(const TIAddr &address) const;
    QList<PresetIssue> validate() const;
    //! The context's device type id; the empty id without context.
    DeviceSpecMini deviceTypeId() const;
    //! The root's child "device" with index 0; throws ChildNotFoundError.
    TreeItem *deviceItem() const;

    TreeItem *root() const { return mRoot; }
    int configTypeId() const { return mConfigTypeId; }
    const PresetDescription *description() const { return mDescription; }
    RoutingMatrix *matrix() const { return mMatrix; }
    const std::shared_ptr<PresetContext> &context() const { return mContext; }

    //! With clamp, strings are cut and doubles clamped before the description
    //! checks the value. Throws ChildNotFoundError, IllegalItemData. True when it changed.
    bool setValue(const TIAddr &address, const QVariant &value, bool clamp = false);
    //! Sets the value on every selected item, without validation or clamping.
    bool setValues(const TIBAList &patterns, const QVariant &value);
    void setChildCount(const TIAddr &address, const QString &tag, int count);
    //! Removes the item at address from its parent (structure change Remove).
    //! Throws ChildNotFoundError, IllegalChildArraySizeError below the minimum count.
    void removeItem(const TIAddr &address);
    //! Writes the preset XML into the file; throws PresetSaveFailed.
    void save(const QString &filePath) const;

Q_SIGNALS:
    void presetAboutToChange();
    void presetChanged();
    void structureChanged(Tebik::TIAddr parent, Tebik::ChangeType changeType, Tebik::TIAddr relAddr);
    void valueChanged(Tebik::TIAddr addr);
    void recommendedRangeChanged(Tebik::TIAddr addr);

private:
    void createRoot();
    void bindMatrix();
    void onItemChanged(const QList<Tebik::TreeItem *> &line);
    void onStructureChanged(Tebik::TreeItem *parent, Tebik::ChangeType changeType, const QString &tag,
                            int position);
    void onEntryChanged(int inpPos, int outPos);

    const PresetDescription *mDescription;
    TreeItem *mRoot = nullptr;
    RoutingMatrix *mMatrix = nullptr;
    std::shared_ptr<PresetContext> mContext;
    int mConfigTypeId = -3;
};

} // namespace Tebik
