// The channel editors on the embedded default presets, bound to the
// working preset as the Designer binds them.
#include "zuv/designer/hmxchanneleditor.h"
#include "zuv/designer/vx4channeleditor.h"

#include "tebil/db/dbmanager.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/developerpresetdescription.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"

#include "testutil.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

// The texts of all entries in order, so that one comparison covers their number, wording and
// sequence.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// The description registration and the repository are set up once for the whole suite, while each
// test gets a project in its own temporary folder and fresh default presets to change at will.
class ChannelEditors : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebil::registerDeveloperPresetDescriptions();
        sRepo = new Tebil::DCRUniversal();
    }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mProject = Tebil::DbManager::createWorkingProject(sRepo, nullptr, mDir.filePath(QStringLiteral("project")));
        ASSERT_TRUE(mProject);
        mDefaults = std::make_unique<Tebil::DefaultDeveloperPresets>(mProject->presetContext(), sRepo);
    }

    //! A default preset with the project's context, as the Designer's working preset starts.
    std::unique_ptr<Tebik::DPreset> working(int deviceType, int ways) { return mDefaults->defaultPreset(deviceType, ways); }

    static Tebil::DCRUniversal *sRepo;
    // Members are destroyed in reverse order: the defaults first, then the project whose context
    // they were given, and last the folder that holds the project's file.
    QTemporaryDir mDir;
    std::unique_ptr<Tebil::DbManager> mProject;
    std::unique_ptr<Tebil::DefaultDeveloperPresets> mDefaults;
};

Tebil::DCRUniversal *ChannelEditors::sRepo = nullptr;

// Finds a named child of the editor. A missing one is recorded as a failure but still returned as
// null, since a fatal assertion can't be used in a function that returns a value; callers that go
// on to use several widgets assert on them.
template<typename T>
T *child(const QWidget &parent, const QString &name)
{
    T *widget = parent.findChild<T *>(name);
    EXPECT_TRUE(widget) << name.toStdString();
    return widget;
}

} // namespace

// The editor has six rows, but only as many are shown as the preset has hardware outputs. The
// window must be on screen for this, because isVisible() is false for every child of a window that
// isn't shown.
TEST_F(ChannelEditors, HmxRowsFollowTheHardwareOutputsOfThePreset)
{
    // The 3-way default has four hardware outputs fed by 0, 1, none and 2.
    auto preset = working(141, 3);
    ASSERT_EQ(preset->childCount(addr("/device"), QStringLiteral("hardwareoutput")), 4);
    HmxChannelEditor editor;
    editor.setPreset(preset.get());
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    // Each entry is the feeding output plus one, as row 0 is "Off": outputs 0, 1, none and 2 give
    // 1, 2, 0 and 3.
    const QList<int> expectedIndex{1, 2, 0, 3};
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        auto *box = child<QComboBox>(editor, QStringLiteral("chBox_%1").arg(i));
        auto *label = child<QLabel>(editor, QStringLiteral("label_%1").arg(i));
        auto *phase = child<QPushButton>(editor, QStringLiteral("phaseButton_%1").arg(i));
        ASSERT_TRUE(box && label && phase);
        EXPECT_EQ(label->text(), QStringLiteral("→ HWOut %1").arg(i));
        EXPECT_EQ(phase->toolTip(), QStringLiteral("Phase Invert"));
        EXPECT_TRUE(phase->isCheckable());
        const bool exists = i <= 4;
        EXPECT_EQ(box->isVisible(), exists);
        EXPECT_EQ(label->isVisible(), exists);
        EXPECT_EQ(phase->isVisible(), exists);
        // The hidden rows 5 and 6 are checked too: they offer the same choices as the visible
        // ones.
        EXPECT_EQ(itemTexts(box), (QStringList{"Off", "Out 1", "Out 2", "Out 3"}));
        if (exists) {
            EXPECT_EQ(box->currentIndex(), expectedIndex.at(i - 1));
        }
    }
}

// Checks both directions on the third row, which stands for hardwareoutput[2]: widgets write to
// the preset, and changes of the preset reload the widgets.
TEST_F(ChannelEditors, HmxChoicesWriteThePresetAndPresetChangesReload)
{
    auto preset = working(141, 3);
    HmxChannelEditor editor;
    editor.setPreset(preset.get());
    auto *box = child<QComboBox>(editor, "chBox_3");
    auto *phase = child<QPushButton>(editor, "phaseButton_3");
    ASSERT_TRUE(box && phase);

    // "Out 2" in row 2 is output 1 counted from zero, and "Off" is stored as -1.
    box->setCurrentIndex(2);
    EXPECT_EQ(preset->value(addr("/device/hardwareoutput[2]/output-map")).toInt(), 1);
    box->setCurrentIndex(0);
    EXPECT_EQ(preset->value(addr("/device/hardwareoutput[2]/output-map")).toInt(), -1);
    QTest::mouseClick(phase, Qt::LeftButton);
    EXPECT_TRUE(preset->value(addr("/device/hardwareoutput[2]/phase-inversion")).toBool());

    preset->setValue(addr("/device/hardwareoutput[2]/output-map"), 2);
    EXPECT_EQ(box->currentIndex(), 3);

    // Another preset assigned into the working one: the 2-way default has
    // two physical outputs and two hardware outputs.
    preset->assign(*working(141, 2));
    // The choices shrink to the two outputs, and the third row goes as there is no third hardware
    // output. This editor is never shown, so isHidden() is asked, which tells an explicit hide
    // from a window not yet open.
    EXPECT_EQ(itemTexts(box), (QStringList{"Off", "Out 1", "Out 2"}));
    EXPECT_TRUE(box->isHidden());
    auto *second = child<QComboBox>(editor, "chBox_2");
    EXPECT_FALSE(second->isHidden());
    EXPECT_EQ(second->currentIndex(), 2);
}

// Binding a second preset must release the first: choices go to the new one only, and later
// changes of the old one are ignored.
TEST_F(ChannelEditors, HmxSetPresetAgainBindsOnlyTheNewPreset)
{
    auto first = working(141, 3);
    auto second = working(141, 4);
    HmxChannelEditor editor;
    editor.setPreset(first.get());
    editor.setPreset(second.get());
    auto *box = child<QComboBox>(editor, "chBox_1");
    EXPECT_EQ(itemTexts(box).size(), 5);
    // "Out 4" exists only with the 4-way preset and is stored there as 3, while the first preset
    // keeps its default of 0.
    box->setCurrentIndex(4);
    EXPECT_EQ(second->value(addr("/device/hardwareoutput[0]/output-map")).toInt(), 3);
    EXPECT_EQ(first->value(addr("/device/hardwareoutput[0]/output-map")).toInt(), 0);
    // The first preset's changes no longer reach the editor.
    first->assign(*working(141, 1));
    EXPECT_EQ(itemTexts(box).size(), 5);
}

// The constructor takes the preset but leaves the boxes empty; they are filled once the preset
// reports a change, here by assigning the same default again.
TEST_F(ChannelEditors, Vx4ChoicesAppearWithThePresetAndFollowItsOutputs)
{
    auto preset = working(134, 4);
    ASSERT_EQ(Tebik::deviceOutputCount(*preset), 4);
    Vx4ChannelEditor editor(preset.get());
    const QList<QComboBox *> boxes{child<QComboBox>(editor, "ch1Box"), child<QComboBox>(editor, "ch2Box"),
                                   child<QComboBox>(editor, "ch3Box"), child<QComboBox>(editor, "ch4Box")};
    EXPECT_EQ(child<QLabel>(editor, "vX4Channel3Label")->text(), QStringLiteral("→ VX4 Channel 3"));
    for (QComboBox *box : boxes)
        EXPECT_EQ(box->count(), 0);

    preset->assign(*working(134, 4));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(itemTexts(boxes.at(k)), (QStringList{"Default", "Out 1", "Out 2", "Out 3", "Out 4"}));
        // Row 0 is "Default", so the default mapping of channel k to output k shows as row k + 1.
        EXPECT_EQ(boxes.at(k)->currentIndex(), k + 1);
    }

    // "Default" is stored as -1, and "Out 1" as 0.
    boxes.at(2)->setCurrentIndex(0);
    EXPECT_EQ(preset->value(addr("/device/output-map[2]")).toInt(), -1);
    boxes.at(2)->setCurrentIndex(1);
    EXPECT_EQ(preset->value(addr("/device/output-map[2]")).toInt(), 0);

    // One output fewer under /device: every box offers one choice fewer.
    preset->setChildCount(addr("/device"), QStringLiteral("output"), 3);
    for (QComboBox *box : boxes)
        EXPECT_EQ(itemTexts(box), (QStringList{"Default", "Out 1", "Out 2", "Out 3"}));
}
