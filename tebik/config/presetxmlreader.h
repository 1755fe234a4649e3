#pragma once

#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

class QIODevice;
class QObject;

namespace Tebik {

class DeviceConfigRepo;
class DPreset;
class PresetDescription;
class TreeItem;
class TreeItemDescription;

//! The preset description of a config type id; null for an id it does not know.
using PresetDescriptionLookup = std::function<const PresetDescription *(int configTypeId)>;

/*!
 * State of one read of preset XML: the stream reader over the input, the
 * preset type id of the root element and the routing connections met so far.
 *
 * presetTypeId is -3 when the input could not be opened, -2 when no root
 * element was reached, -1 when the root carries no usable "preset-type-id".
 */
class PresetXmlReader
{
public:
    struct RoutingConnection
    {
        int input = -1; //!< 1-based as in the document
        int output = -1;
        bool active = false;
        bool exclude = false;
        double gain = 0.0;
        double delay = 0.0;
    };

    //! Opens the device when it is not open for reading yet and advances to
    //! the root element ("configuration" or "subtree", in any letter case).
    explicit PresetXmlReader(QIODevice *device);

    //! The top-level item of the document, or null after a logged failure.
    //! A value text that does not convert ends the read with an exception of
    //! the reader's own; readPresetXml catches it.
    std::unique_ptr<TreeItem> readSubTree(const PresetDescription &description);

    QXmlStreamReader xml;
    int presetTypeId = -3;
    QList<RoutingConnection> connections;

private:
    std::unique_ptr<TreeItem> readTopLevel(const PresetDescription &description);
    void readChildren(const PresetDescription &description, TreeItem &item);
    void readChild(const PresetDescription &description, TreeItem &parent, const QString &tag, int n);
    QVariant readValue(const TreeItemDescription &description);
    void readRoutingConnection();
};

//! A new preset without parent read from preset XML, on the repository's
//! description of its "preset-type-id"; null when the type is unknown or the
//! document cannot be read (the reason is logged). No exception for bad input.
std::unique_ptr<DPreset> readPresetXml(QIODevice *device, const DeviceConfigRepo *repo);
//! As above, made a child of parent.
DPreset *readPresetXml(QIODevice *device, const DeviceConfigRepo *repo, QObject *parent);
//! Null when the file does not exist (without message); else the preset read from it.
//! When no preset results, \a failure (when given) receives why in one line.
std::unique_ptr<DPreset> readPresetXmlFile(const QString &fileName, const DeviceConfigRepo *repo,
                                           QString *failure = nullptr);

//! The same, with any source of preset descriptions.
std::unique_ptr<DPreset> readPresetXmlWith(QIODevice *device, const PresetDescriptionLookup &lookup);
//! As above, made a child of parent.
DPreset *readPresetXmlWith(QIODevice *device, const PresetDescriptionLookup &lookup, QObject *parent);
//! Null when the file does not exist (without message); else the preset read from it.
//! When no preset results, \a failure (when given) receives why in one line.
std::unique_ptr<DPreset> readPresetXmlFileWith(const QString &fileName, const PresetDescriptionLookup &lookup,
                                               QString *failure = nullptr);

} // namespace Tebik
