// Device action scripts against simulated second-generation amplifiers, each
// served on its own loopback address, found by the script's own device
// manager: which devices get the actions, what reaches them, what the check
// prints and with which code the script ends.

#include "actionprojects.h"
#include "hostfixture.h"

#include "zuv/scripts/deviceactionscript.h"
#include "zuv/scripts/standardoutput.h"

#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "logcapture.h"
#include "waituntil.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

using HostTest::ip;

// The minis line lists one dsi here and two in twoDsis below. A mapping has 225 slots for one dsi,
// so a check against the second text expects 450.
const QString oneDsi = QStringLiteral("Test library\nversion: 3\nminis: 0x04:0111:0002 -> dsi01\n");
const QString twoDsis =
    QStringLiteral("Test library\nversion: 3\nminis: 0x04:0111:0002 -> dsi01 0x04:0111:0003 -> dsi02\n");

//! The step a command belongs to, by message type; empty for the others.
QString stepOf(const Tebik::BasicHeader &h)
{
    // With the BLS flag set, four bytes stand before the control byte, so it is read at index 4. A
    // payload of four bytes or fewer then gives 0 instead of a read past the end.
    const int offset = h.testFlag(Tebik::BasicHeader::BLS) ? 4 : 0;
    const QByteArray payload = h.payload();
    const quint8 crt0 = payload.size() > offset ? quint8(payload.at(offset)) : 0;
    if (h.type() == 7)
        return QStringLiteral("erase");
    if (h.type() == 6 && !h.isRequest())
        return QStringLiteral("store");
    // Type 3 carries several kinds of command, so the 0x40 bit has to tell a library data write
    // from the rest. With crt0 at 0x40 the step is "libdata"; with 0x08 a command that is no
    // request falls through to the empty string.
    if (h.type() == 3 && !h.isRequest() && (crt0 & 0x40))
        return QStringLiteral("libdata");
    // The mapping read that isMappingRead() recognises is also a type 3 request, so steps() shows
    // it as "list" as well.
    if (h.type() == 3 && h.isRequest())
        return QStringLiteral("list");
    if (h.type() == 2 && !h.isRequest())
        return QStringLiteral("devicedata");
    return QString();
}

//! Whether a command reads the encoder preset mapping.
bool isMappingRead(const Tebik::BasicHeader &h)
{
    // The size test must come before the two at() calls, because QByteArray::at() requires an
    // index inside the array.
    const QByteArray payload = h.payload();
    return h.type() == 3 && h.isRequest() && payload.size() > 1 && quint8(payload.at(0)) == 0x08
           && quint8(payload.at(1)) == 0x01;
}

/*!
 * The simulated second-generation amplifier with an encoder preset mapping:
 * a library data write with its version prefix stores the mapping, a
 * mapping read answers it (or what the test serves instead).
 */
class MappingAmp : public Tebil::Amp2MockDevice
{
public:
    // The uniqueId is what tells several simulated amplifiers apart; everything else about them is
    // the same.
    explicit MappingAmp(quint32 uniqueId)
        : Amp2MockDevice(amplifierData(), &HostTest::repo(), ActionProjects::amplifierType(), uniqueId)
    {
        setLivePreset(*Tebil::createDefaultPresetForType(&HostTest::repo(), ActionProjects::amplifierType()));
        setResponseInterval(1);
    }

    // Static because the constructor calls it for the base class, before this object exists.
    // amplifier() uses it too, so both kinds of simulated amplifier report the same vendor and
    // type.
    static Tebik::DeviceData amplifierData()
    {
        // 176 is 0xb0, which is why the mismatch test expects "0x04:00b0" in the log once the
        // vendor is 4.
        Tebik::DeviceData data = HostTest::deviceDataOf(176);
        data.setVendorId(4);
        return data;
    }

    // Takes over the library data write and the mapping read, and leaves every other command to
    // the base class. The header is rebuilt from its bytes because stepOf() and isMappingRead()
    // work on a BasicHeader.
    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader h(command.header->bytes());
        if (stepOf(h) == QLatin1String("libdata")) {
            // The first four bytes are kept apart from the records, which start at offset 4.
            // Parsing from offset 0 would shift every record.
            versionWord = command.blockData.left(4);
            QList<Tebik::PresetMappingEntry> records;
            const QByteArray data = command.blockData.mid(4);
            // A record is two single bytes and a little-endian 32-bit word: 01 05 78 56 34 12
            // gives 1, 5 and 0x12345678. The bound drops an incomplete tail, so 14 bytes yield the
            // records at 0 and 6 and the last two bytes are ignored.
            for (int at = 0; at + 6 <= data.size(); at += 6)
                records.append({quint8(data.at(at)), quint8(data.at(at + 1)),
                                qFromLittleEndian<quint32>(data.constData() + at + 2)});
            // What is kept is the slot list made from the records, not the records themselves. For
            // a library with one dsi the upload test finds 225 slots here, though only two presets
            // have a slot name.
            mapping = Tebik::assignPresetMappingSlots(records);
            return reply(replyHeader(command));
        }
        if (isMappingRead(h)) {
            // The answer has the layout of the write, with four bytes ahead of the records. They
            // are zero here and not the stored versionWord, and the check still prints MATCH, so
            // its result does not depend on them.
            QByteArray block(4, '\0');
            // An empty list in served still replaces the mapping; only an unset optional falls
            // back to it. value_or() returns a copy, which the loop keeps alive until it ends.
            for (const Tebik::PresetMappingSlot &slot : served.value_or(mapping))
                block += slot.toRecord();
            return reply(replyHeader(command), block);
        }
        return Amp2MockDevice::handleMessage(command);
    }

    QByteArray versionWord;
    // Empty until the first library data write, so a check that runs before an upload receives
    // nothing but the four leading bytes.
    QList<Tebik::PresetMappingSlot> mapping;
    //! Served instead of the stored mapping when set.
    std::optional<QList<Tebik::PresetMappingSlot>> served;
};

//! A simulated device on a host of its own, on the shared port.
struct Hosted
{
    explicit Hosted(std::unique_ptr<Tebik::MockDevice> mock)
        : device(std::move(mock))
    {
        // The host is given a plain pointer; ownership stays with the unique_ptr member.
        host.addComponent(device.get());
    }
    //! The steps the device handled from its first erase on, each run of equal steps once.
    QStringList steps() const
    {
        // Commands before the first erase are dropped, which leaves out what the manager reads
        // when it finds the device. Erase, store, store, libdata, list, list becomes erase, store,
        // libdata, list. A command without a step is skipped and does not split a run.
        QStringList out;
        bool erased = false;
        for (const Tebik::BasicHeader &h : host.commands()) {
            const QString step = stepOf(h);
            // Set before the append below, so that the erase itself opens the list.
            erased = erased || step == QLatin1String("erase");
            if (erased && !step.isEmpty() && (out.isEmpty() || out.last() != step))
                out << step;
        }
        return out;
    }
    std::unique_ptr<Tebik::MockDevice> device;
    //! Further components, served after the first.
    std::vector<std::unique_ptr<Tebik::MockDevice>> extra;
    // Declared last so that it is destroyed first, while the components whose pointers it was
    // given still exist.
    Tebil::MockDeviceHost host;
};

//! A second-generation amplifier of vendor 4, type 176 and the model.
std::unique_ptr<Tebik::MockDevice> amplifier(quint16 modelId)
{
    Tebil::VirtualDeviceSpec spec;
    spec.deviceData = MappingAmp::amplifierData();
    spec.typeId = Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {modelId});
    spec.repository = &HostTest::repo();
    return spec.createAmp2Device(false);
}

// Call serve() or serveMapped() before start(), because start() takes the addresses and the port
// from hosts. firstCode() then waits for the end, and only after that do firstCause() and
// elapsedMs describe the run. The devices outlive a script, so a second start() meets them in the
// state the first one left.
class DeviceActionsOnHosts : public ::testing::Test
{
protected:
    DeviceActionsOnHosts()
    {
        // The writer captures this fixture, so the destructor has to take it out again; otherwise
        // later output would be appended to a destroyed member.
        Zuv::setStandardOutputWriter([this](const QByteArray &bytes) { out += bytes; });
    }
    ~DeviceActionsOnHosts() override { Zuv::setStandardOutputWriter({}); }

    //! Serves the devices at 127.0.12.11, .12, ... on one port; the script's manager is at 127.0.12.1.
    void serve(std::unique_ptr<Tebik::MockDevice> device)
    {
        hosts.push_back(std::make_unique<Hosted>(std::move(device)));
        // The host is already in the list, so the first one gets 10 + 1, address .11. It binds
        // with port 0, which lets the system choose a free port; later hosts reuse that number on
        // their own addresses, since the manager is told a single device port.
        ASSERT_TRUE(hosts.back()->host.bind(ip12(10 + int(hosts.size())), port));
        port = hosts.back()->host.port();
    }
    // Valid only for hosts made by serveMapped(). The cast is unchecked, so an index that belongs
    // to a device from amplifier() would be undefined behaviour.
    MappingAmp &mapped(int i) { return *static_cast<MappingAmp *>(hosts.at(size_t(i))->device.get()); }
    void serveMapped(int count)
    {
        for (int i = 0; i < count; ++i)
            serve(std::make_unique<MappingAmp>(0x5EED1200u + quint32(i)));
    }

    static QHostAddress ip12(int n) { return QHostAddress(QStringLiteral("127.0.12.%1").arg(n)); }

    //! Starts a script of the actions; the code start() returned.
    int start(const QByteArray &devices, const QByteArray &actions)
    {
        // The assignment builds the new script before it deletes an old one. Tests that start
        // again therefore call script.reset() first, so that two managers do not exist on the same
        // address.
        script = std::make_unique<Zuv::DeviceActionScript>(*context.configuration, ip12(1));
        Tebil::DeviceManager *manager = script->deviceManager();
        HostTest::useLoopbackInterface(manager->ipExchanger(), ip12(1));
        QList<QHostAddress> targets;
        for (const auto &hosted : hosts)
            targets << hosted->host.address();
        manager->ipExchanger()->setDevicePort(port);
        // Discovery is pointed at the served addresses. A test that serves nothing leaves the list
        // empty and has to announce its device itself.
        manager->ipExchanger()->setDiscoveryTargets(targets);
        manager->ipExchanger()->setDiscoveryIntervalMs(100);
        manager->ipExchanger()->setV2CommandTimeoutMs(commandTimeoutMs);
        manager->setRetryIntervalMs(300);
        // The spy must be connected before start(), because it records only signals emitted after
        // its creation. A new one for each run also keeps an earlier end out of firstCode().
        finished = std::make_unique<QSignalSpy>(script.get(), &Zuv::DeviceActionScript::finished);
        // Both arguments are pasted in as JSON text, so "{}" and "[]" give {"devices": {},
        // "actions": []}.
        const QByteArray text = "{\"devices\": " + devices + ", \"actions\": " + actions + "}";
        clock.start();
        return script->start(
            Zuv::DeviceActionScript::parseParameters(Tebik::parseJsonObject(text, QStringLiteral("s.json"))));
    }

    //! The first code the script finished with; -1 when it did not finish in time.
    int firstCode(int ms = 20000)
    {
        // The default wait of 20000 ms is shorter than the 60000 ms window some tests set. A
        // script that sat out its window would give -1 there, so a proper code also shows that it
        // ended early.
        if (!ZuvTest::waitUntil([&] { return finished->count() > 0; }, ms))
            return -1;
        elapsedMs = clock.elapsed();
        return finished->first().at(0).toInt();
    }
    //! What the first end named as its cause.
    QString firstCause() const { return finished->isEmpty() ? QString() : finished->first().at(1).toString(); }

    QByteArray action(const char *type, const QString &fnam) const
    {
        // The path goes into the JSON without escaping, so it must contain no quotation mark or
        // backslash.
        return QByteArray("{\"type\": \"") + type + "\", \"fnam\": \"" + fnam.toUtf8() + "\"}";
    }

    QString project(const QString &name) const { return dir.filePath(name); }

    QString uidText(int i) const
    {
        // The id is padded to eight lower-case hex digits and followed by three spaces: 0x5EED1200
        // gives "[0x5eed1200]   ".
        return QStringLiteral("[0x%1]   ").arg(hosts.at(size_t(i))->device->uniqueId(), 8, 16, QLatin1Char('0'));
    }

    ActionProjects::ScenarioContext context;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Hosted>> hosts;
    quint16 port = 0;
    // Read only in start(), so a test has to change it before that call.
    int commandTimeoutMs = 1000;
    // Declared after context, dir and hosts, so the script is destroyed before the configuration
    // and the devices it works with.
    std::unique_ptr<Zuv::DeviceActionScript> script;
    std::unique_ptr<QSignalSpy> finished;
    QElapsedTimer clock;
    qint64 elapsedMs = 0;
    QByteArray out;
};

TEST_F(DeviceActionsOnHosts, AnUploadSendsTheLibraryInOrderAndTheCheckThenMatches)
{
    serveMapped(1);
    // "A01 One" belongs to slot 0 and "B06 Two" to 1 * 15 + 5 = 20. "Other" names no slot, so its
    // checksum must not turn up in the mapping.
    ActionProjects::writeLibraryProject(project(QStringLiteral("lib.tvp")), oneDsi,
                                        {QStringLiteral("A01 One"), QStringLiteral("B06 Two"), QStringLiteral("Other")});
    ASSERT_EQ(start("{\"timeout_ms\": 60000}", "[" + action("preset_lib_upload", project("lib.tvp")) + "]"),
              Zuv::DeviceActionScript::pending);
    // The default limit of one ends the script when the first device's orders have finished.
    ASSERT_EQ(firstCode(), 0);
    EXPECT_LT(elapsedMs, 30000);
    EXPECT_EQ(hosts.front()->steps(), (QStringList{"erase", "store", "libdata", "list"}));
    // The length is given because the bytes contain zeros; without it the text would end after the
    // second byte.
    EXPECT_EQ(mapped(0).versionWord, QByteArray("\x04\x03\x00\x00", 4));

    // The device's mapping holds the named presets' checksums at their own slots; other slots are
    // served by one of them or by none.
    const Tebil::ScenarioDbManagerPtr library =
        Tebil::ScenarioDbManager::openReadOnly(*context.configuration, project(QStringLiteral("lib.tvp")));
    QMap<QString, quint32> checksums;
    for (Tebil::PresetObject *preset : library->presetsModel()->presetObjects())
        checksums.insert(preset->name(), preset->xmlChecksum());
    const QList<Tebik::PresetMappingSlot> stored = mapped(0).mapping;
    // An assertion that stops the test, since the lines below index up to slot 20. 225 is 15 banks
    // of 15 positions.
    ASSERT_EQ(stored.size(), 225);
    EXPECT_EQ(stored.at(0).assignmentWord, checksums.value("A01 One"));
    EXPECT_EQ(stored.at(15 + 5).assignmentWord, checksums.value("B06 Two"));
    for (const Tebik::PresetMappingSlot &slot : stored) {
        EXPECT_TRUE(slot.assignmentWord == 0 || slot.assignmentWord == checksums.value("A01 One")
                    || slot.assignmentWord == checksums.value("B06 Two"));
    }
    // value() returns 0 for a name it does not hold. Without this line a missing preset would
    // compare equal to an empty slot above.
    EXPECT_NE(checksums.value("A01 One"), 0u);

    script.reset();
    ASSERT_EQ(start("{}", "[" + action("preset_lib_check", project("lib.tvp")) + "]"), Zuv::DeviceActionScript::pending);
    ASSERT_EQ(firstCode(), 0);
    // out has not been cleared since the upload, so the exact comparison also shows that the
    // upload printed nothing.
    EXPECT_EQ(QString::fromUtf8(out), uidText(0) + QStringLiteral("MATCH\n"));

    // Two slots holding other checksums are named; a mapping of another size is only counted.
    QList<Tebik::PresetMappingSlot> changed = stored;
    // Flipping the lowest bit is certain to change the checksum, whatever its value. Index 20
    // below is bank B, position 06, which gives the second name in the expected line.
    changed[0].assignmentWord ^= 1u;
    changed[20].assignmentWord = 7;
    mapped(0).served = changed;
    out.clear();
    script.reset();
    ASSERT_EQ(start("{}", "[" + action("preset_lib_check", project("lib.tvp")) + "]"), Zuv::DeviceActionScript::pending);
    ASSERT_EQ(firstCode(), 0);
    EXPECT_EQ(QString::fromUtf8(out), uidText(0) + QStringLiteral("CHECKSUM MISMATCH: dsi01/A01,dsi01/B06\n"));

    // The amplifier serves its stored 225 slots again, while the new project has two dsis and so
    // expects 2 * 225 = 450.
    mapped(0).served.reset();
    ActionProjects::writeLibraryProject(project(QStringLiteral("two.tvp")), twoDsis, {QStringLiteral("A01 One")});
    out.clear();
    script.reset();
    ASSERT_EQ(start("{}", "[" + action("preset_lib_check", project("two.tvp")) + "]"), Zuv::DeviceActionScript::pending);
    ASSERT_EQ(firstCode(), 0);
    EXPECT_EQ(QString::fromUtf8(out), uidText(0) + QStringLiteral("SIZE MISMATCH: 225 (should be 450)\n"));
}

TEST_F(DeviceActionsOnHosts, InitialisationErasesSubmitsThePresetAndWritesTheFirstEightPriorities)
{
    serve(amplifier(1));
    ActionProjects::writeInitProject(project(QStringLiteral("init.tvp")), 1);
    QByteArray prios = "[";
    // Ten entries with the types 0, 1, 2, 3, 0, 1, 2, 3, 0, 1: two more than the record takes, so
    // the cut after the eighth can be seen.
    for (int i = 0; i < 10; ++i)
        prios += QByteArray(i ? ", " : "") + "{\"inputtype\": " + QByteArray::number(i % 4)
                 + ", \"gain\": 0, \"threshold\": -40}";
    prios += "]";
    const QByteArray init = "{\"type\": \"initialize_device\", \"fnam\": \"" + project("init.tvp").toUtf8()
                            + "\", \"input_prios\": " + prios + "}";
    ASSERT_EQ(start("{}", "[" + init + "]"), Zuv::DeviceActionScript::pending);
    ASSERT_EQ(firstCode(), 0);
    const Hosted &hosted = *hosts.front();
    // Only the first three steps are compared, so reads that follow the device data write do not
    // matter.
    EXPECT_EQ(hosted.steps().mid(0, 3), (QStringList{"erase", "store", "devicedata"}));
    QByteArray eraseCrt;
    QByteArray written;
    // commands() and commandData() are read with the same index, one block of data for each
    // command. The first erase is kept, but a later device data write replaces an earlier one.
    for (int i = 0; i < hosted.host.commands().size(); ++i) {
        const Tebik::BasicHeader &h = hosted.host.commands().at(i);
        if (h.type() == 7 && eraseCrt.isEmpty())
            eraseCrt = h.payload().left(2);
        if (h.type() == 2 && !h.isRequest())
            written = h.payload() + hosted.host.commandData().at(i);
    }
    EXPECT_EQ(eraseCrt, QByteArray("\x02\x00", 2));
    // right(66) would return a shorter array unchanged, so the length is settled before decoding.
    ASSERT_GE(written.size(), 66);
    // The record sits at the end of what was written: eight priorities, in the order given.
    const Tebik::InputPriorityRecords records = Tebik::decodeInputPriorityEntry(written.right(66));
    ASSERT_EQ(records.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Tebik::inputPriorityType(records, i), i % 4);
}

TEST_F(DeviceActionsOnHosts, ADeviceOfAnotherModelIsNotInitialisedAndEndsTheScriptWithSeven)
{
    serve(amplifier(2));
    ActionProjects::writeInitProject(project(QStringLiteral("init.tvp")), 1);
    const QByteArray init = "{\"type\": \"initialize_device\", \"fnam\": \"" + project("init.tvp").toUtf8()
                            + "\", \"input_prios\": [{\"inputtype\": 0, \"gain\": 0, \"threshold\": -40}]}";
    // Captured from before start(), so that no message of the run is missed.
    ZuvTest::LogCapture log;
    ASSERT_EQ(start("{}", "[" + init + "]"), Zuv::DeviceActionScript::pending);
    EXPECT_EQ(firstCode(), 7);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("DEVICE MISMATCH --- Network: 0x04:00b0:0002 , ScenarioDb: 0x04:00b0:0001")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(firstCause(), QStringLiteral("\"%1\" is of the type 0x04:00b0:0002, the project \"%2\" of 0x04:00b0:0001")
                                .arg(hosts.front()->device->name(), project(QStringLiteral("init.tvp"))));
    // steps() begins at the first erase, so an empty list means that the device was never told to
    // erase.
    EXPECT_TRUE(hosts.front()->steps().isEmpty());
}

TEST_F(DeviceActionsOnHosts, AHigherLimitWaitsForTheWindowAndAnotherAddressIsIgnored)
{
    serveMapped(1);
    ActionProjects::writeLibraryProject(project(QStringLiteral("lib.tvp")), oneDsi, {QStringLiteral("A01 One")});
    // One device cannot reach a limit of 2, so the script has to wait out the 2500 ms. It still
    // ends with 0, because one device was served. The lower bound of 2400 leaves room for timer
    // tolerance.
    ASSERT_EQ(start("{\"limit\": 2, \"timeout_ms\": 2500}", "[" + action("preset_lib_check", project("lib.tvp")) + "]"),
              Zuv::DeviceActionScript::pending);
    EXPECT_EQ(firstCode(), 0);
    EXPECT_GE(elapsedMs, 2400);
    // No library was uploaded to this amplifier, so only the start of the line is fixed, not the
    // verdict after it.
    EXPECT_TRUE(out.startsWith(uidText(0).toUtf8())) << out.constData();

    out.clear();
    ZuvTest::LogCapture log;
    script.reset();
    ASSERT_EQ(start("{\"ip\": \"127.0.12.99\", \"timeout_ms\": 2500}",
                    "[" + action("preset_lib_check", project("lib.tvp")) + "]"),
              Zuv::DeviceActionScript::pending);
    EXPECT_EQ(firstCode(), 3);
    EXPECT_EQ(firstCause(), QStringLiteral("no device was found in 2500 ms"));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Device not matching search criteria, ignoring")));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(DeviceActionsOnHosts, AnOrderThatTimesOutEndsTheScriptWithFiveAtOnce)
{
    serveMapped(2);
    // The second amplifier never answers a mapping read.
    hosts.at(1)->host.setAnswerFilter([](const Tebik::BasicHeader &h) { return !isMappingRead(h); });
    commandTimeoutMs = 300;
    ActionProjects::writeLibraryProject(project(QStringLiteral("lib.tvp")), oneDsi, {QStringLiteral("A01 One")});
    ZuvTest::LogCapture log;
    // The limit of 2 admits both amplifiers. With a window of 60000 ms, an end within seconds can
    // only come from the failed order, not from the window running out.
    ASSERT_EQ(start("{\"limit\": 2, \"timeout_ms\": 60000}", "[" + action("preset_lib_check", project("lib.tvp")) + "]"),
              Zuv::DeviceActionScript::pending);
    EXPECT_EQ(firstCode(), 5);
    EXPECT_EQ(firstCause(), QStringLiteral("\"%1\" at 127.0.12.12: Request timed out.").arg(hosts.at(1)->device->name()));
    EXPECT_LT(elapsedMs, 30000);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Request failed because")));
}

//! Array modules that answer device-data reads and refuse everything else, so a check on them ends with 4.
std::unique_ptr<Hosted> modules(quint32 uniqueId, int components)
{
    auto hosted = std::make_unique<Hosted>(std::make_unique<HostTest::PlainMock>(273, uniqueId, quint8(components)));
    // Starts at 1 because the first component was made with the host. All of them carry the same
    // unique id, which makes them parts of one device.
    for (int i = 1; i < components; ++i) {
        hosted->extra.push_back(std::make_unique<HostTest::PlainMock>(273, uniqueId, quint8(components)));
        hosted->host.addComponent(hosted->extra.back().get());
    }
    return hosted;
}

//! A device that is found with the blocks it holds, not through the network.
class FoundWithBlocks : public HostTest::PlainMock
{
public:
    FoundWithBlocks(int blocks, quint8 claimed)
        : PlainMock(273, 0x5EED12B0u, claimed)
        , mBlocks(blocks)
    {
    }
    Tebik::DeviceData deviceData() const override
    {
        Tebik::DeviceData data = PlainMock::deviceData();
        // Repeats the first block until there are mBlocks of them; the claimed number is left
        // alone. With 3 blocks and a claim of 4 the two disagree, which is the case the script
        // must refuse.
        while (data.size() < mBlocks)
            data.append(data.constFirst());
        return data;
    }

private:
    int mBlocks;
};

TEST_F(DeviceActionsOnHosts, AMultiComponentDeviceIsReadWholeBeforeItsActionsAndCountsOnlyThen)
{
    ActionProjects::writeLibraryProject(project(QStringLiteral("lib.tvp")), oneDsi, {QStringLiteral("A01 One")});
    for (quint32 uid : {0x5EED12A0u, 0x5EED12A1u}) {
        // Bound by hand instead of through serve(), which makes a host with a single component.
        // Addresses and port follow the same scheme.
        hosts.push_back(modules(uid, 2));
        ASSERT_TRUE(hosts.back()->host.bind(ip12(10 + int(hosts.size())), port));
        port = hosts.back()->host.port();
    }
    ZuvTest::LogCapture log;
    ASSERT_EQ(start("{\"timeout_ms\": 3000}", "[" + action("preset_lib_check", project("lib.tvp")) + "]"),
              Zuv::DeviceActionScript::pending);
    // The modules refuse the mapping read.
    EXPECT_EQ(firstCode(), 4);
    EXPECT_TRUE(firstCause().endsWith(QStringLiteral(": Request rejected by device."))) << firstCause().toStdString();
    EXPECT_TRUE(firstCause().contains(QStringLiteral("\" at 127.0.12.1"))) << firstCause().toStdString();
    // Both devices are read whole although the limit is 1, because a device counts only once its
    // read has ended.
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Fetching full device data for 2 components")), 2)
        << log.lines().join('\n').toStdString();
    // Whichever read ends second finds the limit of one reached: only one device gets the check.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("Ignoring due to state Done")); },
                                   5000));
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Retrieving preset mapping from")), 1);
}

TEST_F(DeviceActionsOnHosts, BlocksThatDoNotAddUpOrADeviceThatCannotBeReadWholeEndTheScript)
{
    ActionProjects::writeLibraryProject(project(QStringLiteral("lib.tvp")), oneDsi, {QStringLiteral("A01 One")});
    const struct
    {
        const char *name;
        int blocks;
        quint8 claimed;
        int code;
        QString logged;
        //! The cause after the device's name.
        QString cause;
    } cases[] = {
        {"three of four", 3, 4, 6, QStringLiteral("Unexpected initial component number: 3 , claimed: 4 --- ABORTING"),
         QStringLiteral(" sent the data of 3 of its 4 components")},
        {"not directly connected", 1, 2, 7, QStringLiteral("is no DCD. Aborting action."),
         QStringLiteral(" cannot be asked for the data of all its components")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        script.reset();
        ASSERT_EQ(start("{}", "[" + action("preset_lib_check", project("lib.tvp")) + "]"),
                  Zuv::DeviceActionScript::pending);
        ZuvTest::LogCapture log;
        FoundWithBlocks device(c.blocks, c.claimed);
        // The signal is emitted by hand, so the script sees exactly the blocks the object holds.
        // The count is checked without waiting, which requires the script to end inside this call.
        Q_EMIT script->deviceManager()->deviceFound(&device);
        ASSERT_EQ(finished->count(), 1);
        EXPECT_EQ(finished->first().at(0).toInt(), c.code);
        EXPECT_EQ(firstCause(), QLatin1Char('"') + device.name() + QLatin1Char('"') + c.cause);
        EXPECT_TRUE(log.contains(QtCriticalMsg, c.logged)) << log.lines().join('\n').toStdString();
    }
}

} // namespace
