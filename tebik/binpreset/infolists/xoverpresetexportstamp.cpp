/*
 * Writes and reads the fixed-width text stamp of an exported preset and compares two stamps by
 * age. toText() and parse() share referenceTime() as their zero point, so changing it would shift
 * the time of stamps already written. Time is kept in whole minutes, so seconds are lost on the
 * way through the text.
 */
#include "tebik/binpreset/infolists/xoverpresetexportstamp.h"

#include <algorithm>

namespace Tebik {

namespace {

QString base36(quint64 value, int width)
{
    // Pads but never cuts: an id of more than 8 digits makes the stamp longer than the 15
    // characters parse() accepts.
    return QString::number(value, 36).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QDateTime XoverPresetExportStamp::referenceTime()
{
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<XoverPresetExportStamp> XoverPresetExportStamp::parse(const QString &text)
{
    if (text.size() != 15 || text.at(0) != QLatin1Char('}'))
        return std::nullopt;
    bool idOk = false;
    bool minutesOk = false;
    const quint64 id = text.mid(1, 8).toULongLong(&idOk, 36);
    const qint64 minutes = text.mid(9, 6).toLongLong(&minutesOk, 36);
    // toULongLong accepts a sign and blanks; a stamp holds base-36 digits only.
    for (int i = 1; i < 15; ++i) {
        if (!text.at(i).isLetterOrNumber() || text.at(i).unicode() > 127)
            return std::nullopt;
    }
    if (!idOk || !minutesOk)
        return std::nullopt;
    // For example, "}0000000a00000z" gives id 10 and 35 minutes, that is 00:35 UTC on the
    // reference day.
    return XoverPresetExportStamp{id, referenceTime().addSecs(minutes * 60)};
}

QString XoverPresetExportStamp::toText(quint64 id, const QDateTime &time)
{
    const qint64 minutes = referenceTime().secsTo(time) / 60;
    // A time before the reference is written as 0 minutes.
    return QLatin1Char('}') + base36(id, 8) + base36(quint64(std::max<qint64>(minutes, 0)), 6);
}

int XoverPresetExportStamp::compareAge(const XoverPresetExportStamp &other) const
{
    if (id == other.id)
        return 0;
    const qint64 mine = time.toSecsSinceEpoch() / 60;
    const qint64 theirs = other.time.toSecsSinceEpoch() / 60;
    if (mine > theirs)
        return 1;
    if (mine < theirs)
        return 2;
    return 3;
}

std::optional<XoverPresetExportStamp> nameStamp(const QString &name)
{
    return XoverPresetExportStamp::parse(name);
}

} // namespace Tebik
