// The upload of the scenario's encoder preset library to the simulated array
// of the speaker world on loopback: three library presets stored from the
// array's own preset, erased, written slot by slot, the mapping written with
// the library version; progress and status texts on the way, and a refused
// erase that starts nothing.
#include "../sync/speakerworld.h"

#include "zuv/dad/presetlib/devicelibuploadmodel.h"

#include "tebil/scenario/presets/presetssystemmodel.h"

#include "waituntil.h"

#include <QSignalSpy>

namespace {

using Zuv::Dad::DeviceLibUploadModel;
using ZuvTest::waitUntil;

// The message type of an erase request, used to tell the simulated array which request to refuse.
constexpr quint8 LibEraseType = 7;

// Each test starts with a linked array, four presets in the scenario and a checked library of
// three. The model is not given the library here, so each upload test calls setLibrary before it
// starts; the model then works from the device's row among the connected devices.
class LibUpload : public SpeakerWorld::World
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bound);
        ASSERT_TRUE(link());
        Tebil::PresetsSystemModel *presets = manager->presetsModel();
        // Stored out of slot order on purpose, B01 before A01, so that a correct order on the
        // array has to come from the slot names. "Loose" names no slot, which is why four presets
        // give an upload list of three.
        for (const char *name : {"B01 Third", "A01 First", "A02 Second", "Loose"})
            ASSERT_GE(presets->storeDevicePresetAs(system, QString::fromLatin1(name)), 0) << name;
        // The version 5 given here is the one the array has to report after the upload. The
        // system's own type id ties the library to the simulated array.
        info = Tebil::PresetLibDescriptionInfo::fromText(
            QStringLiteral("Venue\nversion: 5\nminis: %1 -> dsi01").arg(system->typeId().toString()));
        ASSERT_TRUE(info.hasMinis());
        check = std::make_unique<Tebil::PresetLibCheck>(presets, info);
        ASSERT_FALSE(check->hasDuplicates());
        ASSERT_EQ(check->uploadList(1).size(), 3);
        model = std::make_unique<DeviceLibUploadModel>(connected.get());
        // The cells of the upload model are read with this row, so a device that is not found has
        // to stop the test here.
        row = connected->rowOf(device);
        ASSERT_GE(row, 0);
    }

    // Column 2 holds the installed version and column 3 the status.
    QString text(int column) const { return model->index(row, column).data().toString(); }

    Tebil::PresetLibDescriptionInfo info;
    std::unique_ptr<Tebil::PresetLibCheck> check;
    std::unique_ptr<DeviceLibUploadModel> model;
    int row = -1;
};

TEST_F(LibUpload, WritesEveryPresetThenTheMappingWithTheVersion)
{
    EXPECT_EQ(text(3), QStringLiteral("Ready"));
    // A progress of -1 means that there is no progress to show, both before an upload and after a
    // failed one.
    EXPECT_EQ(model->index(row, 3).data(DeviceLibUploadModel::ProgressRole).toDouble(), -1.0);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Currently installed library version"));
    EXPECT_EQ(model->headerData(2, Qt::Vertical), QVariant());

    QList<double> progress;
    QStringList statuses;
    // The status cell is sampled at every change. Progress keeps each sample, while the texts are
    // added only when they differ from the last one.
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, model.get(), [&](const QModelIndex &topLeft) {
        if (topLeft.row() != row || topLeft.column() != 3)
            return;
        progress << model->index(row, 3).data(DeviceLibUploadModel::ProgressRole).toDouble();
        // On an empty list the index is -1, for which value returns an empty string instead of
        // failing, so the first text is added without a special case.
        if (statuses.value(statuses.size() - 1) != text(3))
            statuses << text(3);
    });
    QSignalSpy finished(model.get(), &DeviceLibUploadModel::libUploadFinished);
    model->setLibrary(*check, info);
    // Starts the upload through the model's data, the way a view would; the other tests call
    // startUpload. The status has to be InProgress as soon as the call returns.
    EXPECT_TRUE(model->setData(model->index(row, 0), true, Qt::UserRole + 64));
    EXPECT_EQ(model->uploadStatus(row), DeviceLibUploadModel::InProgress);
    EXPECT_TRUE(model->anyUploadRunning());
    ASSERT_TRUE(waitUntil([&] { return !model->anyUploadRunning(); }, 15000));
    EXPECT_EQ(model->uploadStatus(row), DeviceLibUploadModel::Success);
    EXPECT_EQ(text(3), QStringLiteral("Success"));
    EXPECT_GE(finished.count(), 2) << "mapping started and finished";

    // Erase done with nothing submitted yet is 20 of 36 units; the mapping runs from 35 of 36 on.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(std::any_of(progress.cbegin(), progress.cend(), [](double p) { return std::abs(p - 20.0 / 36) < 1e-12; }));
    EXPECT_TRUE(std::any_of(progress.cbegin(), progress.cend(), [](double p) { return p >= 35.0 / 36 && p <= 1; }));
    // Every sample is either the -1 for no progress or a fraction from 0 to 1, so a bar never runs
    // past its end.
    for (const double p : progress)
        EXPECT_TRUE(p == -1.0 || (p >= 0 && p <= 1)) << p;
    EXPECT_TRUE(statuses.contains(QStringLiteral("Uploading...")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Finishing...")));

    // The three slot presets from bank 1 on, in slot order; the loose one stays behind.
    const QList<Tebil::PresetLibUploadEntry> list = check->uploadList(1);
    QList<Tebik::PresetInfoList::Index> stored;
    for (auto at = array->presetStore().cbegin(); at != array->presetStore().cend(); ++at) {
        // The store also holds the array's live preset, which is no part of the library.
        if (!(at.key() == Tebil::BsaMockDevice::LiveSlot))
            stored << at.key();
    }
    // Slots 0, 1 and 2 of bank 1 match A01, A02 and B01 only if the slot names decide.
    EXPECT_EQ(stored, (QList<Tebik::PresetInfoList::Index>{{0, false, 1}, {1, false, 1}, {2, false, 1}}));
    EXPECT_EQ(list.at(0).preset->name(), QStringLiteral("A01 First"));

    // The array's encoder slots are those of the library, and it reports the new version.
    const QList<Tebik::PresetMappingSlot> expected = Tebil::presetLibSlots(list, info);
    // Both sizes are asserted first, because the loop reads 225 entries from each list by index.
    ASSERT_EQ(array->encoderSlots().size(), 225);
    ASSERT_EQ(expected.size(), 225);
    for (int i = 0; i < 225; ++i)
        EXPECT_EQ(array->encoderSlots().at(i).toRecord(), expected.at(i).toRecord()) << i;
    // The version is read back from the array's own report, which may come after the upload has
    // ended, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return text(2) == QStringLiteral("5"); }, 5000)) << text(2).toStdString();
    EXPECT_EQ(model->index(row, 0).data(DeviceLibUploadModel::ReportedVersionRole).toUInt(), 5u);

    const auto groups = Zuv::Dad::devicesByUploadStatus(model.get());
    EXPECT_EQ(groups.value(DeviceLibUploadModel::Success), QList<Tebik::Device *>{device});
}

TEST_F(LibUpload, RefusedEraseStartsNothing)
{
    // Set before the upload starts, so the very first step is refused.
    array->refuseType = qMakePair(LibEraseType, quint16(0x0101));
    const int before = array->presetStore().size();
    QSignalSpy finished(model.get(), &DeviceLibUploadModel::libUploadFinished);
    model->setLibrary(*check, info);
    model->startUpload(device);
    // The spy's wait counts only signals that arrive after it is called, so the failure has to be
    // reported from the event loop and not from within startUpload.
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(waitUntil([&] { return !model->anyUploadRunning(); }, 5000));
    EXPECT_EQ(model->uploadStatus(row), DeviceLibUploadModel::Failed);
    EXPECT_EQ(text(3), QStringLiteral("Failed"));
    EXPECT_EQ(model->index(row, 3).data(DeviceLibUploadModel::ProgressRole).toDouble(), -1.0);
    // Neither the stored presets nor the mapping may have been touched.
    EXPECT_EQ(array->presetStore().size(), before);
    EXPECT_TRUE(array->encoderSlots().isEmpty());
}

TEST_F(LibUpload, RefusedPresetAbortsTheOthersAndWritesNoMapping)
{
    // Preset writes (type 6) are refused: the first failure aborts the queued ones.
    array->refuseType = qMakePair(quint8(6), quint16(0x0101));
    int reports = 0;
    QObject::connect(model.get(), &DeviceLibUploadModel::libUploadFinished, model.get(), [&] {
        // The signal can also come while an upload is still running. Only one that finds nothing
        // running counts as the end.
        if (!model->anyUploadRunning())
            ++reports;
    });
    model->setLibrary(*check, info);
    model->startUpload(device);
    ASSERT_TRUE(waitUntil([&] { return reports > 0; }, 15000));
    EXPECT_EQ(model->uploadStatus(row), DeviceLibUploadModel::Failed);
    EXPECT_EQ(text(3), QStringLiteral("Failed"));
    EXPECT_TRUE(array->encoderSlots().isEmpty()) << "no mapping after a failed preset";
    const auto groups = Zuv::Dad::devicesByUploadStatus(model.get());
    EXPECT_EQ(groups.value(DeviceLibUploadModel::Failed), QList<Tebik::Device *>{device});
}

TEST_F(LibUpload, FilterKeepsTheLibraryTypes)
{
    Zuv::Dad::ReadOnlyLibFilteredUploadModel filter(model.get());
    EXPECT_EQ(filter.rowCount(), 0) << "no id and no upload";
    filter.setDeviceTypeIds(check->deviceTypeIds());
    EXPECT_EQ(filter.rowCount(), 1);
    // A type list that does not fit the array takes its row out again, so the filter follows later
    // changes of the list.
    filter.setDeviceTypeIds({Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {99})});
    EXPECT_EQ(filter.rowCount(), 0);
}

} // namespace
