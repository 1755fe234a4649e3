/*
 * Maps the rows of auto_eq to objects and keeps their listener object ids usable as listener
 * objects come and go. An object selects, updates and deletes its own row; one column list, which
 * depends on the file version, fixes both what is selected and the positions by which fields are
 * read. The model's listener methods walk the rows and either fill in a missing id or reload
 * everything.
 */
#include "tebil/scenario/autoeqsmodel.h"

#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/scenariodbmanager.h"
#include "tebil/scenario/scenariosimulation.h"

#include <QSqlQuery>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("auto_eq");

} // namespace

AutoEqObject::AutoEqObject(AutoEqsModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
{
}

QStringList AutoEqObject::columnsForFileVersion(int fileVersion)
{
    // The order matters: listenerObjectId() reads field 2, and columnCount() returns 12, the
    // number of names here without colour.
    QStringList columns = QString::fromLatin1("id name listener_object_id low_cut_off_filter_char low_cut_off_freq "
                                              "low_cut_off_order high_cut_off_filter_char high_cut_off_freq "
                                              "high_cut_off_order slope_db_octave log_smooth_bw_oct_fraction "
                                              "max_boost_db")
                              .split(QLatin1Char(' '));
    if (fileVersion >= 3)
        columns << QStringLiteral("colour");
    return columns;
}

int AutoEqObject::listenerObjectId()
{
    const QVariant stored = valueAt(2);
    // The model compares with -1, so NULL must not reach toInt(), which would turn it into 0.
    return stored.isNull() || !stored.isValid() ? -1 : stored.toInt();
}

void AutoEqObject::deleteFromDb()
{
    // The bands go first, so no band row is left naming a deleted automatic EQ.
    for (const QString &statement : {QStringLiteral("DELETE FROM auto_eq_biquad WHERE auto_eq_id=?;"),
                                     QStringLiteral("DELETE FROM auto_eq WHERE id=?;")}) {
        QSqlQuery query(database());
        query.prepare(statement);
        query.addBindValue(id());
        execOrThrow(query);
    }
}

void AutoEqObject::writeToDb()
{
    updateRecord(database(), record(QString()), kTable);
}

QSqlRecord AutoEqObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    // A file below version 3 is not asked for colour; without a model the 12 basic columns are
    // read.
    return selectRecord(database(), kTable, columnsForFileVersion(model() ? model()->scenarioFileVersion() : 0), id());
}

QStringList AutoEqObject::dependentColumns(const QString &)
{
    return {};
}

AutoEqsModel::AutoEqsModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
{
}

int AutoEqsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 12;
}

QString AutoEqsModel::tableName() const
{
    return kTable;
}

QStringList AutoEqsModel::columnList() const
{
    return AutoEqObject::columnsForFileVersion(0);
}

AutoEqObject *AutoEqsModel::autoEqAt(int row) const
{
    return qobject_cast<AutoEqObject *>(objectAt(row));
}

void AutoEqsModel::setSimulation(ScenarioSimulation *simulation)
{
    mSimulation = simulation;
}

void AutoEqsModel::assignListenerObject(AbstractPersistentObject *listenerObject)
{
    if (!listenerObject)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        AutoEqObject *autoEq = autoEqAt(row);
        if (autoEq && autoEq->listenerObjectId() == -1)
            autoEq->setValue(QStringLiteral("listener_object_id"), listenerObject->id());
    }
}

void AutoEqsModel::listenerObjectRemoved(int listenerObjectId)
{
    for (int row = 0; row < rowCount(); ++row) {
        AutoEqObject *autoEq = autoEqAt(row);
        if (autoEq && autoEq->listenerObjectId() == listenerObjectId) {
            // One reload covers every row, so the search ends at the first match and does not
            // touch the objects again.
            reload();
            return;
        }
    }
}

AbstractPersistentObjectsModel::ObjectHandle AutoEqsModel::createObjectFromRecord(const QSqlRecord &row)
{
    return makeHandle(new AutoEqObject(this, row));
}

} // namespace Tebil
