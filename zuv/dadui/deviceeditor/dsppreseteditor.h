#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>

class QGridLayout;
class QPushButton;
class QToolBox;
class QToolButton;
class QVBoxLayout;

namespace Tebik {
class Delay192Editor;
class DelayEditor;
class DeviceConfigRepo;
class DPreset;
class UiPresetConnector;
} // namespace Tebik

namespace Tebil {
class DsdDddFacade;
class Scenario;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The channel strips of a scenario device's DSP preset: a tool box with one
 * page per shown channel (inputs, then active outputs), every widget bound to
 * its preset item. Rebuilt when the preset changes shape; titles, mute marks
 * and speaker-preset texts follow value changes; delays are shown as
 * distances at the scenario's air temperature.
 */
class DspPresetEditor : public DeviceEditorPane
{
    Q_OBJECT

public:
    struct ChannelMuteButtons
    {
        QToolButton *own = nullptr;
        QList<QToolButton *> outputs;
    };

    explicit DspPresetEditor(QWidget *parent = nullptr);
    ~DspPresetEditor() override;

    void init(Zuv::Sui::AbstractConWindowFactory *windowFactory, const Tebik::DeviceConfigRepo *repository,
              Tebil::DeviceMapper *mapper, std::shared_ptr<Tebil::DsdDddFacade> facade, Tebil::Scenario *scenario);
    void setDeviceObject(Tebil::DeviceObject *object);
    void setPreset(Tebik::DPreset *preset);
    Tebik::EqTableModel *currentEqModel() const;
    QString currentChannelName() const;

    // The device editor's view of it.
    void setObject(Tebil::DeviceObject *object) override { setDeviceObject(object); }
    Tebik::EqTableModel *currentEq() const override { return currentEqModel(); }
    QString currentChannelTitle() const override { return currentChannelName(); }
    void setLeastHeight(int height) override;

    /*!
     * Room for the current channel's page whole, at least the least height:
     * the page does not scroll in the tool box's box of its own, the device
     * editor's page around the editor scrolls instead.
     */
    QSize minimumSizeHint() const override;

    QToolBox *toolBox() const { return mToolBox; }
    const QHash<Tebik::TIAddr, ChannelMuteButtons> &muteButtons() const { return mMuteButtons; }
    const QHash<Tebik::TIAddr, QPushButton *> &speakerPresetButtons() const { return mSpeakerPresetButtons; }
    const QList<QPointer<Tebik::DelayEditor>> &delayEditors() const { return mDelayEditors; }
    const QList<QPointer<Tebik::Delay192Editor>> &delay192Editors() const { return mDelay192Editors; }

    void deleteChannel(const Tebik::TIAddr &channel);
    void openSpeakerPresetWizard(const Tebik::TIAddr &channel);

private:
    void rebuild();
    void onPresetValueChanged(const Tebik::TIAddr &address);
    bool vendorFourNumbering() const;
    QString titleOf(const Tebik::TIAddr &channel, bool numbered) const;
    void updateChannelTitles();
    void updatePageIcons();
    void updateTemperature();
    void updateMuteStates();
    void updateSpeakerPresetTexts();

    // The page builder (dsppresetchannelpage.cpp).
    QWidget *createChannelPage(const Tebik::TIAddr &channel);
    int addSpeakerPresetRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addNameRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addGainRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addDelayRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addDelay192Row(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addFirRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addMuteRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addOutputMuteRows(const Tebik::TIAddr &channel, QGridLayout *grid, int row);
    int addBypassEqRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row, QWidget *eqView);
    QWidget *createEqBlock(const Tebik::TIAddr &channel, QWidget **view);
    QToolButton *makeMuteButton();
    bool hasOutputRouting() const;

    QVBoxLayout *mLayout;
    QToolBox *mToolBox;
    int mLeastHeight = 0;
    const Tebik::DeviceConfigRepo *mRepository = nullptr;
    Tebil::Scenario *mScenario = nullptr;
    Tebil::DeviceMapper *mMapper = nullptr;
    std::shared_ptr<Tebil::DsdDddFacade> mFacade;
    Zuv::Sui::AbstractConWindowFactory *mWindowFactory = nullptr;
    QPointer<Tebil::DeviceObject> mDevice;
    QPointer<Tebik::DPreset> mPreset;
    std::unique_ptr<Tebik::UiPresetConnector> mConnector;
    QList<QPointer<Tebik::EqTableModel>> mEqModels;
    QList<QPointer<Tebik::DelayEditor>> mDelayEditors;
    QList<QPointer<Tebik::Delay192Editor>> mDelay192Editors;
    QHash<Tebik::TIAddr, ChannelMuteButtons> mMuteButtons;
    QHash<Tebik::TIAddr, QPushButton *> mSpeakerPresetButtons;
    const double mDisabledOpacity = 0.6;
    const QList<double> mFixedEqWidths{0.1, 0.32, 0.24, 0.17, 0.17};
    const QList<double> mDynamicEqWidths{0.09, 0.3, 0.22, 0.15, 0.15, 0.09};
};

} // namespace Zuv::Dad
