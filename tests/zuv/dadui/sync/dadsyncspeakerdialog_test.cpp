// The sync direction dialog of a beam-steered loudspeaker system linked to a
// simulated beam-steering array of the speaker world.
#include "speakerworld.h"

#include "zuv/dadui/sync/dadsyncamp2dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

using Zuv::Dad::DadSyncSpeakerDialog;
using Zuv::Dad::SyncDirectionDialog;
using ZuvTest::waitUntil;

// Finds a descendant by object name and type. It returns null when either does not match, and the
// tests use the result directly, so the names here must match the dialog's object names exactly.
template<class W>
W *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

using SpeakerDialog = SpeakerWorld::World;

TEST_F(SpeakerDialog, OpensOnTheSimplePageAndSyncsFromOrToTheDevice)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link(false);
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync) << "the names differ";
    ASSERT_TRUE(mapped->devicePresetAccepted());

    {
        // The first dialog lives in its own scope, so it is gone before the results are awaited,
        // and the second one is built from the synchronised state.
        DadSyncSpeakerDialog dialog(mapped);
        EXPECT_EQ(child<QStackedWidget>(dialog, "stack")->currentWidget()->objectName(),
                  QStringLiteral("simplePage"));
        EXPECT_EQ(dialog.findChild<QRadioButton *>(QStringLiteral("presetLibFromDadButton")), nullptr);
        EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), system->name());
        EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDeviceButton")->text(), QStringLiteral("Array"));
        EXPECT_EQ(child<QRadioButton>(dialog, "audioFromDadButton")->text(), QStringLiteral("(UI State)"));
        auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
        EXPECT_NE(audioFromDevice->text(), QStringLiteral("(Not Readable)"));
        EXPECT_TRUE(audioFromDevice->property("fake_check").toBool()) << "importable";
        // An invalid property means it was never set on this button. toBool() alone could not tell
        // that from a stored false.
        EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDadButton")->property("fake_check").isValid());
        // Pixmaps have equal cache keys when they share the same data, so this passes only if
        // markPixmap(false) hands out one shared pixmap instead of drawing a new one per call.
        const QPixmap nameMark = child<QLabel>(dialog, "nameInSyncLabel")->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(nameMark.cacheKey(), SyncDirectionDialog::markPixmap(false).cacheKey());
        EXPECT_TRUE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "syncToButton")->isEnabled());
        // The click accepts the dialog at once, while the synchronisation runs on afterwards. That
        // is why the name and the state are polled below for up to 5 seconds.
        child<QPushButton>(dialog, "syncFromButton")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Syncing from the device overwrites the project side: the system takes over the device's name
    // "Array".
    EXPECT_TRUE(waitUntil([&] { return system->name() == QStringLiteral("Array"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();

    // Everything agrees: both name buttons are disabled and the dialog only closes.
    DadSyncSpeakerDialog dialog(mapped);
    EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDadButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDeviceButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "audioFromDadButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "nameArrowLabel")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(SpeakerDialog, AnUnreadableDevicePresetForcesTheDadSide)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link(false);
    ASSERT_NE(mapped, nullptr);
    // The state is set directly on the sync manager, so no failing device is needed. It has to
    // happen before the dialog is built, which then offers the project's audio settings as the
    // only choice.
    mapped->syncManager()->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::Unreadable);
    ASSERT_FALSE(mapped->devicePresetAccepted());

    DadSyncSpeakerDialog dialog(mapped);
    auto *audioFromDad = child<QRadioButton>(dialog, "audioFromDadButton");
    auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
    EXPECT_EQ(audioFromDevice->text(), QStringLiteral("(Not Readable)"));
    EXPECT_FALSE(audioFromDevice->isEnabled());
    EXPECT_FALSE(audioFromDevice->property("fake_check").toBool());
    EXPECT_TRUE(audioFromDad->isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
}

} // namespace
