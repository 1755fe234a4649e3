// The base-setup list over the speaker-system fixture's library, with a truss
// frame of a category that carries no array added to the free line array.

#include "zuv/dad/rigging/systemsetuplistmodel.h"

#include "speakersystemfixture.h"

#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::SystemSetupListModel;

// QJson containers are copied on extraction, so changing `frames` or `line` leaves the descriptor
// as it was until each is written back under its key. The descriptor needs at least one frame and
// one speaker system, since both edits start from the first element.
void addTruss(QJsonObject &descriptor)
{
    QJsonArray frames = descriptor.value("frames").toArray();
    QJsonObject truss = frames.first().toObject();
    // These three fields are overwritten; everything else in the truss is inherited from the first
    // frame, so the two differ in nothing but id, name and category.
    truss["component_id"] = "~.truss";
    truss["name"] = "Truss";
    truss["frame_category"] = 2;
    frames.append(truss);
    descriptor["frames"] = frames;
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    QJsonObject line = systems.first().toObject();
    // The truss stands between the two usable frames, so an expected list of Stack, Fly shows that
    // a middle entry is skipped and the order of its neighbours is kept.
    line["frame_ids"] = QJsonArray{"~.stack", "~.truss", "~.fly"};
    systems[0] = line;
    descriptor["speaker_systems"] = systems;
}

struct Rows
{
    QStringList names;
    QStringList ids;
};

// Collects both columns of strings through the public model interface: the display role gives the
// name, Qt::UserRole the id. Equal positions in the two lists belong to the same row.
Rows rowsOf(const SystemSetupListModel &model)
{
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows.names << model.index(row).data().toString();
        rows.ids << model.index(row).data(Qt::UserRole).toString();
    }
    return rows;
}

TEST(SystemSetupListModel, ListsUsableFramesOrCompleteSetupsWithinOneReset)
{
    const SpeakerSystemFixture::Library fixture(addTruss);
    const Tebil::SpeakerLibrary &library = fixture.library();
    // Without this check a truss that never reached the library would also be missing from the
    // list, and the filter would seem to work. The "~." of the descriptor is looked up as "sd."
    // here.
    ASSERT_EQ(library.frameDescription("sd.truss").kindWord(), 2);
    SystemSetupListModel model(&library);
    EXPECT_EQ(model.rowCount(), 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    const struct
    {
        const char *systemId;
        QStringList names;
        QStringList ids;
    } cases[] = {
        // Frames in the description's order, the truss left out.
        {"sd.line", {"Stack", "Fly"}, {"sd.stack", "sd.fly"}},
        // The "ghost" setup names a component nobody defines.
        {"sd.cluster", {"Closed", "Open"}, {"closed", "open"}},
        // Neither setups nor frames.
        {"sd.single", {}, {}},
    };
    int expectedResets = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.systemId);
        model.setSystemDescription(library.systemDescription(QString::fromLatin1(c.systemId)));
        // The pre-increment demands exactly one modelReset per call, also for "sd.single", whose
        // list ends up empty.
        EXPECT_EQ(resets.count(), ++expectedResets);
        const Rows rows = rowsOf(model);
        EXPECT_EQ(rows.names, c.names);
        EXPECT_EQ(rows.ids, c.ids);
    }

    model.setSystemDescription(library.systemDescription("sd.cluster"));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.index(0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());
    // Row 5 lies beyond the two rows, so index() gives an invalid index and its data is an invalid
    // QVariant.
    EXPECT_FALSE(model.index(5).data().isValid());
    // An entry is a variant, and get_if returns null when it holds another alternative, hence the
    // ASSERT before the pointer is used. Entry 1 is the "Open" row.
    const auto *setup = std::get_if<Tebil::SpeakerSystemDescription::Setup>(&model.entries().at(1));
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->isOpen);
}

// The outer model is declared before the fixture's block, so it is still alive when the library
// and the descriptions taken from it are destroyed. Reading the rows afterwards would fail if
// entries pointed back into either. It also runs without a library: complete setups are still
// listed by name, and the incomplete one is still left out.
TEST(SystemSetupListModel, EntriesAreCopiesThatOutliveTheDescription)
{
    SystemSetupListModel model(nullptr);
    {
        const SpeakerSystemFixture::Library fixture;
        SystemSetupListModel filled(&fixture.library());
        filled.setSystemDescription(fixture.library().systemDescription("sd.cluster"));
        model.setSystemDescription(fixture.library().systemDescription("sd.cluster"));
    }
    EXPECT_EQ(rowsOf(model).names, (QStringList{"Closed", "Open"}));
}

} // namespace
