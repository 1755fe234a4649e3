#pragma once

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include <QDialog>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>

class QTabWidget;

namespace Tebil {
class DeviceMapper;
class DevicesModel;
class ScenarioDbManager;
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class ApplyAutoEqWidget;
class ModelCurveWidget;

/*!
 * Keeps one automatic EQ computing its curves: registered as a viewer while
 * it holds the object, unregistered when released, replaced or destroyed
 * (if the object still exists then).
 */
class AutoEqViewerHandle
{
public:
    AutoEqViewerHandle() = default;
    explicit AutoEqViewerHandle(Tebil::AutoEqObject *object);
    ~AutoEqViewerHandle();
    AutoEqViewerHandle(const AutoEqViewerHandle &) = delete;
    AutoEqViewerHandle &operator=(const AutoEqViewerHandle &) = delete;

    void reset(Tebil::AutoEqObject *object = nullptr);
    Tebil::AutoEqObject *object() const { return mObject.data(); }

private:
    QPointer<Tebil::AutoEqObject> mObject;
};

/*!
 * Works out and applies the automatic EQ of one object in two tabs, "Model
 * Curve" and "Apply to DSPs", and keeps the object's curves computing while
 * it shows it. A change of the routing or of the device list, or the
 * object's removal, closes it without applying.
 */
class AutoEqDialog : public QDialog
{
    Q_OBJECT

public:
    AutoEqDialog(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connected,
                 QWidget *parent = nullptr);
    //! Lists the apply page's channels from these devices, with this mapper's sync states (or none).
    AutoEqDialog(Tebil::ScenarioDbManager *manager, Tebil::DevicesModel *devices, Tebil::DeviceMapper *mapper,
                 QWidget *parent = nullptr);
    ~AutoEqDialog() override;

    void showFor(Tebil::AutoEqObject *object);
    void setObject(Tebil::AutoEqObject *object);
    Tebil::AutoEqObject *object() const { return mObject.data(); }

    QTabWidget *tabs() const { return mTabs; }
    ModelCurveWidget *modelCurvePage() const { return mModelCurvePage; }
    ApplyAutoEqWidget *applyPage() const { return mApplyPage; }

public Q_SLOTS:
    void accept() override;
    void reject() override;
    void showApplyPage();

protected:
    bool event(QEvent *event) override;

private:
    void setUp(Tebil::ScenarioDbManager *manager);
    //! Closes an open dialog without applying and says in the main window's status bar why it closed.
    void closeForChange(const QString &why);
    //! The window's minimum: what its pages need, at least 800x480.
    void keepMinimum();

    QTabWidget *mTabs = nullptr;
    ModelCurveWidget *mModelCurvePage = nullptr;
    ApplyAutoEqWidget *mApplyPage = nullptr;
    QPointer<Tebil::AutoEqObject> mObject;
    AutoEqViewerHandle mViewer;
    QMetaObject::Connection mDestroyedConnection;
    QSize mMinimum;
};

} // namespace Dad
} // namespace Zuv
