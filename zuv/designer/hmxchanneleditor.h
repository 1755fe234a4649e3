#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QComboBox;

namespace Tebik {
class DPreset;
class UiPresetConnector;
} // namespace Tebik

namespace Ui {
class HmxChannelEditor;
}

/*!
 * Chooses, in an HMX developer preset, the physical output that feeds each of
 * the six hardware outputs and whether it is phase-inverted. A hardware output
 * the preset lacks hides its whole row.
 */
class HmxChannelEditor : public QWidget
{
    Q_OBJECT

public:
    explicit HmxChannelEditor(QWidget *parent = nullptr);
    ~HmxChannelEditor() override;

    //! Binds the rows to \a preset, replacing an earlier binding.
    void setPreset(Tebik::DPreset *preset);

private:
    void updateChoices();

    std::unique_ptr<Ui::HmxChannelEditor> mUi;
    //! Hardware output order.
    QList<QComboBox *> mBoxes;
    Tebik::UiPresetConnector *mConnector = nullptr;
    Tebik::DPreset *mPreset = nullptr;
};
