#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Tebik {
class ActionPushButton;
class CautiousDoubleSpinBox;
class CautiousSpinBox;
} // namespace Tebik

namespace Tebil {
class RiggableDeviceObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class RiggingActionSource;
class RiggingSubEditor;
class WidgetModelConnector;

/*!
 * The "Rigging" section of the speaker editors: the component count, the
 * weight and delta the object computes, the pinpoint (shown from 1, stored
 * from 0) with its manual choice, the splay actions, and the component rows
 * below. Serves loudspeaker systems and speaker groups alike.
 */
class RiggableSpeakerEditor : public QWidget
{
    Q_OBJECT

public:
    explicit RiggableSpeakerEditor(QWidget *parent = nullptr);
    ~RiggableSpeakerEditor() override;

    //! Not owned; set before an object is shown.
    void setDeviceActionManager(RiggingActionSource *manager) { mActions = manager; }
    //! Refreshes every field, also for the object already shown.
    void setObject(Tebil::RiggableDeviceObject *object);
    Tebil::RiggableDeviceObject *object() const { return mObject; }
    void refreshComponentRows();

    Tebik::CautiousSpinBox *componentCountBox() const { return mCount; }
    Tebik::CautiousDoubleSpinBox *weightBox() const { return mWeight; }
    Tebik::CautiousDoubleSpinBox *deltaBox() const { return mDelta; }
    Tebik::CautiousSpinBox *pinpointBox() const { return mPinpoint; }
    QPushButton *manualSelectButton() const { return mManual; }
    Tebik::ActionPushButton *autoSplayButton() const { return mAutoSplay; }
    Tebik::ActionPushButton *resetSplayButton() const { return mResetSplay; }
    RiggingSubEditor *subEditor() const { return mSubEditor; }
    //! Shown and hidden together: pinpoint, "Manual Select", delta and their labels.
    const QList<QWidget *> &pinpointGroup() const { return mPinpointGroup; }

private:
    void refresh();
    void onObjectChanged(const QString &column);
    void applyManualPinpoint();
    void updatePinpointGroup();
    void updateCountEnabled();

    QPointer<Tebil::RiggableDeviceObject> mObject;
    QList<QMetaObject::Connection> mObjectConnections;
    RiggingActionSource *mActions = nullptr;
    WidgetModelConnector *mConnector;
    Tebik::CautiousSpinBox *mCount;
    Tebik::CautiousDoubleSpinBox *mWeight;
    Tebik::CautiousDoubleSpinBox *mDelta;
    Tebik::CautiousSpinBox *mPinpoint;
    QPushButton *mManual;
    Tebik::ActionPushButton *mAutoSplay;
    Tebik::ActionPushButton *mResetSplay;
    RiggingSubEditor *mSubEditor;
    QList<QWidget *> mPinpointGroup;
};

} // namespace Dad
} // namespace Zuv
