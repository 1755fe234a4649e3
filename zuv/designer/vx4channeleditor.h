#pragma once

#include <QWidget>

#include <memory>

namespace Tebik {
class DPreset;
class UiPresetConnector;
} // namespace Tebik

namespace Ui {
class Vx4ChannelEditor;
}

/*!
 * Chooses, in a VX4 developer preset, the output that feeds each of the four
 * VX4 channels (/device/output-map[0] to [3]); "Default" leaves a channel to
 * the device. The choices follow the preset's outputs.
 */
class Vx4ChannelEditor : public QWidget
{
    Q_OBJECT

public:
    explicit Vx4ChannelEditor(Tebik::DPreset *preset, QWidget *parent = nullptr);
    ~Vx4ChannelEditor() override;

private:
    void updateChoices();

    std::unique_ptr<Ui::Vx4ChannelEditor> mUi;
    Tebik::UiPresetConnector *mConnector;
    Tebik::DPreset *mPreset;
};
