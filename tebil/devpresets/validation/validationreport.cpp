#include "tebil/devpresets/validation/validationreport.h"

#include "tebik/preset/util/keeptogether.h"

#include <QCoreApplication>
#include <QStringList>

namespace Tebil {

namespace {

const char *const kContext = "Tebil::PresetValidationReport";

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// User-visible numbers count from 1.
QString numberOf(const Tebik::TIAddr &address, const char *tag)
{
    return QString::number(address.tagIndex(QString::fromLatin1(tag)) + 1);
}

QString ruleViolationText(const Tebik::PresetIssue &issue, const QString &tag)
{
    const Tebik::TIAddr &first = issue.addresses.first();
    if (tag == QLatin1String("speaker-component-id"))
        return tr("Illegal Component ID");
    if (tag == QLatin1String("product-line-id"))
        return tr("Illegal Product Line ID");
    if (tag == QLatin1String("preset-id"))
        return tr("Illegal Preset ID");
    if (tag == QLatin1String("fir-latency"))
        return tr("Inconsistent latency value on Out %1").arg(numberOf(first, "output"));
    if (tag == QLatin1String("crossover-fir"))
        return tr("FIR on Out %1 needs recomputing").arg(numberOf(first, "output"));
    if (tag == QLatin1String("available-inputs") && issue.addresses.size() > 1)
        return tr("Illegal input choice on Out %1").arg(numberOf(issue.addresses.at(1), "output"));
    // The one rule an input's delay or an output's pre- or post-FIR delay can break: without the hardware for
    // single-sample delays it is odd. An output's own delay breaks another (its parts' sum) and keeps the code.
    const bool inputDelay = tag == QLatin1String("delay") && first.size() > 1
                            && first.at(first.size() - 2).tag == QLatin1String("input");
    if (inputDelay)
        return tr("Odd delay on In %1: the device takes even sample counts only").arg(numberOf(first, "input"));
    if (tag == QLatin1String("pre-fir-delay") || tag == QLatin1String("post-fir-delay"))
        return tr("Odd delay on Out %1: the device takes even sample counts only").arg(numberOf(first, "output"));
    if (tag == QLatin1String("max-order")) {
        return tr("Filter order exceeds maximum allowed for user-controllable filters on Out %1, Filter %2")
            .arg(numberOf(first, "output"), numberOf(first, "filter"));
    }
    return presetIssueText(issue);
}

QString outOfRangeText(const Tebik::PresetIssue &issue, const QString &tag)
{
    const Tebik::TIAddr &first = issue.addresses.first();
    // A threshold beyond the output's own maximum power names that maximum as its second address;
    // every band of the output says the same, in one row.
    if (issue.addresses.size() > 1 && !issue.addresses.at(1).isEmpty()
        && issue.addresses.at(1).last().tag == QLatin1String("maxw"))
        return tr("Limiter threshold on Out %1 exceeds the maximum power").arg(numberOf(first, "output"));
    if (tag == QLatin1String("target-delay"))
        return QStringLiteral("\"Target Latency\" (Out %1) is out of range.").arg(numberOf(first, "output"));
    if (tag == QLatin1String("taps"))
        return QStringLiteral("Too many FIR Taps on Out %1").arg(numberOf(first, "output"));
    if (tag == QLatin1String("threshold-vpk"))
        return QStringLiteral("Limiter threshold on Out %1 exceeds value supported by protocol")
            .arg(numberOf(first, "output"));
    return first.toString() + QStringLiteral(" out of recommended range.");
}

QString rowText(const Tebik::PresetIssue &issue)
{
    // An issue without address has no item to describe.
    if (issue.addresses.isEmpty() || issue.addresses.first().isEmpty())
        return presetIssueText(issue);
    const QString tag = issue.addresses.first().last().tag;
    switch (issue.code) {
    case Tebik::PresetIssue::RuleViolation:
        return ruleViolationText(issue, tag);
    case Tebik::PresetIssue::OutOfRange:
        return outOfRangeText(issue, tag);
    default:
        return presetIssueText(issue);
    }
}

QString row(const QString &text)
{
    // The status box is narrow and wraps each sentence: its last word goes to a new line with the one before it.
    return QStringLiteral("<tr><td><img src=\":/hmxdeveloper/warning_16x14.png\"/></td><td>")
        + Tebik::lastWordsKeptTogether(text) + QStringLiteral("</td></tr>");
}

} // namespace

QString presetIssueText(const Tebik::PresetIssue &issue)
{
    QString text = QStringLiteral("Preset Error Code %1").arg(issue.code);
    for (const Tebik::TIAddr &address : issue.addresses)
        text += QStringLiteral(": ") + address.toString();
    return text;
}

QString presetValidationReport(const QList<Tebik::PresetIssue> &issues, bool duplicateIds)
{
    QString html = QStringLiteral("<table>");
    // The status box is narrow: a sentence said once is enough.
    QStringList said;
    for (const Tebik::PresetIssue &issue : issues) {
        const QString text = rowText(issue);
        if (said.contains(text))
            continue;
        said.append(text);
        html += row(text);
    }
    if (duplicateIds)
        html += row(tr("Duplicate IDs"));
    if (html == QLatin1String("<table>"))
        return QStringLiteral("<h3 align=center>") + tr("No range violations") + QStringLiteral("</h3>");
    return html + QStringLiteral("</table>");
}

} // namespace Tebil
