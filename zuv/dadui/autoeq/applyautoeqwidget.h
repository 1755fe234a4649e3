#pragma once

#include "zuv/dad/autoeq/autoeqapplysteps.h"
#include "zuv/dad/autoeq/dspchanneloverviewmodel.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebik/dsp/design/biquadfit.h"

#include <QColor>
#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <map>
#include <memory>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QwtPlotCurve;

namespace Tebik {
class DPreset;
class DeviceConfigRepo;
class DynamicEqTableModel;
class EmptyRoomHint;
class ExtendedBusyAnimation;
class FirFilter;
class FixedRelativeColumnSizeTableView;
class SerialFilter;
class Filter;
} // namespace Tebik

namespace Tebil {
class DeviceMapper;
class DevicesModel;
class LoudspeakerSystemObject;
class ScenarioDbManager;
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class ApplyAutoEqPlot;

/*!
 * The page "Apply to DSPs" of the automatic-EQ dialog: turns the bound
 * automatic EQ's model curve into parametric bands (fitted on the thread
 * pool into a private scratch preset, still editable) or into one
 * minimum-phase FIR per tap count of the target channels, plots the result
 * against the target response, and writes it into the virtual matrix, the
 * channels' input FIRs or their parametric EQs when the dialog is accepted.
 */
class ApplyAutoEqWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor modelCurveColor READ modelCurveColor WRITE setModelCurveColor)
    Q_PROPERTY(QColor firCurveColor READ firCurveColor WRITE setFirCurveColor)
    Q_PROPERTY(QColor targetCurveColor READ targetCurveColor WRITE setTargetCurveColor)
    Q_PROPERTY(QColor resultCurveColor READ resultCurveColor WRITE setResultCurveColor)

public:
    //! The target kinds, in the order of "applyToSelector".
    enum TargetKind { VirtualMatrix = 0, InputFirs = 1, ConnectedDsps = 2, SelectedChannels = 3 };

    /*!
     * The channels that feed the loudspeaker systems of one automatic EQ,
     * over the channel list, and the systems the current target kind cannot
     * serve. With requiresFir only channels that carry an input FIR count.
     */
    class ChannelAssociatedModel : public QSortFilterProxyModel
    {
    public:
        ChannelAssociatedModel(const Tebik::DeviceConfigRepo *repository, DspChannelOverviewModel *source,
                               Tebil::AutoEqObject *object);

        void rebuild();
        bool requiresFir = true;

        const QList<DspChannelEntry> &channels() const { return mChannels; }
        const QSet<Tebil::LoudspeakerSystemObject *> &unsupportedSystems() const { return mUnsupported; }

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

    private:
        bool addChannel(const DspChannelEntry &entry);
        void onObjectChanged(const QString &column);

        const Tebik::DeviceConfigRepo *mRepository;
        DspChannelOverviewModel *mSource;
        QPointer<Tebil::AutoEqObject> mObject;
        QSet<Tebil::LoudspeakerSystemObject *> mUnsupported;
        QList<DspChannelEntry> mChannels;
    };

    //! The channel list without output channels.
    class ChannelFilterModel : public QSortFilterProxyModel
    {
    public:
        ChannelFilterModel(DspChannelOverviewModel *source, QObject *parent);

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    };

    ApplyAutoEqWidget(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connected,
                      QWidget *parent = nullptr);
    //! Lists the channels of these devices with the sync states of this mapper (which may be null).
    ApplyAutoEqWidget(Tebil::ScenarioDbManager *manager, Tebil::DevicesModel *devices, Tebil::DeviceMapper *mapper,
                      QWidget *parent = nullptr);
    ~ApplyAutoEqWidget() override;

    void setAutoEqObject(Tebil::AutoEqObject *object);
    Tebil::AutoEqObject *autoEqObject() const { return mObject.data(); }
    //! Writes the current EQ into the current target.
    void apply();
    //! Why apply() would write nothing (no EQ yet, no channel to take it); empty when it writes.
    QString nothingToApply() const;

    int targetKind() const;
    //! Index of column 0 of every target channel (role 256 the device, 257 the channel).
    QModelIndexList targetChannels() const;
    //! The EQ of the current kind, or null; an IIR chain is rebuilt on every call.
    const Tebik::Filter *currentEqFilter();
    //! What "Recompute" hands to the fit for the current options and curves.
    Tebik::BiquadFitRequest fitRequest() const;

    Tebik::DPreset *scratchPreset() const { return mScratchPreset; }
    Tebik::DynamicEqTableModel *eqTableModel() const { return mEqModel; }
    DspChannelOverviewModel *channelList() const { return mChannelList; }
    ChannelFilterModel *inputChannelFilter() const { return mInputFilter; }
    ChannelAssociatedModel *associatedChannels() const { return mAssociated.get(); }
    const FirsByTapCount &firFilters() const { return mFirFilters; }
    bool isIirComputing() const { return mIirComputing; }
    bool isModelCurveComputing() const { return mModelCurveComputing; }
    ApplyAutoEqPlot *plot() const { return mPlot; }
    Tebik::ExtendedBusyAnimation *busyOverlay() const { return mBusy; }
    QwtPlotCurve *targetCurve() const { return mTargetCurve; }
    QwtPlotCurve *modelCurve() const { return mModelCurve; }
    QwtPlotCurve *firCurve() const { return mFirCurve; }
    QwtPlotCurve *resultCurve() const { return mResultCurve; }

    QColor modelCurveColor() const { return mModelCurveColor; }
    QColor firCurveColor() const { return mFirCurveColor; }
    QColor targetCurveColor() const { return mTargetCurveColor; }
    QColor resultCurveColor() const { return mResultCurveColor; }
    void setModelCurveColor(const QColor &colour);
    void setFirCurveColor(const QColor &colour);
    void setTargetCurveColor(const QColor &colour);
    void setResultCurveColor(const QColor &colour);

Q_SIGNALS:
    void acceptRequested();
    void rejectRequested();
    //! A fit ended without bands (it failed or was cancelled); the text says why.
    void fitFailed(const QString &message);

public Q_SLOTS:
    void recompute();
    void updateFirFilters();
    void updateResultCurve();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp(DspChannelOverviewModel *channels);
    void buildForm();
    void storeFittedBiquads(const Tebik::BiquadFitResult &biquads, int count);
    void endFit();
    void fitTableToBands();
    void updateNoBandsHint();
    void updateTargetCurve();
    void updateModelCurve();
    void onModelCurveComputationStarted();
    void updateBusyState();
    void updateOkButton();
    void updateMaximumEqCount();
    void updateChannelMessages();
    void selectAssociatedChannels();
    void updateApplyPages();
    void onApplyTargetChanged(int index);
    void onAutoEqObjectChanged(const QString &column);
    void writeChannelEqs();
    void writeInputFirs();
    //! The FIR designed for the tap count of the channel's device; null when none or no preset.
    const Tebik::FirFilter *designedFirFor(const QModelIndex &channel) const;
    void writeVirtualMatrix();

    // The form.
    ApplyAutoEqPlot *mPlot = nullptr;
    QGroupBox *mApplyGroup = nullptr;
    QComboBox *mApplyToSelector = nullptr;
    QStackedWidget *mApplyStack = nullptr;
    QListView *mAssociatedChannelsView = nullptr;
    QLabel *mAssociatedChannelsLabel = nullptr;
    QListView *mChannelOverview = nullptr;
    QLabel *mChannelSelectionLabel = nullptr;
    QStackedWidget *mIirFirStack = nullptr;
    QGroupBox *mIirGroup = nullptr;
    QSpinBox *mBiquadCountBox = nullptr;
    QComboBox *mWeightingBox = nullptr;
    QComboBox *mBiquadTypesBox = nullptr;
    QDoubleSpinBox *mNotBelowBox = nullptr;
    QPushButton *mRecomputeButton = nullptr;
    Tebik::FixedRelativeColumnSizeTableView *mEqTable = nullptr;
    Tebik::EmptyRoomHint *mNoBandsHint = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;

    Tebik::ExtendedBusyAnimation *mBusy = nullptr;
    Tebil::ScenarioDbManager *mManager;
    QPointer<Tebil::AutoEqObject> mObject;
    Tebik::DPreset *mScratchPreset = nullptr;
    Tebik::DynamicEqTableModel *mEqModel = nullptr;
    QwtPlotCurve *mTargetCurve = nullptr;
    QwtPlotCurve *mModelCurve = nullptr;
    QwtPlotCurve *mFirCurve = nullptr;
    QwtPlotCurve *mResultCurve = nullptr;
    DspChannelOverviewModel *mChannelList = nullptr;
    ChannelFilterModel *mInputFilter = nullptr;
    //! Deleted later when replaced or when the widget goes.
    std::unique_ptr<ChannelAssociatedModel, void (*)(ChannelAssociatedModel *)> mAssociated;
    FirsByTapCount mFirFilters;
    std::unique_ptr<Tebik::SerialFilter> mIirFilter;
    bool mIirComputing = false;
    bool mModelCurveComputing = false;
    QList<double> mEqColumnWidths{0.1, 0.32, 0.24, 0.17, 0.17};
    QList<QMetaObject::Connection> mObjectConnections;
    QColor mModelCurveColor = Qt::yellow;
    QColor mFirCurveColor = Qt::white;
    QColor mTargetCurveColor = Qt::green;
    QColor mResultCurveColor = Qt::blue;
};

} // namespace Dad
} // namespace Zuv
