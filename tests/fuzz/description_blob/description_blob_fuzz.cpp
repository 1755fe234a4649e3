// A component description blob as a device reports it: every entry read,
// every entry the program replaces in place, and the runtime counters read
// from it. A replacement either keeps the blob's size and touches only its
// entry, or throws and changes nothing.

#include "fuzzsupport.h"

#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/util/exception.h"
#include "tebil/devices/syncmanageramp2.h"

using namespace Tebik;

namespace {

struct Member
{
    void (*replace)(QByteArrayList &, const QByteArray &);
    int tag;
    int size;
};

const Member kFamily[] = {{replaceTag1Entry, 1, 4},  {replaceTag3Entry, 3, 6},   {replaceTag4Entry, 4, 50},
                          {replaceTag5Entry, 5, 66}, {replaceTag8Entry, 8, 66}, {replaceTag13Entry, 13, 18}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QByteArray blob = ZuvFuzz::bytes(data, size);
    for (int tag = 0; tag < 16; ++tag) {
        const int length = descriptionEntryLength(blob, tag);
        ZuvFuzz::check(length >= 0 && length <= blob.size(), "entry length within the blob");
        if (const auto entry = descriptionEntry(blob, tag, 66))
            ZuvFuzz::check(entry->size() == 66, "entry copied into its record");
    }
    // The runtime counters of a second-family amplifier read the same records.
    if (const auto counters = Tebil::runtimeCounters(blob))
        ZuvFuzz::check(blob.contains('\x09'), "counters only from a tag-9 record");
    for (const Member &m : kFamily) {
        QByteArray entry(m.size, '\xA5');
        entry[0] = char(m.tag);
        entry[1] = char(m.size);
        QByteArrayList blobs{blob};
        try {
            m.replace(blobs, entry);
            ZuvFuzz::check(blobs.size() == 1 && blobs.first().size() == blob.size(), "blob keeps its size");
            const QByteArray &now = blobs.first();
            int first = -1;
            int last = -1;
            for (int i = 0; i < now.size(); ++i) {
                if (now.at(i) != blob.at(i)) {
                    if (first < 0)
                        first = i;
                    last = i;
                }
            }
            ZuvFuzz::check(first < 0 || last - first < m.size, "only one entry's bytes changed");
        } catch (const ExtensionReplaceFailed &) {
            ZuvFuzz::check(blobs.first() == blob, "a failed replacement changes nothing");
        }
    }
    return 0;
}
