// The device actions over a working scenario with systems of the
// speaker-system fixture's library, a speaker group, amplifiers and
// rectangular audience areas on or off a system's aim line: registration,
// enabling and visibility as the data change, the component count written,
// splay reset and automatic splay through an engine double, and the removal
// question through an answering prompt.

#include "beamproject.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/deviceeditor/devicesplayengine.h"
#include "zuv/dadui/rigging/riggablespeakereditor.h"

#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/preset/util/exception.h"
#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

using Zuv::Dad::DeviceActionManager;
using Zuv::Dad::DeviceSplayEngine;

namespace {

//! Answers the removal question with the button of the given text.
class QuestionPrompt : public Tebik::Prompt
{
public:
    // Nothing is shown: the first button whose text equals the answer exactly is handed back as if
    // it had been clicked. The question's text is recorded either way, so a test can check the
    // wording even when no button matches and null goes back.
    QAbstractButton *exec(QMessageBox &box) override
    {
        texts << box.text();
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == answer)
                return button;
        }
        return nullptr;
    }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        criticals << title + QStringLiteral(": ") + text;
    }
    QString answer;
    QStringList texts;
    QStringList criticals;
};

//! Splays every component to 2 degrees, or fails, instead of asking.
class SplayDouble : public DeviceSplayEngine
{
public:
    using DeviceSplayEngine::DeviceSplayEngine;
    // The three outcomes a test can choose: declining gives no future at all, failing gives a
    // future that ends in an exception, and otherwise the future delivers the system's own summary
    // with each mount angle at 2. The count goes up in all three.
    std::optional<QFuture<Zuv::Dad::AutoSplayResult>> askForSplay(Tebil::LoudspeakerSystemObject *system, bool,
                                                                   QWidget *) override
    {
        ++asked;
        if (declines)
            return std::nullopt;
        // The summary is taken here, on the caller's thread, and the worker gets a copy by value,
        // so the system object is not touched from the thread pool.
        Tebil::RiggingSummary summary = system->config();
        for (Tebil::RiggingSummary::Component &component : summary.components)
            component.mountAngle = 2.0;
        const bool failing = fails;
        return QtConcurrent::run([summary, failing]() -> Zuv::Dad::AutoSplayResult {
            // QtConcurrent catches what leaves the function and rethrows it to whoever asks the
            // future for its result, so the failure surfaces in the code that waits and not in the
            // worker.
            if (failing)
                throw std::runtime_error("no splay fits");
            return {summary, Zuv::Dad::AutoSplayOptimInfo()};
        });
    }
    int asked = 0;
    bool declines = false;
    bool fails = false;
};

class DeviceActionManagerTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        Tebik::Prompt::install(&prompt);
        installSpeakers();
    }
    void TearDown() override
    {
        // The manager goes first, while the prompt and the scenario it works on are still there.
        // The prompt and the splay engine's factory are registered outside the fixture and would
        // otherwise stay in place for the next test, the prompt as a pointer to a destroyed
        // member.
        actions.reset();
        Tebik::Prompt::install(nullptr);
        DeviceSplayEngine::registerFactory({});
    }

    DeviceActionManager &makeManager()
    {
        actions = std::make_unique<DeviceActionManager>(manager.get(), false, nullptr);
        return *actions;
    }
    // The new id is turned into a row and the row into the object. The cast gives null if the
    // object there is no loudspeaker system, which is why some tests assert the result before
    // using it.
    Tebil::LoudspeakerSystemObject *addSystem(const QString &type, const QString &name,
                                              const QString &setup = QString())
    {
        const int id = devices->addSpeakerSystem(type, setup, name, 0);
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }
    static int components(Tebil::LoudspeakerSystemObject *system)
    {
        return system->value(QStringLiteral("calc.n_components_wo_baseframe")).toInt();
    }

    QuestionPrompt prompt;
    std::unique_ptr<DeviceActionManager> actions;
};

TEST_F(DeviceActionManagerTest, RegistersRiggableDevicesWhenTheyEnterTheScenario)
{
    Tebil::LoudspeakerSystemObject *before = addSystem(QStringLiteral("sd.line"), QStringLiteral("Before"));
    Tebil::DeviceObject *amplifier = addDevice(0, QStringLiteral("Amp"));
    DeviceActionManager &m = makeManager();
    // The system was there before the manager, so this only holds if the manager also takes in the
    // devices that already exist. The amplifier cannot be rigged and gets no action.
    EXPECT_TRUE(m.autoSplayAction(before));
    EXPECT_FALSE(m.resetSplayAction(amplifier));

    Tebil::LoudspeakerSystemObject *after = addSystem(QStringLiteral("sd.line"), QStringLiteral("After"));
    EXPECT_TRUE(m.resetSplayAction(after));
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    EXPECT_TRUE(m.resetSplayAction(group));
    EXPECT_TRUE(m.autoSplayAction(group));

    // A group's component actions exist but do nothing.
    group->addMember(after);
    const int count = components(after);
    m.addComponentAction(group)->trigger();
    EXPECT_EQ(components(after), count);

    // The system carries its eight actions in order.
    const QList<QAction *> list = after->contextActions();
    ASSERT_EQ(list.size(), 8);
    const QStringList texts{QString(), "Add Component", "Remove Component", QString(), "Auto Splay...",
                            "Reset Splay",     QString(), "Remove Speaker System"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list.at(i)->isSeparator(), texts.at(i).isEmpty()) << i;
        EXPECT_EQ(list.at(i)->text(), texts.at(i)) << i;
    }

    // A destroyed device is forgotten.
    QPointer<Tebil::LoudspeakerSystemObject> gone(before);
    // The removal leaves the object to a deferred deletion, which needs an event loop. None runs
    // here, so the deletion is delivered by hand before the pointer is checked.
    before->remove();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    EXPECT_EQ(m.autoSplayAction(gone.data()), nullptr);
}

// The plan and side views show these entries as a system's menu: a picture shared by two jobs tells them apart no more.
TEST_F(DeviceActionManagerTest, EachEntryOfASystemsMenuHasAPictureOfItsOwn)
{
    // The program's global test environment gives the style its icons.
    ASSERT_TRUE(Tebik::GlobalStyleParams::instance()->iconProvider());
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    makeManager();
    QList<QAction *> entries;
    for (QAction *action : line->contextActions()) {
        if (!action->isSeparator())
            entries << action;
    }
    ASSERT_EQ(entries.size(), 5);
    QList<QImage> pictures;
    for (QAction *action : qAsConst(entries)) {
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        // QIcon has no comparison, so the icons are drawn at one size and compared as images; the
        // five entries make 4 + 3 + 2 + 1 = 10 pairs.
        pictures << action->icon().pixmap(QSize(16, 16)).toImage();
    }
    for (int i = 0; i < entries.size(); ++i) {
        for (int j = i + 1; j < entries.size(); ++j)
            EXPECT_NE(pictures.at(i), pictures.at(j))
                << entries.at(i)->text().toStdString() << " and " << entries.at(j)->text().toStdString();
    }
}

TEST_F(DeviceActionManagerTest, ComponentActionsFollowTheCount)
{
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::LoudspeakerSystemObject *single = addSystem(QStringLiteral("sd.single"), QStringLiteral("Single"));
    DeviceActionManager &m = makeManager();
    // Set after the manager is built, so the two actions must follow a change of the data. One
    // component is the lower limit: adding is possible, removing is not.
    line->setValue(QStringLiteral("calc.n_components_wo_baseframe"), 1);
    EXPECT_TRUE(m.addComponentAction(line)->isEnabled());
    EXPECT_FALSE(m.removeComponentAction(line)->isEnabled());
    // No maximum given: one component at most.
    EXPECT_FALSE(m.addComponentAction(single)->isEnabled());

    ZuvTest::LogCapture log;
    m.addComponentAction(line)->trigger();
    EXPECT_EQ(components(line), 2);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("addComponent: old= 1")));
    EXPECT_TRUE(m.removeComponentAction(line)->isEnabled());
    m.removeComponentAction(line)->trigger();
    EXPECT_EQ(components(line), 1);
    EXPECT_FALSE(m.removeComponentAction(line)->isEnabled());
}

TEST_F(DeviceActionManagerTest, AFixedSetupHidesTheFourActionsButNotTheRemoval)
{
    Tebil::LoudspeakerSystemObject *cluster =
        addSystem(QStringLiteral("sd.cluster"), QStringLiteral("Cluster"), QStringLiteral("closed"));
    ASSERT_TRUE(cluster);
    DeviceActionManager &m = makeManager();
    const QList<QAction *> list = cluster->contextActions();
    // The first six entries are the four actions and the separators at 0 and 3. Entry 7 is the
    // removal, which stays visible in this setup too.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(list.at(i)->isVisible()) << i;
    EXPECT_TRUE(list.at(7)->isVisible());

    // The list was taken before this change, so the loop below looks at the same action objects as
    // before: they have to be shown again and not replaced by new ones.
    cluster->setValue(QStringLiteral("ls.cluster_setup"), QStringLiteral("open"));
    ASSERT_TRUE(cluster->isExtensibleSetup());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(list.at(i)->isVisible()) << i;
    EXPECT_TRUE(m.autoSplayAction(cluster)->isVisible());
}

TEST_F(DeviceActionManagerTest, AutoSplayNeedsAnAreaOnTheAimLine)
{
    // At (1, 2) aimed at 45 degrees: the aim runs towards +x, -y.
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    DeviceActionManager &m = makeManager();
    QAction *autoSplay = m.autoSplayAction(beam);
    EXPECT_FALSE(autoSplay->isEnabled());
    Tebil::ListenerAreaObject *area = addArea(20, 20);
    EXPECT_FALSE(autoSplay->isEnabled());
    // From (1, 2) to (11, -8) is 10 in +x and 10 in -y, exactly along the 45 degree aim. The
    // position is written one coordinate at a time, so the action is checked only after both.
    area->setValue(QStringLiteral("pos_x"), 11.0);
    area->setValue(QStringLiteral("pos_y"), -8.0);
    EXPECT_TRUE(autoSplay->isEnabled());
    // Half a turn from 45 degrees: the aim now runs towards -x, +y and the area lies behind the
    // system.
    beam->setValue(QStringLiteral("ls.dir_phi"), 225.0);
    EXPECT_FALSE(autoSplay->isEnabled());
}

TEST_F(DeviceActionManagerTest, ResetAndAutoSplayWriteTheAngles)
{
    // Registered before the manager hands out its engine, since the static_cast below takes the
    // engine for a SplayDouble without checking.
    DeviceSplayEngine::registerFactory([](Tebil::ScenarioDbManager *db, QObject *parent) {
        return new SplayDouble(db, parent);
    });
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    line->setValue(QStringLiteral("calc.n_components_wo_baseframe"), 3);
    DeviceActionManager &m = makeManager();
    auto *engine = static_cast<SplayDouble *>(m.splayEngine());
    const int n = line->componentCount();
    ASSERT_GE(n, 2);

    // There is no audience area here, so nothing enables the action by itself, and trigger() does
    // nothing on a disabled action.
    m.autoSplayAction(line)->setEnabled(true);
    engine->declines = true;
    m.autoSplayAction(line)->trigger();
    EXPECT_EQ(line->config().componentAngles(), std::vector<double>(size_t(n), 0.0));

    // The failed run must leave no trace except one message: the angles stay at zero and the
    // override cursor is taken back. The checks follow trigger() directly, so the action has to be
    // done with the future by the time it returns.
    engine->declines = false;
    engine->fails = true;
    m.autoSplayAction(line)->trigger();
    EXPECT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(line->config().componentAngles(), std::vector<double>(size_t(n), 0.0));

    engine->fails = false;
    m.autoSplayAction(line)->trigger();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const std::vector<double> splayed = line->config().componentAngles();
    EXPECT_NE(splayed, std::vector<double>(size_t(n), 0.0));

    m.resetSplayAction(line)->trigger();
    EXPECT_EQ(line->config().componentAngles(), std::vector<double>(size_t(n), 0.0));
    EXPECT_FALSE(line->isManualPinpoint());
}

TEST_F(DeviceActionManagerTest, RemovingASystemAsksFirst)
{
    // The name holds markup on purpose: the question has to show it as typed, so its angle
    // brackets must arrive escaped in the text.
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("<i>Line</i>"));
    const int id = line->id();
    DeviceActionManager &m = makeManager();
    QAction *remove = line->contextActions().last();

    prompt.answer = QStringLiteral("Cancel");
    remove->trigger();
    EXPECT_NE(devices->rowOfId(id), -1);
    ASSERT_EQ(prompt.texts.size(), 1);
    EXPECT_TRUE(prompt.texts.first().contains(QStringLiteral("&lt;i&gt;Line&lt;/i&gt;")));

    prompt.answer = QStringLiteral("Remove");
    remove->trigger();
    EXPECT_EQ(devices->rowOfId(id), -1);
    Q_UNUSED(m)
}

TEST_F(DeviceActionManagerTest, TheRiggingEditorsTakeTheirSplayActionsFromTheManager)
{
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    ASSERT_TRUE(line);
    DeviceActionManager &m = makeManager();
    Zuv::Dad::RiggableSpeakerEditor editor;
    editor.setDeviceActionManager(&m);
    editor.setObject(line);
    // Both must exist, or two null pointers would pass as equal below. The buttons hold the
    // manager's own action objects, so both sides share one enabled state.
    ASSERT_TRUE(m.autoSplayAction(line) && m.resetSplayAction(line));
    EXPECT_EQ(editor.autoSplayButton()->action(), m.autoSplayAction(line));
    EXPECT_EQ(editor.resetSplayButton()->action(), m.resetSplayAction(line));
}

} // namespace
