#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Tebik {

/*!
 * The stamp an exported crossover preset carries as its stored name: "}",
 * the content id in base 36 (8 digits), the minutes since 2024-01-01 00:00 UTC
 * in base 36 (6 digits).
 */
struct XoverPresetExportStamp
{
    quint64 id = 0;
    QDateTime time;

    static std::optional<XoverPresetExportStamp> parse(const QString &text);
    static QString toText(quint64 id, const QDateTime &time);
    //! 0 the same content; otherwise by whole minutes: 1 this one later, 2 earlier, 3 the same minute.
    int compareAge(const XoverPresetExportStamp &other) const;

    static QDateTime referenceTime();
};

//! The export stamp of a preset name; absent for a name without one.
std::optional<XoverPresetExportStamp> nameStamp(const QString &name);

} // namespace Tebik
