#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

class QwtPlot;

namespace Tebil {
class ProjectSettings;
}

/*!
 * Keeps the left axis range of a plot in two REAL columns of the project
 * settings. A burst of edits is written once, when the range has rested for
 * the save delay; a restore cancels a pending write and writes nothing.
 */
class StoredAxisRange : public QObject
{
    Q_OBJECT

public:
    static constexpr int saveDelayMs = 90;

    //! \a settings is not owned and may be null (nothing is stored then).
    StoredAxisRange(Tebil::ProjectSettings *settings, const QString &loColumn, const QString &hiColumn,
                    QwtPlot *plot);

    //! (Re)starts the save delay.
    void scheduleSave();
    //! Cancels a pending save and reads the stored (lo, hi); a missing value reads as 0.
    QPair<double, double> restore();
    bool isSavePending() const { return mTimer.isActive(); }

private:
    void save();

    Tebil::ProjectSettings *mSettings;
    QString mLoColumn;
    QString mHiColumn;
    QwtPlot *mPlot;
    QTimer mTimer;
};
