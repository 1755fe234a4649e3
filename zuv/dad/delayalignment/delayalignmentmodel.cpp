/*
 * Compares when and how loudly each loudspeaker system arrives at one listener position, relative
 * to a chosen reference system. The simulation computes absolute values in asynchronous jobs, kept
 * in lists that run parallel to the source rows; the relative values, categories and tooltips are
 * derived from them on each read. Changes first reset the affected jobs to empty futures, and
 * startPendingJobs later asks again for whatever is missing, once there is a listener and the
 * simulation is not building. Finished jobs only trigger dataChanged, upon which views read the
 * new state.
 */
#include "zuv/dad/delayalignment/delayalignmentmodel.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/simulation/scenariosignalfilter.h"
#include "tebil/simulation/simulation.h"

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/preset/util/readoutnumber.h"

#include <QFont>

namespace Zuv {
namespace Dad {

namespace {

// One style source shared by all models. It is created on first use, and until one is set its
// empty callbacks select the built-in colours and no size hints.
DelayAlignmentStyleSource &delayAlignmentStyle()
{
    static DelayAlignmentStyleSource source;
    return source;
}

// Sort key of a source whose level is not a number, be it pending, silent or unavailable.
constexpr double kDelayUnsortedLevel = -101.0;
// Marks a row whose arrival job ended without sound. The other ticket values are 0 for no job in
// flight and a running number for the job being waited for.
constexpr int kSilentTicket = -1;

//! A tooltip of whole sentences as rich text: the tooltip wraps that to a readable width, where plain text runs
//! on in one line as wide as the screen.
QString sentenceTip(const QString &text)
{
    // Escaping keeps a source name that contains < or & from being read as markup.
    return QStringLiteral("<p>%1</p>").arg(Tebik::lastWordsKeptTogether(text).toHtmlEscaped());
}

} // namespace

// Only stores the source; no model emits a change, so views already showing colours or sizes are
// not told to read them again.
void setDelayAlignmentStyleSource(const DelayAlignmentStyleSource &source)
{
    delayAlignmentStyle() = source;
}

// A number gets its decimals and suffix. Among the states only Pending shows as "...", since a
// value may still come; Silent and Unavailable both show as a dash, and whyNoValue tells them
// apart.
QString formatValue(const DelayAlignmentModel::Value &value, const ValueFormat &format)
{
    if (const double *number = std::get_if<double>(&value))
        return Tebik::readoutNumber(*number, format.decimals) + format.suffix;
    return std::get<DelayAlignmentModel::Status>(value) == DelayAlignmentModel::Pending ? QStringLiteral("...")
                                                                                       : QStringLiteral("-");
}

QString formatMilliseconds(const DelayAlignmentModel::Value &value)
{
    static const ValueFormat milliseconds{QStringLiteral(" ms"), 1};
    return formatValue(value, milliseconds);
}

QString formatDecibels(const DelayAlignmentModel::Value &value)
{
    static const ValueFormat decibels{QStringLiteral(" dB"), 1};
    return formatValue(value, decibels);
}

// A null manager gives a model without rows or values. A simulation that is not a
// Tebil::Simulation counts as none, so the sources are listed but their values stay unavailable.
DelayAlignmentModel::DelayAlignmentModel(Tebil::ScenarioDbManager *manager, QObject *parent)
    : DelayAlignmentModel(manager ? manager->devicesModel() : nullptr,
                          manager ? qobject_cast<Tebil::Simulation *>(manager->simulation()) : nullptr,
                          manager ? manager->signalFilter() : nullptr, parent)
{
}

DelayAlignmentModel::DelayAlignmentModel(Tebil::DevicesModel *devices, Tebil::Simulation *simulation,
                                         QObject *signalFilter, QObject *parent)
    : QAbstractTableModel(parent)
    , mDevices(devices)
    , mSimulation(simulation)
{
    connectScenario(signalFilter);
    rebuildSources();
}

DelayAlignmentModel::~DelayAlignmentModel() = default;

// Splits the signals into those that discard values and those that start jobs. A change of the
// sources or the audio only discards; audioSystemChanged then starts what is missing. A new
// frequency band concerns the levels alone, so the arrival times are kept and the level jobs
// restart at once.
void DelayAlignmentModel::connectScenario(QObject *signalFilter)
{
    if (mDevices) {
        connect(mDevices, &QAbstractItemModel::modelReset, this, &DelayAlignmentModel::rebuildSources);
        connect(mDevices, &QAbstractItemModel::rowsRemoved, this, &DelayAlignmentModel::rebuildSources);
        connect(mDevices, &QAbstractItemModel::rowsInserted, this, &DelayAlignmentModel::rebuildSources);
        connect(mDevices, &Tebil::AbstractPersistentObjectsModel::objectChanged, this,
                &DelayAlignmentModel::onSourceChanged);
    }
    if (auto *filter = qobject_cast<Tebil::ScenarioSignalFilter *>(signalFilter))
        connect(filter, &Tebil::ScenarioSignalFilter::audioRelevantChange, this,
                &DelayAlignmentModel::onAudioRelevantChange);
    if (mSimulation) {
        connect(mSimulation, &Tebil::Simulation::frequencyBandChanged, this, [this] {
            resetLevels();
            startPendingJobs();
        });
        connect(mSimulation, &Tebil::Simulation::inputSignalChanged, this, &DelayAlignmentModel::resetLevels);
        connect(mSimulation, &Tebil::ScenarioSimulation::audioSystemChanged, this,
                &DelayAlignmentModel::startPendingJobs);
    }
}

int DelayAlignmentModel::rowCount(const QModelIndex &) const
{
    return mSources.size();
}

int DelayAlignmentModel::columnCount(const QModelIndex &) const
{
    return 3;
}

// Null entries are skipped and a null source gives -1, so a source that is gone is not mistaken
// for a listed one.
int DelayAlignmentModel::rowOf(const Tebil::AbstractPersistentObject *source) const
{
    if (!source)
        return -1;
    for (int row = 0; row < mSources.size(); ++row) {
        if (mSources.at(row) && mSources.at(row).data() == source)
            return row;
    }
    return -1;
}

Tebil::AbstractPersistentObject *DelayAlignmentModel::sourceAt(int row) const
{
    return row >= 0 && row < mSources.size() ? mSources.at(row).data() : nullptr;
}

// Reads one job without blocking. An empty future, as the resets put in, is finished and cancelled
// but holds no exception, so it reads as Pending; so does a row beyond the list. With the
// simulation off, everything is Unavailable, even a result computed before.
DelayAlignmentModel::Value DelayAlignmentModel::valueOf(const QList<QFuture<double>> &jobs, int row,
                                                        double scale) const
{
    if (!mSimulation || !mSimulation->isActive())
        return Unavailable;
    const QFuture<double> job = row >= 0 && row < jobs.size() ? jobs.at(row) : QFuture<double>();
    if (!job.isFinished())
        return Pending;
    if (job.isCanceled()) {
        // A job that failed holds its exception: it will not bring a value.
        try {
            // Rethrows the exception of a failed job and returns at once otherwise, as the job is
            // already finished. It runs on a copy, which shares the state of the const future.
            QFuture<double>(job).waitForFinished();
        } catch (...) {
            return Unavailable;
        }
        return Pending;
    }
    if (job.resultCount() < 1)
        return Unavailable;
    return job.result() * scale;
}

DelayAlignmentModel::Value DelayAlignmentModel::arrivalTime(int row) const
{
    // The factor turns the job's seconds into milliseconds: 0.015 becomes 15.
    const Value value = valueOf(mArrivalTimeJobs, row, 1000.0);
    // The simulation cancels the job of a silent source as it does one asked while it builds: only the job
    // in flight, started on a built system, tells that no sound arrives.
    const bool silent = row >= 0 && row < mArrivalTickets.size() && mArrivalTickets.at(row) == kSilentTicket;
    // Only Pending is replaced, so switching the simulation off still shows Unavailable for a
    // source known to be silent.
    return silent && value == Value(Pending) ? Value(Silent) : value;
}

bool DelayAlignmentModel::isSilent(Tebil::AbstractPersistentObject *source) const
{
    return arrivalTimeOf(source) == Value(Silent);
}

DelayAlignmentModel::Value DelayAlignmentModel::level(int row) const
{
    const Value value = valueOf(mLevelJobs, row, 1.0);
    // No power at all comes back as the level function's floor, some -3077 dB: a number that only says
    // that nothing arrives.
    const double *dB = std::get_if<double>(&value);
    return dB && *dB <= Tebik::splLevel(0.0) ? Value(Silent) : value;
}

// Subtracts only when both sides are numbers: 32 ms against 20 ms gives 12. Two pending sides stay
// Pending, but one pending side next to a number gives Unavailable, and whyNoValue then names the
// side that is missing.
DelayAlignmentModel::Value DelayAlignmentModel::relativeValue(const Value &own, const Value &reference)
{
    const double *a = std::get_if<double>(&own);
    const double *b = std::get_if<double>(&reference);
    if (a && b)
        return *a - *b;
    const auto pending = [](const Value &v) {
        const auto *status = std::get_if<Status>(&v);
        return status && *status == Pending;
    };
    return pending(own) && pending(reference) ? Pending : Unavailable;
}

DelayAlignmentModel::Value DelayAlignmentModel::relativeArrivalTime(int row) const
{
    const int reference = rowOf(mReference.data());
    return relativeValue(arrivalTime(row), reference >= 0 ? arrivalTime(reference) : Value(Unavailable));
}

DelayAlignmentModel::Value DelayAlignmentModel::relativeLevel(int row) const
{
    const int reference = rowOf(mReference.data());
    return relativeValue(level(row), reference >= 0 ? level(reference) : Value(Unavailable));
}

DelayAlignmentModel::Value DelayAlignmentModel::arrivalTimeOf(Tebil::AbstractPersistentObject *source) const
{
    const int row = rowOf(source);
    return row >= 0 ? arrivalTime(row) : Value(Unavailable);
}

DelayAlignmentModel::Value DelayAlignmentModel::levelOf(Tebil::AbstractPersistentObject *source) const
{
    const int row = rowOf(source);
    return row >= 0 ? level(row) : Value(Unavailable);
}

// Systems match when they share an autoEqId, with 0 and all negative ids counting as one group.
// Without a reference, or for an object that is not a loudspeaker system, there is nothing to
// compare and the answer is true.
bool DelayAlignmentModel::matchesReference(Tebil::AbstractPersistentObject *source) const
{
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(source);
    if (!mReference || !system)
        return true;
    const auto group = [](Tebil::LoudspeakerSystemObject *s) { return std::max(s->autoEqId(), 0); };
    return group(mReference.data()) == group(system);
}

DelayAlignmentModel::Category DelayAlignmentModel::categoryOf(Tebil::AbstractPersistentObject *source) const
{
    // This has to come before classify: the reference against itself is 0 dB and 0 ms, which would
    // be Incorrect. A null source counts as the reference while none is chosen.
    if ((mReference && source == mReference.data()) || (!mReference && !source))
        return Reference;
    const int row = rowOf(source);
    return classify(row >= 0 ? relativeLevel(row) : Value(Unavailable),
                    row >= 0 ? relativeArrivalTime(row) : Value(Unavailable));
}

// Level is judged before time, so a source more than 20 dB below the reference is Irrelevant
// whenever it arrives. At -5 dB, 15 ms is Contributing and 25 ms is Incorrect; at -25 dB both are
// Irrelevant. The limits of 10 dB, 10 ms and 20 ms themselves still count as Contributing. The
// tooltip in data() quotes these limits and has to change with them.
DelayAlignmentModel::Category DelayAlignmentModel::classify(const Value &relativeLevel,
                                                            const Value &relativeArrivalTime)
{
    const double *dB = std::get_if<double>(&relativeLevel);
    const double *ms = std::get_if<double>(&relativeArrivalTime);
    if (!dB || !ms)
        return Undetermined;
    if (*dB < -20.0)
        return Irrelevant;
    if (*dB <= 10.0 && *ms >= 10.0 && *ms <= 20.0)
        return Contributing;
    return Incorrect;
}

// The style source goes first; an invalid colour from it means it has none for this category, and
// the built-in one is used.
QColor DelayAlignmentModel::categoryColour(Category category)
{
    if (delayAlignmentStyle().categoryColour) {
        const QColor styled = delayAlignmentStyle().categoryColour(category);
        if (styled.isValid())
            return styled;
    }
    switch (category) {
    case Reference:
        return Qt::white;
    case Contributing:
        return Qt::blue;
    case Incorrect:
        return Qt::red;
    default:
        return Qt::gray;
    }
}

// Explains a dash, going from general causes to particular ones: simulation off, no listener, own
// sound absent, no reference, reference silent, and last a job that is running or failed. The
// result is empty for a number, for two pending values and without a listener. The row must hold a
// live source, since its name is read unchecked; data() makes sure of that.
QString DelayAlignmentModel::whyNoValue(int row, int column) const
{
    const Value shown = column == 1 ? relativeArrivalTime(row) : relativeLevel(row);
    const auto *status = std::get_if<Status>(&shown);
    if (!status || *status == Pending)
        return {};
    if (!mSimulation || !mSimulation->isActive())
        return tr("The simulation is off: switch it on for the arrivals and levels of the sources.");
    if (!mListener)
        return {};
    const QString listener = mListener->value(QStringLiteral("name")).toString();
    const Value own = column == 1 ? arrivalTime(row) : level(row);
    // Asked before the reference is looked at, because a silent source has no value whichever
    // reference is chosen.
    if (own == Value(Silent))
        return tr("No sound of %1 reaches %2.").arg(mSources.at(row)->name(), listener);
    const int reference = rowOf(mReference.data());
    if (reference < 0)
        return tr("No reference speaker is chosen: the values are relative to it.");
    const Value theirs = column == 1 ? arrivalTime(reference) : level(reference);
    if (theirs == Value(Silent))
        return tr("No sound of the reference %1 reaches %2.").arg(mReference->name(), listener);
    // The other of the two values is still to come, or the simulation's job for it failed.
    const bool ownMissing = !std::holds_alternative<double>(own);
    // The source's own missing value is reported first; the reference is named only when the
    // source has its number. With 20 ms here and the reference still pending, the text names the
    // reference.
    const QString name = ownMissing ? mSources.at(row)->name() : mReference->name();
    if ((ownMissing ? own : theirs) == Value(Pending))
        return tr("The simulation is still computing the value of %1.").arg(name);
    return column == 1 ? tr("The simulation could not compute when %1 arrives at %2.").arg(name, listener)
                       : tr("The simulation could not compute how loud %1 is at %2.").arg(name, listener);
}

QVariant DelayAlignmentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The source can be gone before the rows are rebuilt; such a row returns no data for any role.
    Tebil::LoudspeakerSystemObject *source =
        index.row() < mSources.size() ? mSources.at(index.row()).data() : nullptr;
    if (!source)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return source->name();
        return column == 1 ? formatMilliseconds(relativeArrivalTime(index.row()))
                           : formatDecibels(relativeLevel(index.row()));
    case Qt::FontRole:
        if (categoryOf(source) == Reference) {
            QFont bold;
            bold.setWeight(QFont::Bold);
            return bold;
        }
        return {};
    case Qt::ToolTipRole: {
        // A dash would read as a fault of the tab: its cell says why it has no value, and so does the name,
        // which is where the pointer rests on a row.
        if (column > 0) {
            const QString why = whyNoValue(index.row(), column);
            if (!why.isEmpty())
                return sentenceTip(why);
            // The tab is read-only: a time that wants changing says where its delay is set.
            if (column == 1)
                return sentenceTip(tr("The table shows arrivals and sets no delay: the delay of %1 is the Delay of "
                                      "the amplifier channel that feeds it, in the amplifier's Device tab or in "
                                      "its line controller.")
                                       .arg(source->name()));
            return {};
        }
        // A row coloured as out of time says what puts it there, on its name.
        if (categoryOf(source) == Incorrect && mReference) {
            // Incorrect is only reached with two numbers, so neither value prints as a dash here.
            // The four-argument arg fills all markers in one pass, so a name containing "%2" is
            // left as it is.
            return sentenceTip(
                tr("%1 is out of time with the reference %2: it arrives %3 and %4 relative to it, where a "
                   "source that loud should arrive 10 to 20 ms after the reference and be at most 10 dB louder.")
                    .arg(source->name(), mReference->name(), formatMilliseconds(relativeArrivalTime(index.row())),
                         formatDecibels(relativeLevel(index.row()))));
        }
        // The level is asked first, and the arrival time only if the level has nothing to explain.
        QString why = whyNoValue(index.row(), 2);
        if (why.isEmpty())
            why = whyNoValue(index.row(), 1);
        // The name column is narrow beside the plot: a long name its cell cuts reads whole here.
        if (why.isEmpty())
            return source->name();
        return QStringLiteral("<p><b>%1</b></p>").arg(source->name().toHtmlEscaped()) + sentenceTip(why);
    }
    case Qt::TextAlignmentRole:
        return int(column == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        return categoryColour(categoryOf(source));
    case Qt::SizeHintRole:
        if (column > 1 || !delayAlignmentStyle().textSize)
            return {};
        return delayAlignmentStyle().textSize(column == 0 ? 17 : 8);
    case ObjectRole:
        // A QVariant is read back by its exact pointer type, hence the cast: ObjectRole delivers
        // the base class, SourceRole the loudspeaker system.
        return QVariant::fromValue(static_cast<Tebil::AbstractPersistentObject *>(source));
    case CategoryRole:
        return int(categoryOf(source));
    case MatchesReferenceRole:
        return matchesReference(source);
    // Sorts by absolute level, so choosing another reference does not reorder the rows.
    case SortRole: {
        const Value value = level(index.row());
        const double *dB = std::get_if<double>(&value);
        return dB ? *dB : kDelayUnsortedLevel;
    }
    case SourceRole:
        return QVariant::fromValue(source);
    default:
        return {};
    }
}

QVariant DelayAlignmentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return tr("Source");
    return section == 1 ? tr("\u0394t (rel)") : tr("SPL (rel)");
}

void DelayAlignmentModel::setListener(Tebil::ListenerPosition *listener)
{
    if (listener == mListener.data())
        return;
    // Without this, moving the former listener would go on restarting the jobs of the new one.
    disconnect(mListenerConnection);
    mListener = listener;
    if (listener)
        mListenerConnection = connect(listener, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                      &DelayAlignmentModel::onListenerFieldChanged);
    // With a null listener this only discards the values, as startPendingJobs returns early.
    restartAll();
}

void DelayAlignmentModel::onListenerFieldChanged(const QString &column)
{
    // Only a move changes what arrives; other edits of the listener, such as its name, keep the
    // computed values.
    if (column.startsWith(QLatin1String("pos_")))
        restartAll();
}

void DelayAlignmentModel::restartAll()
{
    resetArrivalTimes();
    resetLevels();
    startPendingJobs();
}

// No job restarts, because the jobs hold absolute values. The whole table is announced, since the
// differences, colours and bold name all depend on the reference.
void DelayAlignmentModel::setReferenceSource(Tebil::LoudspeakerSystemObject *reference)
{
    mReference = reference;
    if (!mSources.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(mSources.size() - 1, 2));
}

// Starts no jobs itself: the new rows stay pending until the next startPendingJobs. The job lists
// are refilled after endResetModel because the resets emit dataChanged, which needs valid rows.
void DelayAlignmentModel::rebuildSources()
{
    beginResetModel();
    mSources.clear();
    if (mDevices) {
        for (Tebil::LoudspeakerSystemObject *system : mDevices->loudspeakerSystems())
            mSources.append(system);
    }
    endResetModel();
    resetArrivalTimes();
    resetLevels();
}

// Leaves one empty future and ticket 0 per source, the lengths that startPendingJobs and
// resetSource index without checking. An empty future counts as cancelled, which is the mark for a
// job still to be started. Ticket 0 makes the callbacks of the jobs cancelled here find themselves
// outdated.
void DelayAlignmentModel::resetArrivalTimes()
{
    for (QFuture<double> &job : mArrivalTimeJobs)
        job.cancel();
    mArrivalTimeJobs = QList<QFuture<double>>();
    mArrivalTickets = QList<int>();
    for (int i = 0; i < mSources.size(); ++i) {
        mArrivalTimeJobs.append(QFuture<double>());
        mArrivalTickets.append(0);
    }
    if (!mSources.isEmpty())
        Q_EMIT dataChanged(index(0, 1), index(mSources.size() - 1, 1));
}

void DelayAlignmentModel::resetLevels()
{
    for (QFuture<double> &job : mLevelJobs)
        job.cancel();
    mLevelJobs = QList<QFuture<double>>();
    for (int i = 0; i < mSources.size(); ++i)
        mLevelJobs.append(QFuture<double>());
    if (!mSources.isEmpty())
        Q_EMIT dataChanged(index(0, 2), index(mSources.size() - 1, 2));
}

void DelayAlignmentModel::resetSource(Tebil::LoudspeakerSystemObject *source)
{
    const int row = rowOf(source);
    // One list is checked for all three, as they are filled to the same length.
    if (row < 0 || mLevelJobs.isEmpty())
        return;
    mLevelJobs[row].cancel();
    mLevelJobs[row] = QFuture<double>();
    mArrivalTimeJobs[row].cancel();
    mArrivalTimeJobs[row] = QFuture<double>();
    mArrivalTickets[row] = 0;
    Q_EMIT dataChanged(index(row, 1), index(row, 2));
}

// Starts every job that counts as cancelled: those never started, and also silent or failed ones,
// which are thus tried again on each call. Running and completed jobs are left alone, so repeated
// calls do not duplicate work.
void DelayAlignmentModel::startPendingJobs()
{
    // A job asked while the simulation builds is cancelled at once: the jobs wait for the built system.
    if (!mListener || (mSimulation && mSimulation->isBuilding()))
        return;
    for (int row = 0; row < mSources.size(); ++row) {
        Tebil::LoudspeakerSystemObject *source = mSources.at(row).data();
        if (mLevelJobs.at(row).isCanceled())
            mLevelJobs[row] = startLevelJob(source);
        if (mArrivalTimeJobs.at(row).isCanceled()) {
            // The ticket must be drawn before the start, as startArrivalTimeJob takes mLastTicket
            // for its own.
            mArrivalTickets[row] = ++mLastTicket;
            mArrivalTimeJobs[row] = startArrivalTimeJob(source);
        }
    }
    if (!mSources.isEmpty())
        Q_EMIT dataChanged(index(0, 1), index(mSources.size() - 1, 2));
}

// The callback finds its row again through the source, as rows may have moved meanwhile, and
// accepts the outcome only if the row still waits for this ticket. If job 7 is reset and job 8
// started, the late end of 7 is dropped instead of marking the source silent.
QFuture<double> DelayAlignmentModel::startArrivalTimeJob(Tebil::LoudspeakerSystemObject *source)
{
    if (!mSimulation || !mListener)
        return {};
    const QFuture<double> job = mSimulation->arrivalTime(mListener->position(), source);
    const int ticket = mLastTicket;
    QPointer<Tebil::LoudspeakerSystemObject> guarded(source);
    Tebik::AsyncFuture::whenFinished(job, this, [this, guarded, ticket](const QFuture<double> &done) {
        const int row = rowOf(guarded.data());
        if (row < 0 || row >= mArrivalTickets.size() || mArrivalTickets.at(row) != ticket)
            return;
        // Cleared first, so a job that delivered or failed ends at 0 and only the silent case
        // below sets its mark.
        mArrivalTickets[row] = 0;
        if (done.isCanceled()) {
            // One that failed holds its exception; one cancelled without is a source of which no sound arrives.
            try {
                QFuture<double>(done).waitForFinished();
                // Reached only when waitForFinished does not throw. After a failure the ticket
                // stays 0, and valueOf reports Unavailable from the exception held by the job.
                mArrivalTickets[row] = kSilentTicket;
            } catch (...) {
            }
        }
        Q_EMIT dataChanged(index(row, 1), index(row, 1));
    });
    return job;
}

QFuture<double> DelayAlignmentModel::startLevelJob(Tebil::LoudspeakerSystemObject *source)
{
    if (!mSimulation || !mListener)
        return {};
    const QFuture<double> job = mSimulation->systemSplAt(mListener->position(), source);
    watchJob(job, source, 2);
    return job;
}

// Needs no ticket, unlike the arrival times: it stores nothing and only has views read the row's
// current job, so a late callback costs one extra repaint.
void DelayAlignmentModel::watchJob(const QFuture<double> &job, Tebil::LoudspeakerSystemObject *source, int column)
{
    QPointer<Tebil::LoudspeakerSystemObject> guarded(source);
    Tebik::AsyncFuture::whenFinished(job, this, [this, guarded, column](const QFuture<double> &done) {
        if (done.isCanceled())
            return;
        const int row = rowOf(guarded.data());
        if (row >= 0)
            Q_EMIT dataChanged(index(row, column), index(row, column));
    });
}

void DelayAlignmentModel::onSourceChanged(int row, const QString &field)
{
    // The row belongs to the devices model, which can differ from the row here, so the object is
    // looked up there and then found in the own list. Objects that are not listed loudspeaker
    // systems end at -1.
    auto *system = mDevices ? qobject_cast<Tebil::LoudspeakerSystemObject *>(mDevices->objectAt(row)) : nullptr;
    const int listed = rowOf(system);
    if (listed < 0)
        return;
    if (field == QLatin1String("name"))
        Q_EMIT dataChanged(index(listed, 0), index(listed, 0));
    if (mListener && Tebil::LoudspeakerSystemObject::isPlacementKey(field))
        Q_EMIT dataChanged(index(listed, 1), index(listed, 1));
}

void DelayAlignmentModel::onAudioRelevantChange(const Tebil::AudioChangeInfo &info)
{
    // A change of the input signal alone is left to the simulation's inputSignalChanged, which
    // resets the levels and keeps the arrival times.
    if (info.inputSignal && !info.environment && !info.system)
        return;
    // A change within one system invalidates only its own row; the other sources keep their
    // absolute values.
    if (info.system) {
        resetSource(info.system);
        return;
    }
    resetArrivalTimes();
    resetLevels();
}

} // namespace Dad
} // namespace Zuv
