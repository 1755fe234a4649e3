#include "tebik/preset/tree/treeitemdescription.h"

#include "tebik/preset/util/exception.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace Tebik {

namespace {

bool canConvertTo(const QVariant &value, int type)
{
    if (type <= 0)
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return value.canConvert(QMetaType(type));
#else
    return value.canConvert(type);
#endif
}

bool convertTo(QVariant &value, int type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return value.convert(QMetaType(type));
#else
    return value.convert(type);
#endif
}

QVariant defaultOfType(int type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QVariant(QMetaType(type));
#else
    return QVariant(type, nullptr);
#endif
}

QString typeNameOf(int type)
{
    if (type <= 0)
        return QString();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QString::fromLatin1(QMetaType(type).name());
#else
    return QString::fromLatin1(QMetaType::typeName(type));
#endif
}

bool isValidXmlCodePoint(uint cp)
{
    if (cp < 0x20)
        return cp == 0x09 || cp == 0x0a || cp == 0x0d;
    if (cp <= 0x7e)
        return true;
    if (cp < 0xa0)
        return cp == 0x85;
    if (cp <= 0xd7ff)
        return true;
    if (cp < 0xe000)
        return false;
    if (cp <= 0xfdcf)
        return true;
    if (cp < 0xfde0)
        return false;
    if (cp <= 0xfffd)
        return true;
    // Planes 1 to 16: everything but the last two code points of a plane.
    return cp >= 0x10000 && cp <= 0x10ffff && (cp & 0xffff) <= 0xfffd;
}

//! Calls f(codePoint, length in UTF-16 units) for every character; an
//! unpaired surrogate is handed over as a code point of its own.
template<typename F>
void forEachCodePoint(const QString &text, F f)
{
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text.at(i + 1)), 2);
            i += 2;
        } else {
            f(c.unicode(), 1);
            ++i;
        }
    }
}

//! The RGB word of a colour name "#rrggbb" or "#aarrggbb"; black otherwise.
quint32 rgbFromName(const QString &name)
{
    bool ok = false;
    if (name.startsWith(QLatin1Char('#')) && (name.size() == 7 || name.size() == 9)) {
        const quint32 word = name.right(6).toUInt(&ok, 16);
        if (ok)
            return word;
    }
    return 0;
}

int colourBinaryValue(const QVariant &value)
{
    QString name;
    if (value.userType() == QMetaType::QColor) {
        name = value.toString();
    } else {
        QVariant colour(value);
        if (convertTo(colour, QMetaType::QColor))
            name = colour.toString();
        else if (value.userType() == QMetaType::QString)
            name = value.toString().trimmed(); // hex names also without the GUI library
    }
    return static_cast<int>(0xff000000u | rgbFromName(name));
}

} // namespace

int floatVectorTypeId()
{
    static const int id = [] {
        const int typeId = qRegisterMetaType<FloatVector>("QList<float>");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 6 compares containers element-wise by itself.
        QMetaType::registerComparators<FloatVector>();
        QMetaType::registerDebugStreamOperator<FloatVector>();
#endif
        return typeId;
    }();
    return id;
}

bool isValidXmlText(const QString &text)
{
    bool valid = true;
    forEachCodePoint(text, [&valid](uint cp, int) {
        if (!isValidXmlCodePoint(cp))
            valid = false;
    });
    return valid;
}

QString replaceInvalidXmlChars(const QString &text)
{
    if (isValidXmlText(text))
        return text;
    QString result;
    result.reserve(text.size());
    int pos = 0;
    forEachCodePoint(text, [&](uint cp, int len) {
        if (isValidXmlCodePoint(cp))
            result.append(text.mid(pos, len));
        else
            result.append(QLatin1Char('?'));
        pos += len;
    });
    return result;
}

TreeItemDescription::TreeItemDescription(const QString &name, const QString &xmlTag, int type)
    : minimum(std::numeric_limits<double>::lowest())
    , maximum(std::numeric_limits<double>::max())
    , mType(type)
    , mName(name)
    , mXmlTag(xmlTag)
{
    if (type > 0 && type == floatVectorTypeId())
        mDefaultVariant = QVariant::fromValue(FloatVector());
    else if (type > 0 && type != QMetaType::Void)
        mDefaultVariant = defaultOfType(type);
}

void TreeItemDescription::setValueList(const QStringList &values, const QHash<QString, int> &altValues)
{
    mValueList = values;
    mAltValues = altValues;
    if (!mDefaultVariant.isValid() && !values.isEmpty())
        mDefaultVariant = values.first();
}

void TreeItemDescription::addChild(const TreeItemDescription *child, int minElements, int maxElements)
{
    mChildSpecs.append(ChildSpec{child, minElements, maxElements});
}

const TreeItemDescription *TreeItemDescription::childDescription(const QString &tag) const
{
    for (const ChildSpec &spec : mChildSpecs) {
        if (spec.child && spec.child->xmlTag() == tag)
            return spec.child;
    }
    return nullptr;
}

TreeItemDescription::ChildSpec TreeItemDescription::childSpec(const QString &tag) const
{
    for (const ChildSpec &spec : mChildSpecs) {
        if (spec.child && spec.child->xmlTag() == tag)
            return spec;
    }
    return ChildSpec();
}

TreeItemDescription::ChildSpec TreeItemDescription::childSpec(const TreeItemDescription *child) const
{
    for (const ChildSpec &spec : mChildSpecs) {
        if (child && spec.child == child)
            return spec;
    }
    return ChildSpec();
}

bool TreeItemDescription::allowsChild(const QString &tag) const
{
    return childDescription(tag) != nullptr;
}

QList<const TreeItemDescription *> TreeItemDescription::mandatoryChildren() const
{
    QList<const TreeItemDescription *> result;
    for (const ChildSpec &spec : mChildSpecs) {
        for (int i = 0; i < spec.minElements; ++i)
            result.append(spec.child);
    }
    return result;
}

QVariant TreeItemDescription::defaultValue() const
{
    if (mType == EnumType) {
        // A list-less enum has no default to look up.
        if (!mDefaultVariant.isValid())
            return QVariant();
        return valueIndex(mDefaultVariant.toString());
    }
    return mDefaultVariant;
}

int TreeItemDescription::valueIndex(const QString &text) const
{
    for (int i = 0; i < mValueList.size(); ++i) {
        if (mValueList.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    const auto alt = mAltValues.constFind(text);
    if (alt != mAltValues.constEnd())
        return alt.value();
    throw IllegalItemData(text, mXmlTag);
}

bool TreeItemDescription::isBinaryValued() const
{
    return !mValueList.isEmpty() || mType == QMetaType::Bool || mType == QMetaType::Int
           || mType == QMetaType::Double || mType == QMetaType::QColor;
}

bool TreeItemDescription::isValidValue(const QVariant &value) const
{
    // isNull() would also accept an empty text on Qt 5.
    if (mType == QMetaType::Void && !value.isValid())
        return true;

    if (!canConvertTo(value, mType == EnumType ? int(QMetaType::Int) : mType)) {
        qDebug() << "Wrong type:" << mXmlTag << "(expected" << typeNameOf(mType) << ")";
        return false;
    }

    if (mType == EnumType) {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < mValueList.size();
    }

    if (!mValueList.isEmpty() && !mValueList.contains(value.toString())) {
        qDebug() << "Missing value:" << mXmlTag;
        return false;
    }

    if (mType == QMetaType::Int || mType == QMetaType::Double) {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok) {
            qDebug() << value << "is not a number (in" << mXmlTag << ")";
            return false;
        }
        if (x > maximum || x < minimum) {
            qDebug() << "Out of range:" << mXmlTag;
            return false;
        }
    } else if (mType == QMetaType::QString) {
        const QString text = value.toString();
        if (!isValidXmlText(text)) {
            qDebug() << "Illegal characters in" << mXmlTag << ":" << value;
            return false;
        }
        if (text.size() > maximum) {
            qDebug() << "String too long for" << mXmlTag << ":" << text.size() << ">" << maximum;
            return false;
        }
    }
    return true;
}

QVariant TreeItemDescription::normalizedValue(const QVariant &value) const
{
    if (mType != EnumType && !mValueList.isEmpty() && !mValueList.contains(value.toString())) {
        const QString text = value.toString();
        const auto alt = mAltValues.constFind(text);
        if (alt != mAltValues.constEnd() && alt.value() >= 0 && alt.value() < mValueList.size()) {
            const QString patched = mValueList.at(alt.value());
            qDebug() << "Patching old value" << text << "->" << patched;
            return patched;
        }
        return value;
    }
    if (mType == QMetaType::QString)
        return replaceInvalidXmlChars(value.toString());
    if (mType == QMetaType::Double) {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok)
            return value;
        if (x > maximum)
            return maximum;
        if (x < minimum)
            return minimum;
        return x;
    }
    return value;
}

int TreeItemDescription::binaryValue(const QVariant &value) const
{
    if (mType == EnumType) {
        if (!isValidValue(value))
            throw IllegalItemData(value, mXmlTag);
        return value.toInt();
    }
    if (!mValueList.isEmpty())
        return valueIndex(value.toString());

    switch (mType) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Double: {
        bool ok = false;
        const double x = value.toDouble(&ok);
        if (!ok)
            throw IllegalItemData(value, mXmlTag);
        const double y = x * mTransformFactor + mTransformOffset;
        // A value without a 32-bit encoding (NaN, infinite, too large) has no binary form.
        if (!std::isfinite(y) || y >= 2147483647.5 || y <= -2147483648.5)
            throw IllegalItemData(value, mXmlTag);
        return static_cast<int>(y >= 0 ? std::trunc(y + 0.5) : std::trunc(y - 0.5));
    }
    case QMetaType::QColor:
        return colourBinaryValue(value);
    default:
        throw IllegalItemData(value, mXmlTag);
    }
}

QVariant TreeItemDescription::variantFromBinaryValue(int binary) const
{
    if (!mValueList.isEmpty() && mType != EnumType) {
        if (binary >= 0 && binary < mValueList.size())
            return mValueList.at(binary);
        qCritical() << "binaryValue" << binary << "not in list for" << mXmlTag;
        return QVariant();
    }
    switch (mType) {
    case QMetaType::Bool:
        return binary != 0;
    case QMetaType::Int:
    case QMetaType::Double:
        return (binary - mTransformOffset) / mTransformFactor;
    case QMetaType::QColor: {
        QVariant colour(QStringLiteral("#%1").arg(quint32(binary) & 0xffffffu, 6, 16, QLatin1Char('0')));
        if (!convertTo(colour, QMetaType::QColor)) {
            qWarning() << "variantFromBinaryValue: colours need the Qt GUI library";
            return QVariant();
        }
        return colour;
    }
    case EnumType:
        return binary;
    default:
        qWarning() << "variantFromBinaryValue: Unsupported qtype:" << mType;
        return QVariant();
    }
}

double quantizeValue(double x, const TreeItemDescription &description)
{
    return description.variantFromBinaryValue(description.binaryValue(x)).toDouble();
}

} // namespace Tebik
