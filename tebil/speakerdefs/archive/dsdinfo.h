#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tebil {

class Amp2GlobalPresetLib;
class DbManager;
class SpeakerComponentDescription;
class SpeakerLibrary;
class SpeakerSystemDescription;
struct XovPresetLibDescription;

//! One loaded speaker definition.
struct DsdInfo
{
    //! What the descriptor says about the definition as a whole.
    struct Entry
    {
        QString name;
        QString dsdId;
        int version = -1;
        quint8 vendorId = 255;
        //! Ids as written, with "~." expanded and nothing checked.
        QStringList componentIds;
        QStringList frameIds;
        QStringList systemIds;
        const SpeakerLibrary *library = nullptr;
        //! False while loading, and for good when a fault interrupted it.
        bool complete = false;

        // Names through the library; ids the entry does not list resolve to empty descriptions.
        SpeakerSystemDescription systemDescription(const QString &systemId) const;
        SpeakerComponentDescription componentDescription(const QString &componentId) const;
        //! The name, else the first system's name ("-- unknown --" when empty), else the DSD id.
        QString displayName() const;
        //! One per system id, "-- unknown --" for an unnamed system.
        QStringList systemNames() const;
        //! One per component id, empty for a component the library lacks.
        QStringList componentNames() const;
    };

    QString filePath;
    Entry entry;
    std::shared_ptr<const DbManager> presetDb;
    std::vector<std::shared_ptr<Amp2GlobalPresetLib>> extraPresetLibs;
    std::shared_ptr<XovPresetLibDescription> xovPresetLib;
};

} // namespace Tebil
