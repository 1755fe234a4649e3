#include "tebil/db/models/presetlistsqlmodel.h"

#include "tebik/style/liststyle.h"
#include "tebil/db/rowfunctions.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/presetcontext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <stdexcept>

namespace Tebil {

bool isPlainPresetXml(const QByteArray &stored)
{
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
    detectPosColumn();
}

PresetListSqlModel::~PresetListSqlModel() = default;

void PresetListSqlModel::detectPosColumn()
{
    // The table's columns as setTable() just read them.
    mHasPosColumn = false;
    const QSqlRecord columns = record();
    for (int i = 0; i < columns.count(); ++i) {
        if (columns.fieldName(i) == QLatin1String("pos")) {
            mHasPosColumn = true;
            return;
        }
    }
}

QString PresetListSqlModel::orderByClause() const
{
    return mHasPosColumn ? QStringLiteral("ORDER BY pos") : QStringLiteral("ORDER BY id");
}

bool PresetListSqlModel::insertRowIntoTable(const QSqlRecord &values)
{
    return announced(QSqlTableModel::insertRowIntoTable(values));
}

bool PresetListSqlModel::updateRowInTable(int row, const QSqlRecord &values)
{
    return announced(QSqlTableModel::updateRowInTable(row, values));
}

bool PresetListSqlModel::deleteRowFromTable(int row)
{
    return announced(QSqlTableModel::deleteRowFromTable(row));
}

bool PresetListSqlModel::announced(bool written)
{
    if (written)
        Q_EMIT presetsEdited();
    return written;
}

void PresetListSqlModel::reloadTable()
{
    setTable(tableName());
    detectPosColumn();
}

bool PresetListSqlModel::select()
{
    // A scope guard: whatever happens below, the views get their reset back.
    struct ResetGuard
    {
        PresetListSqlModel *model;
        ~ResetGuard() { model->endResetModel(); }
    };
    beginResetModel();
    const ResetGuard guard{this};

    clearPresetChecks();
    mCache.clear();
    mKeyMaterial = Tebik::PresetCipher::keyMaterial();
    if (!QSqlTableModel::select())
        return false;
    // SQLite reports no row count: the base reads the first batch only, and
    // the cache must cover every row.
    fetchAllRows(this);
    const int rows = rowCount();
    mCache.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        std::unique_ptr<Tebik::DPreset> preset = parseRow(row);
        if (!preset)
            qCritical() << "Failed to parse preset at row" << row;
        mCache.push_back(std::move(preset));
    }
    for (int row = 0; row < int(mCache.size()); ++row)
        checkPreset(mCache[std::size_t(row)].get(), row);
    return true;
}

std::unique_ptr<Tebik::DPreset> PresetListSqlModel::parseRow(int row) const
{
    QByteArray xml = storedXml(row);
    if (xml.isEmpty() || !mRepository)
        return nullptr;
    QBuffer buffer(&xml);
    std::unique_ptr<Tebik::DPreset> preset;
    try {
        preset = Tebik::readPresetXml(&buffer, mRepository);
    } catch (const Tebik::Exception &e) {
        qWarning() << "Unreadable preset in row" << row << e.message();
        return nullptr;
    }
    if (preset)
        preset->setContext(mContext);
    return preset;
}

QVariant PresetListSqlModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QSqlTableModel::data(index, role);
    const int row = index.row();
    // The placeholder of a preset being added has no check results yet.
    const bool checked = row < int(mCache.size());
    switch (role) {
    case Qt::DecorationRole:
        if (checked && (presetState(row) != Okay || hasReportableIssues(row)))
            return warningRowIcon();
        break;
    case Qt::ToolTipRole:
        return checked ? presetToolTip(row) : QString();
    case Qt::ForegroundRole:
        if (checked && presetState(row) != Okay)
            return alertRowColour();
        break;
    default:
        break;
    }
    return QSqlTableModel::data(index, role);
}

int PresetListSqlModel::idAt(int row) const
{
    return QSqlTableModel::data(index(row, IdColumn)).toInt();
}

QString PresetListSqlModel::nameAt(int row) const
{
    return QSqlTableModel::data(index(row, NameColumn)).toString();
}

int PresetListSqlModel::rowOfId(int id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

void PresetListSqlModel::checkRange(int row) const
{
    if (row < 0 || row >= int(mCache.size()))
        throw std::out_of_range("preset row outside the list");
}

Tebik::DPreset *PresetListSqlModel::parsedPreset(int row) const
{
    checkRange(row);
    return mCache[std::size_t(row)].get();
}

std::unique_ptr<Tebik::DPreset> PresetListSqlModel::presetAt(int row, bool applyName) const
{
    const Tebik::DPreset *cached = parsedPreset(row);
    if (!cached)
        return nullptr;
    std::unique_ptr<Tebik::DPreset> copy = cached->clone();
    if (applyName)
        copy->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, nameAt(row), true);
    return copy;
}

std::unique_ptr<Tebik::DPreset> PresetListSqlModel::presetById(int id, bool applyName) const
{
    return presetAt(rowOfId(id), applyName);
}

QByteArray PresetListSqlModel::storedXml(int row) const
{
    // One field, not the whole record: a project's open reads every row's.
    const QByteArray payload =
        QSqlTableModel::data(index(row, fieldIndex(QStringLiteral("xml")))).toByteArray();
    return mKeyMaterial.isEmpty() ? presetXmlFromPayload(payload) : presetXmlFromPayload(payload, mKeyMaterial);
}

bool PresetListSqlModel::allPresetsUsable() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (presetState(row) > Warning)
            return false;
    }
    return true;
}

bool PresetListSqlModel::allPresetsOkay() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (presetState(row) != Okay)
            return false;
    }
    return true;
}

bool PresetListSqlModel::noUnreadablePresets() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (presetState(row) == Unreadable)
            return false;
    }
    return true;
}

QByteArray PresetListSqlModel::presetPayload(const Tebik::DPreset &preset)
{
    return Tebik::PresetCipher::encrypt(Tebik::presetToXml(preset));
}

void PresetListSqlModel::appendRow()
{
    // Without the placeholder, adding inserts its own row and reports a refusal.
    mAppendPending = insertRow(rowCount());
}

bool PresetListSqlModel::addPreset(const QString &name, const Tebik::DPreset &preset)
{
    return addPresetRecord(makePresetRecord(name, preset));
}

QSqlRecord PresetListSqlModel::makePresetRecord(const QString &name, const Tebik::DPreset &preset)
{
    std::unique_ptr<Tebik::DPreset> copy = preset.clone();
    copy->setContext(mContext);
    mCache.push_back(std::move(copy));

    QSqlQuery query(database());
    int pos = 0;
    if (!query.exec(QStringLiteral("SELECT MAX(pos)+1 FROM %1;").arg(tableName())) || !query.next())
        qCritical() << "Failed to determine position for inserted preset." << query.lastError().text();
    else
        pos = query.value(0).toInt();

    QSqlRecord rec = record();
    // The database assigns the id; the model then reads the new row back by it.
    rec.setGenerated(QStringLiteral("id"), false);
    rec.setValue(QStringLiteral("name"), name);
    rec.setValue(QStringLiteral("xml"), presetPayload(preset));
    rec.setValue(QStringLiteral("pos"), pos);
    return rec;
}

bool PresetListSqlModel::addPresetRecord(const QSqlRecord &record)
{
    // Without a placeholder the last row is a stored preset, which must not be overwritten.
    if (!mAppendPending && !insertRow(rowCount()))
        return false;
    mAppendPending = false;
    if (!setRecord(rowCount() - 1, record))
        return false;
    return submitAll();
}

bool PresetListSqlModel::setPreset(int row, const Tebik::DPreset &preset)
{
    checkRange(row);
    if (!writeColumn(row, QStringLiteral("xml"), presetPayload(preset)))
        return false;
    // Only a stored preset enters the cache: a refused write leaves both as they were.
    std::unique_ptr<Tebik::DPreset> copy = preset.clone();
    copy->setContext(mContext);
    mCache[std::size_t(row)] = std::move(copy);
    checkPreset(mCache[std::size_t(row)].get(), row);
    return true;
}

bool PresetListSqlModel::setName(int row, const QString &name)
{
    return writeColumn(row, QStringLiteral("name"), name);
}

bool PresetListSqlModel::writeColumn(int row, const QString &column, const QVariant &value)
{
    QSqlRecord rec = record(row);
    rec.setValue(column, value);
    // A row written before keeps its fields marked as not generated; without
    // the mark the update would have no field to write.
    rec.setGenerated(column, true);
    if (setRecord(row, rec))
        return true;
    // A refused change must not stay pending: the model would show a value
    // the table does not hold, and the next insert or write would fail on it.
    const QSqlError error = lastError();
    revertRow(row);
    setLastError(error);
    return false;
}

bool PresetListSqlModel::swapPositions(int rowA, int rowB)
{
    if (rowA < 0 || rowB < 0 || rowA >= rowCount() || rowB >= rowCount()) {
        qWarning() << "Cannot swap preset positions of rows" << rowA << "and" << rowB << "outside the list";
        return false;
    }
    const int posA = QSqlTableModel::data(index(rowA, PosColumn)).toInt();
    const int posB = QSqlTableModel::data(index(rowB, PosColumn)).toInt();
    const int idA = idAt(rowA);
    const int idB = idAt(rowB);

    QSqlDatabase db = database();
    // A transaction already open belongs to the caller, who ends it.
    const bool own = db.transaction();
    QSqlQuery query(db);
    const bool ok = query.prepare(QStringLiteral("UPDATE %1 SET pos=? WHERE ID=?;").arg(tableName()))
                    && [&] {
                           query.addBindValue(posB);
                           query.addBindValue(idA);
                           return query.exec();
                       }()
                    && [&] {
                           query.addBindValue(posA);
                           query.addBindValue(idB);
                           return query.exec();
                       }();
    if (!ok) {
        qCritical() << "Failed swapping preset positions:" << query.lastError().text();
        if (own)
            db.rollback();
        return false;
    }
    if (own && !db.commit()) {
        qCritical() << "Failed swapping preset positions:" << db.lastError().text();
        db.rollback();
        return false;
    }
    return announced(true);
}

void PresetListSqlModel::recheckAllPresets()
{
    for (int row = 0; row < int(mCache.size()); ++row)
        checkPreset(mCache[std::size_t(row)].get(), row);
}

bool PresetListSqlModel::hasReportableIssues(int row) const
{
    Q_UNUSED(row)
    return false;
}

QString PresetListSqlModel::presetToolTip(int row) const
{
    Q_UNUSED(row)
    return QString();
}

void PresetListSqlModel::clearPresetChecks()
{
}

QString uninstalledInputsHtml(const QList<UninstalledInputRef> &refs)
{
    QString html = QStringLiteral("<ul>");
    for (const UninstalledInputRef &ref : refs) {
        html += QStringLiteral("<li>")
                + QCoreApplication::translate("Tebil::PresetListSqlModel",
                                              "In preset \"%1\": Reference to uninstalled input \"%2\"")
                      .arg(ref.presetName.toHtmlEscaped(), Tebik::inputtypeName(ref.inputType).toHtmlEscaped())
                + QStringLiteral("</li>");
    }
    html += QStringLiteral("</ul>");
    return html;
}

} // namespace Tebil
