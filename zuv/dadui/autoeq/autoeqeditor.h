#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace Tebik {
class CautiousComboBox;
class EmptyRoomHint;
class EqGui;
class EqTableModel;
class TargetResponse;
} // namespace Tebik

namespace Tebil {
class AbstractPersistentObject;
class AutoEqObject;
class AutoEqsModel;
class DeviceObject;
class ScenarioDbManager;
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv::Dad {

class AutoEqDialog;
class AutoEqWarningListModel;
class ObjectEditorHeader;
class VirtualMatrixChannelEditor;
class WidgetModelConnector;

/*!
 * The "Subsystem" tab: one automatic EQ at a time with the loudspeaker
 * systems that use it, its virtual-matrix output channel, the listener object
 * it equalises and its warnings. "Auto EQ..." opens the automatic-EQ dialog,
 * which the editor owns.
 */
class AutoEqEditor : public QWidget
{
    Q_OBJECT

public:
    /*!
     * The scenario's devices that use one automatic EQ, as they were when
     * the filter last ran, so that a membership changing in a transition
     * shows only once the editor asks again.
     */
    class FilterSpeakersProxyModel : public QSortFilterProxyModel
    {
    public:
        explicit FilterSpeakersProxyModel(QObject *parent = nullptr);
        void setObject(Tebil::AutoEqObject *object);
        Tebil::AutoEqObject *object() const { return mObject.data(); }
        //! Reads the object's systems again and re-runs the filter.
        void refilter();

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

    private:
        QPointer<Tebil::AutoEqObject> mObject;
        QSet<int> mSystemIds;
    };

    //! spectrum is the window's EQ plot on which the bands of the shown channel are highlighted; may be null.
    AutoEqEditor(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connectedDevices,
                 Tebik::EqGui *spectrum, QWidget *parent = nullptr);
    ~AutoEqEditor() override;

    //! Shows object through the header's selector; objects of other models are ignored.
    void selectObject(Tebil::AbstractPersistentObject *object);
    Tebil::AutoEqObject *currentObject() const { return mObject.data(); }
    //! The target of the shown object on the standard grid; null without one or with unusable parameters.
    std::unique_ptr<Tebik::TargetResponse> targetResponse() const;
    //! The EQ bands of the shown virtual-matrix channel; null without an object.
    Tebik::EqTableModel *currentEqModel() const;
    //! "Virtual Matrix: <name>"; empty without an object.
    QString eqCurveTitle() const;

    ObjectEditorHeader *header() const { return mHeader; }
    QAction *newSubsystemAction() const { return mNewAction; }
    AutoEqDialog *dialog() const { return mDialog; }
    FilterSpeakersProxyModel *speakerFilter() const { return mSpeakerFilter; }
    AutoEqWarningListModel *warningModel() const { return mWarningModel; }
    QListView *associatedSpeakersList() const { return mSpeakersList; }
    VirtualMatrixChannelEditor *vmChannelEditor() const { return mVmChannelEditor; }
    QStackedWidget *sourceCurveStack() const { return mSourceStack; }
    Tebik::CautiousComboBox *listenerObjectSelector() const { return mListenerSelector; }
    QLabel *createAudienceLabel() const { return mCreateAudienceLabel; }
    QPushButton *applyAsIirButton() const { return mApplyButton; }
    QListView *warningList() const { return mWarningList; }
    QScrollArea *scrollArea() const { return mScrollArea; }

public Q_SLOTS:
    void openAutoEqDialogFor(Tebil::AutoEqObject *object);

Q_SIGNALS:
    void showingObject(Tebil::AutoEqObject *obj);
    //! A column that shapes the target response of the shown object changed.
    void targetResponseChanged();
    void deviceDoubleClicked(Tebil::DeviceObject *obj);
    void createAudienceRequested();

private:
    void buildForm();
    void showObjectAt(int row);
    void onObjectChanged(const QString &column);
    void onTransitionFinished();
    void updateSpeakers();
    void updateNoSpeakersHint();
    void updateSourcePage();
    void updateUi();
    void onWarningsReset();
    void openAutoEqDialog();
    void removeCurrent();
    void onSpeakerDoubleClicked(const QModelIndex &index);
    void onPlotEqHovered(int eqId);

    Tebil::ScenarioDbManager *mManager;
    Tebil::AutoEqsModel *mAutoEqs;
    FilterSpeakersProxyModel *mSpeakerFilter;
    AutoEqWarningListModel *mWarningModel;
    Tebil::SystemConnectedDevicesModel *mConnectedDevices;
    QPointer<Tebil::AutoEqObject> mObject;
    QList<QMetaObject::Connection> mObjectConnections;
    AutoEqDialog *mDialog;
    WidgetModelConnector *mConnector;
    QAction *mNewAction = nullptr;
    bool mSpeakersPending = false;

    ObjectEditorHeader *mHeader = nullptr;
    QScrollArea *mScrollArea = nullptr;
    QWidget *mTargetCurveWidget = nullptr;
    QWidget *mSrcCurveWidget = nullptr;
    QLabel *mHeadingSrc = nullptr;
    QListView *mSpeakersList = nullptr;
    //! In the speaker list while the shown subsystem has none.
    QPointer<Tebik::EmptyRoomHint> mNoSpeakersHint;
    VirtualMatrixChannelEditor *mVmChannelEditor = nullptr;
    QStackedWidget *mSourceStack = nullptr;
    QWidget *mPageSelector = nullptr;
    QWidget *mPageButton = nullptr;
    Tebik::CautiousComboBox *mListenerSelector = nullptr;
    QLabel *mCreateAudienceLabel = nullptr;
    QPushButton *mApplyButton = nullptr;
    QListView *mWarningList = nullptr;
};

} // namespace Zuv::Dad
