#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

class QIODevice;

namespace Tebik {

class DPreset;

/*!
 * State of one write of a preset as preset XML: the stream writer, the
 * preset (not owned) and the nesting level of the element being written
 * (1 for the children of the root element).
 */
class PresetXmlWriter
{
public:
    explicit PresetXmlWriter(const DPreset &preset)
        : preset(preset)
    {
    }

    QXmlStreamWriter xml;
    const DPreset &preset;
    int depth = 0;
};

//! The whole preset XML document of the preset.
QByteArray presetToXml(const DPreset &preset);
//! Writes the document to an open device.
void writePresetXml(PresetXmlWriter &writer, QIODevice *device);
//! Writes the document into a file through a temporary file, so a failed
//! write leaves the old file in place; false on failure.
bool writePresetXmlFile(PresetXmlWriter &writer, const QString &fileName);
//! Makes DPreset::save write preset XML files; registerConfigLibrary() calls it.
void installPresetXmlFileWriter();

} // namespace Tebik
