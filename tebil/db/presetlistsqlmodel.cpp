/*
 * Keeps presets as rows of a table ordered by position and converts between a row's stored bytes
 * and a preset object. Reading goes from storedXml(), which decrypts where needed, through the XML
 * reader to presetAt(), which adds the context and, on request, the row's name. Writing goes from
 * makePresetRecord() to addPresetRecord(). The constructor does not select, so the model has no
 * rows until reloadTable() or select() runs.
 */
#include "tebil/db/presetlistsqlmodel.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/dpreset.h"
#include "tebik/preset/exception.h"
#include "tebik/preset/presetcontext.h"

#include <QBuffer>
#include <QDebug>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace Tebil {

bool isPlainPresetXml(const QByteArray &stored)
{
    // The test is for an exact prefix, so leading white space or single quotes around the version
    // make the bytes count as encrypted.
    return stored.startsWith("<?xml version=\"1.0\"");
}

PresetListSqlModel::PresetListSqlModel(const QString &table, const Tebik::DeviceConfigRepo *repository,
                                       std::shared_ptr<Tebik::PresetContext> context, QObject *parent,
                                       const QSqlDatabase &database)
    : QSqlTableModel(parent, database)
    , mRepository(repository)
    , mContext(std::move(context))
{
    setTable(table);
    setSort(PosColumn, Qt::AscendingOrder);
}

PresetListSqlModel::~PresetListSqlModel() = default;

QByteArray PresetListSqlModel::storedXml(int row) const
{
    const QByteArray stored = record(row).value(QStringLiteral("xml")).toByteArray();
    if (isPlainPresetXml(stored))
        return stored;
    return Tebik::PresetCipher::decrypt(stored);
}

QString PresetListSqlModel::nameAt(int row) const
{
    return record(row).value(QStringLiteral("name")).toString();
}

std::unique_ptr<Tebik::DPreset> PresetListSqlModel::presetAt(int row, bool applyName) const
{
    QByteArray xml = storedXml(row);
    if (xml.isEmpty() || !mRepository)
        return nullptr;
    // The buffer works on xml itself and not on a copy, so xml has to outlive it and stay
    // untouched during the read.
    QBuffer buffer(&xml);
    std::unique_ptr<Tebik::DPreset> preset;
    try {
        preset = Tebik::readPresetXml(&buffer, mRepository);
        if (!preset)
            return nullptr;
        if (mContext)
            preset->setContext(mContext);
        if (applyName)
            preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, nameAt(row));
    } catch (const Tebik::Exception &e) {
        // An unreadable row is logged and becomes a null result, so that one bad preset does not
        // stop a caller walking the list.
        qWarning() << "Unreadable preset in row" << row << e.message();
        return nullptr;
    }
    return preset;
}

bool PresetListSqlModel::noUnreadablePresets() const
{
    for (int row = 0; row < rowCount(); ++row) {
        // Each check is a full parse, and the loop ends at the first failure. The name is left out
        // because it has no bearing on readability.
        if (!presetAt(row, false))
            return false;
    }
    return true;
}

void PresetListSqlModel::reloadTable()
{
    const QString table = tableName();
    // Setting the table again re-reads its columns but also resets the sort order, so the order
    // has to be set once more before the select.
    setTable(table);
    setSort(PosColumn, Qt::AscendingOrder);
    select();
}

QSqlRecord PresetListSqlModel::makePresetRecord(const QString &name, const Tebik::DPreset &preset) const
{
    QSqlRecord rec = database().record(tableName());
    // New presets go to the end: a highest pos of 7 gives 8. In an empty table MAX(pos) is NULL
    // and the first preset gets 0.
    int nextPos = 0;
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("SELECT MAX(pos) FROM %1;").arg(tableName())) && query.next()
        && !query.value(0).isNull())
        nextPos = query.value(0).toInt() + 1;
    // Without the id field the insert leaves the choice of the id to the database.
    rec.remove(rec.indexOf(QStringLiteral("id")));
    rec.setValue(QStringLiteral("name"), name);
    rec.setValue(QStringLiteral("xml"), Tebik::presetToXml(preset));
    rec.setValue(QStringLiteral("pos"), nextPos);
    return rec;
}

bool PresetListSqlModel::addPresetRecord(const QSqlRecord &record)
{
    if (!insertRecord(-1, record)) {
        qWarning() << "Failed adding preset:" << lastError().text();
        return false;
    }
    // Under manual submit insertRecord() has just cached the row. submitAll() writes other pending
    // edits too, and revertAll() discards those along with the new row.
    if (editStrategy() == OnManualSubmit && !submitAll()) {
        qWarning() << "Failed adding preset:" << lastError().text();
        revertAll();
        return false;
    }
    return select();
}

} // namespace Tebil
