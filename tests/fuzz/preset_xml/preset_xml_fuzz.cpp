// A stored preset payload: plain preset XML, or the cipher envelope around
// it, read as the databases read stored presets. A preset that reads is
// written and read again; the second document must equal the first.

#include "fuzzsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include <QBuffer>

using namespace Tebik;

namespace {

std::unique_ptr<DPreset> read(const QByteArray &xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    return readPresetXml(&buffer, &ZuvFuzz::repository());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::repository();
    const QByteArray payload = ZuvFuzz::bytes(data, size);
    const QByteArray xml = Tebil::presetXmlFromPayload(payload);
    if (xml.isNull())
        return 0;
    const std::unique_ptr<DPreset> preset = read(xml);
    if (!preset)
        return 0;
    QByteArray first;
    try {
        first = presetToXml(*preset);
    } catch (const Tebik::Exception &) {
        return 0; // a value the document form cannot carry
    }
    const std::unique_ptr<DPreset> again = read(first);
    ZuvFuzz::check(again != nullptr, "a written preset reads again");
    ZuvFuzz::check(presetToXml(*again) == first, "a written preset reads back to the same document");
    ZuvFuzz::check(PresetCipher::decrypt(PresetCipher::encrypt(first)) == first, "the envelope round-trips");
    return 0;
}
