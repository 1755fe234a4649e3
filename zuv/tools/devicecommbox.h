#pragma once

#include "tebik/protocol/connectioninfo.h"
#include "tebik/protocol/devicecommand.h"

#include <QGroupBox>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace Tebik {
class BinaryConverter;
class DeviceCommunicator;
class V2DeviceCommandFactory;
} // namespace Tebik

namespace Zuv::Mui {
class DesignerPresetModel;
} // namespace Zuv::Mui

/*!
 * The developers' raw command console: sends single protocol-2 commands to
 * the device selected by its port and shows what the communicator reports.
 * It builds commands with a factory of its own and bypasses requests, sync
 * managers and retries on purpose, so that what goes out is exactly what the
 * button says.
 */
class DeviceCommBox : public QGroupBox
{
    Q_OBJECT

public:
    //! Without a preset model "Snd Pre" stays disabled; nothing is owned but the factory.
    DeviceCommBox(Tebik::DeviceCommunicator *communicator, Zuv::Mui::DesignerPresetModel *presetManager,
                  QAbstractItemModel *deviceModel, QWidget *parent = nullptr);
    ~DeviceCommBox() override;

    //! The transport address of the port selector's current row; null without one.
    Tebik::ConnectionInfo currentConnectionInfo() const;
    void updateButtons();

    QComboBox *portSelector;
    QCheckBox *nonResponseBox;
    QPlainTextEdit *debugTerminal;
    QSpinBox *presetIdxBox;
    QPushButton *sendPresetButton;
    QPushButton *recallPresetButton;
    QPushButton *devDataButton;
    QPushButton *resetFlashButton;
    QPushButton *presetListButton;
    QPushButton *rebootButton;
    QPushButton *connPulseButton;
    QSpinBox *componentNoBox;

private:
    void buildForm();
    void connectCommunicator();
    void appendLine(const QString &text);
    void send(const QString &line, const std::function<Tebik::DeviceCommand()> &build);
    void sendPreset();

    Zuv::Mui::DesignerPresetModel *mPresetManager;
    Tebik::BinaryConverter *mBinaryConverter = nullptr;
    Tebik::DeviceCommunicator *mCommunicator;
    std::unique_ptr<Tebik::V2DeviceCommandFactory> mFactory;
};
