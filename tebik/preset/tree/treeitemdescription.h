#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Tebik {

//! Value of FIR coefficient items; registered as "QList<float>".
using FloatVector = QList<float>;

//! Meta-type id of FloatVector (registers the type on first use).
int floatVectorTypeId();

//! True when every character of text may appear in an XML document.
bool isValidXmlText(const QString &text);
//! text with every character that XML does not allow replaced by "?".
QString replaceInvalidXmlChars(const QString &text);

/*!
 * Read-only type of one kind of preset tree item (one xml tag of a preset
 * description): value type, unit, default, range, value list, the scaling
 * to and from the integer a device stores (the binary value) and the
 * allowed children with their counts.
 *
 * Built field by field by the preset-description reader, then never changed.
 */
class TreeItemDescription
{
public:
    //! Type code of list-position items ("enum" in description files).
    static constexpr int EnumType = -2;

    struct ChildSpec
    {
        const TreeItemDescription *child = nullptr; //!< not owned; null = not allowed
        int minElements = 0;
        int maxElements = 0;
    };

    TreeItemDescription(const QString &name, const QString &xmlTag, int type);

    // Setup, used only while a description is read.
    void setDefaultValue(const QVariant &value) { mDefaultVariant = value; }
    void setUnit(const QString &unit) { mUnit = unit; }
    void setTransformFactor(double factor) { mTransformFactor = factor; }
    void setTransformOffset(double offset) { mTransformOffset = offset; }
    //! Stores the list and its alternative texts; an invalid default becomes the first entry.
    void setValueList(const QStringList &values, const QHash<QString, int> &altValues = {});
    void addChild(const TreeItemDescription *child, int minElements, int maxElements);

    const QList<ChildSpec> &childSpecs() const { return mChildSpecs; }
    int type() const { return mType; }
    const QString &name() const { return mName; }
    const QString &xmlTag() const { return mXmlTag; }
    const QString &unit() const { return mUnit; }
    const QStringList &valueList() const { return mValueList; }
    const QHash<QString, int> &altValues() const { return mAltValues; }
    const QVariant &defaultVariant() const { return mDefaultVariant; }
    double transformFactor() const { return mTransformFactor; }
    double transformOffset() const { return mTransformOffset; }

    const TreeItemDescription *childDescription(const QString &tag) const;
    ChildSpec childSpec(const QString &tag) const;
    ChildSpec childSpec(const TreeItemDescription *child) const;
    bool allowsChild(const QString &tag) const;
    //! Child descriptions to create for a new item, each repeated minElements times.
    QList<const TreeItemDescription *> mandatoryChildren() const;

    //! For an enum the list position of the default text (may throw IllegalItemData).
    QVariant defaultValue() const;
    //! List position of text: entries ignoring case, then alternative texts exactly.
    //! Throws IllegalItemData.
    int valueIndex(const QString &text) const;
    //! True when a list, bool, int, double or colour value is stored through its binary value.
    bool isBinaryValued() const;
    bool isValidValue(const QVariant &value) const;
    //! Alternative list texts patched, invalid characters replaced, doubles clamped.
    QVariant normalizedValue(const QVariant &value) const;
    //! The integer a device stores for value. Throws IllegalItemData.
    int binaryValue(const QVariant &value) const;
    QVariant variantFromBinaryValue(int binary) const;

    //! Bounds of numbers; for texts maximum is the largest length. Assigned directly by the reader.
    double minimum;
    double maximum;

private:
    QList<ChildSpec> mChildSpecs;
    int mType;
    QString mName;
    QString mXmlTag;
    QString mUnit;
    QStringList mValueList;
    QHash<QString, int> mAltValues;
    QVariant mDefaultVariant;
    double mTransformFactor = 1.0;
    double mTransformOffset = 0.0;
};

//! The nearest value an item of description can hold.
double quantizeValue(double x, const TreeItemDescription &description);

} // namespace Tebik
