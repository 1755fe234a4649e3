// Device action scripts: their parameters and project files through the
// installed program, and the pieces that need no device.

#include "actionprojects.h"
#include "batchrun.h"
#include "definitionsources.h"

#include "zuv/scripts/actionorders.h"
#include "zuv/scripts/deviceactionscript.h"

#include "tebik/binpreset/inputprioritypilottone.h"

#include "logcapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using BatchRun::Sandbox;

namespace {

// Wraps one set of parameters in the array the program expects. Cases with no set or two sets have
// to build their object themselves.
QJsonObject script(const QJsonObject &devices, const QJsonArray &actions)
{
    return QJsonObject{{"scripttype", 4},
                       {"parameters", QJsonArray{QJsonObject{{"devices", devices}, {"actions", actions}}}}};
}

QJsonObject action(const QString &type, const QString &fnam = QString())
{
    QJsonObject object{{"type", type}};
    // An empty name leaves the key out altogether instead of writing an empty string.
    if (!fnam.isEmpty())
        object["fnam"] = fnam;
    return object;
}

QJsonObject initAction(const QString &fnam, const QJsonArray &priorities)
{
    QJsonObject object = action(QStringLiteral("initialize_device"), fnam);
    object["input_prios"] = priorities;
    return object;
}

// priorities(3) gives the types 0, 1, 2 with the gains 0, -1, -2. The type starts again at 0 after
// every fourth entry.
QJsonArray priorities(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"inputtype", i % 4}, {"gain", -1.0 * i}, {"threshold", -40.0}});
    return list;
}

//! Runs the script from "s.json", bound to loopback so that no scan leaves the machine.
BatchRun::Result runScript(const Sandbox &box, const QJsonObject &json, const QStringList &more = {})
{
    // The program runs in the sandbox folder, so the bare name "s.json" finds this file, and error
    // messages quote it in that short form. A later run in the same sandbox overwrites it.
    BatchRun::writeBytes(box.path(QStringLiteral("s.json")), QJsonDocument(json).toJson());
    return box.run(QStringList{QStringLiteral("--itf"), QStringLiteral("127.0.0.1"), QStringLiteral("--scriptDad"),
                               QStringLiteral("s.json")}
                   + more);
}

const QString libraryDescription = QStringLiteral("Test library\nversion: 3\nminis: 0x04:0111:0002 -> dsi01\n");

} // namespace

TEST(BatchDeviceActions, BadParametersAreReportedAtTheirKeysBeforeAnythingRuns)
{
    BATCH_REQUIRES_EXECUTABLE();
    // lib.tvp is never written in this test. A missing project would end with 2, so the 17
    // expected below shows that the parameters are refused before any project is opened.
    const QJsonArray check{action(QStringLiteral("preset_lib_check"), QStringLiteral("lib.tvp"))};
    // Each expected text holds the JSON path of the offending key and then the reason. Having no
    // set and having two sets give the same message, since exactly one is accepted.
    const struct
    {
        const char *name;
        QJsonObject script;
        QString logged;
    } cases[] = {
        {"limit 0", script({{"limit", 0}}, check), "\"s.json::$.parameters[0].devices.limit\": limit must be >= 1"},
        {"timeout -5", script({{"timeout_ms", -5}}, check),
         "\"s.json::$.parameters[0].devices.timeout_ms\": timeout_ms must be > 0"},
        {"address", script({{"ip", "10.0.0.300"}}, check),
         "\"s.json::$.parameters[0].devices.ip\": 10.0.0.300 is not a valid IP address"},
        {"address not text", script({{"ip", 10}}, check), "\"s.json::$.parameters[0].devices.ip\": Expected a string."},
        {"action type", script({}, {action(QStringLiteral("reboot"))}),
         "\"s.json::$.parameters[0].actions[0].type\": Action Type not supported"},
        {"no priorities", script({}, {initAction(QStringLiteral("init.tvp"), {})}),
         "\"s.json::$.parameters[0].actions[0].input_prios\": At least one input priority must be specified"},
        {"no devices", QJsonObject{{"scripttype", 4}, {"parameters", QJsonArray{QJsonObject{{"actions", check}}}}},
         "\"s.json::$.parameters[0].devices\": Expected an object."},
        {"no set", QJsonObject{{"scripttype", 4}, {"parameters", QJsonArray()}},
         "DeviceActionScript with more than 1 set of parameters is not supported"},
        {"two sets",
         QJsonObject{{"scripttype", 4},
                     {"parameters", QJsonArray{QJsonObject{{"devices", QJsonObject()}, {"actions", QJsonArray()}},
                                               QJsonObject{{"devices", QJsonObject()}, {"actions", QJsonArray()}}}}},
         "DeviceActionScript with more than 1 set of parameters is not supported"},
    };
    for (const auto &c : cases) {
        // A fresh sandbox for each case, so that no script or application data is left over from
        // the one before.
        Sandbox box;
        const BatchRun::Result result = runScript(box, c.script);
        EXPECT_EQ(result.exitCode, 17) << c.name << "\n" << result;
        EXPECT_TRUE(result.err.contains(QStringLiteral("Caught exception: ConfigurationError: Couldn't parse "))
                    && result.err.contains(c.logged))
            << c.name << "\n"
            << result;
        EXPECT_FALSE(result.err.contains(QStringLiteral("Found device"))) << c.name;
    }
}

TEST(BatchDeviceActions, ProjectFilesThatCannotServeEndWithTheirScriptErrorCode)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    ActionProjects::writeInitProject(box.path(QStringLiteral("two.tvp")), 2);
    ActionProjects::writeInitProject(box.path(QStringLiteral("new.tvp")), 1);
    // Changes a project that already exists, so it has to follow the write above.
    ActionProjects::makeTooNew(box.path(QStringLiteral("new.tvp")));
    // This description has a version but no minis line, while empty.tvp below has a complete
    // description and no presets. That separates the failure of the metadata from that of the
    // library.
    ActionProjects::writeLibraryProject(box.path(QStringLiteral("nominis.tvp")), QStringLiteral("version: 3"),
                                        {QStringLiteral("A01 One")});
    ActionProjects::writeLibraryProject(box.path(QStringLiteral("empty.tvp")), libraryDescription, {});
    // The priorities in these cases are valid, so the parameters pass and only the project can end
    // the run. A file that cannot be opened gives 2; one that opens but does not fit gives 8.
    const struct
    {
        const char *name;
        QJsonObject action;
        int code;
        QString text;
    } cases[] = {
        {"missing", action(QStringLiteral("preset_lib_check"), QStringLiteral("none.tvp")), 2,
         "none.tvp not found or cannot be opened"},
        {"too new", initAction(QStringLiteral("new.tvp"), priorities(1)), 8, "new.tvp cannot be read: TooNew"},
        {"two amplifiers", initAction(QStringLiteral("two.tvp"), priorities(1)), 8,
         "ScenarioDb two.tvp must contain exactly one DSP device"},
        {"no minis", action(QStringLiteral("preset_lib_upload"), QStringLiteral("nominis.tvp")), 8,
         "nominis.tvp does not define proper presetlib metadata"},
        {"no library", action(QStringLiteral("preset_lib_upload"), QStringLiteral("empty.tvp")), 8,
         "empty.tvp contains no presetlib"},
    };
    for (const auto &c : cases) {
        const BatchRun::Result result = runScript(box, script({}, {c.action}));
        EXPECT_EQ(result.exitCode, c.code) << c.name << "\n" << result;
        // The code and the text are filled in one after the other: 2 and "none.tvp not found or
        // cannot be opened" give "ScriptError 2:" with the text on the next line.
        EXPECT_TRUE(result.err.contains(QStringLiteral("Script error: ScriptError %1:\n%2").arg(c.code).arg(c.text)))
            << c.name << "\n"
            << result;
        EXPECT_FALSE(result.err.contains(QStringLiteral("Found device"))) << c.name;
    }
}

TEST(BatchDeviceActions, AGainWithoutBinaryFormStopsTheScriptBeforeAnyScan)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    ActionProjects::writeInitProject(box.path(QStringLiteral("init.tvp")), 1);
    // The list hides the function of the same name in this test. Its first entry is ordinary, so
    // the second is the cause. 1.0e300 is a valid JSON number and a finite double, but far above
    // the largest 32-bit float, about 3.4e38.
    const QJsonArray priorities{QJsonObject{{"inputtype", 0}, {"gain", 0.0}, {"threshold", -40.0}},
                                QJsonObject{{"inputtype", 1}, {"gain", 1.0e300}, {"threshold", -40.0}}};
    const BatchRun::Result result =
        runScript(box, script({{"timeout_ms", 2000}}, {initAction(QStringLiteral("init.tvp"), priorities)}));
    // 17 is the code for bad parameters, not 8 as for a project that does not fit.
    EXPECT_EQ(result.exitCode, 17) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Caught exception:"))) << result;
    EXPECT_FALSE(result.err.contains(QStringLiteral("Found device"))) << result;
}

TEST(BatchDeviceActions, NoActionsEndAtOnceAndNoDeviceInTheWindowEndsWithThree)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    // Without actions the absence of a device is no failure and the code is 0. The same absence
    // with an action to carry out gives 3 below.
    const BatchRun::Result idle = runScript(box, script({{"timeout_ms", 60000}}, {}));
    EXPECT_EQ(idle.exitCode, 0) << idle;
    EXPECT_TRUE(idle.err.contains(QStringLiteral("ScriptedDad run finished."))) << idle;

    ActionProjects::writeLibraryProject(box.path(QStringLiteral("lib.tvp")), libraryDescription,
                                        {QStringLiteral("A01 One")});
    // The scripted run is still pending when the suffix mode has finished; the process waits for it.
    const BatchRun::Result nobody =
        runScript(box, script({{"timeout_ms", 300}}, {action(QStringLiteral("preset_lib_check"), QStringLiteral("lib.tvp"))}),
                  {QStringLiteral("--suffixes")});
    // The code of the scripted run has to survive the second mode, which succeeds in the same
    // process. Its output is still expected on the standard output at the end.
    EXPECT_EQ(nobody.exitCode, 3) << nobody;
    EXPECT_TRUE(nobody.err.contains(QStringLiteral("Parsing lib.tvp : Okay"))) << nobody;
    // The log writes the code in hexadecimal, whereas the line for the user gives the cause in
    // words.
    EXPECT_TRUE(nobody.err.contains(QStringLiteral("ScriptedDad run finished with RC 0x3"))) << nobody;
    // Whoever started it learns that the run failed without reading the log.
    EXPECT_TRUE(nobody.err.contains(QStringLiteral("\ntarvos: --scriptDad: no device was found in 300 ms\n")))
        << nobody;
    EXPECT_TRUE(nobody.out.contains("\"user-preset\": \"tvdp\"")) << nobody;
}

TEST(DeviceActionParameters, DefaultsApplyAndNumbersThatAreNotWholeCountAsAbsent)
{
    // The second action has no "fnam" on purpose: parsing accepts it and leaves the name empty.
    const auto parse = [](const QByteArray &devices) {
        const QByteArray text = "{\"devices\": " + devices + ", \"actions\": [{\"type\": \"preset_lib_check\", "
                                "\"fnam\": \"a.tvp\"}, {\"type\": \"preset_lib_upload\"}]}";
        return Zuv::DeviceActionScript::parseParameters(Tebik::parseJsonObject(text, QStringLiteral("s.json")));
    };
    // The text "3", the fraction 2.5 and the value true all fall back to the defaults, 1 and 5000.
    // 2.0 is whole and counts as 2. An absent address stays null, and its text is empty.
    const struct
    {
        QByteArray devices;
        int limit;
        qint64 timeout;
        QString address;
    } cases[] = {
        {"{}", 1, 5000, QString()},
        {R"({"limit": "3", "timeout_ms": 2.5})", 1, 5000, QString()},
        {R"({"limit": 3, "timeout_ms": 700, "ip": "127.0.0.9"})", 3, 700, QStringLiteral("127.0.0.9")},
        {R"({"limit": 2.0, "timeout_ms": true})", 2, 5000, QString()},
    };
    for (const auto &c : cases) {
        const Zuv::DeviceActionScript::Parameters p = parse(c.devices);
        EXPECT_EQ(p.limit, c.limit) << c.devices.constData();
        EXPECT_EQ(p.timeout, c.timeout) << c.devices.constData();
        EXPECT_EQ(p.address.toString(), c.address) << c.devices.constData();
        // Stops the test here if the number is wrong, because at(0) and at(1) below need both
        // entries.
        ASSERT_EQ(p.actions.size(), 2);
        EXPECT_EQ(p.actions.at(0).type, Zuv::DeviceActionScript::PresetLibCheck);
        EXPECT_EQ(p.actions.at(0).fnam, QStringLiteral("a.tvp"));
        EXPECT_EQ(p.actions.at(1).type, Zuv::DeviceActionScript::PresetLibUpload);
        EXPECT_TRUE(p.actions.at(1).fnam.isEmpty());
    }
}

TEST(DeviceActionParameters, EveryFailureReasonEndsTheScriptWithItsCode)
{
    using Request = Tebik::AbstractRequest;
    EXPECT_EQ(Zuv::DeviceActionScript::resultCodeOf(Request::Rejected), 4);
    EXPECT_EQ(Zuv::DeviceActionScript::resultCodeOf(Request::TimedOut), 5);
    // An error and an abort share the code 6, so the code alone does not tell them apart.
    EXPECT_EQ(Zuv::DeviceActionScript::resultCodeOf(Request::Error), 6);
    EXPECT_EQ(Zuv::DeviceActionScript::resultCodeOf(Request::Aborted), 6);
}

TEST(DeviceActionOrders, MappingsAreComparedBySizeThenSlotBySlot)
{
    // The slots run by dsi, then bank, then position, so a slot sits at (dsi - 1) * 225 + bank *
    // 15 + position. The dsi counts from 1, the other two from 0.
    const auto slots = [](int dsis) {
        QList<Tebik::PresetMappingSlot> list;
        for (int dsi = 1; dsi <= dsis; ++dsi) {
            for (int bank = 0; bank < 15; ++bank) {
                for (int position = 0; position < 15; ++position) {
                    Tebik::PresetMappingSlot slot;
                    slot.dsi = quint8(dsi);
                    slot.encoderBank = quint8(bank);
                    slot.encoderPosition = quint8(position);
                    // Differs for each slot, because bank * 15 + position is at most 224 and so
                    // stays below the step of 1000. Slot 20 of dsi 1 holds 1000 + 15 + 5 = 1020.
                    slot.assignmentWord = quint32(dsi * 1000 + bank * 15 + position);
                    list << slot;
                }
            }
        }
        return list;
    };
    QList<Tebik::PresetMappingSlot> changed = slots(2);
    changed[0].assignmentWord = 7;        // dsi01, bank A, position 01
    changed[15 + 5].assignmentWord = 0;   // dsi01, bank B, position 06
    changed[225 + 14].assignmentWord = 1; // dsi02, bank A, position 15
    EXPECT_EQ(Zuv::comparePresetMappings({}, {}), QStringLiteral("MATCH"));
    EXPECT_EQ(Zuv::comparePresetMappings(slots(2), slots(2)), QStringLiteral("MATCH"));
    // The first argument is the expected mapping and the second the one read: 2 * 225 = 450
    // against 225. The size decides first, so no slots are listed.
    EXPECT_EQ(Zuv::comparePresetMappings(slots(2), slots(1)), QStringLiteral("SIZE MISMATCH: 225 (should be 450)"));
    // Names count from 1 where the indexes count from 0: 225 + 14 is the second dsi, bank A,
    // position 15. The slot set to 0 is listed like the others.
    EXPECT_EQ(Zuv::comparePresetMappings(slots(2), changed),
              QStringLiteral("CHECKSUM MISMATCH: dsi01/A01,dsi01/B06,dsi02/A15"));
}

namespace {

//! A request that only reports what the test tells it to.
class ScriptedProgressRequest : public Tebik::AbstractRequest
{
public:
    // Started, not finished and with a fixed progress of 0.0, so whatever the order learns about
    // progress or failure must come through the signals below.
    bool isStarted() const override { return true; }
    bool isFinished() const override { return false; }
    double progress() const override { return 0.0; }
    Tebik::DeviceErrorCode errorCode() const override { return {}; }
    void abort() override {}
    void report(double p) { Q_EMIT progressed(p); }
    void fail(FailureReason reason) { Q_EMIT failed(reason); }
};

} // namespace

TEST(DeviceActionOrders, ProgressIsLoggedOncePerTenthAndAFailureKeepsItsReason)
{
    ScriptedProgressRequest request;
    Zuv::ActionOrder order(&request, nullptr);
    // Created before the first report, so the count of 1 further down also shows that progress
    // alone does not signal a change of state.
    QSignalSpy changed(&order, &Zuv::ActionOrder::stateChanged);
    ZuvTest::LogCapture log;
    // 0.05 lies in the tenth where the order begins and is not logged. 0.15 enters the next tenth
    // and is logged, 0.19 stays in it, and 0.31 skips a tenth and gives a single line.
    for (double p : {0.05, 0.15, 0.19, 0.31})
        request.report(p);
    QStringList progress;
    for (const QString &line : log.lines()) {
        if (line.startsWith(QStringLiteral("Progress @")))
            progress << line;
    }
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Progress @ 15 %"), QStringLiteral("Progress @ 31 %")}));
    EXPECT_EQ(order.state(), Zuv::ActionOrder::Running);

    request.fail(Tebik::AbstractRequest::TimedOut);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(order.state(), Zuv::ActionOrder::Failed);
    EXPECT_EQ(order.failureReason(), Tebik::AbstractRequest::TimedOut);
}

TEST(DeviceActionFactories, OnlyTheFirstEightPrioritiesReachTheRecord)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("init.tvp"));
    ActionProjects::writeInitProject(project, 1);
    ActionProjects::ScenarioContext context;
    QList<Zuv::InitializeDeviceFactory::InputPriority> list;
    // The ninth and tenth entries have the types 0 and 1 and must be dropped.
    for (int i = 0; i < 10; ++i)
        list << Zuv::InitializeDeviceFactory::InputPriority{i % 4, 0.0, -40.0};
    // No device or network is needed: the factory builds the record from the project and the list
    // alone.
    const Zuv::InitializeDeviceFactory factory(project, *context.configuration, nullptr, list);
    const QByteArray record = factory.inputPriorityRecord();
    // The same 66 bytes that the test with a simulated amplifier cuts from the end of the device
    // data write.
    ASSERT_EQ(record.size(), 66);
    const Tebik::InputPriorityRecords decoded = Tebik::decodeInputPriorityEntry(record);
    ASSERT_EQ(decoded.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Tebik::inputPriorityType(decoded, i), i % 4) << i;
}
