/*
 * Each scheduleSave pushes a single-shot timer back, and its timeout reads the plot's left scale
 * at that moment, so the settings receive the range as it stands after the last edit.
 */
#include "zuv/designer/plots/storedaxisrange.h"

#include "tebil/db/projectsettings.h"

#include <qwt_plot.h>
#include <qwt_scale_div.h>

StoredAxisRange::StoredAxisRange(Tebil::ProjectSettings *settings, const QString &loColumn, const QString &hiColumn,
                                 QwtPlot *plot)
    : QObject(plot)
    , mSettings(settings)
    , mLoColumn(loColumn)
    , mHiColumn(hiColumn)
    , mPlot(plot)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(saveDelayMs);
    connect(&mTimer, &QTimer::timeout, this, &StoredAxisRange::save);
}

void StoredAxisRange::scheduleSave()
{
    mTimer.start();
}

QPair<double, double> StoredAxisRange::restore()
{
    // A timeout after this call would write the range the plot shows over the stored one that is
    // being read here.
    mTimer.stop();
    if (!mSettings)
        return {0.0, 0.0};
    const double hi = mSettings->value(mHiColumn).toDouble();
    const double lo = mSettings->value(mLoColumn).toDouble();
    return {lo, hi};
}

void StoredAxisRange::save()
{
    if (!mSettings)
        return;
    const QwtScaleDiv &div = mPlot->axisScaleDiv(QwtPlot::yLeft);
    mSettings->setValue(mLoColumn, div.lowerBound());
    mSettings->setValue(mHiColumn, div.upperBound());
}
