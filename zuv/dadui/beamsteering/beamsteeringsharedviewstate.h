#pragma once

#include <QList>
#include <QObject>

#include <qwt_interval.h>

namespace Zuv {
namespace Dad {

/*!
 * The band and colour scale that every result view of one beam-steering
 * dialog shows: a view that changes them changes them for all.
 */
class BeamsteeringSharedViewState : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultBandType = 5;
    static constexpr int DefaultBandIndex = 77;

    explicit BeamsteeringSharedViewState(QObject *parent = nullptr);

    int bandType() const { return mBandType; }
    int bandIndex() const { return mBandIndex; }
    const QwtInterval &splLimits() const { return mSplLimits; }
    //! The analysis-grid frequencies of the selected band, Hz.
    QList<double> bandFrequencies() const;

    void setBandIndex(int index);
    //! Keeps the frequency: the new band is the last one whose centre does not exceed the old centre.
    void setBandType(int type);
    //! Values that differ by no more than a 10^-12 fraction count as unchanged.
    void setSplLimits(double lo, double hi);

Q_SIGNALS:
    void bandSelectionChanged();
    void splLimitsChanged(double loLimit, double hiLimit);

private:
    int mBandType = DefaultBandType;
    int mBandIndex = DefaultBandIndex;
    QwtInterval mSplLimits{-30.0, 0.0};
};

//! The drawing code of an area role: sound 1, silence 2, anything else (ignored) 3.
int areaRolePlotCode(int role);

} // namespace Dad
} // namespace Zuv
