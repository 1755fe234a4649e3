// The JSON text of one custom-control value as stored controls keep it in
// project files. The first byte picks the control kind, the rest is the text.
// A value that reads is written, and the text read again writes the same.

#include "fuzzsupport.h"

#include "tebil/cus/cusconvaluejson.h"

#include <exception>

using Tebik::CusConCtlType;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    if (size == 0)
        return 0;
    const auto type = CusConCtlType(data[0] % 6 == 5 ? 255 : data[0] % 6);
    const QString text = QString::fromUtf8(ZuvFuzz::bytes(data + 1, size - 1));
    QVariant value;
    try {
        value = Tebil::Cus::valueFromJson(text, type);
    } catch (const std::exception &) {
        return 0;
    }
    const QString written = Tebil::Cus::valueToJson(value, type);
    if (type == CusConCtlType::Mute || type == CusConCtlType::LevelMeter || type == CusConCtlType::NOTSET)
        return 0;
    QVariant again;
    try {
        again = Tebil::Cus::valueFromJson(written, type);
    } catch (const std::exception &) {
        ZuvFuzz::fail("a written value reads again");
    }
    ZuvFuzz::check(Tebil::Cus::valueToJson(again, type) == written, "a written value reads back to the same text");
    return 0;
}
