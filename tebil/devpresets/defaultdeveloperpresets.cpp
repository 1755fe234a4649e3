/*
 * Maps a device type or channel count to one of eight embedded XML files and keeps one parsed
 * preset for each. The constructor registers the resource, then reads every file of
 * defaultDeveloperPresetFiles() into a map keyed by path. defaultPreset() picks a path with
 * defaultDeveloperPresetFile() and clones that entry, so each path the function can return must
 * also be in the list.
 */
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebil/db/presetcontextdbman.h"

#include "tebik/config/presetxmlreader.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initHmxDeveloperResource()
{
    Q_INIT_RESOURCE(hmxdeveloper);
}

namespace Tebil {

namespace {

QString presetPath(const char *file)
{
    return QStringLiteral(":/hmxdeveloper/presets/") + QString::fromLatin1(file);
}

} // namespace

QStringList defaultDeveloperPresetFiles()
{
    QStringList files;
    for (const char *file :
         {"default-hmx-1way.xml", "default-hmx-2way.xml", "default-hmx-3way.xml", "default-hmx-4way.xml",
          "default-zline.xml", "default-vx4.xml", "default-mfdw.xml", "default-xover.xml"})
        files.append(presetPath(file));
    return files;
}

QString defaultDeveloperPresetFile(int deviceType, int channelCount)
{
    // The device type wins over the channel count: type 134 with 2 channels gives default-vx4.xml,
    // while a type without a case here and 2 channels gives default-hmx-2way.xml.
    switch (deviceType) {
    case 64:
        return presetPath("default-mfdw.xml");
    case 65:
        return presetPath("default-hmx-4way.xml");
    case 134:
        return presetPath("default-vx4.xml");
    case 154:
        return presetPath("default-zline.xml");
    case 176:
        return presetPath("default-xover.xml");
    default:
        break;
    }
    switch (channelCount) {
    case 0:
    case 1:
        return presetPath("default-hmx-1way.xml");
    case 2:
        return presetPath("default-hmx-2way.xml");
    case 3:
        return presetPath("default-hmx-3way.xml");
    // Takes four channels, but also larger and negative counts, so every input yields a path.
    default:
        return presetPath("default-hmx-4way.xml");
    }
}

void initDeveloperPresetResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initHmxDeveloperResource(); });
}

DefaultDeveloperPresets::DefaultDeveloperPresets(std::shared_ptr<PresetContextDbMan> context,
                                                 const Tebik::DeviceConfigRepo *repo)
    : mContext(std::move(context))
    , mRepo(repo)
{
    initDeveloperPresetResources();
    for (const QString &file : defaultDeveloperPresetFiles()) {
        std::unique_ptr<Tebik::DPreset> preset = Tebik::readPresetXmlFile(file, mRepo);
        // The reader answers null rather than throwing; a holder with a hole
        // would hand out null presets much later.
        if (!preset)
            throw Tebik::ConfigFileNotFoundError(file);
        preset->setContext(mContext);
        mPresets[file] = std::move(preset);
    }
}

DefaultDeveloperPresets::~DefaultDeveloperPresets() = default;

std::unique_ptr<Tebik::DPreset> DefaultDeveloperPresets::defaultPreset(int deviceType, int ways) const
{
    // at() throws for a path that was not loaded, whereas operator[] would not compile on the
    // const map.
    return mPresets.at(defaultDeveloperPresetFile(deviceType, ways))->clone();
}

} // namespace Tebil
