/*
 * Turns rows of the scenario database into listener objects, and writes the rows for new and
 * cloned ones. Adding runs in two stages: an insert step, handed to addObject, writes the object
 * row and the rows that hang on its id, and createObjectFromRecord picks the class for a row from
 * its object_type. A position that arrives by row insertion is then told to ask for its levels.
 * The type numbers of ListenerObject::Type run through the whole code: they index the name tables,
 * choose the starting geometry and select the class, so a new type has to be added in each of
 * these places.
 */
#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/audience/listenerareaannularsector.h"
#include "tebil/scenario/audience/listenerarearect.h"
#include "tebil/scenario/audience/listenerarearighttrapezium.h"
#include "tebil/scenario/audience/listenerareasector.h"
#include "tebil/scenario/audience/listenerareatrapezium.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/scenario/scenariostyle.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QSqlField>
#include <QSqlQuery>

namespace Tebil {

namespace {

// Indexed by object_type, so the order must follow ListenerObject::Type. The macro only marks the
// texts for translation; defaultName looks them up at run time, under the same context name.
const char *const kDefaultNames[] = {
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Position"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Rectangle"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Trapezium"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Right Trapezium"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Circular Sector"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Annular Sector"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Averaging Group"),
};

// Same order as ListenerObject::Type, as typeWord indexes it directly. The texts describe a type
// to the user, while kDefaultNames gives the name stored in a new row.
const char *const kTypeWords[] = {
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Position"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Rectangular Area"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Trapezoidal Area"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Right Trapezoidal Area"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Circular Sector Area"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Annular Sector Area"),
    QT_TRANSLATE_NOOP("Tebil::ListenerObjectsModel", "Averaging Group"),
};

//! How far ahead of the origin a new position stands. New speakers stand at the origin facing along x, and
//! every new area spreads from there along x over this distance (the annular sector from 5 m, the circular
//! one to 7 m): a position on the speaker itself would give the delays and levels nothing to show.
constexpr double kNewPositionAhead = 6.0;

// %1 takes one string of defaultGeometry, which must therefore hold exactly four values:
// vertex_no, pos_x, pos_y, pos_z. The id of the new object is bound to the remaining placeholder.
const QString kGeometryInsert = QStringLiteral(
    "INSERT INTO listener_object_geometry(listener_object_id, vertex_no, pos_x, pos_y, pos_z) VALUES (?, %1);");

//! The geometry rows of a new object of the type: vertex_no and dimensions.
QStringList defaultGeometry(int type)
{
    // The rectangle's "0, 10, 10, 0", for example, becomes vertex 0 with pos_x 10, pos_y 10 and
    // pos_z 0. For the sectors the same columns hold a radius and an angle: 7 and 90 for the
    // circular one.
    switch (type) {
    case ListenerObject::RectangleArea:
        return {QStringLiteral("0, 10, 10, 0")};
    case ListenerObject::TrapeziumArea:
    case ListenerObject::RightTrapeziumArea:
        return {QStringLiteral("0, 10, 7, 0"), QStringLiteral("1, 0, 11, 0")};
    case ListenerObject::SectorArea:
        return {QStringLiteral("0, 7, 90, 0")};
    case ListenerObject::AnnularSectorArea:
        return {QStringLiteral("0, 5, 90, 0"), QStringLiteral("1, 10, 0, 0")};
    // Positions and averaging groups have no geometry rows, so the insert loop does nothing for
    // them.
    default:
        return {};
    }
}

QSqlField fieldOf(const QString &name, const QVariant &value)
{
    QSqlField field(name);
    field.setValue(value);
    return field;
}

} // namespace

ListenerObjectsModel::ListenerObjectsModel(ScenarioDbManager *manager)
    : AbstractPersistentObjectsModel(manager)
    , mManager(manager)
{
    // A position inserted into an open scenario (added, cloned, brought back)
    // may see no new audio system for long: it asks for its levels itself. A
    // load is a reset, whose positions the next audio system asks for.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // Objects are top-level rows; rows below a parent are none of them.
        if (parent.isValid())
            return;
        for (int row = first; row <= last; ++row) {
            // The cast gives null for areas and groups, which hold no levels of their own.
            // invalidateLevels only starts the position's timer, so inserting many rows computes
            // nothing inside this loop.
            if (auto *position = qobject_cast<ListenerPosition *>(listenerObjectAt(row)))
                position->invalidateLevels();
        }
    });
}

int ListenerObjectsModel::columnCount(const QModelIndex &parent) const
{
    // The eight columns are those columnsForFileVersion(0) lists, id to colour. Both must change
    // together.
    return parent.isValid() ? 0 : 8;
}

QVariant ListenerObjectsModel::data(const QModelIndex &index, int role) const
{
    if (role == ListenerObjectRole)
        return QVariant::fromValue(listenerObjectAt(index.row()));
    // Column 2 is the name; its text still comes from the base class, as only the icon and tooltip
    // roles are answered here.
    if (index.column() == 2 && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        ListenerObject *object = listenerObjectAt(index.row());
        if (!object)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return typeWord(object->objectType());
        return centredIconPixmap(object->icon(1));
    }
    return AbstractPersistentObjectsModel::data(index, role);
}

QString ListenerObjectsModel::tableName() const
{
    return QStringLiteral("listener_object");
}

QStringList ListenerObjectsModel::columnList() const
{
    // Version 0 leaves out the columns that came with later versions, so the model shows the same
    // columns for every file.
    return ListenerObject::columnsForFileVersion(0);
}

QStringList ListenerObjectsModel::objectColumns() const
{
    // Here the file's own version counts: is_computed joins from version 8 and mapping_resolution
    // from 24. They are appended at the end, which keeps the field numbers the objects read by,
    // such as 8 for is_computed, the same in every version.
    return ListenerObject::columnsForFileVersion(scenarioFileVersion());
}

QString ListenerObjectsModel::defaultName(int type)
{
    // An unknown type falls back to index 0 and is named like a position, where typeWord reports
    // it as unknown.
    const int index = type >= 0 && type <= ListenerObject::Average ? type : 0;
    return QCoreApplication::translate("Tebil::ListenerObjectsModel", kDefaultNames[index], "default name");
}

QString ListenerObjectsModel::typeWord(int type)
{
    if (type < 0 || type > ListenerObject::Average)
        return QCoreApplication::translate("Tebil::ListenerObjectsModel", "-- unknown --", "type");
    return QCoreApplication::translate("Tebil::ListenerObjectsModel", kTypeWords[type], "type");
}

int ListenerObjectsModel::createObject(int type)
{
    const QString name = defaultName(type);
    // The first function writes the rows and gives back the new id; the second works on the
    // finished object, which the automatic EQs need and which cannot exist before its row does.
    return addObject([this, type, name](QSqlQuery &query) { return insertListenerObjectRows(query, type, name); },
                     [this](AbstractPersistentObject *object) {
                         auto *listener = qobject_cast<ListenerObject *>(object);
                         AutoEqsModel *autoEqs = mManager ? mManager->autoEqsModel() : nullptr;
                         if (listener && autoEqs)
                             autoEqs->assignListenerObject(listener);
                     });
}

int ListenerObjectsModel::insertListenerObjectRows(QSqlQuery &query, int type, const QString &name)
{
    // The five placeholders are bound below in this order: type, name, pos_x, pos_z, colour.
    // Columns of later file versions are not named, so the statement also suits older files.
    query.prepare(QStringLiteral("INSERT INTO listener_object(object_type, name, pos_x, pos_y, pos_z, dir_phi, colour) "
                                 "VALUES (?, ?, ?, 0.0, ?, 0.0, ?);"));
    query.addBindValue(type);
    query.addBindValue(name);
    query.addBindValue(type == ListenerObject::Position ? kNewPositionAhead : 0.0);
    query.addBindValue(1.6);
    Scenario *scenario = mManager ? mManager->scenario() : nullptr;
    // The index is kept in the scenario and counts on with each object created here: with 3
    // stored, the object takes colour 3 and 4 is stored for the next. Clones keep their source's
    // colour and leave the index alone.
    const int colourIndex = scenario ? scenario->value(QStringLiteral("listener_colour_index")).toInt() : 0;
    if (scenario)
        scenario->setValue(QStringLiteral("listener_colour_index"), colourIndex + 1);
    query.addBindValue(scenarioCycleColour(colourIndex).name());
    execOrThrow(query);
    // Read before the geometry is written, since each geometry row refers to this id.
    const int newId = query.lastInsertId().toInt();

    for (const QString &values : defaultGeometry(type)) {
        QSqlQuery geometry(database());
        geometry.prepare(kGeometryInsert.arg(values));
        geometry.addBindValue(newId);
        execOrThrow(geometry);
    }
    return newId;
}

int ListenerObjectsModel::cloneObject(ListenerObject *source)
{
    if (!source)
        return -1;
    // The query offered by addObject stays unused, as insertCloneRows writes each row through
    // insertRecord.
    return addObject([this, source](QSqlQuery &) { return insertCloneRows(source); });
}

int ListenerObjectsModel::insertCloneRows(ListenerObject *source)
{
    QSqlRecord copy = source->record(QString());
    // Field 0 is the id. Marked as not generated, it is left to the database, which gives the copy
    // an id of its own.
    copy.setGenerated(0, false);
    copy.setValue(2, tr("Clone of \"%1\"").arg(source->valueAt(2).toString()));
    const int newId = insertRecord(database(), copy, tableName());

    const QList<QSqlRecord> geometry = source->geometryRecords();
    for (int i = 0; i < geometry.size(); ++i) {
        QSqlRecord row = geometry.at(i);
        // Vertices are numbered anew from 0 in the order geometryRecords returns them, so that
        // order decides which corner or dimension a row stands for.
        row.append(fieldOf(QStringLiteral("vertex_no"), i));
        row.append(fieldOf(QStringLiteral("listener_object_id"), newId));
        // A shape may give only the coordinates it uses; the others are written as 0. A row with
        // just pos_x and pos_y gets pos_z 0.
        for (const QString &column : {QStringLiteral("pos_x"), QStringLiteral("pos_y"), QStringLiteral("pos_z")}) {
            if (!row.contains(column))
                row.append(fieldOf(column, 0));
        }
        insertRecord(database(), row, QStringLiteral("listener_object_geometry"));
    }

    // Only the membership rows are copied: the new group refers to the same member objects with
    // the same weights, and the members themselves are not cloned. The loop takes each record by
    // value because it appends the new group's id to it.
    if (auto *average = qobject_cast<ListenerAverage *>(source)) {
        for (QSqlRecord member : average->auxRecords(QStringLiteral("members"))) {
            member.append(fieldOf(QStringLiteral("average_id"), newId));
            insertRecord(database(), member, QStringLiteral("listener_object_average"));
        }
    }
    return newId;
}

AbstractPersistentObjectsModel::ObjectHandle ListenerObjectsModel::createObjectFromRecord(const QSqlRecord &row)
{
    const int type = row.value(1).toInt();
    // Collects the area classes so that they share the connection below; positions and groups
    // return from their own case.
    ListenerAreaObject *area = nullptr;
    switch (type) {
    case ListenerObject::Position:
        return makeHandle(new ListenerPosition(this, row));
    case ListenerObject::RectangleArea:
        area = new ListenerAreaRect(this, row);
        break;
    case ListenerObject::TrapeziumArea:
        area = new ListenerAreaTrapezium(this, row);
        break;
    case ListenerObject::RightTrapeziumArea:
        area = new ListenerAreaRightTrapezium(this, row);
        break;
    case ListenerObject::SectorArea:
        area = new ListenerAreaSector(this, row);
        break;
    case ListenerObject::AnnularSectorArea:
        area = new ListenerAreaAnnularSector(this, row);
        break;
    case ListenerObject::Average:
        return makeHandle(new ListenerAverage(this, row));
    default:
        throw ScenarioDataInconsistency(QStringLiteral("Unknown ListenerObject type %1").arg(type));
    }
    // Passes an area's request on with the area itself as argument, so a listener connects once to
    // the model instead of to every area.
    connect(area, &ListenerAreaObject::distributionExportRequested, this,
            [this, area] { Q_EMIT distributionExportRequestedFor(area); });
    return makeHandle(area);
}

ScenarioSimulation *ListenerObjectsModel::simulation() const
{
    return mManager ? mManager->simulation() : nullptr;
}

ListenerObject *ListenerObjectsModel::listenerObjectAt(int row) const
{
    return qobject_cast<ListenerObject *>(objectAt(row));
}

QList<ListenerAreaObject *> ListenerObjectsModel::listenerAreas() const
{
    return objectsOf<ListenerAreaObject>();
}

QList<ListenerPosition *> ListenerObjectsModel::listenerPositions() const
{
    return objectsOf<ListenerPosition>();
}

bool ListenerObjectsModel::hasListenerAreas() const
{
    return listenerAreaCount() > 0;
}

int ListenerObjectsModel::listenerAreaCount() const
{
    // Builds the whole list to count it, so a caller that needs the areas as well does better to
    // take the list once.
    return listenerAreas().size();
}

bool ListenerObjectsModel::allAreasHaveGeometry() const
{
    for (ListenerAreaObject *area : listenerAreas()) {
        if (!area->hasCompleteGeometry())
            return false;
    }
    return true;
}

} // namespace Tebil
