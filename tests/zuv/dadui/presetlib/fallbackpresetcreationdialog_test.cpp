// The fallback preset creation dialog over a beam-steered one-box cluster of
// the beam-system world whose setup lists its fallback groups out of id
// order, with real audience areas, a real automatic EQ and the manager's
// simulation: the readiness of a stored beam preset, the settings overview,
// and runs of generators that end on demand, stored through the real presets
// model.
#include "beamsystemworld.h"
#include "logcapture.h"
#include "waituntil.h"

#include "zuv/dad/presetlib/fallbackpresetsettings.h"
#include "zuv/dadui/presetlib/fallbackpresetcreationdialog.h"

#include "tebil/beamsteering/fallbackpresetgenerator.h"
#include "tebil/beamsteering/searchstages.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/simulation/simulation.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Zuv::Dad::FallbackPresetCreationDialog;
using Zuv::Dad::FallbackReadinessCheck;
using Tebil::Mom::AreaType;

//! Groups "b" (two modes) before "a" (two modes), and "c" without modes.
void addGroupedCluster(QJsonObject &descriptor)
{
    // The id is what the tests look for in modeIds; the description, "Mode a1" for a1, is what the
    // dialog shows while that mode runs.
    const auto mode = [](const char *id) {
        return QJsonObject{{"id", id},
                           {"description", QStringLiteral("Mode %1").arg(QLatin1String(id))},
                           {"model_ids", QJsonArray{21}},
                           {"muted_dsp_channels", QJsonObject()}};
    };
    const auto group = [](const char *id, const char *name, const QJsonArray &modes) {
        return QJsonObject{{"id", id}, {"name", name}, {"description", "d"}, {"failure_modes", modes}};
    };
    const QJsonObject element{
        {"component_id", "~.box"}, {"position", QJsonArray{0, 0, 0}}, {"direction", QJsonArray{0, 0, 0}}};
    // The listing is out of order twice: group b stands before a, and a2 before a1. A run in the
    // order a2, a1, b1, b2 therefore shows that groups are sorted by id while the modes of a group
    // keep their listed order.
    const QJsonObject setup{
        {"setup_id", "one"},
        {"name", "One"},
        {"beamsteering_mode", "2d"},
        {"elements", QJsonArray{element}},
        {"fallback_groups", QJsonArray{group("b", "Group B", QJsonArray{mode("b1"), mode("b2")}),
                                       group("a", "Group A", QJsonArray{mode("a2"), mode("a1")}),
                                       group("c", "Group C", QJsonArray{})}}};
    // toArray gives a copy, so the extended array has to be put back into the descriptor at the
    // end or the system would be lost.
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    systems.append(QJsonObject{{"speaker_system_id", "~.grouped"},
                               {"name", "Grouped"},
                               {"manufacturer", "Maker"},
                               {"system_category", 4},
                               {"dsp_type_id", 273},
                               {"setups", QJsonArray{setup}}});
    descriptor["speaker_systems"] = systems;
}

//! A run that ends when the test says so.
class ScriptedGenerator : public Tebil::FallbackPresetGenerator
{
public:
    using FallbackPresetGenerator::FallbackPresetGenerator;

    // Only notes the call. The run stays open until the test calls succeed or fail, or the dialog
    // cancels it.
    void start() override { started = true; }
    // Ends the run within the call, so finished has reached the dialog before cancel returns.
    void cancel() override
    {
        cancelled = true;
        end();
    }
    double progress() const override { return progressValue; }
    int stage() const override { return stageValue; }
    // The generator keeps ownership. The pointer is null until succeed has run, so a failed or
    // cancelled run has no result.
    Tebik::DPreset *result() const override { return resultPreset.get(); }

    void succeed(const Tebik::DPreset &preset)
    {
        // The copy is stored before finished is emitted, because a receiver may ask for the result
        // inside that signal.
        resultPreset = preset.clone();
        end();
    }
    // The error comes first and the end after it, as two signals, and the result stays null.
    void fail()
    {
        Q_EMIT failed(QStringLiteral("scripted failure"));
        end();
    }
    void report(double value, int stageNumber)
    {
        // Both values are set before the signal, so that a receiver reading progress and stage
        // from it sees the new ones.
        progressValue = value;
        stageValue = stageNumber;
        Q_EMIT progressChanged(value);
    }

    bool started = false;
    bool cancelled = false;
    double progressValue = 0.0;
    int stageValue = 0;
    std::unique_ptr<Tebik::DPreset> resultPreset;

private:
    void end()
    {
        // Lets finished out once at most: a cancel after a success, for example, sets its flag but
        // does not end the run a second time.
        if (!ended) {
            ended = true;
            Q_EMIT finished();
        }
    }
    bool ended = false;
};

// Replaces the dialog's generators by scripted ones and keeps them in the order they were asked
// for, so that a test can end the first, second or third run by its index.
class ScriptedDialog : public FallbackPresetCreationDialog
{
public:
    using FallbackPresetCreationDialog::FallbackPresetCreationDialog;

    QList<ScriptedGenerator *> generators;
    QStringList modeIds;

protected:
    Tebil::FallbackPresetGenerator *makeGenerator(const Tebil::FailureMode &failureMode) override
    {
        // The inputs of a real computation are left null or empty, as the scripted run computes
        // nothing. The dialog is the parent and so owns the generator; the list only refers to it.
        auto *generator = new ScriptedGenerator(nullptr, nullptr, failureMode, Tebil::Mom::BeamBlob(), nullptr, this);
        generators << generator;
        // Runs parallel to the generators: the mode at an index belongs to the generator at the
        // same index.
        modeIds << failureMode.id;
        return generator;
    }
};

// Looks through all descendants and gives null when the type or the name does not match; the
// callers use the result unchecked.
template<class W>
W *child(QWidget &widget, const char *name)
{
    return widget.findChild<W *>(QString::fromLatin1(name));
}

// Sets up a scenario in which a preset stored from the blob is ready for fallbacks: a placed
// system with fallback groups, a sound and a silent area, and an automatic EQ with a listener as
// its source. Tests reach the other states by taking one of these parts away.
class FallbackDialog : public BeamSystemWorld::World
{
protected:
    // The descriptor is extended through the constructor of the world, so the grouped system is
    // known before SetUp places it.
    FallbackDialog()
        : BeamSystemWorld::World(addGroupedCluster)
    {
    }

    void SetUp() override
    {
        Placement placement;
        placement.boxes = 1;
        // This is the system the descriptor lists as "~.grouped".
        placement.systemId = QStringLiteral("sd.grouped");
        placement.setupId = QStringLiteral("one");
        system = addBeamSystem(placement);
        ASSERT_TRUE(system && system->dspPreset());
        listeners = manager->listenerObjectsModel();
        sound = addArea(11.0, 2.0);
        silent = addArea(-20.0, 30.0);
        ASSERT_TRUE(sound && silent);
        // The markup characters in this name make the overview test fail if names reach its HTML
        // unescaped.
        sound->setValue(QStringLiteral("name"), QStringLiteral("Front <stalls> & pit"));
        silent->setValue(QStringLiteral("name"), QStringLiteral("Stage"));
        // Areas are keyed by the id of the scenario's area object. That link is what the readiness
        // check follows, and an id without an object counts as a missing area.
        blob.areas[qint32(sound->id())] = {AreaType::Sound, 0.0};
        blob.areas[qint32(silent->id())] = {AreaType::Silence, 0.0};
        // The overview test shows how these values read: a constant SPL distribution, the 2 stage
        // optimization, a priority of 50% each and the floor as a virtual silent area.
        blob.spl_distribution = 1;
        blob.quality = 9;
        blob.contrast = 2;
        blob.virtual_areas.mute_floor = true;

        // Adding returns an id, which is turned into a row and then into the object, since the
        // model hands out objects by row.
        Tebil::ListenerObject *position =
            listeners->listenerObjectAt(listeners->rowOfId(listeners->addListenerObject(Tebil::ListenerObject::Position)));
        ASSERT_TRUE(position);
        position->setValue(QStringLiteral("name"), QStringLiteral("FOH"));
        position->setValue(QStringLiteral("pos_x"), 9.0);
        // The id is kept so that a test can detach the automatic EQ from the system and attach it
        // again.
        autoEqId = manager->autoEqsModel()->createAutoEqForListener(position);
        system->setValue(QStringLiteral("ls.auto_eq_id"), autoEqId);
        ASSERT_TRUE(system->autoEqObject());
    }

    //! The blob with the scenario's hash in a new local preset of the system.
    Tebil::PresetObject *storeBeamPreset(Tebil::Mom::BeamBlob stored, int algorithmId = 2, bool hashIt = true)
    {
        // The hash covers the areas of the blob being stored, so it is taken after the caller has
        // changed them. With hashIt false the caller's own hash stays, which is how a preset of
        // another scenario is imitated.
        if (hashIt)
            stored.scenario_hash = Tebil::BeamLoudspeakerSystemObject::scenarioHash(*system, stored.areas, *listeners);
        // The blob is written into the live preset, which is then stored. The system therefore
        // keeps these settings after the call, and later presets start from them.
        Tebil::Mom::BeamBlob::toPreset(*system->dspPreset(), stored, algorithmId);
        // The counter gives each stored preset its own name: "Beam 1", "Beam 2" and so on.
        const int id = manager->presetsModel()->storeDevicePresetAs(system, QStringLiteral("Beam %1").arg(++mNames));
        const int row = manager->presetsModel()->rowOfId(id);
        return row < 0 ? nullptr : manager->presetsModel()->presetObjectAt(row);
    }

    Tebil::Simulation *simulation() const { return qobject_cast<Tebil::Simulation *>(manager->simulation()); }

    // Asks isHidden because the dialogs are never shown, and isVisible would be false for every
    // button. The result follows the order of the names in the loop.
    static QStringList shownButtons(QWidget &dialog)
    {
        QStringList shown;
        for (const char *name : {"createButton", "closeButton", "cancelButton"}) {
            if (!child<QPushButton>(dialog, name)->isHidden())
                shown << QString::fromLatin1(name);
        }
        return shown;
    }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerObjectsModel *listeners = nullptr;
    Tebil::ListenerAreaObject *sound = nullptr;
    Tebil::ListenerAreaObject *silent = nullptr;
    // The settings that count as ready. Tests copy it and change the copy, or change it before
    // storing.
    Tebil::Mom::BeamBlob blob;
    int autoEqId = -1;

private:
    int mNames = 0;
};

TEST_F(FallbackDialog, ReadinessIsDecidedByTheFirstFailingTestAndOnlyAReadyPresetOffersCreate)
{
    // Shared by two cases, since a missing area and a foreign scenario hash give the same message.
    const QString missing =
        "<h3>NOT READY:</h3><p>Preset beamsteering settings reference areas which are missing in the current scenario</p>";
    const struct
    {
        // The cases run in order on one system and build on each other's changes: one detaches the
        // automatic EQ, the next attaches it again but clears its listener, and the one after that
        // restores the listener. Moving a case changes what it tests.
        const char *name;
        std::function<Tebil::PresetObject *()> prepare;
        FallbackReadinessCheck::Readiness readiness;
        QString overview;
    } cases[] = {
        {"no blob",
         [&] {
             // Has to be the first case. The live preset has had no blob written to it by the test
             // yet, while each later case leaves one behind.
             Tebik::DPreset *own = system->dspPreset();
             own->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-id")), 1, false);
             const int id = manager->presetsModel()->storeDevicePresetAs(system, QStringLiteral("Plain"));
             return manager->presetsModel()->presetObjectAt(manager->presetsModel()->rowOfId(id));
         },
         FallbackReadinessCheck::SettingsUnreadable, "<h3>NOT READY:</h3><p>Beamsteering settings cannot be read</p>"},
        {"beam steering off", [&] { return storeBeamPreset(blob, 3); }, FallbackReadinessCheck::BeamsteeringOff,
         "<h3>NOT READY:</h3><p>Beamsteering is off</p>"},
        {"no automatic EQ",
         [&] {
             // An invalid variant clears the reference, so the system has no automatic EQ at all.
             system->setValue(QStringLiteral("ls.auto_eq_id"), QVariant());
             return storeBeamPreset(blob);
         },
         FallbackReadinessCheck::NoSubsystem, "<h3>NOT READY:</h3><p>Speaker has no associated Subsystem</p>"},
        {"no source curve",
         [&] {
             system->setValue(QStringLiteral("ls.auto_eq_id"), autoEqId);
             // The automatic EQ is back, but without a listener it has no curve to work from.
             system->autoEqObject()->setValue(QStringLiteral("listener_object_id"), QVariant());
             return storeBeamPreset(blob);
         },
         FallbackReadinessCheck::NoSourceCurve, "<h3>NOT READY:</h3><p>No Auto EQ source curve configured</p>"},
        {"a missing area",
         [&] {
             // The listener from SetUp was added last, so it is taken from the last row.
             Tebil::ListenerObject *foh = listeners->listenerObjectAt(listeners->rowCount() - 1);
             system->autoEqObject()->setValue(QStringLiteral("listener_object_id"), foh->id());
             Tebil::Mom::BeamBlob gone = blob;
             // No area object has this id. The hash is computed for the changed areas, so it is
             // not an old hash that makes the preset unready.
             gone.areas[99999] = {AreaType::Silence, 0.0};
             return storeBeamPreset(gone);
         },
         FallbackReadinessCheck::AreasMissing, missing},
        {"another scenario hash",
         [&] {
             Tebil::Mom::BeamBlob other = blob;
             // The areas all exist in this case; only the hash does not belong to the scenario.
             other.scenario_hash = QByteArray("AAAAAAAAAAAAAAAAAAAAAA");
             return storeBeamPreset(other, 2, false);
         },
         FallbackReadinessCheck::AreasMissing, missing},
        {"a missing ignored area",
         [&] {
             Tebil::Mom::BeamBlob ignored = blob;
             // The id is as unknown as in the earlier case, but an ignored area does not affect
             // the result and must not block the preset.
             ignored.areas[99999] = {AreaType::Ignore, 0.0};
             return storeBeamPreset(ignored);
         },
         FallbackReadinessCheck::Ready, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tebil::PresetObject *preset = c.prepare();
        ASSERT_TRUE(preset);
        FallbackPresetCreationDialog dialog(manager.get(), system, preset);
        EXPECT_EQ(dialog.readinessCheck().readiness, c.readiness);
        // The blob is present in every state except SettingsUnreadable, so even a preset with beam
        // steering off has been read.
        EXPECT_EQ(dialog.readinessCheck().blob.has_value(), c.readiness != FallbackReadinessCheck::SettingsUnreadable);
        const QList<QCheckBox *> boxes = dialog.findChildren<QCheckBox *>();
        if (c.readiness == FallbackReadinessCheck::Ready) {
            EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::Setup);
            EXPECT_EQ(shownButtons(dialog), QStringList{"createButton"});
            EXPECT_EQ(dialog.readinessCheck().sourceCurveName, QStringLiteral("FOH"));
            // One box for each group, including group c, which has no modes.
            EXPECT_EQ(boxes.size(), 3);
        } else {
            EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::NotReady);
            EXPECT_EQ(shownButtons(dialog), QStringList{"closeButton"});
            // In a state that is not ready the overview consists of the reason alone, so an empty
            // EQ configuration will do.
            EXPECT_EQ(Zuv::Dad::fallbackSettingsOverviewHtml(dialog.readinessCheck(), {}, listeners), c.overview);
            EXPECT_TRUE(boxes.isEmpty());
        }
        EXPECT_EQ(child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(),
                  QStringLiteral("setupPage"));
    }
}

TEST_F(FallbackDialog, TheOverviewSummarisesTheBlobAndTheAutomaticEqWithEscapedNames)
{
    // Filled in by hand instead of by a dialog, so that each line of the text follows from a value
    // set here.
    FallbackReadinessCheck check;
    check.readiness = FallbackReadinessCheck::Ready;
    check.blob = blob;
    check.sourceCurveName = QStringLiteral("FOH <main>");
    Tebik::AutoEqConfig eq;
    // Frequencies are shown with one decimal, 80.24 as 80.2. An order counts 6 dB per octave, so 4
    // gives 24 and the lowpass order of 2 gives 12.
    eq.lowCutOffFreq = 80.24;
    eq.lowCutOffFilterChar = 4;
    eq.lowCutOffOrder = 4;
    eq.highCutOffFreq = 16000.0;
    eq.highCutOffFilterChar = 3;
    eq.highCutOffOrder = 2;
    // Small but still shown, as -0.0 after rounding. The slope of 0.005 further down is left out,
    // so the line depends on the value itself and not on its rounded text.
    eq.slopeDbOctave = -0.02;

    const QString html = Zuv::Dad::fallbackSettingsOverviewHtml(check, eq, listeners);
    // The whole text is compared, so order, line breaks and escaping all count. Standard strings
    // make a mismatch readable in the test's output.
    EXPECT_EQ(html.toStdString(),
              QStringLiteral("<h3>Beamsteering Settings</h3>\n<ul><li>Sound Areas: Front &lt;stalls&gt; &amp; pit</li>"
                             "<li>Silent Areas: Stage</li><li>Virtual Silent Areas: Floor</li>"
                             "<li>Algorithm: 2 Stage Optimization (~1 min)</li>"
                             "<li>SPL Distribution: Constant</li><li>Priority: 50% contrast, 50% SPL</li></ul>\n"
                             "<h3>Auto EQ Settings</h3>\n<ul><li>Source Curve: FOH &lt;main&gt;</li>"
                             "<li>Highpass: 80.2 Hz, Unknown, 24 dB/Oct</li>"
                             "<li>Lowpass: 16000.0 Hz, Linkwitz-Riley, 12 dB/Oct</li>"
                             "<li>Target Curve Slope: -0.0 dB/Oct</li></ul>")
                  .toStdString());

    // Lines that come and go with their values.
    const struct
    {
        const char *name;
        // A priority of -1 drops its line. Otherwise the value is a number of quarters: 4 reads as
        // 100% contrast, and the 2 above as 50%.
        int priority;
        int characteristic;
        double slope;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"no priority, small slope", -1, -1, 0.005, {"Highpass: 80.2 Hz, Unknown, 24 dB/Oct"}, {"Priority", "Slope"}},
        {"critical", 4, 0, 0.5, {"Priority: 100% contrast", "Highpass: 80.2 Hz, Critical", "Slope: 0.5 dB/Oct"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        check.blob->contrast = c.priority;
        // Without the silent area the line stays and reads "None". In the second pass the area is
        // already gone and the erase does nothing.
        check.blob->areas.erase(qint32(silent->id()));
        eq.lowCutOffFilterChar = c.characteristic;
        eq.slopeDbOctave = c.slope;
        const QString text = Zuv::Dad::fallbackSettingsOverviewHtml(check, eq, listeners);
        EXPECT_TRUE(text.contains(QStringLiteral("Silent Areas: None"))) << text.toStdString();
        for (const QString &line : c.present)
            EXPECT_TRUE(text.contains(line)) << line.toStdString();
        for (const QString &line : c.absent)
            EXPECT_FALSE(text.contains(line)) << line.toStdString();
    }
    EXPECT_EQ(Zuv::Dad::fallbackStageText(1), QStringLiteral("Optimizing beamsteering..."));
    // A stage number without a text of its own gets a general one.
    EXPECT_EQ(Zuv::Dad::fallbackStageText(7), QStringLiteral("Unknown stage"));
}

TEST_F(FallbackDialog, CheckedGroupsRunInIdOrderAndTheirResultsBecomeFallbacksOfThePreset)
{
    Tebil::PresetObject *preset = storeBeamPreset(blob);
    ASSERT_TRUE(preset);
    // A fallback for a1 exists before the run, so the run has to update it, while a2 has to get a
    // new one.
    QPointer<Tebil::PresetObject> earlier = manager->presetsModel()->createFallbackPreset(preset, QStringLiteral("a1"));
    ASSERT_TRUE(earlier);
    // Switched on before the dialog opens, so that the test can see it go off during the run and
    // come back after it.
    simulation()->setActive(true);
    ScriptedDialog dialog(manager.get(), system, preset);
    ASSERT_EQ(dialog.mode(), FallbackPresetCreationDialog::Setup);
    QStringList texts;
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        texts << box->text();
        EXPECT_TRUE(box->isChecked());
    }
    // The boxes follow the order of the descriptor, b, a, c, unlike the run, which goes by id.
    EXPECT_EQ(texts, (QStringList{"Group B (2 failure modes)", "Group A (2 failure modes)", "Group C (0 failure modes)"}));

    // Off and on again: group a's modes come back in the group's order.
    QCheckBox *groupA = dialog.findChildren<QCheckBox *>().at(1);
    groupA->setChecked(false);
    groupA->setChecked(true);
    child<QPushButton>(dialog, "createButton")->click();
    // All four generators are made at the click, before the first one has ended, and group c adds
    // none.
    ASSERT_EQ(dialog.modeIds, (QStringList{"a2", "a1", "b1", "b2"}));
    EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::Computing);
    EXPECT_EQ(shownButtons(dialog), QStringList{"cancelButton"});
    EXPECT_FALSE(simulation()->isActive()) << "the simulation is off during the run";
    EXPECT_TRUE(dialog.generators.at(0)->started);
    EXPECT_FALSE(dialog.generators.at(1)->started) << "one generator at a time";

    // The result is a copy with a name no stored preset has, so a fallback that took it in can be
    // recognised later.
    std::unique_ptr<Tebik::DPreset> result = system->dspPreset()->clone();
    const Tebik::TIAddr marker = Tebik::TIAddr::fromString(QStringLiteral("/device/name"));
    result->setValue(marker, QStringLiteral("computed"), false);
    // The end is signalled within this call, so the next generator is already started on the
    // following line.
    dialog.generators.at(0)->succeed(*result);
    ASSERT_TRUE(dialog.generators.at(1)->started);
    dialog.generators.at(1)->report(0.5, 2);
    // One run of four is done and the second is half way: (1 + 0.5) / 4 is 37.5%, shown as 37.
    EXPECT_EQ(child<QProgressBar>(dialog, "progressBar")->value(), 37);
    EXPECT_EQ(child<QLabel>(dialog, "progressLabel")->text(), QStringLiteral("Fallback 2/4 - Mode a1\nComputing Auto EQ..."));

    // The generators leave the system on another preset.
    system->setPresetRef(Tebil::PresetRef(storeBeamPreset(blob)));
    // Capturing has to begin before the scripted failure, as the warning is logged during that
    // call.
    ZuvTest::LogCapture log;
    dialog.generators.at(1)->succeed(*result);
    // This is b1. It counts as failed and the dialog goes on to b2, which gives three created and
    // one failed.
    dialog.generators.at(2)->fail();
    EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::Computing) << "a failure moves on to the next mode";
    dialog.generators.at(3)->succeed(*result);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Fallback generation failed:")));
    EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::Report);
    EXPECT_EQ(shownButtons(dialog), QStringList{"closeButton"});
    EXPECT_EQ(child<QLabel>(dialog, "reportLabel")->text(), QStringLiteral("Created 3 fallback presets (1 failed)"));
    EXPECT_TRUE(simulation()->isActive()) << "the simulation's state is back";
    // The reference was moved to another preset during the run, so the dialog itself must have set
    // it back to the one it was opened for.
    EXPECT_EQ(system->lpRef().localPreset(), preset);

    // The existing fallback of a1 took the result in; a2 got a new one.
    ASSERT_TRUE(earlier);
    // Asking for a fallback that exists returns that same object, so the call serves as a lookup
    // here and for a2 below.
    EXPECT_EQ(manager->presetsModel()->createFallbackPreset(preset, QStringLiteral("a1")), earlier.data());
    EXPECT_EQ(earlier->preset()->value(marker).toString(), QStringLiteral("computed"));
    Tebil::PresetObject *a2 = manager->presetsModel()->createFallbackPreset(preset, QStringLiteral("a2"));
    ASSERT_TRUE(a2);
    EXPECT_EQ(a2->preset()->value(marker).toString(), QStringLiteral("computed"));
}

TEST_F(FallbackDialog, NothingSelectedStaysInSetupAndASuccessfulRunReportsItsCount)
{
    Tebil::PresetObject *preset = storeBeamPreset(blob);
    ASSERT_TRUE(preset);
    ScriptedDialog dialog(manager.get(), system, preset);
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        box->setChecked(false);
    // With every group unchecked there is no mode to run, so no generator is made and the dialog
    // keeps its page.
    child<QPushButton>(dialog, "createButton")->click();
    EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::Setup);
    EXPECT_TRUE(dialog.generators.isEmpty());

    // The first box is group b, which leaves the modes b1 and b2.
    dialog.findChildren<QCheckBox *>().at(0)->setChecked(true);
    child<QPushButton>(dialog, "createButton")->click();
    ASSERT_EQ(dialog.modeIds, (QStringList{"b1", "b2"}));
    dialog.generators.at(0)->succeed(*system->dspPreset());
    dialog.generators.at(1)->succeed(*system->dspPreset());
    // Without a failure the report uses another sentence than the one with a count of failed
    // modes.
    EXPECT_EQ(child<QLabel>(dialog, "reportLabel")->text(), QStringLiteral("Successfully created 2 fallback presets"));
}

TEST_F(FallbackDialog, CancelStopsTheRunningGeneratorAndStartsNoFurtherOne)
{
    Tebil::PresetObject *preset = storeBeamPreset(blob);
    ASSERT_TRUE(preset);
    // Serves only to move the system's reference away during the run, so that its return can be
    // checked.
    Tebil::PresetObject *other = storeBeamPreset(blob);
    // The simulation is off beforehand and has to stay off: a cancelled run restores the state it
    // found instead of switching the simulation on.
    simulation()->setActive(false);
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
        ScriptedDialog dialog(manager.get(), system, preset);
        child<QPushButton>(dialog, "createButton")->click();
        ASSERT_EQ(dialog.generators.size(), 4);
        // One finished run makes the report say 1 of 4, and it makes the second generator the one
        // that is running when the cancel comes.
        dialog.generators.at(0)->succeed(*system->dspPreset());
        system->setPresetRef(Tebil::PresetRef(other));
        // A dialog receives Escape as reject. During a run that has to act like the cancel button
        // and lead to the report.
        if (byEscape)
            dialog.reject();
        else
            child<QPushButton>(dialog, "cancelButton")->click();
        EXPECT_TRUE(dialog.generators.at(1)->cancelled);
        // Ending the cancelled generator emits finished as a normal end does, and the dialog must
        // not take it as the sign to start the next mode.
        EXPECT_FALSE(dialog.generators.at(2)->started || dialog.generators.at(3)->started);
        EXPECT_EQ(dialog.mode(), FallbackPresetCreationDialog::Report);
        EXPECT_EQ(child<QLabel>(dialog, "reportLabel")->text(),
                  QStringLiteral("Cancelled: Created 1 of 4 fallback presets"));
        EXPECT_FALSE(simulation()->isActive());
        EXPECT_EQ(system->lpRef().localPreset(), preset);
    }
}

TEST_F(FallbackDialog, ARunOfTheRealGeneratorsEndsInTheReportWithTheSystemGivenBack)
{
    Tebil::Mom::reseedEachRun = true;
    // Tiny optimiser settings keep each run short.
    blob.optimizer_params.order = 2;
    blob.optimizer_params.spacing = 1.0;
    blob.optimizer_params.spacing_angle = 100.0;
    blob.optimizer_params.go_population = 10;
    blob.optimizer_params.n_gens = 4;
    blob.optimizer_params.n_freq_nodes = 3;
    blob.optimizer_params.use_postoptim = false;
    // Stored only after the optimiser settings have been changed, since the generators are to run
    // with what the preset holds.
    Tebil::PresetObject *preset = storeBeamPreset(blob);
    ASSERT_TRUE(preset);
    simulation()->setActive(true);
    {
        // Lives in its own scope so that it is destroyed before the thread pool is drained below.
        FallbackPresetCreationDialog dialog(manager.get(), system, preset);
        ASSERT_EQ(dialog.mode(), FallbackPresetCreationDialog::Setup);
        // Takes out group a. Group c has no modes, so b1 and b2 remain, the 2 in the report.
        dialog.findChildren<QCheckBox *>().at(1)->setChecked(false);
        child<QPushButton>(dialog, "createButton")->click();
        EXPECT_FALSE(simulation()->isActive());
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return dialog.mode() == FallbackPresetCreationDialog::Report; }, 120000));
        const QString report = child<QLabel>(dialog, "reportLabel")->text();
        // With so small a search a mode may fail, so a report that counts failures is accepted as
        // well. What matters is that the run ends and the system and the simulation are given
        // back.
        EXPECT_TRUE(report.startsWith(QStringLiteral("Successfully created 2 "))
                    || report.startsWith(QStringLiteral("Created ")))
            << report.toStdString();
        EXPECT_TRUE(simulation()->isActive());
        EXPECT_EQ(system->lpRef().localPreset(), preset);
    }
    // Work still in the pool ends here, and the events it posted are delivered while the world
    // they may refer to still exists.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace
