#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLabel;

namespace Tebil {
class DeviceObject;
class RoutingModel;
class RoutingObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Where each input of one device (an amplifier or a loudspeaker system) gets
 * its signal: a row per routed input port with the input's name, the source
 * device and its output. A row only moves its existing route to another
 * source. For loudspeaker systems a button on each row continues that row's
 * routing over the inputs below it.
 */
class DeviceInputRoutingEditor : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceInputRoutingEditor(QWidget *parent = nullptr);
    ~DeviceInputRoutingEditor() override;

    void setScenario(Tebil::ScenarioDbManager *manager);
    //! Shows another device; null leaves the editor empty.
    void setDevice(QObject *device);
    QObject *device() const;

    //! Rebuilds every row from the device's input ports and their routes.
    void resetInputLines();
    //! Continues the source of the row over the rows below it.
    void propagateRouting(int row);

    int lineCount() const { return int(mLines.size()); }
    // The widgets of a row, null for a row that does not exist (or has no button).
    QLabel *inputLabel(int row) const;
    QComboBox *sourceDeviceBox(int row) const;
    QComboBox *sourcePortBox(int row) const;
    QAbstractButton *propagateButton(int row) const;

private:
    class InputLine;

    void clearLines();
    void appendLine(Tebil::RoutingObject *route, bool withButton);
    void showNote(const QString &text);

    QPointer<Tebil::ScenarioDbManager> mManager;
    QPointer<Tebil::RoutingModel> mRouting;
    QList<QMetaObject::Connection> mScenarioConnections;
    QPointer<Tebil::DeviceObject> mDevice;
    QList<QMetaObject::Connection> mDeviceConnections;
    QGridLayout *mGrid;
    //! Below the rows: why a continuation left some of them as they were.
    QLabel *mNote;
    //! The next free grid row.
    int mNextRow = 0;
    std::vector<std::unique_ptr<InputLine>> mLines;
};

} // namespace Zuv::Dad
