#pragma once

#include "tebik/curves/fullcurveid.h"

#include <QDir>
#include <QMultiMap>
#include <QObject>
#include <QString>

#include <functional>

namespace Tebil {
class SignalFlowSim;
}

/*!
 * Saves every computed response curve of the working preset as SPK files in
 * a new directory: one file per kind of curve, with one channel per input or
 * routed output. It waits until the simulation has computed all of them.
 */
class CurveWriter : public QObject
{
    Q_OBJECT

public:
    explicit CurveWriter(Tebil::SignalFlowSim *simulation, QObject *parent = nullptr);

    /*!
     * Creates \a dirPath and writes the files once every curve is complete;
     * \a onFinished after the last file, \a onError with a message when
     * something fails. A second call while one waits replaces it.
     */
    void saveCurves(const QString &dirPath, std::function<void()> onFinished, std::function<void(QString)> onError);
    void tryWrite();

    //! The curve ids by group number 0 to 7.
    const QMultiMap<int, Tebil::FullCurveId> &groups() const { return mGroups; }
    bool isPending() const { return mPending; }
    //! 8193 bins up to 48 kHz, 16385 above.
    static int binCount(double sampleRate);

Q_SIGNALS:
    void savingCurves(QString dirName);
    void finishedSavingCurves();

private:
    void rebuildGroups();
    void requestStaleCurves();
    //! Throws Tebik::SpkWriteError.
    void writeAllGroups();

    Tebil::SignalFlowSim *mSimulation;
    QMultiMap<int, Tebil::FullCurveId> mGroups;
    bool mPending = false;
    QDir mDir;
    std::function<void()> mOnFinished;
    std::function<void(QString)> mOnError;
};
