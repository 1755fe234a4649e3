/*
 * Checks how TreeItemDescription judges and converts values for each item type: doubles, integers,
 * enums, texts with and without a value list, booleans, colours and float vectors. The main path
 * under test leads from a QVariant to an integer with binaryValue() and back with
 * variantFromBinaryValue(). Beside it stand normalizedValue(), which repairs some inputs, and
 * isValidValue(), which only judges them. Each type has its own rules about what throws, what is
 * replaced and what passes unchanged, and the tests pin these differences. The last test covers
 * lookup of child descriptions and their allowed counts.
 */
#include "tebik/preset/tree/treeitemdescription.h"

#include "tebik/preset/util/exception.h"

#include "testutil.h"

#include <QLibrary>

#include <cmath>
#include <limits>

using namespace Tebik;

namespace {

// Colour values are QColor variants, whose type lives in the GUI library. The
// preset library links only Qt Core, so the test loads the GUI library the
// way an application process has it loaded.
bool guiTypesLoaded()
{
    // The static makes the load and the probe run once, with later calls returning the stored
    // answer.
    static const bool loaded = [] {
        static QLibrary gui(QStringLiteral("Qt%1Gui").arg(QT_VERSION_MAJOR), QT_VERSION_MAJOR);
        // The hint only takes effect if it is set before load().
        gui.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        gui.load();
        // The result of load() is not used. What counts is whether a text can now be converted to
        // a colour, which needs the type from the GUI library.
        QVariant probe(QStringLiteral("#ff0000"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        return probe.convert(QMetaType(QMetaType::QColor));
#else
        return probe.convert(QMetaType::QColor);
#endif
    }();
    return loaded;
}

// One conversion in both directions. The binary number is input * factor + offset, rounded, and
// readBack is (binary - offset) / factor.
struct NumberCase
{
    const char *name;
    int type;
    double factor;
    double offset;
    QVariant input;
    int binary;
    double readBack;
};

// Empty, but needed as the name that links the parameterised test with its list of cases.
class TreeItemDescriptionNumbers : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(TreeItemDescriptionNumbers, RoundsHalfAwayFromZeroAndReadsBack)
{
    const NumberCase &c = GetParam();
    TreeItemDescription d(QStringLiteral("Value"), QStringLiteral("value"), c.type);
    d.setTransformFactor(c.factor);
    d.setTransformOffset(c.offset);
    EXPECT_EQ(d.binaryValue(c.input), c.binary);
    const QVariant back = d.variantFromBinaryValue(c.binary);
    EXPECT_EQ(back.userType(), int(QMetaType::Double)) << "int items read back as doubles too";
    EXPECT_DOUBLE_EQ(back.toDouble(), c.readBack);
    // quantizeValue() must give what a write followed by a read gives, so that a value can be
    // rounded without the detour through the integer.
    EXPECT_DOUBLE_EQ(quantizeValue(c.input.toDouble(), d), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    All, TreeItemDescriptionNumbers,
    ::testing::Values(
        NumberCase{"DoubleFactor10", QMetaType::Double, 10, 0, 1.25, 13, 1.3},
        NumberCase{"DoubleFactor10Negative", QMetaType::Double, 10, 0, -1.25, -13, -1.3},
        NumberCase{"IntNegativeFactor", QMetaType::Int, -1, 0, -10, 10, -10.0},
        NumberCase{"IntTruncatesDown", QMetaType::Int, 1, 0, 3.4, 3, 3.0},
        NumberCase{"IntHalfUp", QMetaType::Int, 1, 0, 2.5, 3, 3.0},
        NumberCase{"IntHalfDownNegative", QMetaType::Int, 1, 0, -2.5, -3, -3.0},
        NumberCase{"HalfHertz", QMetaType::Double, 2, 0, 19000, 38000, 19000.0},
        NumberCase{"Offset", QMetaType::Double, 2, 100, -20.25, 60, -20.0},
        NumberCase{"NumericText", QMetaType::Double, 10, 0, QStringLiteral("1000.04"), 10000, 1000.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TreeItemDescriptionNumbersEdge, ValuesWithoutBinaryFormThrow)
{
    TreeItemDescription d(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
    d.setTransformFactor(10);
    EXPECT_THROW(d.binaryValue(std::nan("")), IllegalItemData);
    EXPECT_THROW(d.binaryValue(std::numeric_limits<double>::infinity()), IllegalItemData);
    // Finite, but far beyond the range of an int.
    EXPECT_THROW(d.binaryValue(1e300), IllegalItemData);
    EXPECT_THROW(d.binaryValue(QStringLiteral("abc")), IllegalItemData);
    // The limit applies after scaling: this gives exactly 2147483647, the largest int, and
    // 214748364.8 would be one more.
    EXPECT_EQ(d.binaryValue(214748364.7), 2147483647);
    EXPECT_THROW(d.binaryValue(214748364.8), IllegalItemData);
}

TEST(TreeItemDescriptionNumbersEdge, RangeIsInclusiveAndNormalizeClampsDoubles)
{
    TreeItemDescription d(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
    d.minimum = -100;
    d.maximum = 20;
    EXPECT_TRUE(d.isValidValue(20.0));
    EXPECT_TRUE(d.isValidValue(-100.0));
    // No tolerance is granted at the limits.
    EXPECT_FALSE(d.isValidValue(20.001));
    EXPECT_FALSE(d.isValidValue(QStringLiteral("loud")));
    EXPECT_EQ(d.normalizedValue(1000.0), QVariant(20.0));
    // The input is an int, but the clamped result takes the item's type and is a double.
    EXPECT_EQ(d.normalizedValue(-1000), QVariant(-100.0));
    EXPECT_EQ(d.normalizedValue(5.5), QVariant(5.5));

    TreeItemDescription i(QStringLiteral("Count"), QStringLiteral("count"), QMetaType::Int);
    i.minimum = 0;
    i.maximum = 10;
    // An integer out of range passes through normalizedValue() unchanged, so isValidValue() is
    // needed to catch it.
    EXPECT_EQ(i.normalizedValue(12), QVariant(12)) << "ints are never clamped here";
    EXPECT_FALSE(i.isValidValue(12));
}

// Three entries give the positions 0 to 2. The alternative text "true" is a second name for
// position 0 and adds no entry.
class TreeItemDescriptionEnum : public ::testing::Test
{
protected:
    TreeItemDescriptionEnum()
        : e(QStringLiteral("Source"), QStringLiteral("source"), TreeItemDescription::EnumType)
    {
        e.setValueList({QStringLiteral("Analog"), QStringLiteral("Digital"), QStringLiteral("Network")},
                       {{QStringLiteral("true"), 0}});
    }
    TreeItemDescription e;
};

TEST_F(TreeItemDescriptionEnum, TakesPositionsNotTexts)
{
    EXPECT_EQ(e.binaryValue(2), 2);
    EXPECT_THROW(e.binaryValue(3), IllegalItemData);
    EXPECT_THROW(e.binaryValue(-1), IllegalItemData);
    // Even a listed text is refused here; valueIndex() is the way from text to position.
    EXPECT_THROW(e.binaryValue(QStringLiteral("Analog")), IllegalItemData);
    EXPECT_EQ(e.variantFromBinaryValue(1), QVariant(1));
}

TEST_F(TreeItemDescriptionEnum, AlternativeTextOnlyForLookup)
{
    EXPECT_EQ(e.valueIndex(QStringLiteral("true")), 0);
    // Listed texts match in any letter case, unlike the alternative ones.
    EXPECT_EQ(e.valueIndex(QStringLiteral("DIGITAL")), 1);
    EXPECT_THROW(e.valueIndex(QStringLiteral("TRUE")), IllegalItemData) << "alternative texts match exactly";
    EXPECT_THROW(e.binaryValue(QStringLiteral("true")), IllegalItemData);
    // For an enum the alternative text is left as it is. A text item with a value list replaces it
    // instead.
    EXPECT_EQ(e.normalizedValue(QStringLiteral("true")), QVariant(QStringLiteral("true")));
}

TEST_F(TreeItemDescriptionEnum, DefaultIsPositionOfDefaultText)
{
    EXPECT_EQ(e.defaultValue(), QVariant(0)) << "first entry becomes the default";
    // The default is given as a text and looked up like any other: ignoring case for listed texts,
    // and also through the alternatives.
    e.setDefaultValue(QStringLiteral("network"));
    EXPECT_EQ(e.defaultValue(), QVariant(2));
    e.setDefaultValue(QStringLiteral("true"));
    EXPECT_EQ(e.defaultValue(), QVariant(0));
    // Setting an unknown text goes unnoticed; the exception comes only when the default is read.
    e.setDefaultValue(QStringLiteral("Satellite"));
    EXPECT_THROW(e.defaultValue(), IllegalItemData);
}

TEST(TreeItemDescriptionLists, IntListFindsTextsIgnoringCaseButValidatesExactly)
{
    TreeItemDescription d(QStringLiteral("Mode"), QStringLiteral("mode"), QMetaType::Int);
    d.setValueList({QStringLiteral("Low"), QStringLiteral("High")});
    EXPECT_EQ(d.valueIndex(QStringLiteral("HIGH")), 1);
    // An integer item with a list accepts texts in binaryValue(), which an enum does not.
    // Validation is stricter than conversion: "high" converts to 1 but is not a valid value.
    EXPECT_EQ(d.binaryValue(QStringLiteral("high")), 1);
    EXPECT_FALSE(d.isValidValue(QStringLiteral("high")));
    EXPECT_TRUE(d.isBinaryValued());
}

TEST(TreeItemDescriptionLists, SampleRatesAsNumbersAndTexts)
{
    TreeItemDescription d(QStringLiteral("Rate"), QStringLiteral("rate"), QMetaType::Int);
    d.setValueList({QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("88200")});
    // The number is matched against the texts and not taken as a position, so 48000 gives 1.
    // Reading 1 back gives the text "48000", not a number.
    EXPECT_EQ(d.binaryValue(48000), 1);
    EXPECT_EQ(d.variantFromBinaryValue(1), QVariant(QStringLiteral("48000")));
    EXPECT_TRUE(d.isValidValue(d.variantFromBinaryValue(1)));
    // Reading a position outside the list yields an invalid variant without an exception. In the
    // other direction a rate that is not listed throws.
    EXPECT_FALSE(d.variantFromBinaryValue(7).isValid());
    EXPECT_FALSE(d.variantFromBinaryValue(-1).isValid());
    EXPECT_THROW(d.binaryValue(96000), IllegalItemData);
}

TEST(TreeItemDescriptionLists, StringListPatchesAlternativeText)
{
    TreeItemDescription d(QStringLiteral("State"), QStringLiteral("state"), QMetaType::QString);
    d.setValueList({QStringLiteral("On"), QStringLiteral("Off")}, {{QStringLiteral("true"), 0}});
    // The alternative becomes the listed text it stands for. A text that matches nothing is kept,
    // so normalizing does not guarantee a valid value.
    EXPECT_EQ(d.normalizedValue(QStringLiteral("true")), QVariant(QStringLiteral("On")));
    EXPECT_EQ(d.normalizedValue(QStringLiteral("maybe")), QVariant(QStringLiteral("maybe")));
    EXPECT_EQ(d.binaryValue(QStringLiteral("true")), 0);
    // Only the listed texts are valid, so an alternative has to be normalized before it is
    // checked, though binaryValue() already understands it.
    EXPECT_FALSE(d.isValidValue(QStringLiteral("true")));
    EXPECT_TRUE(d.isValidValue(QStringLiteral("Off")));
    EXPECT_EQ(d.variantFromBinaryValue(1), QVariant(QStringLiteral("Off")));
}

TEST(TreeItemDescriptionTexts, LengthAndCharacters)
{
    TreeItemDescription d(QStringLiteral("Name"), QStringLiteral("name"), QMetaType::QString);
    d.maximum = 31;
    EXPECT_FALSE(d.isBinaryValued());
    EXPECT_TRUE(d.isValidValue(QString(31, QLatin1Char('a'))));
    // The maximum counts characters and is inclusive: 31 pass, 32 do not.
    EXPECT_FALSE(d.isValidValue(QString(32, QLatin1Char('a'))));
    const QString withControl = QStringLiteral("a") + QChar(0x0001) + QStringLiteral("b");
    EXPECT_FALSE(d.isValidValue(withControl));
    EXPECT_EQ(d.normalizedValue(withControl), QVariant(QStringLiteral("a?b")));
    // A text item without a value list has no integer form, whatever it contains.
    EXPECT_THROW(d.binaryValue(QStringLiteral("x")), IllegalItemData);
}

// One text with its verdict and the form it takes once each forbidden character has become a
// question mark.
struct XmlCharCase
{
    const char *name;
    QString text;
    bool valid;
    QString replaced;
};

class TreeItemDescriptionXmlChars : public ::testing::TestWithParam<XmlCharCase>
{
};

TEST_P(TreeItemDescriptionXmlChars, ClassifiesAndReplacesPerCharacter)
{
    EXPECT_EQ(isValidXmlText(GetParam().text), GetParam().valid);
    EXPECT_EQ(replaceInvalidXmlChars(GetParam().text), GetParam().replaced);
}

// Both characters lie outside the basic plane, so each fills two QChars in a QString. They show
// that such a pair is judged as one character.
const QString kPlane1Ok = QString::fromUcs4(U"\U0001F600");
const QString kPlane1Last = QString::fromUcs4(U"\U0001FFFE");

INSTANTIATE_TEST_SUITE_P(
    All, TreeItemDescriptionXmlChars,
    ::testing::Values(
        XmlCharCase{"TabLineFeedReturn", QStringLiteral("a\tb\nc\rd"), true, QStringLiteral("a\tb\nc\rd")},
        XmlCharCase{"Degree", QString::fromUtf8("20\xc2\xb0"), true, QString::fromUtf8("20\xc2\xb0")},
        XmlCharCase{"Delete", QStringLiteral("a") + QChar(0x7f), false, QStringLiteral("a?")},
        XmlCharCase{"NextLine", QString(QChar(0x85)), true, QString(QChar(0x85))},
        XmlCharCase{"C1Control", QString(QChar(0x86)), false, QStringLiteral("?")},
        XmlCharCase{"NonCharacterBlock", QString(QChar(0xfdd0)), false, QStringLiteral("?")},
        XmlCharCase{"FFFE", QString(QChar(0xfffe)), false, QStringLiteral("?")},
        XmlCharCase{"Emoji", kPlane1Ok, true, kPlane1Ok},
        XmlCharCase{"PlaneEndIsOneCharacter", QStringLiteral("x") + kPlane1Last + QStringLiteral("y"), false,
                    QStringLiteral("x?y")},
        XmlCharCase{"LoneSurrogate", QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y"), false,
                    QStringLiteral("x?y")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TreeItemDescriptionValues, BooleansAndVoid)
{
    TreeItemDescription b(QStringLiteral("Mute"), QStringLiteral("mute"), QMetaType::Bool);
    EXPECT_EQ(b.defaultValue(), QVariant(false));
    EXPECT_EQ(b.binaryValue(true), 1);
    EXPECT_EQ(b.binaryValue(QStringLiteral("false")), 0);
    // A number other than 0 or 1 is accepted when reading, and 5 counts as true.
    EXPECT_EQ(b.variantFromBinaryValue(5), QVariant(true));
    EXPECT_EQ(b.variantFromBinaryValue(0), QVariant(false));

    TreeItemDescription v(QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void);
    EXPECT_FALSE(v.defaultValue().isValid());
    // A void item has no value, so the invalid variant is the one that fits and even an empty text
    // is refused.
    EXPECT_TRUE(v.isValidValue(QVariant()));
    EXPECT_FALSE(v.isValidValue(1));
    EXPECT_FALSE(v.isValidValue(QString())) << "an empty text is a value, on Qt 5 as on Qt 6";
    EXPECT_FALSE(v.isBinaryValued());

    // Type 0 is Qt's unknown type. No value fits it, not even the invalid variant that a void item
    // accepts.
    TreeItemDescription unknown(QStringLiteral("Odd"), QStringLiteral("odd"), 0);
    EXPECT_FALSE(unknown.isValidValue(1));
    EXPECT_FALSE(unknown.isValidValue(QVariant()));
}

TEST(TreeItemDescriptionValues, ConstructorDefaults)
{
    TreeItemDescription d(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
    // Without explicit limits the whole double range is allowed. lowest() is the most negative
    // double, whereas min() would be the smallest positive one.
    EXPECT_EQ(d.minimum, std::numeric_limits<double>::lowest());
    EXPECT_EQ(d.maximum, std::numeric_limits<double>::max());
    EXPECT_EQ(d.transformFactor(), 1.0);
    EXPECT_EQ(d.defaultValue(), QVariant(0.0));
    TreeItemDescription s(QStringLiteral("Name"), QStringLiteral("name"), QMetaType::QString);
    EXPECT_EQ(s.defaultValue().userType(), int(QMetaType::QString));
    EXPECT_TRUE(s.defaultValue().toString().isEmpty());

    TreeItemDescription fir(QStringLiteral("Coefficients"), QStringLiteral("coeffs"), floatVectorTypeId());
    // The default is an empty vector of the right type and not an invalid variant.
    EXPECT_EQ(fir.defaultValue().userType(), floatVectorTypeId());
    EXPECT_TRUE(fir.defaultValue().value<FloatVector>().isEmpty());
    EXPECT_FALSE(fir.isBinaryValued());
    // Pins the name of the stored type, so changing the container behind FloatVector fails here
    // even if it still holds floats.
    EXPECT_EQ(QString::fromLatin1(QVariant::fromValue(FloatVector()).typeName()), QStringLiteral("QList<float>"));
}

TEST(TreeItemDescriptionValues, ColoursAsOpaqueRgbWords)
{
    // Without the GUI library the conversions below could not work, so the test stops here.
    ASSERT_TRUE(guiTypesLoaded());
    TreeItemDescription c(QStringLiteral("Colour"), QStringLiteral("colour"), QMetaType::QColor);
    EXPECT_TRUE(c.isBinaryValued());
    // The colour is made by converting a text, which spares the test an include of QColor.
    QVariant red(QStringLiteral("#ff0000"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    ASSERT_TRUE(red.convert(QMetaType(QMetaType::QColor)));
#else
    ASSERT_TRUE(red.convert(QMetaType::QColor));
#endif
    // Opaque red is 0xffff0000, which read as a signed int is -65536.
    EXPECT_EQ(c.binaryValue(red), -65536);
    const QVariant back = c.variantFromBinaryValue(-65536);
    EXPECT_EQ(back.userType(), int(QMetaType::QColor));
    EXPECT_EQ(back, red);
    // The first number has alpha 0, the second 0xff, and both read back as the same opaque blue.
    EXPECT_EQ(c.variantFromBinaryValue(0x0000ff), c.variantFromBinaryValue(int(0xff0000ffu)))
        << "alpha is always opaque";
    EXPECT_EQ(c.binaryValue(QStringLiteral("#80123456")), int(0xff123456u)) << "alpha is dropped";
    EXPECT_EQ(c.binaryValue(QStringLiteral("blue")), int(0xff0000ffu));
    EXPECT_EQ(c.binaryValue(QStringLiteral("no colour")), int(0xff000000u)) << "invalid is opaque black";
    // A value that is no colour gives opaque black and does not throw, unlike a number item given
    // a bad text.
    EXPECT_EQ(c.binaryValue(42), int(0xff000000u));
}

TEST(TreeItemDescriptionChildren, LookupsAndMandatoryChildren)
{
    TreeItemDescription parent(QStringLiteral("Output"), QStringLiteral("output"), QMetaType::Void);
    TreeItemDescription eq(QStringLiteral("EQ"), QStringLiteral("eq"), QMetaType::Void);
    TreeItemDescription gain(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
    TreeItemDescription other(QStringLiteral("Other"), QStringLiteral("other"), QMetaType::Int);
    parent.addChild(&gain, 1, 1);
    parent.addChild(&eq, 2, 8);
    parent.addChild(&eq, 0, 1); // duplicate: the first entry wins

    EXPECT_EQ(parent.childDescription(QStringLiteral("eq")), &eq);
    // Child tags must match exactly, while listed value texts are found in any letter case.
    EXPECT_EQ(parent.childDescription(QStringLiteral("EQ")), nullptr) << "tags are case-sensitive";
    EXPECT_EQ(parent.childSpec(QStringLiteral("eq")).maxElements, 8);
    EXPECT_EQ(parent.childSpec(&eq).minElements, 2);
    // An unknown child gives an empty entry, so callers can test child for null or rely on a
    // maximum of 0.
    const auto none = parent.childSpec(&other);
    EXPECT_EQ(none.child, nullptr);
    EXPECT_EQ(none.maxElements, 0);
    EXPECT_TRUE(parent.allowsChild(QStringLiteral("gain")));
    EXPECT_FALSE(parent.allowsChild(QStringLiteral("other")));
    // The list names a child once per required instance, in the order of adding: gain once, eq
    // twice. The second eq entry has a minimum of 0 and adds nothing.
    EXPECT_EQ(parent.mandatoryChildren(), (QList<const TreeItemDescription *>{&gain, &eq, &eq}));
}

} // namespace
