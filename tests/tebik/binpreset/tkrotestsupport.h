#pragma once

// Shared by the TKRO and DA image tests: the embedded repository with these
// families' mappers registered, and small preset helpers.

#include "tebik/binpreset/tkro/tkroregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <QMap>

#include <cstring>

#include <memory>

namespace TkroTest {

inline const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerTkroAndDaBinaryMappers();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

inline std::unique_ptr<Tebik::DPreset> newPreset(int configType)
{
    auto preset = std::make_unique<Tebik::DPreset>(repository().presetDescription(configType));
    preset->setConfigTypeId(configType);
    return preset;
}

inline Tebik::FloatVector taps(int count, float scale)
{
    Tebik::FloatVector v;
    for (int i = 0; i < count; ++i)
        v.append(scale * float(i % 97) - 0.25f * float(i % 5));
    return v;
}

inline void fillEq(Tebik::TreeItem *eq, int n)
{
    eq->setChildBinaryValue(QStringLiteral("eqtype"), n % 11);
    eq->setChildValue(QStringLiteral("frequency"), 100.0 + 250.0 * n);
    eq->setChildValue(QStringLiteral("gain"), -12.0 + 1.5 * n);
    eq->setChildValue(QStringLiteral("quality"), 0.5 + 0.25 * n);
    eq->setChildValue(QStringLiteral("active"), n % 2 == 0);
}

//! Every item's address and value text, for comparing whole trees.
inline void flatten(const Tebik::TreeItem *item, const QString &prefix, QMap<QString, QString> &out)
{
    QMap<QString, int> seen;
    for (const Tebik::TreeItem *kid : item->childItems()) {
        const QString tag = kid->xmlTag();
        const QString path = QStringLiteral("%1/%2[%3]").arg(prefix, tag).arg(seen[tag]++);
        out.insert(path, kid->valueText());
        flatten(kid, path, out);
    }
}

inline QMap<QString, QString> flatten(const Tebik::DPreset &preset)
{
    QMap<QString, QString> out;
    flatten(preset.root(), QString(), out);
    return out;
}

//! Paths whose values differ, or that only one side has.
inline QStringList differences(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            out << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value(), b.value(it.key(), QStringLiteral("<none>")));
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            out << QStringLiteral("%1: <none> -> %2").arg(it.key(), it.value());
    }
    return out;
}

template <typename T>
T fieldAt(const QByteArray &bytes, int offset)
{
    T value{};
    if (offset >= 0 && offset + int(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

template <typename T>
void setFieldAt(QByteArray &bytes, int offset, T value)
{
    if (offset < 0 || offset + int(sizeof(T)) > bytes.size())
        return;
    const char *from = reinterpret_cast<const char *>(&value);
    for (int i = 0; i < int(sizeof(T)); ++i)
        bytes[offset + i] = from[i];
}

} // namespace TkroTest
