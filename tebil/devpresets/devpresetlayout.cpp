/*
 * Reads typed context values of a developer preset and gathers the values of tree items that match
 * address patterns. The context readers build an address below the context item and convert the
 * variant found there. The child value functions all go through collect() and differ only in the
 * conversion they pass in. Variants holding Tebik::Inputtype get a branch of their own in
 * enumValueOf() and inputTypeList().
 */
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

namespace Tebil {

namespace {

Tebik::TIAddr contextValueAddr(const char *tag)
{
    return Tebik::contextAddr().child(QString::fromLatin1(tag));
}

// Keeps the order in which items() returns the matches and converts each item once, so the result
// has as many entries as there are matches.
template<typename T, typename Convert>
QList<T> collect(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns, Convert convert)
{
    QList<T> result;
    const QList<Tebik::TreeItem *> items = preset.items(patterns);
    result.reserve(items.size());
    for (const Tebik::TreeItem *item : items)
        result.append(convert(item->value()));
    return result;
}

} // namespace

QList<int> inputTypeList(const QVariant &value)
{
    QList<int> result;
    // The exact list types are tested first; another list that Qt can turn into a QVariantList
    // goes element by element through enumValueOf(). A QVariantList of the numbers 3 and 5 gives
    // {3, 5}, and a value that fits no branch gives an empty list.
    if (value.userType() == qMetaTypeId<QList<Tebik::Inputtype>>()) {
        const QList<Tebik::Inputtype> types = value.value<QList<Tebik::Inputtype>>();
        for (Tebik::Inputtype t : types)
            result.append(int(t));
    } else if (value.userType() == qMetaTypeId<QList<int>>()) {
        result = value.value<QList<int>>();
    } else if (value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        for (const QVariant &v : list)
            result.append(enumValueOf(v));
    }
    return result;
}

QList<int> availableInputs(const Tebik::DPreset &preset)
{
    return inputTypeList(preset.value(contextValueAddr("available-inputs")));
}

QSet<QString> allowedBrandIds(const Tebik::DPreset &preset)
{
    const QVariant value = preset.value(contextValueAddr("allowed-brand-ids"));
    if (value.userType() == qMetaTypeId<QSet<QString>>())
        return value.value<QSet<QString>>();
    // toStringList() also turns a single text into a list of one and an invalid variant into an
    // empty list; building the set drops duplicates.
    const QStringList list = value.toStringList();
    return QSet<QString>(list.cbegin(), list.cend());
}

int enumValueOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Tebik::Inputtype>())
        return int(value.value<Tebik::Inputtype>());
    // Other types rely on the meta-type conversion to int, which gives 0 when there is none.
    return value.value<int>();
}

int deviceTypeId(const Tebik::DPreset &preset)
{
    return preset.value(contextValueAddr("device-type-id")).toInt();
}

quint32 requiredHwFeatures(const Tebik::DPreset &preset)
{
    static const Tebik::TIAddr address = Tebik::contextAddr().child(QStringLiteral("required-hw-features"));
    // The number is read as 64 bits and cut to its low 32, so only feature bits 0 to 31 reach the
    // caller.
    return quint32(preset.value(address).toULongLong());
}

const Tebik::AmplifierCharacteristic *amplifierCharacteristic(const Tebik::DPreset &preset)
{
    const QVariant v = preset.value(contextValueAddr("amplifier-characteristic"));
    if (!v.isValid())
        return nullptr;
    // The variant holds a bare pointer, so the caller gets no ownership of the characteristic.
    return v.value<const Tebik::AmplifierCharacteristic *>();
}

Tebik::TIBAList crossoverEdgePatterns(const QString &tag, int i, int j)
{
    Tebik::TIBAList patterns;
    // For i = 1 and j = 2 this yields output 1 with edge 1, then output 2 with edge 0: the two
    // sides of one crossover.
    for (const auto &edge : {std::pair<int, int>(i, 1), std::pair<int, int>(j, 0)}) {
        patterns += Tebik::TIBAList{Tebik::deviceOutputAddr(edge.first), QStringLiteral("crossover-fir"), tag,
                                    edge.second};
    }
    return patterns;
}

QList<int> childEnumValues(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns)
{
    return collect<int>(preset, patterns, enumValueOf);
}

QList<int> childIntValues(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns)
{
    return collect<int>(preset, patterns, [](const QVariant &v) { return v.toInt(); });
}

QList<quint8> childByteValues(const Tebik::DPreset &preset, const Tebik::TIBAList &patterns)
{
    return collect<quint8>(preset, patterns, [](const QVariant &v) { return v.value<quint8>(); });
}

} // namespace Tebil
