/*
 * Turns a folder of speaker definitions into one JSON index. indexSpeakerLibraryFolder loads the
 * files into a library, buildXovPresetLibIndex walks its presets, and addPreset sorts each into a
 * tree of manufacturer, product line and component. Qt's JSON values are copies, so on each level
 * an entry is found or appended, changed as a copy and then written back into its parent; without
 * the write-back the change would be lost.
 */
#include "zuv/scripts/speakerlibindex.h"

#include "zuv/scripts/standardoutput.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QStringList>

namespace Zuv {

namespace {

const QString idKey = QStringLiteral("id");

//! Finds or appends the object of that id in the array member of holder, and writes the member back.
template<typename Change>
void changeChildById(QJsonObject &holder, const QString &member, const QString &id, Change &&change)
{
    // A member that is not there yet reads as an empty array, so the first child creates it.
    QJsonArray array = holder.value(member).toArray();
    QPair<int, QJsonObject> found = findOrAppendById(array, id);
    // Runs before the replace below, because the array still holds the unchanged copy.
    change(found.second);
    array.replace(found.first, found.second);
    holder.insert(member, array);
}

void addPreset(QJsonArray &manufacturers, const QString &productLineId, const QString &componentId,
               const QString &presetId)
{
    // Splits at the first dot: "acme.pro.x" gives manufacturer "acme" and line "pro.x". Without a
    // dot the whole id is the manufacturer and the line id is empty.
    const int dot = productLineId.indexOf(QLatin1Char('.'));
    const QString manufacturerId = dot < 0 ? productLineId : productLineId.left(dot);
    const QString lineId = dot < 0 ? QString() : productLineId.mid(dot + 1);

    QPair<int, QJsonObject> manufacturer = findOrAppendById(manufacturers, manufacturerId);
    changeChildById(manufacturer.second, QStringLiteral("product_lines"), lineId, [&](QJsonObject &line) {
        changeChildById(line, QStringLiteral("components"), componentId, [&](QJsonObject &component) {
            QJsonArray presetIds = component.value(QStringLiteral("preset_ids")).toArray();
            // The same preset can be reported more than once; its id is listed once per component.
            if (!presetIds.contains(presetId))
                presetIds.append(presetId);
            component.insert(QStringLiteral("preset_ids"), presetIds);
        });
    });
    // The id serves as the name, unless the entry already has one from an earlier preset.
    if (!manufacturer.second.contains(QStringLiteral("name")))
        manufacturer.second.insert(QStringLiteral("name"), manufacturerId);
    manufacturers.replace(manufacturer.first, manufacturer.second);
}

QString debugListOfIds(const QStringList &ids)
{
    QStringList items;
    for (const QString &id : ids)
        items << QStringLiteral("DsdId(\"%1\")").arg(id);
    return QStringLiteral("QList(") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QPair<int, QJsonObject> findOrAppendById(QJsonArray &array, const QString &id)
{
    for (int i = 0; i < array.size(); ++i) {
        // An element that is not an object reads as an empty one and does not match, so it is
        // passed over.
        const QJsonObject object = array.at(i).toObject();
        if (object.value(idKey) == QJsonValue(id))
            return qMakePair(i, object);
    }
    const QJsonObject appended{{idKey, id}};
    array.append(appended);
    // Taken after the append, so the position is that of the new object: 0 for an array that was
    // empty.
    return qMakePair(int(array.size() - 1), appended);
}

QJsonObject buildXovPresetLibIndex(const Tebil::SpeakerLibrary &library)
{
    QJsonArray manufacturers;
    const QMap<QString, Tebik::XoverPresetInfoList> infoMap = library.presetInfoMap();
    for (const Tebik::XoverPresetInfoList &list : infoMap) {
        for (const Tebik::XoverPresetInfoList::ProductLine &line : list.productLines()) {
            for (const Tebik::XoverPresetInfoList::Component &component : line.components) {
                for (const Tebik::XoverPresetInfoList::Entry &entry : component.entries)
                    addPreset(manufacturers, entry.info.productLineId, entry.info.speakerComponentId,
                              entry.info.presetId);
            }
        }
    }

    QJsonArray signatures;
    for (const QString &dsdId : library.dsdIds()) {
        // A definition without a preset database adds nothing, so positions in the signature list
        // do not line up with dsdIds().
        const std::shared_ptr<const Tebil::DbManager> db = library.presetDb(dsdId);
        if (!db)
            continue;
        // Raw bytes cannot go into JSON, hence Base64. An empty signature still adds an empty
        // string.
        const QByteArray signature = db->projectSettings()->value(QStringLiteral("ddd_signature")).toByteArray();
        signatures.append(QString::fromLatin1(signature.toBase64()));
    }
    return QJsonObject{{QStringLiteral("manufacturers"), manufacturers},
                       {QStringLiteral("ddd_signatures"), signatures}};
}

int indexSpeakerLibraryFolder(const QString &folder, const Tebik::DeviceConfigRepo *repository)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    Tebil::SpeakerLibrary library(repository);
    for (const QFileInfo &file : files)
        library.loadDescriptor(file.absoluteFilePath());
    // Goes to the log, which keeps the standard output pure JSON.
    qDebug().noquote() << "Parsed DSDs:" << debugListOfIds(library.dsdIds());
    writeStandardOutput(QJsonDocument(buildXovPresetLibIndex(library)).toJson(QJsonDocument::Indented));
    return 0;
}

} // namespace Zuv
