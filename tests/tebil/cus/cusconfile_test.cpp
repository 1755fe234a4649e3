#include "tebil/cus/cusconfile.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"

#include "logcapture.h"
#include "testutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <exception>

namespace {

using Tebik::CusConCtlType;
using Tebil::Cus::readCusConFile;
using Tebil::Cus::writeCusConFile;

Tebik::CusConEqValue bands(std::initializer_list<Tebik::EqBand> list)
{
    return Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(list));
}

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

Tebik::CusConValue value(CusConCtlType type, QVariant content, bool isBypass = false)
{
    Tebik::CusConValue v;
    v.type = type;
    v.value = content;
    v.isBypass = isBypass;
    return v;
}

class CusConFileTest : public ::testing::Test
{
protected:
    void SetUp() override { Tebik::registerCusConMetaTypes(); }

    //! One control of every kind, the EQ with two bands, on two devices.
    static Tebik::CusConDefinition fullDefinition()
    {
        Tebik::CusConDefinition def(QStringLiteral("Stage left"), QColor(10, 20, 30), QByteArray("abcdefghijklmnopqrstuv"));
        def.addControl(control("Main", CusConCtlType::Gain, 7, "/device[0]/channel[1]/gain[0]"));
        def.addControl(control("Tone", CusConCtlType::EqParametric, 3, "/device[0]/channel[0]/eq[2]",
                               bands({{Tebik::BiquadParam{100.0, 2, 0.7, -1.5}, true},
                                      {Tebik::BiquadParam{2500.5, 4, 2.0, 3.0}, false}})));
        def.addControl(control("Hush", CusConCtlType::Mute, 7, "/device[0]/channel[1]/mute[0]"));
        def.addControl(control("Wait", CusConCtlType::Delay, 7, "/device[0]/channel[1]/delay[0]"));
        def.addControl(control("Meter", CusConCtlType::LevelMeter, 3, "/device[0]/channel[0]"));
        return def;
    }

    static Tebik::CusConValues fullValues()
    {
        Tebik::CusConGainValue gain;
        gain.gain = -6.5;
        gain.isMute = true;
        Tebik::CusConValues values;
        values.isBypass = true;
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

    QByteArray fileText(const QString &path) const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
};

void expectSameDefinition(const Tebik::CusConDefinition &a, const Tebik::CusConDefinition &b)
{
    EXPECT_EQ(a.cusConId, b.cusConId);
    EXPECT_EQ(a.displayName, b.displayName);
    EXPECT_EQ(a.dataSources, b.dataSources);
    EXPECT_EQ(a.nDevicesInvolved, b.nDevicesInvolved);
    EXPECT_EQ(a.isConsistent, b.isConsistent);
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
    writeCusConFile(*file.definition, file.values.get(), again);
    EXPECT_EQ(fileText(again), fileText(path));

    const QByteArray text = fileText(path);
    // Versions stand only in the first object of each record type: definition,
    // control, connection, EQ, band, values, control value, gain value.
    EXPECT_EQ(text.count("\"cereal_class_version\""), 8);
    EXPECT_TRUE(text.startsWith("{\n    \"CusConDefinition\": {\n        \"cereal_class_version\": 1,"));
    EXPECT_FALSE(text.endsWith('\n'));
    EXPECT_TRUE(text.contains("\"address\": \"/device[0]/channel[1]/gain[0]\""));
    EXPECT_TRUE(text.contains("\"dataSources\": [\n            3,\n            7\n        ]"));
    EXPECT_TRUE(text.contains("\"value\": true,")); // the mute
    EXPECT_TRUE(text.contains("\"freq\": 8000.0,"));
}

TEST_F(CusConFileTest, EmptyControllerWithoutValuesAndColour)
{
    const Tebik::CusConDefinition def(QStringLiteral("Empty"), QColor(), QByteArray("id"));
    const QString path = dir.filePath("empty.tvcd");
    writeCusConFile(def, nullptr, path);
    const QByteArray text = fileText(path);
    EXPECT_TRUE(text.contains("\"controls\": []"));
    EXPECT_TRUE(text.contains("\"value2\": 4278190080"));
    EXPECT_FALSE(text.contains("CusConValues"));

    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.definition);
    EXPECT_FALSE(file.values);
    EXPECT_EQ(file.definition->displayColour, QColor(0, 0, 0));
    EXPECT_TRUE(log.contains(QtDebugMsg, "No CusCon values in"));
}

TEST_F(CusConFileTest, WritingReplacesTheTargetOnlyWhenTheWholeFileIsWritten)
{
    const QString path = ZuvTest::writeFile(dir, "kept.tvcd", "previous");
    Tebik::CusConDefinition def(QStringLiteral("Odd"), QColor(), QByteArray("id"));
    def.addControl(control("X", CusConCtlType(5), 1, "/device[0]"));
    Tebik::CusConValues values;
    values.ctlValues = {value(CusConCtlType(5), QVariant())};
    try {
        writeCusConFile(def, &values, path);
        ADD_FAILURE() << "a value of an unknown kind was written";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith("Unknown value type 0x05")) << e.what();
    }
    EXPECT_EQ(fileText(path), QByteArray("previous"));

    EXPECT_THROW(writeCusConFile(def, nullptr, dir.filePath("missing/x.tvcd")), std::exception);
    // Without values the unknown kind is only a control kind and reads back.
    writeCusConFile(def, nullptr, path);
    const Tebil::Cus::CusConFile file = readCusConFile(path);
    ASSERT_TRUE(file.definition);
    EXPECT_EQ(int(file.definition->controls.at(0).type), 5);
}

TEST_F(CusConFileTest, LatinOneNameAndRepeatedSourcesAndVersionZero)
{
    Tebik::CusConDefinition def(QString::fromLatin1("B\xfchne"), QColor(1, 2, 3), QByteArray("id"));
    const QString path = dir.filePath("latin.tvcd");
    writeCusConFile(def, nullptr, path);
    EXPECT_TRUE(fileText(path).contains("\"B\xfchne\""));
    EXPECT_EQ(readCusConFile(path).definition->nameAsQString(), QString::fromLatin1("B\xfchne"));

    QByteArray text = fileText(path);
    text.replace("\"dataSources\": []", "\"dataSources\": [7, 3, 7]");
    text.replace("\"cereal_class_version\": 1", "\"cereal_class_version\": 0");
    const Tebil::Cus::CusConFile file = readCusConFile(ZuvTest::writeFile(dir, "v0.tvcd", text));
    ASSERT_TRUE(file.definition);
    EXPECT_EQ(file.definition->dataSources, (std::set<quint32>{3, 7}));
    EXPECT_FALSE(file.definition->displayColour.isValid());
}

struct HostileCase
{
    const char *name;
    //! Applied to the text of the full controller; empty from: the whole file is to.
    const char *from;
    const char *to;
    bool hasDefinition;
    bool hasValues;
    const char *logText;
};

class CusConFileHostileTest : public CusConFileTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(CusConFileHostileTest, GivesWhatItCanAndNeverHalfAController)
{
    const HostileCase &c = GetParam();
    const Tebik::CusConValues values = fullValues();
    const QString good = dir.filePath("good.tvcd");
    writeCusConFile(fullDefinition(), &values, good);
    QByteArray text = fileText(good);
    if (*c.from) {
        ASSERT_TRUE(text.contains(c.from)) << c.from;
        text.replace(c.from, c.to);
    } else {
        text = c.to;
    }
    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(ZuvTest::writeFile(dir, "bad.tvcd", text));
    EXPECT_EQ(bool(file.definition), c.hasDefinition);
    EXPECT_EQ(bool(file.values), c.hasValues);
    EXPECT_TRUE(log.contains(c.hasDefinition ? QtDebugMsg : QtWarningMsg, c.logText)) << log.lines().join('\n').toStdString();
}

const HostileCase hostileCases[] = {
    {"NotJson", "", "not json", false, false, "not readable:"},
    {"ArrayRoot", "", "[{\"CusConDefinition\": {}}]", false, false, "not readable:"},
    {"DeepNesting", "", "{\"a\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}", false, false, "nested too deeply"},
    {"TrailingContent", "\n    }\n}", "\n    }\n}}", false, false, "not readable:"},
    {"NoDefinition", "CusConDefinition", "Something", false, false, "not readable:"},
    {"MalformedAddress", "/device[0]/channel[1]/gain[0]", "/device[x", false, false, "not readable:"},
    {"NameOfWrongType", "\"name\": \"Main\"", "\"name\": 12", false, false, "not readable:"},
    {"NegativeSource", "            3,\n", "            -3,\n", false, false, "not readable:"},
    {"ValueOfUnknownKind", "\"type\": 1,\n                \"value\": 480", "\"type\": 5,\n                \"value\": 480", false, false, "not readable:"},
    {"OneValueTooFew", ",\n            {\n                \"type\": 3,\n                \"isBypass\": false\n            }", "", false, false, "inconsistent"},
    {"EqValueWithOtherBandCount", "\"freq\": 8000.0,", "\"freq\": 8000.0, \"type\": 7, \"q\": 0.5, \"gain\": 1.0}, \"second\": true}, {\"first\": {\"freq\": 1.0,", false, false, "inconsistent"},
    {"ValueKindDiffersFromControl", "\"type\": 1,\n                \"value\": 480", "\"type\": 2,\n                \"value\": true", false, false, "inconsistent"},
    {"DelayOfWrongType", "\"value\": 480", "\"value\": \"480\"", true, false, "No CusCon values in"},
    {"ValuesWithoutList", "\"ctlValues\"", "\"other\"", true, false, "No CusCon values in"},
};

INSTANTIATE_TEST_SUITE_P(Files, CusConFileHostileTest, ::testing::ValuesIn(hostileCases),
                         [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

TEST_F(CusConFileTest, MissingFileIsUnreadable)
{
    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = readCusConFile(dir.filePath("none.tvcd"));
    EXPECT_FALSE(file.definition);
    EXPECT_FALSE(file.values);
    EXPECT_TRUE(log.contains(QtWarningMsg, "not readable:"));
}

} // namespace
