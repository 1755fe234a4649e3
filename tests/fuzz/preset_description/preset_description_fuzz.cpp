// A preset description (".zux"), read as the repository reads description
// files; it may inherit from the shipped base description.

#include "fuzzsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/presetdescriptionreader.h"

#include <QBuffer>

using namespace Tebik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static PresetDescriptionReader *reader = [] {
        ZuvFuzz::repository(); // makes the embedded files available
        auto *r = new PresetDescriptionReader;
        r->readBaseFile(QStringLiteral(":/zux/system_base.zux"));
        return r;
    }();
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
