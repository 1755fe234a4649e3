/*
 * Saves the simulation's curves into a directory, one .spk file per group of like curves. A save
 * is a waiting state: saveCurves() stores the target and callbacks and requests incomplete curves,
 * and tryWrite() runs again on each completed result until nothing is missing. Routing changes
 * rebuild the groups, even during a save. The outcome goes to the callbacks, and
 * finishedSavingCurves follows on success and on a write error alike.
 */
#include "tebil/designer/curvewriter.h"

#include "tebil/curves/signalflowsim.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/util/appdatadir.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

using Tebil::FullCurveId;

CurveWriter::CurveWriter(Tebil::SignalFlowSim *simulation, QObject *parent)
    : QObject(parent)
    , mSimulation(simulation)
{
    // routingChanged reports only later changes, so the present routing is read here.
    rebuildGroups();
    connect(mSimulation, &Tebil::SignalFlowSim::routingChanged, this, &CurveWriter::rebuildGroups);
    connect(mSimulation, &Tebil::SignalFlowSim::resultCompleted, this, &CurveWriter::tryWrite);
    // Invalidations arrive queued, so a curve can go stale after the save has
    // asked for the stale ones: it is asked for again, or the save would wait
    // for it forever.
    connect(mSimulation, &Tebil::SignalFlowSim::resultInvalidated, this, [this](const FullCurveId &id) {
        // Completeness is tested again because the curve may have been recomputed by the time the
        // queued signal arrives. Curves outside the groups are not needed for the save.
        if (mPending && !mSimulation->isCurveComplete(id) && std::find(mGroups.cbegin(), mGroups.cend(), id) != mGroups.cend())
            mSimulation->requestCurve(id);
    });
}

int CurveWriter::binCount(double sampleRate)
{
    // The counts are 2^13 + 1 and 2^14 + 1. A rate of exactly 48000 still takes the smaller one,
    // and 96000 takes the larger.
    return sampleRate <= 48000.0 ? 8193 : 16385;
}

void CurveWriter::requestStaleCurves()
{
    for (const FullCurveId &id : qAsConst(mGroups)) {
        if (!mSimulation->isCurveComplete(id))
            mSimulation->requestCurve(id);
    }
}

void CurveWriter::rebuildGroups()
{
    // Each key collects the curves of one file. Without input EQ only keys 2, 4 and 7 are used.
    // With input 0 routed to outputs 0 and 1, and input 1 to outputs 2 and 3, key 2 holds two
    // curves and keys 4 and 7 hold four each.
    mGroups.clear();
    const bool inputEq = mSimulation->hasInputEq();
    const int inputs = mSimulation->inputCount();
    const QHash<int, QList<int>> routing = mSimulation->routing();
    for (int i = 0; i < inputs; ++i) {
        if (inputEq) {
            mGroups.insert(0, {FullCurveId::Sum, FullCurveId::Input, i});
            mGroups.insert(1, {FullCurveId::Iir, FullCurveId::Input, i});
        }
        mGroups.insert(2, {FullCurveId::Net, FullCurveId::Input, i});
        // An input without routing gives an empty list and adds no output curves. An output that
        // no input feeds is not saved.
        for (int d : routing.value(i)) {
            if (inputEq)
                mGroups.insert(3, {FullCurveId::Iir, FullCurveId::Output, d});
            mGroups.insert(4, {FullCurveId::Fir, FullCurveId::Output, d});
            if (inputEq) {
                mGroups.insert(5, {FullCurveId::NetFilter, FullCurveId::Output, d});
                mGroups.insert(6, {FullCurveId::NetFilterPlusAmp, FullCurveId::Output, d});
            }
            mGroups.insert(7, {FullCurveId::Net, FullCurveId::Output, d});
        }
    }
    // A save waiting for the old graph waits for the new one's curves instead.
    if (mPending)
        requestStaleCurves();
}

void CurveWriter::saveCurves(const QString &dirPath, std::function<void()> onFinished,
                             std::function<void(QString)> onError)
{
    // For /a/run1 the parent is /a and the name run1. A trailing slash would leave the name empty,
    // so the path must come without one. mkdir() creates only the last folder, so the parent has
    // to exist.
    const QFileInfo target(dirPath);
    if (!QDir(target.absolutePath()).mkdir(target.fileName()) && onError)
        onError(tr("Failed to create directory."));
    mDir = QDir(dirPath);
    mPending = true;
    mOnFinished = std::move(onFinished);
    mOnError = std::move(onError);
    requestStaleCurves();
    Q_EMIT savingCurves(target.fileName());
    // If every curve is complete already, no result signal will follow, so the write has to be
    // tried here. savingCurves goes out first because this call may finish the save.
    tryWrite();
}

void CurveWriter::tryWrite()
{
    if (!mPending)
        return;
    for (const FullCurveId &id : mGroups) {
        // One incomplete curve ends the attempt, and the next resultCompleted tries again. With no
        // groups there is nothing to wait for, and the save finishes without files.
        if (!mSimulation->isCurveComplete(id))
            return;
    }
    // Cleared before writing, so a result signal arriving meanwhile does not start the same save
    // again.
    mPending = false;
    try {
        writeAllGroups();
    } catch (const Tebik::SpkWriteError &e) {
        // canonicalPath() is empty for a directory that does not exist, so the message falls back
        // to the absolute path.
        const QString dir = mDir.canonicalPath().isEmpty() ? mDir.absolutePath() : mDir.canonicalPath();
        qDebug() << "Failed writing curves to" << dir << ":" << e.what();
        if (mOnError)
            mOnError(tr("Failed writing curves to %1").arg(dir));
        Q_EMIT finishedSavingCurves();
        return;
    }
    if (mOnFinished)
        mOnFinished();
    Q_EMIT finishedSavingCurves();
}

void CurveWriter::writeAllGroups()
{
    const double fs = Tebik::sampleRateOf(mSimulation->preset());
    // One grid serves all files, so their curves share the same sample points.
    const Tebik::SamplingMetaData grid(fs, quint64(binCount(fs)));
    for (const int group : mGroups.uniqueKeys()) {
        QList<FullCurveId> ids = mGroups.values(group);
        // The container's order is not by index. Sorting puts the channels in index order and
        // makes the lowest index the one that names the file.
        std::sort(ids.begin(), ids.end(), [](const FullCurveId &a, const FullCurveId &b) { return a.index < b.index; });
        const QString file = mDir.absoluteFilePath(Tebil::curveFileKey(ids.first()) + QStringLiteral(".spk"));
        // Built in memory and written beside the file, then renamed over it:
        // a save cut short leaves each file as it was or whole, never half.
        auto bytes = std::make_shared<std::ostringstream>(std::ios::out | std::ios::binary);
        {
            // The writer lives in its own block so that anything it writes on destruction is in
            // the stream before str() copies it. It is told the channel count up front, which must
            // match the number of writeData() calls.
            Tebik::SpkWriter writer(bytes, grid, int(ids.size()));
            for (const FullCurveId &id : ids) {
                qDebug() << "Writing crvId:" << id.toString();
                const Tebik::ComplexCurve curve = mSimulation->complexCurveOn(id, grid);
                // Samples are handed over in single precision.
                writer.writeData(std::vector<std::complex<float>>(curve.values.cbegin(), curve.values.cend()));
            }
        }
        const std::string content = bytes->str();
        QSaveFile target(file);
        // The tests run in order and stop at the first failure. A short write counts as a failure
        // too.
        if (!target.open(QIODevice::WriteOnly)
            || target.write(content.data(), qint64(content.size())) != qint64(content.size()) || !target.flush()) {
            target.cancelWriting();
            throw Tebik::SpkWriteError("Could not write " + Tebik::toStdPath(file).toStdString() + ".");
        }
        // The file gets its new content only here. If a later group fails, the files already
        // committed remain.
        if (!target.commit())
            throw Tebik::SpkWriteError("Could not write " + Tebik::toStdPath(file).toStdString() + ".");
    }
}
