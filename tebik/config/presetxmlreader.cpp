/*
 * Parses preset XML into a DPreset. The PresetXmlReader constructor scans forward to the root
 * element, whose type id selects a description through the lookup. readSubTree then continues on
 * the same stream and builds an item tree that follows the description, while routing connections
 * are set aside in a list. When the tree is complete, the matrix is filled from it, the preset
 * takes over the device item, and the connections are written into the matrix last. The public
 * functions differ in where the description comes from, who owns the result and whether a failure
 * text is returned.
 */
#include "tebik/config/presetxmlreader.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/skipxmlelement.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMetaType>
#include <QStringList>

#include <exception>

namespace Tebik {

namespace {

//! A value text that does not convert to its item's type.
class ParsingError : public std::exception
{
};

const QString kConfiguration = QStringLiteral("configuration");
const QString kRoutingConnection = QStringLiteral("routing-connection");

//! Equality ignoring the letter case of ASCII letters only.
template<typename Text>
bool equalsAsciiNoCase(const Text &text, const QString &lowerAscii)
{
    if (text.size() != lowerAscii.size())
        return false;
    for (int i = 0; i < lowerAscii.size(); ++i) {
        // Only text is folded, so lowerAscii must not contain capitals. "Configuration" matches
        // "configuration", while a letter outside ASCII has to be identical.
        ushort c = text.at(i).unicode();
        if (c >= 'A' && c <= 'Z')
            c = ushort(c + ('a' - 'A'));
        if (c != lowerAscii.at(i).unicode())
            return false;
    }
    return true;
}

// Converts the variant in place and tells whether that worked. Qt 6 expects the target as a
// QMetaType, Qt 5 as a plain type number.
bool convertsTo(QVariant &value, int type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return value.convert(QMetaType(type));
#else
    return value.convert(type);
#endif
}

// Empty text passes, so the caller has to check the length itself.
bool isHexDigits(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

//! The colour of a colour name, or an invalid variant.
QVariant colourFromText(const QString &text)
{
    // The conversion from text to QColor is registered by Qt's GUI library. It is probed on the
    // first call and the answer is kept for the rest of the run.
    static const bool colourConversions = [] {
        QVariant probe(QStringLiteral("#000000"));
        return convertsTo(probe, QMetaType::QColor);
    }();
    if (colourConversions) {
        QVariant colour(text);
        return convertsTo(colour, QMetaType::QColor) ? colour : QVariant();
    }
    // Without the GUI library only hexadecimal names can be recognised; the
    // item turns the text into its colour.
    const int digits = text.size() - 1;
    // These are the digit counts QColor accepts after the '#': "#1A2B3C" has 6 and passes, while 4
    // or 5 digits are refused. Empty text gives -1 and fails the first test.
    if (text.startsWith(QLatin1Char('#')) && (digits == 3 || digits == 6 || digits == 8 || digits == 9 || digits == 12)
        && isHexDigits(text.mid(1))) {
        return text;
    }
    return QVariant();
}

// Surrounding white space is allowed, but empty text, "12.5" or a number outside the range of int
// throws. The exception passes through readSubTree and ends in readPresetXmlExplained.
int toIntOrThrow(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ParsingError();
    return value;
}

double toDoubleOrThrow(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw ParsingError();
    return value;
}

} // namespace

// presetTypeId records how far the constructor got: -2 once the device is readable, -1 when a root
// element without a numeric id was found, otherwise the id itself. rootFailure turns these codes
// into text, so both places must agree on them. A device that is already open for reading is used
// as it is, and any other is opened here.
PresetXmlReader::PresetXmlReader(QIODevice *device)
{
    const bool readable = device && device->isOpen() && device->isReadable();
    if (!readable && !(device && device->open(QIODevice::ReadOnly))) {
        qWarning() << "Failed to open inputStream for reading:" << (device ? device->errorString() : QString());
        return;
    }
    presetTypeId = -2;
    // An open file may have been read before, so it is rewound. A sequential device cannot seek
    // and is read from where it stands.
    if (!device->isSequential())
        device->seek(0);
    xml.setDevice(device);

    // Stops right after the start tag of the root, so that readTopLevel can go on with its
    // children. The scan looks at start tags of any depth, so a matching element nested inside
    // another one is accepted too.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (equalsAsciiNoCase(xml.name(), kConfiguration) || equalsAsciiNoCase(xml.name(), QStringLiteral("subtree"))) {
            const QXmlStreamAttributes attributes = xml.attributes();
            bool ok = false;
            const int id = attributes.value(QLatin1String("preset-type-id")).toString().toInt(&ok, 10);
            presetTypeId = ok ? id : -1;
            return;
        }
    }
}

std::unique_ptr<TreeItem> PresetXmlReader::readSubTree(const PresetDescription &description)
{
    std::unique_ptr<TreeItem> item;
    // Tree errors become a null result here. ParsingError is not a TreeItemError and goes on to
    // readPresetXmlExplained, which reports the line.
    try {
        item = readTopLevel(description);
    } catch (const TreeItemError &e) {
        qWarning() << "Failed to readSubTree (Tebik::TreeItemError):" << e.what();
    }
    // readNextStartElement returns false for an XML error just as it does for an end tag, so a
    // truncated document looks finished to the loops below. This check discards the partial tree.
    if (xml.hasError()) {
        qWarning() << "Failed to readSubTree:" << xml.errorString();
        item.reset();
    }
    return item;
}

std::unique_ptr<TreeItem> PresetXmlReader::readTopLevel(const PresetDescription &description)
{
    // With either code no root element was found, so the stream has no children to offer.
    if (presetTypeId == -3 || presetTypeId == -2)
        return nullptr;
    const TreeItemDescription *rootDescription = description.itemDescription(kConfiguration);
    std::unique_ptr<TreeItem> item;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // Connections can stand before or after the device element, because they are collected in
        // a list and applied later.
        if (name == kRoutingConnection) {
            readRoutingConnection();
            continue;
        }
        const TreeItemDescription *itemDescription = description.itemDescription(name);
        // An item the root cannot hold would end up beside the device item.
        if (!itemDescription || !rootDescription || rootDescription->childSpec(itemDescription).maxElements <= 0)
            return nullptr;
        // A second device rejects the whole document, and the item already built is dropped with
        // it.
        if (item) {
            qWarning() << "There seems to be more than one device defined in the file. Cannot parse.";
            return nullptr;
        }
        item = std::make_unique<TreeItem>(itemDescription, false, nullptr);
        readChildren(description, *item);
    }
    return item;
}

// Numbers the children separately for each tag: the sequence input, input, output yields 0, 1, 0.
// Every path through readChild that goes on reading must consume its element up to the end tag,
// otherwise this loop would lose its level in the document.
void PresetXmlReader::readChildren(const PresetDescription &description, TreeItem &item)
{
    QHash<QString, int> counts;
    while (xml.readNextStartElement()) {
        const QString tag = xml.name().toString();
        const int n = counts.value(tag, 0);
        counts.insert(tag, n + 1);
        readChild(description, item, tag, n);
    }
}

void PresetXmlReader::readChild(const PresetDescription &description, TreeItem &parent, const QString &tag, int n)
{
    const TreeItemDescription *childDescription = description.itemDescription(tag);
    // Below the device, an element that is unknown or not allowed under this parent is skipped
    // with its whole content, while readTopLevel rejects the document for one.
    if (!childDescription || parent.description()->childSpec(childDescription).maxElements <= 0) {
        skipXmlElement(xml);
        return;
    }
    // Fills a child that already exists at this position before adding another. For the second
    // element of a tag n is 1: with two children present the one at index 1 is reused, with one
    // present a new child is added.
    TreeItem *target = parent.childCount(tag) > n ? parent.child(tag, n) : parent.addChild(childDescription);
    if (!childDescription->childSpecs().isEmpty()) {
        readChildren(description, *target);
        return;
    }
    const QVariant value = readValue(*childDescription);
    // An invalid value, as for a Void item or an unknown type, leaves the item's value as it was.
    if (value.isValid())
        target->setValue(value);
}

QVariant PresetXmlReader::readValue(const TreeItemDescription &description)
{
    // Reads up to the end tag. A child element inside a leaf counts as an XML error, which
    // readSubTree later turns into a null result.
    const QString text = xml.readElementText();
    if (xml.hasError())
        return QVariant();

    const int type = description.type();
    if (type == TreeItemDescription::EnumType)
        return description.valueIndex(text.trimmed());
    // This type id comes from a function call and so cannot be a case label in the switch below.
    if (type == floatVectorTypeId()) {
        FloatVector values;
        // Runs of blanks and line breaks shrink to single blanks, so the split gives no empty
        // parts: " 1.0  2.5 " yields two numbers. Empty text is kept from the split, which would
        // return one empty part that does not convert, and gives an empty vector instead.
        const QString simplified = text.simplified();
        if (!simplified.isEmpty()) {
            const QStringList parts = simplified.split(QLatin1Char(' '));
            values.reserve(parts.size());
            for (const QString &part : parts) {
                bool ok = false;
                values.append(part.toFloat(&ok));
                if (!ok)
                    throw ParsingError();
            }
        }
        return QVariant::fromValue(values);
    }
    switch (type) {
    case QMetaType::Void:
        return QVariant();
    case QMetaType::Bool:
        // Looks for "true" anywhere in the text and is case sensitive: "True" and "1" both give
        // false. Unlike the numeric types, it does not throw.
        return text.contains(QLatin1String("true"));
    case QMetaType::Int:
        return toIntOrThrow(text);
    case QMetaType::Double:
        return toDoubleOrThrow(text);
    case QMetaType::QString:
        return text.trimmed();
    case QMetaType::QColor: {
        const QVariant colour = colourFromText(text.trimmed());
        if (!colour.isValid())
            throw ParsingError();
        return colour;
    }
    default:
        qWarning() << "Unknown data type in" << description.xmlTag() << ":" << type;
        return QVariant();
    }
}

// Accepts the child elements in any order and keeps the defaults of RoutingConnection for those
// that are absent. A number that does not convert throws and ends the whole read, whereas an
// unknown element is merely logged and skipped.
void PresetXmlReader::readRoutingConnection()
{
    enum Field { Input, Output, Gain, Delay, Active, Exclude };
    static const QHash<QString, Field> fields{
        {QStringLiteral("routing-input"), Input},   {QStringLiteral("routing-output"), Output},
        {QStringLiteral("routing-gain"), Gain},     {QStringLiteral("routing-delay"), Delay},
        {QStringLiteral("routing-active"), Active}, {QStringLiteral("routing-exclude"), Exclude}};

    RoutingConnection connection;
    bool anyChild = false;
    while (xml.readNextStartElement()) {
        anyChild = true;
        const QString name = xml.name().toString();
        const auto field = fields.constFind(name);
        if (field == fields.constEnd()) {
            qWarning() << "Skipping unknown element in routing matrix" << name;
            skipXmlElement(xml);
            continue;
        }
        const QString text = xml.readElementText();
        if (xml.hasError())
            return;
        switch (field.value()) {
        case Input:
            connection.input = toIntOrThrow(text);
            break;
        case Output:
            connection.output = toIntOrThrow(text);
            break;
        case Gain:
            connection.gain = toDoubleOrThrow(text);
            break;
        case Delay:
            connection.delay = toDoubleOrThrow(text);
            break;
        case Active:
            // Flags are written as integers: 0 is false, another number is true, and the word
            // "true" throws.
            connection.active = toIntOrThrow(text) != 0;
            break;
        case Exclude:
            connection.exclude = toIntOrThrow(text) != 0;
            break;
        }
    }
    // Drops an element without children and one in which both positions are negative. One with a
    // single negative position is still appended, and is refused with a log entry when the matrix
    // is filled.
    if (!anyChild || xml.hasError() || (connection.input < 0 && connection.output < 0))
        return;
    connections.append(connection);
}

namespace {

//! Why the reader found no root element with a preset type it knows.
QString rootFailure(const PresetXmlReader &reader, QIODevice *device)
{
    switch (reader.presetTypeId) {
    case -3:
        return QStringLiteral("cannot be opened: %1").arg(device ? device->errorString() : QString());
    case -2:
        // Tested before the XML error, because an empty document also makes the stream reader
        // report one, and the plain reason is more useful.
        if (device && !device->isSequential() && device->size() == 0)
            return QStringLiteral("the file is empty");
        if (reader.xml.hasError())
            return QStringLiteral("not readable XML: %1 (line %2)")
                .arg(reader.xml.errorString())
                .arg(reader.xml.lineNumber());
        return QStringLiteral("no \"configuration\" element");
    case -1:
        return QStringLiteral("the root element has no usable \"preset-type-id\"");
    // The root had a numeric id, but the lookup returned no description for it.
    default:
        return QStringLiteral("unknown preset type %1").arg(reader.presetTypeId);
    }
}

std::unique_ptr<DPreset> readPresetXmlExplained(QIODevice *device, const PresetDescriptionLookup &lookup,
                                                QString *failure)
{
    // The text is written on failure only, so after a success *failure still holds what the caller
    // put there.
    const auto fail = [failure](const QString &reason) -> std::unique_ptr<DPreset> {
        if (failure)
            *failure = reason;
        return nullptr;
    };
    PresetXmlReader reader(device);
    // The lookup is also called with the negative codes and has to return null for them, so that
    // rootFailure can explain the cause.
    const PresetDescription *description = lookup ? lookup(reader.presetTypeId) : nullptr;
    if (!description)
        return fail(rootFailure(reader, device));

    auto preset = std::make_unique<DPreset>(description);
    std::unique_ptr<TreeItem> item;
    try {
        item = reader.readSubTree(*description);
    } catch (const ParsingError &) {
        // Callers expect no preset rather than an exception for a bad document.
        qWarning() << "Failed to read preset XML: a value does not convert, line" << reader.xml.lineNumber();
        return fail(QStringLiteral("a value does not convert (line %1)").arg(reader.xml.lineNumber()));
    }
    // Without an XML error, a null item means a tree error, a rejected top-level element, a second
    // device or no device at all. These cases share one message, and the log has more on some of
    // them.
    if (!item) {
        if (reader.xml.hasError())
            return fail(QStringLiteral("not readable XML: %1 (line %2)")
                            .arg(reader.xml.errorString())
                            .arg(reader.xml.lineNumber()));
        return fail(QStringLiteral("no device of preset type %1 in it").arg(reader.presetTypeId));
    }

    RoutingMatrix *matrix = preset->matrix();
    // The matrix reads the item while the unique_ptr still owns it; release() then hands it to the
    // preset. The connections follow last, so they overwrite what the matrix took from the tree.
    matrix->readFromTreeItem(item.get());
    preset->setConfigTypeId(reader.presetTypeId);
    preset->replaceDeviceItem(item.release());
    // Positions in the document count from 1 and those in the matrix from 0, so input 1 and output
    // 3 become entry (0, 2). A refused connection is logged and the others are still applied, so
    // the preset is returned without it.
    for (const PresetXmlReader::RoutingConnection &c : qAsConst(reader.connections)) {
        // Positions below 1 are refused before the subtraction could overflow.
        if (c.input < 1 || c.output < 1
            || !matrix->setEntry(c.input - 1, c.output - 1, c.gain, c.delay, c.active, c.exclude)) {
            qCritical() << "Failed to write data to RoutingModel";
        }
    }
    return preset;
}

} // namespace

std::unique_ptr<DPreset> readPresetXmlWith(QIODevice *device, const PresetDescriptionLookup &lookup)
{
    return readPresetXmlExplained(device, lookup, nullptr);
}

// Returns null on failure. With a null parent, the caller has to delete the preset.
DPreset *readPresetXmlWith(QIODevice *device, const PresetDescriptionLookup &lookup, QObject *parent)
{
    std::unique_ptr<DPreset> preset = readPresetXmlWith(device, lookup);
    if (preset)
        preset->setParent(parent);
    return preset.release();
}

std::unique_ptr<DPreset> readPresetXmlFileWith(const QString &fileName, const PresetDescriptionLookup &lookup,
                                               QString *failure)
{
    // Checked first so that a missing file gets its own short reason instead of the device's error
    // text.
    if (!QFile::exists(fileName)) {
        if (failure)
            *failure = QStringLiteral("no such file");
        return nullptr;
    }
    QFile file(fileName);
    // The file is closed when it goes out of scope, after the whole document has been read.
    return readPresetXmlExplained(&file, lookup, failure);
}

namespace {

PresetDescriptionLookup repoLookup(const DeviceConfigRepo *repo)
{
    // Captures the plain pointer, so the repository must outlive the lookup; here it is used just
    // for the duration of one read. A null repository knows no descriptions, and every document
    // then fails.
    return [repo](int configTypeId) { return repo ? repo->presetDescription(configTypeId) : nullptr; };
}

} // namespace

std::unique_ptr<DPreset> readPresetXml(QIODevice *device, const DeviceConfigRepo *repo)
{
    return readPresetXmlWith(device, repoLookup(repo));
}

DPreset *readPresetXml(QIODevice *device, const DeviceConfigRepo *repo, QObject *parent)
{
    return readPresetXmlWith(device, repoLookup(repo), parent);
}

std::unique_ptr<DPreset> readPresetXmlFile(const QString &fileName, const DeviceConfigRepo *repo, QString *failure)
{
    return readPresetXmlFileWith(fileName, repoLookup(repo), failure);
}

} // namespace Tebik
