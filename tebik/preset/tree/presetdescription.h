#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace Tebik {

class DPreset;
class HardwareConfig;

//! One problem found by PresetDescription::validate.
struct PresetIssue
{
    //! The kinds of problem; the base description reports only InvalidValue.
    enum Code : int {
        InvalidValue = 0,
        RuleViolation = 1,
        AmplifierMismatch = 2,
        OutOfRange = 3,
        MissingReference = 4,
    };

    int code = InvalidValue;
    QList<TIAddr> addresses;
};

/*!
 * The type of a preset: its item descriptions keyed by xml tag, the root tag,
 * the routing-matrix flag, and the rule hooks through which every value and
 * child-count change of a preset passes. Filled once by the description
 * reader, then shared read-only by all presets of the type.
 */
class PresetDescription
{
public:
    //! hardwareConfiguration supplies device preset limits; null for the common base.
    explicit PresetDescription(const HardwareConfig *hardwareConfiguration = nullptr);
    virtual ~PresetDescription();

    PresetDescription(const PresetDescription &) = delete;
    PresetDescription &operator=(const PresetDescription &) = delete;

    //! Stores the value at address when the item's description accepts it
    //! (throws ChildNotFoundError, IllegalItemData); true when it changed.
    virtual bool setValue(DPreset *preset, const TIAddr &address, const QVariant &value) const;
    //! Resizes a family of children; keeps the routing matrix in step with
    //! the device item's inputs and outputs.
    virtual void setChildCount(DPreset *preset, const TIAddr &address, const QString &tag, int count) const;
    //! One issue (code 0) per item holding an invalid value, in tree order.
    virtual QList<PresetIssue> validate(const DPreset *preset) const;
    virtual std::pair<double, double> recommendedRange(const DPreset *preset, const TIAddr &address) const;
    //! Patterns of the addresses whose recommended range depends on the value at address.
    virtual TIBAList recommendedRangeDependents(const TIAddr &address) const;

    //! Creates and enters a description; throws PresetDescriptionError for a known tag.
    TreeItemDescription *addItemDescription(const QString &name, const QString &xmlTag, int type);
    //! Throws PresetDescriptionError for a self-connection or an unknown tag.
    void connectChild(const QString &parentTag, const QString &childTag, int minElements, int maxElements);
    //! Shares the base's item descriptions; only before any item was added.
    void inheritFrom(const PresetDescription &base);

    void setName(const QString &name) { mName = name; }
    void setRootTag(const QString &tag) { mRootTag = tag; }
    void setHasRoutingMatrix(bool on) { mHasRoutingMatrix = on; }

    const QString &name() const { return mName; }
    const QString &rootTag() const { return mRootTag; }
    bool hasRoutingMatrix() const { return mHasRoutingMatrix; }
    const HardwareConfig *hardwareConfiguration() const { return mHardwareConfiguration; }
    const QMap<QString, std::shared_ptr<TreeItemDescription>> &itemDescriptions() const
    {
        return mItemDescriptions;
    }

    TreeItemDescription *itemDescription(const QString &tag) const;
    int maxChildren(const QString &parentTag, const QString &childTag) const;
    //! (minimum, maximum) of the tag's item description; the tag must be known.
    std::pair<double, double> valueRange(const QString &tag) const;
    //! Whether the address can exist in a preset of this type.
    bool isValidAddress(const TIAddr &address) const;

private:
    QString mName;
    const HardwareConfig *mHardwareConfiguration;
    QMap<QString, std::shared_ptr<TreeItemDescription>> mItemDescriptions;
    QString mRootTag;
    bool mHasRoutingMatrix = true;
};

} // namespace Tebik
