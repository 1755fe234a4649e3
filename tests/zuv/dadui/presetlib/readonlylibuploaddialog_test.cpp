// The upload dialog over the speaker world's array on loopback, the library
// presets stored from the array's own preset and the description written
// into the scenario: the button by selection and duplicates, the summary,
// and the report after a good and after a refused upload.
#include "../sync/speakerworld.h"

#include "zuv/dad/presetlib/devicelibuploadmodel.h"
#include "zuv/dadui/presetlib/readonlylibuploaddialog.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "waituntil.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>

namespace {

using Zuv::Dad::ReadOnlyLibUploadDialog;
using ZuvTest::waitUntil;

// Looks a widget up by its object name anywhere below the dialog. findChild gives null when the
// name or the type W does not match, and many callers below dereference the result at once, so a
// renamed widget crashes the test instead of failing an expectation.
template<class W>
W *part(QWidget &widget, const char *name)
{
    return widget.findChild<W *>(QString::fromLatin1(name));
}

class LibUploadDialog : public SpeakerWorld::World
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a bound
        // and linked array.
        ASSERT_TRUE(bound);
        ASSERT_TRUE(link());
        addPresets({"A01 First", "A02 <Second>"});
        manager->scenario()->setValue(
            QStringLiteral("description"),
            QStringLiteral("Venue\nversion: 5\nminis: %1 -> dsi01").arg(system->typeId().toString()));
    }

    void addPresets(std::initializer_list<const char *> names)
    {
        // ASSERT in a helper leaves only the helper: the loop stops at the first refused name, but
        // a test body that called it goes on.
        for (const char *name : names)
            ASSERT_GE(manager->presetsModel()->storeDevicePresetAs(system, QString::fromLatin1(name)), 0) << name;
    }

    std::unique_ptr<ReadOnlyLibUploadDialog> makeDialog()
    {
        return std::make_unique<ReadOnlyLibUploadDialog>(manager->presetsModel(), connected.get(), *manager->scenario());
    }
};

TEST_F(LibUploadDialog, UploadsTheSelectionAndReportsSuccess)
{
    auto dialog = makeDialog();
    auto *table = part<QTableView>(*dialog, "deviceTable");
    auto *upload = part<QPushButton>(*dialog, "uploadButton");
    ASSERT_TRUE(table && upload);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Read-only Device Lib Upload..."));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_FALSE(upload->isEnabled()) << "nothing selected";
    EXPECT_FALSE(part<QTextBrowser>(*dialog, "projectSummaryBrowser")->toPlainText().trimmed().isEmpty());

    table->selectRow(0);
    ASSERT_TRUE(upload->isEnabled());
    upload->click();
    // Checked right after the click, with no events processed in between: the buttons must already
    // be off, so that a second upload cannot start during the first.
    EXPECT_FALSE(part<QStackedWidget>(*dialog, "buttonStack")->isEnabled());
    auto *report = part<QLabel>(*dialog, "reportLabel");
    ASSERT_TRUE(waitUntil([&] { return !report->text().isEmpty(); }, 15000));
    EXPECT_EQ(report->text(), QStringLiteral("Successfully uploaded Preset Lib on 1 device(s)"));
    // isHidden rather than isVisible: the dialog is never shown here, so isVisible would be false
    // for every widget in it.
    EXPECT_TRUE(part<QLabel>(*dialog, "errorIcon")->isHidden());
    EXPECT_EQ(part<QStackedWidget>(*dialog, "introStack")->currentWidget()->objectName(), QStringLiteral("reportPage"));
    EXPECT_EQ(part<QStackedWidget>(*dialog, "buttonStack")->currentWidget()->objectName(), QStringLiteral("closeButtonPage"));
    EXPECT_TRUE(part<QStackedWidget>(*dialog, "buttonStack")->isEnabled());
    EXPECT_EQ(array->encoderSlots().size(), 225);
}

TEST_F(LibUploadDialog, RefusedEraseIsReportedWithTheIcon)
{
    // Set before the click, so the refusal is in place when the first command of that type
    // arrives.
    array->refuseType = qMakePair(quint8(7), quint16(0x0101));
    auto dialog = makeDialog();
    auto *table = part<QTableView>(*dialog, "deviceTable");
    table->selectRow(0);
    part<QPushButton>(*dialog, "uploadButton")->click();
    auto *report = part<QLabel>(*dialog, "reportLabel");
    ASSERT_TRUE(waitUntil([&] { return !report->text().isEmpty(); }, 15000));
    EXPECT_EQ(report->text(), QStringLiteral("<b>Upload failed on 1 of 1 devices</b>"));
    EXPECT_FALSE(part<QLabel>(*dialog, "errorIcon")->isHidden());
    // The refusal came before anything was written: no encoder slot was filled.
    EXPECT_TRUE(array->encoderSlots().isEmpty());
}

TEST_F(LibUploadDialog, DuplicateSlotsKeepTheButtonOff)
{
    // SetUp already stored "A01 First", so slot A01 is now taken twice.
    addPresets({"A01 Again"});
    auto dialog = makeDialog();
    auto *table = part<QTableView>(*dialog, "deviceTable");
    table->selectRow(0);
    // With the selection proven, the disabled button can only come from the duplicate and not from
    // an empty selection.
    ASSERT_TRUE(table->selectionModel()->hasSelection());
    EXPECT_FALSE(part<QPushButton>(*dialog, "uploadButton")->isEnabled());
}

} // namespace
