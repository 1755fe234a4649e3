#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Tebik {

//! Children of one EQ band item, in the order bands are copied and compared.
extern const QStringList eqBandChildTags;
//! Children of one filter (high-pass, low-pass, crossover) item.
extern const QStringList filterChildTags;
//! EQ types whose band uses its "gain" child (Bell, shelves).
extern const QList<int> eqTypesWithGain;
//! EQ types whose band uses its "quality" child (second-order types, Bell).
extern const QList<int> eqTypesWithQuality;

//! Tags that may follow the first element of an address streamed live.
extern const QSet<QString> liveSyncTags;
//! The same for devices of user-preset configuration type 4001.
extern const QSet<QString> liveSyncTagsDaGlobal;

// Children copied between a user preset and its base preset.
extern const QStringList userPresetLoadChildren;
extern const QStringList userPresetPeakLimiterChildren;
extern const QStringList userPresetRmsLimiterChildren;

} // namespace Tebik
