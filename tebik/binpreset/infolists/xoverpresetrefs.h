#pragma once

#include "tebik/binpreset/infolists/xoverpresetentryprovider.h"
#include "tebik/binpreset/infolists/xoverpresetinfolistview.h"
#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/config/xoverpresetid.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QString>

#include <optional>

namespace Tebik {
class TreeItem;
}

/*!
 * A DA channel's reference to its crossover preset ("speaker-preset-ref"),
 * lookups through crossover preset lists, and the texts crossover presets
 * are shown under. Missing items throw ChildNotFoundError.
 */
namespace Tebil {

struct ChannelXoverSummary
{
    QString entryName;
    int entryRow = -1;
    QString brandId;
    QString brandName;
};

struct XoverPresetDuplicate
{
    Tebik::XoverPresetInfoListView::Key first;
    Tebik::XoverPresetInfoListView::Key second;
};

struct XoverPresetDuplicateAge
{
    Tebik::XoverPresetInfoListView::Key first;
    Tebik::XoverPresetInfoListView::Key second;
    std::optional<int> ageComparison;
};

Tebik::XoverPresetId speakerPresetRefKey(const Tebik::TreeItem &ref);
void writeSpeakerPresetRef(Tebik::DPreset &preset, const Tebik::TIAddr &refAddress, const Tebik::XoverPresetId &id);
//! The references of the inputs that feed at least one output, in input order.
QList<Tebik::XoverPresetId> speakerPresetRefs(const Tebik::DPreset &preset);

Tebik::XoverPresetInfoProvider::Info xoverPresetInfoOfChannel(const Tebik::DPreset &preset,
                                                               const Tebik::TIAddr &channel,
                                                               const Tebik::XoverPresetInfoProvider &provider);
Tebik::XoverPresetInfoProvider::Info xoverPresetInfoOfRef(const Tebik::TreeItem &ref,
                                                           const Tebik::XoverPresetInfoProvider &provider);
std::optional<ChannelXoverSummary> channelXoverSummary(const Tebik::DPreset &preset, const Tebik::TIAddr &channel,
                                                        const XoverPresetEntryProvider &model);
//! Copies the channel's reference and routes the outputs its preset needs;
//! false when no output group fits (the reference is copied all the same).
bool copyChannelSpeakerPreset(const Tebik::DPreset &source, const Tebik::TIAddr &sourceChannel,
                              Tebik::DPreset &target, const Tebik::TIAddr &targetChannel,
                              const Tebik::XoverPresetInfoProvider &provider);

//! Entries of the first list that the second list holds as well.
QList<XoverPresetDuplicate> duplicateXoverPresets(const Tebik::XoverPresetInfoListView &first,
                                                  const Tebik::XoverPresetInfoListView &second);
QList<XoverPresetDuplicateAge> duplicateXoverPresetAges(const QList<XoverPresetDuplicate> &duplicates,
                                                        const Tebik::XoverPresetInfoListView &first,
                                                        const Tebik::XoverPresetInfoListView &second);
//! The keys in the first list of every duplicate, in order.
QList<Tebik::XoverPresetInfoListView::Key> duplicateEntryKeys(const QList<XoverPresetDuplicateAge> &duplicates);

QString displayNameWithDetail(const Tebik::XoverPresetInfoProvider::Info &info);
//! Product line, speaker in bold and preset in italics, each escaped, on three lines.
QString xoverPresetInfoHtml(const Tebik::XoverPresetInfoProvider::Info &info);
//! "<low> - <high>" of the item's "nominal-band" children; "?" without item.
QString nominalBandText(const Tebik::TreeItem *item);
//! "500 Hz", "1.5 kHz".
QString frequencyText(int hz);
QString speakerChannelCategoryName(int category);

enum SystemIdKind { ProductLineIdKind = 0, FreeIdKind = 1, SpeakerComponentIdKind = 2, PresetIdKind = 3 };
//! 0 acceptable, 1 incomplete, 2 invalid.
int checkSystemId(const QString &text, int kind, const QString &prefix);
/*!
 * A preset id not among \a taken, made from \a id: its name part followed by
 * "_" and a running number from 2, the name cut so that the part stays a
 * valid name of at most 9 characters, and its version part (".v1") kept.
 */
QString freePresetId(const QString &id, const QStringList &taken);

} // namespace Tebil
