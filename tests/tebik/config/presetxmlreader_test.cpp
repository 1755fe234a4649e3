/*
 * Checks that preset XML turns into the right tree, values and routing entries, and that unusable
 * input gives a null preset with the expected log output. Most tests build a document as bytes,
 * pass it through the fixture's read() with a lookup from type id to description, and inspect the
 * preset or the captured log. Others write a preset first and compare the tree and the rewritten
 * document after reading. The descriptions belong to the fixture or the test body and must outlive
 * the presets, which refer to them by pointer. The last part repeats the round trip with
 * description files from the resources folder.
 */
#include "tebik/config/presetxmlreader.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescriptionreader.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"

#include "presetxmlfixture.h"
#include "testutil.h"

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

using namespace Tebik;

namespace {

// The fixture's lookup knows only these two ids and gives null for others, so a test can pick an
// unknown type simply by using another number.
constexpr int kTypeId = 6500;
constexpr int kNoMatrixTypeId = 251;

TIAddr addr(const char *text)
{
    // Indexes in an address count from 0: "/device/input[1]/gain" is the gain of the second input.
    return TIAddr::fromString(QString::fromLatin1(text));
}

//! A document of type 6500 with body inside "device" and extra after it.
QByteArray doc(const QByteArray &deviceBody, const QByteArray &extra = QByteArray())
{
    // Both parts go in unescaped, so a caller can pass broken XML on purpose. The extra part lands
    // after the device but still inside the root, which is where routing connections belong.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration preset-type-id=\"6500\">\n<device>" + deviceBody
           + "</device>" + extra + "</configuration>\n";
}

// Input and output count from 1 in the document but from 0 in the matrix, so connection(2, 1)
// addresses entry(1, 0). The flags are raw XML placed after the gain, which lets a caller repeat
// an element or add a delay.
QByteArray connection(int input, int output, const char *gain = "0", const char *flags = "")
{
    return "<routing-connection><routing-input>" + QByteArray::number(input) + "</routing-input><routing-output>"
           + QByteArray::number(output) + "</routing-output><routing-gain>" + gain + "</routing-gain>" + flags
           + "</routing-connection>";
}

class PresetXmlReaderTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a missing GUI library shows up
    // once and not as a series of colour mismatches.
    void SetUp() override { ASSERT_TRUE(ZuvTest::loadGuiTypes()); }

    std::unique_ptr<DPreset> read(const QByteArray &bytes)
    {
        // The buffer is handed over unopened, so the reader has to open it. It is gone when this
        // returns, and the preset must not depend on it.
        QBuffer buffer;
        buffer.setData(bytes);
        return readPresetXmlWith(&buffer, mLookup);
    }

    // Tests hold their presets in local variables, which are destroyed before the fixture, so the
    // descriptions always outlive them.
    std::unique_ptr<PresetDescription> mDescription = ZuvTest::makeXmlTestDescription();
    std::unique_ptr<PresetDescription> mNoMatrix = ZuvTest::makeXmlTestDescription(false);
    // Keeps the requested ids in order, so a test can check which id the reader derived from a
    // document, even when no preset results.
    QList<int> mAsked;
    PresetDescriptionLookup mLookup = [this](int id) -> const PresetDescription * {
        mAsked.append(id);
        if (id == kTypeId)
            return mDescription.get();
        if (id == kNoMatrixTypeId)
            return mNoMatrix.get();
        // Null is how a lookup reports an unknown type; the reader then gives no preset.
        return nullptr;
    };
};

//! Same tags, child counts and values all the way down.
void expectSameTree(const TreeItem &a, const TreeItem &b, const QString &path = QString())
{
    // The path holds tags without indexes, so a failure below the second input reads the same as
    // one below the first.
    const QString here = path + QLatin1Char('/') + a.xmlTag();
    ASSERT_EQ(a.xmlTag(), b.xmlTag()) << here.toStdString();
    EXPECT_EQ(a.value(), b.value()) << here.toStdString() << ": " << a.valueText().toStdString() << " vs "
                                    << b.valueText().toStdString();
    // Fatal because the loop below indexes both child lists with one counter. It leaves only this
    // level of the recursion; the callers go on comparing siblings.
    ASSERT_EQ(a.childItems().size(), b.childItems().size()) << here.toStdString();
    for (int i = 0; i < a.childItems().size(); ++i)
        expectSameTree(*a.childItems().at(i), *b.childItems().at(i), here);
}

} // namespace

TEST_F(PresetXmlReaderTest, RoundTripReproducesValuesAndRoutingEntries)
{
    DPreset p(mDescription.get());
    p.setConfigTypeId(kTypeId);
    // Markup characters and quotes in the text show that the writer escapes them and the reader
    // restores them.
    p.setValue(addr("/device/name"), QStringLiteral("Main <A&B> \"x\""));
    p.setValue(addr("/device/mode"), 2);
    p.setValue(addr("/device/rate"), QStringLiteral("96000"));
    p.setValue(addr("/device/count"), 1000000);
    p.setValue(addr("/device/level"), -0.123);
    p.setValue(addr("/device/enabled"), true);
    p.setValue(addr("/device/colour"), ZuvTest::colourVariant(QStringLiteral("#12ab34")));
    // The coeffs child is optional and absent from a new preset, so it has to be created before
    // its value can be set.
    p.setChildCount(addr("/device"), QStringLiteral("coeffs"), 1);
    // The writer gives ten significant digits per float, and nine are enough to restore a float
    // exactly. That is why the vector is later compared for equality, even for 1e-30 and -7.25e12.
    const FloatVector coeffs{1.0f, 2.5f, -0.001f, 3.14159274f, 1e-30f, -7.25e12f};
    p.setValue(addr("/device/coeffs"), QVariant::fromValue(coeffs));
    // Must come before the matrix entries are set: entry(2, 0) exists only once there is a third
    // input.
    p.setChildCount(addr("/device"), QStringLiteral("input"), 3);
    p.setValue(addr("/device/input[1]/gain"), -3.57);
    p.setValue(addr("/device/input[2]/mute"), true);
    p.setChildCount(addr("/device/output[1]"), QStringLiteral("eq"), 2);
    p.setValue(addr("/device/output[1]/eq[1]/eqtype"), 7);
    p.setValue(addr("/device/output[0]/name"), QStringLiteral("  padded  "));
    // Both gains have more digits than the document keeps: -6.02059991 becomes -6.0206 and
    // 123456789 becomes 123457000.
    p.matrix()->setEntry(0, 1, -6.02059991, 1.5e-7, true, false);
    p.matrix()->setEntry(2, 0, 123456789.0, 2.0, false, true);

    const std::unique_ptr<DPreset> q = read(presetToXml(p));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->configTypeId(), kTypeId);
    EXPECT_EQ(q->description(), mDescription.get());
    EXPECT_EQ(q->value(addr("/device/output[0]/name")), QVariant(QStringLiteral("padded")))
        << "white space around texts is dropped";
    // Brings the source in line with the trimmed text, so that the tree and document comparisons
    // can match. It has to follow the write above, or the padded text would never have gone
    // through the reader.
    p.setValue(addr("/device/output[0]/name"), QStringLiteral("padded"));
    expectSameTree(*p.root(), *q->root());
    EXPECT_EQ(q->value(addr("/device/coeffs")).value<FloatVector>(), coeffs);
    EXPECT_EQ(q->value(addr("/device/colour")), ZuvTest::colourVariant(QStringLiteral("#12ab34")));
    EXPECT_EQ(q->value(addr("/device/mode")).toInt(), 2);

    ASSERT_EQ(q->matrix()->inputCount(), 3);
    ASSERT_EQ(q->matrix()->outputCount(), 2);
    const RoutingItem &e = q->matrix()->entry(0, 1);
    EXPECT_DOUBLE_EQ(e.gain, -6.0206) << "six significant digits";
    EXPECT_DOUBLE_EQ(e.delay, 1.5e-7);
    EXPECT_TRUE(e.active);
    EXPECT_FALSE(e.exclude);
    EXPECT_DOUBLE_EQ(q->matrix()->entry(2, 0).gain, 123457000.0);
    EXPECT_TRUE(q->matrix()->entry(2, 0).exclude);
    // The source still holds -6.02059991 and the copy -6.0206, but both print as the same six
    // digits, so the documents are equal.
    EXPECT_EQ(presetToXml(*q), presetToXml(p)) << "a read preset writes the same document";
}

TEST_F(PresetXmlReaderTest, GoldenFileReadsBackIntoTheSameDocument)
{
    QFile golden(QStringLiteral(ZUV_TEST_DATA_DIR "/presetxml_golden.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray bytes = golden.readAll();
    const std::unique_ptr<DPreset> p = readPresetXmlFileWith(QStringLiteral(ZUV_TEST_DATA_DIR "/presetxml_golden.xml"), mLookup);
    ASSERT_TRUE(p);
    QByteArray expected = bytes;
    // The file holds one text with an extra space on each side. Reading drops them, so the
    // expected output is the file with just that line adjusted; all other bytes must come back
    // unchanged.
    expected.replace("                 spaced \n", "                spaced\n");
    EXPECT_EQ(presetToXml(*p), expected);
}

struct ValueCase
{
    const char *name;
    QByteArray body; //!< inside "device"
    const char *address;
    QString valueText; //!< the item's value as the writer writes it
};

// The parameter interface is mixed in on its own because TestWithParam already derives from
// ::testing::Test, which would then be a base twice.
class PresetXmlReaderValues : public PresetXmlReaderTest, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(PresetXmlReaderValues, ConvertsTheTextByItemType)
{
    const ValueCase &c = GetParam();
    ZuvTest::LogCapture log;
    const std::unique_ptr<DPreset> p = read(doc(c.body));
    ASSERT_TRUE(p) << log.all().toStdString();
    // Comparing the written form lets one table cover every item type. It also pins the
    // formatting: 1.5e2 is expected back as 150.
    EXPECT_EQ(p->item(addr(c.address))->valueText(), c.valueText);
    // Skipped elements and ignored container text count as normal input, so they must not cause a
    // warning either.
    EXPECT_EQ(log.count(QtWarningMsg) + log.count(QtCriticalMsg), 0) << log.all().toStdString();
}

// A bool is true when its text contains a lower case "true": "untrue" gives true, while "TRUE" and
// "1" give false. Elements that are unknown, or known but not allowed at that place, are skipped
// with all their content, so the count after them must still arrive. Repeated elements fill
// existing children first: a second input lands on input[1], and a third output adds a child to
// the two mandatory ones. Case names become test names, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    PresetXml, PresetXmlReaderValues,
    ::testing::Values(
        ValueCase{"BoolTrueInCapitalsIsFalse", "<enabled>TRUE</enabled>", "/device/enabled", "false"},
        ValueCase{"BoolDigitOneIsFalse", "<enabled>1</enabled>", "/device/enabled", "false"},
        ValueCase{"BoolTrueInsideAWordIsTrue", "<enabled>untrue</enabled>", "/device/enabled", "true"},
        ValueCase{"BoolWrappedInLines", "<enabled>\n            true\n        </enabled>", "/device/enabled", "true"},
        ValueCase{"IntWithWhiteSpace", "<count>\n \t 42 \n  </count>", "/device/count", "42"},
        ValueCase{"IntNegative", "<count>-7</count>", "/device/count", "-7"},
        ValueCase{"IntWithValueList", "<rate> 96000 </rate>", "/device/rate", "96000"},
        ValueCase{"DoubleCLocale", "<level> -0.25 </level>", "/device/level", "-0.25"},
        ValueCase{"DoubleExponent", "<level>1.5e2</level>", "/device/level", "150"},
        ValueCase{"EnumIgnoresCase", "<mode> manual </mode>", "/device/mode", "Manual"},
        ValueCase{"EnumAlternativeName", "<mode>true</mode>", "/device/mode", "Automatic"},
        ValueCase{"StringTrimmed", "<name>  a &lt;b&gt;  </name>", "/device/name", "a <b>"},
        ValueCase{"StringEmpty", "<name/>", "/device/name", ""},
        ValueCase{"ColourHex", "<colour> #00Ff80 </colour>", "/device/colour", "#00ff80"},
        ValueCase{"ColourNamed", "<colour>red</colour>", "/device/colour", "#ff0000"},
        ValueCase{"FloatListTwoValues", "<coeffs>1 2</coeffs>", "/device/coeffs", "1.000000000e+00 2.000000000e+00 "},
        ValueCase{"FloatListWhiteSpaceRuns", "<coeffs>\n  1.5e0 \t\t -2 \n</coeffs>", "/device/coeffs",
                  "1.500000000e+00 -2.000000000e+00 "},
        ValueCase{"FloatListEmpty", "<coeffs></coeffs>", "/device/coeffs", ""},
        ValueCase{"UnknownElementWithNestedElementsSkipped",
                  "<name>a</name><foo><bar>1</bar><count>9</count></foo><count>5</count>", "/device/count", "5"},
        ValueCase{"UnknownElementSkippedWithoutWhiteSpace", "<foo><bar/></foo><count>6</count>", "/device/count", "6"},
        ValueCase{"ElementNotAllowedThereSkipped", "<eq><eqtype>3</eqtype></eq><gain>5</gain><count>8</count>",
                  "/device/count", "8"},
        ValueCase{"ContainerTextIgnored", "<input>stray text<gain>2</gain></input>", "/device/input[0]/gain", "2"},
        ValueCase{"SecondElementMapsOntoSecondChild", "<input><gain>1</gain></input><input><gain>-2</gain></input>",
                  "/device/input[1]/gain", "-2"},
        ValueCase{"ThirdElementAddsAChild",
                  "<output/><output/><output><name>third</name></output>", "/device/output[2]/name", "third"},
        ValueCase{"MissingMandatoryChildrenAreCreated", "<count>3</count>", "/device/input[1]/mute", "false"}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

struct FailureCase
{
    const char *name;
    QByteArray document;
    // Looked at only when a message is given; with an empty message the count covers warnings,
    // critical and fatal messages together.
    QtMsgType type;
    const char *message; //!< empty: no warning or critical message at all
};

class PresetXmlReaderFailures : public PresetXmlReaderTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PresetXmlReaderFailures, GivesNoPresetWithTheMessage)
{
    const FailureCase &c = GetParam();
    ZuvTest::LogCapture log;
    const std::unique_ptr<DPreset> p = read(c.document);
    EXPECT_FALSE(p);
    const int messages = log.count(QtWarningMsg) + log.count(QtCriticalMsg) + log.count(QtFatalMsg);
    // Silence is part of the expected behaviour here: a wrong root or an unusable type id gives
    // null without a warning.
    if (*c.message == '\0') {
        EXPECT_EQ(messages, 0) << log.all().toStdString();
    } else {
        // The tree may add a message of its own (a refused child).
        EXPECT_EQ(log.count(c.type, QString::fromLatin1(c.message)), 1) << log.all().toStdString();
        // Converted to QByteArray so that the texts are compared; two plain char pointers would
        // compare by address. The check keeps failures of other kinds from also being reported as
        // a value that does not convert.
        if (QByteArray(c.message) != "a value does not convert") {
            EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("a value does not convert")), 0) << log.all().toStdString();
        }
    }
}

// Silent cases come first, then structure and parse errors, then values that do not convert. Nine
// inputs exceed the limit of eight, and 99999999999 does not fit a 32 bit int. The truncated
// document is cut at 90 bytes: 77 for the header and root tag, 8 for the device tag, and 5 that
// end inside the opening count tag.
INSTANTIATE_TEST_SUITE_P(
    PresetXml, PresetXmlReaderFailures,
    ::testing::Values(
        FailureCase{"NoRootElement", "<?xml version=\"1.0\"?><other/>", QtWarningMsg, ""},
        FailureCase{"EmptyInput", "", QtWarningMsg, ""},
        FailureCase{"NotXml", "\x01\x02 garbage", QtWarningMsg, ""},
        FailureCase{"TypeIdMissing", "<configuration><device/></configuration>", QtWarningMsg, ""},
        FailureCase{"TypeIdNotDecimal", "<configuration preset-type-id=\"0x1964\"><device/></configuration>",
                    QtWarningMsg, ""},
        FailureCase{"TypeIdTooLarge", "<configuration preset-type-id=\"99999999999\"><device/></configuration>",
                    QtWarningMsg, ""},
        FailureCase{"TypeIdUnknown", "<configuration preset-type-id=\"7\"><device/></configuration>", QtWarningMsg, ""},
        FailureCase{"TypeIdNeverGiven", "<configuration preset-type-id=\"-3\"><device/></configuration>",
                    QtWarningMsg, ""},
        FailureCase{"UnknownRootChild", "<configuration preset-type-id=\"6500\"><foo/><device/></configuration>",
                    QtWarningMsg, ""},
        FailureCase{"NoItemElement", "<configuration preset-type-id=\"6500\">" + connection(1, 1) + "</configuration>",
                    QtWarningMsg, ""},
        FailureCase{"RootChildTheRootCannotHold",
                    "<configuration preset-type-id=\"6500\"><input><gain>1</gain></input></configuration>",
                    QtWarningMsg, ""},
        FailureCase{"TwoItemElements", "<configuration preset-type-id=\"6500\"><device/><device/></configuration>",
                    QtWarningMsg, "There seems to be more than one device defined in the file. Cannot parse."},
        FailureCase{"ValueListNameUnknown", doc("<mode>Sometimes</mode>"), QtWarningMsg,
                    "Failed to readSubTree (Tebik::TreeItemError):"},
        FailureCase{"TooManyChildren", doc(QByteArray("<input/>").repeated(9)), QtWarningMsg,
                    "Failed to readSubTree (Tebik::TreeItemError):"},
        FailureCase{"ValueWithoutBinaryForm", doc("<level>1e300</level>"), QtWarningMsg,
                    "Failed to readSubTree (Tebik::TreeItemError):"},
        FailureCase{"TruncatedDocument", doc("<count>5</count>").left(90), QtWarningMsg, "Failed to readSubTree:"},
        FailureCase{"MismatchedTags", doc("<count>5</cnt>"), QtWarningMsg, "Failed to readSubTree:"},
        FailureCase{"ElementInsideLeafValue", doc("<count>4<x/></count>"), QtWarningMsg, "Failed to readSubTree:"},
        FailureCase{"ElementInsideRoutingValue", doc("", "<routing-connection><routing-gain>1<b/></routing-gain></routing-connection>"),
                    QtWarningMsg, "Failed to readSubTree:"},
        FailureCase{"ElementInsideEmptyRoutingValue", doc("", "<routing-connection><routing-input><b/></routing-input></routing-connection>"),
                    QtWarningMsg, "Failed to readSubTree:"},
        FailureCase{"ElementInsideEmptyLeafValue", doc("<count><x/></count>"), QtWarningMsg, "Failed to readSubTree:"},
        FailureCase{"IntWithFraction", doc("<count>4.2</count>"), QtWarningMsg, "a value does not convert"},
        FailureCase{"IntNotANumber", doc("<count>many</count>"), QtWarningMsg, "a value does not convert"},
        FailureCase{"DoubleNotANumber", doc("<level>1,5</level>"), QtWarningMsg, "a value does not convert"},
        FailureCase{"ColourInvalid", doc("<colour>no colour</colour>"), QtWarningMsg, "a value does not convert"},
        FailureCase{"FloatListPartNotANumber", doc("<coeffs>1 x 2</coeffs>"), QtWarningMsg, "a value does not convert"},
        FailureCase{"RoutingInputNotAnInt", doc("", connection(1, 1).replace("<routing-input>1<", "<routing-input>1.5<")),
                    QtWarningMsg, "a value does not convert"},
        FailureCase{"RoutingGainNotANumber", doc("", connection(1, 1, "loud")), QtWarningMsg,
                    "a value does not convert"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(PresetXmlReaderTest, RoutingConnectionsApplyBeforeOrAfterTheItems)
{
    // The delay follows the gain and the active flag, so the reader cannot rely on a fixed order
    // of children.
    const QByteArray c = connection(2, 1, "-3.5", "<routing-active>1</routing-active><routing-delay>0.25</routing-delay>");
    // The first document has the connection after the device, the second before it. Neither names
    // an input or output; entry(1, 0) exists because the description demands two of each.
    for (const QByteArray &document :
         {doc("<count>1</count>", c),
          QByteArray("<configuration preset-type-id=\"6500\">" + c + "<device><count>1</count></device></configuration>")}) {
        const std::unique_ptr<DPreset> p = read(document);
        ASSERT_TRUE(p);
        const RoutingItem &e = p->matrix()->entry(1, 0);
        EXPECT_DOUBLE_EQ(e.gain, -3.5);
        EXPECT_DOUBLE_EQ(e.delay, 0.25) << "children in any order";
        EXPECT_TRUE(e.active);
        EXPECT_FALSE(e.exclude);
    }
}

TEST_F(PresetXmlReaderTest, RefusedRoutingConnectionsAreSkippedAndTheRestApplied)
{
    // Against a 2 by 2 matrix, input 0, input 3 and output 5 lie outside the range. The smallest
    // int, spelled as a subtraction because its positive literal does not fit an int, would
    // overflow when 1 is taken off to get an index. Three more connections lack an input, an
    // output or both. Only the last two of the nine set a gain: entry(0, 1) and entry(1, 1).
    const QByteArray extra = connection(0, 1, "1") + connection(3, 1, "2") + connection(1, 5, "3") + connection(-2147483647 - 1, 1, "4")
                             + "<routing-connection><routing-output>1</routing-output></routing-connection>"
                             + "<routing-connection><routing-gain>5</routing-gain></routing-connection>"
                             + "<routing-connection></routing-connection>"
                             + connection(1, 2, "6", "<routing-gain>7</routing-gain><routing-exclude>2</routing-exclude>")
                             + "<routing-connection><routing-input>2</routing-input><extra><x/></extra>"
                               "<routing-output>2</routing-output><routing-gain>8</routing-gain></routing-connection>";
    ZuvTest::LogCapture log;
    const std::unique_ptr<DPreset> p = read(doc("", extra));
    ASSERT_TRUE(p) << log.all().toStdString();
    // Seven connections change no gain but just five of these messages are expected, so a
    // connection without effect does not always log one.
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Failed to write data to RoutingModel")), 5) << log.all().toStdString();
    // One warning although the skipped element has a child of its own: the nested element is not
    // reported separately.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Skipping unknown element in routing matrix")), 1);
    EXPECT_TRUE(log.all().contains(QStringLiteral("\"extra\"")));
    EXPECT_DOUBLE_EQ(p->matrix()->entry(0, 1).gain, 7.0) << "a later element of the same name overrides";
    // The document says 2 here, so a number other than 0 and 1 also counts as set.
    EXPECT_TRUE(p->matrix()->entry(0, 1).exclude);
    EXPECT_DOUBLE_EQ(p->matrix()->entry(1, 1).gain, 8.0);
    // These two entries would show a refused connection that was applied to the wrong place after
    // all.
    EXPECT_DOUBLE_EQ(p->matrix()->entry(0, 0).gain, 0.0);
    EXPECT_DOUBLE_EQ(p->matrix()->entry(1, 0).gain, 0.0);
}

TEST_F(PresetXmlReaderTest, RootNameInAnyCaseAndSubtree)
{
    for (const char *root : {"Configuration", "CONFIGURATION", "subtree", "SubTree"}) {
        // The closing tag repeats the same spelling, since XML itself compares tag names with
        // case.
        const QByteArray document = "<" + QByteArray(root) + " preset-type-id=\"6500\"><device><count>3</count></device></"
                                    + root + ">";
        const std::unique_ptr<DPreset> p = read(document);
        ASSERT_TRUE(p) << root;
        EXPECT_EQ(p->value(addr("/device/count")).toInt(), 3) << root;
    }
    // The first two bytes are the UTF-8 form of the long s, which Unicode case folding turns into
    // a plain s. A comparison that folds by Unicode rules would accept this root as "subtree".
    EXPECT_FALSE(read("<\xC5\xBFubtree preset-type-id=\"6500\"><device/></\xC5\xBFubtree>"))
        << "only ASCII letters fold";
}

TEST_F(PresetXmlReaderTest, UnknownItemTypeKeepsTheValueWithAWarning)
{
    ZuvTest::LogCapture log;
    const std::unique_ptr<DPreset> p = read(doc("<stamp>2020-01-01</stamp><count>2</count>"));
    ASSERT_TRUE(p);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unknown data type in \"stamp\" : %1").arg(int(QMetaType::QDateTime))), 1)
        << log.all().toStdString();
    // An untouched item from the same description supplies the expected value, so the test needs
    // no assumption about what the default is.
    const TreeItem fresh(mDescription->itemDescription(QStringLiteral("stamp")), false);
    EXPECT_EQ(p->value(addr("/device/stamp")), fresh.value());
    // The count stands after the stamp, so this shows that reading went on past the item.
    EXPECT_EQ(p->value(addr("/device/count")).toInt(), 2);
}

TEST_F(PresetXmlReaderTest, DescriptionWithoutMatrixFlagReadsItsOwnType)
{
    DPreset p(mNoMatrix.get());
    p.setConfigTypeId(kNoMatrixTypeId);
    p.setValue(addr("/device/count"), 9);
    const std::unique_ptr<DPreset> q = read(presetToXml(p));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->description(), mNoMatrix.get());
    EXPECT_EQ(q->configTypeId(), kNoMatrixTypeId);
    EXPECT_EQ(q->value(addr("/device/count")).toInt(), 9);

    // No type id is set, so the document carries -3. The lookup is still asked, once, and its null
    // answer is what prevents a preset.
    DPreset untyped(mDescription.get());
    // The read above has already recorded an id, which would spoil the exact comparison below.
    mAsked.clear();
    EXPECT_FALSE(read(presetToXml(untyped))) << "no description exists for -3";
    EXPECT_EQ(mAsked, QList<int>{-3});
}

TEST_F(PresetXmlReaderTest, DevicesOpenOrNotAndParent)
{
    const QByteArray document = doc("<count>4</count>");
    QBuffer open;
    open.setData(document);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    // Moves away from the start on purpose: the preset is complete only if the reader rewinds the
    // device.
    open.seek(20);
    QObject parent;
    // With a parent argument the result is a plain pointer owned by that parent, which deletes the
    // preset at the end of the test. It must not go into a unique_ptr as well.
    DPreset *p = readPresetXmlWith(&open, mLookup, &parent);
    ASSERT_TRUE(p) << "an open device is read from its start";
    EXPECT_EQ(p->parent(), &parent);
    EXPECT_EQ(p->value(addr("/device/count")).toInt(), 4);

    QTemporaryDir dir;
    ZuvTest::LogCapture log;
    QFile missing(dir.filePath(QStringLiteral("missing.xml")));
    EXPECT_FALSE(readPresetXmlWith(&missing, mLookup));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Failed to open inputStream for reading:")), 1);
    // A device that cannot be opened yields no type id, yet the lookup is still called, with -3.
    // Lookups therefore have to cope with that id.
    EXPECT_EQ(mAsked.last(), -3);

    EXPECT_FALSE(readPresetXmlFileWith(dir.filePath(QStringLiteral("missing.xml")), mLookup));
    // The one message comes from the unopened QFile above. Reading by path adds none, so callers
    // who need a reason for a missing file must check for it themselves.
    EXPECT_EQ(log.count(QtWarningMsg) + log.count(QtCriticalMsg), 1) << "a missing file gives no message";
    const QString path = ZuvTest::writeFile(dir, QStringLiteral("preset.xml"), document);
    const std::unique_ptr<DPreset> fromFile = readPresetXmlFileWith(path, mLookup);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->value(addr("/device/count")).toInt(), 4);
}

namespace {

//! A repository serving one description under one type id.
class OneTypeRepo : public DeviceConfigRepo
{
public:
    // The description is borrowed, so it has to live at least as long as the repository and the
    // presets read through it.
    OneTypeRepo(int typeId, const PresetDescription *description)
        : mTypeId(typeId)
        , mDescription(description)
    {
    }
    const PresetDescription *presetDescription(int configTypeId) const override
    {
        // Null for other ids has the same meaning as in a lookup function: the type is unknown and
        // no preset is made.
        return configTypeId == mTypeId ? mDescription : nullptr;
    }
    // Reading XML in these tests gets by without a binary mapper or a preprocessor, so both give
    // null.
    std::unique_ptr<PresetBinaryFileMapperInterface> createBinaryMapper(int) const override { return nullptr; }
    AbstractPresetPreprocessor *presetPreprocessor(int) const override { return nullptr; }

private:
    int mTypeId;
    const PresetDescription *mDescription;
};

} // namespace

TEST_F(PresetXmlReaderTest, RepositorySuppliesTheDescription)
{
    const OneTypeRepo repo(kTypeId, mDescription.get());
    QTemporaryDir dir;
    const QString path = ZuvTest::writeFile(dir, QStringLiteral("p.xml"), doc("<count>12</count>"));
    const std::unique_ptr<DPreset> fromFile = readPresetXmlFile(path, &repo);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->description(), mDescription.get());
    EXPECT_EQ(fromFile->value(addr("/device/count")).toInt(), 12);
    EXPECT_FALSE(readPresetXmlFile(dir.filePath(QStringLiteral("none.xml")), &repo));

    QBuffer buffer;
    buffer.setData(doc("<count>13</count>"));
    QObject parent;
    // As with the lookup variant, passing a parent returns a plain pointer that the parent owns.
    DPreset *child = readPresetXml(&buffer, &repo, &parent);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parent(), &parent);

    const OneTypeRepo other(kNoMatrixTypeId, mNoMatrix.get());
    // QBuffer ignores setData() while it is open, so the new document gets in only if the previous
    // read closed the buffer.
    buffer.setData(doc("<count>14</count>"));
    // The document has type 6500 while this repository serves 251 alone, so a readable document is
    // still refused.
    EXPECT_FALSE(readPresetXml(&buffer, &other)) << "a type the repository does not know";
}

namespace {

// The parameter is a file name inside the folder given by zuxPath().
class PresetXmlShipped : public ::testing::TestWithParam<const char *>
{
};

QString zuxPath(const QString &file)
{
    return QStringLiteral(ZUV_TEST_DATA_DIR "/../../../../resources/zux/") + file;
}

} // namespace

TEST_P(PresetXmlShipped, DefaultPresetAndChangedEntriesRoundTrip)
{
    ASSERT_TRUE(ZuvTest::loadGuiTypes());
    PresetDescriptionReader descriptions;
    descriptions.readBaseFile(zuxPath(QStringLiteral("system_base.zux")));
    // Declared before the lookup and both presets, which refer to it, so it is destroyed after
    // them.
    PresetDescription description;
    descriptions.readFile(zuxPath(QString::fromLatin1(GetParam())), description);
    // The id is this test's own choice; it only has to match the one set on the preset below.
    const PresetDescriptionLookup lookup = [&description](int id) { return id == 4711 ? &description : nullptr; };

    DPreset p(&description);
    p.setConfigTypeId(4711);
    RoutingMatrix &m = *p.matrix();
    // A description may give a matrix without inputs or outputs, where the last index would be -1.
    // The last entry is used because it shows an index that is off by one at the upper end.
    if (m.inputCount() > 0 && m.outputCount() > 0)
        m.setEntry(m.inputCount() - 1, m.outputCount() - 1, -12.5, 0.001, true, true);
    const QByteArray written = presetToXml(p);
    // Connections must appear in the document exactly when the description has the matrix flag,
    // whether or not an entry was set above.
    EXPECT_EQ(written.contains("<routing-connection>"), description.hasRoutingMatrix());

    QBuffer buffer;
    buffer.setData(written);
    ZuvTest::LogCapture log;
    const std::unique_ptr<DPreset> q = readPresetXmlWith(&buffer, lookup);
    ASSERT_TRUE(q) << log.all().toStdString();
    // A document written from a description must read back without a single complaint, so even a
    // warning that loses nothing fails the test.
    EXPECT_EQ(log.count(QtWarningMsg) + log.count(QtCriticalMsg), 0) << log.all().toStdString();
    expectSameTree(*p.root(), *q->root());
    // The tree comparison does not look at the matrix; comparing the documents covers the routing
    // entry too.
    EXPECT_EQ(presetToXml(*q), written);
}

// Without a name function the tests are numbered by position, so adding a file at the end keeps
// the existing test names.
INSTANTIATE_TEST_SUITE_P(PresetXml, PresetXmlShipped,
                         ::testing::Values("dsp.zux", "dsp1.zux", "dsp2.zux", "dsp_user.zux", "virtual_matrix.zux",
                                           "xw.zux", "tkro.zux", "dsp_amp_xover.zux", "dsp_amp_global.zux",
                                           "dsp_amp_amp.zux"));
