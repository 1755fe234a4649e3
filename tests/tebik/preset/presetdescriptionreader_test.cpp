/*
 * Feeds small XML documents to the description reader and checks what ends up in the description,
 * in the log or in an exception. The helpers doc, item and family build the XML text, readInto
 * runs it from memory, and readError turns a failure into its message. Input falls into three
 * groups: accepted, skipped with or without a log message, and refused with a
 * PresetDescriptionError. Base files have to be read into the same reader before a document that
 * inherits from them, since the reader finds a base by its name.
 */
#include "tebik/preset/tree/presetdescriptionreader.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "logcapture.h"
#include "testutil.h"

#include <QBuffer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <limits>

using Tebik::PresetDescription;
using Tebik::PresetDescriptionReader;
using Tebik::TreeItemDescription;

namespace {

// The name attribute is fixed to "test", which is why errors raised after the root element was
// read say "in test". Passing another root tag allows tests of its spelling.
QByteArray doc(const QByteArray &body, const QByteArray &root = "configuration")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " name=\"test\">\n" + body + "\n</" + root + ">\n";
}

// Name, tag and type come first because the reader skips properties that stand before these three
// are complete. Further properties go into more, which follows the type.
QByteArray item(const QByteArray &name, const QByteArray &tag, const QByteArray &type, const QByteArray &more = {})
{
    return "<tree-item-properties><name>" + name + "</name><xml-tag>" + tag + "</xml-tag><type>" + type + "</type>"
           + more + "</tree-item-properties>";
}

void readInto(PresetDescriptionReader &reader, const QByteArray &bytes, PresetDescription &target)
{
    QBuffer buffer;
    // The data is set before opening, as QBuffer refuses setData on an open buffer. Exceptions of
    // the reader pass through to the caller.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.read(buffer, target);
}

// The message of the PresetDescriptionError that reading bytes throws; empty when none.
QString readError(const QByteArray &bytes, const std::function<void(PresetDescriptionReader &)> &prepare = {})
{
    PresetDescriptionReader reader;
    // Runs before the read and outside the try block, so a failure while loading base files is not
    // mistaken for the error under test.
    if (prepare)
        prepare(reader);
    PresetDescription target;
    try {
        readInto(reader, bytes, target);
    } catch (const Tebik::PresetDescriptionError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Everything the reader sets on a description, as text, for comparing two reads.
QString dump(const PresetDescription &pd)
{
    QStringList lines{pd.name(), pd.rootTag(), pd.hasRoutingMatrix() ? QStringLiteral("matrix") : QString()};
    // One line per item; the gain of the small body becomes "gain|Gain|6|dB|-80|20|0||", with 6 as
    // the type code of double and the value list and children empty.
    for (auto it = pd.itemDescriptions().cbegin(); it != pd.itemDescriptions().cend(); ++it) {
        const TreeItemDescription &d = *it.value();
        QStringList children;
        for (const auto &spec : d.childSpecs())
            children << QStringLiteral("%1[%2..%3]").arg(spec.child->xmlTag()).arg(spec.minElements).arg(spec.maxElements);
        // The strings at the end go in with a single arg call, so a percent sign inside a default
        // value is not taken for a later place marker.
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(d.xmlTag(), d.name())
                     .arg(d.type())
                     .arg(d.unit())
                     .arg(d.minimum)
                     .arg(d.maximum)
                     .arg(d.defaultVariant().toString(), d.valueList().join(QLatin1Char(',')), children.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

// A small but complete body. The blanks around the root item's text must be trimmed, the device
// child has no counts so that the defaults apply, and the gain child gives its maximum before its
// minimum to show that their order is free.
const QByteArray kSmallBody = item("Configuration", "configuration", "void") + item("Device", "device", "void")
                              + item("Gain", "gain", "double",
                                     "<unit>dB</unit><min>-80</min><max>20</max><default-value>0</default-value>"
                                     "<transform-factor>10</transform-factor><transform-offset>800</transform-offset>")
                              + "<root-item> configuration </root-item>"
                                "<family><parent>configuration</parent><child><xml-tag>device</xml-tag></child></family>"
                                "<family><parent>device</parent><child><xml-tag>gain</xml-tag>"
                                "<max-elements>4</max-elements><min-elements>0</min-elements></child></family>";

// The fixed maximum of 2000 stays above the minimum counts used below, the largest being 1001, so
// a failing test fails for the reason it names.
QByteArray family(const QByteArray &parent, const QByteArray &child, int minElements)
{
    return "<family><parent>" + parent + "</parent><child><xml-tag>" + child + "</xml-tag><min-elements>"
           + QByteArray::number(minElements) + "</min-elements><max-elements>2000</max-elements></child></family>";
}

} // namespace

TEST(PresetDescriptionReader, ReadsItemsFamiliesAndRootOfASmallFile)
{
    PresetDescriptionReader reader;
    PresetDescription pd;
    readInto(reader, doc(kSmallBody), pd);

    EXPECT_EQ(pd.name(), QStringLiteral("test"));
    EXPECT_EQ(pd.rootTag(), QStringLiteral("configuration"));
    EXPECT_TRUE(pd.hasRoutingMatrix()) << "a new description keeps its routing matrix without the element";
    const TreeItemDescription *gain = pd.itemDescription(QStringLiteral("gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->name(), QStringLiteral("Gain"));
    EXPECT_EQ(gain->type(), int(QMetaType::Double));
    EXPECT_EQ(gain->unit(), QStringLiteral("dB"));
    EXPECT_EQ(gain->minimum, -80.0);
    EXPECT_EQ(gain->maximum, 20.0);
    EXPECT_EQ(gain->transformFactor(), 10.0);
    EXPECT_EQ(gain->transformOffset(), 800.0);
    // Factor 10 and offset 800 map the minimum to zero: -80 * 10 + 800 = 0.
    EXPECT_EQ(gain->binaryValue(-80.0), 0);
    EXPECT_EQ(pd.itemDescription(QStringLiteral("device"))->childSpec(QStringLiteral("gain")).minElements, 0);
    EXPECT_EQ(pd.maxChildren(QStringLiteral("device"), QStringLiteral("gain")), 4);
    const auto deviceSpec = pd.itemDescription(QStringLiteral("configuration"))->childSpec(QStringLiteral("device"));
    EXPECT_EQ(deviceSpec.minElements, 1) << "a child without counts is mandatory and single";
    EXPECT_EQ(deviceSpec.maxElements, 1);
}

TEST(PresetDescriptionReader, RootTagIgnoresCaseAndMissingNameGivesEmptyName)
{
    PresetDescriptionReader reader;
    PresetDescription upper;
    readInto(reader, doc(kSmallBody, "Configuration"), upper);
    EXPECT_NE(upper.itemDescription(QStringLiteral("gain")), nullptr);

    PresetDescription unnamed;
    // A comment ahead of the root element, no XML declaration and no name attribute are all
    // accepted.
    readInto(reader, "<!-- lead --><CONFIGURATION>" + item("Gain", "gain", "double") + "</CONFIGURATION>", unnamed);
    EXPECT_TRUE(unnamed.name().isEmpty());
    EXPECT_NE(unnamed.itemDescription(QStringLiteral("gain")), nullptr);
}

TEST(PresetDescriptionReader, CompactFileReadsLikeItsIndentedForm)
{
    const QByteArray compact = doc(kSmallBody);
    QByteArray indented = compact;
    // Only the gaps between two tags get line breaks and blanks, so the text inside elements stays
    // the same and any difference in the result comes from white space between elements.
    indented.replace("><", ">\n    <");
    // Guards the test itself: had nothing been replaced, the document would be compared with
    // itself.
    ASSERT_NE(compact, indented);
    PresetDescriptionReader reader;
    PresetDescription a;
    PresetDescription b;
    readInto(reader, compact, a);
    readInto(reader, indented, b);
    EXPECT_EQ(dump(a), dump(b));
}

TEST(PresetDescriptionReader, TypeNames)
{
    PresetDescriptionReader reader;
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("FloatVector")), Tebik::floatVectorTypeId());
    // An enum gets the reader's own negative code, while 0 is what an unknown name gives. Void has
    // a type id different from 0, so it does not count as unknown.
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("enum")), -2);
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("void")), int(QMetaType::Void));
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("bool")), 1);
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("int")), 2);
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("double")), 6);
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("QString")), 10);
    EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QStringLiteral("QColor")), int(QMetaType::QColor));

    ZuvTest::LogCapture log;
    PresetDescription pd;
    // "integer" is not a known name, as the right one is "int". The item is still added, with type
    // 0 and a critical message, instead of ending the read.
    readInto(reader, doc(item("Count", "count", "integer")), pd);
    ASSERT_NE(pd.itemDescription(QStringLiteral("count")), nullptr);
    EXPECT_EQ(pd.itemDescription(QStringLiteral("count"))->type(), 0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unknown type in Config file: \"integer\""))) << log.all().toStdString();

    // Registered types that are no item values are unknown too: a pixmap's
    // default value needs a GUI application this program may not have.
    for (const char *name : {"QPixmap", "QCursor", "QIcon", "QObject*"}) {
        EXPECT_EQ(PresetDescriptionReader::typeCodeForName(QString::fromLatin1(name)), 0) << name;
        // A new description per name, because the tag picture would otherwise be a duplicate from
        // the second round on.
        PresetDescription withGuiType;
        readInto(reader, doc(item("Picture", "picture", name)), withGuiType);
        ASSERT_NE(withGuiType.itemDescription(QStringLiteral("picture")), nullptr) << name;
        EXPECT_EQ(withGuiType.itemDescription(QStringLiteral("picture"))->type(), 0) << name;
    }
}

// A value's position in the list is its number; the digits in the element names do not matter. An
// alternative text belongs to the value before it.
TEST(PresetDescriptionReader, ValueListsByDocumentOrderWithAlternativeTexts)
{
    ZuvTest::LogCapture log;
    PresetDescriptionReader reader;
    PresetDescription pd;
    // In the first list "orphan" has no value before it and is dropped, "false" follows Off and
    // maps to 0, and "true" follows Automatic and maps to 1, with or without a digit in its tag.
    // The blanks around Manual are trimmed.
    readInto(reader,
             doc(item("Windowing", "ir-windowing", "enum",
                      "<value-list><alt-value>orphan</alt-value><value0>Off</value0><alt-value>false</alt-value>"
                      "<value1>Automatic</value1><alt-value1>true</alt-value1><bogus>x</bogus>"
                      "<value2> Manual </value2></value-list>")
                 + item("Order", "order", "int",
                        "<default-value>5</default-value><value-list><value7>5</value7><value2>9</value2></value-list>")
                 + item("Empty", "empty", "enum", "<value-list></value-list>")),
             pd);
    const TreeItemDescription *w = pd.itemDescription(QStringLiteral("ir-windowing"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->valueList(), (QStringList{QStringLiteral("Off"), QStringLiteral("Automatic"), QStringLiteral("Manual")}));
    const QHash<QString, int> expectedAlt{{QStringLiteral("false"), 0}, {QStringLiteral("true"), 1}};
    EXPECT_EQ(w->altValues(), expectedAlt);
    EXPECT_EQ(w->defaultVariant().toString(), QStringLiteral("Off")) << "the first value is the default of a list without one";
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unknown element in value list: \"bogus\" \"x\" Ignoring.")))
        << log.all().toStdString();

    const TreeItemDescription *order = pd.itemDescription(QStringLiteral("order"));
    EXPECT_EQ(order->valueList(), (QStringList{QStringLiteral("5"), QStringLiteral("9")}));
    // value7 stands first and value2 second, so the text 9 has position 1.
    EXPECT_EQ(order->binaryValue(9), 1) << "positions follow document order, not the digits";
    EXPECT_EQ(order->defaultVariant().toInt(), 5);

    // An empty list is no error, even for an enum.
    EXPECT_TRUE(pd.itemDescription(QStringLiteral("empty"))->valueList().isEmpty());
}

// The type decides how the text is read, which is why the type has to be known before the default
// value. A type without a conversion logs a message and leaves the default invalid.
TEST(PresetDescriptionReader, DefaultValuesConvertByType)
{
    ZuvTest::LogCapture log;
    PresetDescriptionReader reader;
    PresetDescription pd;
    readInto(reader,
             doc(item("A", "a", "bool", "<default-value>true</default-value>")
                 + item("B", "b", "bool", "<default-value>True</default-value>")
                 + item("C", "c", "int", "<default-value>-7</default-value>")
                 + item("D", "d", "double", "<default-value>0.7</default-value>")
                 + item("E", "e", "QString", "<default-value>  NoName </default-value>")
                 + item("F", "f", "enum", "<value-list><value0>x</value0><value1>y</value1></value-list>"
                                          "<default-value> y </default-value>")
                 + item("G", "g", "FloatVector", "<default-value>1 2</default-value>")),
             pd);
    EXPECT_EQ(pd.itemDescription(QStringLiteral("a"))->defaultVariant(), QVariant(true));
    // Only the lower case spelling counts as true; "True" gives false without an exception.
    EXPECT_EQ(pd.itemDescription(QStringLiteral("b"))->defaultVariant(), QVariant(false));
    EXPECT_EQ(pd.itemDescription(QStringLiteral("c"))->defaultVariant(), QVariant(-7));
    EXPECT_EQ(pd.itemDescription(QStringLiteral("d"))->defaultVariant(), QVariant(0.7));
    EXPECT_EQ(pd.itemDescription(QStringLiteral("e"))->defaultVariant(), QVariant(QStringLiteral("NoName")));
    // The list first makes x the default; the later element, trimmed to "y", then selects position
    // 1.
    EXPECT_EQ(pd.itemDescription(QStringLiteral("f"))->defaultValue().toInt(), 1) << "a value after the list replaces its default";
    EXPECT_FALSE(pd.itemDescription(QStringLiteral("g"))->defaultVariant().isValid());
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("readData called for unsupported type")))
        << log.all().toStdString();
}

// Name, tag and type form the identity of an item. Once they are complete, a second name or tag no
// longer changes it; an item that lacks one of them, or has an empty name, is not added.
TEST(PresetDescriptionReader, IdentityComesFirstAndIncompleteItemsAreDropped)
{
    PresetDescriptionReader reader;
    PresetDescription pd;
    readInto(reader,
             doc("<tree-item-properties><name>Gain</name><xml-tag>gain</xml-tag><unit>dB</unit><type>double</type>"
                 "<min>-1</min><name>Other</name><xml-tag>other</xml-tag></tree-item-properties>"
                 "<tree-item-properties><name>Half</name><xml-tag>half</xml-tag></tree-item-properties>"
                 "<tree-item-properties><name></name><xml-tag>nameless</xml-tag><type>int</type></tree-item-properties>"),
             pd);
    const TreeItemDescription *gain = pd.itemDescription(QStringLiteral("gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(gain->unit().isEmpty()) << "a unit before the type is skipped";
    EXPECT_EQ(gain->minimum, -1.0);
    EXPECT_EQ(gain->name(), QStringLiteral("Gain"));
    EXPECT_EQ(pd.itemDescription(QStringLiteral("other")), nullptr);
    EXPECT_EQ(pd.itemDescription(QStringLiteral("half")), nullptr);
    EXPECT_EQ(pd.itemDescription(QStringLiteral("nameless")), nullptr);
    // The count shows that nothing was kept under another tag either.
    EXPECT_EQ(pd.itemDescriptions().size(), 1);
}

TEST(PresetDescriptionReader, RoutingMatrixFlagNeedsLeadingTrue)
{
    // The text is matched by its start and is not trimmed: "trueish" passes while a leading blank
    // or a capital letter fails. As the flag is on in a new description, the false rows also show
    // that the element was acted upon, even when it is empty.
    const struct
    {
        QByteArray text;
        bool expected;
    } cases[] = {{"true", true}, {"trueish", true}, {" true", false}, {"True", false}, {"false", false}, {"", false}};
    for (const auto &c : cases) {
        PresetDescriptionReader reader;
        PresetDescription pd;
        readInto(reader, doc("<routing-matrix>" + c.text + "</routing-matrix>"), pd);
        EXPECT_EQ(pd.hasRoutingMatrix(), c.expected) << c.text.constData();
    }
}

// A parent applies to the children after it until the next parent element, so here gain goes below
// input and mute below output.
TEST(PresetDescriptionReader, FamiliesWithSeveralParentsHelpersAndUnknownElements)
{
    ZuvTest::LogCapture log;
    PresetDescriptionReader reader;
    PresetDescription pd;
    // Unknown parts are skipped together with their contents: the item inside unknown-top is not
    // read as a definition. A helper element passes without a message, while odd causes a warning.
    readInto(reader,
             doc(item("Input", "input", "void") + item("Output", "output", "void") + item("Gain", "gain", "double")
                 + item("Mute", "mute", "bool")
                 + "<family><parent>input</parent><child note=\"x\"><xml-tag>gain</xml-tag></child>"
                   "<helper><anything/></helper><parent>output</parent><child><xml-tag>mute</xml-tag>"
                   "<min-elements>0</min-elements><comment>ignored</comment></child><odd/></family>"
                   "<unknown-top><tree-item-properties/></unknown-top>"),
             pd);
    EXPECT_TRUE(pd.itemDescription(QStringLiteral("input"))->allowsChild(QStringLiteral("gain")));
    EXPECT_FALSE(pd.itemDescription(QStringLiteral("input"))->allowsChild(QStringLiteral("mute")));
    const auto mute = pd.itemDescription(QStringLiteral("output"))->childSpec(QStringLiteral("mute"));
    EXPECT_EQ(mute.minElements, 0);
    // Only the minimum was given, so the maximum keeps its default of 1.
    EXPECT_EQ(mute.maxElements, 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unknown element tag in family: \"odd\""))) << log.all().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("helper")));
}

// The word after "in" tells the stage that failed: xmlread for text that does not convert to a
// number, the document's name for broken rules between items, and xmlreader for faulty XML or an
// unexpected root element.
TEST(PresetDescriptionReader, ErrorTexts)
{
    const QByteArray gainAndDevice = item("Device", "device", "void") + item("Gain", "gain", "double");
    // In the ring case a needs b, b needs c and c needs a, so creating an a would never end. The
    // link from c back to b has minimum 0 and does not count. In the case of a million items, one
    // a needs 1000 b with 1001 c each, which is 1,001,000 c alone.
    const QByteArray abc = item("A", "a", "void") + item("B", "b", "void") + item("C", "c", "void");
    // An empty expected text marks the cases where the rest of the message describes a parsing
    // problem; for those the loop compares the beginning alone.
    const struct
    {
        const char *label;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"int with fraction", doc(item("G", "g", "double", "<transform-offset>0.5</transform-offset>")),
         QStringLiteral("PresetDescriptionError in xmlread: readInt failed on: 0.5")},
        {"bad double", doc(item("G", "g", "double", "<min>low</min>")),
         QStringLiteral("PresetDescriptionError in xmlread: readDouble failed on: low")},
        {"bad int default", doc(item("G", "g", "int", "<default-value>x</default-value>")),
         QStringLiteral("PresetDescriptionError in xmlread: readInt failed on: x")},
        {"bad child count", doc(gainAndDevice + "<family><parent>device</parent><child><xml-tag>gain</xml-tag>"
                                                "<max-elements>many</max-elements></child></family>"),
         QStringLiteral("PresetDescriptionError in xmlread: readInt failed on: many")},
        {"unknown base", doc("<inherit> nowhere </inherit>"),
         QStringLiteral("PresetDescriptionError in test: Base nowhere not available")},
        {"child before parent", doc(gainAndDevice + "<family><child><xml-tag>gain</xml-tag></child></family>"),
         QStringLiteral("PresetDescriptionError in test: Error in config file: <child> in <family> defined before <parent>.")},
        {"child without tag", doc(gainAndDevice + "<family><parent>device</parent><child></child></family>"),
         QStringLiteral("PresetDescriptionError in test: Error in config file: <child> of device has no <xml-tag>.")},
        {"unknown child", doc(gainAndDevice + "<family><parent>device</parent><child><xml-tag>mute</xml-tag></child></family>"),
         QStringLiteral("PresetDescriptionError in test: Can't add <child> mute to <parent> device.")},
        {"duplicate tag", doc(gainAndDevice + item("Gain 2", "gain", "int")),
         QStringLiteral("PresetDescriptionError in test: Duplicate definition of gain")},
        {"mandatory children in a ring",
         doc(abc + family("a", "b", 1) + family("b", "c", 2) + family("c", "b", 0) + family("c", "a", 1)),
         QStringLiteral("PresetDescriptionError in test: Error in config file: a new a would contain itself.")},
        {"a million items in a new one", doc(abc + family("a", "b", 1000) + family("b", "c", 1001)),
         QStringLiteral("PresetDescriptionError in test: Error in config file: a new a would hold more than 1000000 "
                        "items.")},
        {"malformed", doc("<root-item>configuration</root-itm>"), QString()},
        {"element in text", doc("<root-item>con<b/>figuration</root-item>"), QString()},
        {"no root element", "<?xml version=\"1.0\"?><preset><device/></preset>", QString()},
        {"empty", "", QString()},
        {"truncated", doc(kSmallBody).left(200), QString()},
    };
    for (const auto &c : cases) {
        // Each case gets a new reader and a new target inside readError, so what a failed read
        // leaves behind cannot reach the next case.
        const QString message = readError(c.bytes);
        // The prefix is 37 characters long, so a longer message must carry some explanation after
        // it.
        if (c.expected.isEmpty())
            EXPECT_TRUE(message.startsWith(QStringLiteral("PresetDescriptionError in xmlreader: ")) && message.size() > 37)
                << c.label << ": " << message.toStdString();
        else
            EXPECT_EQ(message, c.expected) << c.label;
    }
}

// The counterpart to the ring error: a loop in the family rules is allowed as long as one link of
// it has minimum 0, because a new item is created with its minimum number of children.
TEST(PresetDescriptionReader, OptionalChildrenMayLeadBackToAnAncestor)
{
    PresetDescriptionReader reader;
    PresetDescription pd;
    // The chain configuration, b, c is mandatory; both ways back from c, to b and to
    // configuration, are optional.
    readInto(reader,
             doc(item("Configuration", "configuration", "void") + item("B", "b", "void") + item("C", "c", "void")
                 + family("configuration", "b", 1) + family("b", "c", 2) + family("c", "b", 0)
                 + family("c", "configuration", 0)),
             pd);
    Tebik::DPreset preset(&pd);
    const Tebik::TreeItem *b = preset.root()->child(QStringLiteral("b"));
    // The new preset holds one b with two c below it, and stops there since a c needs no b.
    EXPECT_EQ(b->childCount(QStringLiteral("c")), 2);
    EXPECT_EQ(b->child(QStringLiteral("c"))->childCount(QStringLiteral("b")), 0);
}

TEST(PresetDescriptionReader, InheritanceFromBaseFiles)
{
    QTemporaryDir dir;
    // The base switches the routing matrix off, so the flag checked on the target can only be
    // inherited.
    const QByteArray base = "<configuration name=\"base\" type=\"abstract\"><root-item>configuration</root-item>"
                            "<routing-matrix>false</routing-matrix>"
                            + item("Gain", "gain", "double", "<max>20</max>") + "</configuration>";
    // The same name attribute as the first base but another file name and another item: bases are
    // told apart by the attribute.
    const QByteArray otherBase = "<configuration name=\"base\">" + item("Mute", "mute", "bool") + "</configuration>";
    // The inherit element comes before the first item, and the family refers to gain, which only
    // the base defines. It can be connected because inheriting makes the base's tags known right
    // away.
    const QByteArray derived = doc("<inherit>base</inherit>" + item("Configuration", "configuration", "void")
                                   + "<family><parent>configuration</parent><child><xml-tag>gain</xml-tag></child></family>");
    const QString basePath = ZuvTest::writeFile(dir, QStringLiteral("base.zux"), base);
    const QString otherPath = ZuvTest::writeFile(dir, QStringLiteral("other.zux"), otherBase);
    const QString derivedPath = ZuvTest::writeFile(dir, QStringLiteral("derived.zux"), derived);

    PresetDescriptionReader reader;
    {
        ZuvTest::LogCapture log;
        reader.readBaseFile(basePath);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Reading \"%1\" ...").arg(basePath))) << log.all().toStdString();
    }
    // A second base of the same name raises no error and does not replace the first.
    reader.readBaseFile(otherPath);
    ASSERT_NE(reader.baseDescription(QStringLiteral("base")), nullptr);
    EXPECT_NE(reader.baseDescription(QStringLiteral("base"))->itemDescription(QStringLiteral("gain")), nullptr)
        << "the first base of a name stays";

    PresetDescription target;
    reader.readFile(derivedPath, target);
    // The document keeps its own name; the base passes on the root tag, the flag and the items,
    // but not its name.
    EXPECT_EQ(target.name(), QStringLiteral("test"));
    EXPECT_FALSE(target.hasRoutingMatrix()) << "inherited from the base";
    EXPECT_EQ(target.rootTag(), QStringLiteral("configuration"));
    ASSERT_NE(target.itemDescription(QStringLiteral("gain")), nullptr);
    // Compares pointers: the target shares the item description with the base held by the reader.
    EXPECT_EQ(target.itemDescription(QStringLiteral("gain")),
              reader.baseDescription(QStringLiteral("base"))->itemDescription(QStringLiteral("gain")));
    // A description read with readFile cannot be inherited from; readBaseFile is what makes one
    // available as a base.
    EXPECT_EQ(reader.baseDescription(QStringLiteral("test")), nullptr) << "readFile targets are no bases";

    // Inheriting after an item was declared is refused.
    const QString late = readError(doc(item("X", "x", "int") + "<inherit>base</inherit>"),
                                   [&](PresetDescriptionReader &r) { r.readBaseFile(basePath); });
    // The base was loaded first, so the failure is due to the position of the inherit element and
    // not to a missing base.
    EXPECT_EQ(late,
              QStringLiteral("PresetDescriptionError in test: inheritFrom can't be called after descriptions are assigned"));
}

TEST(PresetDescriptionReader, MissingFileCannotBeOpened)
{
    QTemporaryDir dir;
    // The path lies in a new temporary directory and nothing creates the file.
    const QString path = dir.filePath(QStringLiteral("absent.zux"));
    PresetDescriptionReader reader;
    PresetDescription target;
    try {
        reader.readFile(path, target);
        FAIL() << "no error";
    } catch (const Tebik::PresetDescriptionError &e) {
        // No document name has been read at this point, so the message quotes the path instead.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("PresetDescriptionError in %1: Could not open").arg(path));
    }
    // Reading a base file reports a missing file with the same exception type.
    EXPECT_THROW(reader.readBaseFile(path), Tebik::PresetDescriptionError);
}
