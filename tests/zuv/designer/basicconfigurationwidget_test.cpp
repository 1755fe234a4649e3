// The "Speakers" tab on a real Designer model whose project knows a few
// brands: the metadata group, the sampling-rate choice, brand and product
// line identifiers, the pre-FIR delays, measurements chosen, imported and
// shown, the channel EQ marking FIRs stale, the block reasons that count
// here, and copying the speaker settings.
#include "configurationtabfixture.h"
#include "crossovereditorfixture.h"
#include "typeinto.h"

#include "zuv/designer/basicconfigurationwidget.h"
#include "zuv/designer/configurationglassoverlay.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/globalideditor.h"

#include "tebil/db/brandmapsource.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/firstate.h"
#include "tebil/devconfig/inputselection.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

// Supplies the fixed brand table the project is created with, so the brand box's contents are
// known to the tests below.
class ProjectBrands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override
    {
        // "plain" has a null name on purpose: the brand box must then show the identifier itself.
        // With the "Unrestricted" entry in front, these three brands make the four entries the
        // brand test counts.
        return {{QStringLiteral("abc"), QStringLiteral("Abc Sound")},
                {QStringLiteral("xyz"), QStringLiteral("Xyz Audio")},
                {QStringLiteral("plain"), QString()}};
    }
};

// Fixture for the tab on a project of its own. A test calls openProject() first and make() second,
// because the tab is built on the manager that openProject() creates. Values may be set in the
// working preset between the two, or afterwards to see the living tab follow.
class SpeakersTab : public ConfigurationTabTest
{
protected:
    // The tab works on the manager's working preset, so it is destroyed before the base fixture
    // takes down what lies beneath it.
    void TearDown() override
    {
        tab.reset();
        ConfigurationTabTest::TearDown();
    }
    //! A project that knows the brands, its working preset the default of the device type and ways.
    void openProject(int deviceType, int ways)
    {
        // The project lives in a file at a fixed path within the test's folder. A test that opens
        // a second project from scratch therefore resets the tab, the manager and the database,
        // and removes the file first.
        mDb = Tebil::DbManager::createWorkingProject(sRepo, &mBrands, path("project"));
        ASSERT_TRUE(mDb);
        // The project's device type stays 141 whatever deviceType is passed. The argument only
        // selects which default preset is assigned to the working one.
        mDb->setDeviceTypeId(141);
        mManager = std::make_unique<PresetManager>(sRepo, mDb.get(), 16);
        quiesce();
        // The check reads mFirsComplete each time it is called, so a test may change the flag
        // after the project is open.
        mManager->setFirCompletionCheck([this] { return mFirsComplete; });
        const Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
        // The default's content is copied into the existing working preset, which stays the same
        // object. Tabs bound to it see this as a change of content, and several tests repeat the
        // step on a living tab.
        working().assign(*defaults.defaultPreset(deviceType, ways), true);
        quiesce();
    }
    // Builds and shows the tab as a top-level window of fixed size. Presets with different fields
    // can be compared by resetting the tab and calling this again.
    void make()
    {
        tab = std::make_unique<BasicConfigurationWidget>(&manager());
        tab->init();
        tab->resize(700, 1200);
        tab->show();
    }
    // Writes to the working preset behind the tab's back, as loading would. The address must exist
    // already: the assertion catches a mistyped one, but it only leaves this helper, and the
    // calling test runs on with a recorded failure.
    void set(const QString &address, const QVariant &value)
    {
        ASSERT_TRUE(working().contains(Tebik::TIAddr::fromString(address))) << address.toStdString();
        working().setValue(Tebik::TIAddr::fromString(address), value);
    }
    void set(const char *address, const QVariant &value) { set(QString::fromLatin1(address), value); }
    QString text(const char *address) { return Tebik::presetValueText(&working(), addr(address), QStringLiteral("-")); }
    // Picks the brand by identifier rather than by row, so the tests don't depend on the order of
    // the entries. The empty identifier selects "Unrestricted". A brand that is already current
    // causes no change signal, so the tests start from another one.
    void chooseBrand(const QString &id)
    {
        const int index = tab->brandBox()->findData(id);
        ASSERT_GE(index, 0) << id.toStdString();
        tab->brandBox()->setCurrentIndex(index);
    }
    // The state of an output's crossover FIR as stored in the preset, to be compared with the
    // FirState constants.
    int code(int output)
    {
        return working().value(Tebik::deviceOutputAddr(output).child(QStringLiteral("crossover-fir")).child(QStringLiteral("algorithm-id"))).toInt();
    }

    ProjectBrands mBrands;
    // Stands in for the user at file and other dialogs: it records what was asked and answers with
    // openAnswer or through onDialog.
    CrossoverEditorTest::FilePrompt mFiles;
    std::unique_ptr<BasicConfigurationWidget> tab;
};

} // namespace

// Switches the preset under one living tab, from a device type with speaker metadata to one
// without, and expects the metadata group to go while the rest of the tab stays.
TEST_F(SpeakersTab, ShowsThePresetMetadataOnlyWhileThePresetHasIt)
{
    openProject(176, 3);
    ASSERT_TRUE(working().contains(addr("/device/speaker-meta")));
    make();
    EXPECT_EQ(tab->title(), QStringLiteral("Speakers"));
    EXPECT_EQ(tab->copyButton()->text(), QStringLiteral("Copy Speaker Settings to ..."));
    EXPECT_FALSE(tab->presetMetadataGroup()->isHidden());
    EXPECT_FALSE(tab->presetMetadataGroup()->isCheckable());

    // The modules' presets have no metadata.
    working().assign(*Tebil::DefaultDeveloperPresets(db().presetContext(), sRepo).defaultPreset(141, 2), true);
    ASSERT_FALSE(working().contains(addr("/device/speaker-meta")));
    EXPECT_TRUE(tab->presetMetadataGroup()->isHidden());
    EXPECT_FALSE(tab->autoPreDelayButton()->isHidden());
    // The full component identifier joins two parts with a dot. With neither part in the preset,
    // only the dot is left.
    EXPECT_TRUE(tab->componentIdFullEdit()->text() == QStringLiteral("."));
}

// Types a name of more than 22 characters into each metadata field. The text stops at the 22nd
// character, "TwoWay Module TW12 Spe", and the tool tip names the limit until the text is
// shortened again.
TEST_F(SpeakersTab, MetadataNamesTypedOnBeyondWhatTheDevicesKeepSaySo)
{
    openProject(176, 3);
    make();
    for (const char *name : {"productLineNameEdit", "componentNameEdit", "presetNameEdit"}) {
        SCOPED_TRACE(name);
        auto *edit = tab->presetMetadataGroup()->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_TRUE(edit);
        // Each field has a tool tip of its own, kept here to prove that the limit's message
        // replaces it only for a while.
        const QString ownTip = edit->toolTip();
        ZuvTest::typeInto(edit, QStringLiteral("TwoWay Module TW12 Speech Main Hall Left"));
        EXPECT_EQ(edit->text().toStdString(), "TwoWay Module TW12 Spe");
        EXPECT_EQ(edit->toolTip().toStdString(), "A name has at most 22 characters.");
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->toolTip(), ownTip);
    }
}

// A name longer than its field reads from its first letters once left, typed or loaded with the preset alike.
TEST_F(SpeakersTab, MetadataNamesShowTheirStartOnceLeft)
{
    openProject(176, 3);
    make();
    // At its least width the tab leaves the fields narrower than the name. Without this the text
    // would fit and its start would show in any case, which the assertion on the text's width
    // guards against.
    tab->resize(tab->minimumSizeHint().width(), tab->height());
    // Keyboard focus needs an active window. Without one, the Tab key below would not make the
    // field lose a focus it really had.
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    const struct
    {
        const char *edit;
        const char *address;
    } cases[] = {{"productLineNameEdit", "/device/speaker-meta/product-line-name"},
                 {"componentNameEdit", "/device/speaker-meta/speaker-component-name"},
                 {"presetNameEdit", "/device/speaker-meta/preset-display-name"}};
    // Exactly 22 characters long, the most a field takes, so nothing is cut off while typing.
    const QString name = QStringLiteral("WideWay Hall Preset W2");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        auto *edit = tab->presetMetadataGroup()->findChild<QLineEdit *>(QString::fromLatin1(c.edit));
        ASSERT_TRUE(edit);
        ASSERT_GT(edit->fontMetrics().horizontalAdvance(name), edit->contentsRect().width()) << "the name fits";
        edit->setFocus();
        QTest::keyClicks(edit, name);
        // With the cursor behind the last letter, the field has scrolled to its end. This proves
        // that leaving it is what brings the start back.
        ASSERT_FALSE(ZuvTest::showsItsStart(edit));
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus());
        EXPECT_TRUE(ZuvTest::showsItsStart(edit)) << "typed and left";
        set(c.address, name.left(name.size() - 1));
        // The loaded name is one letter shorter than the typed one, so the preset's value really
        // changes and the field has to take in a new text.
        ASSERT_EQ(edit->text(), name.left(name.size() - 1));
        EXPECT_TRUE(ZuvTest::showsItsStart(edit)) << "loaded";
    }
}

// The rate choice belongs to configuration type 4000, which the 176 default has. The 141 default
// is then assigned, and a newly built tab must hide both the box and its label.
TEST_F(SpeakersTab, OffersTheSamplingRateOnlyForItsConfigurationType)
{
    openProject(176, 3);
    ASSERT_EQ(working().configTypeId(), 4000);
    make();
    QComboBox *rates = tab->samplingRateBox();
    EXPECT_FALSE(rates->isHidden());
    EXPECT_FALSE(tab->samplingRateLabel()->isHidden());
    ASSERT_EQ(rates->count(), 2);
    EXPECT_EQ(rates->itemText(0), QStringLiteral("48 kHz"));
    EXPECT_EQ(rates->itemData(0), QVariant(48000.0));
    EXPECT_EQ(rates->itemText(1), QStringLiteral("96 kHz"));
    EXPECT_EQ(rates->itemData(1), QVariant(96000.0));
    EXPECT_EQ(rates->currentIndex(), 0);
    // Choosing the second entry must write its item data, 96000, to the preset and not the row
    // number.
    rates->setCurrentIndex(1);
    EXPECT_EQ(working().value(addr("/device/samplerate")).toDouble(), 96000.0);
    // At 96 kHz one millisecond is 96 samples, so a delay of 48 samples has to read 0.5 ms. The
    // tolerance allows for the rounding of the milliseconds shown.
    EXPECT_NEAR(tab->preFirDelayEditors().at(0)->msBox()->value(),
                tab->preFirDelayEditors().at(0)->samplesBox()->value() / 96.0, 0.01)
        << "the delay editors follow the new rate";

    tab.reset();
    settle();
    working().assign(*Tebil::DefaultDeveloperPresets(db().presetContext(), sRepo).defaultPreset(141, 2), true);
    quiesce();
    make();
    EXPECT_TRUE(tab->samplingRateBox()->isHidden());
    EXPECT_TRUE(tab->samplingRateLabel()->isHidden());
}

// Covers both directions between brand box and product line: a chosen brand rewrites the
// identifier and sets what the validator accepts, and an identifier written to the preset moves
// the box.
TEST_F(SpeakersTab, TheBrandReplacesTheBrandPartOfTheProductLine)
{
    openProject(176, 3);
    make();
    QComboBox *brands = tab->brandBox();
    ASSERT_EQ(brands->count(), 4);
    EXPECT_EQ(brands->itemText(0), QStringLiteral("Unrestricted"));
    EXPECT_EQ(brands->itemData(0).toString(), QString());
    EXPECT_EQ(brands->itemText(brands->findData(QStringLiteral("plain"))), QStringLiteral("plain"))
        << "a brand without a name shows its identifier";

    // Only the part behind the last dot survives a new brand: "abc.line.series" becomes
    // "xyz.series", and a plain "series" gains the brand in front. "Unrestricted" leaves the
    // identifier as it is, its old brand included.
    const struct
    {
        const char *before;
        const char *chosen;
        const char *after;
    } rows[] = {
        {"abc.series", "xyz", "xyz.series"},
        {"series", "xyz", "xyz.series"},
        {"abc.line.series", "xyz", "xyz.series"},
        {"abc.series", "", "abc.series"},
    };
    for (const auto &row : rows) {
        set("/device/speaker-meta/product-line-id", QString::fromLatin1(row.before));
        ASSERT_EQ(text("/device/speaker-meta/product-line-id"), QString::fromLatin1(row.before));
        chooseBrand(QString::fromLatin1(row.chosen));
        EXPECT_EQ(text("/device/speaker-meta/product-line-id"), QString::fromLatin1(row.after)) << row.before;
        // The validator demands the chosen brand, and no brand after "Unrestricted".
        QString probe = QStringLiteral("abc.series");
        int pos = 0;
        // The probe carries the brand "abc". It must be acceptable exactly when the chosen
        // identifier is empty, that is after "Unrestricted", and be turned down once "xyz" is
        // demanded.
        EXPECT_EQ(tab->productLineIdValidator()->validate(probe, pos) == QValidator::Acceptable, *row.chosen == 0)
            << row.chosen;
    }

    set("/device/speaker-meta/product-line-id", QStringLiteral("abc.other"));
    // Now the other way round: the identifier in the preset changes and the box follows its first
    // part.
    EXPECT_EQ(brands->currentText(), QStringLiteral("Abc Sound"));
    set("/device/speaker-meta/product-line-id", QStringLiteral("qqq.series"));
    EXPECT_EQ(brands->currentText(), QStringLiteral("Unrestricted")) << "a brand outside the table";
}

// The full identifier is derived from two preset values, so it must be right after either is set
// alone and also when both change in one assignment.
TEST_F(SpeakersTab, TheFullComponentIdFollowsBothIdentifiersAlsoDuringARefresh)
{
    openProject(176, 3);
    make();
    set("/device/speaker-meta/product-line-id", QStringLiteral("abc.series"));
    set("/device/speaker-meta/speaker-component-id", QStringLiteral("top"));
    EXPECT_EQ(tab->componentIdFullEdit()->text(), QStringLiteral("abc.series.top"));
    EXPECT_FALSE(tab->componentIdFullEdit()->isEnabled());

    // Both identifiers are changed in a copy and arrive together. A full identifier put together
    // too early would mix old and new, such as "xyz.other.top".
    std::unique_ptr<Tebik::DPreset> other = working().clone();
    other->setValue(addr("/device/speaker-meta/product-line-id"), QStringLiteral("xyz.other"));
    other->setValue(addr("/device/speaker-meta/speaker-component-id"), QStringLiteral("sub"));
    working().assign(*other, true);
    EXPECT_EQ(tab->componentIdFullEdit()->text(), QStringLiteral("xyz.other.sub"));
    EXPECT_EQ(tab->productLineIdEditor()->text(), QStringLiteral("xyz.other"));
}

// A pre-FIR delay can be greyed out for two reasons: the automatic is on, or the output's own FIR
// is off. Output 1 has its FIR off, so it must stay disabled when the automatic is switched off
// again.
TEST_F(SpeakersTab, TheAutomaticPreFirDelayDisablesEveryPreFirDelaySayingWhy)
{
    openProject(176, 3);
    set("/device/output[0]/crossover-fir/active", true);
    set("/device/output[1]/crossover-fir/active", false);
    set("/device/output[2]/crossover-fir/active", true);
    make();
    tab->autoPreDelayButton()->setChecked(true);
    EXPECT_TRUE(working().value(addr("/device/auto-pre-delay")).toBool());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tab->preFirDelayEditors().at(i)->isHidden()) << i;
        EXPECT_FALSE(tab->preFirDelayEditors().at(i)->isEnabled()) << i;
        // The tool tip must quote the automatic button's own text, so the check still holds if
        // that label is reworded.
        EXPECT_TRUE(tab->preFirDelayEditors().at(i)->toolTip().contains(tab->autoPreDelayButton()->text()))
            << i << ": " << tab->preFirDelayEditors().at(i)->toolTip().toStdString();
    }
    tab->autoPreDelayButton()->setChecked(false);
    EXPECT_TRUE(tab->preFirDelayEditors().at(0)->isEnabled());
    EXPECT_FALSE(tab->preFirDelayEditors().at(1)->isEnabled());
    EXPECT_TRUE(tab->preFirDelayEditors().at(2)->isEnabled());
    // Each greyed one says why; the others say nothing of a reason they do not have.
    const char *const firOff = "FIR is off";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tab->preFirDelayEditors().at(i)->toolTip().contains(firOff), i == 1)
            << i << ": " << tab->preFirDelayEditors().at(i)->toolTip().toStdString();
}

// Follows the measurement of an output through its ways of changing: a cancelled import, a
// successful one, a choice in the box, and an id the list doesn't know.
TEST_F(SpeakersTab, ShowsChoosesAndImportsTheMeasurementOfEachOutput)
{
    openProject(141, 2);
    make();
    Tebil::DefaultFlatMeasurementListModel *list = manager().measurementModel();
    ASSERT_EQ(working().value(addr("/device/output[0]/measurement-id")).toInt(), 0);
    EXPECT_EQ(tab->measurementBoxes().at(0)->currentText(), QStringLiteral("Flat, 94 dB"));

    // Cancelled import: nothing changes.
    tab->newButtons().at(1)->click();
    EXPECT_EQ(working().value(addr("/device/output[1]/measurement-id")).toInt(), 0);
    // One prompt was shown although nothing changed, so the button did reach the file dialog and
    // the import ended there.
    EXPECT_EQ(mFiles.fileDialogs.size(), 1);
    EXPECT_TRUE(mFiles.fileDialogs.first().startsWith(QStringLiteral("Import Measurement|")));

    const QString file = path("woofer.spk");
    {
        const Tebik::SamplingMetaData grid(48000.0, 17);
        Tebik::SpkWriter writer(file.toStdString(), grid, 1);
        // Writes as many values as the grid was given, 17, all of them the constant 0.5. The file
        // only has to be readable; its curve isn't checked.
        writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(0.5f, 0.0f)));
    }
    // Sends settings opened with the default format to the test's own folder, so that the import
    // neither reads nor changes those of the user running the tests.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("settings"));
    mFiles.openAnswer = file;
    tab->newButtons().at(1)->click();
    const int id = working().value(addr("/device/output[1]/measurement-id")).toInt();
    EXPECT_GT(id, 0);
    // The imported measurement is named after its file without the suffix, and only the box of the
    // output whose button was clicked moves to it.
    EXPECT_EQ(tab->measurementBoxes().at(1)->currentText(), QStringLiteral("woofer"));
    EXPECT_EQ(tab->measurementBoxes().at(0)->currentText(), QStringLiteral("Flat, 94 dB"));

    // The user's choice in the other box writes its id.
    const int row = tab->measurementBoxes().at(0)->findText(QStringLiteral("woofer"));
    ASSERT_GT(row, 0);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the signal is emitted by hand.
    Q_EMIT tab->measurementBoxes().at(0)->activated(row);
    EXPECT_EQ(working().value(addr("/device/output[0]/measurement-id")).toInt(), id);

    // An id the list does not hold leaves the box without a current item.
    set("/device/output[0]/measurement-id", id + 100);
    EXPECT_EQ(tab->measurementBoxes().at(0)->currentIndex(), -1);
    EXPECT_GT(list->rowCount(), 1);
}

// A generated FIR depends on the channel EQ, so adding a band turns its state from current to
// invalid. An imported one is not derived from the EQ and keeps its state.
TEST_F(SpeakersTab, EditingAChannelEqMarksItsGeneratedFirStale)
{
    openProject(141, 2);
    for (int i = 0; i < 2; ++i) {
        set(QStringLiteral("/device/output[%1]/crossover-fir/active").arg(i), true);
        set(QStringLiteral("/device/output[%1]/crossover-fir/algorithm-id").arg(i), FirState::current);
    }
    make();
    tab->eqEditors().at(1)->addButton()->click();
    EXPECT_EQ(code(1), FirState::invalid);

    set("/device/output[0]/crossover-fir/algorithm-id", FirState::imported);
    tab->eqEditors().at(0)->addButton()->click();
    EXPECT_EQ(code(0), FirState::imported) << "an imported FIR stays";

    set("/device/output[1]/crossover-fir/algorithm-id", FirState::current);
    // Refreshing and reassigning the same content load the EQ editors anew. That must not count as
    // an edit, or opening a preset would mark its FIRs stale.
    tab->refresh();
    working().assign(*working().clone(), true);
    EXPECT_EQ(code(1), FirState::current) << "a refresh changes nothing";
}

// The overlay covers the tab for some block reasons only. Reason 4, from FIRs made with another
// measurement, leaves the tab usable, while reason 1 covers it.
TEST_F(SpeakersTab, StaleMeasurementParametersDoNotBlockThisTab)
{
    openProject(141, 2);
    for (int i = 0; i < 2; ++i) {
        set(QStringLiteral("/device/output[%1]/crossover-fir/active").arg(i), true);
        set(QStringLiteral("/device/output[%1]/crossover-fir/algorithm-id").arg(i), FirState::current);
    }
    make();
    set("/device/output[0]/crossover-fir/algorithm-id", FirState::otherMeasurement);
    set("/device/output[1]/crossover-fir/algorithm-id", FirState::otherMeasurement);
    ASSERT_EQ(firBlockReason(&working()), 4);
    tab->refresh();
    EXPECT_FALSE(tab->overlay()->isVisibleTo(tab.get()));

    set("/device/output[0]/crossover-fir/algorithm-id", 1);
    set("/device/output[1]/crossover-fir/algorithm-id", 1);
    ASSERT_EQ(firBlockReason(&working()), 1);
    tab->refresh();
    EXPECT_TRUE(tab->overlay()->isVisibleTo(tab.get()));
    // Recomputing from the overlay marks the FIR invalid, and with the blocking state gone the
    // overlay disappears without a further refresh().
    tab->overlay()->recomputeButton()->click();
    EXPECT_EQ(code(0), FirState::invalid);
    EXPECT_FALSE(tab->overlay()->isVisibleTo(tab.get()));
}

// The title depends on the description of the preset: the "vx4" one adds the note to every channel
// EQ group, and assigning a preset of another device type to the living tab takes it off.
TEST_F(SpeakersTab, TitlesTheChannelEqsOfARestrictedDescription)
{
    openProject(134, 4);
    ASSERT_EQ(working().description()->name(), QStringLiteral("vx4"));
    make();
    for (QGroupBox *group : tab->channelEqGroups())
        EXPECT_EQ(group->title(), QStringLiteral("Channel EQ (NOT EXPORTED)"));
    working().assign(*Tebil::DefaultDeveloperPresets(db().presetContext(), sRepo).defaultPreset(141, 2), true);
    EXPECT_EQ(tab->channelEqGroups().at(0)->title(), QStringLiteral("Channel EQ"));
}

TEST_F(SpeakersTab, TheProductLineEditorKeepsItsTextWhileMarkingTheBrand)
{
    GlobalIdEditor editor;
    editor.show();
    QTest::keyClicks(&editor, QStringLiteral("abc.series"));
    EXPECT_EQ(editor.text(), QStringLiteral("abc.series"));
    // The cursor stands behind the tenth and last character of "abc.series". Marking the brand
    // while typing must not move it, or the next letter would land in the wrong place.
    EXPECT_EQ(editor.cursorPosition(), 10);
    editor.setText(QStringLiteral("xyz"));
    EXPECT_EQ(editor.text(), QStringLiteral("xyz"));
}

// Copies from the working preset to a stored one through the menu, then reads the stored values
// back. The gain is changed as well, to prove that a value outside the speaker settings stays
// behind.
TEST_F(SpeakersTab, CopiesTheMeasurementsDelaysAndEqBands)
{
    openProject(141, 2);
    const int row = appendPreset(QStringLiteral("Target"));
    make();
    set("/device/output[1]/measurement-id", 5);
    set("/device/auto-pre-delay", true);
    set("/device/output[0]/delay", 12);
    // The second band has to exist before its frequency can be set, as set() insists on an
    // existing address.
    working().setChildCount(Tebik::deviceOutputAddr(0), QStringLiteral("eq"), 2);
    set("/device/output[0]/eq[1]/frequency", 345.0);
    set("/device/output[0]/gain", -7.0);

    // The menu isn't opened on screen, so its signal is emitted by hand before the entries are
    // read. The entry for the target is then found by the preset row in its data, not by its text.
    Q_EMIT tab->copyMenu()->aboutToShow();
    QAction *action = nullptr;
    for (QAction *a : tab->copyMenu()->actions())
        action = a->data().toInt() == row ? a : action;
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_EQ(stored(row, "/device/output[1]/measurement-id").toInt(), 5);
    EXPECT_TRUE(stored(row, "/device/auto-pre-delay").toBool());
    EXPECT_EQ(stored(row, "/device/output[0]/delay").toInt(), 12);
    EXPECT_DOUBLE_EQ(stored(row, "/device/output[0]/eq[1]/frequency").toDouble(), 345.0);
    EXPECT_NE(stored(row, "/device/output[0]/gain").toDouble(), -7.0) << "not a speaker setting";
}

// Three device types cover the combinations: 176 has both the channel category and the pre-FIR
// switch, 141 only the switch, and 64 neither of them.
TEST_F(SpeakersTab, ShowsTheChannelFieldsOnlyWherePresetHasThem)
{
    const struct
    {
        int deviceType, ways;
        bool category, preFir;
    } rows[] = {{176, 3, true, true}, {141, 2, false, true}, {64, 6, false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.deviceType);
        // Taken down from the top: first the tab, then the manager it works on, then the database,
        // and last the file, so that the next project starts empty at the same path.
        tab.reset();
        settle();
        mManager.reset();
        mDb.reset();
        QFile::remove(path("project"));
        openProject(row.deviceType, row.ways);
        make();
        QWidget *page = tab->outputPages().at(0);
        EXPECT_EQ(!page->findChild<QGroupBox *>(QStringLiteral("channelMetadataGroup"))->isHidden(), row.category);
        EXPECT_EQ(!page->findChild<QCheckBox *>(QStringLiteral("preFirCheckBox"))->isHidden(), row.preFir);
        // Boxes and buttons of all outputs carry their zero-based output number in this property,
        // so the second button reads 1.
        EXPECT_EQ(tab->measurementBoxes().at(0)->property("OutputNo").toInt(), 0);
        EXPECT_EQ(tab->newButtons().at(1)->property("OutputNo").toInt(), 1);
    }
    // The category is written by item data.
    openProject(176, 3);
    make();
    auto *category = tab->outputPages().at(1)->findChild<QComboBox *>(QStringLiteral("channelCategoryBox"));
    ASSERT_EQ(category->count(), 11);
    EXPECT_EQ(category->itemText(10), QStringLiteral("MON - Stage Monitor (functional)"));
    // Selected by item data, as the preset stores the category's value and not its row in the box.
    category->setCurrentIndex(category->findData(7));
    EXPECT_EQ(Tebil::enumValueOf(working().value(addr("/device/output[1]/speaker-channel-meta/speaker-channel-category"))), 7);
}

TEST_F(SpeakersTab, CleanUpAsksThroughTheCleanUpDialog)
{
    openProject(141, 2);
    make();
    QString shown;
    // Records the class of the dialog that opens and rejects it, so the test sees which dialog was
    // asked without any measurement being removed.
    mFiles.onDialog = [&shown](QDialog &dialog) {
        shown = QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    };
    tab->cleanUpButtons().at(1)->click();
    EXPECT_EQ(mFiles.dialogs, 1);
    EXPECT_EQ(shown, QStringLiteral("MeasurementCleanUpDialog"));
}

// The pre-FIR delay steps by one sample or by two, depending on what the preset's device allows;
// the latency isn't bound by this. Each device type gets a fresh project and tab.
TEST_F(SpeakersTab, TheDelayEditorsStepBySingleSamplesWhereTheDeviceAllows)
{
    for (const int type : {176, 141}) {
        SCOPED_TRACE(type);
        tab.reset();
        settle();
        mManager.reset();
        mDb.reset();
        QFile::remove(path("project"));
        openProject(type, 2);
        make();
        // The expected step comes from the same rule function for each preset, so the test checks
        // that the editor obeys the rule and not which device has which step.
        const bool single = Tebil::singleSampleDelaySteps(working());
        EXPECT_EQ(tab->preFirDelayEditors().at(0)->samplesBox()->singleStep(), single ? 1 : 2);
        EXPECT_EQ(tab->latencyEditor()->samplesBox()->singleStep(), 1) << "the latency always steps by one";
    }
}
