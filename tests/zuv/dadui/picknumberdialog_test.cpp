// The scripted result dialog over a placed line array with one audience area:
// scores and their alert flags in the boxes, the boxes of refused results
// answered by a recording prompt, and the Apply button without results.

#include "dspchannelworld.h"
#include "rectanglearea.h"

#include "zuv/dadui/scripted/picknumberdialog.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebik/widgets/prompt.h"

#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CriticalRecorder : public Tebik::Prompt
{
public:
    // Installs itself for its whole lifetime, so critical boxes raised meanwhile are recorded and
    // do not block the test. The destructor uninstalls it, because the installed pointer would
    // otherwise outlive the object.
    CriticalRecorder() { Tebik::Prompt::install(this); }
    ~CriticalRecorder() override { Tebik::Prompt::install(nullptr); }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        // Title and text are joined as "title: text", so one comparison covers both.
        boxes << title + QStringLiteral(": ") + text;
    }
    QStringList boxes;
};

class PickNumberDialogTest : public DspChannelWorld::World
{
protected:
    void SetUp() override
    {
        // Two boxes, both at 0 degrees: a result fits this system when it brings two angles, and
        // angles still reading {0, 0} later mean that nothing was applied.
        system = addSystem(QStringLiteral("line"), {{QStringLiteral("fly"), 0}, {QStringLiteral("box"), 0}});
        ASSERT_TRUE(system);
        ASSERT_TRUE(ScenarioDbTest::addRectangle(manager->listenerObjectsModel(), 2.0, 0.0, 0.0, 20.0, 10.0));
        Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
        ASSERT_TRUE(matrix);
        matrix->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 1);
        dialog = std::make_unique<Zuv::Dad::PickNumberDialog>(
            Zuv::Dad::ScriptedResultScenario{dspDevices, manager->listenerObjectsModel(), manager->presetsModel()});
    }

    // Pairs the object with its place in the run, as in results[1] of run.json. The dialog's error
    // text quotes that path, so the index should equal the position in the list given to
    // setResults().
    static Tebik::JsonObjectJP result(const QJsonObject &object, int index)
    {
        return {object, Tebik::JsonPath{QStringLiteral("run.json"), {QStringLiteral("results"), index}}};
    }
    // A result the dialog accepts for the system and area of SetUp(). Entries of extra are
    // inserted last and replace those of the same key, so a test can add scores or spoil a single
    // field, such as the angles.
    static QJsonObject valid(const QJsonObject &extra = {})
    {
        QJsonObject object{{"audience", QJsonArray{4.0, 12.0}}, {"angles", QJsonArray{0.0, 3.0}}, {"delta_z", 1.0},
                           {"eqs", QJsonArray{}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }
    // The results must be set first: a spin box clamps to its maximum, so an index beyond the list
    // would silently apply a different result.
    void applyAt(int index)
    {
        dialog->spinBox()->setValue(index);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    }
    // A box that never had the property set yields an invalid variant, which reads as false, the
    // same as no alert.
    static bool alert(QWidget *box) { return box->property("isAlert").toBool(); }

    // Declared before the dialog and so destroyed after it: a box raised while the dialog is going
    // away still meets an installed prompt.
    CriticalRecorder prompt;
    Tebil::LoudspeakerSystemObject *system = nullptr;
    std::unique_ptr<Zuv::Dad::PickNumberDialog> dialog;
};

TEST_F(PickNumberDialogTest, TheFormStartsWithoutResultsAndDashesInTheScoreBoxes)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Apply Scripted DAD Result"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Zuv__Dad__PickNumberDialog"));
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    // Without keyboard tracking a typed number is reported when editing ends, not after each
    // digit, so typing 12 does not pass through 1.
    EXPECT_FALSE(dialog->spinBox()->keyboardTracking());
    const std::pair<QDoubleSpinBox *, const char *> boxes[] = {{dialog->scoreGeomBox(), "GB "},
                                                               {dialog->scoreTotalBox(), "T "},
                                                               {dialog->scoreDiffBox(), "D "},
                                                               {dialog->scoreLoudBox(), "L "}};
    for (const auto &[box, prefix] : boxes) {
        EXPECT_EQ(box->prefix(), QString::fromLatin1(prefix));
        EXPECT_TRUE(box->isReadOnly());
        // The dash stands alone, without the prefix that the box carries, so an absent score
        // cannot be mistaken for a number.
        EXPECT_EQ(box->text(), QStringLiteral("-"));
    }
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("label"))->text().startsWith(QStringLiteral("WARNING:")));
    // Setting an empty list must behave like never setting one: there is nothing to apply.
    dialog->setResults({});
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

TEST_F(PickNumberDialogTest, ApplyingShowsScoresWithAlertsAndStaysOpen)
{
    dialog->show();
    dialog->setResults({result(valid(), 0),
                        result(valid({{"optim_scoreD", 3.0}, {"optim_scoreL", 0.5}, {"optim_geomScoreBest", 25.0},
                                      {"optim_scoreT", 12.34}}),
                               1)});
    // The spin box counts results from 0, so two results give a maximum of 1.
    EXPECT_EQ(dialog->spinBox()->maximum(), 1);
    ASSERT_TRUE(dialog->applyButton()->isEnabled());

    applyAt(1);
    EXPECT_TRUE(prompt.boxes.isEmpty()) << prompt.boxes.join('\n').toStdString();
    EXPECT_EQ(dialog->scoreTotalBox()->text(), QStringLiteral("T 12.34"));
    // Of the given scores, 3.0 for D and 25.0 for the geometry raise the flag while 0.5 for L does
    // not, so the flag depends on the value and not on a score merely being there.
    EXPECT_TRUE(alert(dialog->scoreDiffBox()));
    EXPECT_FALSE(alert(dialog->scoreLoudBox()));
    EXPECT_TRUE(alert(dialog->scoreGeomBox()));
    EXPECT_EQ(system->config().componentAngles(), (std::vector<double>{0.0, 3.0}));
    EXPECT_TRUE(dialog->isVisible());

    // Result 0 carries no scores. Applying it after result 1 shows that numbers and alert flags of
    // the previous result are cleared and not left standing.
    applyAt(0);
    EXPECT_EQ(dialog->scoreDiffBox()->text(), QStringLiteral("-"));
    EXPECT_FALSE(alert(dialog->scoreDiffBox()) || alert(dialog->scoreGeomBox()));
}

TEST_F(PickNumberDialogTest, RefusedResultsShowACriticalBox)
{
    // One angle for a system of two boxes, together with a score: the mismatch refuses the result,
    // but the score boxes are filled all the same.
    dialog->setResults({result(valid({{"angles", QJsonArray{1.0}}, {"optim_scoreD", 5.0}}), 0),
                        result(valid({{"delta_z", "up"}}), 1)});
    applyAt(0);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0), QStringLiteral("Project does not match speaker: Mismatch in number of angles."));
    EXPECT_EQ(dialog->scoreDiffBox()->text(), QStringLiteral("D 5.00")) << "the scores stay shown";

    applyAt(1);
    ASSERT_EQ(prompt.boxes.size(), 2);
    // A string where a number is needed is reported with the file and the JSON path of the field,
    // built from the index passed to result().
    EXPECT_TRUE(prompt.boxes.at(1).contains(QStringLiteral("run.json::$.results[1].delta_z")))
        << prompt.boxes.at(1).toStdString();
    // Both boxes still have their starting angles, so neither refused result was applied in part;
    // the single angle 1.0 of the first did not reach the system.
    EXPECT_EQ(system->config().componentAngles(), (std::vector<double>{0.0, 0.0}));
}

} // namespace
