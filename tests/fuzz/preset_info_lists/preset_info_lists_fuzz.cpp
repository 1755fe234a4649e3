// The preset lists a device reports: the first byte chooses the kind
// (records of the full or the compact layout, the power-amp preset info
// block, the crossover preset info block); for record lists the second byte
// is the record count the device claimed.

#include "fuzzsupport.h"

#include "tebik/binpreset/infolists/poweramppresetinfolist.h"
#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/preset/util/exception.h"

#include <QMap>

using namespace Tebik;

namespace {

// Parses the block, calls the queries for each entry with their results dropped, then checks that
// writing and rereading is stable. noUpFlag reaches only the compact reader; the full branch
// ignores it.
void readRecords(const QByteArray &block, int count, bool compact, bool noUpFlag)
{
    PresetInfoList list;
    if (compact)
        list.appendCompactComponentRecords(block, count, 0, noUpFlag);
    else
        list.appendComponentRecords(block, count, 0);
    // The block may be too short for the claimed count, so fewer entries pass and only a surplus
    // fails.
    ZuvFuzz::check(list.entries().size() <= count, "no more entries than claimed");
    list.isConsistent();
    for (int i = 0; i < list.entries().size(); ++i) {
        list.baseNameAt(i);
        list.slotStateAcrossComponents(i);
        list.indexAt(i).toString();
    }
    // Written records read back to the same records.
    const QByteArray written = compact ? list.toCompactRecords() : list.toRecords();
    // The second read takes its count from the written bytes divided by the record size, not from
    // the claimed count, which may be larger than what was read.
    const int size = compact ? int(sizeof(PresetInfoList::CompactRecord)) : int(sizeof(PresetInfoList::Record));
    PresetInfoList again;
    if (compact)
        again.appendCompactComponentRecords(written, written.size() / size, 0, noUpFlag);
    else
        again.appendComponentRecords(written, written.size() / size, 0);
    // Both sides are writer output. The input block itself is not compared, so a read that drops
    // or normalises something still passes as long as the second pass changes nothing more.
    ZuvFuzz::check((compact ? again.toCompactRecords() : again.toRecords()) == written,
                   "written preset records read back");
}

void readPowerAmp(const QByteArray &block)
{
    // A Tebik::Exception is an accepted refusal of a malformed block; any other exception leaves
    // the function and ends the run as a failure.
    try {
        const PowerAmpPresetInfoList list(block);
        for (int g = 0; g < list.groupCount(); ++g) {
            list.groupName(g);
            for (int r = 0; r < list.presetCount(g); ++r) {
                const PowerAmpPresetInfoList::Key key{g, r};
                list.ampIdAt(key);
                list.infoAt(key);
            }
        }
        list.usedIndexes();
    } catch (const Tebik::Exception &) {
    }
}

void readXover(const QByteArray &block)
{
    static const QMap<QString, QString> brands{{QStringLiteral("zz"), QStringLiteral("Zuv")}};
    try {
        const XoverPresetInfoList list(block, brands);
        list.toString();
        list.occupiedIndices();
        list.totalPresetCount();
        for (const XoverPresetInfoList::ProductLine &line : list.productLines()) {
            list.brandOf(line.id);
            list.productLineNameOf(line.id);
            for (const XoverPresetInfoList::Component &component : line.components) {
                list.componentNameOf(line.id, component.id);
                for (const XoverPresetInfoList::Key &key : list.keysOfComponent(line.id, component.id)) {
                    list.infoAt(key);
                    list.presetIdAt(key);
                }
            }
        }
    } catch (const Tebik::Exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    if (size < 2)
        return 0;
    // A first byte of 7 gives 7 % 5 = 2, compact records with noUpFlag; 4 and 9 both reach the
    // crossover default.
    const int kind = data[0] % 5;
    // Ranges over 0 to 255. Kinds 3 and 4 do not use it, yet their block still starts at the third
    // byte.
    const int count = data[1];
    const QByteArray block = ZuvFuzz::bytes(data + 2, size - 2);
    switch (kind) {
    case 0:
        readRecords(block, count, false, false);
        break;
    case 1:
        readRecords(block, count, true, false);
        break;
    case 2:
        readRecords(block, count, true, true);
        break;
    case 3:
        readPowerAmp(block);
        break;
    default:
        readXover(block);
        break;
    }
    return 0;
}
