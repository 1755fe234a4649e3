// The hardware configuration file ("model_config.json"), read from a file as
// at start-up (served from memory). A failed read must leave the configuration unchanged.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/hardwareconfig.h"


using namespace Tebik;

// Reads one input as the configuration file, then queries the result by the keys it holds,
// dropping the answers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    static ZuvFuzz::MemoryFile *file = new ZuvFuzz::MemoryFile(QStringLiteral("model_config.json"));
    file->setContents(data, size);
    const QString path = file->path();
    HardwareConfig config;
    // This marker entry lets the catch branch tell an untouched configuration from one that was
    // cleared or partly filled before the error.
    config.limits.insert(-7, PresetLimitTable());
    try {
        readDeviceConfiguration(config, path);
    } catch (const Tebik::Exception &) {
        ZuvFuzz::check(config.limits.size() == 1 && config.limits.contains(-7) && config.hardware.isEmpty(),
                       "a failed read leaves the configuration as it was");
        return 0;
    }
    for (auto it = config.hardware.cbegin(); it != config.hardware.cend(); ++it) {
        config.adcInDbu(it.key());
        for (auto amp = it.value().amps.cbegin(); amp != it.value().amps.cend(); ++amp) {
            // Both ends lie outside the list: with 4 channels c runs from -1 to 4, while the valid
            // indices are 0 to 3.
            for (int c = -1; c <= amp.value().size(); ++c)
                config.ampChannel(it.key(), amp.key(), c);
        }
    }
    return 0;
}
