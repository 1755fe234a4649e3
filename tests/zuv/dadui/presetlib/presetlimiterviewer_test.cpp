// The viewer window over a scenario of two beam systems of the two-channel
// boxes and an amplifier: the selector's devices, the table following the
// selection, and the window's form.
#include "beamproject.h"
#include "twochannelboxes.h"

#include "zuv/dad/presetlib/presetlimiterviewermodel.h"
#include "zuv/dadui/presetlib/presetlimiterviewer.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using Zuv::Dad::PresetLimiterViewer;
using Zuv::Dad::PresetLimiterViewerModel;

// The two systems differ on purpose: the first keeps the channel count of its definition and the
// second does not, so switching between them covers both a normal table and the mismatch message.
// Each test builds its own viewer over the fixture's manager.
class PresetLimiterViewerTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
        first = addBeamSystem(QStringLiteral("Front"));
        ASSERT_TRUE(first);
        first->resetBeamFilters();
        // This system ends up with 1 output against the 2 channels of its definition, which is
        // where the numbers in the expected mismatch text come from.
        second = addBeamSystem(QStringLiteral("Back"));
        ASSERT_TRUE(second);
        // One output fewer than the definition's channels.
        second->dspPreset()->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 1);
    }

    // Flattens the model row by row, left to right; with 6 columns, cell (1, 0) lands at index 6.
    // The shape is lost in the list, so row counts are asserted separately.
    static QStringList cells(const QAbstractItemModel *model)
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->index(row, column).data().toString();
        }
        return texts;
    }

    // The expected cells come from a second model of the viewer's own kind. Equality therefore
    // shows that the viewer displays this device, not that the model computes the right values.
    static QStringList cellsOf(Tebil::DeviceObject *device)
    {
        PresetLimiterViewerModel model;
        model.setDevice(device);
        return cells(&model);
    }

    Tebil::BeamLoudspeakerSystemObject *first = nullptr;
    Tebil::BeamLoudspeakerSystemObject *second = nullptr;
};

TEST_F(PresetLimiterViewerTest, ShowsTheSelectedSystemAndFollowsTheSelector)
{
    PresetLimiterViewer viewer(manager.get());
    auto *selector = viewer.findChild<QComboBox *>(QStringLiteral("deviceSelector"));
    auto *table = viewer.findChild<QTableView *>(QStringLiteral("overviewTable"));
    ASSERT_TRUE(selector);
    ASSERT_TRUE(table);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Preset/Limiter Viewer"));

    QStringList names;
    for (int i = 0; i < selector->count(); ++i)
        names << selector->itemText(i);
    // The order is that in which the systems were added; sorted by name, "Back" would come first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Front"), QStringLiteral("Back")}));

    // The first system at once, compared with the definition row by row.
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(cells(table->model()), cellsOf(first));
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Routing"));

    // On a mismatch a single row with the message in its first column takes the place of the
    // channel rows.
    selector->setCurrentIndex(1);
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(),
              QStringLiteral("??? Channel size mismatch: 1 (Preset), 2 (DSD) ???"));

    // Index -1 clears the selection, and the table must drop the former system's rows with it.
    selector->setCurrentIndex(-1);
    EXPECT_EQ(table->model()->rowCount(), 0);
}

TEST_F(PresetLimiterViewerTest, FormIsReadOnlyAndClosesFromItsButton)
{
    PresetLimiterViewer viewer(manager.get());
    auto *table = viewer.findChild<QTableView *>(QStringLiteral("overviewTable"));
    auto *buttons = viewer.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(table);
    ASSERT_TRUE(buttons);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    // Read by name through the property system: an unset property gives an invalid QVariant, which
    // toBool() turns into false.
    EXPECT_TRUE(table->property("hasHeader").toBool());
    EXPECT_TRUE(table->verticalHeader()->isHidden());
    // Equality, not a flag test: Close has to be the only standard button. It also means the
    // lookup for the click below finds a button.
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Close);

    viewer.show();
    // Without showing the window first, the last check would hold even if the button did nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    // The viewer lives on the stack and is still read here, so closing may only hide it. A
    // delete-on-close attribute would destroy an object that the test owns.
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(PresetLimiterViewerTest, EmptyWithoutSpeakerSystems)
{
    PresetLimiterViewer viewer(nullptr);
    auto *table = viewer.findChild<QTableView *>(QStringLiteral("overviewTable"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 0);
    // The columns stay although there is no manager and no row, so the table keeps its header.
    EXPECT_EQ(table->model()->columnCount(), 6);
}

} // namespace
