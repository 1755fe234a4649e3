/*
 * Reads device configuration files with readDeviceConfiguration and checks what presetLimit,
 * adcInDbu and ampChannel then find in the filled HardwareConfig. The tests write a JSON document
 * to a temporary folder, read it into the config of the fixture and query it by device id and, for
 * limits, by parameter address. Reading adds to what the config already holds, so the order of
 * reads matters where a test reads twice. Error tests compare the message text, with the temporary
 * path replaced by a fixed letter. The last test reads the configuration file from the resources
 * folder instead.
 */
#include "tebik/preset/device/hardwareconfig.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "testutil.h"

#include <QDir>

using namespace Tebik;

namespace {

// Shared by several tests, which rely on its exact numbers. It mixes entries for a whole vendor
// with entries that also give "dti" and "mid" and so hold for one device. It also carries input
// the reader has to tolerate: unknown members ("comment", "extra"), one key with two addresses
// separated by a comma, a text as lower bound, an amp key without '#' and an amp with no channels.
const char *const kConfig = R"({
  "comment": "ignored",
  "preset_limits": [
    {"pti": 4001, "vid": 4, "extra": 1, "limits": {
        "/device/input[*]/eq[*]/gain": [-25, 15],
        "/device/analog-gain, /device/aes-gain": [0, 40],
        "/device/input[*]/delay192": [0, 384000]}},
    {"pti": 4001, "vid": 4, "dti": 176, "mid": 1, "limits": {
        "/device/input[*]/eq[*]/gain": [-6, 6],
        "/device/input[1]/eq[*]/gain": [-3, 3],
        "/device/output[*]/gain": ["a", 5]}},
    {"pti": 4001, "vid": 1, "limits": {"/device/input[*]/delay192": [10, 10]}},
    {"pti": 2100, "vid": 39, "limits": {"/device/output[*]/gain": [-30, 6]}}
  ],
  "hardware_params": [
    {"vid": 4, "dti": 176, "mid": 1, "adc_in_dbu": 22.6,
     "amps": {"#0": [{"extgain_db": 33.6, "dac_out_dbu": 10.41715}, {"extgain_db": 30, "dac_out_dbu": 9}],
              "main": "ignored", "#2": []}},
    {"vid": 49, "dti": 176, "mid": 1, "adc_in_dbu": 20}
  ]
})";

// The models list is part of the identity, so {1} and {1, 1} are different devices. The vendor is
// narrowed to eight bits, so pass 0 to 255.
DeviceSpecMini spec(int vendor, int type, QList<quint16> models)
{
    return DeviceSpecMini(quint8(vendor), DeviceTypeId(type), models);
}

TIAddr addr(const char *text) { return TIAddr::fromString(QString::fromLatin1(text)); }

using Interval = std::optional<std::pair<double, double>>;

// Gives a filled optional; std::nullopt in an expectation means that no limit applies.
Interval interval(double lo, double hi) { return std::make_pair(lo, hi); }

// GoogleTest builds a new fixture for each test, so config starts empty and the folder is removed
// afterwards.
class HardwareConfigFile : public ::testing::Test
{
protected:
    QString write(const QByteArray &content, const QString &name = QStringLiteral("model_config.json"))
    {
        return ZuvTest::writeFile(dir, name, content);
    }

    //! Reads content into config and returns the message of the exception thrown.
    QString errorOf(const QByteArray &content)
    {
        const QString path = write(content, QStringLiteral("bad.json"));
        try {
            readDeviceConfiguration(config, path);
        } catch (const Exception &e) {
            // The folder name differs from run to run, so the path becomes "F" and the expected
            // messages can be fixed texts. Catching the base class Exception matters too, since
            // address errors arrive here without the ConfigurationError prefix.
            return e.message().replace(path, QStringLiteral("F"));
        }
        // A visible text instead of an empty one, so that a comparison with an expected message
        // fails and shows why.
        return QStringLiteral("<no exception>");
    }

    QTemporaryDir dir;
    HardwareConfig config;
};

} // namespace

// A device entry is consulted before the entry of its vendor, and the fallback works for each
// address, not for the entry as a whole. Device 4/176/{1} gets -6 to 6 for the eq gain from its
// own entry, but 0 to 384000 for delay192 from vendor 4, because its own entry has no such key.
TEST_F(HardwareConfigFile, DeviceSpecificLimitsFallBackToVendor)
{
    readDeviceConfiguration(config, write(kConfig));
    const DeviceSpecMini dev = spec(4, 176, {1});
    struct Case
    {
        int pti;
        DeviceSpecMini id;
        const char *address;
        Interval expected;
    };
    // For input[1] two patterns of the device entry match. The result is -6 to 6 and not the
    // narrower -3 to 3: keys are kept in ascending order, '*' sorts before '1', and the first
    // match is taken. Models {1, 1} or {2} miss the device entry and get the vendor's -25 to 15.
    // An address has to match a pattern in full, so one that stops at eq[3] or adds an index to
    // gain finds nothing. The bound "a" reads as 0, which gives 0 to 5.
    const Case cases[] = {
        {4001, dev, "/device/input[1]/eq[3]/gain", interval(-6, 6)},
        {4001, spec(4, 176, {1, 1}), "/device/input[1]/eq[3]/gain", interval(-25, 15)},
        {4001, spec(4, 176, {2}), "/device/input[1]/eq[3]/gain", interval(-25, 15)},
        {4001, spec(4, 9, {}), "/device/input[0]/eq[0]/gain", interval(-25, 15)},
        {4001, dev, "/device/input[0]/delay192", interval(0, 384000)},
        {4001, dev, "/device/output[2]/gain", interval(0, 5)},
        {4001, spec(4, 176, {2}), "/device/output[2]/gain", std::nullopt},
        {4001, dev, "/device/analog-gain", interval(0, 40)},
        {4001, dev, "/device/aes-gain", interval(0, 40)},
        {4001, dev, "/device/ultimo-gain", std::nullopt},
        {4001, dev, "/device/input[1]/eq[3]", std::nullopt},
        {4001, dev, "/device/input[1]/eq[3]/gain[1]", std::nullopt},
        {4001, spec(1, 176, {1}), "/device/input[4]/delay192", interval(10, 10)},
        {4001, spec(36, 176, {1}), "/device/input[1]/eq[3]/gain", std::nullopt},
        {2100, spec(39, 5, {1}), "/device/output[7]/gain", interval(-30, 6)},
        {6501, spec(36, 5, {1}), "/device/output[0]/gain", std::nullopt},
    };
    for (const Case &c : cases) {
        // The cases share one check, so the trace tells which address and device failed.
        SCOPED_TRACE(std::string(c.address) + " for " + c.id.toString().toStdString());
        EXPECT_EQ(config.presetLimit(c.pti, c.id, addr(c.address)), c.expected);
    }
}

TEST_F(HardwareConfigFile, HardwareParameters)
{
    readDeviceConfiguration(config, write(kConfig));
    const DeviceSpecMini dev = spec(4, 176, {1});
    EXPECT_EQ(config.adcInDbu(dev), std::optional<double>(22.6));
    EXPECT_EQ(config.adcInDbu(spec(49, 176, {1})), std::optional<double>(20));
    // Hardware parameters belong to one exact device; there is no fallback to the vendor as there
    // is for limits.
    EXPECT_FALSE(config.adcInDbu(spec(4, 176, {1, 1})).has_value());
    // The first number is the one after '#' in the amp key, the second the position in its list.
    // Amp 0, channel 1 is therefore the second element of "#0", with 30 and 9.
    const auto ch1 = config.ampChannel(dev, 0, 1);
    ASSERT_TRUE(ch1.has_value());
    EXPECT_EQ(ch1->extgainDb, 30);
    EXPECT_EQ(ch1->dacOutDbu, 9);
    EXPECT_EQ(config.ampChannel(dev, 0, 0)->dacOutDbu, 10.41715);
    // Channels 0 and 1 exist. An index past the end or below zero gives an empty optional.
    EXPECT_FALSE(config.ampChannel(dev, 0, 2).has_value());
    EXPECT_FALSE(config.ampChannel(dev, 0, -1).has_value());
    // Amp 1 has no key and amp 2 has an empty list; a caller sees no difference.
    EXPECT_FALSE(config.ampChannel(dev, 1, 0).has_value());
    EXPECT_FALSE(config.ampChannel(dev, 2, 0).has_value());
    // "#0" and "#2" are kept, the empty one included. "main" is skipped because it does not start
    // with '#', whereas a key such as "#x" is an error.
    EXPECT_EQ(config.hardware.value(dev).amps.keys().size(), 2);
    EXPECT_TRUE(config.hardware.value(spec(49, 176, {1})).amps.isEmpty());
    EXPECT_FALSE(config.ampChannel(spec(49, 176, {1}), 0, 0).has_value());
}

TEST_F(HardwareConfigFile, LaterEntriesAndFilesReplaceWholeEntries)
{
    readDeviceConfiguration(config, write(kConfig));
    // Repeats keys on purpose at three levels: the same vendor twice under one pti, the same
    // device twice, and the amp keys "#01" and "#1", which both read as number 1.
    const QByteArray second = R"({
      "preset_limits": [
        {"pti": 4001, "vid": 49, "limits": {"/device/aes-gain": [1, 2]}},
        {"pti": 4001, "vid": 49, "limits": {"/device/aes-gain": [3, 4]}}],
      "hardware_params": [
        {"vid": 4, "dti": 176, "mid": 1, "adc_in_dbu": 1, "amps": {"#01": [{"extgain_db": 1, "dac_out_dbu": 1}],
                                                                  "#1": [{"extgain_db": 2, "dac_out_dbu": 2}]}},
        {"vid": 4, "dti": 176, "mid": 1, "adc_in_dbu": 2, "amps": {"#01": [], "#1": [{"extgain_db": 5, "dac_out_dbu": 5}]}}]
    })";
    readDeviceConfiguration(config, write(second, QStringLiteral("second.json")));
    // pti 4001 of the second file replaces the first file's table as a whole.
    EXPECT_EQ(config.presetLimit(4001, spec(49, 1, {1}), addr("/device/aes-gain")), interval(3, 4));
    // Vendor 4 had this limit in the first file. It is gone because the tables are replaced for
    // each pti and not merged by vendor; pti 2100 is absent from the second file and survives.
    EXPECT_FALSE(config.presetLimit(4001, spec(4, 176, {1}), addr("/device/aes-gain")).has_value());
    EXPECT_EQ(config.presetLimit(2100, spec(39, 5, {1}), addr("/device/output[7]/gain")), interval(-30, 6));
    EXPECT_EQ(config.adcInDbu(spec(4, 176, {1})), std::optional<double>(2));
    // The later of the two device entries counts, and in it "#1" sorts after "#01", so its list
    // replaces the empty one and yields 5.
    EXPECT_EQ(config.ampChannel(spec(4, 176, {1}), 1, 0)->extgainDb, 5);
    // Hardware entries are replaced for each device, so one that the second file does not mention
    // keeps its values.
    EXPECT_EQ(config.adcInDbu(spec(49, 176, {1})), std::optional<double>(20));
}

// The texts are compared in full, so rewording a message or changing the order of the checks in
// the reader shows up here.
TEST_F(HardwareConfigFile, ErrorsAreExact)
{
    // Puts one limits object into an otherwise valid document, so that nothing else can cause the
    // error. hwDoc does the same for one element of hardware_params.
    const auto limitsDoc = [](const char *limits) {
        return QByteArray(R"({"preset_limits": [{"pti": 1, "vid": 4, "limits": )") + limits
               + R"(}], "hardware_params": []})";
    };
    const auto hwDoc = [](const char *element) {
        return QByteArray(R"({"preset_limits": [], "hardware_params": [)") + element + "]}";
    };
    const QString prefix = QStringLiteral("ConfigurationError: Couldn't parse ");
    struct Case
    {
        const char *name;
        QByteArray content;
        // A null message marks the case whose text ends in the parser's own words; only its
        // beginning is compared.
        QString message;
    };
    // Some cases fix the order of checks. The document with vid 256 also lacks limits, yet the vid
    // is reported. The address "a" with the value 7 is wrong twice, and the address error wins, so
    // patterns are parsed before intervals. "dti" and "mid" go together: either one alone reports
    // the other as missing. Interval errors name just "limits" and not the full path, and address
    // errors carry no prefix.
    const Case cases[] = {
        {"no limits array", R"({"hardware_params": []})", prefix + "\"F::$.preset_limits\": Expected an array."},
        {"no hardware array", R"({"preset_limits": []})", prefix + "\"F::$.hardware_params\": Expected an array."},
        {"element not object", R"({"preset_limits": [1], "hardware_params": []})",
         prefix + "\"F::$.preset_limits\": Expected an array of objects."},
        {"pti missing", R"({"preset_limits": [{"vid": 4, "limits": {}}], "hardware_params": []})",
         prefix + "\"F::$.preset_limits[0].pti\": Expected an integer."},
        {"vid 256", R"({"preset_limits": [{"pti": 1, "vid": 256}], "hardware_params": []})",
         prefix + "\"F::$.preset_limits[0].vid\": Expected VendorId"},
        {"limits missing", R"({"preset_limits": [{"pti": 1, "vid": 4}], "hardware_params": []})",
         prefix + "\"F::$.preset_limits[0].limits\": Expected an object."},
        {"dti without mid", R"({"preset_limits": [{"pti": 1, "vid": 4, "dti": 176, "limits": {}}], "hardware_params": []})",
         prefix + "\"F::$.preset_limits[0].mid\": Expected an integer."},
        {"mid without dti", R"({"preset_limits": [{"pti": 1, "vid": 4, "mid": 1, "limits": {}}], "hardware_params": []})",
         prefix + "\"F::$.preset_limits[0].dti\": Expected an integer."},
        {"mid 70000", R"({"preset_limits": [{"pti": 1, "vid": 4, "dti": 1, "mid": 70000, "limits": {}}], "hardware_params": []})",
         prefix + "\"F::$.preset_limits[0].mid\": Value 70000 outside allowed range."},
        {"descending", limitsDoc(R"({"/a": [10, 5]})"), prefix + "\"limits\": Must be in ascending order"},
        {"one element", limitsDoc(R"({"/a": [10]})"), prefix + "\"limits\": Expecting an interval"},
        {"number", limitsDoc(R"({"/a": 10})"), prefix + "\"limits\": Expecting an interval"},
        {"three elements", limitsDoc(R"({"/a": [1, 2, 3]})"), prefix + "\"limits\": Expecting an interval"},
        {"bad pattern", limitsDoc(R"({"/a[x]": [1, 2]})"), QStringLiteral("Address \"a[x]\" invalid: TIBA parse error")},
        {"pattern before interval", limitsDoc(R"({"a": 7})"), QStringLiteral("Address \"a\" invalid: must start with a '/'")},
        {"hw dti 65536", hwDoc(R"({"vid": 4, "dti": 65536, "mid": 1, "adc_in_dbu": 1})"),
         prefix + "\"F::$.hardware_params[0].dti\": Expected DeviceTypeId"},
        {"hw mid -1", hwDoc(R"({"vid": 4, "dti": 1, "mid": -1, "adc_in_dbu": 1})"),
         prefix + "\"F::$.hardware_params[0].mid\": Value -1 outside allowed range."},
        {"hw adc string", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": "22"})"),
         prefix + "\"F::$.hardware_params[0].adc_in_dbu\": Expected a number."},
        {"amps not object", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": 1, "amps": []})"),
         prefix + "\"F::$.hardware_params[0].amps\": Expected an object."},
        {"amp key not numeric", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": 1, "amps": {"#0": [], "#x": []}})"),
         prefix + "\"F::$.hardware_params[0].amps\": Keys must be numeric if starting with '#'"},
        {"amp key bare hash", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": 1, "amps": {"#": []}})"),
         prefix + "\"F::$.hardware_params[0].amps\": Keys must be numeric if starting with '#'"},
        {"amp list not array", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": 1, "amps": {"#0": {}}})"),
         prefix + "\"F::$.hardware_params[0].amps.#0\": Expected an array."},
        {"channel not object", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": 1, "amps": {"#0": [1]}})"),
         prefix + "\"F::$.hardware_params[0].amps.#0\": Expected an array of objects."},
        {"channel missing dac", hwDoc(R"({"vid": 4, "dti": 1, "mid": 1, "adc_in_dbu": 1, "amps": {"#0": [{"extgain_db": 1}]}})"),
         prefix + "\"F::$.hardware_params[0].amps.#0[0].dac_out_dbu\": Expected a number."},
        {"not json", "{", QString()},
        {"top-level array", "[]", prefix + "\"F::$\": File is not a JSON object."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = errorOf(c.content);
        // isNull and not isEmpty: the marker is an unset string, not a blank one.
        if (c.message.isNull())
            EXPECT_TRUE(message.startsWith(prefix + "\"F::$\": Failed parsing JSON:\n")) << message.toStdString();
        else
            EXPECT_EQ(message, c.message);
    }
}

// Equal bounds are a valid interval, since only a descending pair is refused. A bound that is not
// a number, be it text or null, reads as 0 without an error.
TEST_F(HardwareConfigFile, IntervalEdgeValues)
{
    const QByteArray doc = R"({"preset_limits": [{"pti": 1, "vid": 4, "limits": {
        "/same": [10, 10], "/text": ["a", 5], "/null": [null, 1]}}], "hardware_params": []})";
    readDeviceConfiguration(config, write(doc));
    const DeviceSpecMini id = spec(4, 1, {1});
    EXPECT_EQ(config.presetLimit(1, id, addr("/same")), interval(10, 10));
    EXPECT_EQ(config.presetLimit(1, id, addr("/text")), interval(0, 5));
    EXPECT_EQ(config.presetLimit(1, id, addr("/null")), interval(0, 1));
    // Intervals keep ascending key order.
    const QList<PresetLimit> list = config.limits.value(1).byVendor.value(4);
    // Stops here on a wrong size, because at(2) below would go past the end of a shorter list.
    ASSERT_EQ(list.size(), 3);
    // The file lists same, text, null; sorted by key that becomes null, same, text. This order
    // decides which of several matching patterns is found first.
    EXPECT_EQ(list.at(0).patterns.first().first().tag, QStringLiteral("null"));
    EXPECT_EQ(list.at(2).patterns.first().first().tag, QStringLiteral("text"));
}

TEST_F(HardwareConfigFile, BrokenFileLeavesConfigurationUnchanged)
{
    readDeviceConfiguration(config, write(kConfig));
    // The limits part is valid and would empty the table of pti 4001; the error comes later, from
    // the hardware element without "dti". So the old values below survive only if nothing is
    // stored before the whole file has been read.
    const QByteArray broken = R"({"preset_limits": [{"pti": 4001, "vid": 4, "limits": {}}],
                                  "hardware_params": [{"vid": 4}]})";
    EXPECT_FALSE(errorOf(broken).isEmpty());
    // Comes from the vendor entry of the first file, the very table the broken file would have
    // replaced.
    EXPECT_EQ(config.presetLimit(4001, spec(4, 9, {1}), addr("/device/analog-gain")), interval(0, 40));
    EXPECT_TRUE(config.adcInDbu(spec(4, 176, {1})).has_value());
}

TEST_F(HardwareConfigFile, MissingFile)
{
    const QString path = dir.filePath(QStringLiteral("none.json"));
    // A file that cannot be opened has an exception type of its own, so callers can tell it from a
    // file with bad content.
    EXPECT_THROW(readDeviceConfiguration(config, path), ConfigFileNotFoundError);
    EXPECT_TRUE(config.limits.isEmpty());
}

// The numbers mirror the resource file and not kConfig: the eq gain is -25 to 15 here, while the
// same device has -6 to 6 in the test document. An edit of that file may need one here too.
TEST(HardwareConfigShipped, ClampsEqGainOfGlobalPresets)
{
    // The test data folder need not exist, so the path is cleaned before use.
    const QString path = QDir::cleanPath(QStringLiteral(ZUV_TEST_DATA_DIR "/../../../../resources/model_config.json"));
    // Without the file the remaining checks would report nothing but follow-on errors.
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    HardwareConfig config;
    readDeviceConfiguration(config, path);
    const DeviceSpecMini dev(4, DeviceTypeId(176), {1});
    EXPECT_EQ(config.presetLimit(4001, dev, addr("/device/input[1]/eq[3]/gain")), interval(-25, 15));
    EXPECT_FALSE(config.presetLimit(4001, DeviceSpecMini(36, DeviceTypeId(176), {1}), addr("/device/input[1]/eq[3]/gain")));
    EXPECT_EQ(config.presetLimit(4001, DeviceSpecMini(1, DeviceTypeId(3), {1}), addr("/device/input[0]/delay192")),
              interval(0, 384000));
    EXPECT_EQ(config.presetLimit(2100, DeviceSpecMini(39, DeviceTypeId(3), {1}),
                                 addr("/device/output[1]/band-peaklimiter/threshold-vpk")),
              interval(3.8, 3886.8));
    EXPECT_EQ(config.adcInDbu(dev), std::optional<double>(22.6));
    // Channels count from 0, so amp 0 of this device has exactly four.
    ASSERT_TRUE(config.ampChannel(dev, 0, 3).has_value());
    EXPECT_FALSE(config.ampChannel(dev, 0, 4).has_value());
    EXPECT_DOUBLE_EQ(config.ampChannel(DeviceSpecMini(49, DeviceTypeId(176), {1}), 0, 0)->dacOutDbu, 10.41715);
}
