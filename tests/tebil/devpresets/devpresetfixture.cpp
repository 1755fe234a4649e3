#include "devpresetfixture.h"

#include "tebil/devpresets/developerpresetdescription.h"

#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

namespace DevPresetTest {

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

Tebik::TIBAList patterns(const char *text)
{
    return Tebik::TIBAList::fromString(QString::fromLatin1(text));
}

std::unique_ptr<Tebik::PresetDescription> describe(std::initializer_list<ItemRow> rows)
{
    auto d = std::make_unique<Tebik::PresetDescription>();
    d->setName(QStringLiteral("in-test"));
    d->setRootTag(QStringLiteral("configuration"));
    d->setHasRoutingMatrix(false);
    d->addItemDescription(QStringLiteral("configuration"), QStringLiteral("configuration"), QMetaType::Void);
    for (const ItemRow &row : rows) {
        const QString tag = QString::fromLatin1(row.tag);
        if (!d->itemDescription(tag))
            d->addItemDescription(tag, tag, row.type);
        d->connectChild(QString::fromLatin1(row.parent), tag, 1, 1);
    }
    return d;
}

void MapContext::set(const char *tag, const QVariant &value, int index)
{
    mValues.insert(Tebik::contextAddr().child(QString::fromLatin1(tag), index), value);
}

void MapContext::setAmplifier(const Tebik::AmplifierCharacteristic *amplifier)
{
    set("amplifier-characteristic", QVariant::fromValue(amplifier));
}

QStringList WarningRecorder::lines() const
{
    QStringList warnings;
    for (const auto &line : mLog.entries()) {
        if (line.first == QtWarningMsg)
            warnings << line.second;
    }
    return warnings;
}

Tebil::DCRUniversal *DevPresets::sRepo = nullptr;

void DevPresets::SetUpTestSuite()
{
    Tebil::registerDeveloperPresetDescriptions();
    sRepo = new Tebil::DCRUniversal();
}

void DevPresets::TearDownTestSuite()
{
    delete sRepo;
    sRepo = nullptr;
}

std::unique_ptr<Tebik::DPreset> DevPresets::preset(int configType)
{
    auto p = sRepo->createOwnedPreset(configType == 2100 ? 2000 : configType);
    p->setConfigTypeId(configType);
    p->setContext(mContext);
    return p;
}

void DevPresets::shapeOutputs(Tebik::DPreset &preset, const char *kinds)
{
    const QString text = QString::fromLatin1(kinds);
    preset.deviceItem()->setChildCount(QStringLiteral("output"), text.size());
    for (int i = 0; i < text.size(); ++i)
        preset.deviceItem()->child(QStringLiteral("output"), i)->setChildValue(QStringLiteral("virtual"),
                                                                               text.at(i) == QLatin1Char('v'));
}

namespace {
void setChannelTypes(Tebik::DPreset &preset, const QString &tag, const QList<int> &types)
{
    preset.deviceItem()->setChildCount(tag, types.size());
    for (int i = 0; i < types.size(); ++i)
        preset.deviceItem()->child(tag, i)->setChildValue(QStringLiteral("inputtype"), types.at(i));
}
} // namespace

void DevPresets::setInputTypes(Tebik::DPreset &preset, const QList<int> &types)
{
    setChannelTypes(preset, QStringLiteral("input"), types);
}

void DevPresets::setOutputTypes(Tebik::DPreset &preset, const QList<int> &types)
{
    setChannelTypes(preset, QStringLiteral("output"), types);
}

void DevPresets::set(Tebik::DPreset &preset, const char *address, const QVariant &value)
{
    preset.item(addr(address))->setValue(value);
}

QVariant DevPresets::get(const Tebik::DPreset &preset, const char *address)
{
    return preset.value(addr(address));
}

} // namespace DevPresetTest
