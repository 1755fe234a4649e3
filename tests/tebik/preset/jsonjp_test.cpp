/*
 * Checks the typed access to JSON values, the reading of JSON files and the check of dotted names.
 * Each object or array handed out carries a JsonPath with the file name and the members that led
 * to it, so an error raised deep in a document can name its place. The getters are tested on one
 * parsed document, where "F" stands for the file name, and the file tests write their documents to
 * a temporary folder. Messages are compared as text, mostly through errorOf and expectedError.
 */
#include "tebik/preset/util/jsonjp.h"

#include "testutil.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>

using namespace Tebik;

namespace {

// The members sit on both sides of the limits: 255 and 256 for vendor ids, 65535 and 65536 for
// 16-bit values, and 1e12 far beyond an int. "nul" is present but null, which the tests keep apart
// from the key "zz", which must stay absent.
const char *const kMembers = R"({
    "s": "text", "n": 2.5, "i": 7, "b": true, "nul": null,
    "o": {"x": 1, "inner": {"deep": [10, {"k": 1}]}},
    "a": [1, 2, 3], "big": 1e12, "neg": -1, "v255": 255, "v256": 256,
    "d65535": 65535, "d65536": 65536, "sl": ["a", "b"], "mixed": [1, "2"],
    "ints": [1, 2.5, -3, 1e12], "two": [1, 2], "vec": [1, "x", 3.5],
    "objs": [{"a": 1}, {"b": 2}], "notobjs": [{"a": 1}, 2], "arrs": [[1], [2, 3]]
})";

class JsonGetters : public ::testing::Test
{
protected:
    // Parsed anew for each test; the second argument becomes the file name in the paths.
    void SetUp() override { obj = parseJsonObject(QByteArray(kMembers), QStringLiteral("F")); }
    JsonObjectJP obj;
};

//! Runs f and returns the text of the configuration error it throws.
QString errorOf(const std::function<void()> &f)
{
    try {
        // Any exception other than a ConfigurationError leaves this function, and GoogleTest
        // reports it as a failure of the test.
        f();
    } catch (const ConfigurationError &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

QString expectedError(const char *location, const char *reason)
{
    // arg with two texts fills both places in one pass, so a '%' in the location is not taken for
    // a place marker.
    return QStringLiteral("ConfigurationError: Couldn't parse \"%1\": %2")
        .arg(QString::fromUtf8(location), QString::fromUtf8(reason));
}

struct GetterError
{
    const char *name;
    // Takes the object as a parameter, so one table can hold calls with different return types;
    // the result is dropped.
    std::function<void(const JsonObjectJP &)> call;
    const char *location;
    const char *reason;
};

} // namespace

TEST_F(JsonGetters, ErrorsNameMemberAndReason)
{
    // A missing member and one of the wrong type give the same reason. boolOr throws for null and
    // for a number, unlike stringOr or intOr, which fall back. For ids the type is checked before
    // the range: a text gives "Expected an integer.", while 256 gives "Expected VendorId". A wrong
    // element is reported with the path of its array, "F::$.mixed", and not with its index.
    const std::vector<GetterError> cases{
        {"string of number", [](const JsonObjectJP &o) { o.getString(QStringLiteral("n")); }, "F::$.n", "Expected a string."},
        {"string missing", [](const JsonObjectJP &o) { o.getString(QStringLiteral("zz")); }, "F::$.zz", "Expected a string."},
        {"string of null", [](const JsonObjectJP &o) { o.getString(QStringLiteral("nul")); }, "F::$.nul", "Expected a string."},
        {"bool of string", [](const JsonObjectJP &o) { o.getBool(QStringLiteral("s")); }, "F::$.s", "Expected a boolean."},
        {"boolOr of null", [](const JsonObjectJP &o) { o.boolOr(QStringLiteral("nul"), true); }, "F::$.nul", "Expected a boolean."},
        {"boolOr of number", [](const JsonObjectJP &o) { o.boolOr(QStringLiteral("i"), true); }, "F::$.i", "Expected a boolean."},
        {"double of bool", [](const JsonObjectJP &o) { o.getDouble(QStringLiteral("b")); }, "F::$.b", "Expected a number."},
        {"int of string", [](const JsonObjectJP &o) { o.getInt(QStringLiteral("s")); }, "F::$.s", "Expected an integer."},
        {"int missing", [](const JsonObjectJP &o) { o.getInt(QStringLiteral("zz")); }, "F::$.zz", "Expected an integer."},
        {"vendor 256", [](const JsonObjectJP &o) { o.getVendorId(QStringLiteral("v256")); }, "F::$.v256", "Expected VendorId"},
        {"vendor -1", [](const JsonObjectJP &o) { o.getVendorId(QStringLiteral("neg")); }, "F::$.neg", "Expected VendorId"},
        {"vendor of string", [](const JsonObjectJP &o) { o.getVendorId(QStringLiteral("s")); }, "F::$.s", "Expected an integer."},
        {"type 65536", [](const JsonObjectJP &o) { o.getDeviceTypeId(QStringLiteral("d65536")); }, "F::$.d65536", "Expected DeviceTypeId"},
        {"type -1", [](const JsonObjectJP &o) { o.getDeviceTypeId(QStringLiteral("neg")); }, "F::$.neg", "Expected DeviceTypeId"},
        {"uint16 65536", [](const JsonObjectJP &o) { o.getUInt16(QStringLiteral("d65536")); }, "F::$.d65536", "Value 65536 outside allowed range."},
        {"uint16 -1", [](const JsonObjectJP &o) { o.getUInt16(QStringLiteral("neg")); }, "F::$.neg", "Value -1 outside allowed range."},
        {"object of array", [](const JsonObjectJP &o) { o.getObject(QStringLiteral("a")); }, "F::$.a", "Expected an object."},
        {"array of object", [](const JsonObjectJP &o) { o.getArray(QStringLiteral("o")); }, "F::$.o", "Expected an array."},
        {"double list of strings", [](const JsonObjectJP &o) { o.getDoubleList(QStringLiteral("mixed")); }, "F::$.mixed", "Expected an array of numbers."},
        {"double list of number", [](const JsonObjectJP &o) { o.getDoubleList(QStringLiteral("n")); }, "F::$.n", "Expected an array."},
        {"string list mixed", [](const JsonObjectJP &o) { o.getStringList(QStringLiteral("mixed")); }, "F::$.mixed", "Expected an array of strings."},
        {"string list missing", [](const JsonObjectJP &o) { o.getStringList(QStringLiteral("zz")); }, "F::$.zz", "Expected an array."},
        {"vec3 of two", [](const JsonObjectJP &o) { o.getVec3(QStringLiteral("two")); }, "F::$.two", "Expecting an array with 3 coordinates."},
        {"vec3 of string", [](const JsonObjectJP &o) { o.getVec3(QStringLiteral("s")); }, "F::$.s", "Expected an array."},
        {"nested member", [](const JsonObjectJP &o) { o.getObject(QStringLiteral("o")).getObject(QStringLiteral("inner")).getString(QStringLiteral("deep")); }, "F::$.o.inner.deep", "Expected a string."},
        {"int list mixed", [](const JsonObjectJP &o) { o.getArray(QStringLiteral("mixed")).toIntList(); }, "F::$.mixed", "Expected an array of integers."},
        {"objects", [](const JsonObjectJP &o) { o.getArray(QStringLiteral("notobjs")).objects(); }, "F::$.notobjs", "Expected an array of objects."},
        {"arrays", [](const JsonObjectJP &o) { o.getArray(QStringLiteral("objs")).arrays(); }, "F::$.objs", "Expected an array of arrays."},
        {"string list of array", [](const JsonObjectJP &o) { o.getArray(QStringLiteral("a")).toStringList(); }, "F::$.a", "Expected an array of strings."},
        {"vec2 of three", [](const JsonObjectJP &o) { jsonToVec2(o.getArray(QStringLiteral("a"))); }, "F::$.a", "Expecting an array with 2 coordinates."},
        {"element of element", [](const JsonObjectJP &o) { o.getObject(QStringLiteral("o")).getObject(QStringLiteral("inner")).getArray(QStringLiteral("deep")).objects(); }, "F::$.o.inner.deep", "Expected an array of objects."},
    };
    for (const GetterError &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf([&] { c.call(obj); }), expectedError(c.location, c.reason));
    }
}

// errorOf catches the base class, so it cannot tell whether the more specific ConfigurationErrorJP
// was thrown. This test does.
TEST_F(JsonGetters, ThrowsTheJsonErrorClassWithItsPath)
{
    try {
        obj.getString(QStringLiteral("n"));
        FAIL() << "no exception";
    } catch (const ConfigurationErrorJP &e) {
        EXPECT_EQ(e.message(), expectedError("F::$.n", "Expected a string."));
    }
}

TEST_F(JsonGetters, ValuesOfWellTypedMembers)
{
    EXPECT_EQ(obj.getString(QStringLiteral("s")), QStringLiteral("text"));
    EXPECT_TRUE(obj.getBool(QStringLiteral("b")));
    EXPECT_EQ(obj.getDouble(QStringLiteral("n")), 2.5);
    EXPECT_EQ(obj.getInt(QStringLiteral("i")), 7);
    EXPECT_EQ(obj.getVendorId(QStringLiteral("v255")), 255);
    EXPECT_EQ(obj.getDeviceTypeId(QStringLiteral("d65535")), 65535);
    EXPECT_EQ(obj.getUInt16(QStringLiteral("d65535")), 65535);
    EXPECT_EQ(obj.getDoubleList(QStringLiteral("a")), (QList<double>{1, 2, 3}));
    EXPECT_EQ(obj.getStringList(QStringLiteral("sl")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The text in the middle reads as 0. A vector needs three elements but not three numbers,
    // whereas getDoubleList refuses an array with a text in it.
    EXPECT_EQ(obj.getVec3(QStringLiteral("vec")), (JsonVec3{1.0, 0.0, 3.5}));
    EXPECT_EQ(jsonToVec2(obj.getArray(QStringLiteral("two"))), (JsonVec2{1.0, 2.0}));
}

// A number that does not fit an int is not a type error: getInt returns 0 for it and throws only
// if the member is no number at all.
TEST_F(JsonGetters, NonWholeOrHugeIntegers)
{
    // The value 2.5 is neither rounded nor cut to 2.
    EXPECT_EQ(obj.getInt(QStringLiteral("n")), 0);
    EXPECT_EQ(obj.getInt(QStringLiteral("big")), 0);
    // intOr returns the default in the same cases, so a caller can notice them by passing a value
    // the data cannot hold.
    EXPECT_EQ(obj.intOr(QStringLiteral("n"), 42), 42);
    EXPECT_EQ(obj.intOr(QStringLiteral("big"), 42), 42);
    EXPECT_EQ(obj.intOr(QStringLiteral("i"), 42), 7);
    // Each element follows the rule of getInt: 2.5 and 1e12 become 0 and the list keeps its
    // length.
    EXPECT_EQ(obj.getArray(QStringLiteral("ints")).toIntList(), (QList<int>{1, 0, -3, 0}));
    // 2.5 gives 0, which is a valid vendor id.
    EXPECT_EQ(obj.getVendorId(QStringLiteral("n")), 0);
}

TEST_F(JsonGetters, DefaultsForMissingOrMistypedMembers)
{
    const QString dflt = QStringLiteral("dflt");
    // One key is missing, one holds a number and one holds null. None of them is a text, an object
    // or an array, so each getter below has to fall back.
    for (const char *key : {"zz", "n", "nul"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(obj.stringOr(k, dflt), dflt);
        EXPECT_FALSE(obj.optObject(k).has_value());
        EXPECT_FALSE(obj.optArray(k).has_value());
        EXPECT_EQ(obj.vec3Or(k, JsonVec3{4, 5, 6}), (JsonVec3{4, 5, 6}));
        const JsonArrayJP empty = obj.arrayOrEmpty(k);
        EXPECT_TRUE(empty.array.isEmpty());
        // The substitute array has an empty path, so an error raised from it would name neither
        // file nor member.
        EXPECT_EQ(empty.path.toString(), QStringLiteral("::$"));
    }
    // The number getters need another mistyped member, hence the text "s" in place of the number
    // "n".
    for (const char *key : {"zz", "s", "nul"}) {
        SCOPED_TRACE(key);
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(obj.doubleOr(k, -7.5), -7.5);
        EXPECT_FALSE(obj.optDouble(k).has_value());
        EXPECT_EQ(obj.intOr(k, 9), 9);
    }
    EXPECT_EQ(obj.stringOr(QStringLiteral("s"), dflt), QStringLiteral("text"));
    EXPECT_EQ(obj.doubleOr(QStringLiteral("n"), 0), 2.5);
    EXPECT_EQ(obj.optDouble(QStringLiteral("n")), std::optional<double>(2.5));
    // The default of boolOr is for a missing key only; a key with another type throws, as the
    // error table above shows.
    EXPECT_TRUE(obj.boolOr(QStringLiteral("zz"), true));
    EXPECT_FALSE(obj.boolOr(QStringLiteral("zz"), false));
    EXPECT_TRUE(obj.boolOr(QStringLiteral("b"), false));
    // Two elements are too few, so the whole default is taken; nothing is filled up from it.
    EXPECT_EQ(obj.vec3Or(QStringLiteral("two"), JsonVec3{4, 5, 6}), (JsonVec3{4, 5, 6}));
    // Here the length is right, so the array is used, and its text gives 0 and not the 5 of the
    // default.
    EXPECT_EQ(obj.vec3Or(QStringLiteral("vec"), JsonVec3{4, 5, 6}), (JsonVec3{1, 0, 3.5}));
    EXPECT_EQ(obj.arrayOrEmpty(QStringLiteral("a")).path.toString(), QStringLiteral("F::$.a"));
}

TEST_F(JsonGetters, HandedOutValuesCarryTheirPath)
{
    const JsonArrayJP deep = obj.getObject(QStringLiteral("o")).getObject(QStringLiteral("inner")).getArray(QStringLiteral("deep"));
    EXPECT_EQ(deep.path.toString(), QStringLiteral("F::$.o.inner.deep"));
    const QList<JsonObjectJP> objs = obj.getArray(QStringLiteral("objs")).objects();
    ASSERT_EQ(objs.size(), 2);
    // Elements get their position in the path, counted from 0, and pass it on to the members read
    // from them.
    EXPECT_EQ(objs.at(1).path.toString(), QStringLiteral("F::$.objs[1]"));
    // The element is {"b": 2}; its number is refused as a string, and the message leads through
    // the array to the member.
    EXPECT_EQ(errorOf([&] { objs.at(1).getString(QStringLiteral("b")); }), expectedError("F::$.objs[1].b", "Expected a string."));
    const QList<JsonArrayJP> arrs = obj.getArray(QStringLiteral("arrs")).arrays();
    ASSERT_EQ(arrs.size(), 2);
    EXPECT_EQ(arrs.at(1).path.toString(), QStringLiteral("F::$.arrs[1]"));
    EXPECT_EQ(arrs.at(1).toIntList(), (QList<int>{2, 3}));
    EXPECT_EQ(obj.optObject(QStringLiteral("o"))->path.toString(), QStringLiteral("F::$.o"));
}

TEST(JsonPathText, Forms)
{
    // A path without file name and steps still prints the separator and the root sign.
    EXPECT_EQ(JsonPath().toString(), QStringLiteral("::$"));
    const JsonPath root{QStringLiteral("F"), {}};
    // child takes a name, printed after a dot, or a position, printed in brackets.
    const JsonPath channel = root.child(QStringLiteral("dsp")).child(QStringLiteral("channels")).child(1);
    EXPECT_EQ(channel.toString(), QStringLiteral("F::$.dsp.channels[1]"));
    // child returns a longer path and leaves its own object alone, so one root can serve many
    // branches.
    EXPECT_EQ(root.toString(), QStringLiteral("F::$"));
    EXPECT_EQ(root.child(QStringLiteral("amps")).child(2).toString(), QStringLiteral("F::$.amps[2]"));
}

// File names, keys and reasons can contain '%'. If they were inserted by one arg call after
// another, a "%1" inside an inserted text would be replaced by the next, so they have to come out
// as given.
TEST(JsonErrors, SubjectIsNotFormatted)
{
    const JsonPath p{QStringLiteral("%1"), {QStringLiteral("%2")}};
    EXPECT_EQ(ConfigurationErrorJP(p, QStringLiteral("r %1")).message(),
              QStringLiteral("ConfigurationError: Couldn't parse \"%1::$.%2\": r %1"));
}

class JsonFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

TEST_F(JsonFiles, ReadsObjectWithFileNameInPaths)
{
    const QString path = ZuvTest::writeFile(dir, QStringLiteral("hw.json"), R"({"amps": [{"name": 5}]})");
    const JsonObjectJP root = readJsonFile(path);
    // The path holds the name exactly as it was passed in, and it appears in the message in full.
    EXPECT_EQ(root.path.fileName, path);
    const QList<JsonObjectJP> amps = root.getArray(QStringLiteral("amps")).objects();
    ASSERT_EQ(amps.size(), 1);
    EXPECT_EQ(errorOf([&] { amps.first().getString(QStringLiteral("name")); }),
              QStringLiteral("ConfigurationError: Couldn't parse \"") + path
                  + QStringLiteral("::$.amps[0].name\": Expected a string."));
}

TEST_F(JsonFiles, MissingFile)
{
    const QString path = dir.filePath(QStringLiteral("missing.json"));
    try {
        readJsonFile(path);
        FAIL() << "no exception";
    } catch (const ConfigFileNotFoundError &e) {
        // There is no "::$" after the name, since the file was not opened and there is no place in
        // a document to point to.
        EXPECT_EQ(e.message(), QStringLiteral("ConfigurationError: Couldn't parse \"") + path
                                   + QStringLiteral("\": Failed to open config file"));
    }
    // A directory exists but cannot be read as a file, and it gives the same exception type as a
    // missing one.
    EXPECT_THROW(readJsonFile(dir.path()), ConfigFileNotFoundError);
}

TEST_F(JsonFiles, BrokenOrNonObjectDocumentsNameTheFile)
{
    struct Case
    {
        const char *content;
        // Compared as the beginning of the reason. An empty text accepts any reason, so for those
        // cases only the class of the error and the file name in it are fixed.
        const char *reason;
    };
    // Text after a complete object is an error too, not ignored, and so are bytes that are not
    // valid UTF-8.
    const Case cases[] = {
        {"[1, 2]", "File is not a JSON object."},
        {"\"text\"", ""},
        {"{\"a\": 1,", "Failed parsing JSON:\n"},
        {"", ""},
        {"{\"a\": 1} trailing", "Failed parsing JSON:\n"},
        {"\xff\xfe{", "Failed parsing JSON:\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        // The counter gives each case a file of its own, and the name shows up in the expected
        // prefix.
        const QString path = ZuvTest::writeFile(dir, QStringLiteral("f%1.json").arg(n++), QByteArray(c.content));
        const QString message = errorOf([&] { readJsonFile(path); });
        const QString prefix = QStringLiteral("ConfigurationError: Couldn't parse \"%1::$\": ").arg(path);
        EXPECT_TRUE(message.startsWith(prefix + QString::fromUtf8(c.reason))) << message.toStdString();
        // The parser's own reason and where it stopped follow on a line of their own; nothing else breaks.
        if (message.contains(QStringLiteral("Failed parsing JSON:"))) {
            // The parser's wording is left open. The pattern asks for a second line that starts
            // with a visible character and ends with the offset as a number.
            EXPECT_TRUE(message.contains(QRegularExpression(QStringLiteral("Failed parsing JSON:\n\\S[^\n]* at offset \\d+$"))))
                << message.toStdString();
            EXPECT_EQ(message.count(QLatin1Char('\n')), 1) << message.toStdString();
        } else {
            EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << message.toStdString();
        }
    }
}

// A result of 0 accepts the name; each other code stands for one kind of refusal. Since a name can
// break several rules at once, the table also fixes which of them is reported.
TEST(JsonDottedName, Codes)
{
    struct Case
    {
        const char *id;
        const char *prefix;
        int code;
    };
    // 32 characters give 1, but 31 without a dot pass that check and give 4, because a part may
    // have 15 at most. The first part may have only 9: ten letters before the dot give 6. Empty
    // parts give 5, an empty name 2 and characters such as a blank or an umlaut 3. Parts are
    // checked from left to right, so "a.abcdefghijklmnop..x" gives 4 for its long second part,
    // while "a..abcdefghijklmnop" gives 5. A prefix has to match with its case and be followed by
    // a dot; otherwise the code is 7.
    const Case cases[] = {
        {"brand.part", "brand", 0},
        {"brand.part", "", 0},
        {"brand.sub.part+x-y_z", "brand.sub", 0},
        {"brand.", "", 5},
        {".brand", "", 5},
        {"a..b", "", 5},
        {"abcdefghijklmnopqrstuvwxyz012345", "", 1},
        {"abcdefghijklmnopqrstuvwxyz01234", "", 4},
        {"", "x", 2},
        {"abcdefghij.x", "", 6},
        {"abcdefghi.x", "", 0},
        {"brand part", "", 3},
        {"brand\n", "", 3},
        {"br\xc3\xa4nd.x", "", 3},
        {"a.abcdefghijklmnop", "", 4},
        {"a.abcdefghijklmno", "", 0},
        {"brand.part", "Brand", 7},
        {"brandx.part", "brand", 7},
        {"brand", "brand", 7},
        {"a.abcdefghijklmnop..x", "", 4},
        {"a..abcdefghijklmnop", "", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The ids are decoded as UTF-8, so the bytes c3 a4 arrive as one letter outside the
        // permitted set.
        EXPECT_EQ(checkDottedName(QString::fromUtf8(c.id), QString::fromUtf8(c.prefix)), c.code);
    }
}
