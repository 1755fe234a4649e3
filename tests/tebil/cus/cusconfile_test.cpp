/*
 * Writes custom controller definitions, with or without their values, to JSON files and checks
 * both the text and what is read back from it. The tests build their objects in memory with the
 * small helpers below, write them into a temporary directory and compare fields, bytes or log
 * lines. Reading reports trouble through null pointers in the returned CusConFile and a log
 * message, while writing throws and must leave the old target as it was. The parameterised tests
 * start from one good text or one pair of EQs and vary it case by case, so they depend on the
 * exact layout the writer gives.
 */
#include "tebil/cus/cusconfile.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"

#include "logcapture.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <exception>
#include <limits>

namespace {

using Tebik::CusConCtlType;
using Tebil::Cus::readCusConFile;
using Tebil::Cus::writeCusConFile;

// Gives an EQ value that is set, even for an empty list. A default-constructed CusConEqValue is
// null instead, and the tests keep the two apart.
Tebik::CusConEqValue bands(std::initializer_list<Tebik::EqBand> list)
{
    return Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(list));
}

// Fills the fields directly and checks nothing, so a test can also pass a kind outside the
// enumeration, such as CusConCtlType(5). Without the last argument the default EQ stays null.
Tebik::CusConCtlDefinition control(const char *name, CusConCtlType type, quint32 device, const char *address,
                                   Tebik::CusConEqValue eq = {})
{
    Tebik::CusConCtlDefinition c;
    c.name = name;
    c.type = type;
    c.connections.push_back({device, Tebik::TIAddr::fromString(QString::fromLatin1(address))});
    c.defaultValueEq = eq;
    return c;
}

// The content is not matched against the kind: the caller must wrap the type that belongs to it,
// for example a CusConGainValue for Gain or an int for Delay. An invalid QVariant stands for a
// kind without a value, the level meter.
Tebik::CusConValue value(CusConCtlType type, QVariant content, bool isBypass = false)
{
    Tebik::CusConValue v;
    v.type = type;
    v.value = content;
    v.isBypass = isBypass;
    return v;
}

// GoogleTest makes a new fixture object for each test, so every test has a directory of its own
// and no file is carried over from another one.
class CusConFileTest : public ::testing::Test
{
protected:
    // Runs before the test body, so the registration comes ahead of the first QVariant a test
    // fills with one of these types. The two derived fixtures inherit it.
    void SetUp() override { Tebik::registerCusConMetaTypes(); }

    //! One control of every kind, the EQ with two bands, on two devices.
    static Tebik::CusConDefinition fullDefinition()
    {
        Tebik::CusConDefinition def(QStringLiteral("Stage left"), QColor(10, 20, 30), QByteArray("abcdefghijklmnopqrstuv"));
        // addControl also gathers the devices: the connections name 7, 3, 7, 7 and 3, which end up
        // as the sorted sources 3 and 7 with nDevicesInvolved at 2. The text checks and several
        // hostile cases search for exactly these numbers.
        def.addControl(control("Main", CusConCtlType::Gain, 7, "/device[0]/channel[1]/gain[0]"));
        def.addControl(control("Tone", CusConCtlType::EqParametric, 3, "/device[0]/channel[0]/eq[2]",
                               bands({{Tebik::BiquadParam{100.0, 2, 0.7, -1.5}, true},
                                      {Tebik::BiquadParam{2500.5, 4, 2.0, 3.0}, false}})));
        def.addControl(control("Hush", CusConCtlType::Mute, 7, "/device[0]/channel[1]/mute[0]"));
        def.addControl(control("Wait", CusConCtlType::Delay, 7, "/device[0]/channel[1]/delay[0]"));
        def.addControl(control("Meter", CusConCtlType::LevelMeter, 3, "/device[0]/channel[0]"));
        return def;
    }

    // Belongs to fullDefinition(): same number of entries, same kinds in the same order and two
    // bands for the EQ. The reader compares the values with the controls by position and gives
    // neither part when they disagree, so a change to one function needs the same change in the
    // other.
    static Tebik::CusConValues fullValues()
    {
        Tebik::CusConGainValue gain;
        gain.gain = -6.5;
        gain.isMute = true;
        Tebik::CusConValues values;
        values.isBypass = true;
        // The EQ's frequencies differ from those of the control's default EQ on purpose of the
        // searches below: "freq": 8000.0 occurs in the values alone and "freq": 100.0 in the
        // definition alone, so replacing one of them touches a single place.
        values.ctlValues = {
            value(CusConCtlType::Gain, QVariant::fromValue(gain)),
            value(CusConCtlType::EqParametric,
                  QVariant::fromValue(bands({{Tebik::BiquadParam{80.0, 4, 1.0, 2.0}, true},
                                             {Tebik::BiquadParam{8000.0, 7, 0.5, -3.25}, true}})),
                  true),
            value(CusConCtlType::Mute, QVariant::fromValue(Tebik::CusConMuteValue::Muted)),
            value(CusConCtlType::Delay, QVariant(480)),
            value(CusConCtlType::LevelMeter, QVariant()),
        };
        return values;
    }

    // Uses EXPECT because ASSERT needs a void function. If the file cannot be opened, the failure
    // is recorded and an empty array goes on to the caller's comparison.
    QByteArray fileText(const QString &path) const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Removes the directory and its files when the fixture is destroyed.
    QTemporaryDir dir;
};

// Compares the default EQs by band count and null state, not band by band, and leaves out the
// colour and isMadeHere. The round-trip test covers the rest by checking the colour itself and
// comparing the text written from the read definition with the first text.
void expectSameDefinition(const Tebik::CusConDefinition &a, const Tebik::CusConDefinition &b)
{
    EXPECT_EQ(a.cusConId, b.cusConId);
    EXPECT_EQ(a.displayName, b.displayName);
    EXPECT_EQ(a.dataSources, b.dataSources);
    EXPECT_EQ(a.nDevicesInvolved, b.nDevicesInvolved);
    EXPECT_EQ(a.isConsistent, b.isConsistent);
    // Must stop here on a difference, because the loop indexes both lists with the size of the
    // first. As an ASSERT in a helper it leaves this function, not the calling test.
    ASSERT_EQ(a.controls.size(), b.controls.size());
    for (size_t i = 0; i < a.controls.size(); ++i) {
        EXPECT_EQ(a.controls[i].name, b.controls[i].name);
        EXPECT_EQ(a.controls[i].type, b.controls[i].type);
        EXPECT_EQ(a.controls[i].connections, b.controls[i].connections);
        EXPECT_EQ(a.controls[i].defaultValueEq.nBands(), b.controls[i].defaultValueEq.nBands());
        EXPECT_EQ(a.controls[i].defaultValueEq.isNull(), b.controls[i].defaultValueEq.isNull());
    }
}

TEST_F(CusConFileTest, DefinitionAndValuesOfEveryKindReadBackAndWriteTheSameText)
{
    const Tebik::CusConDefinition def = fullDefinition();
    const Tebik::CusConValues values = fullValues();
    const QString path = dir.filePath("a.tvcd");
    writeCusConFile(def, &values, path);

    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.definition);
    ASSERT_TRUE(file.values);
    expectSameDefinition(*file.definition, def);
    EXPECT_EQ(file.definition->displayColour, QColor(10, 20, 30));
    EXPECT_TRUE(*file.values == values);

    const QString again = dir.filePath("b.tvcd");
    // Writing what was read shows up losses the field checks do not look at, such as the contents
    // of the default EQ's bands.
    writeCusConFile(*file.definition, file.values.get(), again);
    EXPECT_EQ(fileText(again), fileText(path));

    const QByteArray text = fileText(path);
    // Versions stand only in the first object of each record type: definition,
    // control, connection, EQ, band, values, control value, gain value.
    EXPECT_EQ(text.count("\"cereal_class_version\""), 8);
    EXPECT_TRUE(text.startsWith("{\n    \"CusConDefinition\": {\n        \"cereal_class_version\": 1,"));
    // The text ends at the closing brace, without a line break.
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_TRUE(text.contains("\"address\": \"/device[0]/channel[1]/gain[0]\""));
    // The sources come out in ascending order, although device 7 was added first.
    EXPECT_TRUE(text.contains("\"dataSources\": [\n            3,\n            7\n        ]"));
    EXPECT_TRUE(text.contains("\"value\": true,")); // the mute
    // A whole number of type double keeps its ".0" in the text.
    EXPECT_TRUE(text.contains("\"freq\": 8000.0,"));
}

TEST_F(CusConFileTest, EmptyControllerWithoutValuesAndColour)
{
    const Tebik::CusConDefinition def(QStringLiteral("Empty"), QColor(), QByteArray("id"));
    const QString path = dir.filePath("empty.tvcd");
    writeCusConFile(def, nullptr, path);
    const QByteArray text = fileText(path);
    EXPECT_TRUE(text.contains("\"controls\": []"));
    // An unset colour is written as 4278190080, which is 0xFF000000 or opaque black. The file
    // therefore cannot tell it from real black, and below it reads back as the valid colour
    // QColor(0, 0, 0).
    EXPECT_TRUE(text.contains("\"value2\": 4278190080"));
    // A null values pointer leaves out the whole section instead of writing an empty one.
    EXPECT_FALSE(text.contains("CusConValues"));

    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.definition);
    EXPECT_FALSE(file.values);
    EXPECT_EQ(file.definition->displayColour, QColor(0, 0, 0));
    // Missing values are a normal state of a file: the definition is still given and the message
    // stays at debug level.
    EXPECT_TRUE(log.contains(QtDebugMsg, "No CusCon values in"));
}

TEST_F(CusConFileTest, WritingReplacesTheTargetOnlyWhenTheWholeFileIsWritten)
{
    const QString path = ZuvTest::writeFile(dir, "kept.tvcd", "previous");
    Tebik::CusConDefinition def(QStringLiteral("Odd"), QColor(), QByteArray("id"));
    // Kind 5 is unknown to the writer of values but not refused by addControl. That makes the
    // write fail in the values section, after a valid definition.
    def.addControl(control("X", CusConCtlType(5), 1, "/device[0]"));
    Tebik::CusConValues values;
    values.ctlValues = {value(CusConCtlType(5), QVariant())};
    // Written out instead of EXPECT_THROW because the text of the exception is checked too. The
    // comparison looks at its end, so words put in front of the reason do no harm.
    try {
        writeCusConFile(def, &values, path);
        ADD_FAILURE() << "a value of an unknown kind was written";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith("Unknown value type 0x05")) << e.what();
    }
    // The target held this text before the failed write and must still hold it, not a part of the
    // new document.
    EXPECT_EQ(fileText(path), QByteArray("previous"));

    // The writer does not create missing directories; it throws.
    EXPECT_THROW(writeCusConFile(def, nullptr, dir.filePath("missing/x.tvcd")), std::exception);
    // Without values the unknown kind is only a control kind and reads back.
    writeCusConFile(def, nullptr, path);
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.definition);
    EXPECT_EQ(int(file.definition->controls.at(0).type), 5);
}

TEST_F(CusConFileTest, LatinOneNameAndRepeatedSourcesAndVersionZero)
{
    // The escape ends after "fc" because "h" is no hexadecimal digit, so the name has six
    // characters.
    Tebik::CusConDefinition def(QString::fromLatin1("B\xfchne"), QColor(1, 2, 3), QByteArray("id"));
    const QString path = dir.filePath("latin.tvcd");
    writeCusConFile(def, nullptr, path);
    // The name goes into the file as Latin-1, with the single byte FC for the umlaut, where UTF-8
    // would have the two bytes C3 BC. The file as a whole is therefore not valid UTF-8.
    EXPECT_TRUE(fileText(path).contains("\"B\xfchne\""));
    EXPECT_EQ(readCusConFile(path).definition->nameAsQString(), QString::fromLatin1("B\xfchne"));

    QByteArray text = fileText(path);
    // Works on a definition without controls: its source list is empty, and the definition's own
    // version is the only one in the text, so the next replacement cannot hit another record.
    text.replace("\"dataSources\": []", "\"dataSources\": [7, 3, 7]");
    text.replace("\"cereal_class_version\": 1", "\"cereal_class_version\": 0");
    const Tebil::Cus::CusConFile file = readCusConFile(ZuvTest::writeFile(dir, "v0.tvcd", text));
    ASSERT_TRUE(file.definition);
    // The list is read into a set: 7, 3, 7 becomes 3 and 7 without an error.
    EXPECT_EQ(file.definition->dataSources, (std::set<quint32>{3, 7}));
    // In version 0 the colour is not read, so it stays unset although the text still holds the
    // number for QColor(1, 2, 3).
    EXPECT_FALSE(file.definition->displayColour.isValid());
}

// One damaged file and what may still be read from it. The damage is a text replacement in the
// file written from fullDefinition() and fullValues().
struct HostileCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char *name;
    //! Applied to the text of the full controller; empty from: the whole file is to.
    const char *from;
    const char *to;
    // With a definition the reason is expected at debug level, without one as a warning.
    bool hasDefinition;
    bool hasValues;
    // A part of the expected message; it need not be the whole line.
    const char *logText;
};

class CusConFileHostileTest : public CusConFileTest, public ::testing::WithParamInterface<HostileCase>
{
};

// The rule behind the cases: a broken definition, or values that do not fit it, give nothing at
// all, while values that merely cannot be read are dropped and the definition stays usable.
TEST_P(CusConFileHostileTest, GivesWhatItCanAndNeverHalfAController)
{
    const HostileCase &c = GetParam();
    const Tebik::CusConValues values = fullValues();
    const QString good = dir.filePath("good.tvcd");
    writeCusConFile(fullDefinition(), &values, good);
    QByteArray text = fileText(good);
    if (*c.from) {
        // Stops a case whose search text no longer occurs. Without this the undamaged file would
        // be read and the case would test nothing it is named for.
        ASSERT_TRUE(text.contains(c.from)) << c.from;
        // Replaces all occurrences: "deviceUniqueId": 3, for example stands in the connections of
        // both Tone and Meter, and both are changed.
        text.replace(c.from, c.to);
    } else {
        text = c.to;
    }
    // Starts after the good file is written, so the messages it holds come from reading the
    // damaged one.
    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(ZuvTest::writeFile(dir, "bad.tvcd", text));
    EXPECT_EQ(bool(file.definition), c.hasDefinition);
    EXPECT_EQ(bool(file.values), c.hasValues);
    EXPECT_TRUE(log.contains(c.hasDefinition ? QtDebugMsg : QtWarningMsg, c.logText)) << log.lines().join('\n').toStdString();
    // A text refused for its syntax must be reported with the parser's reason, not with the
    // assertion wording used for members of a wrong type.
    if (QByteArray(c.logText).contains("Failed parsing JSON")) {
        EXPECT_FALSE(log.contains(QtWarningMsg, "rapidjson")) << log.lines().join('\n').toStdString();
    }
}

// The search texts include the writer's line breaks and indentation, so a layout change breaks
// them. "NegativeSource" needs its twelve blanks to find the 3 in the source list and not a device
// id. "OneValueTooFew" cuts the meter's entry, leaving four values for five controls.
// "EqValueWithOtherBandCount" closes the 8000 Hz band early and opens another, giving three bands
// against two in the control. The last three damage the values section only, so the definition
// survives.
const HostileCase hostileCases[] = {
    {"NotJson", "", "not json", false, false, "not readable:"},
    {"ArrayRoot", "", "[{\"CusConDefinition\": {}}]", false, false, "not readable:"},
    {"DeepNesting", "", "{\"a\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}", false, false, "nested too deeply"},
    // The archive's number parser reads out of bounds on literals of hundreds of digits.
    {"NumberOfHundredsOfDigits", "\"freq\": 100.0,", "\"freq\": 0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001,", false, false, "a number is too long"},
    // ... and before or past its table of powers of ten on literals far outside the range of a double.
    {"NumberFarBelowTheSmallestDouble", "\"freq\": 100.0,", "\"freq\": 888888.8888444403E-339,", false, false, "a number is out of range"},
    {"NumberFarAboveTheLargestDouble", "\"freq\": 100.0,", "\"freq\": 0.00012e+315,", false, false, "a number is out of range"},
    // Text that is no JSON gives the parser's reason, as every JSON reader does.
    {"TrailingContent", "\n    }\n}", "\n    }\n}}", false, false, "not readable: Custom controller file: Failed parsing JSON:\n"},
    {"ClosingBraceMissing", "\n    }\n}", "\n    }\n", false, false, "not readable: Custom controller file: Failed parsing JSON:\n"},
    {"CommaMissing", "\"name\": \"Main\",", "\"name\": \"Main\"", false, false, "not readable: Custom controller file: Failed parsing JSON:\n"},
    {"NoDefinition", "CusConDefinition", "Something", false, false, "not readable:"},
    {"MalformedAddress", "/device[0]/channel[1]/gain[0]", "/device[x", false, false, "not readable:"},
    // A member of another JSON type fails in the archive's own words.
    {"NameOfWrongType", "\"name\": \"Main\"", "\"name\": 12", false, false, "not readable: rapidjson internal assertion failure:"},
    {"NegativeSource", "            3,\n", "            -3,\n", false, false, "not readable: rapidjson internal assertion failure:"},
    {"CountAsText", "\"nDevicesInvolved\": 2,", "\"nDevicesInvolved\": \"2\",", false, false, "not readable: rapidjson internal assertion failure:"},
    {"UniqueIdBeyond32Bits", "\"deviceUniqueId\": 3,", "\"deviceUniqueId\": 4294967296,", false, false, "not readable: rapidjson internal assertion failure:"},
    {"FrequencyAsText", "\"freq\": 100.0,", "\"freq\": \"100.0\",", false, false, "not readable: rapidjson internal assertion failure:"},
    {"VersionMissing", "\"cereal_class_version\": 1,", "", false, false, "not readable:"},
    {"ValueOfUnknownKind", "\"type\": 1,\n                \"value\": 480", "\"type\": 5,\n                \"value\": 480", false, false, "not readable:"},
    {"OneValueTooFew", ",\n            {\n                \"type\": 3,\n                \"isBypass\": false\n            }", "", false, false, "inconsistent"},
    {"EqValueWithOtherBandCount", "\"freq\": 8000.0,", "\"freq\": 8000.0, \"type\": 7, \"q\": 0.5, \"gain\": 1.0}, \"second\": true}, {\"first\": {\"freq\": 1.0,", false, false, "inconsistent"},
    {"ValueKindDiffersFromControl", "\"type\": 1,\n                \"value\": 480", "\"type\": 2,\n                \"value\": true", false, false, "inconsistent"},
    {"DelayOfWrongType", "\"value\": 480", "\"value\": \"480\"", true, false, "rapidjson internal assertion failure:"},
    {"BandTypeNotWhole", "\"type\": 7,", "\"type\": 7.5,", true, false, "No CusCon values in"},
    {"ValuesWithoutList", "\"ctlValues\"", "\"other\"", true, false, "No CusCon values in"},
};

// The generator puts the case's name in place of a running index, so a failing case can be found
// and run by name.
INSTANTIATE_TEST_SUITE_P(Files, CusConFileHostileTest, ::testing::ValuesIn(hostileCases),
                         [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

// A file that is not there is handled like a damaged one: two null pointers and a warning, no
// exception.
TEST_F(CusConFileTest, MissingFileIsUnreadable)
{
    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(dir.filePath("none.tvcd"));
    EXPECT_FALSE(file.definition);
    EXPECT_FALSE(file.values);
    EXPECT_TRUE(log.contains(QtWarningMsg, "not readable:"));
}

//! A Gain and a two-band EQ control with values, as the writer must lay them out to the byte.
const char expectedGainAndEqText[] = R"({
    "CusConDefinition": {
        "cereal_class_version": 1,
        "id": "id-1",
        "controls": [
            {
                "cereal_class_version": 0,
                "name": "Vol",
                "type": 0,
                "connections": [
                    {
                        "cereal_class_version": 0,
                        "deviceUniqueId": 7,
                        "address": "/device[0]/input[0]/gain[0]"
                    }
                ],
                "defaultValueEq": {
                    "cereal_class_version": 0,
                    "value0": false
                }
            },
            {
                "name": "Tone",
                "type": 4,
                "connections": [
                    {
                        "deviceUniqueId": 3,
                        "address": "/device[0]/input[1]"
                    }
                ],
                "defaultValueEq": {
                    "value0": true,
                    "value1": [
                        {
                            "first": {
                                "cereal_class_version": 0,
                                "freq": 1000.0,
                                "type": 4,
                                "q": 0.577315,
                                "gain": 0.0
                            },
                            "second": true
                        },
                        {
                            "first": {
                                "freq": 250.5,
                                "type": 2,
                                "q": 0.7,
                                "gain": -3.0
                            },
                            "second": false
                        }
                    ]
                }
            }
        ],
        "displayName": "Desk",
        "dataSources": [
            3,
            7
        ],
        "nDevicesInvolved": 2,
        "value0": true,
        "value1": true,
        "value2": 4294934528
    },
    "CusConValues": {
        "cereal_class_version": 0,
        "isBypass": false,
        "ctlValues": [
            {
                "cereal_class_version": 0,
                "type": 0,
                "value": {
                    "cereal_class_version": 0,
                    "isMute": true,
                    "gain": -6.5
                },
                "isBypass": false
            },
            {
                "type": 4,
                "value": {
                    "value0": true,
                    "value1": [
                        {
                            "first": {
                                "freq": 100.0,
                                "type": 5,
                                "q": NaN,
                                "gain": Infinity
                            },
                            "second": true
                        },
                        {
                            "first": {
                                "freq": 8000.0,
                                "type": 7,
                                "q": 2.0,
                                "gain": -Infinity
                            },
                            "second": true
                        }
                    ]
                },
                "isBypass": true
            }
        ]
    }
})";

TEST_F(CusConFileTest, WriterLaysOutTheDocumentToTheByte)
{
    // The colour (255, 128, 0) with full alpha is 0xFFFF8000, which stands in the expected text as
    // 4294934528.
    Tebik::CusConDefinition def(QStringLiteral("Desk"), QColor(255, 128, 0), QByteArray("id-1"));
    def.addControl(control("Vol", CusConCtlType::Gain, 7, "/device[0]/input[0]/gain[0]"));
    // The first band is left at the defaults of BiquadParam, so the expected text also pins these:
    // 1000 Hz, type 4, quality 0.577315 and gain 0.
    def.addControl(control("Tone", CusConCtlType::EqParametric, 3, "/device[0]/input[1]",
                           bands({{Tebik::BiquadParam{}, true}, {Tebik::BiquadParam{250.5, 2, 0.7, -3.0}, false}})));
    Tebik::CusConGainValue gain;
    gain.isMute = true;
    gain.gain = -6.5;
    // JSON has no literals for NaN and the infinities. The writer puts them down as the bare words
    // NaN, Infinity and -Infinity, which a strict JSON reader refuses.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Tebik::CusConValues values;
    values.ctlValues = {
        value(CusConCtlType::Gain, QVariant::fromValue(gain)),
        value(CusConCtlType::EqParametric,
              QVariant::fromValue(bands({{Tebik::BiquadParam{100.0, 5, nan, inf}, true},
                                         {Tebik::BiquadParam{8000.0, 7, 2.0, -inf}, true}})),
              true),
    };
    const QString path = dir.filePath("exact.tvcd");
    writeCusConFile(def, &values, path);
    // Compares the whole document, so the order of members, the indentation and the places where a
    // version stands are all fixed here. A version appears in the first record of a type only: the
    // second control, connection and band have none.
    EXPECT_EQ(fileText(path), QByteArray(expectedGainAndEqText));

    // The bare words read back as the values they stand for.
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.definition);
    ASSERT_TRUE(file.values);
    const auto eq = file.values->ctlValues.at(1).value.value<Tebik::CusConEqValue>();
    ASSERT_EQ(eq.nBands(), 2);
    // NaN is unequal even to itself, so an equality check would fail on a correct result.
    EXPECT_TRUE(std::isnan(eq.bands()->at(0).first.quality));
    EXPECT_EQ(eq.bands()->at(0).first.gain, inf);
    EXPECT_EQ(eq.bands()->at(1).first.gain, -inf);
    // Exact equality is meant: the digits in the text must give back the same double.
    EXPECT_EQ(file.definition->controls.at(1).defaultValueEq.bands()->at(0).first.quality, 0.577315);
    EXPECT_EQ(file.definition->displayColour, QColor(255, 128, 0));
}

TEST_F(CusConFileTest, LevelMeterValueHasNoValueMember)
{
    Tebik::CusConDefinition def(QStringLiteral("Meters"), QColor(), QByteArray("m"));
    def.addControl(control("In", CusConCtlType::LevelMeter, 2, "/device[0]/input[0]"));
    Tebik::CusConValues values;
    values.ctlValues = {value(CusConCtlType::LevelMeter, QVariant())};
    const QString path = dir.filePath("meter.tvcd");
    writeCusConFile(def, &values, path);
    // The string pieces join into one text. "isBypass" follows "type" directly: for a level meter
    // the writer leaves the member out instead of writing null.
    EXPECT_TRUE(fileText(path).contains("        \"ctlValues\": [\n"
                                        "            {\n"
                                        "                \"cereal_class_version\": 0,\n"
                                        "                \"type\": 3,\n"
                                        "                \"isBypass\": false\n"
                                        "            }\n"
                                        "        ]"))
        << fileText(path).toStdString();
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.values);
    // The missing member reads back as an invalid QVariant, the same content that was written.
    EXPECT_FALSE(file.values->ctlValues.at(0).value.isValid());
}

//! Written by hand: members in another order than the writer's, one control and its value.
const char shuffledFile[] = R"({
    "CusConValues": {
        "ctlValues": [
            {"isBypass": true, "value": 96, "type": 1, "cereal_class_version": 0}
        ],
        "isBypass": true,
        "cereal_class_version": 0
    },
    "CusConDefinition": {
        "cereal_class_version": 1,
        "displayName": "Turned",
        "controls": [
            {
                "connections": [{"address": "/device[0]/input[2]/delay[0]", "deviceUniqueId": 9, "cereal_class_version": 0}],
                "defaultValueEq": {"cereal_class_version": 0, "value0": false},
                "type": 1,
                "name": "Late",
                "cereal_class_version": 0
            }
        ],
        "id": "xyz",
        "dataSources": [9],
        "nDevicesInvolved": 4,
        "value0": false,
        "value1": true,
        "value2": 4278255360
    }
})";

// Covers two ways of reading. Members with a name are looked up, so even the values section may
// stand before the definition; the two flags and the colour are taken in the order they follow
// "nDevicesInvolved".
TEST_F(CusConFileTest, NamedMembersReadInAnyOrderButTheFlagsAndColourByPosition)
{
    const Tebil::Cus::CusConFile file = readCusConFile(ZuvTest::writeFile(dir, "turned.tvcd", shuffledFile));
    ASSERT_TRUE(file.definition);
    ASSERT_TRUE(file.values);
    EXPECT_EQ(file.definition->cusConId, "xyz");
    EXPECT_EQ(file.definition->nameAsQString(), QStringLiteral("Turned"));
    ASSERT_EQ(file.definition->controls.size(), 1u);
    EXPECT_EQ(file.definition->controls[0].name, "Late");
    EXPECT_EQ(file.definition->controls[0].connections.at(0).deviceUniqueId, 9u);
    // Taken from the file as it stands: the text says 4 although it lists one source and one
    // connected device.
    EXPECT_EQ(file.definition->nDevicesInvolved, 4);
    // The first of the unnamed members is isConsistent, the second isMadeHere and the third the
    // colour.
    EXPECT_FALSE(file.definition->isConsistent);
    EXPECT_TRUE(file.definition->isMadeHere);
    // 4278255360 is 0xFF00FF00, opaque green.
    EXPECT_EQ(file.definition->displayColour, QColor(0, 255, 0));
    EXPECT_TRUE(file.values->isBypass);
    EXPECT_EQ(file.values->ctlValues.at(0).value.toInt(), 96);

    // The unnamed members are the three after "nDevicesInvolved", whatever their keys.
    QByteArray swapped(shuffledFile);
    // Exchanges the two lines with their keys. As "value1": true now comes first, it is read as
    // isConsistent, and "value0": false becomes isMadeHere, the opposite of the results above.
    swapped.replace("\"value0\": false,\n        \"value1\": true,", "\"value1\": true,\n        \"value0\": false,");
    const Tebil::Cus::CusConFile turned = readCusConFile(ZuvTest::writeFile(dir, "swapped.tvcd", swapped));
    ASSERT_TRUE(turned.definition);
    EXPECT_TRUE(turned.definition->isConsistent);
    EXPECT_FALSE(turned.definition->isMadeHere);

    // Moved in front, the first flag is gone from there: the colour's number is then read as the second flag.
    QByteArray moved(shuffledFile);
    // Takes the first flag out of its place, and the next line puts it behind the version. After
    // "nDevicesInvolved" there are then just true, read as the first flag, and 4278255360, which
    // is no boolean and makes the reading fail.
    moved.replace("        \"value0\": false,\n", "");
    moved.replace("\"cereal_class_version\": 1,", "\"cereal_class_version\": 1, \"value0\": false,");
    ZuvTest::LogCapture log;
    EXPECT_FALSE(readCusConFile(ZuvTest::writeFile(dir, "moved.tvcd", moved)).definition);
    EXPECT_TRUE(log.contains(QtWarningMsg, "not readable: rapidjson internal assertion failure:"))
        << log.lines().join('\n').toStdString();
}

TEST_F(CusConFileTest, TheSecondFlagTravelsThroughTheFile)
{
    Tebik::CusConDefinition def(QStringLiteral("Read"), QColor(), QByteArray("r"));
    // A new definition starts with this flag true, as the exact text above shows for one that
    // never sets it. It has to be false here, or a reader that ignored the member could pass.
    def.isMadeHere = false;
    const QString path = dir.filePath("flag.tvcd");
    writeCusConFile(def, nullptr, path);
    EXPECT_TRUE(fileText(path).contains("\"value0\": true,\n        \"value1\": false,"));
    EXPECT_FALSE(readCusConFile(path).definition->isMadeHere);
}

// One pairing of a control's default EQ with an EQ value, each either unset or a list of some
// length, and whether the reader accepts the two together.
struct EqBandCountCase
{
    const char *name;
    // False means a null EQ; the band count beside it is then not used.
    bool defaultHasList;
    int defaultBands;
    bool valueHasList;
    int valueBands;
    // True when both sides have the same number of bands, with an unset EQ counted as zero.
    bool consistent;
};

class CusConFileEqCountTest : public CusConFileTest, public ::testing::WithParamInterface<EqBandCountCase>
{
};

// Builds the EQ from default bands, since the check under test depends on their number and not on
// their contents. A count of 0 with a list gives a set EQ without bands, which is not the same as
// the null one returned above.
Tebik::CusConEqValue eqOf(bool hasList, int count)
{
    if (!hasList)
        return {};
    return Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(size_t(count), Tebik::EqBand{}));
}

TEST_P(CusConFileEqCountTest, AnEmptyEqCountsAsNoBands)
{
    const EqBandCountCase &c = GetParam();
    Tebik::CusConDefinition def(QStringLiteral("Eq"), QColor(), QByteArray("e"));
    def.addControl(control("Room", CusConCtlType::EqParametric, 5, "/device[0]/input[0]",
                           eqOf(c.defaultHasList, c.defaultBands)));
    Tebik::CusConValues values;
    // The QVariant is valid even when the EQ inside it is null, so this is a null EQ value and not
    // a missing one as with the level meter.
    values.ctlValues = {value(CusConCtlType::EqParametric, QVariant::fromValue(eqOf(c.valueHasList, c.valueBands)))};
    const QString path = dir.filePath("eq.tvcd");
    writeCusConFile(def, &values, path);
    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    // A mismatch takes the definition away along with the values, although the definition itself
    // could be read.
    EXPECT_EQ(bool(file.definition), c.consistent);
    EXPECT_EQ(bool(file.values), c.consistent);
    EXPECT_EQ(log.contains(QtWarningMsg, "CusCon values inconsistent in"), !c.consistent);
    if (c.consistent) {
        // Counting both as no bands must not blur them: the file keeps "value0" false for an unset
        // EQ and true with an empty list for a set one, and reading gives back the same state.
        EXPECT_EQ(file.definition->controls[0].defaultValueEq.isNull(), !c.defaultHasList);
    }
}

// The fourth case is the one mismatch, 0 bands in the default against 1 in the value. The three
// before it pair an unset and an empty EQ in different ways and must all be accepted.
const EqBandCountCase eqCountCases[] = {
    {"EmptyDefaultZeroBandValue", false, 0, true, 0, true},
    {"ZeroBandDefaultZeroBandValue", true, 0, true, 0, true},
    {"ZeroBandDefaultEmptyValue", true, 0, false, 0, true},
    {"EmptyDefaultOneBandValue", false, 0, true, 1, false},
    {"TwoBandsEach", true, 2, true, 2, true},
};

// The prefix can be the same as for the hostile cases because the fixture's name is part of the
// full test name.
INSTANTIATE_TEST_SUITE_P(Files, CusConFileEqCountTest, ::testing::ValuesIn(eqCountCases),
                         [](const ::testing::TestParamInfo<EqBandCountCase> &info) { return std::string(info.param.name); });

TEST_F(CusConFileTest, AWriteThatFailsOnItsLastFlushLeavesTheOldFile)
{
    const QString path = ZuvTest::writeFile(dir, "kept.tvcd", "previous");
    const Tebik::CusConDefinition def = fullDefinition();
    const Tebik::CusConValues values = fullValues();
    // The document stays in the file's buffer until the final flush, which the size limit makes fail.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, and that is what the writer has to notice.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 256 bytes are far fewer than the document needs. The soft limit alone is lowered, so it may
    // be raised again afterwards without special rights.
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept in a flag and checked later, since the limit and the signal handler hold
    // for the whole process and have to be put back before the checks read files and report.
    bool thrown = false;
    try {
        writeCusConFile(def, &values, path);
    } catch (const std::exception &) {
        thrown = true;
    }
    // Restores the limit before the handler, so the signal stays ignored as long as the small
    // limit is in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(thrown);
    EXPECT_EQ(fileText(path), QByteArray("previous"));
    // The directory held one file before the write, so any other name in the list would be a
    // leftover of the failed attempt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.tvcd")})
        << "no temporary file is left behind";
}

} // namespace
