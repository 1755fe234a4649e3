// Writes the seed corpora of the fuzz targets with the project's own writers
// (and, where the program only reads a layout, with the layout a device
// sends). Usage: zuv_fuzz_seeds <tests/fuzz folder>. The output is committed;
// run again when a writer changes.

#include "fuzzsupport.h"

#include "archivefixture.h"
#include "measurementfiles.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/brandmap.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v1/blocktransfer.h"
#include "tebik/protocol/transport/slipport.h"
#include "tebik/protocol/v1/v1commandheader.h"
#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cus/cusconvaluejson.h"
#include "tebil/scenario/beam/beamblob.h"
#include "zuv/dad/autoeq/autoeqparameterfile.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebik/protocol/transport/ipdataexchanger.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

using namespace Tebik;

namespace {

// Stays the current directory until main sets it from the argument; write resolves each target
// below it, so no seeder may run earlier.
QDir gRoot;

// Stores a seed in the corpus folder of its target, for example datagram/corpus/v2_reply below
// gRoot, creating folders as needed and replacing a file of that name. An open failure or a short
// write ends the whole program with status 1, so callers need no error handling.
void write(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString dir = gRoot.filePath(QString::fromLatin1(target) + QStringLiteral("/corpus"));
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Reads a file or a Qt resource path such as :/zux/model_config.json whole. A file that cannot be
// opened ends the program with status 1 rather than yielding an empty seed.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// Copies the bit pattern, since reading a float through an integer pointer would be undefined.
// 0.5f has the bits 0x3F000000 and becomes 00 00 00 3F on any host.
QByteArray f32(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return le32(bits);
}

// Repeatable filler. i * 13 alone would repeat every 256 bytes and make consecutive 512-byte
// blocks equal; the slowly rising i / 97 tells them apart, so swapped or repeated blocks show.
// Byte 97 is (1261 + 1) & 0xFF = 0xEE.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 97) & 0xFF);
    return data;
}

// Builds the head of a message as a device sends it: the RES flag and one fixed unique id go into
// each, and the caller's flags are added on top. Sequence numbers must agree within one exchange,
// which is why blockTransferSeeds passes the same seq throughout.
BasicHeader deviceMessage(quint16 seq, std::initializer_list<int> flags, quint8 type = 3)
{
    BasicHeader h;
    h.setType(type);
    h.setSeqNumber(seq);
    h.setUniqueId(0xA1B2C3D4u);
    h.setFlag(BasicHeader::RES, true);
    for (int f : flags)
        h.setFlag(f, true);
    return h;
}

// Protocol-1 reply: type, status (reply and success bits), unique id, sequence number.
QByteArray v1Reply(quint16 seq)
{
    return le16(0x0010) + le16(0xC000) + le32(0x0BADF00Du) + le16(seq) + le16(0);
}

// Monitoring payload: format, counts, entry directory, entries, levels, limiter records.
QByteArray monitoringPayload()
{
    // The directory, the entry bodies and the trailing arrays must agree, because no separator is
    // written between them. The result is 4 head bytes, 8 directory bytes, 16 + 32 + 32 body
    // bytes, 16 bytes of levels and 24 of limiter records, 132 in all.
    const QByteArray summary = pattern(16);
    QByteArray signal = le32(0x5) + le32(0x1) + pattern(24);
    QByteArray status = le32(0xD) + QByteArray::fromHex("e803d007") + QByteArray::fromHex("300018000c000500")
                        + pattern(16);
    QByteArray p;
    // The fourth byte, 4, equals the number of two-byte directory pairs that follow; adding an
    // entry means raising it.
    p.append(char(1)).append(char(2)).append(char(2)).append(char(4));
    p.append(char(2)).append(char(summary.size()));
    // A listed entry of length 0: it has a pair in the directory but no bytes in the body.
    p.append(char(4)).append(char(0));
    p.append(char(7)).append(char(status.size()));
    p.append(char(8)).append(char(signal.size()));
    // Bodies go in the order of their pairs (2, 7, 8), not in the order they are declared above.
    // Each length is stored in one byte, so a body must not exceed 255 bytes.
    p += summary + status + signal;
    for (float level : {-10.0f, -20.0f, -3.0f, -60.0f})
        p += f32(level);
    for (int o = 0; o < 2; ++o)
        p += f32(0.5f) + f32(0.25f) + le32(7);
    return p;
}

void datagramSeeds()
{
    BasicHeader reply = deviceMessage(7, {});
    reply.appendPayload(le32(0) + le32(42));
    write("datagram", "v2_reply", reply.bytes());
    BasicHeader error = deviceMessage(8, {});
    error.setError("\x01\x00\x00\x00");
    write("datagram", "v2_error", error.bytes());
    BasicHeader notice = deviceMessage(9, {BasicHeader::NTF}, 10);
    notice.setActionNumber(5);
    notice.appendPayload(monitoringPayload());
    write("datagram", "v2_monitoring", notice.bytes());
    BasicHeader block = deviceMessage(9, {});
    block.makeBlockData(1, 3, pattern(40));
    write("datagram", "v2_block", block.bytes());
    write("datagram", "v1_reply", v1Reply(0x33));
    QByteArray command = V1CommandHeader::makeBody(0x10, 0x0001, 5, QByteArray("\x01\x02\x03\x04", 4));
    // The checksum covers bytes 0 to 9 and is stored little-endian in bytes 10 and 11, outside its
    // own range. It must be computed last: a later change to the first ten bytes would leave it
    // stale.
    qToLittleEndian<quint16>(crc16CcittFalse(reinterpret_cast<const uchar *>(command.constData()), 10),
                             command.data() + 10);
    write("datagram", "v1_command", command);
    write("datagram", "v1_block_response", BlockTransfer::responsePacket(0x7));
    write("datagram", "v1_block_data", BlockTransfer::blockMarker() + QByteArray(1, '\2') + pattern(504));
}

// Each seed is a list of joined records, the first of which sets the direction: a lone byte 1 for
// a read, or byte 0 followed by the data to send. The remaining records are the device's packets
// in the order they arrive.
void blockTransferSeeds()
{
    const quint16 v1Seq = 0x0101;
    const QByteArray data = pattern(700);
    QList<QByteArray> read{QByteArray(1, '\1'), BlockTransfer::responsePacket(0x3)};
    // 700 bytes need two protocol-1 blocks, 504 and 196 bytes, numbered 0 and 1 in the byte behind
    // the marker.
    read << BlockTransfer::blockMarker() + QByteArray(1, '\0') + data.left(504);
    read << BlockTransfer::blockMarker() + QByteArray(1, '\1') + data.mid(504);
    read << v1Reply(v1Seq);
    write("block_transfer_v1", "read_two_blocks", ZuvFuzz::joinRecords(read));
    // The response values go 3, 2, 0, clearing one bit at a time for the two blocks of the 700
    // bytes, and the final reply carries the same sequence number as in the read seed.
    QList<QByteArray> send{QByteArray(1, '\0') + data, BlockTransfer::responsePacket(0x3),
                           BlockTransfer::responsePacket(0x2), BlockTransfer::responsePacket(0x0), v1Reply(v1Seq)};
    write("block_transfer_v1", "write_two_blocks", ZuvFuzz::joinRecords(send));

    const quint16 v2Seq = 7;
    BasicHeader start = deviceMessage(v2Seq, {BasicHeader::BLS, BasicHeader::EXP});
    // Announces 1000 bytes, which the loop below delivers as 512 and 488; mid clamps at the end of
    // the array, so the last block is simply shorter.
    start.appendPayload(le32(1000) + le32(0));
    QList<QByteArray> v2read{QByteArray(1, '\1'), start.bytes()};
    for (int n = 0; n < 2; ++n) {
        BasicHeader b = deviceMessage(v2Seq, {BasicHeader::BLO, BasicHeader::EXP});
        b.appendPayload(le16(quint16(n)) + le16(2) + pattern(1000).mid(512 * n, 512));
        v2read << b.bytes();
    }
    write("block_transfer_v2", "read_two_blocks", ZuvFuzz::joinRecords(v2read));
    QList<QByteArray> v2send{QByteArray(1, '\0') + pattern(1000)};
    // The bound is inclusive: three packets numbered 0, 1 and 2 answer a write of two blocks, and
    // the reply without the BLO flag closes it.
    for (int n = 0; n <= 2; ++n) {
        BasicHeader r = deviceMessage(v2Seq, {BasicHeader::BLO, BasicHeader::EXP});
        r.appendPayload(le16(quint16(n)) + le16(2));
        v2send << r.bytes();
    }
    v2send << deviceMessage(v2Seq, {}).bytes();
    write("block_transfer_v2", "write_two_blocks", ZuvFuzz::joinRecords(v2send));
    BasicHeader wait = deviceMessage(v2Seq, {BasicHeader::WAI});
    wait.appendPayload(le16(0) + le16(30));
    write("block_transfer_v2", "wait_then_reply",
          ZuvFuzz::joinRecords({QByteArray(1, '\1'), wait.bytes(), deviceMessage(v2Seq, {}).bytes()}));
}

void slipSeeds()
{
    // The second payload contains the SLIP bytes END (C0) and ESC (DB), which encode must escape,
    // and also DC and DD as plain data. The raw C0 C0 01 02 puts an empty frame and a run of bytes
    // with no END of its own between well-formed frames.
    const QByteArray frames = SlipPort::encode(pattern(20)) + SlipPort::encode(QByteArray::fromHex("c0dbc0dbdcdd0102"))
                              + QByteArray::fromHex("c0c00102") + SlipPort::encode(pattern(300));
    write("slip_decoder", "frames", QByteArray(1, '\x17') + frames);
    // Here an ESC is followed by another ESC, which SLIP does not define, and a DD stands without
    // an ESC before it.
    write("slip_decoder", "noise", QByteArray(1, '\x02') + QByteArray::fromHex("0102dbdbdcc0dd") + pattern(12));
}

void tftpSeeds()
{
    // The length is passed because the packets contain zero bytes: a constructor taking only the
    // pointer would stop at the first one and give an empty array. 2 opcode bytes + 12 + 1 + 5 + 1
    // = 21, and image.img with netascii comes to 21 as well.
    write("tftp_request", "read_octet", QByteArray("\0\1firmware.bin\0octet\0", 21));
    write("tftp_request", "read_netascii", QByteArray("\0\1image.img\0netascii\0", 21));
    write("tftp_request", "write_request", QByteArray("\0\2firmware.bin\0octet\0", 21));
}

void binarySeeds()
{
    const BinaryConverter &converter = *ZuvFuzz::repository().binaryConverter();
    for (int type : {250, 251, 360, 252, 4000, 4001, 4002, 6401, 6500, 6501}) {
        // A type whose image cannot be written is reported and passed over, so the other types
        // still get their seeds; a null preset is skipped without a message.
        try {
            const std::unique_ptr<DPreset> preset = ZuvFuzz::repository().createOwnedPreset(type);
            if (!preset)
                continue;
            write("binary_preset", QStringLiteral("type_%1").arg(type), converter.treeToBinary(*preset));
        } catch (const Tebik::Exception &e) {
            std::fprintf(stderr, "no image of type %d: %s\n", type, qPrintable(e.message()));
        }
    }
    CusConValues values;
    CusConValue gain = CusConValue::defaultFor(CusConCtlType::Gain, {});
    CusConGainValue g;
    g.gain = -6.0;
    gain.value = QVariant::fromValue(g);
    values.ctlValues << gain;
    CusConValue mute = CusConValue::defaultFor(CusConCtlType::Mute, {});
    mute.value = QVariant::fromValue(CusConMuteValue(1));
    mute.isBypass = true;
    values.ctlValues << mute;
    write("cuscon_values", "gain_and_mute", converter.cusConValuesToTlv(values));
    CusConValues bypass;
    bypass.isBypass = true;
    write("cuscon_values", "bypass_empty", converter.cusConValuesToTlv(bypass));
}

void cusConDefinitionSeeds()
{
    const BinaryConverter &converter = *ZuvFuzz::repository().binaryConverter();
    CusConDefinition definition(QStringLiteral("Stage"), QColor(0x20, 0x40, 0x60), "seed-id");
    CusConCtlDefinition gain;
    gain.name = "Level";
    gain.type = CusConCtlType::Gain;
    // The connection numbers 1 and 2 are those handed to toDeviceBlock below. Gain is connected
    // under both, the equaliser only under 1.
    gain.connections = {{1, TIAddr{QStringLiteral("device"), QStringLiteral("input"), 1, QStringLiteral("gain")}},
                        {2, TIAddr{QStringLiteral("device"), QStringLiteral("output"), 2, QStringLiteral("gain")}}};
    definition.addControl(std::move(gain));
    CusConCtlDefinition eq;
    eq.name = "Tone";
    eq.type = CusConCtlType::EqParametric;
    auto bands = std::make_shared<CusConEqValue::Bands>();
    bands->push_back({BiquadParam{1000.0, 2, 1.0, -3.0}, true});
    bands->push_back({BiquadParam{4000.0, 4, 0.5, 2.0}, false});
    eq.defaultValueEq = CusConEqValue(bands);
    eq.connections = {{1, TIAddr{QStringLiteral("device"), QStringLiteral("output"), 0, QStringLiteral("eq"), 3}}};
    definition.addControl(std::move(eq));

    // The list record is followed by the name, filled with zeros to 32 bytes; for Stage that is 5
    // letters and 27 zeros.
    const QByteArray entry = definition.toListRecord() + QByteArray("Stage").leftJustified(32, '\0');
    write("cuscon_definition", "two_devices",
          ZuvFuzz::joinRecords({entry, definition.toDeviceBlock(1, converter), definition.toDeviceBlock(2, converter)}));
    write("cuscon_definition", "one_device", ZuvFuzz::joinRecords({entry, definition.toDeviceBlock(1, converter)}));
}

// Custom-controller files: with values of every kind, and a definition alone.
void cusConFileSeeds()
{
    CusConDefinition definition(QStringLiteral("Stage"), QColor(200, 40, 10), QByteArray("abcdefghijklmnopqrstuv"));
    const auto add = [&definition](const char *name, CusConCtlType type, const CusConEqValue &eq) {
        CusConCtlDefinition control;
        control.name = name;
        control.type = type;
        control.defaultValueEq = eq;
        control.connections = {{1, TIAddr{QStringLiteral("device"), QStringLiteral("output"), 0, QStringLiteral("gain")}}};
        definition.addControl(std::move(control));
    };
    auto bands = std::make_shared<CusConEqValue::Bands>();
    bands->push_back({BiquadParam{1000.0, 2, 1.0, -3.0}, true});
    add("Main", CusConCtlType::Gain, {});
    add("Tone", CusConCtlType::EqParametric, CusConEqValue(bands));
    add("Hush", CusConCtlType::Mute, {});
    add("Wait", CusConCtlType::Delay, {});
    add("Meter", CusConCtlType::LevelMeter, {});
    CusConValues values = {};
    // The values are added without a control name, so the list has to follow the order of the
    // controls, with one value for each.
    for (const CusConCtlDefinition &control : definition.controls)
        values.ctlValues.append(CusConValue::defaultFor(control.type, control.defaultValueEq));
    QTemporaryDir dir;
    // The writer takes a path, so the file goes through a temporary directory and is read back. A
    // null pointer leaves the values out and gives the file with the definition alone.
    const auto seed = [&](const char *name, const CusConValues *v) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        Tebil::Cus::writeCusConFile(definition, v, path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        write("cuscon_file", QString::fromLatin1(name), file.readAll());
    };
    seed("with_values", &values);
    seed("definition_only", nullptr);
}

// First byte the control kind, then the text.
void cusValueJsonSeeds()
{
    // The kind byte is the enumerator's own number, so renumbering CusConCtlType changes what
    // existing seeds mean and calls for new ones.
    const auto seed = [](const char *name, CusConCtlType type, const QVariant &value) {
        write("cuscon_value_json", QString::fromLatin1(name),
              QByteArray(1, char(type)) + Tebil::Cus::valueToJson(value, type).toUtf8());
    };
    CusConGainValue gain;
    gain.gain = -6.5;
    gain.isMute = true;
    seed("gain", CusConCtlType::Gain, QVariant::fromValue(gain));
    seed("delay", CusConCtlType::Delay, QVariant(384));
    auto bands = std::make_shared<CusConEqValue::Bands>();
    bands->push_back({BiquadParam{1000.0, 2, 1.0, -3.0}, true});
    bands->push_back({BiquadParam{4000.0, 4, 0.5, 2.0}, false});
    seed("eq_two_bands", CusConCtlType::EqParametric, QVariant::fromValue(CusConEqValue(bands)));
    seed("eq_unset", CusConCtlType::EqParametric, QVariant::fromValue(CusConEqValue()));
}

void presetListSeeds()
{
    QList<PresetInfoList::Entry> entries;
    for (int i = 0; i < 4; ++i) {
        PresetInfoList::Entry e;
        // The fields vary at different rates, so mixed-up fields show: i = 3 gives index (9, true,
        // 3), base (3, false, 0), state 0 and auxWord 3000.
        e.index = PresetInfoList::Index(quint8(i * 3), i % 2 == 1, quint8(i));
        e.baseIdx = PresetInfoList::Index(quint8(i), false, 0);
        e.name = QStringLiteral("Preset %1").arg(i);
        e.state = i % 3;
        e.auxWord = quint32(i * 1000);
        entries << e;
    }
    PresetInfoList list;
    list.appendComponent(entries, 1);
    // The two leading bytes are the kind and the claimed count read by the preset_info_lists
    // target: kind 0 with 4 records. They are passed with a length because the first is zero.
    write("preset_info_lists", "full", QByteArray("\0\4", 2) + list.toRecords());
    write("preset_info_lists", "compact", QByteArray("\1\4", 2) + list.toCompactRecords());
    // Claims 7 records although only 4 follow, so the reader runs out of block before it reaches
    // the count.
    write("preset_info_lists", "compact_no_up", QByteArray("\2\7", 2) + list.toCompactRecords());

    // Power-amp block: a head per preset, then its mode records.
    auto put = [](QByteArray &r, int offset, const QByteArray &text) {
        // Copies without a bounds check or terminator: offset plus text must stay inside r. The
        // records are zero-filled beforehand, which ends each shorter text.
        std::memcpy(r.data() + offset, text.constData(), size_t(text.size()));
    };
    auto head = [&](const QByteArray &group, const QByteArray &ampId, int modes) {
        // Byte 2 tells how many mode records follow this head, so modes must equal the number of
        // mode() results the caller appends: the head of G and B with 2 is followed by stereo and
        // bridge.
        QByteArray h(PowerAmpPresetInfoList::headSize, '\0');
        h[0] = 2;
        h[1] = 1;
        h[2] = char(modes);
        put(h, 4, group);
        put(h, 44, ampId);
        put(h, 60, "name of " + ampId);
        return h;
    };
    auto mode = [&](const QByteArray &name, const QList<QByteArray> &channels) {
        QByteArray m(PowerAmpPresetInfoList::modeSize, '\0');
        // Byte 0 is the number of channels, whose names sit in 4-byte slots from offset 20. FULL,
        // the fourth, fills bytes 32 to 35 entirely and leaves no zero behind it in its slot.
        m[0] = char(channels.size());
        put(m, 4, name);
        for (int i = 0; i < channels.size(); ++i)
            put(m, 20 + 4 * i, channels.at(i));
        return m;
    };
    // Group G has the presets A and B, group H an A of its own, so an amp id alone does not
    // identify a preset. The second byte is the count, which the target does not use for power-amp
    // blocks.
    write("preset_info_lists", "power_amp",
          QByteArray("\3\0", 2) + head("G", "A", 0) + head("G", "B", 2) + mode("stereo", {"L", "R"})
              + mode("bridge", {"L", "R", "Sub", "FULL"}) + head("H", "A", 0));

    // Crossover block: 152-byte records, each followed by its channel words.
    auto record = [&](quint8 position, const QByteArray &line, const QByteArray &preset, const QByteArray &channels) {
        // Byte 2 counts the 4-byte channel words behind the record: the 8 bytes given to zz.line
        // make 2, an empty array makes 0. A length that is no multiple of 4 would be rounded down
        // and leave stray bytes before the next record.
        QByteArray r(XoverPresetInfoList::recordSize, '\0');
        r[1] = char(position);
        r[2] = char(channels.size() / 4);
        r[3] = 2;
        put(r, 8, line);
        put(r, 24, line + " name");
        put(r, 48, "top");
        put(r, 64, "top name");
        put(r, 88, preset);
        put(r, 104, preset + " shown");
        put(r, 128, "}00000000000000");
        return r + channels;
    };
    write("preset_info_lists", "xover",
          QByteArray("\4\0", 2) + record(9, "zz.line", "p1", QByteArray::fromHex("0b01000005ffffff"))
              + record(10, "solo", "p2", QByteArray()));

    // The same blocks as answers of the reading requests (request, answer mode, one record per command).
    auto answers = [](quint8 request, quint8 mode, const QList<QByteArray> &parts) {
        // The request byte runs from 0 for preset lists to 4 for power-amp lists here, and
        // deviceAnswerSeeds goes on with 5 to 7. Each element of parts stands for the answer to
        // one command, so two components need two.
        return QByteArray(1, char(request)) + QByteArray(1, char(mode)) + ZuvFuzz::joinRecords(parts);
    };
    FallbackMappingEntry fallback;
    fallback.primary = PresetInfoList::Index(3, false, 1);
    fallback.deviceSpec = {0x15, 0x16};
    fallback.fallback = PresetInfoList::Index(9, false, 0);
    write("device_answers", "preset_list_fallbacks",
          answers(0, 0, {QByteArray::fromHex("6800010004010100") + encodeFallbackMappings({fallback})
                             + list.toCompactRecords()}));
    const QByteArray fullList = QByteArray::fromHex("5000020008020000") + QByteArray(4, '\0') + list.toRecords();
    write("device_answers", "preset_list_two_components", answers(0, 4, {fullList, fullList}));
    write("device_answers", "preset_list_older", answers(0, 2, {list.toCompactRecords()}));
    write("device_answers", "active_preset", answers(1, 1, {QByteArray::fromHex("000e07020304")}));
    write("device_answers", "active_preset_older", answers(1, 3, {QByteArray::fromHex("0901")}));
    PresetMappingSlot slot;
    slot.index = PresetInfoList::Index(4, false, 2);
    slot.assignmentWord = 0x12345678;
    write("device_answers", "preset_mapping",
          answers(2, 4, {QByteArray(4, '\0') + slot.toRecord() + slot.toRecord()}));
    // The brand map precedes the records and names zz, the first part of zz.line.
    write("device_answers", "xover_with_brands",
          answers(3, 0, {QByteArray::fromHex("60000000")
                             + encodeBrandMap({{QStringLiteral("zz"), QStringLiteral("Zed Zed")}})
                             + record(9, "zz.line", "p1", QByteArray::fromHex("0b01000005ffffff"))}));
    write("device_answers", "power_amp",
          answers(4, 0, {QByteArray(4, '\0') + head("G", "B", 1) + mode("stereo", {"L", "R"})}));
}

void deviceAnswerSeeds()
{
    // A stored preset as its component sends it, and device data blocks with a description behind them.
    const std::unique_ptr<DPreset> preset = ZuvFuzz::repository().createOwnedPreset(6500);
    write("device_answers", "preset_image",
          QByteArray("\5\0", 2) + ZuvFuzz::joinRecords({ZuvFuzz::repository().binaryConverter()->treeToBinary(*preset)}));
    QByteArray block(68, '\0');
    block[0] = char(0xB1);
    std::memcpy(block.data() + 33, "Amp", 3);
    // The newer answer is 2 + 68 + 4 = 74 bytes long, while the older one is the bare 68-byte
    // block with neither the two leading bytes nor a description.
    const QByteArray answer = QByteArray(2, '\0') + block + QByteArray::fromHex("0104020a");
    write("device_answers", "device_data", QByteArray("\6\4", 2) + ZuvFuzz::joinRecords({answer, answer}));
    write("device_answers", "device_data_older", QByteArray("\6\2", 2) + ZuvFuzz::joinRecords({block}));
    // Version records of two components, in the answers' payloads.
    const QByteArray versions = QByteArray::fromHex("0000aabbccdd0403020100000300");
    write("device_answers", "firmware_versions", QByteArray("\7\5", 2) + ZuvFuzz::joinRecords({versions, versions}));
}

void firmwareFileSeeds()
{
    write("firmware_file", "tagged_update", QByteArray(")JHW)FWU") + QByteArray(300, '\x42'));
    write("firmware_file", "tagged_enciphered", QByteArray(")YUX)FWE") + QByteArray(64, '\x17'));
    QByteArray raw(200, '\x11');
    // Replaces 4 bytes by 4, so the image stays 200 bytes long and the word at offset 32 is also
    // present in the 130-byte cut.
    raw.replace(32, 4, QByteArray::fromHex("EFBEADDE"));
    write("firmware_file", "raw_image", raw);
    write("firmware_file", "raw_image_short", raw.left(130));
}

// A message to a simulated amplifier as its fuzz target reads it: type, REQ,
// header payload (without the block size), then the block data.
QList<QByteArray> amp2Message(const DeviceCommand &cmd)
{
    // The cast is unchecked: only commands whose header is a BasicHeader, as used throughout
    // amp2MessageSeeds, may be passed.
    const auto header = cmd.header.staticCast<BasicHeader>();
    QByteArray head;
    head.append(char(header->type()));
    head.append(char(header->isRequest() ? 1 : 0));
    // A message that starts a block transfer has the block size in its first four payload bytes.
    // They are dropped, as the length of the second record already tells the size.
    head.append(header->testFlag(BasicHeader::BLS) ? header->payload().mid(4) : header->payload());
    // Each command adds two records, the second empty when there is no block data, so the records
    // stay in pairs: 4 commands give 8.
    return {head, cmd.blockData};
}

void amp2MessageSeeds()
{
    const V2DeviceCommandFactory factory(ConnectionInfo(), 1, 1);
    const BinaryConverter &converter = *ZuvFuzz::repository().binaryConverter();
    const DeviceSpecMini typeId(4, DeviceTypeId(176), {1});
    const std::unique_ptr<DPreset> preset = Tebil::createDefaultPresetForType(&ZuvFuzz::repository(), typeId);
    const auto join = [](const QList<DeviceCommand> &commands) {
        QList<QByteArray> parts;
        for (const DeviceCommand &c : commands)
            parts += amp2Message(c);
        return ZuvFuzz::joinRecords(parts);
    };
    // The other simulated devices speak the same messages.
    const auto write = [](const char *, const QString &name, const QByteArray &bytes) {
        ::write("amp2_messages", name, bytes);
        ::write("mock_messages", name, bytes);
    };

    DeviceData::Block data{};
    data[0] = 176;
    QByteArray password(14, '\0');
    password[0] = 10;
    // The record's own full length, its two leading bytes included.
    password[1] = 14;
    password[2] = 5;
    const QByteArray model = ModelIdentEntry::forUpload(QStringLiteral("Seed"), 2).toByteArray();
    // From here on write is the lambda above, which ignores its first argument and stores each
    // seed in both corpora; it needs ::write to reach the outer function.
    write("amp2_messages", "device_data",
          join({factory.retrieveDeviceData().first(), factory.submitDeviceData(data, QByteArray(), false, 255).first(),
                factory.submitDeviceData(data, model + password, true, 255).first(), factory.connectionPulse(3000, 5, false)}));

    const TIAddr gain{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};
    const LiveCmdGroup edit({LiveCmdGroup::liveCmdWithValue(gain, -40, false)});
    // Order matters: the preset is submitted to slot (3, true, 0) before the recall names the same
    // slot, and erase comes last so that the earlier messages meet stored data. Of requests that
    // yield a list of commands, only the first is taken.
    write("amp2_messages", "presets",
          join({factory.submitPreset(PresetInfoList::Index(3, true, 0), converter.treeToBinary(*preset), 0, 0),
                factory.retrieveList(0x48).first(), factory.recallPreset(PresetInfoList::Index(3, true, 0), 8),
                edit.toCommands(&factory).first(), factory.retrieveActivePreset(),
                factory.uploadListData(255, encodeBrandMap({{QStringLiteral("k"), QStringLiteral("Brand")}}),
                                       {4, 3, 0, 0}, false)
                    .first(),
                factory.retrieveList(0x44).first(), factory.erase(2).first()}));

    CusConDefinition definition(QStringLiteral("Stage"), QColor(0x20, 0x40, 0x60), "seed");
    CusConCtlDefinition level;
    level.name = "Level";
    level.type = CusConCtlType::Gain;
    // Both controls are connected under 0xFFFF0000, the number given to toDeviceBlock below; the
    // two must stay equal for the block to describe these controls.
    level.connections = {{0xFFFF0000u, TIAddr{QStringLiteral("device"), QStringLiteral("input"), 0}}};
    definition.addControl(std::move(level));
    CusConCtlDefinition mute;
    mute.name = "Quiet";
    mute.type = CusConCtlType::Mute;
    mute.connections = {{0xFFFF0000u, TIAddr{QStringLiteral("device"), QStringLiteral("input"), 1}}};
    definition.addControl(std::move(mute));
    AbstractDeviceCommandFactory::CusConRecord record{};
    const QByteArray listRecord = definition.toListRecord();
    // std::copy does not check the target: the list record must not be longer than the fixed-size
    // array. A shorter one leaves zeros, as record is value-initialised.
    std::copy(listRecord.begin(), listRecord.end(), record.begin());
    CusConValues values = definition.makeEmptyValues();
    // Positions 0 and 1 follow the order of the addControl calls: Level, then Quiet.
    values.ctlValues[0].value = QVariant::fromValue(CusConGainValue{false, 3.0});
    values.ctlValues[1].value = QVariant::fromValue(CusConMuteValue::NoState);
    QByteArray live(27, '\0');
    // Overwrites four bytes with four, so the head stays 27 bytes long and the gain value starts
    // at offset 27. The id is that of the definition above; retrieve and erase use it too.
    live.replace(2, 4, "seed");
    live = live.left(27);
    CusConValue gainValue = values.ctlValues[0];
    const QByteArray liveGain = live + converter.cusConValueToBytes(gainValue);
    BasicHeader liveHeader;
    liveHeader.setType(V2DeviceCommandFactory::MsgCusConLiveCommand);
    liveHeader.appendPayload(liveGain);
    // Definition, values and live change come before the requests that read them back, and the
    // erase closes the sequence, so each step finds what the earlier ones stored.
    write("amp2_messages", "cuscons",
          join({factory.submitCusConDefinition(0, record, definition.toDeviceBlock(0xFFFF0000u, converter)),
                factory.retrieveCusConList().first(), factory.submitCusConValues(record, converter.cusConValuesToTlv(values)),
                DeviceCommand(ConnectionInfo(), AbstractHeaderPtr(new BasicHeader(liveHeader))),
                factory.retrieveCusConValues(QStringLiteral("seed")),
                factory.retrieveCusConDefinition(QStringLiteral("seed")), factory.eraseCusCon(QStringLiteral("seed"))}));
}

void deviceHostSeeds()
{
    const V2DeviceCommandFactory factory(ConnectionInfo(), 1, 1);
    // A block packet of the application's side on the command's head.
    const auto blockPacket = [](const DeviceCommand &cmd, quint16 n, quint16 count, const QByteArray &bytes) {
        // Copying the command's head keeps its type, sequence number and unique id, which tie the
        // packet to that command. BLS marks only the start of a transfer and has to be cleared
        // before the packet becomes block data.
        BasicHeader packet(cmd.header->bytes().left(BasicHeader::HeadSize));
        packet.setFlag(BasicHeader::BLS, false);
        packet.makeBlockData(n, count, bytes);
        return packet.bytes();
    };

    // Discovery, then a read whose answer is fetched block by block.
    const DeviceCommand read = factory.retrieveDeviceData().first();
    // A read sends empty packets that merely ask: first for block 0 with 0xFFFF as the count, then
    // for block 1 with a count of 1.
    write("device_host", "discover_and_read",
          ZuvFuzz::joinRecords({IpDataExchanger::discoveryMessage(1, 1), read.header->bytes(),
                                blockPacket(read, 0, 0xFFFF, QByteArray()), blockPacket(read, 1, 1, QByteArray())}));

    // A write of three blocks into the live slot, then a parameter change.
    const QByteArray image = pattern(1100);
    const DeviceCommand submit = factory.submitPreset(PresetInfoList::Index(255, false, 0), image, 0, 0);
    QList<QByteArray> send{submit.header->bytes()};
    // 1100 bytes make blocks of 512, 512 and 76; the count 3 is written out and must follow the
    // image size.
    for (quint16 n = 0; n < 3; ++n)
        send << blockPacket(submit, n, 3, image.mid(512 * n, 512));
    const TIAddr gain{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};
    send << LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(gain, -40, false)}).toCommands(&factory).first().header->bytes();
    write("device_host", "write_three_blocks", ZuvFuzz::joinRecords(send));
}

void presetFileSeeds()
{
    for (int type : {360, 252, 4000, 6401, 6501}) {
        const std::unique_ptr<DPreset> preset = ZuvFuzz::repository().createOwnedPreset(type);
        if (!preset)
            continue;
        const QByteArray xml = presetToXml(*preset);
        write("preset_xml", QStringLiteral("type_%1.xml").arg(type), xml);
        // Only type 360 is also stored inside the cipher envelope, with the same XML in it.
        if (type == 360)
            write("preset_xml", QStringLiteral("type_%1.enciphered").arg(type), PresetCipher::encrypt(xml));
    }
    for (const char *name : {"xw.zux", "tkro.zux", "dsp_amp_amp.zux", "virtual_matrix.zux"})
        write("preset_description", QString::fromLatin1(name),
              fileBytes(QStringLiteral(":/zux/") + QString::fromLatin1(name)));
    const QByteArray modelConfig = fileBytes(QStringLiteral(":/zux/model_config.json"));
    write("hardware_config", "model_config.json", modelConfig);
    write("json_typed", "model_config.json", modelConfig);
    write("json_typed", "typed_members.json",
          "{\"name\":\"zz.line.top\",\"on\":true,\"n\":3,\"x\":2.5,\"vid\":4,\"dti\":160,\"mid\":65535,"
          "\"v\":[1,2,3],\"names\":[\"a\",\"b\"],\"o\":{\"inner\":[{\"k\":1},[0.5,1.5]]}}");
}

void descriptionBlobSeeds()
{
    const QByteArray amp2 = Tebil::amp2InitialDescriptionBlob(0x0B12);
    write("description_blob", "amp2", amp2);
    QByteArray inputs(66, '\0');
    inputs[0] = 8;
    // As with the pilot tone below, byte 1 is the record's full length, head included, and must
    // match the array size.
    inputs[1] = 66;
    QByteArray pilotTone(18, '\0');
    pilotTone[0] = 13;
    pilotTone[1] = 18;
    write("description_blob", "with_inputs_and_pilot_tone",
          QByteArray("\x01\x04\x02\x00\x03\x06\x23\x01\x01\x00", 10) + inputs + pilotTone + amp2);
    // Cuts the blob at byte 50 and inserts 4 bytes whose second, the length, is 0. A reader
    // stepping on by the length would not move, so it has to stop there by itself.
    write("description_blob", "zero_length_end", amp2.left(50) + QByteArray("\x09\x00\x05\x42", 4) + amp2.mid(50));
}

void spkSeeds()
{
    for (int channels : {1, 2}) {
        const SamplingMetaData sampling(48000.0, 65);
        auto out = std::make_shared<std::stringstream>();
        SpkWriter writer(out, sampling, channels);
        for (int c = 0; c < channels; ++c) {
            // writeData is called once per channel, in channel order, with as many values as the
            // sampling announces, 65. Value 2 of channel 1 is (2 * 0.5 - 1, 1 / 3).
            std::vector<std::complex<float>> values;
            for (int i = 0; i < 65; ++i)
                values.emplace_back(float(i) * 0.5f - float(c), 1.0f / float(i + 1));
            writer.writeData(values);
        }
        const std::string bytes = out->str();
        write("spk_measurement", QStringLiteral("channels_%1.spk").arg(channels),
              QByteArray(bytes.data(), int(bytes.size())));
    }
}

//! Foreign measurement files behind the fuzz target's reader byte (0 MLSSA, 1 CLIO MLS, 2 CLIO Pocket).
void measurementFileSeeds()
{
    namespace MF = MeasurementFiles;
    const auto seed = [](const QString &name, char kind, const QByteArray &file) {
        write("measurement_files", name, QByteArray(1, kind) + file);
    };
    std::vector<std::complex<float>> bins;
    for (int i = 0; i < 17; ++i)
        bins.emplace_back(float(1000 - 50 * i), float(-20 * i));
    seed(QStringLiteral("mlssa_17.frq"), 0, MF::frq(1.5f, 17, bins));
    // Cut after 60 bytes, so the 17 bins cannot all be there.
    seed(QStringLiteral("mlssa_cut.frq"), 0, MF::frq(1.5f, 17, bins).left(60));
    const auto re = [](int i) { return 1.0f / float(i + 1); };
    const auto im = [](int i) { return float(i % 7) - 3.0f; };
    seed(QStringLiteral("clio_626.mls"), 1, MF::mls(626, 32, 48000, re, im));
    seed(QStringLiteral("clio_627.mls"), 1, MF::mls(627, 64, 96000, re, im));
    std::vector<float> samples(64);
    // Sample 9 is tripled, sin(2.7) * 3 = 1.28, which makes it the one clear peak; no other sample
    // can exceed 1 in size.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::sin(0.3 * double(i))) * (i == 9 ? 3.0f : 1.0f);
    seed(QStringLiteral("pocket_plain.crp"), 2, MF::crp(64, 48000, 0, 2, 60, samples));
    seed(QStringLiteral("pocket_halfhann.crp"), 2, MF::crp(64, 48000, 1, 0, 20, samples));
}

//! Text tables behind the option byte (separator, decimal mark, layout, footer) and the header-line byte.
void textTableSeeds()
{
    // Gives one header line, the rows, then a two-line footer. The first column runs from 0 to 24
    // whatever the row count, in steps of 1.5 for 17 rows and 0.75 for 33; rows must be at least
    // 2, or the division by rows - 1 is by zero.
    const auto table = [](const char *separator, bool comma, int rows) {
        QByteArray out = "Frequency Level Phase\n";
        for (int i = 0; i < rows; ++i) {
            QByteArray row = QByteArray::number(24.0 * i / (rows - 1)) + separator + QByteArray::number(0.25 * i)
                             + separator + QByteArray::number(-3 * i) + "\n";
            // Replaces every point of the finished row, so 0.75;0.25;-3 becomes 0,75;0,25;-3. With
            // a comma as separator the columns could no longer be told from the decimal marks.
            out += comma ? row.replace('.', ',') : row;
        }
        return out + "END\nchecksum 5\n";
    };
    // The options are bit fields: the low two bits hold the separator (0 comma, 1 semicolon, 2
    // white space), 4 the decimal comma, the layout starts at bit 3 and 32 is the footer. The
    // semicolon seed's byte is 1 + 4 + 32 + 8 = 45.
    const auto seed = [](const QString &name, quint8 options, quint8 header, const QByteArray &file) {
        write("text_curve_table", name, QByteArray(1, char(options)) + char(header) + file);
    };
    seed(QStringLiteral("comma.txt"), 0 | 32, 1, table(",", false, 17));
    seed(QStringLiteral("semicolon_decimal_comma.csv"), 1 | 4 | 32 | (1 << 3), 1, table(";", true, 33));
    seed(QStringLiteral("white_space_db.txt"), 2 | 32 | (2 << 3), 1, table(" \t", false, 17));
    // The footer bit is left out although the table still ends in its two footer lines.
    seed(QStringLiteral("footer_kept.txt"), 0, 1, table(",", false, 17));
}

//! DAT files behind the four description bytes of the fuzz target: symmetry, V step, H step, band count.
void datSeeds()
{
    struct Shape
    {
        const char *name;
        quint8 symmetry;
        quint8 v;
        quint8 h;
        quint8 bands;
        // Has to agree with symmetry and v: 180 / 30 + 1 = 7 for the half, 90 / 45 + 1 = 3 for the
        // quarter, and 360 / 90 = 4 for the full circle, where a slice at 360 degrees would repeat
        // the first.
        int storedSlices;
    };
    for (const Shape &s : {Shape{"right_half", 0, 30, 45, 6, 7}, Shape{"full_closing", 1, 90, 30, 4, 4},
                           Shape{"quarter", 2, 45, 60, 5, 3}}) {
        QByteArray bytes;
        bytes.append(char(s.symmetry)).append(char(s.v)).append(char(s.h)).append(char(s.bands));
        // Two value sets, each with 180 / h + 1 horizontal angles per slice: right_half gives 2 *
        // 7 * 5 * 6 = 420 floats. The integer division needs an h that divides 180.
        const int values = 2 * s.storedSlices * (180 / s.h + 1) * s.bands;
        for (int n = 0; n < values; ++n) {
            // The two halves use separate ranges, so an offset mistake between them shows: for 420
            // values the first 210 run from 1.00 to 3.09, the rest stay between -0.5 and 0.48.
            const float value = n < values / 2 ? 1.0f + 0.01f * float(n) : -0.5f + 0.02f * float(n % 50);
            quint32 bits = 0;
            std::memcpy(&bits, &value, 4);
            char le[4];
            qToLittleEndian(bits, le);
            bytes.append(le, 4);
        }
        write("dat_measurement", QStringLiteral("%1.dat").arg(QLatin1String(s.name)), bytes);
    }
}

// Despite its name it returns one entry, zz to Zuv. The map is fixed, so the project seeds do not
// depend on an installed brand list.
class NoBrands : public Tebil::BrandMapSource
{
public:
    QMap<QString, QString> brandMap() const override { return {{QStringLiteral("zz"), QStringLiteral("Zuv")}}; }
};

void databaseSeeds()
{
    const Tebik::DeviceConfigRepo *repo = &ZuvFuzz::repository();
    // Declared before the databases so that they are destroyed first, while their folder still
    // exists; brands likewise outlives the project that is given its address.
    QTemporaryDir dir;
    NoBrands brands;
    {
        auto project = Tebil::DbManager::createWorkingProject(repo, &brands, dir.filePath(QStringLiteral("project")));
        const QByteArray xml = presetToXml(*ZuvFuzz::repository().createOwnedPreset(360));
        // Declared after project and so destroyed before it; a query must not outlive its
        // connection.
        QSqlQuery q(project->connection());
        q.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES (?, ?, ?)"));
        q.addBindValue(QStringLiteral("Hall"));
        q.addBindValue(QString::fromUtf8(xml));
        q.addBindValue(10);
        q.exec();
        // The row was inserted by plain SQL, past the models, which have to read the table again
        // before export and save.
        project->reloadModels();
        const QString ddd = dir.filePath(QStringLiteral("export.ddd"));
        // exportDdd and exportPadd report success with 0, save with true. A failure here just
        // leaves the seed out, unlike a failing write, which ends the program.
        if (project->exportDdd(ddd, false, true, false) == 0)
            write("project_db", "definition_data.ddd", fileBytes(ddd));
        const QString saved = dir.filePath(QStringLiteral("saved.zpr"));
        if (project->save(saved)) {
            write("project_db", "project.zpr", fileBytes(saved));
            write("padd_library", "project.zpr", fileBytes(saved));
        }
    }
    {
        auto library = Tebil::PaddDbManager::createTemporary(repo);
        library->paddSettings()->setValue(QStringLiteral("lib_id"), QStringLiteral("lib"));
        library->paddSettings()->setValue(QStringLiteral("vendor_id"), 4);
        library->paddPresetModel()->addPreset(QStringLiteral("First"),
                                               *ZuvFuzz::repository().createOwnedPreset(360), QByteArray(), "png");
        const QString padd = dir.filePath(QStringLiteral("library.padd"));
        if (library->exportPadd(padd) == 0) {
            write("project_db", "library.padd", fileBytes(padd));
            write("padd_library", "library.padd", fileBytes(padd));
        }
    }
}

void archiveSeeds()
{
    QTemporaryDir dir;
    const QString minimal = dir.filePath(QStringLiteral("minimal.tvsd"));
    ArchiveFixture::writeArchive(minimal, ArchiveFixture::minimalDescriptor());
    write("definition_archive", "minimal.tvsd", fileBytes(minimal));
    const QString withData = dir.filePath(QStringLiteral("with_data.tvsd"));
    ArchiveFixture::writeArchive(withData, ArchiveFixture::minimalDescriptor(QStringLiteral("zz")),
                                 {{QStringLiteral("data/"), QByteArray()},
                                  {QStringLiteral("data/readme.txt"), QByteArray("measurements follow")}});
    write("definition_archive", "with_data.tvsd", fileBytes(withData));

    // Every section with content: filters of each strategy (a measured one
    // over a two-channel SPK entry), DSP stacks, limiters, filter sets and a
    // frame with its outline drawing.
    auto spk = std::make_shared<std::stringstream>();
    {
        SpkWriter writer(spk, SamplingMetaData(48000.0, 17), 2);
        // Both channels are constant and differ in the real part, 1 for channel 0 and 2 for
        // channel 1, so a filter that picks the wrong channel is seen. The measured filter below
        // asks for channel 1.
        for (int c = 0; c < 2; ++c)
            writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(1.0f + float(c), 0.5f)));
    }
    const std::string spkBytes = spk->str();
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor();
    // The filter ids defined here are used further down: x by the filter set, s and x by the
    // component. A syntax error in one of these literals would not be reported: fromJson gives a
    // null document, and the section silently becomes an empty array.
    descriptor[QStringLiteral("filters")] = QJsonDocument::fromJson(R"([
        {"filter_id":"m","strategy":"measured","spk":{"file":"f/a.spk","channel":1}},
        {"filter_id":"s","strategy":"serial","filters":[
            {"strategy":"gain_delay","gain_db":-3,"delay_ms":1,"phase_invert":true},
            {"strategy":"eq","type":4,"freq":1000,"gain":2,"q":1.4}]},
        {"filter_id":"x","class":"dsp","strategy":"serial","filters":[
            {"strategy":"iir","type":1,"freq":80,"char":"linkwitz-riley","order":4},
            {"strategy":"gain_delay","gain_db":1,"delay_ms":0.5}]}])").array();
    descriptor[QStringLiteral("limiters")] = QJsonDocument::fromJson(R"([
        {"limiter_id":"l","amp_max_power":800,"speaker_impedance":8,
         "bands":[{"power_threshold":100,"eqs":[{"type":1,"freq":100,"gain":0,"q":0.7}]},
                  {"power_threshold":50,"eq_type":8,"eq_gain":-2,"eq_q":0.7,"eq_freq":5000}],
         "rms_bands":[{"power_threshold":20,"timeconstant":3,"release_rate":1,"eq_active":false}]}])").array();
    descriptor[QStringLiteral("filtersets")] = QJsonDocument::fromJson(R"([
        {"filterset_id":"~.fs","name":"Standard","filtermap":{"lf":"x","hf":"bypass"}}])").array();
    descriptor[QStringLiteral("frames")] = QJsonDocument::fromJson(R"([
        {"component_id":"~.frame","frame_category":0,"name":"Frame","weight":20,"cabinet":"g/frame.geom",
         "next_pivot":[0,0,-0.1],"pin_points":[[0,0.1,0],[0,-0.1,0]],"limit":{"number":{"total":12}}}])").array();
    const QString sections = dir.filePath(QStringLiteral("sections.tvsd"));
    // Entry names must equal the paths in the descriptor, f/a.spk in the measured filter and
    // g/frame.geom in the frame's cabinet.
    ArchiveFixture::writeArchive(
        sections, descriptor,
        {{QStringLiteral("f/a.spk"), QByteArray(spkBytes.data(), int(spkBytes.size()))},
         {QStringLiteral("g/frame.geom"), QByteArray(R"({"format_version":1,"edges":[[[0,0,0],[0.6,0,0]]]})")}});
    write("definition_archive", "sections.tvsd", fileBytes(sections));

    // The preset sections: a crossover preset library description and an
    // extra preset library whose changelog adds, replaces and removes presets.
    QJsonObject presetDescriptor = ArchiveFixture::minimalDescriptor();
    presetDescriptor[QStringLiteral("xov_preset_lib")] = QJsonDocument::fromJson(R"({
        "ddd_signatures":["AAEC"],
        "manufacturers":[{"id":"yx","name":"Own","product_lines":[
            {"id":"top","components":[{"id":"c1","preset_ids":["p1","p2"]}]}]}]})").object();
    presetDescriptor[QStringLiteral("extra_preset_libs")] = QJsonDocument::fromJson(R"([
        {"dsp_type_id":176,"index_file":"lib/index.json","model_ids":[1,2]}])").array();
    const QByteArray first = ArchiveFixture::modulePresetXml(QStringLiteral("First"));
    const QByteArray second = ArchiveFixture::modulePresetXml(QStringLiteral("Second"));
    auto change = [](const char *kind, const char *fnam, const QByteArray &bytes, const char *id) {
        return QJsonObject{{"fnam", fnam}, {"change", kind}, {"checksum", ArchiveFixture::md5Hex(bytes)}, {"id", id}};
    };
    // Version 1 adds a and b; version 3 gives a the content of b.xml and removes b, so one preset
    // remains, a with the text of Second. b.xml must stay in the archive because a now uses it.
    // The version numbers skip 2.
    const QJsonObject index{
        {"changelog",
         QJsonArray{QJsonObject{{"lib_version", 1},
                                {"description", QJsonArray{"First release"}},
                                {"presets", QJsonArray{change("add", "a.xml", first, "a"),
                                                       change("add", "b.xml", second, "b")}}},
                    QJsonObject{{"lib_version", 3},
                                {"presets", QJsonArray{change("replace", "b.xml", second, "a"),
                                                       change("remove", "b.xml", second, "b")}}}}}};
    const QString presets = dir.filePath(QStringLiteral("presetlibs.tvsd"));
    ArchiveFixture::writeArchive(presets, presetDescriptor,
                                 {{QStringLiteral("lib/index.json"), QJsonDocument(index).toJson()},
                                  {QStringLiteral("lib/a.xml"), first},
                                  {QStringLiteral("lib/b.xml"), second}});
    write("definition_archive", "presetlibs.tvsd", fileBytes(presets));

    // A component with piston, measured and repeated elements over a small
    // DAT measurement, with DSP definitions and inputs.
    QJsonObject componentDescriptor = descriptor;
    // The copy keeps the filters, limiters and filter sets the component refers to. The frames go
    // because their drawing, g/frame.geom, is not packed into this archive.
    componentDescriptor.remove(QStringLiteral("frames"));
    componentDescriptor[QStringLiteral("measurements")] = QJsonDocument::fromJson(R"([
        {"measurement_id":"q","symmetry":"quarter","angle_step_v_deg":45,"angle_step_h_deg":90,
         "n_v_angles":3,"n_h_angles":3,"n_freqs":2,"freq_index_start":0,"freqs_per_oct":24,
         "delay_offset":0,"measurement_voltage":2,"dat_file":"d/q.dat"}])").array();
    QJsonObject component = ArchiveFixture::minimalComponent(QStringLiteral("~.box"));
    // filter_settings names two settings, so each element, nested ones included, lists two
    // filters: the first piston uses bypass for flat and s for shaped.
    const QJsonObject radiator = QJsonDocument::fromJson(R"({
        "filter_settings":["flat","shaped"],
        "type":"composite_radiator",
        "elements":[
            {"type":"piston","freq_resp_spk":"f/a.spk","radius":0.1,"filter":["bypass","s"],
             "max_power_aes":400,"impedance":8,"xglc_route":["lf"]},
            {"type":"measured","measurement":"q","filter":["bypass","bypass"],"max_power_aes":100,"impedance":16,
             "direction":[10,0,0],"repeat":{"count":2,"shift":[0,0,-0.1]}},
            {"type":"composite","filter":["bypass","bypass"],"max_power_aes":50,"impedance":8,
             "elements":[{"type":"piston","freq_resp_spk":"f/a.spk","radius":0.02,"filter":["bypass","bypass"],
                          "position":[0,0.1,0]}]}],
        "dsps":[{"model_id":3,"adc_in_dbu":18,"channels":[
            {"filter":"x","limiter":"l","route":0,"dac_out_dbu":12,"amp_gain":30},
            {"filter":"$hf","limiter":"l","route":1,"dac_out_dbu":12,"amp_gain":30,"is_sub_channel":true}]}],
        "inputs":[{"route":[0,1]},{"route":[2,3]}]})").object();
    // Lays the radiator's members over the minimal component; a member present in both takes the
    // radiator's value.
    for (auto it = radiator.begin(); it != radiator.end(); ++it)
        component[it.key()] = it.value();
    componentDescriptor[QStringLiteral("speaker_components")] = QJsonArray{component};
    // Two halves of 3 vertical * 3 horizontal angles * 2 frequencies at 4 bytes each, 144 bytes,
    // matching the numbers in measurement q. The loop sets the first 18 floats to 1, the other 18
    // stay 0.
    QByteArray dat(2 * 3 * 3 * 2 * 4, '\0');
    for (int i = 0; i < 3 * 3 * 2; ++i)
        qToLittleEndian<float>(1.0f, dat.data() + 4 * i);
    const QString components = dir.filePath(QStringLiteral("components.tvsd"));
    ArchiveFixture::writeArchive(components, componentDescriptor,
                                 {{QStringLiteral("f/a.spk"), QByteArray(spkBytes.data(), int(spkBytes.size()))},
                                  {QStringLiteral("d/q.dat"), dat}});
    write("definition_archive", "components.tvsd", fileBytes(components));
}

} // namespace

// The archive bytes of beam blobs (the target compresses and encodes them).
void beamBlobSeeds()
{
    // toString gives compressed data as Base64 text, so the two layers are taken off in reverse
    // order: Base64 first, then the compression.
    const auto seed = [](const char *name, const Tebil::Mom::BeamBlob &blob) {
        write("beam_blob", QString::fromLatin1(name),
              qUncompress(QByteArray::fromBase64(Tebil::Mom::BeamBlob::toString(blob).toLatin1())));
    };
    Tebil::Mom::BeamBlob blob;
    seed("default", blob);
    // Changes the blob already written as default, so that seed has to come first.
    blob.areas[3] = {Tebil::Mom::AreaType::Sound, 1.5};
    blob.areas[8] = {Tebil::Mom::AreaType::Silence, 0.0};
    blob.areas[11] = {Tebil::Mom::AreaType::Ignore, 0.0};
    blob.quality = 3;
    blob.optimizer_params.n_beams = 2;
    blob.optimizer_params.masterplan = 4;
    blob.virtual_areas.mute_floor = true;
    blob.scenario_hash = "q5gSd0vTVu3KQ1mUeHfS0w";
    blob.contrast = 2;
    seed("three_areas", blob);
}

// Automatic-EQ parameter files as the model-curve page saves them.
void autoEqParameterSeeds()
{
    const auto seed = [](const char *name, const Tebik::AutoEqConfig &parameters) {
        // Lives until the end of the call, so the file is still there when fileBytes reads it, and
        // is then deleted with its folder.
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seed.aeq"));
        Zuv::Dad::writeAutoEqParameterFile(parameters, path);
        write("autoeq_parameters", QString::fromLatin1(name), fileBytes(path));
    };
    Tebik::AutoEqConfig parameters;
    parameters.logSmoothBWOctFraction = 10.0;
    seed("new_auto_eq", parameters);
    Tebik::BiquadParam bell;
    bell.frequency = 250.0;
    bell.quality = 1.5;
    bell.gain = -3.5;
    Tebik::BiquadParam shelf;
    shelf.frequency = 8000.0;
    shelf.eqtype = 8;
    shelf.gain = 2.0;
    parameters.lowCutOffFilterChar = 3;
    parameters.lowCutOffOrder = 8;
    parameters.slopeDbOctave = -1.5;
    parameters.biquads = {{bell, true}, {shelf, false}};
    seed("two_bands", parameters);
}

// Exit status 2 means wrong usage, 1 a file that could not be read or written, 0 a run to the end;
// some seeds that cannot be made are only reported or left out.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <tests/fuzz folder>\n", argv[0]);
        return 2;
    }
    // The setup and gRoot must precede the first seeder. The seeders themselves are independent:
    // none reads what another has written.
    ZuvFuzz::initGui();
    gRoot = QDir(QString::fromLocal8Bit(argv[1]));
    datagramSeeds();
    blockTransferSeeds();
    slipSeeds();
    tftpSeeds();
    binarySeeds();
    presetListSeeds();
    deviceAnswerSeeds();
    amp2MessageSeeds();
    deviceHostSeeds();
    firmwareFileSeeds();
    cusConDefinitionSeeds();
    cusValueJsonSeeds();
    cusConFileSeeds();
    presetFileSeeds();
    descriptionBlobSeeds();
    spkSeeds();
    measurementFileSeeds();
    textTableSeeds();
    datSeeds();
    databaseSeeds();
    archiveSeeds();
    beamBlobSeeds();
    autoEqParameterSeeds();
    std::printf("seeds written below %s\n", argv[1]);
    return 0;
}
