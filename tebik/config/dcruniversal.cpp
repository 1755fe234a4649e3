/*
 * Builds the repository from factories registered beforehand and from description files in a
 * directory, by default the embedded one. The static register functions fill one registry shared
 * by the whole process. The constructor takes descriptions, preprocessors and converter from it
 * once, so these must be registered earlier, while mappers are looked up at each request. Lookups
 * by configuration type go through the slot table, whose index is also the index of the file name
 * and of the description.
 */
#include "tebik/config/dcruniversal.h"

#include "tebik/config/configregistration.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/hardwareconfig.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/presetdescriptionreader.h"

#include <QDebug>
#include <QHash>
#include <QList>

#include <mutex>

// The embedded description files live in this static library; their resource
// initialiser must be called from outside any namespace.
static void initZuxResources()
{
    // Q_INIT_RESOURCE also makes the linker keep the resource object, which it may drop from a
    // static library when nothing refers to it.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(zux); });
}

namespace Tebil {

namespace {

struct DescriptionSlot
{
    QList<int> configTypes;
    bool withHardwareConfig;
};

// Descriptions 1 to 10 of the file table: the configuration types each
// serves (the first one keys its description class) and whether device
// preset limits apply to it.
const std::array<DescriptionSlot, 11> &descriptionSlots()
{
    // The empty slot 0 stands for the common base file and keeps the indices equal to those of
    // FileNames. Type 4003, for example, is found in slot 9, whose description class is registered
    // under 4001.
    static const std::array<DescriptionSlot, 11> slots = {{
        {{}, false},
        {{6500}, false},
        {{2000}, false},
        {{6401}, false},
        {{6501}, true},
        {{6502, 6504}, false},
        {{250, 251, 360}, false},
        {{252}, false},
        {{4000}, false},
        {{4001, 4003}, true},
        {{4002}, true},
    }};
    return slots;
}

// Configuration types that have a binary layout.
const QList<int> kMapperTypes{250, 251, 360, 252, 4000, 4001, 4002, 6401, 6500, 6501};

// Factories that were not registered are empty std::function objects, which must be tested before
// a call.
struct Registry
{
    QHash<int, DCRUniversal::MapperFactory> mappers;
    QHash<int, DCRUniversal::DescriptionFactory> descriptions;
    DCRUniversal::PreprocessorFactory trivial;
    DCRUniversal::PreprocessorFactory multiComponent;
    DCRUniversal::ConverterFactory converter;
};

Registry &registry()
{
    // Constructed at first use, so a registration made during static initialisation finds it
    // ready.
    static Registry r;
    return r;
}

} // namespace

DCRUniversal::FileNames DCRUniversal::FileNames::embedded()
{
    // Only these five entries change; the others, such as the base file, keep their default names.
    FileNames f;
    f.names[1] = QStringLiteral("dsp.zux");
    f.names[2] = QStringLiteral("dsp1.zux");
    f.names[3] = QStringLiteral("dsp2.zux");
    f.names[4] = QStringLiteral("dsp_user.zux");
    f.names[HardwareIndex] = QStringLiteral("model_config.json");
    return f;
}

QString DCRUniversal::embeddedConfigDir()
{
    return QStringLiteral(":/zux");
}

void DCRUniversal::registerBinaryMapper(int configTypeId, MapperFactory factory)
{
    registry().mappers.insert(configTypeId, std::move(factory));
}

void DCRUniversal::registerDescriptionClass(int configTypeId, DescriptionFactory factory)
{
    registry().descriptions.insert(configTypeId, std::move(factory));
}

void DCRUniversal::registerPreprocessors(PreprocessorFactory trivial, PreprocessorFactory multiComponent)
{
    registry().trivial = std::move(trivial);
    registry().multiComponent = std::move(multiComponent);
}

void DCRUniversal::registerBinaryConverter(ConverterFactory factory)
{
    registry().converter = std::move(factory);
}

void DCRUniversal::clearRegistrations()
{
    // Repositories already built keep their descriptions and preprocessors, but
    // createBinaryMapper() finds no factory any more.
    registry() = Registry();
}

DCRUniversal::DCRUniversal(QObject *parent)
    : DCRUniversal(QDir(embeddedConfigDir()), FileNames::embedded(), parent)
{
}

DCRUniversal::DCRUniversal(const QDir &configDir, const FileNames &names, QObject *parent)
    : Tebik::DeviceConfigRepo(parent)
    , mHardwareConfig(std::make_unique<Tebik::HardwareConfig>())
{
    Tebik::registerConfigLibrary();
    initZuxResources();
    const Registry &r = registry();

    for (int i = 1; i < int(mDescriptions.size()); ++i) {
        const DescriptionSlot &slot = descriptionSlots()[i];
        // The object is still unread here and is filled in place further down. The descriptions
        // keep seeing the right data only as long as it is not replaced by another object.
        const Tebik::HardwareConfig *hardware = slot.withHardwareConfig ? mHardwareConfig.get() : nullptr;
        const auto factory = r.descriptions.constFind(slot.configTypes.first());
        if (factory != r.descriptions.constEnd() && *factory)
            mDescriptions[i] = (*factory)(hardware);
        // Also covers a factory that returned null, so every slot from 1 up holds an object when
        // the files are read.
        if (!mDescriptions[i])
            mDescriptions[i] = std::make_unique<Tebik::PresetDescription>(hardware);
    }

    // These factories receive a repository whose files have not been read yet, so they can keep
    // the pointer but cannot rely on any description content.
    if (r.trivial)
        mTrivialPreprocessor = r.trivial(this);
    if (r.multiComponent)
        mMultiComponentPreprocessor = r.multiComponent(this);
    if (r.converter)
        mBinaryConverter = r.converter(this);

    // A broken embedded file is a defect of the build, not something start-up can recover from.
    if (!names.names[FileNames::HardwareIndex].isEmpty()) {
        // Without a file name the object stays as constructed, and hardwareConfig() still returns
        // it rather than null.
        try {
            Tebik::readDeviceConfiguration(*mHardwareConfig,
                                           configDir.absoluteFilePath(names.names[FileNames::HardwareIndex]));
        } catch (const Tebik::Exception &e) {
            qFatal("%s", e.what());
        }
    }

    try {
        // One reader takes the base file first and then fills the descriptions in slot order.
        Tebik::PresetDescriptionReader reader;
        reader.readBaseFile(configDir.absoluteFilePath(names.names[FileNames::BaseIndex]));
        for (int i = 1; i < int(mDescriptions.size()); ++i)
            reader.readFile(configDir.absoluteFilePath(names.names[i]), *mDescriptions[i]);
    } catch (const Tebik::PresetDescriptionError &e) {
        qFatal("%s", e.what());
    }

    setDeviceTypeNames(knownDeviceTypeNames());
}

DCRUniversal::~DCRUniversal()
{
    // Users go before what they point to: preprocessors were given the repository, and
    // descriptions 4, 9 and 10 the hardware configuration. A converter parented to the repository
    // lives on until the QObject base is destroyed, so its destructor must not reach for any of
    // these.
    mMultiComponentPreprocessor.reset();
    mTrivialPreprocessor.reset();
    for (int i = int(mDescriptions.size()) - 1; i >= 1; --i)
        mDescriptions[i].reset();
    mHardwareConfig.reset();
}

const Tebik::PresetDescription *DCRUniversal::description(int index) const
{
    return index >= 1 && index < int(mDescriptions.size()) ? mDescriptions[index].get() : nullptr;
}

const Tebik::PresetDescription *DCRUniversal::presetDescription(int configTypeId) const
{
    for (int i = 1; i < int(mDescriptions.size()); ++i) {
        if (descriptionSlots()[i].configTypes.contains(configTypeId))
            return mDescriptions[i].get();
    }
    // Reached for 2100 too, the configuration type of device type 72, so callers must expect null
    // even for a type that devicefamily.cpp hands out.
    return nullptr;
}

std::unique_ptr<Tebik::PresetBinaryFileMapperInterface> DCRUniversal::createBinaryMapper(int configTypeId) const
{
    // This list decides before the registry does: a factory registered for 4003, say, is never
    // called.
    if (!kMapperTypes.contains(configTypeId))
        return nullptr;
    const auto factory = registry().mappers.constFind(configTypeId);
    if (factory == registry().mappers.constEnd() || !*factory)
        return nullptr;
    return (*factory)(presetDescription(configTypeId));
}

Tebik::AbstractPresetPreprocessor *DCRUniversal::presetPreprocessor(int deviceTypeId) const
{
    // Device types 257 and 1025 map to 251 and type 273 to 252; the rest, unknown types included,
    // get the trivial preprocessor.
    const int configType = configTypeForDeviceType(deviceTypeId);
    if (configType == 251 || configType == 252)
        return mMultiComponentPreprocessor.get();
    return mTrivialPreprocessor.get();
}

Tebik::HardwareConfig *DCRUniversal::hardwareConfig() const
{
    // The pointer is not const although the method is; a change made through it also reaches the
    // descriptions that share the object.
    return mHardwareConfig.get();
}

} // namespace Tebil
