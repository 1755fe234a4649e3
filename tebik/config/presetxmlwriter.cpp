#include "tebik/config/presetxmlwriter.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/signal/routingitem.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"

#include <QBuffer>
#include <QDebug>
#include <QSaveFile>

namespace Tebik {

namespace {

constexpr int kIndentStep = 4;

QString indentation(int level)
{
    return QString(qMax(level, 0) * kIndentStep, QLatin1Char(' '));
}

void writeItem(PresetXmlWriter &w, const TreeItem &item)
{
    w.xml.writeStartElement(item.xmlTag());
    const QString text = item.valueText();
    if (!text.isEmpty()) {
        // The value stands alone on its own line, one level deeper than its tags.
        w.xml.writeCharacters(QLatin1Char('\n') + indentation(w.depth + 1) + text + QLatin1Char('\n')
                              + indentation(w.depth));
    }
    for (const TreeItem *child : item.childItems()) {
        ++w.depth;
        writeItem(w, *child);
        w.depth = qMax(w.depth - 1, 0);
    }
    w.xml.writeEndElement();
}

void writeRoutingConnections(PresetXmlWriter &w)
{
    const RoutingMatrix &matrix = *w.preset.matrix();
    for (int i = 0; i < matrix.inputCount(); ++i) {
        for (int j = 0; j < matrix.outputCount(); ++j) {
            const RoutingItem &e = matrix.entry(i, j);
            w.xml.writeStartElement(QStringLiteral("routing-connection"));
            w.xml.writeTextElement(QStringLiteral("routing-input"), QString::number(i + 1));
            w.xml.writeTextElement(QStringLiteral("routing-output"), QString::number(j + 1));
            w.xml.writeTextElement(QStringLiteral("routing-gain"), QString::number(e.gain, 'g', 6));
            w.xml.writeTextElement(QStringLiteral("routing-delay"), QString::number(e.delay, 'g', 6));
            w.xml.writeTextElement(QStringLiteral("routing-active"), e.active ? QStringLiteral("1") : QStringLiteral("0"));
            w.xml.writeTextElement(QStringLiteral("routing-exclude"),
                                   e.exclude ? QStringLiteral("1") : QStringLiteral("0"));
            w.xml.writeEndElement();
        }
    }
}

void logCreateError(const QString &fileName, const QString &error)
{
    qDebug().noquote() << QStringLiteral("Error while creating file %1: %2").arg(fileName, error);
}

bool savePresetXmlFile(const DPreset &preset, const QString &fileName)
{
    PresetXmlWriter writer(preset);
    return writePresetXmlFile(writer, fileName);
}

} // namespace

void installPresetXmlFileWriter()
{
    DPreset::setFileWriter(&savePresetXmlFile);
}

QByteArray presetToXml(const DPreset &preset)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PresetXmlWriter writer(preset);
    writePresetXml(writer, &buffer);
    return buffer.data();
}

void writePresetXml(PresetXmlWriter &writer, QIODevice *device)
{
    QXmlStreamWriter &xml = writer.xml;
    xml.setDevice(device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(kIndentStep);
    xml.writeStartDocument();
    writer.depth = 0;

    xml.writeStartElement(QStringLiteral("configuration"));
    xml.writeAttribute(QStringLiteral("preset-type-id"), QString::number(writer.preset.configTypeId()));
    writer.depth = 1;
    for (const TreeItem *child : writer.preset.root()->childItems())
        writeItem(writer, *child);
    if (writer.preset.description()->hasRoutingMatrix())
        writeRoutingConnections(writer);
    xml.writeEndElement();
    xml.writeEndDocument();
}

bool writePresetXmlFile(PresetXmlWriter &writer, const QString &fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePresetXml(writer, &buffer);
    const QByteArray bytes = buffer.data();

    // The old file stays until the new one is complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        logCreateError(fileName, file.errorString());
        return false;
    }
    // commit() may rename a file whose last buffered flush failed: check the flush first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        logCreateError(fileName, file.errorString());
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        logCreateError(fileName, file.errorString());
        return false;
    }
    return true;
}

} // namespace Tebik
