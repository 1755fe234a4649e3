/*
 * Reads preset descriptions from XML and keeps the base descriptions that other files inherit
 * from. Bases must be read first, because an inherit element is looked up by name among those
 * already kept. The read method finds the configuration element and passes each element below it
 * to a helper, which consumes it up to its end tag on the one shared forward-only stream. Elements
 * take effect in document order, so an item has to stand before the family that connects it. When
 * a PresetDescriptionError is thrown, the target may already be partly filled.
 */
#include "tebik/preset/tree/presetdescriptionreader.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/presetregistration.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMetaType>
#include <QStringList>
#include <QSet>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace Tebik {

namespace {

const QString kXmlReader = QStringLiteral("xmlreader");
const QString kXmlRead = QStringLiteral("xmlread");

// Uses the C locale so that "2.5" reads the same whatever the user's locale is. Text that is no
// number, the empty text included, throws instead of becoming 0.
double readDouble(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        throw PresetDescriptionError(kXmlRead, QStringLiteral("readDouble failed on: %1").arg(text));
    return value;
}

int readInt(const QString &text)
{
    bool ok = false;
    const int value = QLocale::c().toInt(text, &ok);
    if (!ok)
        throw PresetDescriptionError(kXmlRead, QStringLiteral("readInt failed on: %1").arg(text));
    return value;
}

// Element names compared as views, without building strings per token.
bool is(const QXmlStreamReader &xml, QLatin1String name)
{
    return xml.name() == name;
}

// Returns a copy because the view from name() doesn't outlast the reader's next step.
QString elementName(const QXmlStreamReader &xml)
{
    return xml.name().toString();
}

void throwIfXmlError(const QXmlStreamReader &xml)
{
    // The stream reader only records an error and ends the reading loops as if the element were
    // finished, so this has to be asked after a loop.
    if (xml.hasError())
        throw PresetDescriptionError(kXmlReader, xml.errorString());
}

// The text of a text-only element; an element inside it is an XML error.
QString textOf(QXmlStreamReader &xml)
{
    QString text = xml.readElementText();
    throwIfXmlError(xml);
    return text;
}

// A new item creates its mandatory children and they theirs. A description in
// which that never ends, or ends only after millions of items, is refused
// when it is read rather than found by the first preset made from it (as a
// stack overflow or an exhausted memory). Walked with a stack of its own, as
// the chain of descriptions is as long as the file makes it.
void checkMandatoryChildren(const PresetDescription &description)
{
    constexpr qint64 kMaxItems = 1000000;
    QHash<const TreeItemDescription *, qint64> itemsOfNew; // the item itself included
    // Descriptions now on the stack. Meeting one of them again as a mandatory child means a cycle.
    QSet<const TreeItemDescription *> open;
    std::vector<std::pair<const TreeItemDescription *, int>> stack; // description, next child spec
    // Starts from every description, as one may not be reachable from another. Those already
    // counted are skipped, so shared children are walked once.
    for (const auto &start : description.itemDescriptions()) {
        if (itemsOfNew.contains(start.get()))
            continue;
        stack.emplace_back(start.get(), 0);
        open.insert(start.get());
        while (!stack.empty()) {
            const TreeItemDescription *item = stack.back().first;
            const QList<TreeItemDescription::ChildSpec> &specs = item->childSpecs();
            // Advanced before a child is pushed, so the parent resumes at its next spec. Pushing
            // may move the stack's storage, which is why no reference into the stack is kept.
            const int next = stack.back().second++;
            if (next < specs.size()) {
                const TreeItemDescription *child = specs.at(next).child;
                // Optional children aren't created with a new item, so a cycle through a minimum
                // of 0 is allowed.
                if (!child || specs.at(next).minElements <= 0 || itemsOfNew.contains(child))
                    continue;
                // If A needs B and B needs A, the walk opens A, then B, and finds A still open.
                if (open.contains(child)) {
                    throw PresetDescriptionError(
                        description.name(),
                        QStringLiteral("Error in config file: a new %1 would contain itself.").arg(child->xmlTag()));
                }
                open.insert(child);
                stack.emplace_back(child, 0);
                continue;
            }
            // All mandatory children have been counted by now. An item needing 4 children of 3
            // items each gives 1 + 4 * 3 = 13.
            qint64 items = 1;
            for (const TreeItemDescription::ChildSpec &spec : specs) {
                if (spec.child && spec.minElements > 0)
                    items += spec.minElements * itemsOfNew.value(spec.child);
                // Tested after each spec to keep the sum small: a stored count is at most 1000000,
                // so even the largest int minimum gives a product that fits in qint64. Exactly
                // 1000000 items still pass.
                if (items > kMaxItems) {
                    throw PresetDescriptionError(description.name(),
                                                 QStringLiteral("Error in config file: a new %1 would hold more "
                                                                "than %2 items.")
                                                     .arg(item->xmlTag())
                                                     .arg(kMaxItems));
                }
            }
            itemsOfNew.insert(item, items);
            open.remove(item);
            stack.pop_back();
        }
    }
}

} // namespace

PresetDescriptionReader::PresetDescriptionReader()
{
    registerPresetLibrary();
    // Lookup by name in typeCodeForName finds this type only once it is registered.
    qRegisterMetaType<FloatVector>("FloatVector");
}

PresetDescriptionReader::~PresetDescriptionReader() = default;

int PresetDescriptionReader::typeCodeForName(const QString &typeName)
{
    // The enum type is the description's own code and unknown to QMetaType, so it is answered
    // before any lookup.
    if (typeName == QLatin1String("enum"))
        return TreeItemDescription::EnumType;
    // Only the value types a preset item can hold: a description is outside
    // input, and a default value of some other registered type (a pixmap, a
    // cursor) ends the program when no GUI application runs.
    static const QStringList valueTypes{QStringLiteral("void"),       QStringLiteral("bool"),
                                        QStringLiteral("int"),        QStringLiteral("uint"),
                                        QStringLiteral("qlonglong"),  QStringLiteral("qulonglong"),
                                        QStringLiteral("float"),      QStringLiteral("double"),
                                        QStringLiteral("QString"),    QStringLiteral("QByteArray"),
                                        QStringLiteral("QColor"),     QStringLiteral("FloatVector")};
    // An unknown name is logged and gives 0 rather than an exception, so reading goes on and the
    // item is still created. The comparison is case-sensitive.
    if (!valueTypes.contains(typeName)) {
        qCritical() << "Unknown type in Config file:" << typeName;
        return 0;
    }
    const QByteArray name = typeName.toUtf8();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    int id = QMetaType::fromName(name).id();
    // Without the GUI library Qt 6 knows no QColor type object, but the
    // colour items still carry their fixed id.
    if (id == QMetaType::UnknownType && name == "QColor")
        id = QMetaType::QColor;
#else
    const int id = QMetaType::type(name.constData());
#endif
    if (id == QMetaType::UnknownType) {
        qCritical() << "Unknown type in Config file:" << typeName;
        return 0;
    }
    return id;
}

void PresetDescriptionReader::readBaseFile(const QString &path)
{
    // Read in full before it is kept, so a file that throws leaves no half-filled base behind.
    auto description = std::make_unique<PresetDescription>();
    readFile(path, *description);
    const QString name = description->name();
    // The first description of a name stays and a later one is discarded, so pointers already
    // handed out by baseDescription aren't replaced.
    if (mBases.find(name) == mBases.end())
        mBases.emplace(name, std::move(description));
}

void PresetDescriptionReader::readFile(const QString &path, PresetDescription &target)
{
    qDebug() << "Reading" << path << "...";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PresetDescriptionError(path, QStringLiteral("Could not open"));
    read(file, target);
}

const PresetDescription *PresetDescriptionReader::baseDescription(const QString &name) const
{
    const auto it = mBases.find(name);
    return it == mBases.end() ? nullptr : it->second.get();
}

void PresetDescriptionReader::read(QIODevice &device, PresetDescription &target)
{
    // Rewinds so that a device read before starts from its beginning. A sequential device can't
    // seek and is read from where it stands.
    if (!device.isSequential())
        device.seek(0);
    QXmlStreamReader xml(&device);

    bool foundRoot = false;
    // Accepts the element at any depth and in any letter case, and stops on its start tag, where
    // its attributes can still be read.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name().compare(QLatin1String("configuration"), Qt::CaseInsensitive) == 0) {
            foundRoot = true;
            break;
        }
    }
    // Comes before the check for the root, so malformed XML is reported with the parser's own
    // message.
    throwIfXmlError(xml);
    if (!foundRoot)
        throw PresetDescriptionError(kXmlReader, QStringLiteral("Premature end of document."));

    // Set first because the errors thrown further on carry this name.
    target.setName(xml.attributes().value(QLatin1String("name")).toString());

    // Ends at the closing tag of the configuration element. Each branch must consume its element
    // completely, or the loop would take up its inner elements.
    while (xml.readNextStartElement()) {
        if (is(xml, QLatin1String("inherit"))) {
            const QString baseName = textOf(xml).trimmed();
            const PresetDescription *base = baseDescription(baseName);
            if (!base)
                throw PresetDescriptionError(target.name(), QStringLiteral("Base %1 not available").arg(baseName));
            // Also overwrites the root tag and the routing-matrix flag, so the elements that set
            // these differently have to follow the inherit element.
            target.inheritFrom(*base);
        } else if (is(xml, QLatin1String("tree-item-properties"))) {
            readTreeItemProperties(xml, target);
        } else if (is(xml, QLatin1String("family"))) {
            readFamily(xml, target);
        } else if (is(xml, QLatin1String("root-item"))) {
            target.setRootTag(textOf(xml).trimmed());
        } else if (is(xml, QLatin1String("routing-matrix"))) {
            // The text isn't trimmed: only text beginning with exactly "true" turns the flag on.
            target.setHasRoutingMatrix(textOf(xml).startsWith(QLatin1String("true")));
        } else {
            xml.skipCurrentElement();
        }
    }
    throwIfXmlError(xml);
    // Comes last because the child specs, inherited ones included, are complete only after the
    // last family.
    checkMandatoryChildren(target);
}

void PresetDescriptionReader::readTreeItemProperties(QXmlStreamReader &xml, PresetDescription &target)
{
    QString name;
    QString tag;
    int type = 0;
    bool haveName = false;
    bool haveTag = false;
    bool haveType = false;
    // Set once name, tag and type are known; null afterwards when name or tag was empty.
    TreeItemDescription *item = nullptr;
    bool identified = false;

    while (xml.readNextStartElement()) {
        // From here on a repeated name, tag or type is skipped, since the description has already
        // been created with the first ones.
        if (identified) {
            if (item && !is(xml, QLatin1String("name")) && !is(xml, QLatin1String("xml-tag"))
                && !is(xml, QLatin1String("type"))) {
                readItemProperty(xml, *item);
            } else {
                xml.skipCurrentElement();
            }
            continue;
        }
        if (is(xml, QLatin1String("name"))) {
            name = textOf(xml).trimmed();
            haveName = true;
        } else if (is(xml, QLatin1String("xml-tag"))) {
            tag = textOf(xml).trimmed();
            haveTag = true;
        } else if (is(xml, QLatin1String("type"))) {
            type = typeCodeForName(textOf(xml).trimmed());
            haveType = true;
        } else {
            // Properties ahead of the third identifying element have no description to go to. With
            // the order name, min, xml-tag, type, max, the min is dropped and the max is kept.
            xml.skipCurrentElement();
            continue;
        }
        if (haveName && haveTag && haveType) {
            identified = true;
            // An empty name or tag creates nothing, and the rest of the element is then skipped
            // without an error. A tag already known throws.
            if (!name.isEmpty() && !tag.isEmpty())
                item = target.addItemDescription(name, tag, type);
        }
    }
}

void PresetDescriptionReader::readItemProperty(QXmlStreamReader &xml, TreeItemDescription &item)
{
    if (is(xml, QLatin1String("unit"))) {
        item.setUnit(textOf(xml).trimmed());
    } else if (is(xml, QLatin1String("min"))) {
        item.minimum = readDouble(textOf(xml));
    } else if (is(xml, QLatin1String("max"))) {
        item.maximum = readDouble(textOf(xml));
    } else if (is(xml, QLatin1String("transform-factor"))) {
        item.setTransformFactor(readDouble(textOf(xml)));
    } else if (is(xml, QLatin1String("transform-offset"))) {
        item.setTransformOffset(readInt(textOf(xml)));
    } else if (is(xml, QLatin1String("value-list"))) {
        readValueList(xml, item);
    } else if (is(xml, QLatin1String("default-value"))) {
        const QString element = elementName(xml);
        const QString text = textOf(xml);
        // The text is converted by the item's type, so the type has to be known before the
        // default. An enum default is passed on as its text, not as an index.
        switch (item.type()) {
        case QMetaType::Bool:
            item.setDefaultValue(text.startsWith(QLatin1String("true")));
            break;
        case QMetaType::Int:
            item.setDefaultValue(readInt(text));
            break;
        case QMetaType::Double:
            item.setDefaultValue(readDouble(text));
            break;
        case QMetaType::QString:
        case TreeItemDescription::EnumType:
            item.setDefaultValue(text.trimmed());
            break;
        // Types such as float or QColor can be held by an item but have no text form here. They
        // get an invalid default and reading continues.
        default:
            qCritical() << "readData called for unsupported type" << item.type() << ":" << element << text;
            item.setDefaultValue(QVariant());
            break;
        }
    } else {
        xml.skipCurrentElement();
    }
}

void PresetDescriptionReader::readValueList(QXmlStreamReader &xml, TreeItemDescription &item)
{
    QStringList values;
    QHash<QString, int> altValues;
    while (xml.readNextStartElement()) {
        // Tests the beginning of the name, so numbered elements like value1 count too. The name
        // alt-value doesn't begin with "value" and reaches its own branch.
        if (xml.name().startsWith(QLatin1String("value"))) {
            values.append(textOf(xml).trimmed());
        } else if (xml.name().startsWith(QLatin1String("alt-value"))) {
            const QString text = textOf(xml).trimmed();
            // An alternative belongs to the value just before it: after "Off" and "On", the
            // alternative "1" maps to index 1. One ahead of the first value is dropped, and a
            // repeated text keeps its last index.
            if (!values.isEmpty())
                altValues.insert(text, values.size() - 1);
        } else {
            const QString element = elementName(xml);
            // Read as plain text, so an unknown element that contains other elements throws
            // instead of being ignored.
            const QString text = textOf(xml);
            qCritical() << "Unknown element in value list:" << element << text << "Ignoring.";
        }
    }
    // Without values the item keeps whatever list it had.
    if (!values.isEmpty())
        item.setValueList(values, altValues);
}

void PresetDescriptionReader::readFamily(QXmlStreamReader &xml, PresetDescription &target)
{
    // Applies to every child element after it until another parent element replaces it.
    QString parent;
    while (xml.readNextStartElement()) {
        if (is(xml, QLatin1String("parent"))) {
            parent = textOf(xml).trimmed();
        } else if (is(xml, QLatin1String("child"))) {
            QString childTag;
            // A child without counts is exactly one mandatory child, and so counts in
            // checkMandatoryChildren.
            int minElements = 1;
            int maxElements = 1;
            while (xml.readNextStartElement()) {
                if (is(xml, QLatin1String("xml-tag")))
                    childTag = textOf(xml).trimmed();
                else if (is(xml, QLatin1String("min-elements")))
                    minElements = readInt(textOf(xml));
                else if (is(xml, QLatin1String("max-elements")))
                    maxElements = readInt(textOf(xml));
                else
                    xml.skipCurrentElement();
            }
            // Asked first so that broken XML inside the child isn't reported as a missing tag.
            throwIfXmlError(xml);
            if (parent.isEmpty()) {
                throw PresetDescriptionError(
                    target.name(),
                    QStringLiteral("Error in config file: <child> in <family> defined before <parent>."));
            }
            if (childTag.isEmpty()) {
                throw PresetDescriptionError(
                    target.name(), QStringLiteral("Error in config file: <child> of %1 has no <xml-tag>.").arg(parent));
            }
            // Connects at once, so both tags must already be defined or inherited; connectChild
            // throws for an unknown one.
            target.connectChild(parent, childTag, minElements, maxElements);
        } else if (is(xml, QLatin1String("helper"))) {
            // A known element without effect here, skipped without the warning that other names
            // get.
            xml.skipCurrentElement();
        } else {
            qWarning() << "Unknown element tag in family:" << elementName(xml);
            xml.skipCurrentElement();
        }
    }
}

} // namespace Tebik
