#pragma once
// Speaker-definition archives written by the tests with QuaZip: descriptors
// enciphered with the real preset payload cipher and preset databases
// exported by the project-database code.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <string>

namespace Tebil {
class DCRUniversal;
}

namespace ArchiveFixture {

using Entry = QPair<QString, QByteArray>;

//! Writes a zip with the entries in order; a name ending in "/" is a folder entry.
//! Entries are stored uncompressed, so tests can find and damage their bytes.
void writeZip(const QString &path, const QList<Entry> &entries);

//! The descriptor entry: the object as compact JSON, enciphered.
Entry descriptorEntry(const QJsonObject &descriptor);

//! The smallest descriptor that loads: DSD "ab", version 3, vendor 4, format 4, empty sections.
QJsonObject minimalDescriptor(const QString &dsdId = QStringLiteral("ab"));

/*!
 * Gives the descriptor the limiter "lim" and two DSP channel filters: "hp", a
 * second-order Butterworth high-pass at 100 Hz, and "soft", -3 dB and 1 ms.
 * Replaces its limiters and filters.
 */
void addDspChannelFilters(QJsonObject &descriptor);

//! Cabinet drawing entry that minimalComponent() names.
Entry componentCabinetEntry();

//! A component that loads: no filter settings, so no radiator is built; its cabinet is componentCabinetEntry().
QJsonObject minimalComponent(const QString &id);
QJsonArray minimalComponents(const QStringList &ids);

//! A one-channel SPK file of nine flat bins at 48 kHz.
QByteArray flatSpkFile();

//! An archive with the descriptor and any further entries; the cabinet of
//! minimalComponent() is added when the descriptor names it.
void writeArchive(const QString &path, const QJsonObject &descriptor, const QList<Entry> &more = {});

const Tebil::DCRUniversal &repository();

//! A preset of that type (a module preset by default) as preset XML whose /device/name is name.
QByteArray modulePresetXml(const QString &name, int configType = 360);

//! MD5 digest as 32 lower-case hexadecimal digits, as preset library indexes record it.
QString md5Hex(const QByteArray &bytes);

/*!
 * An extra preset library index entry with one changelog entry of that
 * version, adding each preset file (its name relative to the index's folder)
 * with its real digest under the id of its file name.
 */
Entry presetLibIndex(const QString &indexFile, int version, const QList<Entry> &presetFiles);

struct DddOptions
{
    int deviceType = 176;
    int vendorId = 4;
    bool tamper = false;
    //! Crossover preset names; each preset gets its own speaker-meta ids.
    QStringList xoverPresets;
    //! Presets of another type, added after the crossover presets.
    int otherPresets = 0;
    //! Speaker-meta ids every crossover preset carries besides its preset id.
    QString productLineId;
    QString componentId;
    //! Put before each crossover preset's row name, which otherwise is its preset id.
    QString rowNamePrefix;
    //! The project's model name, which a Designer export may leave empty.
    QString modelName = QStringLiteral("Speaker presets");
};

//! A signed device definition data file, as bytes, made with the export of the project database.
QByteArray makeDdd(const DddOptions &options);

//! The message of the `Tebik::Exception` \a call throws, or "no exception".
std::string messageOf(const std::function<void()> &call);

} // namespace ArchiveFixture
