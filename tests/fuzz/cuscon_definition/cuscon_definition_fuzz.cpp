// Custom-control definitions as devices report them: the input is a list
// entry followed by the definition blocks of devices 1, 2, ... (records of
// fuzzsupport.h). A block that merges into a fresh definition is written for
// its device, and that block merges and writes again to the same bytes.

#include "fuzzsupport.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/util/exception.h"

using namespace Tebik;

namespace {

//! The block written for the device after a fresh merge, or nothing when the block does not merge.
std::optional<QByteArray> mergedAndWritten(const QByteArray &entry, const QByteArray &block,
                                           const BinaryConverter &converter)
{
    CusConDefinition definition(entry);
    try {
        definition.mergeDeviceBlock(1, block, converter);
        return definition.toDeviceBlock(1, converter);
    } catch (const Tebik::Exception &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BinaryConverter *converter = ZuvFuzz::repository().binaryConverter();
    ZuvFuzz::check(converter != nullptr, "a converter is registered");
    const QList<QByteArray> parts = ZuvFuzz::records(data, size);
    if (parts.isEmpty())
        return 0;

    CusConDefinition definition(parts.first());
    for (int i = 1; i < parts.size(); ++i) {
        try {
            definition.mergeDeviceBlock(quint32(i), parts.at(i), *converter);
        } catch (const Tebik::Exception &) {
            // The device's definition is unreadable; the others still merge.
        }
    }

    if (parts.size() < 2 || definition.trailerSize != CusConDefinition::OwnTrailerSize)
        return 0;
    const std::optional<QByteArray> written = mergedAndWritten(parts.first(), parts.at(1), *converter);
    if (!written)
        return 0;
    const std::optional<QByteArray> again = mergedAndWritten(parts.first(), *written, *converter);
    ZuvFuzz::check(again.has_value(), "a written block merges again");
    ZuvFuzz::check(*again == *written, "a written block merges and writes to the same bytes");
    return 0;
}
