#pragma once

#include <QString>

#include <map>
#include <memory>

QT_BEGIN_NAMESPACE
class QIODevice;
class QXmlStreamReader;
QT_END_NAMESPACE

namespace Tebik {

class PresetDescription;
class TreeItemDescription;

/*!
 * Reads preset-description files (".zux") into PresetDescription objects.
 * Strict about structure, lenient about content it does not know: unknown
 * elements are skipped and unknown attributes ignored. Every failure throws
 * PresetDescriptionError and leaves the target partly filled.
 *
 * Files read with readBaseFile are kept by name so that later files can
 * inherit them; they live as long as the reader (descriptions that inherited
 * from them keep the shared item descriptions alive).
 */
class PresetDescriptionReader
{
public:
    //! Registers "FloatVector" as a type name of the float list type.
    PresetDescriptionReader();
    ~PresetDescriptionReader();

    PresetDescriptionReader(const PresetDescriptionReader &) = delete;
    PresetDescriptionReader &operator=(const PresetDescriptionReader &) = delete;

    //! Reads a base description and keeps it under its name; a second one
    //! with a name already held is discarded.
    void readBaseFile(const QString &path);
    //! Reads a description into target; target does not become a base.
    void readFile(const QString &path, PresetDescription &target);
    //! Reads a document from the start of device into target.
    void read(QIODevice &device, PresetDescription &target);

    //! The base read under name, or null.
    const PresetDescription *baseDescription(const QString &name) const;

    //! Type code of a type name as description files give it: -2 for "enum",
    //! the registered meta-type id otherwise, 0 (logged) for an unknown name.
    static int typeCodeForName(const QString &typeName);

private:
    void readTreeItemProperties(QXmlStreamReader &xml, PresetDescription &target);
    void readItemProperty(QXmlStreamReader &xml, TreeItemDescription &item);
    void readValueList(QXmlStreamReader &xml, TreeItemDescription &item);
    void readFamily(QXmlStreamReader &xml, PresetDescription &target);

    std::map<QString, std::unique_ptr<PresetDescription>> mBases;
};

} // namespace Tebik
