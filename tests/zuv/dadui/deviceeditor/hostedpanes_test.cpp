// The device editor's sync box, preset library page, local preset box and
// rigging editor as the library registers them: each pane holds its widget,
// is fed the object the editor shows (the sync box only a device with DSP,
// the rigging editor only a riggable system), and passes the widgets'
// requests on to the editor. Over the beam project's amplifier world.

#include "beamproject.h"
#include "twochannelboxes.h"

#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/deviceeditor/hostedpanes.h"
#include "zuv/dadui/presetlib/daddevicepresetlibrarywidget.h"
#include "zuv/dadui/presetlib/dadlocalpresetbox.h"
#include "zuv/dadui/rigging/riggablespeakereditor.h"
#include "zuv/dadui/sync/dadsyncwidget.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Zuv::Dad::DeviceEditor;
using Zuv::Dad::DeviceEditorPane;

namespace {

class HostedPanesTest : public BeamProject::World
{
protected:
    void SetUp() override { installSpeakers(TwoChannelBoxes::twoChannelBoxes); }
    void TearDown() override { editor.reset(); }

    DeviceEditor &makeEditor()
    {
        actions = std::make_unique<Zuv::Dad::DeviceActionManager>(manager.get(), false, nullptr);
        editor = std::make_unique<DeviceEditor>(manager.get(), nullptr, configuration.get(), actions.get(), nullptr,
                                                nullptr, nullptr, QList<QAction *>());
        return *editor;
    }
    Tebil::LoudspeakerSystemObject *addSystem(const QString &type, const QString &name)
    {
        const int id = devices->addSpeakerSystem(type, QString(), name, 0);
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }
    template<typename Pane>
    Pane *hosted(DeviceEditorPane::Kind kind) const
    {
        return qobject_cast<Pane *>(editor->pane(kind));
    }

    std::unique_ptr<Zuv::Dad::DeviceActionManager> actions;
    std::unique_ptr<DeviceEditor> editor;
};

TEST_F(HostedPanesTest, EachKindHoldsItsWidgetUnderTheFormsName)
{
    DeviceEditor &e = makeEditor();
    auto *sync = hosted<Zuv::Dad::SyncWidgetPane>(DeviceEditorPane::SyncWidget);
    auto *library = hosted<Zuv::Dad::PresetLibraryPane>(DeviceEditorPane::PresetLibrary);
    auto *local = hosted<Zuv::Dad::LocalPresetPane>(DeviceEditorPane::LocalPresetBox);
    auto *rigging = hosted<Zuv::Dad::RiggableSpeakerPane>(DeviceEditorPane::RiggableSpeakerEditor);
    ASSERT_TRUE(sync && library && local && rigging);
    EXPECT_EQ(sync->objectName(), QStringLiteral("syncWidget"));
    EXPECT_EQ(library->objectName(), QStringLiteral("presetLibWidget"));
    EXPECT_EQ(local->objectName(), QStringLiteral("localPresetBox"));
    EXPECT_EQ(rigging->objectName(), QStringLiteral("riggableSpeakerEditor"));
    // Each sits in the editor's form.
    for (QWidget *pane : {static_cast<QWidget *>(sync), static_cast<QWidget *>(library),
                          static_cast<QWidget *>(local), static_cast<QWidget *>(rigging)})
        EXPECT_TRUE(e.isAncestorOf(pane));
    // At least as wide as the form says; as high as the widget's rows need, with no fixed height to cut them.
    EXPECT_EQ(sync->minimumWidth(), 200);
    EXPECT_EQ(sync->minimumHeight(), 0);
    // The local preset box holds the scenario's presets for the device.
    EXPECT_TRUE(local->widget()->menu());
}

TEST_F(HostedPanesTest, TheShownObjectReachesTheWidgetsItFits)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    ASSERT_TRUE(beam && line);
    makeEditor();
    auto *sync = hosted<Zuv::Dad::SyncWidgetPane>(DeviceEditorPane::SyncWidget);
    auto *rigging = hosted<Zuv::Dad::RiggableSpeakerPane>(DeviceEditorPane::RiggableSpeakerEditor);
    ASSERT_TRUE(sync && rigging);

    editor->selectObject(beam);
    EXPECT_EQ(sync->widget()->object(), beam);
    EXPECT_EQ(hosted<Zuv::Dad::PresetLibraryPane>(DeviceEditorPane::PresetLibrary)->object(), beam);
    EXPECT_EQ(hosted<Zuv::Dad::LocalPresetPane>(DeviceEditorPane::LocalPresetBox)->object(), beam);
    EXPECT_EQ(rigging->widget()->object(), beam);

    // A line array has no DSP of its own, but rigging rows.
    editor->selectObject(line);
    EXPECT_EQ(sync->widget()->object(), nullptr);
    EXPECT_EQ(rigging->widget()->object(), line);
    EXPECT_EQ(rigging->object(), line);
    // The rigging editor finds the line's splay actions at the action manager.
    EXPECT_EQ(rigging->widget()->autoSplayButton()->action(), actions->autoSplayAction(line));
    ASSERT_TRUE(actions->autoSplayAction(line));

    // A refresh reads the same object again.
    rigging->refresh();
    EXPECT_EQ(rigging->widget()->object(), line);
}

TEST_F(HostedPanesTest, TheWidgetsRequestsReachTheEditor)
{
    makeEditor();
    QSignalSpy doctor(editor.get(), &DeviceEditor::deviceDoctorRequested);
    QSignalSpy upm(editor.get(), &DeviceEditor::upmRequestedForDevice);
    auto *sync = hosted<Zuv::Dad::SyncWidgetPane>(DeviceEditorPane::SyncWidget);
    auto *library = hosted<Zuv::Dad::PresetLibraryPane>(DeviceEditorPane::PresetLibrary);
    ASSERT_TRUE(sync && library);

    Q_EMIT sync->widget()->deviceDoctorRequested(nullptr);
    Q_EMIT library->widget()->deviceDoctorRequested(nullptr);
    Q_EMIT sync->widget()->upmRequestedForDevice(nullptr);
    EXPECT_EQ(doctor.count(), 2);
    EXPECT_EQ(upm.count(), 1);
}

} // namespace
