#pragma once

#include "tebil/db/models/presetlistsqlmodel.h"

#include "tebik/preset/tree/presetdescription.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QSet>

namespace Tebil {

//! Microphone distances that the presets assign to measurements, by measurement id.
struct MicDistanceMap
{
    QHash<int, double> distances;
    //! False when two presets assign different distances to one measurement.
    bool consistent = true;
};

/*!
 * The developer-preset services the checks and repairs of the developer
 * preset list need. They belong to the developer preset and device
 * configuration libraries above this one, which install them
 * (registerDeveloperPresetListChecks); without them every preset fits its
 * device, nothing is repaired and tool tips name the preset only.
 */
struct DeveloperPresetListChecks
{
    //! Whether the preset's DSP resource use fits the device; row is its row of the list.
    bool (*fitsDevice)(const Tebik::DPreset &preset, PresetListSqlModel *list, int row) = nullptr;
    //! Repairs the preset in place and returns the issues it repaired.
    QList<Tebik::PresetIssue> (*repair)(Tebik::DPreset &preset, const QList<Tebik::PresetIssue> &issues) = nullptr;
    //! The HTML report of the issues.
    QString (*report)(const QList<Tebik::PresetIssue> &issues, bool duplicateIds) = nullptr;
};

void setDeveloperPresetListChecks(const DeveloperPresetListChecks &checks);
DeveloperPresetListChecks developerPresetListChecks();

/*!
 * The preset list of the developer project database: per row whether the
 * payload parses, whether the preset fits the device's DSP resources and
 * the validation issues of its description, shown as state, icon, colour
 * and tool tip (after the preset's whole name); plus the automatic repair and the measurement distances of
 * the project repair.
 */
class HmxpPresetListSqlModel : public PresetListSqlModel
{
    Q_OBJECT

public:
    using PresetListSqlModel::PresetListSqlModel;
    ~HmxpPresetListSqlModel() override;

    bool checkPreset(Tebik::DPreset *preset, int row) override;
    int presetState(int row) const override;
    bool hasReportableIssues(int row) const override;
    QString presetToolTip(int row) const override;
    void clearPresetChecks() override;

    //! Repairs every preset with issues and stores the repaired ones; the repaired issues by preset id.
    QMultiMap<int, Tebik::PresetIssue> repairPresets();
    //! For every measurement an output refers to, the distance of the first preset referring to it.
    MicDistanceMap micDistancesByMeasurement() const;

    //! Neither code 3 nor a code-1 issue on a crossover FIR, FIR latency or power threshold.
    static bool isReportable(const Tebik::PresetIssue &issue);

private:
    QMap<int, QList<Tebik::PresetIssue>> mIssuesById;
    QSet<int> mOverBudgetIds;
    QSet<int> mUnreadableIds;
};

} // namespace Tebil
