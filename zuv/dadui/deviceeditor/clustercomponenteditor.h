#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace Tebik {
class ActionPushButton;
class CautiousDoubleSpinBox;
class CautiousSpinBox;
} // namespace Tebik

namespace Tebil {
class ParameterDescription;
} // namespace Tebil

namespace Zuv::Dad {

class DeviceActionManager;
class RiggingSubEditor;
class WidgetModelConnector;

/*!
 * How a riggable device is composed: its component count with the splay
 * buttons, the tilt of the first component, the total weight, the current
 * setup's parameters and one row per component (type, filter setting,
 * gain). Every field is bound to a column of the device or of one of its
 * components; the editor writes nothing itself.
 */
class ClusterComponentEditor : public DeviceEditorPane
{
    Q_OBJECT

public:
    explicit ClusterComponentEditor(QWidget *parent = nullptr);
    ~ClusterComponentEditor() override;

    void setDeviceActionManager(DeviceActionManager *manager) { mActionManager = manager; }
    //! A loudspeaker system or speaker group, or null; rebuilds also for the object already shown.
    void setObject(Tebil::DeviceObject *object) override;

    // For the owners' tests.
    int rowCount() const { return int(mRows.size()); }
    QLineEdit *typeField(int row) const;
    QComboBox *filterSettingBox(int row) const;
    QDoubleSpinBox *gainBox(int row) const;
    const QStringList &parameterKeys() const { return mParameterKeys; }
    QWidget *parameterEditor(const QString &key) const;

private:
    struct ComponentRow;

    void refresh();
    void rebuildComponentRows();
    void rebuildSetupParameters();
    void onObjectColumnChanged(const QString &column);
    void updateComponentCountEnabled();
    QWidget *createParameterEditor(const QString &key, const Tebil::ParameterDescription &parameter);
    Tebil::RiggableDeviceObject *riggable() const;

    Tebik::CautiousDoubleSpinBox *mWeightBox;
    Tebik::CautiousDoubleSpinBox *mTiltBox;
    QLabel *mTiltLabel;
    QLabel *mCountLabel;
    Tebik::CautiousSpinBox *mCountBox;
    Tebik::ActionPushButton *mAutoSplayButton;
    Tebik::ActionPushButton *mResetSplayButton;
    QGridLayout *mGrid;
    QStringList mParameterKeys;
    QList<QWidget *> mParameterWidgets;
    QVBoxLayout *mRowsLayout;
    std::vector<std::unique_ptr<ComponentRow>> mRows;
    RiggingSubEditor *mRiggingEditor;
    QLabel *mBaseSetupLabel;
    QPointer<QObject> mObject;
    WidgetModelConnector *mConnector;
    DeviceActionManager *mActionManager = nullptr;
};

} // namespace Zuv::Dad
