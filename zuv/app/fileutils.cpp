#include "zuv/app/fileutils.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QTextStream>

namespace Tebik {

QString hexByteText(int value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

bool writeCurveTableText(const QVector<double> &frequencies, const QList<NamedCurve> &curves, QIODevice *out)
{
    for (const NamedCurve &curve : curves) {
        if (curve.second.size() < frequencies.size())
            return false;
    }
    QTextStream stream(out);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    stream.setCodec("UTF-8");
#endif
    stream.setRealNumberNotation(QTextStream::FixedNotation);
    stream.setRealNumberPrecision(2);
    stream << "f [Hz]";
    for (const NamedCurve &curve : curves)
        stream << '\t' << curve.first;
    stream << '\n';
    for (int i = 0; i < frequencies.size(); ++i) {
        stream << frequencies.at(i);
        for (const NamedCurve &curve : curves)
            stream << '\t' << curve.second.at(i);
        stream << '\n';
    }
    stream.flush();
    return true;
}

void writePresetListText(const PresetInfoList &list, QIODevice *out)
{
    QTextStream stream(out);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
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
