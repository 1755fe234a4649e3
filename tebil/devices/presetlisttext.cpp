/*
 * Writes a preset list as tab-separated UTF-8 text: a header line, then one numbered line per
 * entry.
 */
#include "tebil/devices/presetlisttext.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QTextStream>

namespace Tebik {

QString hexByteText(int value)
{
    // The width 2 is a minimum: 10 gives 0x0a, 255 gives 0xff and 256 gives 0x100.
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

void writePresetListText(const PresetInfoList &list, QIODevice *out)
{
    QTextStream stream(out);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 streams write in the locale's encoding by default, Qt 6 streams in UTF-8.
    stream.setCodec("UTF-8");
#endif
    stream << "#\tBank\tIndex\tName\n";
    if (list.componentCount() == 0) {
        stream << "ERROR: Exported Preset List invalid!\n";
        return;
    }
    const QList<PresetInfoList::Entry> &entries = list.entries();
    for (int i = 0; i < entries.size(); ++i) {
        const PresetInfoList::Entry &entry = entries.at(i);
        stream << (i + 1) << '\t' << hexByteText(entry.index.bank) << '\t' << hexByteText(entry.index.position)
               << '\t' << list.nameAt(i) << '\n';
    }
    stream.flush();
}

} // namespace Tebik
