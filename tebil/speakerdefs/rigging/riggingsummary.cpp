/*
 * Compares and prints snapshots of placed systems and extracts their mount angles. Equality and
 * text treat unknown parts differently: a part without an id makes two summaries unequal, but
 * still gets its line in the text. The stream operator prints debugText, so logs show the same
 * text as other callers get.
 */
#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include <QCoreApplication>
#include <QLocale>

namespace Tebil {

std::vector<double> RiggingSummary::componentAngles() const
{
    std::vector<double> angles;
    angles.reserve(static_cast<size_t>(components.size()));
    for (const Component &component : components)
        angles.push_back(component.mountAngle);
    return angles;
}

bool operator==(const RiggingSummary &a, const RiggingSummary &b)
{
    // Testing one side for an empty id is enough, because b must then have the same, non-empty id.
    if (a.system.id().isEmpty() || a.system.id() != b.system.id())
        return false;
    // The pinpoint counts even when it is not manual: -1 and 2 differ although both flags are
    // false.
    if (a.manualPinpoint != b.manualPinpoint || a.pinpoint != b.pinpoint)
        return false;
    // Must come before the loop, which indexes both lists with the positions of a.
    if (a.components.size() != b.components.size())
        return false;
    for (int i = 0; i < a.components.size(); ++i) {
        const RiggingSummary::Component &x = a.components.at(i);
        const RiggingSummary::Component &y = b.components.at(i);
        if (!RiggingSummary::Component::hasSamePart(x, y))
            return false;
        // Exact comparison without tolerance: angles of 0.3 and 0.1 + 0.2 count as different.
        if (x.mountAngle != y.mountAngle || x.gain != y.gain || x.filterSetting != y.filterSetting)
            return false;
    }
    return true;
}

QString RiggingSummary::debugText() const
{
    const QString unknown = QStringLiteral("-- unknown --");
    const QLocale locale;
    QString text = QStringLiteral("%1 (%2)\n")
                       .arg(system.name().isEmpty() ? unknown : system.name(),
                            system.manufacturer().isEmpty() ? unknown : system.manufacturer());
    if (manualPinpoint)
        text += QCoreApplication::translate("Tebil::LoudspeakerSystemObject", "pinpoint set to %1\n").arg(pinpoint);
    text += QStringLiteral("---");
    for (const Component &component : components) {
        text += QStringLiteral("\n%1 @ %2\u00B0")
                    .arg(component.partInfo().name, locale.toString(component.mountAngle, 'f', 1));
        // The line ends after the angle for these parts; gain and filter setting are left out.
        if (system.hasOwnDsp() || component.isFrame() || component.description.id().isEmpty())
            continue;
        const QString gain = QStringLiteral("%1 dB").arg(locale.toString(component.gain, 'f', 1));
        const QStringList &settings = component.description.filterSettings();
        // With fewer than two settings there is no choice to report, so only the gain is shown.
        if (settings.size() < 2) {
            text += QStringLiteral(" (%1)").arg(gain);
        } else {
            const int index = component.filterSetting;
            // The stored index may lie outside the list: index 2 with two settings gives the
            // UNKNOWN text instead of an invalid access.
            const QString setting = index >= 0 && index < settings.size() ? settings.at(index)
                                                                          : QStringLiteral("UNKNOWN FILTER SETTING");
            text += QStringLiteral(" (%1, %2)").arg(gain, setting);
        }
    }
    return text;
}

QDebug operator<<(QDebug debug, const RiggingSummary &summary)
{
    // Restores the caller's quoting and spacing on return; noquote keeps the line breaks of the
    // text from being escaped.
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << summary.debugText();
    return debug;
}

} // namespace Tebil
