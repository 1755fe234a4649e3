#pragma once

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebik/preset/tree/treeitemhelpers.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace Tebik {
class CautiousComboBox;
class DPreset;
class DynamicEqTableModel;
class FixedRelativeColumnSizeTableView;
} // namespace Tebik

namespace Tebil {
class ScenarioDbManager;
}

namespace Zuv {
namespace Dad {

class ModelCurvePlot;
class WidgetModelConnector;

/*!
 * The page "Model Curve" of the automatic-EQ dialog: edits the target curve
 * (cut-off filters, slope, user bands), the smoothing and largest boost, and
 * the listener object of one automatic EQ beside its live source, target and
 * model curves; loads and saves the parameters as files. Every edit goes
 * straight into the object.
 */
class ModelCurveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ModelCurveWidget(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~ModelCurveWidget() override;

    void setObject(Tebil::AutoEqObject *object);
    Tebil::AutoEqObject *object() const { return mObject.data(); }
    //! Fills the EQ table without writing the bands back.
    void loadEqTable(const QList<Tebik::EqBand> &bands);

    ModelCurvePlot *plot() const { return mPlot; }
    Tebik::DPreset *scratchPreset() const { return mScratchPreset; }
    Tebik::DynamicEqTableModel *eqTableModel() const { return mEqModel; }

Q_SIGNALS:
    void continueRequested();

private:
    void buildForm();
    void onObjectChanged(const QString &column);
    void storeEqTable();
    void updateAddEqButton();
    void updateLowCutOffOrders();
    void updateHighCutOffOrders();
    void updateFileButtons();
    void loadParameters();
    void saveParameters();

    ModelCurvePlot *mPlot = nullptr;
    QDoubleSpinBox *mHpFreqBox = nullptr;
    Tebik::CautiousComboBox *mHpCharBox = nullptr;
    Tebik::CautiousComboBox *mHpOrderBox = nullptr;
    QDoubleSpinBox *mSlopeBox = nullptr;
    QDoubleSpinBox *mLpFreqBox = nullptr;
    Tebik::CautiousComboBox *mLpCharBox = nullptr;
    Tebik::CautiousComboBox *mLpOrderBox = nullptr;
    Tebik::FixedRelativeColumnSizeTableView *mEqTable = nullptr;
    QPushButton *mAddEqButton = nullptr;
    Tebik::CautiousComboBox *mListenerSelector = nullptr;
    QSpinBox *mSmoothingBox = nullptr;
    QDoubleSpinBox *mMaxBoostBox = nullptr;
    QPushButton *mSaveButton = nullptr;
    QPushButton *mLoadButton = nullptr;
    QPushButton *mContinueButton = nullptr;

    QList<double> mColumnWidths{0.09, 0.3, 0.22, 0.15, 0.15, 0.09};
    WidgetModelConnector *mConnector = nullptr;
    QPointer<Tebil::AutoEqObject> mObject;
    QMetaObject::Connection mObjectConnection;
    Tebik::DPreset *mScratchPreset = nullptr;
    Tebik::DynamicEqTableModel *mEqModel = nullptr;
    bool mLoading = false;
};

} // namespace Dad
} // namespace Zuv
