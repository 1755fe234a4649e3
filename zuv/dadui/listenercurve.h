#pragma once

#include "zuv/dad/abstractspectrumcurveupdater.h"

#include <QFutureWatcher>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QPointer>

namespace Tebik {
class CurvePlotCurve;
} // namespace Tebik

namespace Zuv {
namespace Dad {

class Spectrum;

/*!
 * Keeps the spectrum curve of one listener object (position, audience area
 * or averaging group) in the spectrum view up to date: a background job a
 * short moment after the last relevant change, drawn in the object's colour.
 */
class ListenerCurve : public AbstractSpectrumCurveUpdater
{
    Q_OBJECT

public:
    //! Takes over the curve, which is attached to the view.
    ListenerCurve(Tebik::CurvePlotCurve *curve, Tebil::ListenerObject *object, Spectrum *view);
    //! Waits for a running job to wind down, then deletes the curve.
    ~ListenerCurve() override;

    //! The last job's points; empty while none finished or after a cancel.
    QVector<QPointF> result() const override;
    void setHighlighted(bool highlighted) override;
    bool ownsCurve(const QwtPlotCurve *curve) const override;
    void clearCurve() override;
    void recalculate() override;
    void setCurveVisible(bool visible) override;

    Tebik::CurvePlotCurve *curve() const { return mCurve; }
    QFutureWatcher<QList<QPointF>> *watcher() const { return mWatcher; }
    //! The object's colour, width 3, square cap, bevel join.
    QPen basePen() const;

private:
    void onResultReady();
    void onMemberChanged(const QString &key);

    QPointer<Spectrum> mView;
    QPointer<Tebil::ListenerObject> mObject;
    Tebik::CurvePlotCurve *mCurve;
    QFutureWatcher<QList<QPointF>> *mWatcher;
};

} // namespace Dad
} // namespace Zuv
