#include "tebil/scenario/audience/listenerobject.h"

#include "tebil/db/dberrors.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/scenariostyle.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace Tebil {

namespace {

const QString kTable = QStringLiteral("listener_object");
constexpr double kDegree = 0.017453292519943295;

double clamped(const QVariant &value, double limit)
{
    return std::clamp(value.toDouble(), -limit, limit);
}

} // namespace

ListenerObject::ListenerObject(ListenerObjectsModel *model, const QSqlRecord &record)
    : AbstractPersistentObject(model, record)
    , mActions(createObjectActions(this))
{
    // The model selects the file version's whole row. Where it fell back to
    // fewer columns (a file lacking a later one), reading a later field loads
    // the whole row now, so the object never works on a shorter record. An
    // older version's row has no later fields: reading it again finds none.
    const int version = model ? model->scenarioFileVersion() : 0;
    if (record.count() >= columnsForFileVersion(version).size())
        takeRecordAsWhole();
    else
        isComputed();
    if (mActions) {
        mActions->addCheckableAction(QStringLiteral("is_computed"),
                                     QCoreApplication::translate("Tebil::ListenerObjectsModel",
                                                                 "Compute Field in Simulation"));
    }
}

QStringList ListenerObject::columnsForFileVersion(int fileVersion)
{
    QStringList columns = QString::fromLatin1("id object_type name pos_x pos_y pos_z dir_phi colour")
                              .split(QLatin1Char(' '));
    if (fileVersion >= 8)
        columns << QStringLiteral("is_computed");
    if (fileVersion >= 24)
        columns << QStringLiteral("mapping_resolution");
    return columns;
}

ListenerObjectsModel *ListenerObject::listenerModel() const
{
    return static_cast<ListenerObjectsModel *>(model());
}

int ListenerObject::objectType()
{
    return valueAt(1).toInt();
}

QVector3D ListenerObject::position()
{
    return QVector3D(valueAt(3).toFloat(), valueAt(4).toFloat(), valueAt(5).toFloat());
}

QColor ListenerObject::colour()
{
    return QColor(valueAt(7).toString());
}

void ListenerObject::setColour(const QColor &colour)
{
    setValue(QStringLiteral("colour"), colour.name());
}

bool ListenerObject::isComputed()
{
    return valueAt(8).toBool();
}

QList<QAction *> ListenerObject::actions() const
{
    return mActions ? mActions->actions() : QList<QAction *>();
}

bool ListenerObject::isValid()
{
    return true;
}

void ListenerObject::deleteFromDb()
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id=?;").arg(kTable));
    query.addBindValue(id());
    execOrThrow(query);
}

void ListenerObject::writeToDb()
{
    updateRecord(database(), record(QString()), kTable);
}

QSqlRecord ListenerObject::loadRecord(const QString &prefix)
{
    if (!prefix.isEmpty())
        return QSqlRecord();
    return selectRecord(database(), kTable, columnsForFileVersion(model() ? model()->scenarioFileVersion() : 0), id());
}

QStringList ListenerObject::dependentColumns(const QString &)
{
    return {};
}

void ListenerObject::adjustValue(const QString &column, QVariant &value)
{
    if (column == QLatin1String("pos_x") || column == QLatin1String("pos_y"))
        value = clamped(value, 10000.0);
    else if (column == QLatin1String("pos_z"))
        value = clamped(value, 1000.0);
}

ListenerPosition::ListenerPosition(ListenerObjectsModel *model, const QSqlRecord &record)
    : ListenerObject(model, record)
    , mRefreshTimer(new QTimer(this))
{
    mRefreshTimer->setSingleShot(true);
    mRefreshTimer->setInterval(10);
    updateIcon(colour());
    if (ScenarioSimulation *simulation = model ? model->simulation() : nullptr)
        connect(simulation, &ScenarioSimulation::audioSystemChanged, this, &ListenerPosition::invalidateLevels);
    connect(mRefreshTimer, &QTimer::timeout, this, &ListenerPosition::requestLevels);
    // Nothing is asked yet: a load makes every position before the audio system
    // they need exists, and its arrival asks for all of them; a position that
    // joins an open scenario is asked for by its model.
}

ListenerPosition::~ListenerPosition()
{
    // A computation still running has no one to report to: its end, posted, would otherwise reach this position
    // half destroyed through an event loop run while the views let go of it.
    if (mLevelsWatcher) {
        disconnect(mLevelsWatcher, nullptr, this, nullptr);
        mLevelsWatcher->cancel();
    }
}

QFutureWatcher<Dad::BroadbandResponse> *ListenerPosition::levelsWatcher()
{
    // Made on the first computation: a project opens with hundreds of
    // positions, and each watcher asks the system for its processor count.
    if (!mLevelsWatcher) {
        mLevelsWatcher = new QFutureWatcher<Dad::BroadbandResponse>(this);
        connect(mLevelsWatcher, &QFutureWatcherBase::finished, this, &ListenerPosition::onLevelsReady);
    }
    return mLevelsWatcher;
}

QIcon ListenerPosition::icon(int) const
{
    return mIcon;
}

double ListenerPosition::dirPhi()
{
    return static_cast<double>(valueAt(6).toFloat());
}

QLineF ListenerPosition::aimLine(double length)
{
    const double phi = dirPhi() * kDegree;
    const double x = valueAt(3).toDouble();
    const double y = valueAt(4).toDouble();
    return QLineF(x, y, x + std::cos(phi) * length, y - std::sin(phi) * length);
}

void ListenerPosition::invalidateLevels()
{
    if (mLevelsValid) {
        mLevelsValid = false;
        emitLevelKeys();
    }
    if (mLevelsWatcher)
        mLevelsWatcher->cancel();
    mRefreshTimer->start();
}

void ListenerPosition::requestLevels()
{
    ScenarioSimulation *simulation = listenerModel() ? listenerModel()->simulation() : nullptr;
    if (!simulation)
        return;
    const QFuture<Dad::BroadbandResponse> future = simulation->broadbandResponse(
        QVector3D(valueAt(3).toFloat(), valueAt(4).toFloat(), valueAt(5).toFloat()));
    QFutureWatcher<Dad::BroadbandResponse> *watcher = levelsWatcher();
    if (!isSameComputation(future, watcher->future()))
        watcher->setFuture(future);
}

void ListenerPosition::onLevelsReady()
{
    const QFuture<Dad::BroadbandResponse> future = mLevelsWatcher->future();
    // A computation that failed counts as cancelled: only a held result is taken.
    mLevelsValid = !future.isCanceled() && future.isFinished() && future.resultCount() > 0;
    if (mLevelsValid)
        mLevels = future.resultAt(0);
    emitLevelKeys();
}

namespace {

const char *const levelKeys[] = {"calc.spl_total", "calc.spl_aweighted", "calc.spl_cweighted"};

} // namespace

bool ListenerPosition::isLevelKey(const QString &key)
{
    return std::any_of(std::begin(levelKeys), std::end(levelKeys),
                       [&key](const char *level) { return key == QLatin1String(level); });
}

void ListenerPosition::emitLevelKeys()
{
    for (const char *key : levelKeys)
        Q_EMIT somethingChanged(QString::fromLatin1(key));
}

void ListenerPosition::updateIcon(const QColor &colour)
{
    constexpr int w = 23;
    constexpr int h = 32;
    const QRectF head(1, 1, w - 2, w - 2);
    QPolygonF point;
    point << QPointF(4.5, w - 3) << QPointF(w / 2.0, h - 1) << QPointF(w - 4.5, w - 3);
    // Angles in sixteenths of a degree: the head is open where the point joins it.
    constexpr int startAngle = -50 * 16;
    constexpr int spanAngle = 280 * 16;
    const auto paint = [&](const QColor &border) {
        QPixmap pixmap(w, h);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawChord(head, startAngle, spanAngle);
        painter.drawPolygon(point);
        painter.setPen(QPen(border, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(head, startAngle, spanAngle);
        painter.drawPolyline(point);
        return pixmap;
    };
    // Every listener of a colour shares one icon: painting two pixmaps per
    // listener was half the time of opening a scenario with many of them.
    const QColor border = listenerObjectBorderColour();
    const QColor activeBorder = listenerObjectBorderActiveColour();
    using Key = QPair<QRgb, QPair<QRgb, QRgb>>;
    // Never destroyed: pixmaps must not outlive the application object.
    static QHash<Key, QIcon> &painted = *new QHash<Key, QIcon>;
    const Key key(colour.rgba(), qMakePair(border.rgba(), activeBorder.rgba()));
    const auto found = painted.constFind(key);
    if (found != painted.constEnd()) {
        mIcon = found.value();
        return;
    }
    QIcon fresh(paint(border));
    fresh.addPixmap(paint(activeBorder), QIcon::Active, QIcon::Off);
    if (painted.size() >= 256)
        painted.clear();
    painted.insert(key, fresh);
    mIcon = fresh;
}

void ListenerPosition::aboutToSetValue(const QString &column, const QVariant &value)
{
    if (column == QLatin1String("colour"))
        updateIcon(QColor(value.toString()));
}

void ListenerPosition::valueSet(const QString &column, const QVariant &)
{
    if (column.startsWith(QLatin1String("pos_")))
        invalidateLevels();
}

QVariant ListenerPosition::calculatedValue(const QString &name)
{
    const double lowest = std::numeric_limits<double>::lowest();
    if (name == QLatin1String("spl_total"))
        return mLevelsValid ? mLevels.total : lowest;
    if (name == QLatin1String("spl_aweighted"))
        return mLevelsValid ? mLevels.aWeighted : lowest;
    if (name == QLatin1String("spl_cweighted"))
        return mLevelsValid ? mLevels.cWeighted : lowest;
    return ListenerObject::calculatedValue(name);
}

WeightedPoints ListenerPosition::weightedPoints(double)
{
    const Tebik::Point point{valueAt(3).toFloat(), valueAt(4).toFloat(), valueAt(5).toFloat()};
    return {qMakePair(point, 1.0)};
}

QList<QSqlRecord> ListenerPosition::geometryRecords()
{
    return {};
}

QRectF ListenerPosition::boundingRect()
{
    return QRectF(valueAt(3).toDouble(), valueAt(4).toDouble(), 0.1, 0.1);
}

} // namespace Tebil
