#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include <QPointer>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace Tebik {
class CautiousDoubleSpinBox;
class PlaceholderComboBox;
} // namespace Tebik

namespace Tebil {
class SpeakerGroupObject;
} // namespace Tebil

namespace Zuv::Dad {

class ClusterComponentEditor;
class RiggableSpeakerEditor;
class SingleSpeakerEditor;
class SystemSetupListModel;
class WidgetModelConnector;

/*!
 * The hardware page of a speaker group: height, system type, setup and
 * rigging of all members at once (with a sync button wherever the members
 * differ), the rigging through the editor of the members' system category,
 * and for a group of two the stereo pair: mid point, distance, axis and
 * symmetric splay.
 */
class SpeakerGroupEditorSpeaker : public DeviceEditorPane
{
    Q_OBJECT

public:
    SpeakerGroupEditorSpeaker(DeviceActionManager *actions, Tebil::ScenarioDbManager *manager,
                              QWidget *parent = nullptr);
    ~SpeakerGroupEditorSpeaker() override;

    //! A speaker group or null; the group already shown changes nothing.
    void setGroup(Tebil::SpeakerGroupObject *group);
    void setObject(Tebil::DeviceObject *object) override;
    Tebil::SpeakerGroupObject *group() const;

    //! Makes the device editor host this page for speaker groups.
    static void registerInDeviceEditor();

    // For the owners' tests.
    QStackedWidget *zStack() const { return mZStack; }
    QDoubleSpinBox *zBox() const;
    QLineEdit *systemTypeDisplay() const { return mSystemType; }
    QLabel *setupLabel() const { return mSetupLabel; }
    Tebik::PlaceholderComboBox *setupBox() const { return mSetupBox; }
    QStackedWidget *riggingStack() const { return mRiggingStack; }
    Dad::RiggableSpeakerEditor *riggableSpeakerEditor() const { return mRiggableEditor; }
    Dad::ClusterComponentEditor *clusterEditor() const { return mClusterEditor; }
    Dad::SingleSpeakerEditor *singleSpeakerEditor() const { return mSingleEditor; }
    QStackedWidget *stereoStack() const { return mStereoStack; }
    QPushButton *syncStereoButton() const { return mSyncStereo; }
    QPushButton *syncZButton() const { return mSyncZ; }
    QPushButton *syncRiggingButton() const { return mSyncRigging; }
    QDoubleSpinBox *stereoBox(const QString &key) const;

private:
    void buildForm();
    void updateUi();
    void openSync(const QString &key);
    void positionAsStereoPair();

    QPointer<Tebil::SpeakerGroupObject> mGroup;
    SystemSetupListModel *mSetupModel;
    WidgetModelConnector *mConnector;
    QStackedWidget *mZStack = nullptr;
    Tebik::CautiousDoubleSpinBox *mZBox = nullptr;
    QPushButton *mSyncZ = nullptr;
    QLineEdit *mSystemType = nullptr;
    QLabel *mSetupLabel = nullptr;
    Tebik::PlaceholderComboBox *mSetupBox = nullptr;
    QStackedWidget *mRiggingStack = nullptr;
    QWidget *mSyncRiggingPage = nullptr;
    QPushButton *mSyncRigging = nullptr;
    Dad::RiggableSpeakerEditor *mRiggableEditor = nullptr;
    Dad::ClusterComponentEditor *mClusterEditor = nullptr;
    Dad::SingleSpeakerEditor *mSingleEditor = nullptr;
    QStackedWidget *mStereoStack = nullptr;
    QWidget *mSyncStereoPage = nullptr;
    QWidget *mStereoEditorPage = nullptr;
    QPushButton *mSyncStereo = nullptr;
    QDoubleSpinBox *mXMid = nullptr;
    QDoubleSpinBox *mYMid = nullptr;
    QDoubleSpinBox *mDistance = nullptr;
    QDoubleSpinBox *mPhi = nullptr;
    QDoubleSpinBox *mAlpha = nullptr;
};

} // namespace Zuv::Dad
