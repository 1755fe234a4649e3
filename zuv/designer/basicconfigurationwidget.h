#pragma once

#include "zuv/designer/abstractconfigurationwidget.h"

#include <QList>

class EqEditor;
class GlobalIdEditor;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tebik {
class CautiousComboBox;
class DelayEditor;
class UiPresetConnector;
} // namespace Tebik

namespace Tebil {
class DefaultFlatMeasurementListModel;
class DeviceStringValidator;
class SystemIdValidator;
} // namespace Tebil

/*!
 * The "Speakers" tab: the loudspeaker the working preset is made for (its
 * brand, product line, component and preset identifiers and names, nominal
 * band and latency) and, per output, the measurement it is designed
 * against, its pre-FIR delay, channel category and channel EQ. Editing a
 * channel EQ marks that output's generated FIR for recomputation.
 */
class BasicConfigurationWidget : public AbstractConfigurationWidget
{
    Q_OBJECT

public:
    explicit BasicConfigurationWidget(PresetManager *presetManager, QWidget *parent = nullptr);
    ~BasicConfigurationWidget() override;

    QString title() const override;

    //! "Unrestricted", then the brands of the project's brand source by name.
    void fillBrandList();
    void updateComponentIdFull();
    //! The measurement combo box of the output follows its "measurement-id".
    void selectMeasurement(int output);
    void selectAllMeasurements();
    void updateSamplingRateChoice();
    void applySampleRate();
    void applyDelayStepMode();
    void updateChannelEqTitles();

    //! The brand part of a product line identifier: before its last ".", or all of it.
    static QString brandPart(const QString &productLineId);
    //! The rest of a product line identifier: after its last ".", or all of it.
    static QString restPart(const QString &productLineId);

    QComboBox *brandBox() const { return mBrandBox; }
    GlobalIdEditor *productLineIdEditor() const { return mProductLineIdEditor; }
    QLineEdit *componentIdFullEdit() const { return mComponentIdFull; }
    QPushButton *autoPreDelayButton() const { return mAutoPreDelayButton; }
    QLabel *samplingRateLabel() const { return mSamplingRateLabel; }
    QComboBox *samplingRateBox() const { return mSamplingRateBox; }
    Tebik::DelayEditor *latencyEditor() const { return mLatencyEditor; }
    QGroupBox *presetMetadataGroup() const { return mMetadataGroup; }
    Tebil::SystemIdValidator *productLineIdValidator() const { return mProductLineIdValidator; }
    const QList<Tebik::CautiousComboBox *> &measurementBoxes() const { return mMeasurementBoxes; }
    const QList<QPushButton *> &newButtons() const { return mNewButtons; }
    const QList<QPushButton *> &cleanUpButtons() const { return mCleanUpButtons; }
    const QList<QGroupBox *> &channelEqGroups() const { return mChannelEqGroups; }
    const QList<EqEditor *> &eqEditors() const { return mEqEditors; }
    const QList<Tebik::DelayEditor *> &preFirDelayEditors() const { return mPreFirDelayEditors; }

    //! The actions behind the buttons of an output page.
    void importMeasurement(int output);
    void cleanUpMeasurements();
    void chooseMeasurement(int output, int row);

protected:
    QWidget *createHeaderWidget() override;
    void buildOutputPage(QWidget *page, int output) override;
    void updateOutputPage(int output) override;
    void afterRefresh() override;
    void afterInit() override;
    void recomputeFirRequested() override;
    int blockReason() const override;
    QString copyButtonText() const override;
    void copyTo(Tebik::DPreset *target) override;

private:
    void onValueChanged(const Tebik::TIAddr &addr);
    void onEqChanged(int output);
    //! The model row of a measurement id, -1 when the list lacks it.
    int measurementRow(int id) const;
    QStringList brandIds() const;

    Tebik::UiPresetConnector *mConnector;
    Tebil::DefaultFlatMeasurementListModel *mMeasurements;
    QPushButton *mAutoPreDelayButton;
    QLabel *mSamplingRateLabel;
    QComboBox *mSamplingRateBox;
    QLineEdit *mComponentIdFull;
    GlobalIdEditor *mProductLineIdEditor;
    Tebik::DelayEditor *mLatencyEditor;
    QList<Tebik::CautiousComboBox *> mMeasurementBoxes;
    QList<QPushButton *> mNewButtons;
    QList<QPushButton *> mCleanUpButtons;
    QList<QGroupBox *> mChannelEqGroups;
    QList<EqEditor *> mEqEditors;
    QList<Tebik::DelayEditor *> mPreFirDelayEditors;
    Tebil::SystemIdValidator *mProductLineIdValidator;
    Tebil::DeviceStringValidator *mDeviceStringValidator;
    QComboBox *mBrandBox;
    QGroupBox *mMetadataGroup = nullptr;
    bool mUpdating = false;
};
