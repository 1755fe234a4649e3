// A binary preset image as a device or an image file hands it over, read
// through the binary converter (the mapper is chosen by the type id in the
// image, so every registered family is reached). An image that reads is
// written and read again: the second image must equal the first.

#include "fuzzsupport.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

using namespace Tebik;

namespace {

std::optional<QByteArray> writeBack(const BinaryConverter &converter, const QByteArray &image)
{
    try {
        const std::unique_ptr<DPreset> preset = converter.binaryToTree(image);
        if (!preset)
            return std::nullopt;
        return converter.treeToBinary(*preset);
    } catch (const Tebik::Exception &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BinaryConverter *converter = ZuvFuzz::repository().binaryConverter();
    ZuvFuzz::check(converter != nullptr, "a converter is registered");
    const QByteArray image = ZuvFuzz::bytes(data, size);
    try {
        converter->presetTypeIdOf(image);
        converter->patchPresetName(image, QStringLiteral("fuzz"));
    } catch (const Tebik::Exception &) {
    }
    const std::optional<QByteArray> first = writeBack(*converter, image);
    const std::optional<QByteArray> second = first ? writeBack(*converter, *first) : std::nullopt;
    ZuvFuzz::deleteDeferred();
    if (!first)
        return 0;
    ZuvFuzz::check(second.has_value(), "a written image reads again");
    ZuvFuzz::check(*second == *first, "a written image reads back to the same image");
    return 0;
}
