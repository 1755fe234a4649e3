// The FIR crossover editor on the working preset of a real Designer model:
// the element states by crossover type, activity and locks, the strategy
// that "active" and "algorithm-id" say, the tap range and texts, and the
// coefficient files written and read back through the prompt.
#include "crossovereditorfixture.h"

#include "zuv/designer/crossover/crossoverfireditor.h"
#include "zuv/designer/imports/firchannelimportdialog.h"
#include "zuv/designer/imports/textfilefirimportdialog.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/presetfirchannelmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/util/filenames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>

#include <memory>

using namespace CrossoverEditorTest;
using DesignerTest::addr;

namespace {

// Holds one editor at a time, null until make() runs, so a test can prepare the preset before or
// after the editor exists. The editor, the helpers and the prompt all meet in the same working
// preset: set() changes it under the editor, and value() or taps() shows what the editor wrote.
class FirEditors : public CrossoverEditorTest::CrossoverEditorTest
{
protected:
    void SetUp() override
    {
        CrossoverEditorTest::SetUp();
        // Format and path must be set before the first default QSettings object is built, since
        // both apply only to objects created later. In this order clear() empties the ini file
        // under the test's own path; the other way round it would wipe the settings of whoever
        // runs the tests.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("settings"));
        QSettings().clear();
        set("/device/xover-type", 4);
        set("/device/output[0]/crossover-fir/active", true);
        set("/device/output[1]/crossover-fir/active", true);
    }
    void TearDown() override
    {
        // The editor was built on raw pointers to the manager and the preset, so it goes before
        // the base class tears down.
        editor.reset();
        CrossoverEditorTest::TearDown();
    }

    // Builds and refreshes the editor for a zero-based output. On a second call the new editor is
    // constructed before the assignment destroys the old one, so both briefly exist on the same
    // preset, and widget pointers taken from the old one dangle afterwards.
    void make(int output)
    {
        editor = std::make_unique<CrossoverFirEditor>(&manager(), &preset(), output);
        editor->refresh();
    }
    template<typename T>
    T *child(const char *name) const
    {
        // Needs an earlier make(), because the search starts at the editor and a null root would
        // be dereferenced.
        return namedChild<T>(editor.get(), name);
    }
    //! 'H' hidden, 'D' shown disabled, 'E' shown enabled.
    char state(const char *name) const
    {
        const QWidget *widget = child<QWidget>(name);
        if (!widget)
            return '?';
        // The editor is never shown, so isVisible() would be false for every widget; isHidden()
        // tells only whether the widget itself was hidden. isEnabled() also turns false when a
        // parent is disabled, so 'D' covers greying of a whole group.
        return widget->isHidden() ? 'H' : widget->isEnabled() ? 'E' : 'D';
    }
    QString states(const QList<const char *> &names) const
    {
        // Gives one letter per name in the order of the list, so "DDEE" means that the first two
        // are disabled and the last two enabled. A name that isn't found adds '?', which keeps the
        // later positions in line.
        QString text;
        for (const char *name : names)
            text += QLatin1Char(state(name));
        return text;
    }
    // Takes the taps in storage order, which is the reverse of the filter's order: {0.125, 0.5}
    // stands for a first tap of 0.5 and a last tap of 0.125.
    void setTaps(int output, const Tebik::FloatVector &storedLastFirst)
    {
        preset().setValue(addr(QStringLiteral("/device/output[%1]/fir").arg(output).toLatin1()),
                          QVariant::fromValue(storedLastFirst));
    }
    Tebik::FloatVector taps(int output)
    {
        return preset().value(addr(QStringLiteral("/device/output[%1]/fir").arg(output).toLatin1()))
            .value<Tebik::FloatVector>();
    }

    std::unique_ptr<CrossoverFirEditor> editor;
};

// The order matters: character n of an expected string in the test below belongs to entry n here.
// Adding, removing or moving a name means editing each of those strings too.
const QList<const char *> kFields{"firStrategySelector",     "lowCutOffCheckBox",        "lowCutOffFrequencyDoubleSpinBox",
                                  "lowCutOffOrderComboBox",  "highCutOffFrequencyDoubleSpinBox", "allowLatencyDoubleSpinBox",
                                  "equalizeMeasurementBox",  "irWindowingBox",           "irWindowLeftParam",
                                  "useOptimizerCheckBox",    "smoothingBandwidthBox",    "tapsBox",
                                  "eqEditor"};

} // namespace

TEST_F(FirEditors, ShowsAndEnablesItsFieldsByCrossoverTypeAndActivity)
{
    // Output 1 is the upper member of the default lock, which locks all three
    // values: its low cut-off stays disabled; its high cut-off is free. The
    // preset's rules turn off the equalisation of types 1 and 2.
    struct Case
    {
        int type;
        bool active;
        const char *expected; // per kFields
    };
    // Read by position: in the row for type 4 and active, 'E' is the strategy selector, "DDD" the
    // locked low cut-off, and the 'D' in ninth place the window parameter, greyed by automatic
    // windowing. With the same type inactive, the optimizer, the taps and the equalizer are still
    // enabled.
    const Case cases[] = {
        {1, true, "HDDDEHHHHEHEE"},
        {4, true, "EDDDEEEEDEEEE"},
        {5, true, "HHDDEHHEDHEEE"},
        {4, false, "EDDDDDDDDEDEE"},
        {5, false, "HHDDDHHDDHDEE"},
    };
    // One editor lives through all the rows, so the states have to follow each preset change
    // without another refresh() from the test.
    make(1);
    // Each row writes all the values the states depend on, so nothing carries over from the row
    // before. Equalisation 2 hides the smoothing in the type 1 row, while 0 keeps it shown in the
    // others; an unlocked delay leaves the latency box to type and activity.
    for (const Case &c : cases) {
        set("/device/xover-type", c.type);
        set("/device/output[1]/crossover-fir/active", c.active);
        set("/device/output[1]/crossover-fir/ir-windowing", 1);
        set("/device/output[1]/crossover-fir/equalize-measurement", c.type == 1 ? 2 : 0);
        set("/device/delay-locked", false);
        EXPECT_FALSE(editor->isHidden()) << c.type;
        EXPECT_EQ(states(kFields), QString::fromLatin1(c.expected))
            << c.type << " " << c.active << " eq " << value("/device/output[1]/crossover-fir/equalize-measurement").toInt()
            << " dl " << value("/device/delay-locked").toBool();
    }
    // The device-wide locks of type 4.
    set("/device/xover-type", 4);
    set("/device/output[1]/crossover-fir/active", true);
    set("/device/spl-locked", true);
    // Each lock greys only its own box: the SPL lock gives "ED" here, and swapping the two flags
    // gives "DE" next.
    EXPECT_EQ(states({"allowLatencyDoubleSpinBox", "targetSPLBox"}), "ED");
    set("/device/delay-locked", true);
    set("/device/spl-locked", false);
    EXPECT_EQ(states({"allowLatencyDoubleSpinBox", "targetSPLBox"}), "DE");
    // These types have no FIR crossover fields to show, so the editor itself is hidden and not
    // just its children.
    for (int type : {0, 3}) {
        set("/device/xover-type", type);
        EXPECT_TRUE(editor->isHidden()) << type;
    }
}

TEST_F(FirEditors, OpensTheWindowRowsOnlyForManualWindowing)
{
    make(0);
    set("/device/output[0]/crossover-fir/ir-windowing", 1);
    // Windowing 1 leaves the four window fields shown but disabled, and 2 enables them.
    EXPECT_EQ(states({"irWindowLeftType", "irWindowLeftParam", "irWindowRightType", "irWindowRightParam"}), "DDDD");
    set("/device/output[0]/crossover-fir/ir-windowing", 2);
    EXPECT_EQ(states({"irWindowLeftType", "irWindowLeftParam", "irWindowRightType", "irWindowRightParam"}), "EEEE");
    set("/device/xover-type", 1);
    // Windowing is still 2 here, so the type alone hides the rows: hiding by type wins over the
    // manual setting.
    EXPECT_EQ(states({"irWindowLeftType", "irWindowLeftParam", "irWindowRightType", "irWindowRightParam"}), "HHHH");
}

TEST_F(FirEditors, HidesTheSmoothingWhileTheMeasurementIsNotEqualized)
{
    make(0);
    set("/device/output[0]/crossover-fir/equalize-measurement", 2);
    // Value 2 hides the box rather than greying it, unlike an inactive crossover, which leaves it
    // shown but disabled.
    EXPECT_EQ(state("smoothingBandwidthBox"), 'H');
    set("/device/output[0]/crossover-fir/equalize-measurement", 1);
    EXPECT_EQ(state("smoothingBandwidthBox"), 'E');
}

TEST_F(FirEditors, ALowPassOnlyFirDisablesTheLowCutOff)
{
    // Output 0 is the lower member of the default lock, which binds only its high cut-off. Its low
    // cut-off therefore depends on the low-pass-only flag alone.
    make(0);
    set("/device/output[0]/crossover-fir/low-pass-only", false);
    // The box shows the opposite of the stored flag: low-pass-only false means that the low
    // cut-off is on.
    EXPECT_TRUE(child<QCheckBox>("lowCutOffCheckBox")->isChecked());
    EXPECT_EQ(states({"lowCutOffFrequencyDoubleSpinBox", "lowCutOffCharacteristicComboBox", "lowCutOffOrderComboBox"}),
              "EEE");
    set("/device/output[0]/crossover-fir/low-pass-only", true);
    EXPECT_FALSE(child<QCheckBox>("lowCutOffCheckBox")->isChecked());
    EXPECT_EQ(states({"lowCutOffFrequencyDoubleSpinBox", "lowCutOffCharacteristicComboBox", "lowCutOffOrderComboBox"}),
              "DDD");
    for (const char *name : {"lowCutOffFrequencyDoubleSpinBox", "lowCutOffCharacteristicComboBox", "lowCutOffOrderComboBox"})
        EXPECT_EQ(child<QWidget>(name)->toolTip().toStdString(), "Greyed while \"Low Cut-Off\" is off.") << name;
    // The check box writes the negation.
    child<QCheckBox>("lowCutOffCheckBox")->setChecked(true);
    // The flag was true just before, so false here can only come from the check box.
    EXPECT_FALSE(value("/device/output[0]/crossover-fir/low-pass-only").toBool());
}

TEST_F(FirEditors, ObeysOnlyTheLockFlagsOfItsOwnSide)
{
    set("/device/xover-lock[0]/order-locked", false);
    set("/device/xover-lock[0]/characteristic-locked", false);
    set("/device/xover-lock[0]/frequency-locked", true);
    const QList<const char *> low{"lowCutOffCheckBox", "lowCutOffFrequencyDoubleSpinBox",
                                  "lowCutOffCharacteristicComboBox", "lowCutOffOrderComboBox"};
    const QList<const char *> high{"highCutOffFrequencyDoubleSpinBox", "highCutOffCharacteristicComboBox",
                                   "highCutOffOrderComboBox"};
    // Greyed by a lock, each says so; the others say nothing.
    const auto tips = [this](const QList<const char *> &names) {
        QStringList said;
        for (const char *name : names)
            said << child<QWidget>(name)->toolTip();
        return said;
    };
    const QString lowLocked = QStringLiteral("Greyed while the crossover to the output below is locked above: "
                                             "unlock it there to change the low cut-off here.");
    const QString highLocked = QStringLiteral("Greyed while the crossover to the output above is locked above: "
                                              "unlock it there to change the high cut-off here.");
    make(1);
    // With only the frequency locked, the check box is greyed along with the frequency field,
    // since switching the cut-off off would also change what the lock binds. Characteristic and
    // order stay free.
    EXPECT_EQ(states(low), "DDEE");
    EXPECT_EQ(tips(low), (QStringList{lowLocked, lowLocked, QString(), QString()}));
    // The lock joins outputs 0 and 1, so it binds the low side of output 1 and the high side of
    // output 0. Output 1's high cut-off is untouched.
    EXPECT_EQ(states(high), "EEE");
    make(0);
    EXPECT_EQ(states(low), "EEEE");
    EXPECT_EQ(states(high), "DEE");
    EXPECT_EQ(tips(high), (QStringList{highLocked, QString(), QString()}));
    // A lock switched later reaches the states at once.
    set("/device/xover-lock[0]/order-locked", true);
    // Frequency and order are now both locked and the characteristic between them is free, hence
    // "DED". The editor is the one made before the change.
    EXPECT_EQ(states(high), "DED");
    set("/device/xover-lock[0]/frequency-locked", false);
    set("/device/xover-lock[0]/order-locked", false);
    EXPECT_EQ(states(high), "EEE");
}

TEST_F(FirEditors, DerivesTheStrategyWithoutWritingAndWritesItOnAChoice)
{
    make(0);
    struct Case
    {
        bool active;
        QVariant code; // invalid: the item is removed
        int index;
    };
    // An inactive crossover gives index 0 whatever the code says. When active, 254 gives index 2
    // and the other codes tried, 0, 4 and 253, all give index 1.
    const Case cases[] = {{false, 254, 0}, {true, 0, 1}, {true, 4, 1}, {true, 253, 1}, {true, 254, 2}};
    auto *selector = child<QComboBox>("firStrategySelector");
    auto *stack = child<QStackedWidget>("optionsStack");
    for (const Case &c : cases) {
        set("/device/output[0]/crossover-fir/active", c.active);
        set("/device/output[0]/crossover-fir/algorithm-id", c.code);
        // The spy is created after the two set() calls, so it counts only what syncStrategy()
        // writes. Reading the strategy must not touch the preset: code 4 shows as index 1, and
        // writing that choice back would replace it with 0.
        QSignalSpy writes(&preset(), &Tebik::DPreset::valueChanged);
        editor->syncStrategy();
        EXPECT_EQ(writes.count(), 0);
        EXPECT_EQ(selector->currentIndex(), c.index) << c.code.toInt();
        EXPECT_EQ(stack->currentIndex(), c.index);
        EXPECT_EQ(child<QPushButton>("exportButton")->isHidden(), c.index == 0);
    }

    QSignalSpy writes(&preset(), &Tebik::DPreset::valueChanged);
    set("/device/output[0]/crossover-fir/active", false);
    editor->syncStrategy();
    // Drops the write that made the crossover inactive, so that only those caused by the choice
    // are counted.
    writes.clear();
    selector->setCurrentIndex(2);
    // The last row already stored 254, yet its write is expected too. The order is fixed as well:
    // first "active", then "algorithm-id".
    ASSERT_EQ(writes.count(), 2);
    EXPECT_EQ(writes.at(0).at(0).value<Tebik::TIAddr>(), addr("/device/output[0]/crossover-fir/active"));
    EXPECT_EQ(writes.at(1).at(0).value<Tebik::TIAddr>(), addr("/device/output[0]/crossover-fir/algorithm-id"));
    EXPECT_EQ(value("/device/output[0]/crossover-fir/algorithm-id").toInt(), 254);
    EXPECT_EQ(stack->currentIndex(), 2);

    selector->setCurrentIndex(1);
    EXPECT_TRUE(value("/device/output[0]/crossover-fir/active").toBool());
    // Choosing index 1 stores 0, whichever code stood there before.
    EXPECT_EQ(value("/device/output[0]/crossover-fir/algorithm-id").toInt(), 0);
    selector->setCurrentIndex(0);
    EXPECT_FALSE(value("/device/output[0]/crossover-fir/active").toBool());
    EXPECT_TRUE(child<QPushButton>("exportButton")->isHidden());
}

TEST_F(FirEditors, LimitsTheTapsToTheDeviceInStepsOf128)
{
    make(0);
    auto *taps = child<QSpinBox>("tapsBox");
    EXPECT_EQ(taps->minimum(), 128);
    // The device limit counts only up to 16384: a limit of 4096 would give 4096, while 32768 would
    // still give 16384.
    EXPECT_EQ(taps->maximum(), std::min(Tebil::maxFirTaps(preset()), 16384));
    EXPECT_EQ(taps->singleStep(), 128);
}

TEST_F(FirEditors, NamesTheSystemLatencyOfTheAmplifierModules)
{
    make(0);
    // The latency and level texts below hold for this device type, so the test stops here if the
    // default preset is of another one.
    ASSERT_EQ(preset().configTypeId(), 6500);
    auto *label = child<QLabel>("allowLatencyLabel");
    EXPECT_EQ(label->text(), "Target Latency (w/o 2.54 ms system)");
    EXPECT_EQ(label->toolTip(), "Target Latency (excluding 2.54 ms system latency from Analog In)");
    EXPECT_EQ(child<QWidget>("allowLatencyDoubleSpinBox")->toolTip(), "+ 2.54 ms system latency");
    const QLabel *spl = nullptr;
    // The label is found through its buddy, the field it belongs to. A match is kept when later
    // labels don't match, and the null check below guards the reads that follow.
    for (const QLabel *l : editor->findChildren<QLabel *>())
        spl = l->buddy() == child<QWidget>("targetSPLBox") ? l : spl;
    ASSERT_TRUE(spl);
    EXPECT_EQ(spl->text(), "Target SPL (@ 0 dBu analog)");
    EXPECT_EQ(spl->toolTip(), "Target SPL @ 0 dBu analog in / -22.9 dBFS digital in");
}

TEST_F(FirEditors, ShowsTheLatencyOrThatItIsNotComputed)
{
    make(0);
    for (const char *name : {"latencyBox", "latencyBox2"}) {
        auto *box = child<QSpinBox>(name);
        // No value and a latency of zero must read differently: nullopt gives "not computed",
        // whereas 0 is a real result, "0 smp". Both boxes have to follow the same call.
        editor->setLatency(std::nullopt);
        EXPECT_EQ(box->text(), "not computed") << name;
        editor->setLatency(0);
        EXPECT_EQ(box->text(), "0 smp") << name;
        editor->setLatency(1024);
        EXPECT_EQ(box->text(), "1024 smp") << name;
    }
}

TEST_F(FirEditors, ExportsTheTapsFirstToLastAsText)
{
    make(0);
    // The value 1/3 is stored last, which makes it the first tap and so the first line of the
    // file.
    setTaps(0, {0.125f, -0.25f, 0.5f, 1.0f / 3.0f});
    // The answer has no suffix, and the export is expected to add ".txt", as the file opened below
    // shows.
    mPrompt.saveAnswer = path("coeffs");
    editor->exportCoefficients();
    ASSERT_EQ(mPrompt.fileDialogs.size(), 1);
    // The proposed name counts outputs from 1, so output 0 becomes "ch1".
    EXPECT_EQ(mPrompt.fileDialogs.first(),
              "Export FIR coefficients...|"
                  + QDir(Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
                        .filePath(QStringLiteral("fir-coeffs-ch1.txt"))
                  + "|Textfile (*.txt)");
    QFile file(path("coeffs.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Nine significant digits are enough to get the same float back: 1/3 is written as
    // 0.333333343. Newlines stand between the values only, with none after the last.
    EXPECT_EQ(file.readAll(), QByteArray("0.333333343\n0.5\n-0.25\n0.125"));
    EXPECT_TRUE(mPrompt.boxes.isEmpty());
}

TEST_F(FirEditors, ExportsAnEmptyListAsAnEmptyFileAndProposesTheOutputNumber)
{
    make(1);
    setTaps(1, {});
    // This answer already ends in ".txt", so no second suffix may be added.
    mPrompt.saveAnswer = path("empty.txt");
    editor->exportCoefficients();
    EXPECT_TRUE(mPrompt.fileDialogs.first().contains("fir-coeffs-ch2.txt"));
    QFile file(path("empty.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // No taps is a valid export: the file is created with zero bytes and no message appears.
    EXPECT_EQ(file.size(), 0);
    EXPECT_TRUE(mPrompt.boxes.isEmpty());
}

TEST_F(FirEditors, ReportsAnExportThatCannotBeWrittenAndChangesNothing)
{
    make(0);
    setTaps(0, {0.5f, 0.25f});
    // Cancelled: nothing at all.
    editor->exportCoefficients();
    EXPECT_TRUE(mPrompt.boxes.isEmpty());

    // The folder "missing" doesn't exist and the export doesn't create it, so opening the file for
    // writing fails.
    const QString target = path("missing/coeffs.txt");
    mPrompt.saveAnswer = target;
    editor->exportCoefficients();
    // Exactly one message is expected, from the second call, and it names the full path.
    EXPECT_EQ(mPrompt.boxes, QStringList({"FIR Export Error: The file " + target + " could not be opened for writing."}));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(taps(0), (Tebik::FloatVector{0.5f, 0.25f}));
}

TEST_F(FirEditors, ImportsTapsFromATextFileLastTapFirst)
{
    make(0);
    const QString file = path("taps.txt");
    {
        // The inner block destroys the QFile, which flushes and closes it before the import reads
        // the same path.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("0.5\n0.25\n0.125\n-0.125\n");
    }
    mPrompt.openAnswer = file;
    int seenDialogs = 0;
    mPrompt.onDialog = [&seenDialogs](QDialog &dialog) {
        // Counts only dialogs of the text import type, so another kind of dialog would leave the
        // count at 0 even though it is accepted.
        seenDialogs += qobject_cast<TextFileFirImportDialog *>(&dialog) ? 1 : 0;
        return int(QDialog::Accepted);
    };
    editor->importCoefficientsFromFile();
    EXPECT_EQ(seenDialogs, 1);
    EXPECT_TRUE(mPrompt.fileDialogs.first().startsWith("Import FIR Coefficients...|"));
    EXPECT_TRUE(mPrompt.fileDialogs.first().endsWith("|Text files (*.txt *.csv)"));
    // The file lists the first tap first, and storage turns that round: its last line, -0.125,
    // becomes element 0.
    EXPECT_EQ(taps(0), (Tebik::FloatVector{-0.125f, 0.125f, 0.25f, 0.5f}));
    EXPECT_EQ(child<QLabel>("importedInfoLabel")->text(), "Using FIR with 4 taps.");
    // The whole file path is remembered, not just its folder.
    EXPECT_EQ(QSettings().value("firImportPath").toString(), file);
    EXPECT_TRUE(mPrompt.boxes.isEmpty());

    // The next import starts where the last one was.
    mPrompt.openAnswer.clear();
    editor->importCoefficientsFromFile();
    EXPECT_EQ(mPrompt.fileDialogs.last(), "Import FIR Coefficients...|" + file + "|Text files (*.txt *.csv)");
}

TEST_F(FirEditors, ReportsAnUnreadableFileAndStillOpensTheDialog)
{
    make(0);
    setTaps(0, {0.5f, 0.25f});
    mPrompt.openAnswer = path("absent.txt");
    // Starts as true so that the check for false passes only if the callback ran and found the OK
    // button disabled.
    bool readyInDialog = true;
    mPrompt.onDialog = [&readyInDialog](QDialog &dialog) {
        auto *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        readyInDialog = ok->isEnabled();
        return int(QDialog::Rejected);
    };
    editor->importCoefficientsFromFile();
    // The import dialog opens even though the file couldn't be read, but it can't be accepted as
    // it stands.
    EXPECT_EQ(mPrompt.dialogs, 1);
    EXPECT_FALSE(readyInDialog);
    // Only the file name appears here, whereas the export error gives the full path.
    EXPECT_EQ(mPrompt.boxes, QStringList({"FIR Import Error: The file absent.txt could not be read."}));
    EXPECT_EQ(taps(0), (Tebik::FloatVector{0.5f, 0.25f}));
    EXPECT_FALSE(QSettings().contains("firImportPath"));
}

TEST_F(FirEditors, CopiesTheTapsOfAChannelOfAnotherPreset)
{
    setTaps(1, {0.75f, 0.5f, 0.25f, 0.125f});
    set("/device/output[1]/crossover-fir/algorithm-id", 254);
    const int row = appendPreset(QStringLiteral("Source"));
    // The source taps are cleared from the working preset after the copy was appended. The taps
    // that arrive in output 0 can then only come from the stored preset.
    setTaps(1, {});
    make(0);

    mPrompt.onDialog = [row](QDialog &dialog) {
        auto *import = qobject_cast<FirChannelImportDialog *>(&dialog);
        if (!import)
            return int(QDialog::Rejected);
        // An override cursor set while loading has to be gone before the dialog runs, or the user
        // would work in it under that cursor. The check after the import covers the way out.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        auto *presets = import->findChild<QListView *>(QStringLiteral("presetList"));
        auto *channels = import->findChild<QListView *>(QStringLiteral("channelList"));
        presets->selectionModel()->select(presets->model()->index(row, 1), QItemSelectionModel::ClearAndSelect);
        // Channel rows count from 0, so row 1 is output 1, where the source taps were set.
        channels->selectionModel()->select(import->channelModel()->index(1), QItemSelectionModel::ClearAndSelect);
        return int(QDialog::Accepted);
    };
    editor->importFromChannel();
    EXPECT_EQ(mPrompt.dialogs, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Taps copied between presets keep their storage order; only text files are turned round.
    EXPECT_EQ(taps(0), (Tebik::FloatVector{0.75f, 0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(child<QLabel>("importedInfoLabel")->text(), "Using FIR with 4 taps.");
}

TEST_F(FirEditors, ARejectedChannelImportChangesNothing)
{
    make(0);
    setTaps(0, {0.5f, 0.25f});
    // No onDialog callback is set here, unlike in the test above. The dialog must still be counted
    // once, the cursor restored and the stored taps left alone.
    editor->importFromChannel();
    EXPECT_EQ(mPrompt.dialogs, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(taps(0), (Tebik::FloatVector{0.5f, 0.25f}));
}

TEST_F(FirEditors, TheConnectorOutlivesTheEditorSafely)
{
    make(0);
    editor.reset();
    // The connector stays with the preset; the widgets it bound are gone.
    set("/device/output[0]/crossover-fir/taps", 512);
    set("/device/xover-type", 5);
    set("/device/output[0]/crossover-fir/active", false);
    // The writes above touch items that drive the taps box, the visibility and the greying. They
    // must get through to the preset with no widget left to update.
    EXPECT_EQ(value("/device/output[0]/crossover-fir/taps").toInt(), 512);
}

TEST_F(FirEditors, OnlyTheFirstLockNamingTheOutputOnASideCounts)
{
    // Adds a second lock that names the same two outputs as the first, so both would apply to the
    // low side of output 1.
    preset().setChildCount(addr("/device"), QStringLiteral("xover-lock"), 2);
    set("/device/xover-lock[1]/output-map[0]", 0);
    set("/device/xover-lock[1]/output-map[1]", 1);
    // Makes sure the mapping was really stored; otherwise the second lock would be ignored for the
    // wrong reason and the test would prove nothing.
    ASSERT_EQ(value("/device/xover-lock[1]/output-map[1]").toInt(), 1);
    // The two locks get opposite flags, the first all open and the second all locked, so the
    // states reveal which one is obeyed.
    for (const char *flag : {"frequency-locked", "order-locked", "characteristic-locked"}) {
        set(QByteArray("/device/xover-lock[0]/").append(flag).constData(), false);
        set(QByteArray("/device/xover-lock[1]/").append(flag).constData(), true);
    }
    make(1);
    // "EE" shows that the second lock has no effect. Locking the frequency in the first then gives
    // "DD", so the fields do still obey a lock.
    EXPECT_EQ(states({"lowCutOffCheckBox", "lowCutOffFrequencyDoubleSpinBox"}), "EE");
    set("/device/xover-lock[0]/frequency-locked", true);
    EXPECT_EQ(states({"lowCutOffCheckBox", "lowCutOffFrequencyDoubleSpinBox"}), "DD");
}
