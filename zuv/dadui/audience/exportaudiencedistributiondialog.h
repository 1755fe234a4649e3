#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVector3D>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
template <typename T>
class QFutureWatcher;

namespace Tebik {
class BusyAnimation;
}

namespace Tebil {
class AbstractPersistentObject;
class FilterModelListenerAreas;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Exports the simulated band levels over one audience area as a
 * tab-separated file: the area is sampled at the chosen density and every
 * point becomes a line with its coordinates and levels.
 */
class ExportAudienceDistributionDialog : public QDialog
{
    Q_OBJECT

public:
    //! Areas whose grid would exceed this many points are refused before anything is computed.
    static constexpr double MaxSamplePoints = 1000000.0;

    ExportAudienceDistributionDialog(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~ExportAudienceDistributionDialog() override;

    //! Selects the object's area (when given), resets to idle and opens window-modally.
    void openForArea(Tebil::AbstractPersistentObject *object);
    void accept() override;

    QComboBox *areaComboBox() const { return mAreaBox; }
    QComboBox *bandTypeBox() const { return mBandTypeBox; }
    QDoubleSpinBox *samplesPerMBox() const { return mSamplesBox; }
    bool isComputing() const;

private:
    struct Job
    {
        QList<QVector3D> points;
        QString path;
        QString areaName;
        double samplesPerMetre = 1.0;
        int bandType = 0;
    };
    void finishExport(const Job &job);
    void failComputation(bool cancelled, int results, int points);
    void setIdle();

    Tebil::ScenarioDbManager *mManager;
    QComboBox *mAreaBox;
    QComboBox *mBandTypeBox;
    QDoubleSpinBox *mSamplesBox;
    QDialogButtonBox *mButtonBox;
    Tebik::BusyAnimation *mBusy;
    Tebil::FilterModelListenerAreas *mAreas;
    QPointer<QFutureWatcher<QList<double>>> mWatcher;
};

} // namespace Zuv::Dad
