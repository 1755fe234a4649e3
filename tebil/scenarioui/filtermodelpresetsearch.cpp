/*
 * Narrows a preset model to the rows that match a search text, leaving out the preset with id 1.
 * The text is looked for in the preset's name first, then, by the category of its device, in the
 * base preset's name or in the system and component names from the speaker library. Callers pass
 * proxy rows for deletion, which are mapped to source rows first, while counting and finding a
 * preset walk the source model.
 */
#include "tebil/scenarioui/filtermodelpresetsearch.h"

#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <algorithm>

namespace Tebil {

namespace {

constexpr int VirtualMatrixPresetId = 1;

// Null as soon as one link of the chain from preset to presets model to manager is missing.
const SpeakerLibrary *speakerLibraryOf(PresetObject *preset)
{
    const PresetsSystemModel *presets = preset->presetsModel();
    const ScenarioDbManager *manager = presets ? presets->manager() : nullptr;
    return manager ? manager->speakerLibrary() : nullptr;
}

} // namespace

FilterModelPresetSearch::FilterModelPresetSearch(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
}

bool FilterModelPresetSearch::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    PresetObject *preset = presetObjectAt(sourceModel()->index(sourceRow, 0, sourceParent));
    // Rows that hold no preset are rejected here, even while the search text is empty.
    return preset && preset->id() != VirtualMatrixPresetId && matchesSearch(preset);
}

bool FilterModelPresetSearch::matchesSearch(PresetObject *preset) const
{
    if (mSearchText.isEmpty())
        return true;
    if (!preset)
        return false;
    const auto found = [this](const QString &text) { return text.contains(mSearchText, Qt::CaseInsensitive); };
    if (found(preset->name()))
        return true;

    // A preset without a device spec can be found by its own name only.
    const std::optional<DeviceIdentity> spec = preset->deviceSpec();
    if (!spec)
        return false;
    switch (spec->category) {
    case DeviceIdentity::Amplifier:
        return found(preset->basePresetName());
    case DeviceIdentity::SpeakerSystem: {
        const SpeakerLibrary *library = speakerLibraryOf(preset);
        const SpeakerSystemDescription system = library ? library->system(spec->systemType)
                                                        : SpeakerSystemDescription();
        // A system without a name is searched under this placeholder, so typing "unknown" finds
        // it.
        const QString systemName = system.name().isEmpty() ? QStringLiteral("-- unknown --") : system.name();
        if (found(systemName))
            return true;
        // One matching component is enough; its type is looked up in the system's description, not
        // in the preset.
        for (const ComponentRef &component : spec->components) {
            if (found(system.componentInfo(component.componentType).name))
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void FilterModelPresetSearch::setSearchText(const QString &text)
{
    mSearchText = text;
    // The filter reads mSearchText, so the text has to be stored before the rows are tested again.
    invalidateFilter();
}

int FilterModelPresetSearch::presetCount() const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return 0;
    int count = 0;
    for (int row = 0; row < source->rowCount(); ++row) {
        PresetObject *preset = presetObjectAt(source->index(row, 0));
        // Leaves out the same rows as the filter does with an empty search text, so the total does
        // not shrink while the user searches.
        count += preset && preset->id() != VirtualMatrixPresetId ? 1 : 0;
    }
    return count;
}

int FilterModelPresetSearch::rowOfPreset(const PresetObject *preset) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source || !preset)
        return -1;
    for (int row = 0; row < source->rowCount(); ++row) {
        const QModelIndex index = source->index(row, 0);
        // A preset that the search hides maps to an invalid index, whose row is -1, so callers
        // cannot tell it from an absent one.
        if (presetObjectAt(index) == preset)
            return mapFromSource(index).row();
    }
    return -1;
}

void FilterModelPresetSearch::deletePresets(const QList<int> &rows)
{
    // Works only over a source model that also implements AbstractUserPresetLibItf; over another
    // one the call does nothing.
    auto *library = dynamic_cast<AbstractUserPresetLibItf *>(sourceModel());
    if (!library)
        return;
    QList<int> sourceRows;
    for (int row : rows) {
        const QModelIndex source = mapToSource(index(row, 0));
        // A row outside the proxy maps to an invalid index and is dropped.
        if (source.isValid())
            sourceRows << source.row();
    }
    // Rows may come in any order: proxy rows 2 and 0 lying on source rows 5 and 1 reach the
    // library as 1, 5.
    std::sort(sourceRows.begin(), sourceRows.end());
    library->deletePresets(sourceRows);
}

QString FilterModelPresetSearch::libraryTitle() const
{
    return tr("Local Preset Library");
}

bool FilterModelPresetSearch::canDeletePresets(const QModelIndexList &selection) const
{
    // Refuses whatever is selected; deletePresets() does not consult this answer, so callers have
    // to ask first.
    Q_UNUSED(selection)
    return false;
}

} // namespace Tebil
