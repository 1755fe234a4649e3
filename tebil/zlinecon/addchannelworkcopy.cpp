/*
 * Holds the add-channel wizard's decisions as free functions that keep no state between calls. One
 * changes the working copy it is given and returns the address of the channel to edit. The others
 * only read their arguments: they judge a dropped file by its name and a library by its vendor and
 * device type, and they gather what is to be told before presets are deleted.
 */
#include "tebil/zlinecon/addchannelworkcopy.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <QFileInfo>
#include <QSet>

namespace ZlineCon {

namespace {

//! The input type the device reads as "Off".
constexpr int wizardInputTypeOff = 16;

} // namespace

Tebik::TIAddr prepareWizardChannel(Tebik::DPreset &work, const std::optional<Tebik::TIAddr> &existing)
{
    // The cleanup comes first because it returns the address at which the existing channel is
    // found afterwards; callers must go on with the returned address, not the one they passed in.
    const Tebik::TIAddr kept = Tebil::removeUnreferencedInputs(work, existing.value_or(Tebik::TIAddr()));
    if (existing)
        return kept;
    const Tebik::TIAddr device{QStringLiteral("device")};
    const QString input = QStringLiteral("input");
    // Counted after the cleanup, so the new channel directly follows those left: with 3 remaining
    // it gets index 3 and the count becomes 4.
    const int index = work.childCount(device, input);
    work.setChildCount(device, input, index + 1);
    const Tebik::TIAddr channel = device.child(input, index);
    const QString eq = QStringLiteral("eq");
    const double frequencies[] = {200.0, 1000.0, 5000.0};
    work.setChildCount(channel, eq, 3);
    for (int band = 0; band < 3; ++band) {
        work.setValue(channel.child(eq, band).child(QStringLiteral("frequency")), frequencies[band]);
        work.setValue(channel.child(eq, band).child(QStringLiteral("active")), true);
    }
    work.setValue(channel.child(QStringLiteral("inputtype")), wizardInputTypeOff);
    return channel;
}

bool isSpeakerLibraryFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("ddd") || suffix == QLatin1String("tvsd");
}

SpeakerLibraryFit speakerLibraryFit(int vendorId, int deviceTypeId)
{
    // The vendor is tested first, so vendor 5 with type 176 is NotSupported, not NotSuitable.
    if (vendorId != 4)
        return SpeakerLibraryFit::NotSupported;
    return deviceTypeId == 176 ? SpeakerLibraryFit::Fits : SpeakerLibraryFit::NotSuitable;
}

XoverDeletionFacts xoverDeletionFacts(const QList<Tebik::XoverPresetInfoList::Info> &infos,
                                      const Tebik::DPreset &live, const Tebil::XoverPresetListModel &model)
{
    QSet<QString> used;
    // Joins the three ids into one set key. The newline keeps them apart, so "a" + "bc" and "ab" +
    // "c" give different keys.
    const auto keyText = [](const Tebik::XoverPresetId &id) {
        return id.productLineId + QLatin1Char('\n') + id.speakerComponentId + QLatin1Char('\n') + id.presetId;
    };
    const int inputs = Tebil::inputCount(live);
    for (int i = 0; i < inputs; ++i) {
        const Tebik::TreeItem *ref =
            live.findItem(Tebik::deviceInputAddr(i).child(QStringLiteral("speaker-preset-ref")));
        if (ref)
            used.insert(keyText(Tebil::speakerPresetRefKey(*ref)));
    }
    XoverDeletionFacts facts;
    for (const Tebik::XoverPresetInfoList::Info &info : infos) {
        facts.inUse = facts.inUse || used.contains(keyText(info.idTexts()));
        const QModelIndex row = model.indexOfPreset(info.idTexts());
        // Anything but a level 2 row with the library flag set counts as not in the library. A
        // preset listed twice in infos is counted twice.
        const bool inLibrary = Tebil::treeLevelOf(row) == 2
                               && row.data(Tebil::XoverPresetListModel::InLibraryRole).toBool();
        if (!inLibrary)
            ++facts.notInLibrary;
    }
    return facts;
}

} // namespace ZlineCon
