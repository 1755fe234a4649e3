// Scripts of the scripted DAD mode as users write them: the parameter sets
// of every record kind read from one JSON script, and the file names built
// from what they read. A reader either returns or throws; nothing it builds
// names a place outside the output folder.

#include "fuzzsupport.h"

#include "zuv/scripts/dadrunresults.h"
#include "zuv/scripts/dadscriptrecords.h"

#include "tebik/preset/util/jsonjp.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    Tebik::JsonObjectJP script;
    try {
        script = Tebik::parseJsonObject(ZuvFuzz::bytes(data, size), QStringLiteral("script.json"));
    } catch (const std::exception &) {
        return 0;
    }
    QList<Tebik::JsonObjectJP> sets;
    try {
        sets = script.getArray(QStringLiteral("parameters")).objects();
    } catch (const std::exception &) {
        return 0;
    }
    int index = 0;
    for (const Tebik::JsonObjectJP &set : sets) {
        try {
            const Zuv::SpeakerGroupDef def = Zuv::parseSpeakerGroupDef(set);
            const QString name = Zuv::resultFileName(def.name, index);
            ZuvFuzz::check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')),
                           "a result file name stays in the output folder");
        } catch (const std::exception &) {
        }
        try {
            const Zuv::PresetLibDef def = Zuv::parsePresetLibDef(set);
            for (const Zuv::BeamPresetDef &preset : def.presets)
                ZuvFuzz::check(!preset.soundAreas.isEmpty() && preset.contrast >= 0 && preset.contrast <= 4,
                               "a preset record that reads has a sound area and a contrast of 0 .. 4");
        } catch (const std::exception &) {
        }
        try {
            Zuv::parseInvertDef(set);
        } catch (const std::exception &) {
        }
        ++index;
    }
    return 0;
}
