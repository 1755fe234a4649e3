#include "tebil/scenario/devices/amplifierobject.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/inputrouting.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>

#include <algorithm>

namespace Tebil {

namespace {

bool sameIndex(const Tebik::PresetInfoList::Index &a, const Tebik::PresetInfoList::Index &b)
{
    return a.position == b.position && a.up == b.up && a.bank == b.bank;
}

//! The definition's model name, else the known name of its device type, else the type id text.
QString definitionTypeName(const DbManager &definition, int deviceType, const QString &typeIdText)
{
    const ProjectSettings *settings = definition.projectSettings();
    QString name = settings ? settings->modelName() : QString();
    if (name.isEmpty())
        name = deviceTypeNameLookup(deviceType);
    return name.isEmpty() ? typeIdText : name;
}

} // namespace

AmplifierObject::AmplifierObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : AmplifierGenericObject(model, record)
{
    if (dspId() < 0)
        return;
    loadStoredPreset();
    mUserPresetContext = std::make_shared<UserPresetContext>();
    mPreset->setContext(mUserPresetContext);
    reloadBasePreset();
    connect(mPreset, &Tebik::DPreset::presetChanged, this, &AmplifierObject::reloadBasePreset);
    attachPresetLink();
    updatePresetModified();
}

AmplifierObject::~AmplifierObject() = default;

Tebik::DPreset *AmplifierObject::basePreset() const
{
    return mUserPresetContext ? const_cast<Tebik::DPreset *>(mUserPresetContext->basePreset()) : nullptr;
}

std::unique_ptr<Tebik::DPreset> AmplifierObject::patchedPreset() const
{
    const Tebik::DPreset *base = basePreset();
    if (!base || !mPreset)
        return nullptr;
    std::unique_ptr<Tebik::DPreset> patched = base->clone();
    try {
        Pup::applyToBasePreset(*mPreset, *patched);
    } catch (const Pup::UserPresetError &e) {
        qWarning() << "Failed to build patched preset:" << e.what();
        return nullptr;
    }
    return patched;
}

Tebik::PresetInfoList::Index AmplifierObject::basePresetIndex() const
{
    return mPreset ? Pup::basePresetRef(*mPreset) : Tebik::PresetInfoList::Index();
}

std::unique_ptr<Tebik::DPreset> AmplifierObject::makeBaseForIndex(const Tebik::PresetInfoList::Index &index)
{
    DbManager *definition = dspDescription();
    if (!definition) {
        qCritical() << "makeBaseForIndex failed: No DSP definition";
        return nullptr;
    }
    PresetListSqlModel *presets = definition->presetModel();
    const int row = index.position;
    if (!presets || row >= presets->rowCount())
        return nullptr;
    std::unique_ptr<Tebik::DPreset> base = presets->presetAt(row, true);
    ScenarioDbManager *manager = scenarioManagerOf(this);
    if (!base || !manager || !manager->configRepo())
        return nullptr;
    try {
        // What a device of the family stores is what its binary image can hold.
        Pup::normalizeThroughImage(*base, *manager->configRepo());
    } catch (const Tebik::Exception &e) {
        qWarning() << "makeBaseForIndex: preset" << row << "of" << name() << "has no binary image:" << e.what();
        return nullptr;
    }
    return base;
}

void AmplifierObject::setActiveBasePreset(const Tebik::PresetInfoList::Index &index)
{
    std::unique_ptr<Tebik::DPreset> base = makeBaseForIndex(index);
    if (!base) {
        qCritical() << "setActiveBasePreset failed: Index not found" << index;
        return;
    }
    if (!mPreset || !mUserPresetContext)
        return;
    const QString baseName = base->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString();
    try {
        Pup::setBasePresetName(*mPreset, baseName, index.position);
        Pup::adaptUserPreset(*mPreset, *base);
        Pup::restoreDefaultValues(*mPreset, *base);
    } catch (const Pup::UserPresetError &e) {
        qCritical().noquote() << "Failed restoring defaults for" << name() << ":" << QString::fromUtf8(e.what());
        return;
    }
    mUserPresetContext->setPreset(std::move(base));
}

void AmplifierObject::changeActiveBasePreset(const Tebik::PresetInfoList::Index &index)
{
    if (!sameIndex(index, basePresetIndex()))
        setActiveBasePreset(index);
}

void AmplifierObject::reloadBasePreset()
{
    if (mUserPresetContext)
        mUserPresetContext->setPreset(makeBaseForIndex(basePresetIndex()));
}

bool AmplifierObject::validatePreset() const
{
    const Tebik::DPreset *base = basePreset();
    QString error = QStringLiteral("no base preset");
    if (mPreset && base)
        error = Pup::verifyStructure(*mPreset, *base);
    if (!error.isEmpty())
        qWarning() << "Error while validating preset" << error;
    return error.isEmpty();
}

QStringList AmplifierObject::outPortIds()
{
    return amplifierOutPortIds(dspDescription(), name());
}

QStringList AmplifierObject::inPortIds()
{
    const DbManager *definition = dspDescription();
    if (!definition) {
        qWarning() << name() << "has no definition";
        return {};
    }
    return amplifierInPortIds(definition->amplifierCharacteristic());
}

bool AmplifierObject::isFullUserSelectionMode()
{
    const DbManager *definition = dspDescription();
    const ProjectSettings *settings = definition ? definition->projectSettings() : nullptr;
    return settings && settings->isFullUserSelectionMode();
}

QList<InputChannelRef> AmplifierObject::inputChannelsOfPort(const QString &outPortId)
{
    const QStringList parts = outPortId.split(QLatin1Char('.'));
    const QString type = parts.value(0);
    bool numeric = false;
    int n = parts.value(1).toInt(&numeric, 10);
    if ((type != QLatin1String("amp") && type != QLatin1String("hwo")) || !numeric) {
        qWarning().noquote() << "Unsupported port type for AmplifierObject:" << name() << "/" << outPortId
                             << " - not implemented!";
        return {};
    }
    const Tebik::DPreset *base = basePreset();
    if (!base) {
        qWarning() << "Preset for" << name() << "misses base - ignoring";
        return {};
    }
    if (type == QLatin1String("hwo")) {
        const Tebik::TIAddr map{QStringLiteral("device"), QStringLiteral("hardwareoutput"), n,
                                QStringLiteral("output-map")};
        n = base->contains(map) ? base->value(map).toInt() : -1;
    }
    const Tebik::TIAddr typeAddress{QStringLiteral("device"), QStringLiteral("output"), n, QStringLiteral("inputtype")};
    if (!base->contains(typeAddress)) {
        qWarning() << "Preset for" << name() << "lacks addr" << typeAddress.toString();
        return {};
    }
    int outputType = E::Off;
    if (const Tebik::TreeItem *item = base->findItem(typeAddress)) {
        outputType = item->description() ? item->description()->binaryValue(item->value()) : enumValueOf(item->value());
    }
    QList<int> members = memberInputTypes(outputType).values();
    // Sets iterate in no fixed order; ascending keeps port resolution repeatable.
    std::sort(members.begin(), members.end());
    const QList<int> inputTypes = childEnumValues(
        *base, Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("input"), Tebik::TIBA::Wildcard{},
                               QStringLiteral("inputtype")});
    QList<InputChannelRef> channels;
    for (int member : std::as_const(members)) {
        const int position = int(inputTypes.indexOf(member));
        if (position < 0) {
            qWarning() << "Inconsistent Preset:" << E::Inputtype(member) << "not found in inputs!";
            continue;
        }
        channels << InputChannelRef{Tebik::deviceInputAddr(position), member};
    }
    return channels;
}

Tebik::DPreset *AmplifierObject::inputPreset(const Tebik::TIAddr &)
{
    return basePreset();
}

QVariant AmplifierObject::calculatedValue(const QString &name)
{
    if (name == QLatin1String("device_type")) {
        const DbManager *definition = dspDescription();
        if (!definition)
            return QString();
        return definitionTypeName(*definition, deviceTypeId(), typeIdText());
    }
    return AmplifierGenericObject::calculatedValue(name);
}

} // namespace Tebil
