#pragma once

#include "zuv/zlinecon/wizard/channelroutingpage.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Tebik {
class ColourButton;
class DPreset;
class UiPresetConnector;
class XoverPresetInfoProvider;
} // namespace Tebik

namespace ZlineCon {

class InputMixWidget;
class OutputConfigurationWidget;

/*!
 * The add-channel wizard's second page: the new channel's name and colour,
 * the speaker preset it plays, its outputs and its input mix. Name and colour
 * go into the working preset as they are edited; outputs and input mix only
 * when the wizard finishes.
 */
class WizardPageRouting : public ChannelRoutingPage
{
    Q_OBJECT

public:
    //! The wizard owns \a work and \a provider; \a networkInputs goes to the input mix unchanged.
    WizardPageRouting(Tebik::DPreset *work, const Tebik::TIAddr &channel, const Tebik::XoverPresetInfoProvider *provider,
                      bool setDefaults, bool networkInputs, QWidget *parent = nullptr);
    ~WizardPageRouting() override;

    void initializePage() override;
    void cleanupPage() override;
    bool isComplete() const override;
    Tebik::TIAddr acceptChannel() override;
    QString incompleteReason() const override;

    QLineEdit *nameEdit() const { return mNameEdit; }
    Tebik::ColourButton *colourButton() const { return mColourButton; }
    QLabel *presetNameLabel() const { return mPresetNameLabel; }
    QPushButton *changePresetButton() const { return mChangePresetButton; }
    OutputConfigurationWidget *outConfigWidget() const { return mOutConfigWidget; }
    InputMixWidget *inputMixWidget() const { return mInputMixWidget; }

private:
    void buildForm(bool networkInputs);
    void onConfigurationChanged();
    void onPresetValueChanged(const Tebik::TIAddr &addr);

    Tebik::DPreset *mWork;
    Tebik::TIAddr mChannel;
    const Tebik::XoverPresetInfoProvider *mProvider;
    bool mSetDefaults;
    bool mInitialised = false;

    QLineEdit *mNameEdit = nullptr;
    Tebik::ColourButton *mColourButton = nullptr;
    QLabel *mPresetNameLabel = nullptr;
    QPushButton *mChangePresetButton = nullptr;
    OutputConfigurationWidget *mOutConfigWidget = nullptr;
    InputMixWidget *mInputMixWidget = nullptr;
    //! The preset's child: gone already when the wizard drops its working preset before its pages.
    QPointer<Tebik::UiPresetConnector> mConnector;
};

} // namespace ZlineCon
