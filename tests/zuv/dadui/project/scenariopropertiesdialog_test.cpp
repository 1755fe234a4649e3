/*
 * Drives the scenario properties dialog and the excitation spectra clean-up dialog against a real
 * scenario and checks that widgets and stored columns stay in step. Data runs both ways: a test
 * changes a widget and reads the column with value(), or writes the scenario and reads the widget.
 * File pickers and nested dialogs are answered by the scripted prompt of the base fixture, so its
 * answers must be set before the action that needs them is triggered. The spectra the tests need
 * are written as small SPK files and imported through the scenario's own model.
 */
#include "projecttestsupport.h"

#include "zuv/dadui/project/excitationspectracleanupdialog.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <vector>

using DaduiProjectTest::ProjectTest;
using Zuv::Dad::ExcitationSpectraCleanupDialog;
using Zuv::Dad::ScenarioPropertiesDialog;

namespace {

// The excitation_spectrum column and the combo box item data share one number space: built-in
// spectra use small ids, stored ones use 1000 plus their row id. The helpers here return plain row
// ids, except itemIds(), so a test adds 1000 before comparing a row id with the box or the column.
class ScenarioPropertiesTest : public ProjectTest
{
protected:
    //! An SPK file of a flat spectrum, named after its file.
    QString spkFile(const QString &name)
    {
        // The base name matters, because the combo box later shows it: Rock.spk appears as "Rock".
        const QString path = projects.filePath(name + QStringLiteral(".spk"));
        // The 1025 given here is also the length of the vector written below, so the two must
        // change together.
        Tebik::SpkWriter writer(path.toStdString(), Tebik::SamplingMetaData(48000.0, 1025), 1);
        writer.writeData(std::vector<std::complex<float>>(1025, {1.0f, 0.0f}));
        // The writer is destroyed on return, before the caller can hand the path to the import.
        return path;
    }

    //! Stores spectra named after the list and returns their ids.
    QList<int> storeSpectra(const QStringList &names)
    {
        QList<int> ids;
        for (const QString &name : names) {
            const int id = scenario()->excitationSpectraModel()->importSpkFile(spkFile(name));
            // An ASSERT cannot be used in a function that returns a value. After a failed import
            // the negative id is still appended, so the list keeps one entry per name.
            EXPECT_GE(id, 0);
            ids << id;
        }
        return ids;
    }

    // Returns the row ids in model order, so comparing them with the result of storeSpectra()
    // checks the order as well as the content.
    QList<int> storedIds() const
    {
        QList<int> ids;
        const Tebil::MeasurementListModel *spectra = scenario()->excitationSpectraModel();
        for (int row = 0; row < spectra->rowCount(); ++row)
            ids << spectra->rowIdAt(row);
        return ids;
    }

    // Returns the item data in display order. An item without data would read as 0, which is also
    // the id of the first built-in spectrum.
    static QList<int> itemIds(const QComboBox *box)
    {
        QList<int> ids;
        for (int i = 0; i < box->count(); ++i)
            ids << box->itemData(i).toInt();
        return ids;
    }

    // Reads the scenario and not the dialog, which shows whether an edit has really been written.
    QVariant value(const char *column) const { return scenario()->value(QString::fromLatin1(column)); }
};

TEST_F(ScenarioPropertiesTest, ANewScenarioShowsTheDefaultConditions)
{
    ScenarioPropertiesDialog dialog(manager.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scenario Properties"));
    // Where the platform supports it, this hint puts a help button in the title bar. The dialog
    // must not carry it.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_DOUBLE_EQ(dialog.temperatureBox()->value(), 20.0);
    // The text also pins down what the number cannot show: one decimal and the unit suffix.
    EXPECT_EQ(dialog.temperatureBox()->text(), QStringLiteral("20.0 °C"));
    EXPECT_DOUBLE_EQ(dialog.humidityBox()->value(), 60.0);
    EXPECT_FALSE(dialog.airAbsorptionBox()->isChecked());
    EXPECT_DOUBLE_EQ(dialog.coherentBox()->value(), 50.0);
    // The boxes are compared by their text, so this check does not depend on the item order, which
    // is tested separately.
    EXPECT_EQ(dialog.excitationSignalBox()->currentText(), QStringLiteral("Pink Noise"));
    EXPECT_EQ(dialog.resolutionSideViewBox()->currentText(), QStringLiteral("High (20 cm)"));
    EXPECT_EQ(dialog.interpolationBox()->currentText(), QStringLiteral("Linear"));
    // The limits of what can be entered.
    EXPECT_DOUBLE_EQ(dialog.temperatureBox()->minimum(), -50.0);
    EXPECT_DOUBLE_EQ(dialog.temperatureBox()->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(dialog.coherentBox()->minimum(), 20.0);
    EXPECT_DOUBLE_EQ(dialog.coherentBox()->maximum(), 20000.0);
    EXPECT_FALSE(dialog.removeUnusedSpectraAction()->isEnabled());
    // Disabled, it says why, in a menu that shows its entries' tool tips.
    EXPECT_EQ(dialog.removeUnusedSpectraAction()->toolTip(), QStringLiteral("The project holds no imported spectra"));
    EXPECT_TRUE(dialog.excitationMenuButton()->menu()->toolTipsVisible());
    const QList<QAction *> menu = dialog.excitationMenuButton()->menu()->actions();
    // Must stop the test on a wrong size, because the entries are then read by index.
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu.at(0)->text(), QStringLiteral("Import excitation spectrum..."));
    EXPECT_EQ(menu.at(1)->text(), QStringLiteral("Remove unused spectra from project..."));
}

/*!
 * The dialog writes each field as it changes, so it has nothing to confirm:
 * its one button closes it, and a field edited just before is kept.
 */
TEST_F(ScenarioPropertiesTest, ItsCloseButtonClosesItAndKeepsTheEdit)
{
    ScenarioPropertiesDialog dialog(manager.get());
    dialog.show();
    // The visibility of the button below depends on its window being shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_TRUE(buttons) << "no button closes the dialog";
    // Comparing the whole set also rules out extra buttons such as Cancel, which would suggest
    // that edits can be taken back.
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Close);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    dialog.humidityBox()->setValue(45.0);
    // A real click on the button tests its connection to the dialog, which calling close() would
    // bypass.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Read while the dialog object still exists, so the value cannot have been written by its
    // destructor.
    EXPECT_DOUBLE_EQ(value("humidity").toDouble(), 45.0);
}

// Typing 3 and 5 leaves the stored temperature at 20 until Return makes it 35, whereas humidity is
// stored as 4 and then as 45 without Return. The remaining fields are then checked to write as
// soon as they change.
TEST_F(ScenarioPropertiesTest, TemperatureWritesWhenEditingEndsHumidityOnEveryKeystroke)
{
    ScenarioPropertiesDialog dialog(manager.get());
    dialog.show();
    // Key events go to the line edit inside the spin box, because that is where a user's typing
    // arrives.
    QLineEdit *temperature = dialog.temperatureBox()->findChild<QLineEdit *>();
    temperature->selectAll();
    QTest::keyClicks(temperature, QStringLiteral("3"));
    QTest::keyClicks(temperature, QStringLiteral("5"));
    // Still the default, so neither of the two digits has been written.
    EXPECT_DOUBLE_EQ(value("temperature").toDouble(), 20.0);
    QTest::keyClick(temperature, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(value("temperature").toDouble(), 35.0);
    // A value outside the range cannot be typed.
    temperature->selectAll();
    QTest::keyClicks(temperature, QStringLiteral("150"));
    QTest::keyClick(temperature, Qt::Key_Return);
    // Only the upper bound is checked. It holds if the last digit is refused, leaving 15, and also
    // if the value is clamped to 100.
    EXPECT_LE(value("temperature").toDouble(), 100.0);

    QLineEdit *humidity = dialog.humidityBox()->findChild<QLineEdit *>();
    humidity->selectAll();
    QTest::keyClicks(humidity, QStringLiteral("4"));
    // Checked between the two keys, since the final 45 alone would not prove that each keystroke
    // writes.
    EXPECT_DOUBLE_EQ(value("humidity").toDouble(), 4.0);
    QTest::keyClicks(humidity, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(value("humidity").toDouble(), 45.0);

    // One row per remaining field: the column, the user action and the number then stored. Each
    // action moves its field away from the default, so an unwritten change is noticed. Index 2 of
    // the resolution box stores 0.05, on the scale where 1.0 is shown as 1 m.
    const struct
    {
        const char *column;
        // Captures the dialog by reference, so the table must not outlive it.
        std::function<void()> act;
        // A double serves all columns: a checked box reads back as 1.0 and an index or id as its
        // number.
        double expected;
    } writes[] = {
        {"air_absorption", [&] { dialog.airAbsorptionBox()->click(); }, 1.0},
        {"coherent_threshold", [&] { dialog.coherentBox()->setValue(200.0); }, 200.0},
        {"side_view_resolution", [&] { dialog.resolutionSideViewBox()->setCurrentIndex(2); }, 0.05},
        {"interpolation_mode", [&] { dialog.interpolationBox()->setCurrentIndex(0); }, 0.0},
        {"excitation_spectrum", [&] { dialog.excitationSignalBox()->setCurrentIndex(0); }, 0.0},
    };
    for (const auto &w : writes) {
        // Names the column in a failure message, as all rows share the same check.
        SCOPED_TRACE(w.column);
        w.act();
        EXPECT_DOUBLE_EQ(value(w.column).toDouble(), w.expected);
    }
}

TEST_F(ScenarioPropertiesTest, ChangesElsewhereAndAnotherProjectReloadTheFields)
{
    ScenarioPropertiesDialog dialog(manager.get());
    // Written past the dialog, which has to notice the change by itself.
    scenario()->setValue(QStringLiteral("temperature"), 31.5);
    scenario()->setValue(QStringLiteral("side_view_resolution"), 1.0);
    EXPECT_DOUBLE_EQ(dialog.temperatureBox()->value(), 31.5);
    EXPECT_EQ(dialog.resolutionSideViewBox()->currentText(), QStringLiteral("Medium (1 m)"));

    // The file takes the state reached here: temperature 31.5 and resolution 1.0, with the other
    // fields at their defaults.
    const QString other = project(QStringLiteral("warm.tvp"));
    // Moves all seven fields away from what the file holds, for example humidity from 60 to 20. A
    // field that the load fails to refresh therefore keeps a wrong value and is caught.
    for (const auto &[column, v] : std::vector<std::pair<QString, QVariant>>{{QStringLiteral("temperature"), 5.0},
                                                                              {QStringLiteral("humidity"), 20.0},
                                                                              {QStringLiteral("air_absorption"), true},
                                                                              {QStringLiteral("coherent_threshold"), 400.0},
                                                                              {QStringLiteral("excitation_spectrum"), 2},
                                                                              {QStringLiteral("side_view_resolution"), 0.05},
                                                                              {QStringLiteral("interpolation_mode"), 0}})
        scenario()->setValue(column, v);
    // Proves that the dialog followed the writes above. Otherwise "Linear" after the load could
    // simply be a text that never changed.
    ASSERT_EQ(dialog.interpolationBox()->currentText(), QStringLiteral("Off"));
    // The same dialog object stays open while the manager replaces the project's content.
    ASSERT_TRUE(manager->loadFrom(other));
    EXPECT_DOUBLE_EQ(dialog.temperatureBox()->value(), 31.5);
    EXPECT_DOUBLE_EQ(dialog.humidityBox()->value(), 60.0);
    EXPECT_FALSE(dialog.airAbsorptionBox()->isChecked());
    EXPECT_DOUBLE_EQ(dialog.coherentBox()->value(), 50.0);
    EXPECT_EQ(dialog.excitationSignalBox()->currentText(), QStringLiteral("Pink Noise"));
    EXPECT_EQ(dialog.resolutionSideViewBox()->currentText(), QStringLiteral("Medium (1 m)"));
    EXPECT_EQ(dialog.interpolationBox()->currentText(), QStringLiteral("Linear"));
}

TEST_F(ScenarioPropertiesTest, ExcitationItemsListBuiltInsThenStoredSpectraAndAnUnknownIdSelectsNothing)
{
    const QList<int> ids = storeSpectra({QStringLiteral("Rock"), QStringLiteral("Speech")});
    ScenarioPropertiesDialog dialog(manager.get());
    QComboBox *box = dialog.excitationSignalBox();
    // The built-in order is not numeric: id 5 comes before id 4, so Pink Noise with id 4 sits at
    // index 5. Stored spectra follow from index 6 in the order they were imported.
    EXPECT_EQ(itemIds(box), (QList<int>{0, 1, 2, 3, 5, 4, 1000 + ids.at(0), 1000 + ids.at(1)}));
    EXPECT_EQ(box->itemText(6), QStringLiteral("Rock"));
    EXPECT_EQ(box->itemText(5), QStringLiteral("Pink Noise"));
    EXPECT_TRUE(dialog.removeUnusedSpectraAction()->isEnabled());

    scenario()->setValue(QStringLiteral("excitation_spectrum"), 1000 + ids.at(1));
    EXPECT_EQ(box->currentText(), QStringLiteral("Speech"));
    scenario()->excitationSpectraModel()->removeById(ids.at(1));
    EXPECT_EQ(itemIds(box), (QList<int>{0, 1, 2, 3, 5, 4, 1000 + ids.at(0)}));
    // With its item gone the box selects nothing, rather than falling back to a neighbour that the
    // scenario does not use.
    EXPECT_EQ(box->currentIndex(), -1);
    // The column keeps the id of the removed spectrum, so updating the list must not write the
    // empty selection back.
    EXPECT_EQ(value("excitation_spectrum").toInt(), 1000 + ids.at(1));
    // One stored spectrum is left, which is enough to keep the action available.
    EXPECT_TRUE(dialog.removeUnusedSpectraAction()->isEnabled());
    // The last stored spectrum removed elsewhere leaves nothing to remove.
    scenario()->excitationSpectraModel()->removeById(ids.at(0));
    EXPECT_FALSE(dialog.removeUnusedSpectraAction()->isEnabled());
    EXPECT_EQ(dialog.removeUnusedSpectraAction()->toolTip(), QStringLiteral("The project holds no imported spectra"));
}

TEST_F(ScenarioPropertiesTest, AnImportSelectsAndStoresTheNewSpectrumACancelledOneChangesNothing)
{
    ScenarioPropertiesDialog dialog(manager.get());
    const QString file = spkFile(QStringLiteral("Club"));

    // No file has been scripted yet, so the picker returns as if cancelled.
    dialog.importSpectrumAction()->trigger();
    EXPECT_EQ(prompt.fileCaptions, QStringList{QStringLiteral("Import Excitation Spectrum...")});
    // 4 is the id of Pink Noise, the default.
    EXPECT_EQ(value("excitation_spectrum").toInt(), 4);
    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_FALSE(dialog.removeUnusedSpectraAction()->isEnabled());

    prompt.files = QStringList{file};
    dialog.importSpectrumAction()->trigger();
    // Stops the test here if nothing was stored, because first() needs a non-empty list.
    ASSERT_EQ(storedIds().size(), 1);
    const int stored = 1000 + storedIds().first();
    EXPECT_EQ(value("excitation_spectrum").toInt(), stored);
    // The column and the box are checked separately: the new item must exist in the list before it
    // can be selected.
    EXPECT_EQ(dialog.excitationSignalBox()->currentData().toInt(), stored);
    EXPECT_EQ(dialog.excitationSignalBox()->currentText(), QStringLiteral("Club"));
    EXPECT_TRUE(dialog.removeUnusedSpectraAction()->isEnabled());
    EXPECT_NE(dialog.removeUnusedSpectraAction()->toolTip(), QStringLiteral("The project holds no imported spectra"));
    // The setting remembers the full path of the file, not just its folder.
    EXPECT_EQ(QSettings().value(QStringLiteral("excitationPath")).toString(), file);
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(ScenarioPropertiesTest, RemovingUnusedSpectraRunsTheCleanUpAndUpdatesTheAction)
{
    storeSpectra({QStringLiteral("A"), QStringLiteral("B")});
    ScenarioPropertiesDialog dialog(manager.get());
    int runs = 0;
    // Stands in for the user when the nested dialog opens: it receives that dialog, clicks OK and
    // returns the result. Without it the test could not operate a modal dialog.
    prompt.dialogHandler = [&runs](QDialog &d) {
        ++runs;
        // Confirms that the action opened the clean-up dialog and not some other one.
        EXPECT_TRUE(qobject_cast<ExcitationSpectraCleanupDialog *>(&d));
        // The clean-up list starts with all rows selected, so OK alone removes both spectra.
        d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        return d.result();
    };
    dialog.removeUnusedSpectraAction()->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_FALSE(dialog.removeUnusedSpectraAction()->isEnabled());
    // Only the six built-in spectra remain.
    EXPECT_EQ(dialog.excitationSignalBox()->count(), 6);
}

// ---- the clean-up dialog ----

TEST_F(ScenarioPropertiesTest, CleanUpWithOnlyTheSelectedSpectrumStoredOffersNothing)
{
    const QList<int> ids = storeSpectra({QStringLiteral("Used")});
    // Puts the only stored spectrum in use, which leaves the clean-up list empty.
    scenario()->setValue(QStringLiteral("excitation_spectrum"), 1000 + ids.first());
    ExcitationSpectraCleanupDialog dialog(scenario());
    // The widgets are looked up by object name, so renaming them in the dialog breaks these tests.
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
              QStringLiteral("There are no unused spectra in this\u00a0project."));
    // Asks for isHidden() because the dialog is not shown yet. isVisible() would be false for
    // every child at this point and prove nothing.
    EXPECT_TRUE(dialog.findChild<QListView *>(QStringLiteral("measurementListView"))->isHidden());
    QDialogButtonBox *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok);
    // As high as its sentence and its OK, without the room the list had.
    dialog.show();
    const QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    // The height a wrapped label needs depends on its width, so this is measured after show() has
    // laid the dialog out.
    EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << "a label of " << label->width() << " px";
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Accepting the dialog with nothing to offer must not remove the spectrum in use.
    EXPECT_EQ(storedIds(), ids);
}

TEST_F(ScenarioPropertiesTest, CleanUpListsTheUnusedSpectraAndRemovesExactlyTheSelectedOnes)
{
    const QList<int> ids = storeSpectra({QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"),
                                         QStringLiteral("S4"), QStringLiteral("S5")});
    {
        // With a built-in spectrum selected every stored one is offered; Cancel deletes nothing.
        ExcitationSpectraCleanupDialog dialog(scenario());
        EXPECT_EQ(dialog.unusedSpectrumIds(), ids);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Remove Unused Spectra..."));
        QListView *list = dialog.findChild<QListView *>(QStringLiteral("measurementListView"));
        EXPECT_EQ(list->model()->index(4, 0).data().toString(), QStringLiteral("S5"));
        // All five rows start selected, so accepting at once would remove everything listed.
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 5);
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(ok->text(), QStringLiteral("Remove Selected Spectra"));
        EXPECT_TRUE(ok->isEnabled());
        list->clearSelection();
        // OK follows the selection: off with no row selected, on again with a single one.
        EXPECT_FALSE(ok->isEnabled());
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        EXPECT_TRUE(ok->isEnabled());
        // Row 0 is selected at this moment, so a Cancel that deleted would show in the ids.
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(storedIds(), ids);
    }
    // S2 is now in use and must be missing from the next dialog, which is built afterwards to read
    // the new state.
    scenario()->setValue(QStringLiteral("excitation_spectrum"), 1000 + ids.at(1));
    ExcitationSpectraCleanupDialog dialog(scenario());
    // The clicks below need the row rectangles of a list that has been laid out.
    dialog.show();
    EXPECT_EQ(dialog.unusedSpectrumIds(), (QList<int>{ids.at(0), ids.at(2), ids.at(3), ids.at(4)}));
    // Rows count only the listed spectra S1, S3, S4 and S5, so rows 1 and 3 are S3 and S5.
    QListView *list = dialog.findChild<QListView *>(QStringLiteral("measurementListView"));
    // Clicking a row toggles it: keep S3 and S5.
    for (const int row : {1, 3})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(row, 0)).center());
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    dialog.accept();
    // S2 stays because it is in use, S3 and S5 because they were deselected. Only S1 and S4 are
    // gone.
    EXPECT_EQ(storedIds(), (QList<int>{ids.at(1), ids.at(2), ids.at(4)}));
}

} // namespace
