/*
 * Tests copying the EQ bands of one channel and pasting them into another, first through the two
 * paste dialogs alone and then through EqCopyPasteManager with the application clipboard. The
 * dialog tests build a source and a target preset, find the widgets by object name, operate them
 * and read the target back. The manager tests copy from a table model, answer the modal paste
 * dialog from a timer and count the signals of manager, preset and model. Bands are told apart by
 * their frequencies, so a list of frequencies shows which bands were kept, replaced or added, and
 * in what order.
 */
#include "eqtablefixture.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqpastefixedcountdialog.h"
#include "tebik/widgets/eq/eqpastevarcountdialog.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/tables/logicalchannelmimedata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Tebik;
using namespace WidgetsTest;
using Zuv::Sui::EqCopyPasteManager;
using Zuv::Sui::EqPasteFixedCountDialog;
using Zuv::Sui::EqPasteVarCountDialog;

namespace {

const QString eqTag = QStringLiteral("eq");

QList<int> selectedRowsOf(QDialog &dialog, const char *table)
{
    QList<int> rows;
    for (const QModelIndex &index : dialog.findChild<QTableView *>(QLatin1String(table))->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows() follows the order in which the selection was made, so the rows are sorted to
    // let the tests compare them with plain ascending lists.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Clicks the middle of the frequency cell (column 2), clear of the on/off cell in column 0.
// visualRect() is given in viewport coordinates, so the event has to go to the viewport and not to
// the view. With Qt::ControlModifier the click toggles one row and leaves the others selected.
void clickRow(QDialog &dialog, const char *table, int row, Qt::KeyboardModifiers modifiers)
{
    auto *view = dialog.findChild<QTableView *>(QLatin1String(table));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(view->model()->index(row, 2)).center());
}

template<typename T>
T *child(QDialog &dialog, const char *name)
{
    // A missing widget is reported by name, but the null pointer is still returned: the ASSERT
    // macros need a function returning void and cannot be used here.
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Three source bands (100, 200, 300) face a target whose description demands exactly eight, so a
// paste can overwrite bands but cannot add or remove one.
class EqPasteFixedCountTest : public ::testing::Test
{
protected:
    // The descriptions are declared before the presets made from them: members are destroyed in
    // reverse order, so each preset goes before the description it was given.
    std::unique_ptr<PresetDescription> description = makeChannelDescription(0, 10);
    std::unique_ptr<PresetDescription> fixedDescription = makeChannelDescription(8, 8);
    std::unique_ptr<DPreset> source = makeChannelPreset(description.get(), numberedBands(3));
    std::unique_ptr<DPreset> target = makeChannelPreset(fixedDescription.get(), numberedBands(8, true));

    void SetUp() override
    {
        // Moves the target to 5000 to 5007, well away from the source frequencies, so that a
        // target band that was written to can be told from an untouched one.
        for (int i = 0; i < 8; ++i)
            target->setValue(bandAddr(i, QStringLiteral("frequency")), 5000.0 + i);
    }
};

} // namespace

TEST_F(EqPasteFixedCountTest, OpensWithMatchingSelections)
{
    EqPasteFixedCountDialog dialog(*source, channelAddr(), target.get(), channelAddr());
    dialog.show();
    // clickRow() aims at cell rectangles, which are dependable once the window is shown and laid
    // out. Tests that use just QPushButton::click() do without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zuv__Sui__EqPasteFixedCountDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Paste EQs..."));
    // On opening, the whole source is selected, and as many target rows from the top as there are
    // source rows.
    EXPECT_EQ(selectedRowsOf(dialog, "srcEqTable"), QList<int>({0, 1, 2}));
    EXPECT_EQ(selectedRowsOf(dialog, "tgtEqTable"), QList<int>({0, 1, 2}));
    EXPECT_TRUE(child<QPushButton>(dialog, "replaceButton")->isEnabled());
    // Only the leading count is compared; the rest of the label text may change without breaking
    // the test.
    EXPECT_TRUE(child<QLabel>(dialog, "nEQsPasteLabel")->text().startsWith(QLatin1Char('3')));
    EXPECT_TRUE(child<QLabel>(dialog, "nEQsReplaceLabel")->text().startsWith(QLatin1Char('3')));
    // Five of the eight target rows are outside the selection, so there is something left to
    // switch off.
    EXPECT_TRUE(child<QCheckBox>(dialog, "deactivateRemainingBox")->isEnabled());

    // Dropping a source row drops the last target row.
    clickRow(dialog, "srcEqTable", 1, Qt::ControlModifier);
    EXPECT_EQ(selectedRowsOf(dialog, "srcEqTable"), QList<int>({0, 2}));
    EXPECT_EQ(selectedRowsOf(dialog, "tgtEqTable"), QList<int>({0, 1}));
    EXPECT_TRUE(child<QPushButton>(dialog, "replaceButton")->isEnabled());
    // The target selection can be changed on its own. Rows 0, 1 and 5 now stand against two source
    // rows, and unequal counts block the replacement until row 0 is toggled off again below.
    clickRow(dialog, "tgtEqTable", 5, Qt::ControlModifier);
    EXPECT_FALSE(child<QPushButton>(dialog, "replaceButton")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "nEQsReplaceLabel")->text().startsWith(QLatin1Char('3')));
    clickRow(dialog, "tgtEqTable", 0, Qt::ControlModifier);
    EXPECT_TRUE(child<QPushButton>(dialog, "replaceButton")->isEnabled());

    // With all eight rows selected no band remains, so the option to switch off the remaining ones
    // loses its meaning and is disabled.
    child<QTableView>(dialog, "tgtEqTable")->selectAll();
    EXPECT_FALSE(child<QCheckBox>(dialog, "deactivateRemainingBox")->isEnabled());
    child<QPushButton>(dialog, "cancelButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Selecting rows in the dialog writes nothing: after Cancel the first band still has the 5000
    // from SetUp().
    EXPECT_EQ(frequencies(*target).first(), 5000.0);
}

TEST_F(EqPasteFixedCountTest, ReplaceWritesInRowOrderAndSwitchesTheRestOff)
{
    for (bool deactivate : {true, false}) {
        // The dialog writes straight into the preset it is given, so each pass needs a fresh
        // target with all eight bands on.
        auto written = makeChannelPreset(fixedDescription.get(), numberedBands(8, true));
        EqPasteFixedCountDialog dialog(*source, channelAddr(), written.get(), channelAddr());
        dialog.show();
        child<QCheckBox>(dialog, "deactivateRemainingBox")->setChecked(deactivate);
        child<QPushButton>(dialog, "replaceButton")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // This target uses the same numbering as the source, so pasting 100, 200 and 300 onto rows
        // 0 to 2 must leave the numbering unbroken; a band written to another row would show up
        // here.
        EXPECT_EQ(frequencies(*written), QList<double>({100, 200, 300, 400, 500, 600, 700, 800}));
        // With the box checked rows 0 to 2 stay on and rows 3 to 7 go off; with it unchecked all
        // eight stay on.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(written->value(bandAddr(i, QStringLiteral("active"))).toBool(), i < 3 || !deactivate) << i;
    }
}

namespace {

// Seven source bands and a channel that takes zero to ten. The limit of ten is what the append
// cases are built around: a target of four has room for six more.
class EqPasteVarCountTest : public ::testing::Test
{
protected:
    std::unique_ptr<PresetDescription> description = makeChannelDescription(0, 10);
    std::unique_ptr<DPreset> source = makeChannelPreset(description.get(), numberedBands(7));

    std::unique_ptr<DPreset> targetWith(const QList<Band> &bands)
    {
        return makeChannelPreset(description.get(), bands);
    }

    // Special and ordinary bands alternate: 5000 and 5002 are special, 5001 and 5003 are not. A
    // replacement limited to the special ones therefore has to take out bands from between the
    // others.
    static QList<Band> fourTargetBands()
    {
        return {Band{4, 5000, 0, 1, true, true}, Band{4, 5001, 0, 1, true, false}, Band{4, 5002, 0, 1, true, true},
                Band{4, 5003, 0, 1, true, false}};
    }
};

//! Keeps the first n source rows selected.
void selectFirstRows(QDialog &dialog, int n)
{
    auto *view = dialog.findChild<QTableView *>(QStringLiteral("srcEqTable"));
    // The Select flag used below adds to what is already selected, and the dialog opens with rows
    // selected, so the old selection must go first. With n of 0 nothing stays selected.
    view->clearSelection();
    for (int row = 0; row < n; ++row)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

TEST_F(EqPasteVarCountTest, ButtonsFollowTheCounts)
{
    auto target = targetWith(fourTargetBands());
    // The last argument chooses the target bands the dialog deals with: 0 means all of them, and
    // in the tests below 1 stands for the special bands and 2 for the ordinary ones.
    EqPasteVarCountDialog dialog(*source, channelAddr(), target.get(), channelAddr(), 0);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zuv__Sui__EqPasteVarCountDialog"));
    auto *replace = child<QPushButton>(dialog, "replaceButton");
    auto *append = child<QPushButton>(dialog, "appendButton");
    struct Case { int n; bool replace; bool append; };
    // Four bands are there already. Six more make ten, which just fits; seven would make eleven,
    // so appending is blocked while replacing four by seven is still fine. With nothing selected
    // there is nothing to paste either way.
    for (const Case &c : {Case{6, true, true}, Case{7, true, false}, Case{0, false, false}}) {
        selectFirstRows(dialog, c.n);
        EXPECT_EQ(replace->isEnabled(), c.replace) << c.n;
        EXPECT_EQ(append->isEnabled(), c.append) << c.n;
        EXPECT_TRUE(replace->isVisible());
        EXPECT_EQ(append->text(), QStringLiteral("Append EQs"));
    }
    // The last case left the selection empty, so the rows are selected again. The replacement lets
    // the channel grow from four bands to seven.
    selectFirstRows(dialog, 7);
    replace->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(frequencies(*target), QList<double>({100, 200, 300, 400, 500, 600, 700}));
}

TEST_F(EqPasteVarCountTest, AppendAddsAfterTheExistingBands)
{
    // With filter 2 the new bands still go behind all four existing ones, special or not, and band
    // 4, the first pasted one, carries no special flag.
    auto target = targetWith(fourTargetBands());
    EqPasteVarCountDialog dialog(*source, channelAddr(), target.get(), channelAddr(), 2);
    dialog.show();
    selectFirstRows(dialog, 2);
    child<QPushButton>(dialog, "appendButton")->click();
    EXPECT_EQ(frequencies(*target), QList<double>({5000, 5001, 5002, 5003, 100, 200}));
    EXPECT_FALSE(target->value(bandAddr(4, QStringLiteral("is-special"))).toBool());
}

TEST_F(EqPasteVarCountTest, EmptyTargetOffersPasteOnly)
{
    auto target = targetWith({});
    EqPasteVarCountDialog dialog(*source, channelAddr(), target.get(), channelAddr(), 0);
    dialog.show();
    // An empty channel has nothing to replace, so that button is hidden and the other one is
    // renamed to plain pasting.
    EXPECT_FALSE(child<QPushButton>(dialog, "replaceButton")->isVisible());
    EXPECT_EQ(child<QPushButton>(dialog, "appendButton")->text(), QStringLiteral("Paste EQs"));
    child<QPushButton>(dialog, "appendButton")->click();
    // The test selects no rows itself: all seven source bands are selected when the dialog opens.
    EXPECT_EQ(frequencies(*target).size(), 7);
}

TEST_F(EqPasteVarCountTest, ReplacingSpecialBandsKeepsTheOthers)
{
    auto target = targetWith(fourTargetBands());
    EqPasteVarCountDialog dialog(*source, channelAddr(), target.get(), channelAddr(), 1);
    dialog.show();
    selectFirstRows(dialog, 3);
    child<QPushButton>(dialog, "replaceButton")->click();
    // Filter 1 removes the special bands 5000 and 5002, closes the gap and puts the pasted ones at
    // the end.
    EXPECT_EQ(frequencies(*target), QList<double>({5001, 5003, 100, 200, 300}));
    // The source bands carry no special flag, so it is the paste that sets it on bands 2 to 4; the
    // kept bands 0 and 1 stay ordinary.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(target->value(bandAddr(i, QStringLiteral("is-special"))).toBool(), i >= 2) << i;
}

TEST_F(EqPasteVarCountTest, ReplaceNeverGoesBelowTheMinimumCount)
{
    auto minDescription = makeChannelDescription(3, 10);
    auto target = makeChannelPreset(minDescription.get(), fourTargetBands());
    {
        // Two pasted bands would leave two bands in a channel of at least three.
        EqPasteVarCountDialog dialog(*source, channelAddr(), target.get(), channelAddr(), 0);
        selectFirstRows(dialog, 2);
        EXPECT_FALSE(child<QPushButton>(dialog, "replaceButton")->isEnabled());
        // Three bands in place of four reach the minimum exactly, which is allowed.
        selectFirstRows(dialog, 3);
        EXPECT_TRUE(child<QPushButton>(dialog, "replaceButton")->isEnabled());
    }
    // Two kept plus one pasted is the minimum: removing the two special
    // bands first would pass below it on the way.
    EqPasteVarCountDialog dialog(*source, channelAddr(), target.get(), channelAddr(), 1);
    dialog.show();
    selectFirstRows(dialog, 1);
    ASSERT_TRUE(child<QPushButton>(dialog, "replaceButton")->isEnabled());
    child<QPushButton>(dialog, "replaceButton")->click();
    // The channel goes from four bands to three without the detour through two, and the order is
    // the usual one: kept bands first, pasted ones after them.
    EXPECT_EQ(frequencies(*target), QList<double>({5001, 5003, 100}));
}

namespace {

// Knows one description, the one for the clipboard, and offers neither a binary mapper nor a
// preprocessor, so the copy and paste tests have to work without them.
class TestRepository : public DeviceConfigRepo
{
public:
    explicit TestRepository(const PresetDescription *description)
        : mDescription(description)
    {
    }
    const PresetDescription *presetDescription(int configTypeId) const override
    {
        // Any other type id gets null, so a manager cannot learn the limits of its own preset from
        // here.
        return configTypeId == EqCopyPasteManager::clipboardConfigType ? mDescription : nullptr;
    }
    std::unique_ptr<PresetBinaryFileMapperInterface> createBinaryMapper(int) const override { return {}; }
    AbstractPresetPreprocessor *presetPreprocessor(int) const override { return nullptr; }

private:
    // Not owned: the description must outlive the repository.
    const PresetDescription *mDescription;
};

class EqCopyPasteManagerTest : public ::testing::Test
{
protected:
    // The clipboard belongs to the whole application, so what an earlier test copied would
    // otherwise enable pasting at the start of the next one.
    void SetUp() override { QApplication::clipboard()->clear(); }

    //! Runs action while \a answer handles the modal dialog it opens.
    static void withDialog(QAction *action, const std::function<void(QDialog &)> &answer)
    {
        bool answered = false;
        // The timer has to be started before the action is triggered, because trigger() does not
        // return while the modal dialog is open. The dialog's own event loop then fires the timer,
        // at a moment when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda and not the test, which is why the flag is
            // checked once more after the trigger.
            ASSERT_NE(dialog, nullptr);
            answered = true;
            answer(*dialog);
        });
        // Blocks until the dialog is closed, so every answer has to end it, by reject() or by
        // clicking a button that accepts it.
        action->trigger();
        EXPECT_TRUE(answered);
    }

    std::unique_ptr<PresetDescription> description = makeChannelDescription(0, 10);
    // The clipboard takes two bands fewer than the channel, which lets a full channel overrun it.
    std::unique_ptr<PresetDescription> clipboardDescription = makeChannelDescription(0, 8);
    // Initialised from clipboardDescription, so it must stay declared after it.
    TestRepository repository{clipboardDescription.get()};
    QWidget parent;
};

} // namespace

TEST_F(EqCopyPasteManagerTest, CopyKeepsWhatTheClipboardAllows)
{
    auto preset = makeChannelPreset(description.get(), numberedBands(10));
    EqTableModel model;
    model.setPreset(preset.get(), channelAddr());
    // Ten bands are offered to a clipboard for eight: the first eight are copied, 900 and 1000 are
    // dropped, and the text on the clipboard counts what was really kept.
    auto *manager = new EqCopyPasteManager(0, &repository, &model, 0, &parent);
    EXPECT_EQ(manager->copyAction()->text(), QStringLiteral("Copy EQs"));
    EXPECT_EQ(manager->pasteAction()->text(), QStringLiteral("Paste EQs..."));
    // SetUp() emptied the clipboard, so pasting starts disabled and the tool tip gives the reason.
    EXPECT_FALSE(manager->pasteAction()->isEnabled());
    EXPECT_EQ(manager->pasteAction()->toolTip().toStdString(), "The clipboard holds no EQs: copy a channel's EQs first.");
    QWidget table;
    manager->installOn(&table);
    EXPECT_EQ(table.actions(), QList<QAction *>({manager->copyAction(), manager->pasteAction()}));
    EXPECT_EQ(table.contextMenuPolicy(), Qt::ActionsContextMenu);

    manager->copyAction()->trigger();
    // The cast gives null for ordinary mime data; it succeeds because the application gets back
    // the object it put on the clipboard itself.
    const auto *data = qobject_cast<const LogicalChannelMimeData *>(QApplication::clipboard()->mimeData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("<8 EQs>"));
    EXPECT_EQ(data->channelAddr(), channelAddr());
    EXPECT_EQ(frequencies(*data->preset()), QList<double>({100, 200, 300, 400, 500, 600, 700, 800}));
    // Nobody tells the manager to look again: it has to follow the change of the clipboard by
    // itself.
    EXPECT_TRUE(manager->pasteAction()->isEnabled());
    // An action without a tip of its own gives its text, shortened, as its tool tip.
    EXPECT_EQ(manager->pasteAction()->toolTip().toStdString(), "Paste EQs") << "an entry that can be used needs no reason";
}

TEST_F(EqCopyPasteManagerTest, CopyFilterPicksBySpecialFlag)
{
    auto preset = makeChannelPreset(description.get(), {Band{4, 100, 0, 1, true, true}, Band{4, 200, 0, 1, true, false},
                                                        Band{4, 300, 0, 1, false, true}});
    EqTableModel model;
    model.setPreset(preset.get(), channelAddr());
    auto *manager = new EqCopyPasteManager(0, &repository, &model, 0, &parent);
    // Band 300 is switched off and is copied all the same, since just the special flag counts. 0
    // takes all, 1 the special bands, and both 2 and 5 the ordinary ones, so a value above 2 acts
    // like 2.
    const QList<QPair<int, QList<double>>> cases = {{0, {100, 200, 300}}, {1, {100, 300}}, {2, {200}}, {5, {200}}};
    for (const auto &c : cases) {
        manager->setCopyFilter(c.first);
        manager->copyAction()->trigger();
        const auto *data = qobject_cast<const LogicalChannelMimeData *>(QApplication::clipboard()->mimeData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(frequencies(*data->preset()), c.second) << c.first;
        const int n = int(c.second.size());
        // The copies lose the special flag even when they were picked for it, so the clipboard
        // does not settle what the bands become when they are pasted.
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(data->preset()->value(bandAddr(i, QStringLiteral("is-special"))).toBool());
    }
}

TEST_F(EqCopyPasteManagerTest, NothingToPasteDisablesPaste)
{
    auto empty = makeChannelPreset(description.get(), {});
    EqTableModel model;
    model.setPreset(empty.get(), channelAddr());
    auto *manager = new EqCopyPasteManager(0, &repository, &model, 0, &parent);
    // Copying an empty channel still fills the clipboard, so the manager has to look at the number
    // of bands and not just at the kind of data.
    manager->copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), QStringLiteral("<0 EQs>"));
    EXPECT_FALSE(manager->pasteAction()->isEnabled());

    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    EXPECT_FALSE(manager->pasteAction()->isEnabled());
    QSignalSpy pasted(manager, &EqCopyPasteManager::eqsPasted);
    // Captures the log of the trigger alone. The action is triggered although it is disabled, and
    // the paste must be refused with a message that lists the formats found, here text/plain, and
    // without reporting pasted bands.
    testing::internal::CaptureStderr();
    manager->pasteAction()->trigger();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Erroneous paste, formats:"), std::string::npos) << log;
    EXPECT_NE(log.find("text/plain"), std::string::npos) << log;
    EXPECT_EQ(pasted.size(), 0);
}

TEST_F(EqCopyPasteManagerTest, PasteViaCloneIsOneAssignmentOrNothing)
{
    auto source = makeChannelPreset(description.get(), numberedBands(2));
    auto target = makeChannelPreset(description.get(), {Band{4, 5000, 0, 1, true}});
    EqTableModel sourceModel;
    sourceModel.setPreset(source.get(), channelAddr());
    EqTableModel targetModel;
    targetModel.setPreset(target.get(), channelAddr());
    // This manager just fills the clipboard from the source model; the one under test works on the
    // target model.
    EqCopyPasteManager copier(0, &repository, &sourceModel, 0, nullptr);
    copier.copyAction()->trigger();
    auto *manager = new EqCopyPasteManager(0, &repository, &targetModel, 0, &parent);
    manager->setPasteViaClone(true);
    QSignalSpy pasted(manager, &EqCopyPasteManager::eqsPasted);
    // The spies watch the live preset and its model. Pasting through a clone must show up there as
    // one replacement and not as a series of single value changes.
    QSignalSpy changes(target.get(), &DPreset::valueChanged);
    QSignalSpy reset(&targetModel, &QAbstractItemModel::modelReset);

    // After a rejected dialog the live preset has seen nothing at all.
    withDialog(manager->pasteAction(), [](QDialog &dialog) { dialog.reject(); });
    EXPECT_EQ(pasted.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(reset.size(), 0);

    withDialog(manager->pasteAction(), [](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("appendButton"))->click();
    });
    EXPECT_EQ(pasted.size(), 1);
    // Two bands with several values each arrive without a single valueChanged, and the model
    // answers with one reset.
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(frequencies(*target), QList<double>({5000, 100, 200}));
}

TEST_F(EqCopyPasteManagerTest, FixedCountPasteWritesTheLivePreset)
{
    auto source = makeChannelPreset(description.get(), numberedBands(2));
    // Equal minimum and maximum fix the count at four, and the manager is expected to choose the
    // fixed-count dialog for such a channel.
    auto fixedDescription = makeChannelDescription(4, 4);
    auto target = makeChannelPreset(fixedDescription.get(), numberedBands(4));
    EqTableModel sourceModel;
    sourceModel.setPreset(source.get(), channelAddr());
    EqTableModel targetModel;
    targetModel.setPreset(target.get(), channelAddr());
    EqCopyPasteManager copier(1, &repository, &sourceModel, 0, nullptr);
    copier.setCopyFilter(0);
    // Both presets are numbered alike, so the first source band is moved to 40 to prove that the
    // paste wrote it. This has to happen before the copy, which takes the values of that moment.
    source->setValue(bandAddr(0, QStringLiteral("frequency")), 40.0);
    copier.copyAction()->trigger();
    auto *manager = new EqCopyPasteManager(1, &repository, &targetModel, 0, &parent);
    QSignalSpy pasted(manager, &EqCopyPasteManager::eqsPasted);
    withDialog(manager->pasteAction(), [](QDialog &dialog) {
        EXPECT_NE(qobject_cast<EqPasteFixedCountDialog *>(&dialog), nullptr);
        dialog.findChild<QPushButton *>(QStringLiteral("replaceButton"))->click();
    });
    EXPECT_EQ(pasted.size(), 1);
    // Rows 0 and 1 take 40 and 200 from the clipboard, rows 2 and 3 keep their own 300 and 400.
    EXPECT_EQ(frequencies(*target), QList<double>({40, 200, 300, 400}));
    // The test does not touch the box in the dialog, so switching off the remaining bands is the
    // default.
    EXPECT_FALSE(target->value(bandAddr(3, QStringLiteral("active"))).toBool());
}
