// Custom-control values as a device reports them (prefix and one
// type-length-value entry per control). Values that read are written and
// read again to the same values.

#include "fuzzsupport.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"

using namespace Tebik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BinaryConverter *converter = ZuvFuzz::repository().binaryConverter();
    ZuvFuzz::check(converter != nullptr, "a converter is registered");
    std::optional<CusConValues> values;
    try {
        values = converter->cusConValuesFromTlv(ZuvFuzz::bytes(data, size));
    } catch (const Tebik::Exception &) {
        return 0;
    }
    if (!values)
        return 0;
    QByteArray written;
    try {
        written = converter->cusConValuesToTlv(*values);
    } catch (const Tebik::Exception &) {
        return 0; // a value the device form cannot hold
    }
    const std::optional<CusConValues> again = converter->cusConValuesFromTlv(written);
    ZuvFuzz::check(again.has_value(), "written values read again");
    ZuvFuzz::check(converter->cusConValuesToTlv(*again) == written, "written values read back to the same bytes");
    return 0;
}
