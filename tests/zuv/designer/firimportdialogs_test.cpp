// The two FIR import dialogs, driven offscreen: the text import over files in
// a temporary folder, the channel import over a real project's preset list.
#include "zuv/designer/imports/firchannelimportdialog.h"
#include "zuv/designer/imports/textfilefirimportdialog.h"

#include "tests/tebil/designer/presetmanagerfixture.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/presetfirchannelmodel.h"
#include "tebil/designer/textfilefirimporter.h"

#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include "testutil.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_barchart.h>
#include <qwt_scale_div.h>

using Tebil::TextFileFirImporter;

namespace {

// Drives the text import dialog over a real file: open() writes the content into the temporary
// folder, builds the importer on that path and then the dialog on the importer. The dialog takes a
// raw pointer, so the fixture keeps the importer alive beside it. The helpers read results back
// through the widgets, so the tests check what a user would see as well as what the importer
// holds.
class FirTextImportDialog : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test tries to write into a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void open(const QByteArray &content)
    {
        importer = std::make_unique<TextFileFirImporter>(ZuvTest::writeFile(dir, QStringLiteral("fir.txt"), content),
                                                         Tebik::FrequencyGrid(48000.0));
        dialog = std::make_unique<TextFileFirImportDialog>(importer.get());
    }
    // Finds widgets by object name, so renaming one in the dialog breaks the lookup. EXPECT is
    // used because ASSERT needs a function returning void; the failure message carries the name
    // searched for.
    template<typename T>
    T *child(const char *name) const
    {
        T *widget = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QPushButton *ok() const { return child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok); }
    QString status() const { return child<QLabel>("statusLabel")->text(); }
    QString statusStyle() const { return child<QLabel>("statusLabel")->styleSheet(); }
    // Reads the bar heights in order and checks on the way that sample i sits at x = i, so the
    // bars are numbered from 0 without gaps.
    QList<double> bars() const
    {
        QList<double> heights;
        const QwtPlotBarChart *chart = dialog->barChart();
        for (size_t i = 0; i < chart->dataSize(); ++i) {
            EXPECT_EQ(chart->sample(int(i)).x(), double(i));
            heights << chart->sample(int(i)).y();
        }
        return heights;
    }
    // Built from the global style rather than a fixed colour, so the expected text follows a
    // change of the alert colour.
    QString alertStyle() const
    {
        return QStringLiteral("color: ") + Tebik::GlobalStyleParams::instance()->alertFontColor().name();
    }

    QTemporaryDir dir;
    std::unique_ptr<TextFileFirImporter> importer;
    std::unique_ptr<TextFileFirImportDialog> dialog;
};

} // namespace

TEST_F(FirTextImportDialog, ShowsTheTapsAndOffersOkOnlyWhenReady)
{
    // Three taps are an odd count, so a 0.0 is appended: the status says so, four bars appear and
    // the x axis ends at 4.0.
    open("0.5\n-0.25\n0.125\n");
    EXPECT_EQ(dialog->windowTitle(), "Importing Curve from Text File ...");
    EXPECT_EQ(dialog->size(), QSize(668, 421));
    EXPECT_EQ(status(), "Ready for import (added 0.0 to reach even number of taps)");
    EXPECT_TRUE(statusStyle().isEmpty());
    EXPECT_TRUE(ok()->isEnabled());
    // This is the plot item's own visibility flag, which can be true although the dialog is never
    // shown in this test.
    EXPECT_TRUE(dialog->barChart()->isVisible());
    EXPECT_EQ(bars(), (QList<double>{0.5, -0.25, 0.125, 0.0}));
    QwtPlot *plot = child<QwtPlot>("plot");
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 4.0);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -1.0);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.0);
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), "t [samples]");
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), "FIR Coeff");
    EXPECT_EQ(dialog->barChart()->spacing(), 0);
    // The view shows the importer's own line model, so a reparse reaches the list without a copy
    // in the dialog.
    EXPECT_EQ(child<QListView>("listView")->model(), importer->linesModel());
    EXPECT_EQ(child<QComboBox>("separatorBox")->count(), 3);
}

TEST_F(FirTextImportDialog, TheChoicesReparseAndTheStatusFollows)
{
    // A semicolon list with decimal commas.
    open("0,5;0,25;\n");
    // With the initial choices the whole line stays one entry, "0,5;0,25;", which is not a number.
    EXPECT_EQ(status(), "File contains data that couldn't be identified as numbers");
    EXPECT_EQ(statusStyle(), alertStyle());
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_FALSE(dialog->barChart()->isVisible());

    // Splitting at semicolons gives three entries, the last being the bare line end. The status
    // stays an error because the comma is not yet accepted as decimal mark.
    child<QComboBox>("separatorBox")->setCurrentIndex(2);
    EXPECT_EQ(status(), "File contains data that couldn't be identified as numbers");
    EXPECT_EQ(importer->linesModel()->stringList(), (QStringList{"0,5", "0,25", "\n"}));

    // Now "0,5" and "0,25" read as 0.5 and 0.25, while the bare line end neither adds a tap nor
    // counts as an error. Two taps are already even, so the status mentions no added zero.
    child<QComboBox>("decimalMarkBox")->setCurrentIndex(1);
    EXPECT_EQ(status(), "Ready for import");
    EXPECT_TRUE(statusStyle().isEmpty());
    EXPECT_TRUE(ok()->isEnabled());
    EXPECT_EQ(bars(), (QList<double>{0.5, 0.25}));

    // Going back must withdraw the permission to import, not just leave the last good state
    // standing.
    child<QComboBox>("decimalMarkBox")->setCurrentIndex(0);
    EXPECT_FALSE(ok()->isEnabled());
    child<QComboBox>("separatorBox")->setCurrentIndex(0);
    EXPECT_EQ(importer->linesModel()->stringList(), (QStringList{"0,5;0,25;"}));
}

TEST_F(FirTextImportDialog, AnEmptyFileIsReadyWithoutTapsAndAFailedOpenIsNot)
{
    // Zero taps count as even, so nothing is padded and the plain ready text appears.
    open("");
    EXPECT_EQ(status(), "Ready for import");
    EXPECT_TRUE(ok()->isEnabled());
    EXPECT_TRUE(bars().isEmpty());

    // No file of this name was written, so opening it fails. The dialog is rebuilt because it is
    // bound to the importer it was constructed with.
    importer = std::make_unique<TextFileFirImporter>(dir.filePath(QStringLiteral("gone.txt")),
                                                     Tebik::FrequencyGrid(48000.0));
    dialog = std::make_unique<TextFileFirImportDialog>(importer.get());
    EXPECT_EQ(status(), "File open failed.");
    EXPECT_EQ(statusStyle(), alertStyle());
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_FALSE(dialog->barChart()->isVisible());
    // A new separator must not replace the open error with a parse result.
    child<QComboBox>("separatorBox")->setCurrentIndex(1);
    EXPECT_EQ(status(), "File open failed.");
    EXPECT_FALSE(ok()->isEnabled());
}

TEST_F(FirTextImportDialog, OkAcceptsAndCancelRejects)
{
    // Valid content is needed first, since a click on a disabled OK button would do nothing.
    open("1\n2\n");
    dialog->show();
    QTest::mouseClick(ok(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Accepting hid the dialog, so it is shown again before Cancel is clicked.
    dialog->show();
    QTest::mouseClick(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

namespace {

using DesignerTest::addr;

//! A project of three presets; the second has an imported FIR on its first output.
class FirChannelImport : public DesignerTest::PresetManagerTest
{
protected:
    // The order matters: both outputs are switched off before "Without FIRs" is appended, and the
    // FIR is set on output 0 before "Imported" is appended. The dialog is built last, over the
    // finished list.
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        open();
        Tebik::DPreset *p = manager().workingPreset();
        for (int i = 0; i < 2; ++i)
            p->setValue(addr(QStringLiteral("/device/output[%1]/crossover-fir/active").arg(i).toLatin1()), false);
        appendPreset(QStringLiteral("Without FIRs"));
        p->setValue(addr("/device/output[0]/crossover-fir/active"), true);
        p->setValue(addr("/device/output[0]/crossover-fir/algorithm-id"), 254);
        // Two coefficients, which the channel list later reports as "2 Taps".
        p->setValue(addr("/device/output[0]/fir"), QVariant::fromValue(Tebik::FloatVector{0.5f, 0.25f}));
        appendPreset(QStringLiteral("Imported"));
        presets = manager().presetListModel();
        dialog = std::make_unique<FirChannelImportDialog>(presets);
        presetList = dialog->findChild<QListView *>(QStringLiteral("presetList"));
        channelList = dialog->findChild<QListView *>(QStringLiteral("channelList"));
        ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(presetList && channelList && ok);
    }

    // Looking rows up by name keeps the tests independent of the list order; -1 means no row
    // matched.
    int rowNamed(const QString &name) const
    {
        for (int row = 0; row < presets->rowCount(); ++row)
            if (presets->nameAt(row) == name)
                return row;
        return -1;
    }
    // Selects through the selection model, so the dialog need not be shown. Column 1 is the one
    // the list displays, and ClearAndSelect replaces an earlier choice.
    void choosePreset(const QString &name)
    {
        presetList->selectionModel()->select(presets->index(rowNamed(name), 1), QItemSelectionModel::ClearAndSelect);
    }
    void chooseChannel(int row)
    {
        channelList->selectionModel()->select(dialog->channelModel()->index(row), QItemSelectionModel::ClearAndSelect);
    }

    Tebil::HmxpPresetListSqlModel *presets = nullptr;
    std::unique_ptr<FirChannelImportDialog> dialog;
    // These widgets are found inside the dialog and belong to it, so the pointers are valid only
    // as long as it lives.
    QListView *presetList = nullptr;
    QListView *channelList = nullptr;
    QPushButton *ok = nullptr;
};

} // namespace

TEST_F(FirChannelImport, OkNeedsAChannelOfTheChosenPreset)
{
    EXPECT_EQ(dialog->windowTitle(), "Import FIR from Preset / Channel...");
    EXPECT_EQ(presetList->modelColumn(), 1);
    EXPECT_EQ(dialog->selectedPreset(), nullptr);
    EXPECT_EQ(channelList->model()->rowCount(), 0);
    EXPECT_FALSE(ok->isEnabled());

    choosePreset(QStringLiteral("Imported"));
    ASSERT_EQ(dialog->selectedPreset(), presets->parsedPreset(rowNamed(QStringLiteral("Imported"))));
    ASSERT_EQ(channelList->model()->rowCount(), 2);
    EXPECT_EQ(channelList->model()->index(0, 0).data().toString(), "Out 1\nImported (2 Taps)");
    EXPECT_EQ(channelList->model()->index(1, 0).data().toString(), "Out 2\n(No FIR)");
    // A chosen preset alone is not enough; OK waits for a channel.
    EXPECT_FALSE(ok->isEnabled());

    chooseChannel(0);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog->selectedFirAddress(), addr("/device/output[0]/fir"));
    // Exact comparison works because 0.5 and 0.25 have exact float representations.
    EXPECT_EQ(dialog->selectedPreset()->value(dialog->selectedFirAddress()).value<Tebik::FloatVector>(),
              (Tebik::FloatVector{0.5f, 0.25f}));

    // Another preset empties the channel selection and OK with it.
    choosePreset(QStringLiteral("Without FIRs"));
    EXPECT_FALSE(channelList->selectionModel()->hasSelection());
    EXPECT_FALSE(ok->isEnabled());
    // Output 0 is inactive in this preset, so its row is listed but can be neither enabled nor
    // selected.
    EXPECT_EQ(dialog->channelModel()->flags(dialog->channelModel()->index(0)), Qt::NoItemFlags);

    presetList->selectionModel()->clearSelection();
    EXPECT_EQ(dialog->selectedPreset(), nullptr);
    EXPECT_EQ(channelList->model()->rowCount(), 0);
}

TEST_F(FirChannelImport, AChannelThatCannotBeImportedIsNotSelectableByClick)
{
    dialog->show();
    // The row rectangles used below need a view that has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    choosePreset(QStringLiteral("Imported"));
    const QRect blocked = channelList->visualRect(dialog->channelModel()->index(1));
    // The click goes to the viewport because visualRect() uses its coordinates and item views take
    // mouse input there.
    QTest::mouseClick(channelList->viewport(), Qt::LeftButton, {}, blocked.center());
    EXPECT_FALSE(channelList->selectionModel()->hasSelection());
    EXPECT_FALSE(ok->isEnabled());
    const QRect open = channelList->visualRect(dialog->channelModel()->index(0));
    // The same kind of click on the importable row does select, which shows that the first one
    // failed because of the row and not the position.
    QTest::mouseClick(channelList->viewport(), Qt::LeftButton, {}, open.center());
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}
