// The DSP preset editor on the presets of scenario devices: second-generation
// amplifiers (type 4001 presets of the shipped descriptions, routed here)
// with the maker's vendor id or another, and a beam system's speaker DSP
// preset (type 252): pages and titles, what value changes redo, the
// temperature of the delays, the channel deletion through an answering
// prompt, and the rows of the channel pages.

#include "beamproject.h"
#include "typeinto.h"
#include "unfocusedwheel.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/dsppreseteditor.h"
#include "zuv/devicetable/abstractconwindowfactory.h"

#include "tebil/scenario/file/scenario.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/prompt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolBox>
#include <QTest>
#include <QToolButton>

using Zuv::Dad::DspPresetEditor;

namespace {

// Drives one preset editor against presets held by devices of a test project and checks both
// directions: preset writes that must reach the pages, and widget actions that must reach the
// preset. Every test initialises the editor before giving it a device, then works on the preset
// the device itself holds. Preset items and the editor's button maps are looked up by the same
// channel addresses, which this helper builds. An installed prompt answers the delete question,
// and a recording factory stands in for the wizard window, so no test waits for a user.
Tebik::TIAddr channelAddress(const char *tag, int index, const char *item = nullptr)
{
    Tebik::TIAddr address{QStringLiteral("device"), QString::fromLatin1(tag), index};
    return item ? address.child(QString::fromLatin1(item)) : address;
}

//! Answers the delete question with the button of the given text.
class DeletePrompt : public Tebik::Prompt
{
public:
    // Records the question before choosing, so a question is logged even when no button matches
    // and the result is null. The match is on the exact button text, so a test sets the answer
    // before the call that asks. The lists grow with each question and are not cleared between
    // calls.
    QAbstractButton *exec(QMessageBox &box) override
    {
        titles << box.windowTitle();
        texts << box.text();
        formats << box.textFormat();
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == answer)
                return button;
        }
        return nullptr;
    }
    QString answer;
    QStringList titles;
    QStringList texts;
    QList<Qt::TextFormat> formats;
};

// The titles come in page order, so comparing the list checks the number and order of the pages as
// well as their wording.
QStringList pageTitles(const QToolBox *box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles << box->itemText(i);
    return titles;
}

class DspPresetEditorTest : public BeamProject::World
{
protected:
    void SetUp() override { Tebik::Prompt::install(&prompt); }
    // The installed pointer refers to a member of the fixture. It is withdrawn here because the
    // fixture, and the prompt with it, is destroyed right after the test.
    void TearDown() override { Tebik::Prompt::install(nullptr); }

    //! Two named inputs, two outputs both fed by input 0.
    Tebil::DeviceObject *addAmplifier2(int vendor)
    {
        // The numbers 4, 176 and 1 return in the addDevice call below. Change them in both places,
        // or the device and its preset no longer agree.
        std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
            &repository(), Tebik::DeviceSpecMini{4, Tebik::DeviceTypeId(176), {1}});
        Tebik::TreeItem *device = preset->deviceItem();
        // Both counts are set before the writes below, so that index 1 of each kind is part of the
        // tree when it is addressed.
        device->setChildCount(QStringLiteral("input"), 2);
        device->setChildCount(QStringLiteral("output"), 2);
        preset->setValue(channelAddress("input", 0, "name"), QStringLiteral("Kick"));
        preset->setValue(channelAddress("input", 1, "name"), QStringLiteral("Snare"));
        for (int o = 0; o < 2; ++o)
            preset->setValue(channelAddress("output", o, "input-ref"), 0);
        // The preset goes into the device as XML text and the local object dies on return. A test
        // that wants to change values must therefore fetch the device's own preset through
        // dspPreset().
        return addDevice(4, QStringLiteral("Amp2"),
                         {{"device_type_id", 176},
                          {"vendor_id", vendor},
                          {"model_id", 1},
                          {"user_preset", Tebik::presetToXml(*preset)}});
    }
    void initEditor()
    {
        // The first argument is the place of the window factory. It is null here, so a test that
        // needs the wizard calls init itself.
        editor.init(nullptr, manager->configRepo(), nullptr, configuration->dsdDddFacade(), manager->scenario());
    }
    // A rebuild replaces the tool box, so fetch the page again afterwards instead of keeping the
    // pointer.
    QWidget *page(int index) const { return editor.toolBox()->widget(index); }

    DeletePrompt prompt;
    DspPresetEditor editor;
};

TEST_F(DspPresetEditorTest, PagesAndTitlesFollowTheVendor)
{
    initEditor();
    // Both outputs are fed by input 0 and none by input 1. Vendor 4 is expected to show a single
    // page named after outputs 1 and 2, without Snare, while vendor 5 gets a lettered page for
    // each input.
    const struct
    {
        int vendor;
        QStringList titles;
    } cases[] = {{4, {"1/2: Kick"}}, {5, {"A: Kick", "B: Snare"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vendor);
        Tebil::DeviceObject *amp = addAmplifier2(c.vendor);
        ASSERT_TRUE(amp && amp->dspPreset());
        // The second pass goes straight from one amplifier to the next, so pages left over from
        // the first would show up in the title comparison.
        editor.setDeviceObject(amp);
        // The outputs carry no "active": they have no pages.
        EXPECT_EQ(pageTitles(editor.toolBox()), c.titles);
        EXPECT_TRUE(editor.currentEqModel());
        EXPECT_EQ(editor.currentChannelName(), c.titles.first());
    }
    // Without a device the tool box still exists but is empty, while the EQ model is null. Callers
    // have to check the model.
    editor.setDeviceObject(nullptr);
    EXPECT_EQ(editor.toolBox()->count(), 0);
    EXPECT_EQ(editor.currentEqModel(), nullptr);
}

TEST_F(DspPresetEditorTest, ValueChangesRetitleMarkOrRebuild)
{
    initEditor();
    Tebil::DeviceObject *amp = addAmplifier2(5);
    Tebik::DPreset *preset = amp->dspPreset();
    editor.setDeviceObject(amp);
    // The pointer is kept as evidence: a rebuild puts another tool box in place, so an unchanged
    // pointer means the pages were updated where they stand.
    QToolBox *box = editor.toolBox();

    preset->setValue(channelAddress("input", 1, "name"), QStringLiteral("Hat"));
    EXPECT_EQ(editor.toolBox(), box) << "a new name only retitles";
    EXPECT_EQ(pageTitles(box), (QStringList{"A: Kick", "B: Hat"}));

    // This is a copy of the map entry, and a missing key would give an entry without buttons,
    // hence the asserts. The button pointers are used only before the rebuild at the end of the
    // test.
    const DspPresetEditor::ChannelMuteButtons buttons = editor.muteButtons().value(channelAddress("input", 0));
    ASSERT_TRUE(buttons.own);
    ASSERT_EQ(buttons.outputs.size(), 2);
    // The marks cross over: a muted output marks the channel's own button, and a muted channel
    // marks the buttons of both its outputs.
    preset->setValue(channelAddress("output", 1, "mute"), true);
    EXPECT_EQ(editor.toolBox(), box) << "a mute only marks";
    EXPECT_TRUE(buttons.own->property("extMute").toBool());
    preset->setValue(channelAddress("input", 0, "mute"), true);
    EXPECT_TRUE(buttons.outputs.at(0)->property("extMute").toBool());
    EXPECT_TRUE(buttons.outputs.at(1)->property("extMute").toBool());

    // The spy starts only now, so the earlier renaming and muting do not count. The page switch
    // brings it to 1 and the rebuild to 2.
    QSignalSpy eqChanges(&editor, &DspPresetEditor::currentEqChanged);
    editor.toolBox()->setCurrentIndex(1);
    EXPECT_EQ(eqChanges.count(), 1);
    EXPECT_EQ(editor.currentChannelName(), QStringLiteral("B: Hat"));

    // The signal is emitted by hand and no value changes, so it is the address alone that makes
    // the editor rebuild.
    Q_EMIT preset->valueChanged(Tebik::TIAddr{QStringLiteral("context"), QStringLiteral("base-preset")});
    EXPECT_NE(editor.toolBox(), box) << "another base preset rebuilds";
    EXPECT_EQ(eqChanges.count(), 2);
}

TEST_F(DspPresetEditorTest, OutputMuteButtonsSayWhatTheyDoAsTheLineControllersDo)
{
    initEditor();
    Tebil::DeviceObject *amp = addAmplifier2(5);
    Tebik::DPreset *preset = amp->dspPreset();
    // The mutes are cleared before the editor gets the device, so the tooltips are first read with
    // everything playing.
    for (int o = 0; o < 2; ++o)
        preset->setValue(channelAddress("output", o, "mute"), false);
    preset->setValue(channelAddress("input", 0, "mute"), false);
    editor.setDeviceObject(amp);
    const DspPresetEditor::ChannelMuteButtons buttons = editor.muteButtons().value(channelAddress("input", 0));
    ASSERT_EQ(buttons.outputs.size(), 2);
    // Reads the tooltips afresh at each call from the same two buttons, which works because a mute
    // change does not rebuild the pages.
    const auto tips = [&] {
        return QStringList{buttons.outputs.at(0)->toolTip(), buttons.outputs.at(1)->toolTip()};
    };
    EXPECT_EQ(tips(), (QStringList{"OUT 1 plays. Click to mute it.", "OUT 2 plays. Click to mute it."}));
    // A new channel's outputs start muted: each button says so and what a click does.
    buttons.outputs.at(0)->click();
    // Output 0 was muted by a click and output 1 is muted through the preset, so both ways must
    // lead to the same wording.
    preset->setValue(channelAddress("output", 1, "mute"), true);
    EXPECT_EQ(tips(), (QStringList{"OUT 1 is muted. Click to unmute it.", "OUT 2 is muted. Click to unmute it."}));
    // The outputs play again before the channel is muted. That way the tooltips have to tell a
    // silence caused by the channel from an output's own mute.
    for (int o = 0; o < 2; ++o)
        preset->setValue(channelAddress("output", o, "mute"), false);
    preset->setValue(channelAddress("input", 0, "mute"), true);
    EXPECT_EQ(tips(), (QStringList{"OUT 1 is silent while its channel is muted. Click to mute OUT 1 itself.",
                                   "OUT 2 is silent while its channel is muted. Click to mute OUT 2 itself."}));
}

TEST_F(DspPresetEditorTest, TemperatureReachesEveryDelay)
{
    initEditor();
    Tebil::DeviceObject *amp = addAmplifier2(5);
    amp->dspPreset()->setValue(channelAddress("input", 1, "delay192"), 9600);
    editor.setDeviceObject(amp);
    ASSERT_EQ(editor.delay192Editors().size(), 2);
    Tebik::Delay192Editor *delay = editor.delay192Editors().at(1);
    // The box's maximum depends on the temperature only when it is a distance. In a unit of time
    // the longest delay would stay the same number.
    delay->unitBox()->setCurrentIndex(delay->unitBox()->findData(int(Tebik::Delay192Editor::Unit::M)));
    manager->scenario()->setValue(QStringLiteral("temperature"), 0.0);
    const double cold = delay->valueBox()->maximum();
    // The speed of sound grows with the root of the absolute temperature: from 0 to 40 degrees
    // Celsius that is the root of 313.15/273.15, about 1.07. The factor of 1.05 below leaves some
    // margin.
    manager->scenario()->setValue(QStringLiteral("temperature"), 40.0);
    // The editor's distances follow: the longest delay reaches further in warm air.
    EXPECT_GT(delay->valueBox()->maximum(), cold * 1.05);
    EXPECT_GT(editor.delay192Editors().at(0)->valueBox()->maximum(), cold * 1.05);
}

TEST_F(DspPresetEditorTest, DeletingAChannelAsksAndResetsIt)
{
    initEditor();
    Tebil::DeviceObject *amp = addAmplifier2(5);
    Tebik::DPreset *preset = amp->dspPreset();
    // The tags in the name show whether the question treats it as plain text. Read as rich text,
    // they would vanish from the message and format it.
    preset->setValue(channelAddress("input", 0, "name"), QStringLiteral("<b>Kick</b>"));
    editor.setDeviceObject(amp);
    // The snapshot covers the whole preset, so a cancelled deletion may not alter any stored
    // value. It is taken after the editor got the device, which keeps changes made on opening out
    // of the comparison.
    const QByteArray before = Tebik::presetToXml(*preset);

    prompt.answer = QStringLiteral("Cancel");
    editor.deleteChannel(channelAddress("input", 0));
    ASSERT_EQ(prompt.titles, QStringList{QStringLiteral("Apply Changes?")});
    EXPECT_EQ(prompt.texts.first(), QStringLiteral("Delete Channel \"<b>Kick</b>\"?"));
    EXPECT_EQ(prompt.formats.first(), Qt::PlainText);
    EXPECT_EQ(Tebik::presetToXml(*preset), before);

    QToolBox *box = editor.toolBox();
    prompt.answer = QStringLiteral("Delete");
    editor.deleteChannel(channelAddress("input", 0));
    // Both outputs referred to input 0. With 255 they refer to neither of the two inputs, so no
    // output is left pointing at the deleted channel.
    EXPECT_EQ(preset->value(channelAddress("output", 0, "input-ref")).toInt(), 255);
    EXPECT_EQ(preset->value(channelAddress("output", 1, "input-ref")).toInt(), 255);
    // Only a difference is asked for, so the test does not depend on the name a reset channel
    // receives.
    EXPECT_NE(preset->value(channelAddress("input", 0, "name")).toString(), QStringLiteral("<b>Kick</b>"));
    EXPECT_NE(editor.toolBox(), box);
}

TEST_F(DspPresetEditorTest, AChannelNameTypedOnBeyondWhatTheDeviceKeepsSaysSo)
{
    initEditor();
    editor.setDeviceObject(addAmplifier2(5));
    auto *name = page(0)->findChild<QLineEdit *>(QStringLiteral("channelNameEdit"));
    ASSERT_TRUE(name);
    ZuvTest::typeInto(name, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
    // The typed text has 40 characters. The first 22 end with the H of "Hang", and the rest is
    // dropped.
    EXPECT_EQ(name->text().toStdString(), "Main Hall Upper Left H");
    EXPECT_EQ(name->toolTip().toStdString(), "A name has at most 22 characters.");
}

TEST_F(DspPresetEditorTest, AmplifierInputPageRows)
{
    initEditor();
    Tebil::DeviceObject *amp = addAmplifier2(5);
    Tebik::DPreset *preset = amp->dspPreset();
    editor.setDeviceObject(amp);
    QWidget *first = page(0);
    // The search goes through nested widgets too, and the check below only asks whether a text is
    // present. Further labels or another row order do not fail it.
    QStringList labels;
    for (QLabel *label : first->findChildren<QLabel *>())
        labels << label->text();
    // The outputs fed by input 0 get a mute row each; the first-generation FIR row is only for inputs with FIR.
    for (const char *text : {"Speaker Preset", "Name/Colour", "Gain", "Mute/Polarity", "OUT 1", "OUT 2", "Bypass EQ"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(labels.contains(QStringLiteral("FIR (set via <a href=\"#\">Auto EQ</a>)")));
    EXPECT_TRUE(editor.speakerPresetButtons().contains(channelAddress("input", 0)));

    // The delay switch stores the negation, and dims the delay while off.
    auto *delaySwitch = first->findChild<QCheckBox *>(QStringLiteral("delayEnabledBox"));
    ASSERT_TRUE(delaySwitch);
    Tebik::Delay192Editor *delay = editor.delay192Editors().first();
    // The effect stays attached to the delay with a fixed opacity of 0.6. Dimming is switched
    // through its enabled flag, so that flag is what the checks read.
    auto *dim = qobject_cast<QGraphicsOpacityEffect *>(delay->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.6);
    delaySwitch->setChecked(true);
    EXPECT_FALSE(preset->value(channelAddress("input", 0, "bypass-delay")).toBool());
    EXPECT_FALSE(dim->isEnabled());
    delaySwitch->setChecked(false);
    EXPECT_TRUE(preset->value(channelAddress("input", 0, "bypass-delay")).toBool());
    EXPECT_TRUE(dim->isEnabled());

    // Bypassing the EQ dims its table.
    auto *bypass = first->findChild<QPushButton *>(QStringLiteral("bypassEqButton"));
    auto *table = first->findChild<QTableView *>(QStringLiteral("eqTable"));
    ASSERT_TRUE(bypass && table);
    // Starting from unchecked makes the later setChecked(true) a real change. Qt emits toggled
    // only when the state changes, and without it nothing would be written.
    bypass->setChecked(false);
    EXPECT_FALSE(table->graphicsEffect()->isEnabled());
    bypass->setChecked(true);
    EXPECT_TRUE(table->graphicsEffect()->isEnabled());
    EXPECT_TRUE(preset->value(channelAddress("input", 0, "bypass-eq")).toBool());

    // A dynamic table offers "Add EQ" until it is full.
    auto *add = first->findChild<QPushButton *>(QStringLiteral("addEqButton"));
    ASSERT_TRUE(add);
    auto *model = qobject_cast<Tebik::EqTableModel *>(table->model());
    // Bounds the loop at 200 clicks. If the button stayed enabled, the loop would still end and
    // the check after it would fail instead of the test hanging.
    int guard = 0;
    while (add->isEnabled() && guard++ < 200)
        add->click();
    EXPECT_FALSE(add->isEnabled());
    // The model has to agree with the button, which shows that adding stopped because the table is
    // full.
    EXPECT_FALSE(model->canAppendItem());
}

TEST_F(DspPresetEditorTest, AWheelOverAChannelsBoxesWithoutFocusChangesNone)
{
    initEditor();
    Tebil::DeviceObject *amp = addAmplifier2(5);
    editor.setDeviceObject(amp);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // An editor without pages would have no channel boxes to try, and the empty result expected
    // below would then prove nothing.
    ASSERT_GT(editor.toolBox()->count(), 0);
    ASSERT_FALSE(editor.delay192Editors().isEmpty());
    // The delay's unit is among them: a wheel passing over it took it from "ms" to another unit.
    QComboBox *unit = editor.delay192Editors().first()->unitBox();
    const QString unitBefore = unit->currentText();
    EXPECT_EQ(ZuvTest::boxesTheWheelChangedUnfocused(&editor), QStringList());
    EXPECT_EQ(unit->currentText(), unitBefore);
}

TEST_F(DspPresetEditorTest, SpeakerDspPageTitleAndFir)
{
    installSpeakers();
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    Tebik::DPreset *preset = beam->dspPreset();
    ASSERT_TRUE(preset);
    initEditor();
    editor.setDeviceObject(beam);
    ASSERT_GE(editor.toolBox()->count(), 1);
    EXPECT_EQ(editor.toolBox()->itemText(0), QStringLiteral("Speaker DSP"));
    QSignalSpy autoEq(&editor, &Zuv::Dad::DeviceEditorPane::autoEqDialogRequested);
    auto *reset = page(0)->findChild<QPushButton *>(QStringLiteral("resetFirButton"));
    ASSERT_TRUE(reset);
    // The spy is set up after the device was shown, so it holds only the writes that follow the
    // click.
    QSignalSpy values(preset, &Tebik::DPreset::valueChanged);
    reset->click();
    const Tebik::TreeItem *fir = preset->item(channelAddress("input", 0, "fir"));
    ASSERT_TRUE(fir);
    bool wroteFir = false;
    // A reset may write several values. One write whose address contains the "fir" tag is enough,
    // whatever its position among them.
    for (const QList<QVariant> &args : values)
        wroteFir = wroteFir || args.at(0).value<Tebik::TIAddr>().containsTag(QStringLiteral("fir"));
    EXPECT_TRUE(wroteFir);
    // Outputs never get a FIR row.
    for (int i = 1; i < editor.toolBox()->count(); ++i)
        EXPECT_FALSE(page(i)->findChild<QPushButton *>(QStringLiteral("resetFirButton"))) << i;
}

} // namespace

namespace {

//! Records what the editors ask of the controller-window factory.
class RecordingFactory : public Zuv::Sui::AbstractConWindowFactory
{
public:
    bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return false; }
    // The provider is owned by this call and destroyed on return, so only the preset pointer it
    // gives is kept. A missing provider is recorded as null and a missing channel as a default
    // address, which keeps both lists at one entry per call. The null result means no window was
    // opened.
    QWidget *openAddChannelWizard(std::unique_ptr<Tebil::PresetProvider> provider,
                                  const std::optional<Tebik::TIAddr> &channel, QWidget *) override
    {
        wizardPresets << (provider ? provider->preset() : nullptr);
        wizardChannels << channel.value_or(Tebik::TIAddr());
        return nullptr;
    }
    QList<Tebik::DPreset *> wizardPresets;
    QList<Tebik::TIAddr> wizardChannels;
};

TEST_F(DspPresetEditorTest, SpeakerPresetButtonOpensTheWizardOnItsChannel)
{
    RecordingFactory factory;
    editor.init(&factory, manager->configRepo(), nullptr, configuration->dsdDddFacade(), manager->scenario());
    Tebil::DeviceObject *amp = addAmplifier2(5);
    editor.setDeviceObject(amp);
    // The second input is used so that a button handing over the first channel regardless of its
    // page would be noticed.
    QPushButton *button = editor.speakerPresetButtons().value(channelAddress("input", 1));
    ASSERT_TRUE(button);
    button->click();
    ASSERT_EQ(factory.wizardChannels.size(), 1);
    EXPECT_EQ(factory.wizardChannels.first(), channelAddress("input", 1));
    // The pointers must be equal: the wizard gets the preset the device itself holds, not a copy.
    EXPECT_EQ(factory.wizardPresets.first(), amp->dspPreset());
}

} // namespace
