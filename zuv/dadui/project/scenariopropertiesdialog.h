#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QToolButton;

namespace Tebik {
class FrequencyDoubleSpinBox;
}

namespace Tebil {
class Scenario;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The simulation conditions of the scenario as a whole: temperature,
 * humidity, air absorption, the limit of complex summation, the excitation
 * signal, the side-view resolution and the interpolation of the maps. Each
 * field is a column of the scenario row and is written the moment it
 * changes; there is nothing to confirm or undo. The dialog also imports
 * excitation spectra and removes those no longer used.
 */
class ScenarioPropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    ScenarioPropertiesDialog(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~ScenarioPropertiesDialog() override;

    QDoubleSpinBox *temperatureBox() const { return mTemperatureBox; }
    QDoubleSpinBox *humidityBox() const { return mHumidityBox; }
    QCheckBox *airAbsorptionBox() const { return mAirAbsorptionBox; }
    Tebik::FrequencyDoubleSpinBox *coherentBox() const { return mCoherentBox; }
    QComboBox *excitationSignalBox() const { return mExcitationSignalBox; }
    QComboBox *resolutionSideViewBox() const { return mResolutionSideViewBox; }
    QComboBox *interpolationBox() const { return mInterpolationBox; }
    QToolButton *excitationMenuButton() const { return mExcitationMenuButton; }
    QAction *importSpectrumAction() const { return mImportAction; }
    QAction *removeUnusedSpectraAction() const { return mRemoveUnusedAction; }

public Q_SLOTS:
    //! Loads every field from the scenario row.
    void updateWidgets();
    //! Lists the built-in and the stored excitation spectra anew.
    void refillExcitationSpectra();
    void importExcitationSpectrum();
    void removeUnusedSpectra();

private:
    void writeValue(const QString &column, const QVariant &value);
    void loadWidget(const QString &column);
    void updateRemoveUnusedAction();

    Tebil::ScenarioDbManager *mManager;
    Tebil::Scenario *mScenario;
    QDoubleSpinBox *mTemperatureBox;
    QDoubleSpinBox *mHumidityBox;
    QCheckBox *mAirAbsorptionBox;
    Tebik::FrequencyDoubleSpinBox *mCoherentBox;
    QComboBox *mExcitationSignalBox;
    QToolButton *mExcitationMenuButton;
    QComboBox *mResolutionSideViewBox;
    QComboBox *mInterpolationBox;
    QAction *mImportAction;
    QAction *mRemoveUnusedAction;
    QMap<QString, QWidget *> mWidgets;
    bool mUpdating = false;
    bool mWriting = false;
};

} // namespace Zuv::Dad
