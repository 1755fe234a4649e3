// The input settings dialog offscreen over a provider the test scripts: the
// working copy, the sensitivity presets, saving into the live preset in one
// replacement, and the synchronising and failure paths.
#include "zuv/zlinecon/routing/inputsettingsdialog.h"

#include "archivefixture.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devices/presetprovider.h"
#include "tebil/zlinecon/inputmixmodel.h"
#include "zuv/zlinecon/routing/inputmixwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using Tebik::TIAddr;
using ZlineCon::GainSensitivityWidget;
using ZlineCon::InputSettingsDialog;

namespace {

QString settingsTag(const char *t)
{
    return QString::fromLatin1(t);
}

// Turns a slash-separated path such as "/device/analog-gain" into a tree address.
TIAddr at(const char *path)
{
    return TIAddr::fromString(QString::fromLatin1(path));
}

//! What the provider was asked; it outlives the dialog that owns the provider.
struct ProviderLog
{
    // The two counters run on over every dialog of a test. The two callbacks are those of the
    // latest reload, kept here so that a test can call them by hand, even after the dialog is
    // gone.
    int pushes = 0;
    int reloads = 0;
    bool destroyed = false;
    std::function<void()> onDone;
    std::function<void()> onFailure;
};

// Gives fixed answers and records requests. It borrows the preset and the log, and both must
// outlive it, since the destructor still writes to the log.
class ScriptedProvider : public Tebil::PresetProvider
{
public:
    ScriptedProvider(Tebik::DPreset *live, ProviderLog *log, int state, QList<int> choices)
        : mLive(live), mLog(log), mState(state), mChoices(std::move(choices))
    {
    }
    ~ScriptedProvider() override { mLog->destroyed = true; }
    Tebik::DPreset *preset() override { return mLive; }
    // Counts the request and sends nothing. What a save changed is therefore read from the live
    // preset itself.
    void pushPreset() override { ++mLog->pushes; }
    // The state stays as constructed, even after a test has called onDone; the end of a
    // synchronisation reaches the dialog through the callback alone.
    int syncState() override { return mState; }
    // Neither callback is called here. The dialog stays in its synchronising state until the test
    // calls one of them, which makes both outcomes repeatable without timing.
    void reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure) override
    {
        ++mLog->reloads;
        mLog->onDone = std::move(onSuccess);
        mLog->onFailure = std::move(onFailure);
    }
    QList<int> inputChoices() override { return mChoices; }

private:
    Tebik::DPreset *mLive;
    ProviderLog *mLog;
    int mState;
    QList<int> mChoices;
};

//! A converter full scale of 12 dBu; the device type is the amplifier's.
class FullScaleContext : public Tebik::PresetContext
{
public:
    // Knows a single address and returns an invalid QVariant for the rest. With 12 dBu full scale
    // and an analog gain of 3, the sensitivity shown is 12 - 3 = 9.
    QVariant value(const TIAddr &address) const override
    {
        return address == at("/context/adc-in-dbu") ? QVariant(12.0) : QVariant();
    }
    bool hasValue(const TIAddr &address) const override { return address == at("/context/adc-in-dbu"); }
    Tebik::DeviceSpecMini deviceTypeId() const override
    {
        // The same device type the fixture creates its preset with, so preset and context agree.
        return Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1});
    }
};

//! Records the message boxes instead of showing them.
class SettingsPrompt : public Tebik::Prompt
{
public:
    SettingsPrompt() { Tebik::Prompt::install(this); }
    ~SettingsPrompt() override { Tebik::Prompt::install(nullptr); }
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes << box.windowTitle() + " / " + box.text();
        // Checked for each box: Close has to be its one standard button, and it is also the answer
        // given below.
        EXPECT_EQ(box.standardButtons(), QMessageBox::Close);
        return box.button(QMessageBox::Close);
    }
    QStringList boxes;
};

/*!
 * A live amplifier preset with three channels: "A" on Aes1 feeding output 0,
 * "B" unused, "C" on AnalogSum feeding outputs 1 and 2; analog gain 3, AES
 * gain 24.
 */
class InputSettings : public ::testing::Test
{
protected:
    // Builds the live preset from the amplifier's default, sets the channels and their routing,
    // then the context and gains from which the expected sensitivities are worked out.
    InputSettings()
    {
        live = Tebil::createDefaultPresetForType(&ArchiveFixture::repository(),
                                                 Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
        live->setChildCount(TIAddr{settingsTag("device")}, settingsTag("input"), 3);
        const char *names[] = {"A", "B", "C"};
        const int types[] = {E::Aes1, E::Analog3, E::AnalogSum};
        for (int i = 0; i < 3; ++i) {
            live->setValue(Tebik::deviceInputAddr(i).child(settingsTag("name")), QString::fromLatin1(names[i]));
            live->setValue(Tebik::deviceInputAddr(i).child(settingsTag("inputtype")), types[i]);
        }
        // Output 0 gets channel 0, outputs 1 and 2 get channel 2, and the others 255 for unrouted.
        // No output refers to channel 1, which is what makes "B" unused.
        for (int k = 0; k < Tebik::deviceOutputCount(*live); ++k)
            live->setValue(Tebik::deviceOutputAddr(k).child(settingsTag("input-ref")), k == 0 ? 0 : k < 3 ? 2 : 255);
        live->setContext(std::make_shared<FullScaleContext>());
        live->setValue(at("/device/analog-gain"), 3.0);
        live->setValue(at("/device/aes-gain"), 24.0);
    }

    //! A dialog over the live preset; the provider reports state and offers choices.
    std::unique_ptr<InputSettingsDialog> dialog(int state = 0, QList<int> choices = {E::Analog1, E::Dante1})
    {
        // The dialog takes over the provider and deletes it, while the live preset and the log
        // stay with the fixture. State 0, the default, counts as ready, so no reload is requested.
        return std::make_unique<InputSettingsDialog>(new ScriptedProvider(live.get(), &log, state, choices));
    }

    // A failed assertion leaves this helper only; the calling test goes on with its next
    // statement.
    static void show(InputSettingsDialog &d)
    {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    }

    // The channel is a position in the live preset as it is now. A save renumbers the channels, so
    // "C" is channel 2 before it and channel 1 after it.
    int liveType(int channel) const
    {
        return live->value(Tebik::deviceInputAddr(channel).child(settingsTag("inputtype"))).toInt();
    }

    // The dialogs are locals of the test bodies, so they are destroyed before these members, which
    // they and their providers point into.
    std::unique_ptr<Tebik::DPreset> live;
    ProviderLog log;
    SettingsPrompt prompt;
};

// Finds a button at any depth by its exact text and returns null when there is none.
QPushButton *button(QDialog &d, const char *text)
{
    for (QPushButton *b : d.findChildren<QPushButton *>()) {
        if (b->text() == QLatin1String(text))
            return b;
    }
    return nullptr;
}

} // namespace

TEST_F(InputSettings, AReadyDeviceIsSetUpAtOnceWithTheUsedChannelsOnly)
{
    std::unique_ptr<InputSettingsDialog> d = dialog();
    EXPECT_EQ(d->windowTitle(), "Input Settings");
    auto *tabs = d->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), "Input Mix");
    EXPECT_EQ(tabs->tabText(1), "Gain Sensitivity");
    QPushButton *save = button(*d, "Save");
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->isDefault());
    EXPECT_EQ(save->property("ziz4_style").toString(), "accent");
    EXPECT_EQ(d->busyOverlay()->text(), "Synchronising...");
    // Constructing the dialog makes no working copy yet; that happens when it is shown.
    EXPECT_FALSE(d->workingCopy());

    show(*d);
    EXPECT_EQ(log.reloads, 0);
    EXPECT_FALSE(d->busyOverlay()->isBusy());
    EXPECT_TRUE(d->isEnabled());
    const ZlineCon::InputMixModel *mix = d->inputMixWidget()->model();
    ASSERT_EQ(mix->rowCount(), 2) << "the unused channel is left out";
    EXPECT_EQ(mix->headerData(1, Qt::Vertical).toString(), "C");
    // Outputs 1 and 2 count from zero in the preset and from one in the label, hence "2/3".
    EXPECT_EQ(mix->headerData(1, Qt::Vertical, ZlineCon::InputMixModel::OutputsLabelRole).toString(), "2/3");
    EXPECT_TRUE(mix->networkInputsAvailable());
    EXPECT_EQ(live->childCount(TIAddr{settingsTag("device")}, settingsTag("input")), 3) << "the live preset is untouched";

    // Sensitivities: analog s - gain, digital -gain.
    GainSensitivityWidget *gains = d->gainSensitivityWidget();
    // Full scale 12 minus gain 3 is 9, which matches the "35 dB Gain" entry because the entries
    // stand for 44 minus their gain: 44 - 35 = 9.
    EXPECT_DOUBLE_EQ(gains->sensitivityBox(GainSensitivityWidget::Analog)->value(), 12.0 - 3.0);
    EXPECT_EQ(gains->presetBox(GainSensitivityWidget::Analog)->currentText(), "35 dB Gain");
    // The digital side needs no full scale: gain 24 is shown as -24.
    EXPECT_DOUBLE_EQ(gains->sensitivityBox(GainSensitivityWidget::Digital)->value(), -24.0);
    EXPECT_EQ(gains->presetBox(GainSensitivityWidget::Digital)->currentText(), "-24 dBFS");
    EXPECT_EQ(gains->sensitivityBox(GainSensitivityWidget::Digital)->decimals(), 1);
}

// The choices leave out Dante1, and the mix answers by switching off its network columns 8 to 11.
// NoItemFlags means such a cell can be neither selected nor checked.
TEST_F(InputSettings, WithoutDanteTheNetworkColumnsAreDisabled)
{
    std::unique_ptr<InputSettingsDialog> d = dialog(0, {E::Analog1, E::Aes1});
    show(*d);
    const ZlineCon::InputMixModel *mix = d->inputMixWidget()->model();
    EXPECT_FALSE(mix->networkInputsAvailable());
    for (int column = 8; column < 12; ++column)
        EXPECT_EQ(mix->flags(mix->index(1, column)), Qt::NoItemFlags);
}

// Uses the widget alone, without dialog or preset, so the two controls can influence nothing but
// each other.
TEST_F(InputSettings, SensitivityPresetsAndSpinBoxesFollowEachOther)
{
    GainSensitivityWidget gains;
    QComboBox *analog = gains.presetBox(GainSensitivityWidget::Analog);
    QDoubleSpinBox *analogBox = gains.sensitivityBox(GainSensitivityWidget::Analog);
    // A spin box clamps values to its range, so the range has to contain the sensitivities used
    // below.
    analogBox->setRange(-50, 50);
    EXPECT_EQ(analog->count(), 4);
    EXPECT_EQ(analog->currentIndex(), 0) << "0.0 is 44 dB Gain";
    // 44 - 40 gives a sensitivity of 4.
    analog->setCurrentIndex(analog->findText("40 dB Gain"));
    EXPECT_DOUBLE_EQ(analogBox->value(), 4.0);
    // No entry stands for 5, so the combo box drops its selection rather than keep a wrong one.
    analogBox->setValue(5.0);
    EXPECT_EQ(analog->currentIndex(), -1);
    analogBox->setValue(9.0);
    EXPECT_EQ(analog->currentText(), "35 dB Gain");

    QComboBox *network = gains.presetBox(GainSensitivityWidget::Network);
    QDoubleSpinBox *networkBox = gains.sensitivityBox(GainSensitivityWidget::Network);
    // The network sensitivities are negative, so the range has to reach below zero or -18 and -20
    // would be clamped.
    networkBox->setRange(-50, 0);
    const QStringList texts{"-30 dBFS", "-24 dBFS", "-20 dBFS", "-18 dBFS"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(network->itemText(i), texts.at(i));
    network->setCurrentIndex(3);
    EXPECT_DOUBLE_EQ(networkBox->value(), -18.0);
    networkBox->setValue(-20.0);
    EXPECT_EQ(network->currentText(), "-20 dBFS");
}

// Edits the working copy both through the widgets and directly, saves, and then checks which items
// arrive in the live preset and that this took a single replacement and a single push.
TEST_F(InputSettings, SaveCarriesTheInputItemsIntoTheLivePresetInOneReplacement)
{
    std::unique_ptr<InputSettingsDialog> d = dialog();
    show(*d);
    Tebik::DPreset *work = d->workingCopy();
    // Row 1 ("C") from AnalogSum to Analog2; the analog sensitivity to 40 dB Gain.
    ZlineCon::InputMixModel *mix = d->inputMixWidget()->model();
    // AnalogSum has both analog columns checked; clearing column 0 leaves Analog2.
    mix->setData(mix->index(1, 0), false, Qt::EditRole);
    GainSensitivityWidget *gains = d->gainSensitivityWidget();
    // Entry 1 is "40 dB Gain", a sensitivity of 4. The gain of 12 - 4 = 8 is in the working copy
    // at once, before any save.
    gains->presetBox(GainSensitivityWidget::Analog)->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(work->value(at("/device/analog-gain")).toDouble(), 12.0 - 4.0);
    // Items outside the six are not carried over.
    work->setValue(Tebik::deviceInputAddr(0).child(settingsTag("name")), QStringLiteral("Renamed"));
    // Unlike the channel name, this item is carried over, as the last check of the test shows.
    work->setValue(at("/device/fallback-to-analog"), true);

    // The edits above went to the working copy, a separate preset, so the spy on the live preset
    // counts what the save does. A count of 1 shows that the items arrive together and not one by
    // one.
    QSignalSpy replaced(live.get(), &Tebik::DPreset::presetChanged);
    QSignalSpy accepted(d.get(), &QDialog::accepted);
    button(*d, "Save")->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(log.pushes, 1);
    EXPECT_FALSE(d->isVisible());
    const int outputs = Tebik::deviceOutputCount(*live);
    // The live preset had three channels; after the save it has as many as there are outputs. "B"
    // is gone, and "C" has moved from channel 2 to channel 1.
    EXPECT_EQ(live->childCount(TIAddr{settingsTag("device")}, settingsTag("input")), outputs);
    // Still "A": the "Renamed" written to the working copy stays behind.
    EXPECT_EQ(live->value(Tebik::deviceInputAddr(0).child(settingsTag("name"))).toString(), "A");
    EXPECT_EQ(live->value(Tebik::deviceInputAddr(1).child(settingsTag("name"))).toString(), "C");
    EXPECT_EQ(liveType(0), int(E::Aes1));
    EXPECT_EQ(liveType(1), int(E::Analog2));
    EXPECT_DOUBLE_EQ(live->value(at("/device/analog-gain")).toDouble(), 12.0 - 4.0);
    EXPECT_TRUE(live->value(at("/device/fallback-to-analog")).toBool());
}

// Even an unedited save changes the live preset, because the unused channel is dropped and "C"
// moves up, so the replacement and the push are expected here too.
TEST_F(InputSettings, SaveWithoutChangesStillReplacesAndNotifies)
{
    std::unique_ptr<InputSettingsDialog> d = dialog();
    show(*d);
    QSignalSpy replaced(live.get(), &Tebik::DPreset::presetChanged);
    d->accept();
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(log.pushes, 1);
    EXPECT_EQ(liveType(1), int(E::AnalogSum)) << "C, renumbered";
    EXPECT_DOUBLE_EQ(live->value(at("/device/aes-gain")).toDouble(), 24.0);
}

TEST_F(InputSettings, CancelAndAReplacedLivePresetWriteNothing)
{
    {
        std::unique_ptr<InputSettingsDialog> d = dialog();
        show(*d);
        // Column 4 is Aes1, the input of "A". This edit and the next one touch both tabs, so
        // Cancel has something to discard in each.
        d->inputMixWidget()->model()->setData(d->inputMixWidget()->model()->index(0, 4), false, Qt::EditRole);
        d->gainSensitivityWidget()->presetBox(GainSensitivityWidget::Digital)->setCurrentIndex(0);
        QSignalSpy changed(live.get(), &Tebik::DPreset::valueChanged);
        button(*d, "Cancel")->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(log.pushes, 0);
    }
    // The scope above has ended, so the dialog is destroyed; the log belongs to the fixture and
    // can still be read.
    EXPECT_TRUE(log.destroyed) << "the dialog deletes its provider";

    std::unique_ptr<InputSettingsDialog> d = dialog();
    show(*d);
    d->gainSensitivityWidget()->presetBox(GainSensitivityWidget::Digital)->setCurrentIndex(0);
    // Stands for a change from elsewhere. The gain of 18 differs from the original 24, so the
    // check below can tell that this value has survived the closing dialog.
    std::unique_ptr<Tebik::DPreset> other = live->clone();
    other->setValue(at("/device/aes-gain"), 18.0);
    live->assign(*other);
    EXPECT_FALSE(d->isVisible()) << "replaced elsewhere, the dialog closes";
    EXPECT_DOUBLE_EQ(live->value(at("/device/aes-gain")).toDouble(), 18.0);
    EXPECT_EQ(log.pushes, 0);
}

TEST_F(InputSettings, FallbackChangesOfTheWorkingCopyReachTheMix)
{
    std::unique_ptr<InputSettingsDialog> d = dialog();
    show(*d);
    const ZlineCon::InputMixModel *mix = d->inputMixWidget()->model();
    EXPECT_FALSE(mix->isChecked(0, 0));
    // Written straight to the working copy with no call to the mix, so the new check mark must
    // come from the model following the preset's changes.
    d->workingCopy()->setValue(at("/device/fallback-to-analog"), true);
    EXPECT_TRUE(mix->isChecked(0, 0)) << "Aes1 falls back to A1";
}

TEST_F(InputSettings, AnUnsyncedDeviceSynchronisesFirst)
{
    std::unique_ptr<InputSettingsDialog> d = dialog(Tebil::PresetProvider::PresetSyncing);
    show(*d);
    EXPECT_EQ(log.reloads, 1);
    EXPECT_TRUE(d->busyOverlay()->isBusy());
    EXPECT_FALSE(d->isEnabled());
    EXPECT_FALSE(d->workingCopy());
    // Plays the successful end of the synchronisation. Only now does the dialog build its working
    // copy, with the same two rows as for a device that was ready.
    log.onDone();
    EXPECT_FALSE(d->busyOverlay()->isBusy());
    EXPECT_TRUE(d->isEnabled());
    ASSERT_TRUE(d->workingCopy());
    EXPECT_EQ(d->inputMixWidget()->model()->rowCount(), 2);
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

// The message depends on the state the provider reports: unavailable gives "failed to read", still
// syncing gives "failed to obtain". In both cases the dialog closes without a working copy or a
// push.
TEST_F(InputSettings, AFailedSynchronisationSaysWhyAndCloses)
{
    struct Case
    {
        int state;
        const char *message;
    };
    const Case cases[] = {
        {Tebil::PresetProvider::PresetUnavailable, "Sync Failure / Application failed to read device state."},
        {Tebil::PresetProvider::PresetSyncing, "Sync Failure / Application failed to obtain device state."},
    };
    for (const Case &c : cases) {
        // The prompt belongs to the fixture and would otherwise still hold the box of the previous
        // case.
        prompt.boxes.clear();
        std::unique_ptr<InputSettingsDialog> d = dialog(c.state);
        show(*d);
        log.onFailure();
        EXPECT_EQ(prompt.boxes, QStringList({QString::fromLatin1(c.message)}));
        EXPECT_FALSE(d->isVisible());
        // The dialog is disabled while it synchronises, and a failure has to undo that as well.
        EXPECT_TRUE(d->isEnabled());
        EXPECT_FALSE(d->workingCopy());
        EXPECT_EQ(log.pushes, 0);
    }

    // Answers that come after the dialog has gone do nothing.
    std::unique_ptr<InputSettingsDialog> d = dialog(Tebil::PresetProvider::PresetSyncing);
    show(*d);
    // Deletes the dialog and its provider, but the log keeps both callbacks, so they can arrive
    // late. They must then do nothing and touch no part of the deleted dialog.
    d.reset();
    prompt.boxes.clear();
    log.onDone();
    log.onFailure();
    EXPECT_TRUE(prompt.boxes.isEmpty());
}
