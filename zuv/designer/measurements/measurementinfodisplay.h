#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QFrame>
#include <QString>

class QDoubleSpinBox;
class QLabel;

namespace Tebik {
class DPreset;
}
namespace Tebil {
class MeasurementListModel;
}

/*!
 * The key figures of one measurement (sample count, sampling rate, impulse
 * start and centre) with its voltage and microphone distance to edit, and an
 * icon that rates whether the measurement is fit for FIR design with the
 * working preset. Edits go straight to the measurement list; loading a
 * measurement writes nothing back.
 */
class MeasurementInfoDisplay : public QFrame
{
    Q_OBJECT

public:
    //! Neither the list nor the preset is owned; both must outlive the display.
    MeasurementInfoDisplay(Tebil::MeasurementListModel *list, Tebik::DPreset *preset, QWidget *parent = nullptr);
    ~MeasurementInfoDisplay() override;

    //! Shows the measurement of a row of the list; a negative row changes nothing.
    void setMeasurement(int row);

    int measurementId() const { return mId; }
    double distanceDelayMs() const { return mDistanceDelay; }
    //! The resource path of the icon shown.
    QString statusIconPath() const { return mStatusIconPath; }

private:
    void updateDisplay();
    void setStatus(const QString &iconPath, const QString &toolTip);

    QLabel *mStatusIcon;
    QLabel *mSamplingRateLabel;
    QLabel *mSamplesLabel;
    QLabel *mImpulseStartLabel;
    QLabel *mOffsetLabel;
    QDoubleSpinBox *mVoltageBox;
    QDoubleSpinBox *mMeasDistBox;
    Tebil::MeasurementListModel *mList;
    Tebik::DPreset *mPreset;
    double mDistanceDelay = 0;
    int mId = 0;
    Tebik::SamplingMetaData mSampling;
    double mImpulseCentre = 0;
    double mImpulseStart = 0;
    bool mUpdating = false;
    QString mStatusIconPath;
};
