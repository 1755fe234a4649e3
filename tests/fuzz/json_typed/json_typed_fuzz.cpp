// A JSON configuration document read through the typed access: every member
// of every object is asked for as every type. A mistyped member is an
// error with its path, never a crash.

#include "fuzzsupport.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

using namespace Tebik;

namespace {

// Parses the input and walks it depth first, with walkObject and walkArray calling each other for
// nested values. Each typed access runs in its own attempt, so an exception ends that access alone
// and the next one still runs. A document that does not parse ends in the entry point's catch.
template <typename F>
void attempt(F f)
{
    try {
        f();
    } catch (const Tebik::Exception &) {
    }
}

void walkArray(const JsonArrayJP &array, int depth);

void walkObject(const JsonObjectJP &object, int depth)
{
    // The root has depth 0 and each nested object or array adds one, so levels 0 to 20 are read
    // and level 21 returns at once. This bounds the recursion on deeply nested input.
    if (depth > 20)
        return;
    object.path.toString();
    const QStringList keys = object.keys();
    for (const QString &key : keys) {
        attempt([&] { object.getString(key); });
        attempt([&] { object.stringOr(key, QString()); });
        attempt([&] { object.getBool(key); });
        attempt([&] { object.boolOr(key, false); });
        attempt([&] { object.getDouble(key); });
        attempt([&] { object.doubleOr(key, 0.0); });
        attempt([&] { object.optDouble(key); });
        attempt([&] { object.getInt(key); });
        attempt([&] { object.intOr(key, 0); });
        attempt([&] { object.getVendorId(key); });
        attempt([&] { object.getDeviceTypeId(key); });
        attempt([&] { object.getUInt16(key); });
        attempt([&] { object.getDoubleList(key); });
        attempt([&] { object.getStringList(key); });
        attempt([&] { object.getVec3(key); });
        attempt([&] { object.vec3Or(key, JsonVec3{}); });
        attempt([&] { checkDottedName(object.stringOr(key, QString()), key); });
        // A member that is not an object throws before the recursion begins, so only real objects
        // are descended into.
        attempt([&] { walkObject(object.getObject(key), depth + 1); });
        attempt([&] { object.optObject(key); });
        attempt([&] { walkArray(object.getArray(key), depth + 1); });
        attempt([&] { object.optArray(key); });
        attempt([&] { object.arrayOrEmpty(key); });
    }
}

void walkArray(const JsonArrayJP &array, int depth)
{
    if (depth > 20)
        return;
    attempt([&] { array.toDoubleList(); });
    attempt([&] { array.toIntList(); });
    attempt([&] { array.toStringList(); });
    attempt([&] { jsonToVec2(array); });
    attempt([&] { jsonToVec3(array); });
    // Objects and inner arrays are walked in separate attempts, so an array that cannot be read as
    // a list of objects is still tried as a list of arrays.
    attempt([&] {
        for (const JsonObjectJP &object : array.objects())
            walkObject(object, depth + 1);
    });
    attempt([&] {
        for (const JsonArrayJP &inner : array.arrays())
            walkArray(inner, depth + 1);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    try {
        walkObject(parseJsonObject(ZuvFuzz::bytes(data, size), QStringLiteral("fuzz.json")), 0);
    } catch (const Tebik::Exception &) {
    }
    return 0;
}
