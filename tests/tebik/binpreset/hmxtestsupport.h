#pragma once
// Shared set-up of the HMX image tests: the shipped descriptions and small preset helpers.

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/presetdescriptionreader.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDir>
#include <QMap>

#include <functional>
#include <memory>

namespace HmxTest {

inline QString zuxPath(const QString &name)
{
    return QDir::cleanPath(QStringLiteral(ZUV_TEST_DATA_DIR "/../../../../resources/zux/") + name);
}

//! The full-preset descriptions of types 6500 and 6401 and the user-preset description of 6501.
struct Descriptions
{
    Tebik::PresetDescriptionReader reader;
    Tebik::PresetDescription full;
    Tebik::PresetDescription module;
    Tebik::PresetDescription user;

    Descriptions()
    {
        reader.readBaseFile(zuxPath(QStringLiteral("system_base.zux")));
        reader.readFile(zuxPath(QStringLiteral("dsp.zux")), full);
        reader.readFile(zuxPath(QStringLiteral("dsp2.zux")), module);
        reader.readFile(zuxPath(QStringLiteral("dsp_user.zux")), user);
    }
};

inline const Descriptions &descriptions()
{
    static const Descriptions d;
    return d;
}

inline std::unique_ptr<Tebik::DPreset> newPreset(const Tebik::PresetDescription *description, int configType)
{
    auto preset = std::make_unique<Tebik::DPreset>(description);
    preset->setConfigTypeId(configType);
    return preset;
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

//! A context that answers only "base-preset".
class BasePresetContext : public Tebik::PresetContext
{
public:
    explicit BasePresetContext(Tebik::DPreset *base)
        : mBase(base)
    {
    }
    QVariant value(const Tebik::TIAddr &address) const override
    {
        if (hasValue(address))
            return QVariant::fromValue(mBase);
        return QVariant();
    }
    bool hasValue(const Tebik::TIAddr &address) const override
    {
        return address.size() == 2 && address.at(1).tag == QLatin1String("base-preset");
    }
    Tebik::DeviceSpecMini deviceTypeId() const override { return Tebik::DeviceSpecMini(); }

private:
    Tebik::DPreset *mBase;
};

} // namespace HmxTest
