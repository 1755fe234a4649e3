// The device preset library page over a beam-steered system of the speaker
// world linked to its simulated array: the device section by the link's
// state, the two upload modes, the naming rows, the orphaned-fallback
// warning and the shared device model's requests.
#include "../sync/speakerworld.h"
#include "typeinto.h"
#include "../sync/syncwidgetsupport.h"

#include "zuv/dadui/presetlib/daddevicepresetlibrarywidget.h"
#include "zuv/dadui/presetlib/userpresetlibsyncdialog.h"

#include "tebil/devices/userpresetlibsyncrequest.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"
#include "tebil/devpresetsui/userpresettableview.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/localuserpresetmodel.h"

#include "tebik/binpreset/presetmapping.h"
#include "tebik/device/presets/presetlistsyncer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Zuv::Dad::DadDevicePresetLibraryWidget;
using ZuvTest::waitUntil;

// Searches all descendants by object name and type. The result is null when either does not match,
// so a renamed widget in the form shows up as a null pointer in these tests.
template<class W>
W *child(QWidget &widget, const char *name)
{
    return widget.findChild<W *>(QString::fromLatin1(name));
}

//! Selects exactly one row. selectRow() toggles instead when the application still believes a
//! modifier key is held, which an earlier test's key events can leave behind.
void selectOnlyRow(QAbstractItemView *view, int row)
{
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class PresetLibraryPage : public SpeakerWorld::World
{
protected:
    //! The page over the linked system, with its local model; false when the link does not settle.
    bool open(bool linked = true)
    {
        mapped = linked ? link() : nullptr;
        // A link that does not settle ends here, before any page exists. Tests therefore assert
        // the result of open() before they use the page or the local model.
        if (linked && !mapped)
            return false;
        if (!linked) {
            system = addSystem();
            // An empty unique id leaves the system without a device to map to. It is cleared
            // before the model of connected devices is built, so that the model does not see a
            // link first.
            system->setValue(QStringLiteral("dsp.unique_id"), QVariant());
            // The page needs a device mapper even when nothing is linked. As link() is not called
            // on this path, the model that supplies the mapper is made here.
            connected = std::make_unique<Tebil::SystemConnectedDevicesModel>(&deviceManager, &cusManager,
                                                                             manager.get(), configuration.get());
            mapper = connected->deviceMapper();
        }
        local = std::make_unique<Tebil::LocalUserPresetModel>(manager->presetsModel(), mapper,
                                                              configuration->dsdPresetLibFacade().get());
        page = std::make_unique<DadDevicePresetLibraryWidget>();
        page->setModels(local.get(), mapper);
        page->setDatabaseDevice(system);
        return true;
    }

    //! A local preset of the system, with a fallback for failure mode "a" when asked.
    Tebil::PresetObject *addLocalPreset(const QString &name, bool withFallback)
    {
        // Saving hands back no preset, so the new one is searched for by its name. If several
        // share the name the last one is taken, and if none has it the result is null, which
        // callers must check.
        local->saveDeviceStateAs(name);
        Tebil::PresetObject *made = nullptr;
        for (Tebil::PresetObject *preset : local->scenarioPresets()) {
            if (preset->value(QStringLiteral("name")).toString() == name)
                made = preset;
        }
        if (made && withFallback)
            manager->presetsModel()->createFallbackPreset(made, QStringLiteral("a"));
        return made;
    }

    QPushButton *upload() { return child<QPushButton>(*page, "buttonUpload"); }

    // Counts the commands of type 6 that the simulated host has received so far. The total grows
    // through the whole test, so it is meaningful as a difference between two moments.
    int storeCommands() const
    {
        int count = 0;
        for (const Tebik::BasicHeader &header : host.commands())
            count += header.type() == 6 ? 1 : 0;
        return count;
    }

    // Stands in for real message boxes and keeps their titles, texts and formats, so that a failed
    // upload can be checked without a box to close.
    SyncWidgetSupport::RecordingPrompt prompt;
    QPushButton *download() { return child<QPushButton>(*page, "buttonDownload"); }

    Tebil::MappedSpeaker *mapped = nullptr;
    // Declared before the page and so destroyed after it: the page works with a plain pointer to
    // this model, which must stay valid until the page is gone.
    std::unique_ptr<Tebil::LocalUserPresetModel> local;
    std::unique_ptr<DadDevicePresetLibraryWidget> page;
};

TEST_F(PresetLibraryPage, WithoutALinkedDeviceOnlyTheLocalSectionShows)
{
    ASSERT_TRUE(open(false));
    EXPECT_EQ(page->sectionState(), DadDevicePresetLibraryWidget::NoDevice);
    // The page is never shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the widget itself was hidden.
    EXPECT_TRUE(child<QGroupBox>(*page, "groupDevice")->isHidden());
    EXPECT_TRUE(upload()->isHidden());
    EXPECT_TRUE(download()->isHidden());
    EXPECT_FALSE(child<QGroupBox>(*page, "groupLocal")->isHidden());
    EXPECT_FALSE(child<QCheckBox>(*page, "filterMountingBox")->isHidden()) << "a speaker system";
    auto *table = child<Zuv::Sui::UserPresetTableView>(*page, "tableLocal");
    EXPECT_TRUE(table->isColumnHidden(1)) << "not of the amplifier-module family";

    // An amplifier module of the family shows the column and no mounting filter.
    const int id = devices->addAmplifier(65, 0, 7, 4, QStringLiteral("Module"), Tebik::PresetInfoList::Index(0, false, 0));
    // Changing the device on an open page must switch both things at once: column 1 appears and
    // the mounting filter goes, the reverse of what a speaker system shows.
    page->setDatabaseDevice(devices->deviceObjectAt(devices->rowOfId(id)));
    EXPECT_FALSE(table->isColumnHidden(1));
    EXPECT_TRUE(child<QCheckBox>(*page, "filterMountingBox")->isHidden());
    // Without a device the column is hidden again, so the state of the amplifier module does not
    // linger.
    page->setDatabaseDevice(nullptr);
    EXPECT_TRUE(table->isColumnHidden(1));
}

TEST_F(PresetLibraryPage, AnOfflineDeviceDisablesTheDeviceSectionAndTheTransfers)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(open());
    EXPECT_EQ(page->sectionState(), DadDevicePresetLibraryWidget::Ready);
    EXPECT_NE(page->deviceModel(), nullptr);
    EXPECT_FALSE(child<QGroupBox>(*page, "groupDevice")->isHidden());
    EXPECT_TRUE(child<QGroupBox>(*page, "groupDevice")->isEnabled());
    EXPECT_TRUE(child<QLabel>(*page, "devErrorLabel")->isHidden());
    // The host stops answering, and the loss is noticed after some time, hence the wait. The
    // device section then stays in place but disabled, unlike the page without a link, where it is
    // hidden.
    host.setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return page->sectionState() == DadDevicePresetLibraryWidget::Unavailable; }, 5000));
    EXPECT_FALSE(child<QGroupBox>(*page, "groupDevice")->isHidden());
    EXPECT_FALSE(child<QGroupBox>(*page, "groupDevice")->isEnabled());
    EXPECT_FALSE(upload()->isEnabled());
    EXPECT_FALSE(download()->isEnabled());
}

TEST_F(PresetLibraryPage, SelectedPresetsGoToTheDeviceUnlessANewOneIsBeingNamed)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(open());
    Tebil::PresetObject *preset = addLocalPreset(QStringLiteral("Plain"), false);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(upload()->text(), QStringLiteral("Upload")) << "the whole word, as Download beside it";
    EXPECT_EQ(upload()->toolTip(), QStringLiteral("Upload selected presets to device"));
    EXPECT_FALSE(upload()->isEnabled()) << "nothing selected";
    auto *table = child<Zuv::Sui::UserPresetTableView>(*page, "tableLocal");
    // The row is asked for by preset and not assumed, since the table's order is the model's
    // business.
    const int row = local->rowOfPreset(preset);
    ASSERT_GE(row, 0);
    selectOnlyRow(table, row);
    EXPECT_TRUE(upload()->isEnabled());

    // Starts the naming of a new preset, which adds an insertion row to the local model. Upload
    // must be held back until that row is gone.
    child<QPushButton>(*page, "newPresetButton")->click();
    EXPECT_TRUE(local->hasInsertionRow());
    EXPECT_FALSE(upload()->isEnabled()) << "a new local preset is being named";
    // Ends the naming by hand: the editor is closed or cancelled first, where there still is one,
    // and the insertion row is removed after it. Without this the row would keep Upload disabled
    // for the rest of the test.
    table->closePersistentEditor(table->currentIndex());
    QWidget *editor = table->indexWidget(table->currentIndex());
    if (editor)
        QTest::keyClick(editor, Qt::Key_Escape);
    local->removeInsertionRow();
    // The row is looked up again, because adding and removing the insertion row can move the
    // preset and change the selection.
    selectOnlyRow(table, local->rowOfPreset(preset));
    ASSERT_TRUE(upload()->isEnabled());

    // An array that refuses the store: the failure comes back as the upload box.
    array->refuseType = qMakePair(quint8(6), quint16(1));
    // Taken right before the click, so that store commands from earlier steps are not mistaken for
    // this upload.
    const int stores = storeCommands();
    upload()->click();
    // First the command must reach the device, then the box may appear. Checked apart, this tells
    // an upload that the array refused from one that was never sent.
    EXPECT_TRUE(waitUntil([&] { return storeCommands() > stores; }, 5000)) << "the preset went to the device";
    ASSERT_TRUE(waitUntil([&] { return !prompt.boxTitles.isEmpty(); }, 5000));
    EXPECT_EQ(prompt.boxTitles.first(), QStringLiteral("Preset Upload Failed"));
    EXPECT_TRUE(prompt.boxTexts.first().startsWith(QStringLiteral("<h3>Failed to upload presets to device:</h3> ")));
    // The text contains heading markup, so the box has to be opened as rich text or the tags would
    // be shown to the user.
    EXPECT_EQ(prompt.boxFormats.first(), Qt::RichText);
}

TEST_F(PresetLibraryPage, FallbacksInTheLocalLibraryTurnUploadIntoTheLibrarySync)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(open());
    ASSERT_NE(addLocalPreset(QStringLiteral("Primary"), true), nullptr);
    ASSERT_TRUE(local->hasPresetsWithFallbacks());
    page->show();
    EXPECT_EQ(upload()->text(), QStringLiteral("Sync Library"));
    EXPECT_EQ(upload()->toolTip(), QStringLiteral("Synchronize entire local library to device (required for fallbacks)"));
    EXPECT_TRUE(upload()->isEnabled()) << "no selection needed";
    upload()->click();
    // The click returns while the dialog is still open, which is why it can be found as a child of
    // the page and examined here.
    auto *dialog = page->findChild<Zuv::Dad::UserPresetLibSyncDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The dialog deletes itself once closed, so the pointer must not be used after the close() at
    // the end of this test.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // One regular preset is counted, although the library also holds its fallback: fallbacks are
    // not part of this number.
    EXPECT_EQ(child<QLabel>(*dialog, "regularCountLabel")->text(), QStringLiteral("1"));
    dialog->close();
}

TEST_F(PresetLibraryPage, OrphanedFallbacksOnTheDeviceAreCountedInTheWarning)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(open());
    auto *warning = child<QLabel>(*page, "orphanFallbackWarningLabel");
    EXPECT_TRUE(warning->isHidden());

    // Two fallbacks whose primaries the device does not hold.
    local->saveDeviceStateAs(QStringLiteral("Spare"));
    const Tebik::DPreset *spare = local->scenarioPresets().first()->preset();
    // Both mapping entries point to this one slot, while their primaries, 5 and 6, are never
    // stored.
    const Tebik::PresetInfoList::Index fallbackSlot(0, false, 16);
    QList<Tebik::FallbackMappingEntry> entries;
    for (quint8 missing : {quint8(5), quint8(6)}) {
        Tebik::FallbackMappingEntry entry;
        entry.primary = Tebik::PresetInfoList::Index(missing, false, 0);
        entry.deviceSpec = {SpeakerWorld::FirstModeCode};
        entry.fallback = fallbackSlot;
        entries << entry;
    }
    // The request carries no regular presets, one fallback and one block of mappings under key 0.
    // As no primary goes with it, both mappings end up orphaned on the device.
    auto *request = new Tebil::UserPresetLibSyncRequest(device, {}, {{spare, fallbackSlot}},
                                                        {{quint8(0), Tebik::encodeFallbackMappings(entries)}});
    // The request deletes itself when it is done, so its destruction serves as the end signal and
    // the test must not delete it.
    QSignalSpy ended(request, &QObject::destroyed);
    ASSERT_TRUE(ended.wait(10000));
    // The count follows the mappings, not the stored presets: one fallback named by two entries
    // with missing primaries gives 2. The page's model learns of it after the request has ended,
    // so the test waits.
    ASSERT_TRUE(waitUntil([&] { return page->deviceModel()->orphanedFallbackCount() == 2; }, 5000))
        << page->deviceModel()->orphanedFallbackCount();
    EXPECT_TRUE(waitUntil([&] { return !warning->isHidden(); }, 5000));
    EXPECT_EQ(warning->text(), QStringLiteral("Device contains 2 orphaned fallback preset(s)"));
}

TEST_F(PresetLibraryPage, TheSharedDeviceModelsRequestsAreAnsweredOnlyInTheActiveWindow)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(open());
    Tebil::DeviceUserPresetModel *model = page->deviceModel();
    ASSERT_NE(model, nullptr);
    // One user preset on the device.
    local->saveDeviceStateAs(QStringLiteral("Stored"));
    const Tebik::PresetInfoList::Index index(0, false, 0);
    auto *request = new Tebil::UserPresetLibSyncRequest(
        device, {{local->scenarioPresets().first()->preset(), index}}, {}, {});
    QSignalSpy ended(request, &QObject::destroyed);
    ASSERT_TRUE(ended.wait(10000));
    // For a preset that is not listed yet, rowOf() is expected to give a row at or beyond the row
    // count, so this waits until the model has taken up the stored preset.
    ASSERT_TRUE(waitUntil([&] { return model->rowOf(index) < model->rowCount(); }, 5000));
    auto *table = child<Zuv::Sui::UserPresetTableView>(*page, "tableDevice");
    // An item view creates its editors as children of the viewport, so the number of line edits
    // there tells whether a name is being edited.
    const auto editors = [&] { return table->viewport()->findChildren<QLineEdit *>().size(); };
    // The page has not been shown, and the next check depends on that: in an active window the
    // same request would open an editor.
    ASSERT_NE(QApplication::activeWindow(), page.get());
    // The device model is shared, so its signal reaches every page that uses it. Emitting it here
    // acts as a rename asked for elsewhere, which this page must ignore while its window is not
    // active.
    Q_EMIT model->presetRenameRequested(index);
    EXPECT_EQ(editors(), 0) << "another window asked";

    page->show();
    // Activation takes effect through the event loop on some platforms, so the test waits for it
    // before asking again.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == page.get(); }, 2000));
    Q_EMIT model->presetRenameRequested(index);
    EXPECT_EQ(editors(), 1) << "the page in use opens the name editor";
}

} // namespace

namespace {

TEST_F(PresetLibraryPage, ALocalPresetNameTypedOnBeyondWhatThePresetKeepsSaysSo)
{
    // Naming a local preset needs no device, so the page is opened without a link.
    ASSERT_TRUE(open(false));
    ASSERT_TRUE(addLocalPreset(QStringLiteral("Stored"), false));
    auto *table = child<Zuv::Sui::UserPresetTableView>(*page, "tableLocal");
    ASSERT_TRUE(table);
    ASSERT_GT(table->model()->rowCount(), 0);
    // The cast selects the base view's public edit() with one argument, which an override of the
    // protected overload in a derived class would hide.
    static_cast<QAbstractItemView *>(table)->edit(table->model()->index(0, 0));
    auto *name = table->findChild<QLineEdit *>();
    ASSERT_TRUE(name);
    ZuvTest::typeInto(name, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
    // The text is cut after 22 characters, in the middle of "Hang": "Main Hall Upper Left " takes
    // 21 and the H is the last that fits. The tooltip then gives the reason.
    EXPECT_EQ(name->text().toStdString(), "Main Hall Upper Left H");
    EXPECT_EQ(name->toolTip().toStdString(), "A name has at most 22 characters.");
}

TEST_F(PresetLibraryPage, NamingANewDevicePresetHoldsTheDownloadBack)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(open());
    Tebil::DeviceUserPresetModel *model = page->deviceModel();
    ASSERT_NE(model, nullptr);
    local->saveDeviceStateAs(QStringLiteral("Stored"));
    const Tebik::PresetInfoList::Index index(0, false, 0);
    auto *request = new Tebil::UserPresetLibSyncRequest(
        device, {{local->scenarioPresets().first()->preset(), index}}, {}, {});
    QSignalSpy ended(request, &QObject::destroyed);
    ASSERT_TRUE(ended.wait(10000));
    ASSERT_TRUE(waitUntil([&] { return model->rowOf(index) < model->rowCount(); }, 5000));

    auto *table = child<Zuv::Sui::UserPresetTableView>(*page, "tableDevice");
    EXPECT_FALSE(download()->isEnabled()) << "nothing selected";
    selectOnlyRow(table, model->rowOf(index));
    EXPECT_TRUE(download()->isEnabled());
    child<QPushButton>(*page, "newPresetDeviceButton")->click();
    EXPECT_NE(model->pendingRowState(), Tebil::DeviceUserPresetModel::NoPendingRow);
    // The stored preset is selected again, because starting the new name can move the selection.
    // With a valid selection in place, the pending name is the one thing left that can disable
    // Download.
    selectOnlyRow(table, model->rowOf(index));
    EXPECT_FALSE(download()->isEnabled()) << "a new device preset is being named";
}

} // namespace
