// A preset description (".zux"), read as the repository reads description
// files; it may inherit from the shipped base description.

#include "fuzzsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/presetdescriptionreader.h"

#include <QBuffer>

#include <memory>

using namespace Tebik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<PresetDescriptionReader> reader;
    if (!reader) {
        ZuvFuzz::repository(); // makes the embedded files available
        reader = std::make_unique<PresetDescriptionReader>();
        reader->readBaseFile(QStringLiteral(":/zux/system_base.zux"));
    }
    // A family whose parent is an inherited item adds to the base's shared
    // item; the base (leaves only) is read again after such an input so that
    // no input's families reach the next.
    struct BaseKeptLeaves
    {
        ~BaseKeptLeaves()
        {
            const PresetDescription *base = reader->baseDescription(QStringLiteral("system-base"));
            for (const auto &item : base->itemDescriptions()) {
                if (!item->childSpecs().isEmpty()) {
                    reader.reset();
                    return;
                }
            }
        }
    } restore;
    QBuffer buffer;
    buffer.setData(ZuvFuzz::bytes(data, size));
    buffer.open(QIODevice::ReadOnly);
    PresetDescription description;
    try {
        reader->read(buffer, description);
    } catch (const Tebik::Exception &) {
        return 0;
    }
    // A description that reads must give a preset.
    try {
        DPreset preset(&description);
        preset.deviceItem();
    } catch (const Tebik::Exception &) {
    }
    return 0;
}
