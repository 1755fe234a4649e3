/*
 * Keeps the check results of a list of presets and derives from them the state, tooltip and repair
 * of each row. checkPreset() fills three stores keyed by preset id: unreadable ids, over-budget
 * ids and the issues last found. The other methods only look there, so a row that was never
 * checked counts as okay and is not repaired. Device fit, issue report and repair come from an
 * installed set of functions, each tested before use.
 */
#include "tebil/db/models/hmxppresetlistsqlmodel.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace Tebil {

namespace {

// A local static exists from the first call on, whatever the order in which other static objects
// are initialised.
DeveloperPresetListChecks &installedChecks()
{
    static DeveloperPresetListChecks checks;
    return checks;
}

//! The tag of the last element of the issue's first address; empty without one.
QString lastTag(const Tebik::PresetIssue &issue)
{
    if (issue.addresses.isEmpty() || issue.addresses.first().isEmpty())
        return QString();
    return issue.addresses.first().last().tag;
}

// This violation is not reportable, so presetState() shows it as a warning, not an error.
bool isPowerThresholdWarning(const Tebik::PresetIssue &issue)
{
    return issue.code == Tebik::PresetIssue::RuleViolation && lastTag(issue) == QLatin1String("powerthreshold");
}

} // namespace

void setDeveloperPresetListChecks(const DeveloperPresetListChecks &checks)
{
    installedChecks() = checks;
}

DeveloperPresetListChecks developerPresetListChecks()
{
    return installedChecks();
}

HmxpPresetListSqlModel::~HmxpPresetListSqlModel() = default;

bool HmxpPresetListSqlModel::isReportable(const Tebik::PresetIssue &issue)
{
    if (issue.code == Tebik::PresetIssue::OutOfRange)
        return false;
    if (issue.code == Tebik::PresetIssue::RuleViolation) {
        const QString tag = lastTag(issue);
        if (tag == QLatin1String("crossover-fir") || tag == QLatin1String("fir-latency")
            || tag == QLatin1String("powerthreshold"))
            return false;
    }
    return true;
}

// A null preset marks the row as unreadable. Returns true when the row became unreadable or
// readable again, or when its fit changed; a mere change of issues repaints the name but returns
// false.
bool HmxpPresetListSqlModel::checkPreset(Tebik::DPreset *preset, int row)
{
    const int id = idAt(row);
    const QModelIndex nameIndex = index(row, NameColumn);
    if (!preset) {
        if (mUnreadableIds.contains(id))
            return false;
        mUnreadableIds.insert(id);
        Q_EMIT dataChanged(nameIndex, nameIndex, {});
        return true;
    }

    const bool readableAgain = mUnreadableIds.remove(id);
    bool fits = true;
    QList<Tebik::PresetIssue> issues;
    try {
        const DeveloperPresetListChecks checks = installedChecks();
        if (checks.fitsDevice)
            fits = checks.fitsDevice(*preset, this, row);
        // Skipped when the fit check throws. If validate() itself throws, the preset counts as not
        // fitting even though the fit check passed.
        issues = preset->validate();
    } catch (const Tebik::Exception &e) {
        // A preset the checks cannot even read is not usable on the device.
        qCritical() << "Failed checking preset" << nameAt(row) << "at row" << row << ":" << e.message();
        fits = false;
        issues.clear();
    }
    bool budgetChanged;
    if (fits) {
        budgetChanged = mOverBudgetIds.remove(id);
    } else {
        // Must be asked before the insert, after which the id is always present.
        budgetChanged = !mOverBudgetIds.contains(id);
        mOverBudgetIds.insert(id);
    }
    const QList<Tebik::PresetIssue> oldIssues = mIssuesById.value(id);
    mIssuesById.insert(id, issues);

    if (budgetChanged || readableAgain) {
        Q_EMIT dataChanged(nameIndex, nameIndex, {});
        return true;
    }
    // The lists are not compared: a repaint follows if either has entries, so going from one issue
    // to none also updates the row.
    if (!oldIssues.isEmpty() || !issues.isEmpty())
        Q_EMIT dataChanged(nameIndex, nameIndex, {});
    return false;
}

// The worst finding wins: unreadable, then over budget or a reportable issue, then the power
// threshold warning.
int HmxpPresetListSqlModel::presetState(int row) const
{
    const int id = idAt(row);
    if (mUnreadableIds.contains(id))
        return Unreadable;
    if (mOverBudgetIds.contains(id))
        return Error;
    const QList<Tebik::PresetIssue> issues = mIssuesById.value(id);
    if (std::any_of(issues.cbegin(), issues.cend(), &HmxpPresetListSqlModel::isReportable))
        return Error;
    if (std::any_of(issues.cbegin(), issues.cend(), &isPowerThresholdWarning))
        return Warning;
    return Okay;
}

bool HmxpPresetListSqlModel::hasReportableIssues(int row) const
{
    const QList<Tebik::PresetIssue> issues = mIssuesById.value(idAt(row));
    return std::any_of(issues.cbegin(), issues.cend(), &HmxpPresetListSqlModel::isReportable);
}

QString HmxpPresetListSqlModel::presetToolTip(int row) const
{
    // The name first: a list narrower than a long name shows it cut short, and whole here.
    const QString name = nameAt(row);
    const QList<Tebik::PresetIssue> issues = mIssuesById.value(idAt(row));
    const DeveloperPresetListChecks checks = installedChecks();
    if (issues.isEmpty() || !checks.report)
        return name;
    // Only this branch is HTML, so only here is the name escaped.
    return QStringLiteral("<p>%1</p>").arg(name.toHtmlEscaped()) + checks.report(issues, false);
}

// Forgets the over-budget marks only; unreadable ids and issues stay, and no dataChanged is
// emitted.
void HmxpPresetListSqlModel::clearPresetChecks()
{
    mOverBudgetIds.clear();
}

// Works from the issues of the last checkPreset() and does not check again. The result is keyed by
// preset id and lists what was repaired on the copy, even if storing it fails, which is logged.
QMultiMap<int, Tebik::PresetIssue> HmxpPresetListSqlModel::repairPresets()
{
    QMultiMap<int, Tebik::PresetIssue> result;
    const DeveloperPresetListChecks checks = installedChecks();
    if (!checks.repair)
        return result;
    for (int row = 0; row < rowCount(); ++row) {
        const int id = idAt(row);
        const QList<Tebik::PresetIssue> issues = mIssuesById.value(id);
        if (issues.isEmpty())
            continue;
        // The repair works on a copy: the cache takes it only once it is stored.
        const std::unique_ptr<Tebik::DPreset> preset = row < presetCount() ? presetAt(row, false) : nullptr;
        if (!preset)
            continue;
        const QList<Tebik::PresetIssue> repaired = checks.repair(*preset, issues);
        for (const Tebik::PresetIssue &issue : repaired)
            result.insert(id, issue);
        if (!repaired.isEmpty() && !setPreset(row, *preset))
            qCritical() << "Storing the repaired preset" << nameAt(row) << "failed:" << lastError().text();
    }
    return result;
}

MicDistanceMap HmxpPresetListSqlModel::micDistancesByMeasurement() const
{
    // The wildcard matches any element below output, so one preset can name several measurements;
    // all of them get that preset's single distance.
    static const Tebik::TIBAList measurementIds{QStringLiteral("device"), QStringLiteral("output"), Tebik::TIBA::Wildcard{},
                                                QStringLiteral("measurement-id")};
    static const Tebik::TIAddr micDistance{QStringLiteral("device"), QStringLiteral("measurement-mic-distance")};
    MicDistanceMap map;
    for (int row = 0; row < presetCount(); ++row) {
        const Tebik::DPreset *preset = parsedPreset(row);
        if (!preset)
            continue;
        const double d = preset->value(micDistance).toDouble();
        for (const Tebik::TreeItem *item : preset->items(measurementIds)) {
            const int id = item->value().toInt();
            const auto it = map.distances.constFind(id);
            // The first preset that names a measurement decides its distance; later ones are only
            // compared with it.
            if (it == map.distances.constEnd()) {
                map.distances.insert(id, d);
                continue;
            }
            const double a = it.value();
            // Equal within a relative 1e-12: 4.0 and 4.0 give 4 >= 0 and agree, 4.0 and 4.1 do
            // not. Two zeros agree as well. The negated form makes a NaN count as inconsistent.
            if (!(std::min(std::abs(a), std::abs(d)) >= std::abs(a - d) * 1e12))
                map.consistent = false;
        }
    }
    return map;
}

} // namespace Tebil
