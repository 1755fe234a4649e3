// The flashing dialog over the stand-in programmer, and the VX4 group box's
// export through the write queue.
#include "designerprojecttestsupport.h"

#include "zuv/designer/exports/exportvx4groupbox.h"
#include "zuv/designer/exports/flashlogbox.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"

#include "tebik/config/presetcipher.h"
#include "tebik/preset/util/filenames.h"

#include "../../tebil/designer/flashtoolsfixture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDomDocument>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace DesignerTest;

namespace {

class DesignerExports : public ProjectManagementFixture
{
protected:
    FlashTools mTools;
};

//! Runs the dialog until its button reads \a text, then clicks it.
void clickWhenReads(FlashLogBox &box, const QString &text)
{
    // The timer fires once an event loop runs, so this must be called before box.exec(). With the
    // box as context the call is dropped if the box is destroyed first; the text is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, &box, [&box, text] {
        if (!ZuvTest::waitUntil([&] { return box.button()->text() == text; }, 60000)) {
            ADD_FAILURE() << "the button never read " << text.toStdString();
            box.reject();
            return;
        }
        QTest::mouseClick(box.button(), Qt::LeftButton);
    });
}

} // namespace

TEST_F(DesignerExports, TheDialogShowsTheProgrammersOutputAndItsResult)
{
    openManaged(141);
    struct Case
    {
        int code;
        QString result;
    };
    // Codes are shown in hexadecimal: 1 reads the same, 255 becomes ff, and 0 selects the success
    // text instead.
    const QList<Case> cases = {
        {0, "Flash finished successfully."},
        {1, "Flash exited with error code 1."},
        {255, "Flash exited with error code ff."},
    };
    for (const Case &c : cases) {
        qputenv("FLASHROM_STUB_EXIT", QByteArray::number(c.code));
        FlashLogBox box(&manager(), 1);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Flashing Device ..."));
        EXPECT_FALSE(box.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(box.button()->text(), QStringLiteral("Cancel"));
        clickWhenReads(box, QStringLiteral("Close"));
        box.exec();
        // exec() has returned, but the box lives until the end of this pass, so its log can still
        // be read.
        const QString log = box.logView()->toPlainText();
        EXPECT_TRUE(log.startsWith(QStringLiteral("Starting to flash device...stub flashrom -p "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("stub progress on stderr"))) << log.toStdString();
        EXPECT_TRUE(log.contains(c.result)) << log.toStdString();
        // Compares two booleans: the upload hint must be absent for 0 and present for 1 and 255.
        EXPECT_EQ(log.contains(QStringLiteral("Upload Designer Project")), c.code != 0);
        EXPECT_FALSE(box.isVisible());
    }
    // The code stands right-aligned in eight places (the view collapses the spaces).
    EXPECT_TRUE(FlashLogBox::resultHtml(1).startsWith(QStringLiteral("<b>Flash exited with error code        1.</b>")));
    // ff fills two of the eight places, leaving six padding spaces after the separating one, seven
    // in all; the single digit above has eight.
    EXPECT_TRUE(FlashLogBox::resultHtml(255).startsWith(QStringLiteral("<b>Flash exited with error code       ff.")));
    EXPECT_TRUE(FlashLogBox::resultHtml(1).contains(QStringLiteral("inside the Brenholt Tarvos window.</p>")));
    // Compared whole, not by its start: -1 yields neither a code nor the advice paragraph.
    EXPECT_EQ(FlashLogBox::resultHtml(-1), QStringLiteral("<b>Failed to flash device."));
}

TEST_F(DesignerExports, CancelKillsTheProgrammerAndTheButtonThenCloses)
{
    openManaged(141);
    qputenv("FLASHROM_STUB_SLEEP", "30");
    FlashLogBox box(&manager(), 0);
    QSignalSpy cancel(&box, &FlashLogBox::cancelRequested);
    // Both clicks happen inside exec(). Capturing by reference holds because exec() is called in
    // this same scope.
    QTimer::singleShot(0, &box, [&] {
        // A failed wait ends the dialog too, so the test fails instead of hanging in exec().
        if (!ZuvTest::waitUntil([&] { return manager().isFlashing(); }, 60000)) {
            ADD_FAILURE() << "flashing never started";
            box.reject();
            return;
        }
        QTest::mouseClick(box.button(), Qt::LeftButton);
        if (!ZuvTest::waitUntil([&] { return box.button()->text() == QLatin1String("Close"); }, 60000)) {
            ADD_FAILURE() << "the button never read Close";
            box.reject();
            return;
        }
        EXPECT_EQ(cancel.count(), 1);
        // Cancel no longer asks the model; the button closes.
        QTest::mouseClick(box.button(), Qt::LeftButton);
    });
    box.exec();
    // Counted again after the dialog ended: the second click must not have emitted the signal a
    // second time.
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_FALSE(manager().isFlashing());
    // Killed: flashrom's end reads as a failure, never as success.
    EXPECT_TRUE(box.logView()->toPlainText().contains(QStringLiteral("Flash exited with error code")));
    EXPECT_FALSE(box.logView()->toPlainText().contains(QStringLiteral("successfully")));
}

TEST_F(DesignerExports, TheVx4ExportWaitsForThePresetWriteAndRemembersItsFile)
{
    openManaged(134);
    select(0);
    ExportVx4GroupBox box(&manager());
    EXPECT_EQ(box.title(), QStringLiteral("VX4"));
    EXPECT_EQ(box.exportButton()->text(), QStringLiteral("Export VX4 FIR"));
    EXPECT_EQ(box.plainExportButton()->text(), QStringLiteral("Export VX4 FIR (plain text)"));

    // An edit is pending: nothing is written until the working preset is.
    mFirsComplete = false;
    // With the FIRs reported incomplete, this edit leaves a preset write pending, and the export
    // clicked next has to queue behind it.
    touch(QStringLiteral("Edited VX4"));
    prompt.saveNames = QStringList{path("plain")};
    QTest::mouseClick(box.plainExportButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.dialogs.last(), (QStringList{"save", "Export vx4 XML...",
                                                 Tebik::existingUserFolder(QStandardPaths::DocumentsLocation)}));
    // The name was given without a suffix: "plain" becomes "plain.xml". The path is stored as soon
    // as the dialog is answered, before the file exists.
    EXPECT_EQ(QSettings().value(QStringLiteral("vx4XmlExportPath")).toString(), path("plain.xml"));
    EXPECT_FALSE(QFile::exists(path("plain.xml")));
    quiesce();
    mFirsComplete = true;
    // Releases the pending preset write and, after it, the export. The flag is set first so that
    // the FIRs count as complete by then.
    manager().onAllFirsCompleted();
    ASSERT_TRUE(QFile::exists(path("plain.xml")));
    QFile plain(path("plain.xml"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // Kept as the reference for the enciphered export, which must decrypt to exactly these bytes.
    const QByteArray document = plain.readAll();
    // The stored preset under its name in the project list.
    QDomDocument parsed;
    ASSERT_TRUE(parsed.setContent(document));
    EXPECT_EQ(parsed.documentElement().firstChildElement(QStringLiteral("name")).text(),
              manager().presetListModel()->nameAt(0));

    // The enciphered button: the next dialog starts at the last file.
    prompt.saveNames = QStringList{path("secret.xml")};
    QTest::mouseClick(box.exportButton(), Qt::LeftButton);
    // Each recorded dialog lists its kind, its title and where it starts, so index 2 is the
    // starting path.
    EXPECT_EQ(prompt.dialogs.last().at(2), path("plain.xml"));
    QFile secret(path("secret.xml"));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(Tebik::PresetCipher::decrypt(secret.readAll()), document);

    // A cancelled dialog keeps the stored path; a refused export is reported.
    QTest::mouseClick(box.exportButton(), Qt::LeftButton);
    // No new name was scripted for this click, so the path still is the one from the enciphered
    // export.
    EXPECT_EQ(QSettings().value(QStringLiteral("vx4XmlExportPath")).toString(), path("secret.xml"));
    // Sets all four map entries, 0 to 3, to -1, which leaves no channel with an output, so the
    // export has nothing to write.
    for (int k = 0; k < 4; ++k)
        manager().workingPreset()->setValue(addr(QStringLiteral("/device/output-map[%1]").arg(k).toLatin1()), -1);
    prompt.saveNames = QStringList{path("unmapped.xml")};
    QTest::mouseClick(box.exportButton(), Qt::LeftButton);
    // Fatal on purpose: last() on an empty list is invalid, so the lines below need at least one
    // box.
    ASSERT_FALSE(prompt.boxes.isEmpty());
    EXPECT_EQ(prompt.boxes.last().title, QStringLiteral("Export VX4 FIR"));
    EXPECT_EQ(prompt.boxes.last().text, QStringLiteral("No VX4 channel is mapped to an output."));
    EXPECT_FALSE(QFile::exists(path("unmapped.xml")));
}
