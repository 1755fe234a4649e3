// The confirmation before speaker presets are deleted from a device, and the
// overlay of a controller whose preset has no channel.
#include "zuv/zlinecon/xoverpresets/confirmdeletexoversdialog.h"
#include "zuv/zlinecon/dashboard/emptypresetoverlay.h"

#include "waituntil.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using ZlineCon::ConfirmDeleteXoversDialog;

namespace {

// All three arguments are strings, so a wrong order would compile. It follows the three lines of a
// list entry: product line, speaker, preset.
Tebik::XoverPresetInfoList::Info info(const QString &line, const QString &speaker, const QString &preset)
{
    Tebik::XoverPresetInfoList::Info i;
    i.productLineName = line;
    i.speakerComponentName = speaker;
    i.presetDisplayName = preset;
    return i;
}

} // namespace

TEST(ConfirmDeleteXovers, ExplanationByCountAndMissingCount)
{
    // The leading space matters, as the tail is joined directly to "is" or "are".
    const QString tail = QStringLiteral(" not found in the local library and can only be restored with the proper file.");
    const struct
    {
        // n is the number of presets to delete, m how many of them the local library lacks. With m
        // at 0 the wording ignores n. When m equals n it says "It is" or "They are"; otherwise it
        // counts, so 5 and 3 give "3 of them are" and 5 and 1 "One of them is".
        int n;
        int m;
        QString text;
    } cases[] = {
        {2, 0, "Remove the following preset(s) from Rack 1?"},
        {1, 0, "Remove the following preset(s) from Rack 1?"},
        {1, 1, "Delete the following preset from Rack 1? It is" + tail},
        {4, 4, "Delete the following presets from Rack 1? They are" + tail},
        {5, 1, "Delete the following presets from Rack 1? One of them is" + tail},
        {5, 3, "Delete the following presets from Rack 1? 3 of them are" + tail},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConfirmDeleteXoversDialog::explanationText(c.n, c.m, QStringLiteral("Rack 1")), c.text)
            << c.n << " " << c.m;
}

TEST(ConfirmDeleteXovers, ListsThePresetsAndWarnsOnlyWhenInUse)
{
    const QList<Tebik::XoverPresetInfoList::Info> infos = {info("Line", "Top <A>", "Wide"),
                                                           info("Line", "Sub", "Cardioid")};
    for (const bool inUse : {false, true}) {
        // The last argument is the missing count. At 0 the explanation takes the short form, even
        // with two presets listed.
        ConfirmDeleteXoversDialog dialog(infos, QStringLiteral("<b>Rack</b>"), inUse, 0);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Delete Speaker Presets?");
        auto *explanation = dialog.findChild<QLabel *>(QStringLiteral("explanation"));
        ASSERT_TRUE(explanation);
        // The device name appears with its tags unescaped. This is right only together with the
        // plain text format checked next.
        EXPECT_EQ(explanation->text(), "Remove the following preset(s) from <b>Rack</b>?");
        EXPECT_EQ(explanation->textFormat(), Qt::PlainText) << "the device name stays text";
        auto *warning = dialog.findChild<QLabel *>(QStringLiteral("useWarningLabel"));
        ASSERT_TRUE(warning);
        // The label exists in both rounds and only its visibility changes, so its text can be
        // checked even while it is hidden.
        EXPECT_EQ(warning->isVisible(), inUse);
        EXPECT_TRUE(warning->property("isWarning").toBool());
        EXPECT_EQ(warning->text(), "WARNING: Some of the presets are currently in use.");

        auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->model()->rowCount(), 2);
        // List entries are markup, unlike the explanation, so the angle brackets of the speaker
        // name must be escaped.
        EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Line<br/><b>Top &lt;A&gt;</b><br/><i>Wide</i>");
        EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    }
}

TEST(ConfirmDeleteXovers, DeleteAcceptsCancelAndClosingReject)
{
    const QList<Tebik::XoverPresetInfoList::Info> infos = {info("Line", "Top", "Wide")};
    const struct
    {
        // The object name of the button to click; null closes the window instead, which QDialog
        // treats as a reject.
        const char *button;
        int result;
    } cases[] = {{"deleteButton", QDialog::Accepted}, {"cancelButton", QDialog::Rejected}, {nullptr, QDialog::Rejected}};
    for (const auto &c : cases) {
        // Each round needs a new dialog, because a click finishes it and sets its result.
        ConfirmDeleteXoversDialog dialog(infos, QStringLiteral("Rack"), false, 1);
        dialog.show();
        if (c.button) {
            auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(c.button));
            ASSERT_TRUE(button);
            button->click();
        } else {
            dialog.close();
        }
        EXPECT_EQ(dialog.result(), c.result) << (c.button ? c.button : "closed");
    }
    // This dialog is never shown, so the style property must already be set when it is built.
    ConfirmDeleteXoversDialog dialog(infos, QStringLiteral("Rack"), false, 1);
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("deleteButton"))->property("ziz4_style").toString(),
              "destructive");
}

TEST(EmptyPresetOverlay, TwoCentredLinesThatFollowTheParent)
{
    QWidget tab;
    tab.resize(400, 300);
    // Declared after its parent, the overlay is destroyed first. The other way round, the parent
    // would try to delete an object on the stack.
    ZlineCon::EmptyPresetOverlay overlay(&tab);
    tab.show();
    overlay.setActive(true);
    EXPECT_EQ(overlay.label()->text(), "No channels configured.\nLoad DEVICE PRESET or ADD CHANNEL to get started...");
    EXPECT_EQ(overlay.label()->alignment(), Qt::AlignCenter);
    tab.resize(700, 500);
    // The overlay need not follow in the same call, so the test waits up to three seconds before
    // it reads the label's geometry.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return overlay.size() == tab.size(); }, 3000));
    const QRect label = overlay.label()->geometry();
    // QRect::center rounds down: a rectangle 700 wide has its centre at 349, while half the width
    // is 350. The tolerance covers this.
    EXPECT_NEAR(label.center().x(), overlay.width() / 2, 2);
    EXPECT_NEAR(label.center().y(), overlay.height() / 2, 2);
}
