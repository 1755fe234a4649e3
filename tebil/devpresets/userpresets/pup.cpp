/*
 * Shapes a user preset after a base preset and carries values between the two. A base preset marks
 * the eqs and filters it releases with is-special, and the user preset holds just those, closed up
 * without gaps, so items are paired by position and their counts must agree. adaptUserPreset
 * creates that agreement, verifyStructure reports the first deviation as text, and the copying
 * functions throw UserPresetError on one. Both copy directions share copyChannelValues and are
 * tried on a clone before the real target is written.
 */
#include "tebil/devpresets/userpresets/pup.h"

#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/mappermath.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>

#include <algorithm>

namespace Tebil::Pup {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");
const QString kEq = QStringLiteral("eq");
const QString kFilter = QStringLiteral("filter");
const QString kIsSpecial = QStringLiteral("is-special");
const QString kLimiterConfigurable = QStringLiteral("limiter-configurable");
const QString kStereoLink = QStringLiteral("stereo-link");
const QString kPowerThreshold = QStringLiteral("powerthreshold");
const QString kThresholdVpk = QStringLiteral("threshold-vpk");

const Tebik::TIAddr &deviceAddr()
{
    static const Tebik::TIAddr address{kDevice};
    return address;
}

int inputCount(const Tebik::DPreset &preset)
{
    return preset.childCount(deviceAddr(), kInput);
}

// Keeps the order of the children, so a position in the result is the item's index in the user
// preset. With is-special flags 0, 1, 1 the base items 1 and 2 become user items 0 and 1.
QList<Tebik::TreeItem *> specialChildren(const Tebik::TreeItem *channel, const QString &tag)
{
    QList<Tebik::TreeItem *> result;
    for (Tebik::TreeItem *item : channel->children(tag)) {
        if (item->childFlag(kIsSpecial, false))
            result.append(item);
    }
    return result;
}

int specialCount(const Tebik::DPreset &base, const Tebik::TIAddr &channel, const QString &tag)
{
    return int(specialChildren(base.item(channel), tag).size());
}

// Returns 1 or 0 because the result serves directly as the child count of the user output's
// limiter and amplifier items.
int limiterConfigurable(const Tebik::DPreset &base, const Tebik::TIAddr &output)
{
    return base.item(output)->childFlag(kLimiterConfigurable, false) ? 1 : 0;
}

// Compares only the channel counts, which the copy needs to find each channel on both sides.
// Differing eq or filter counts are found later, in copyChannelValues.
void checkSameChannels(const Tebik::DPreset &user, const Tebik::DPreset &base, const char *operation)
{
    if (inputCount(user) != inputCount(base) || Tebik::deviceOutputCount(user) != Tebik::deviceOutputCount(base))
        throw UserPresetError(
            QStringLiteral("%1 failed due to preset structure mismatch").arg(QLatin1String(operation)));
}

//! Copies every value the source holds under the patterns to the same address
//! of the target. Addresses the target cannot hold (more stereo links in a
//! base preset than its user preset has inputs for) are left out.
void copySharedValues(const Tebik::DPreset &source, Tebik::DPreset &target)
{
    QList<Tebik::TIAddr> addresses = source.addresses(sharedValuePatterns);
    addresses.erase(std::remove_if(addresses.begin(), addresses.end(),
                                   [&target](const Tebik::TIAddr &a) { return !target.contains(a); }),
                    addresses.end());
    Tebik::copyValuesBetween(source, Tebik::TIAddr(), target, Tebik::TIAddr(), addresses);
}

void copyFields(const Tebik::TreeItem &from, Tebik::TreeItem &to, const QStringList &fields)
{
    for (const QString &field : fields)
        from.copyChildValueTo(to, field);
}

/*!
 * Band peak limiters of current developer presets (and every base preset read
 * from a device) keep their threshold as a peak voltage, not as a power. The
 * user's power converts through the output's impedance, as the device image
 * does. False when the band holds a power threshold, which is copied as it is.
 */
bool copyPeakThresholdAsVoltage(Tebik::TreeItem &userLimiter, Tebik::TreeItem &baseBand,
                                const Tebik::TreeItem &baseOutput, bool toBase)
{
    // Also false when the band has neither threshold; the caller then copies the field list
    // unchanged.
    if (baseBand.hasChild(kPowerThreshold) || !baseBand.hasChild(kThresholdVpk))
        return false;
    const double ohms = baseOutput.childValue(QStringLiteral("impedance")).toDouble();
    if (toBase) {
        // Bounded before the rounding so that the value fits the 16-bit type: 70000 W becomes
        // 65535 instead of wrapping around, and 99.6 W becomes 100.
        const double watts = qBound(0.0, userLimiter.childValue(kPowerThreshold).toDouble(), 65535.0);
        baseBand.setChildValue(kThresholdVpk, Tebik::peakVoltageFromPower(quint16(qRound(watts)), ohms));
    } else {
        const quint16 watts = Tebik::powerFromPeakVoltage(baseBand.childValue(kThresholdVpk).toDouble(), ohms);
        // The converted power may lie outside what the user item accepts, so it is bounded by that
        // item's own description.
        const Tebik::TreeItemDescription *power = userLimiter.child(kPowerThreshold)->description();
        userLimiter.setChildValue(kPowerThreshold, qBound(power->minimum, double(watts), power->maximum));
    }
    return true;
}

//! The values of the released eqs, filters and limiters of every channel,
//! from the user preset to its base (fromUser) or from the base to the user preset.
void copyChannelValues(const Tebik::DPreset &from, Tebik::DPreset &to, bool fromUser)
{
    // The structure is read from user and base whatever the direction. item() hands out writable
    // items even through these const references, so either side can be the target.
    const Tebik::DPreset &user = fromUser ? from : to;
    const Tebik::DPreset &base = fromUser ? to : from;
    const bool toBase = fromUser;
    const QList<Tebik::TIAddr> channels = user.addresses(channelPatterns);
    for (const Tebik::TIAddr &channel : channels) {
        // The callers have compared the channel counts, so a channel of the user preset has its
        // counterpart at the same address in the base.
        Tebik::TreeItem *userChannel = user.item(channel);
        Tebik::TreeItem *baseChannel = base.item(channel);
        for (const QString &tag : {kEq, kFilter}) {
            const QList<Tebik::TreeItem *> special = specialChildren(baseChannel, tag);
            const int userCount = userChannel->childCount(tag);
            // Counted before any item is copied, so a user preset with fewer items
            // than the base releases is reported the same way as one with more.
            if (userCount != special.size())
                throw UserPresetError(
                    QStringLiteral("UP has %1 filters, %2 expected").arg(userCount).arg(special.size()));
            const QStringList &fields = tag == kEq ? eqFields : filterFields;
            for (int c = 0; c < special.size(); ++c) {
                // User item c belongs to the c-th released base item, not to the base item with
                // index c.
                Tebik::TreeItem *userItem = userChannel->child(tag, c);
                if (toBase)
                    copyFields(*userItem, *special.at(c), fields);
                else
                    copyFields(*special.at(c), *userItem, fields);
            }
        }
        // Inputs have no limiters, and an output that does not release them has no such items on
        // the user side.
        if (channel.last().tag != kOutput || !baseChannel->childFlag(kLimiterConfigurable, false))
            continue;
        // The amplifier fields sit on the output itself, while the limiters have a band- prefix in
        // the base only. The order must match fieldLists, and the peak limiter must stay last
        // because p == 2 below selects it.
        const std::pair<Tebik::TreeItem *, Tebik::TreeItem *> pairs[] = {
            {userChannel, baseChannel},
            {userChannel->child(QStringLiteral("rmslimiter")), baseChannel->child(QStringLiteral("band-rmslimiter"))},
            {userChannel->child(QStringLiteral("peaklimiter")), baseChannel->child(QStringLiteral("band-peaklimiter"))},
        };
        const QStringList *fieldLists[] = {&amplifierFields, &rmsLimiterFields, &peakLimiterFields};
        for (int p = 0; p < 3; ++p) {
            // A copy, since a field may be removed for this channel while the shared list has to
            // stay complete.
            QStringList fields = *fieldLists[p];
            // The call does the conversion as well as the test. Once it has written the threshold,
            // the field is dropped so that the plain copy does not look for a power threshold the
            // band lacks.
            if (p == 2 && copyPeakThresholdAsVoltage(*pairs[p].first, *pairs[p].second, *baseChannel, toBase))
                fields.removeAll(kPowerThreshold);
            if (toBase)
                copyFields(*pairs[p].first, *pairs[p].second, fields);
            else
                copyFields(*pairs[p].second, *pairs[p].first, fields);
        }
    }
}

void applyValues(const Tebik::DPreset &user, Tebik::DPreset &base)
{
    copySharedValues(user, base);
    copyChannelValues(user, base, true);
}

void restoreValues(Tebik::DPreset &user, const Tebik::DPreset &base)
{
    // The copy below touches only addresses the base holds, so a link missing there would keep the
    // user's setting. Clearing has to come first, or it would wipe out the links just copied.
    user.setValues(Tebik::TIBAList{deviceAddr(), kStereoLink, Tebik::TIBA::Wildcard()}, false);
    copySharedValues(base, user);
    copyChannelValues(base, user, false);
}

QString channelMismatch(const char *what, const Tebik::TIAddr &channel)
{
    return QStringLiteral("verifyStructure: %1 mismatch on %2").arg(QLatin1String(what), channel.toString());
}

} // namespace

void adaptUserPreset(Tebik::DPreset &user, const Tebik::DPreset &base)
{
    const int n = inputCount(base);
    const int m = Tebik::deviceOutputCount(base);
    const Tebik::PresetDescription *description = user.description();
    const int maxInputs = description->maxChildren(kDevice, kInput);
    const int maxOutputs = description->maxChildren(kDevice, kOutput);
    // Checked up front: the resize would stop half way through the preset.
    if (n > maxInputs || m > maxOutputs)
        throw UserPresetError(QStringLiteral("adaptUserPreset failed: the base preset has %1 inputs and %2 outputs, "
                                             "a user preset holds at most %3 and %4")
                                  .arg(n)
                                  .arg(m)
                                  .arg(maxInputs)
                                  .arg(maxOutputs));

    qDebug() << "Adapting User Preset to preset" << Tebik::deviceNameOf(base) << "with" << n << "Inputs";
    // Parents are resized before their children: an input has to exist before its eqs can be
    // counted out.
    user.setChildCount(deviceAddr(), kInput, n);
    // Links number one less than the inputs: 4 inputs give 3 links. The lower bound keeps a base
    // without inputs at 0 instead of -1.
    user.setChildCount(deviceAddr(), kStereoLink, std::max(n - 1, 0));
    for (int i = 0; i < n; ++i) {
        const Tebik::TIAddr input = Tebik::deviceInputAddr(i);
        const QList<quint8> flags =
            childByteValues(base, Tebik::TIBAList{input, kEq, Tebik::TIBA::Wildcard(), kIsSpecial});
        // Any nonzero flag counts as released, so flags 1, 0, 1 give the input 2 eqs.
        const int j = int(std::count_if(flags.begin(), flags.end(), [](quint8 f) { return f != 0; }));
        user.setChildCount(input, kEq, j);
        qDebug() << "Setting" << j << "Room EQs on input" << i;
    }

    user.setChildCount(deviceAddr(), kOutput, m);
    for (int i = 0; i < m; ++i) {
        const Tebik::TIAddr output = Tebik::deviceOutputAddr(i);
        const bool u = base.item(output)->childFlag(kIsSpecial, false);
        // The user output's active flag mirrors the base output's is-special flag; verifyStructure
        // compares the same pair.
        user.setValue(output.child(QStringLiteral("active")), u, false);
        const int j = specialCount(base, output, kEq);
        const int k = specialCount(base, output, kFilter);
        user.setChildCount(output, kEq, j);
        user.setChildCount(output, kFilter, k);
        // The five items below exist together or not at all, once each when the base releases the
        // limiters.
        const int c = limiterConfigurable(base, output);
        for (const char *tag : {"peaklimiter", "rmslimiter", "impedance", "maxw", "extgain"})
            user.setChildCount(output, QLatin1String(tag), c);
        qDebug() << "Setting" << j << "EQs +" << k << "Filters on output" << i << ", userControllable =" << u
                 << ", limitersControllable = " << c;
    }
}

QString verifyStructure(const Tebik::DPreset &user, const Tebik::DPreset &base)
{
    // The channel counts come first because the loops below look up each base channel in the user
    // preset as well.
    if (inputCount(user) != inputCount(base))
        return QStringLiteral("verifyStructure: Input number mismatch");
    const int outputs = Tebik::deviceOutputCount(base);
    if (Tebik::deviceOutputCount(user) != outputs)
        return QStringLiteral("verifyStructure: Output number mismatch");

    for (int i = 0; i < inputCount(base); ++i) {
        const Tebik::TIAddr input = Tebik::deviceInputAddr(i);
        if (user.childCount(input, kEq) != specialCount(base, input, kEq))
            return channelMismatch("EQ number", input);
    }
    for (int i = 0; i < outputs; ++i) {
        const Tebik::TIAddr output = Tebik::deviceOutputAddr(i);
        const Tebik::TreeItem *userOutput = user.item(output);
        if (userOutput->childFlag(QStringLiteral("active"), false) != base.item(output)->childFlag(kIsSpecial, false))
            return channelMismatch("active/user", output);
        if (userOutput->childCount(kEq) != specialCount(base, output, kEq))
            return channelMismatch("EQ number", output);
        if (userOutput->childCount(kFilter) != specialCount(base, output, kFilter))
            return channelMismatch("Filter number", output);
        const int c = limiterConfigurable(base, output);
        // Pairs a child tag with the name shown in the mismatch text. The tags are the ones
        // adaptUserPreset sizes, so an item added there needs an entry here too.
        static const std::pair<const char *, const char *> limiterItems[] = {
            {"peaklimiter", "nPeaklimiter"}, {"rmslimiter", "nRmslimiter"}, {"impedance", "nImpedance"},
            {"maxw", "nMaxw"},               {"extgain", "nExtgain"}};
        for (const auto &item : limiterItems) {
            if (userOutput->childCount(QLatin1String(item.first)) != c)
                return channelMismatch(item.second, output);
        }
    }
    qDebug() << "Successfully verified preset" << Tebik::deviceNameOf(user) << "against" << Tebik::deviceNameOf(base);
    return QString();
}

void applyToBasePreset(const Tebik::DPreset &user, Tebik::DPreset &base)
{
    checkSameChannels(user, base, "applyToBasePreset");
    // A rehearsal on a silent copy finds every mismatch and missing item
    // before the base preset (which may be a device's live preset) is touched.
    {
        const std::unique_ptr<Tebik::DPreset> rehearsal = base.clone();
        applyValues(user, *rehearsal);
    }
    applyValues(user, base);
}

void restoreDefaultValues(Tebik::DPreset &user, const Tebik::DPreset &base)
{
    checkSameChannels(user, base, "restoreDefaultValues");
    qDebug() << "Restore default values on" << Tebik::deviceNameOf(user) << "from" << Tebik::deviceNameOf(base);
    {
        // Here the user preset is the side written, so the trial run works on a copy of it; the
        // copy is gone before the real pass starts.
        const std::unique_ptr<Tebik::DPreset> rehearsal = user.clone();
        restoreValues(*rehearsal, base);
    }
    restoreValues(user, base);
}

Tebik::PresetInfoList::Index basePresetRef(const Tebik::DPreset &user)
{
    const Tebik::TIAddr address{kDevice, QStringLiteral("base"), QStringLiteral("preset-idx")};
    const int position = user.value(address).toInt();
    // Index takes the position as eight bits, so a preset-idx from 0 to 255 arrives unchanged.
    return Tebik::PresetInfoList::Index(quint8(position), false, 0);
}

void setBasePresetName(Tebik::DPreset &user, const QString &name, int position)
{
    qDebug() << "Setting base preset name to" << name;
    const Tebik::TIAddr base{kDevice, QStringLiteral("base")};
    user.setValue(base.child(QStringLiteral("name")), name, false);
    user.setValue(base.child(QStringLiteral("preset-idx")), position, false);
}

bool sameUserPresetStructure(const Tebik::DPreset &a, const Tebik::DPreset &b)
{
    // The configuration types are compared first, so presets of different types never reach the
    // comparison of their trees.
    return a.configTypeId() == b.configTypeId() && Tebik::presetsEqualUnder(a, b, userStructurePatterns);
}

void normalizeThroughImage(Tebik::DPreset &preset, const Tebik::DeviceConfigRepo &repository)
{
    const Tebik::BinaryConverter converter(&repository);
    const std::unique_ptr<Tebik::DPreset> reread = converter.binaryToTree(converter.treeToBinary(preset));
    // Reached only when both conversions succeeded; an exception from either comes before this
    // replacement.
    preset.assign(*reread, true);
}

void copyChildValues(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress, Tebik::DPreset &destination,
                     const Tebik::TIAddr &destinationAddress, const QStringList &tags)
{
    for (const QString &tag : tags)
        destination.setValue(destinationAddress.child(tag), source.value(sourceAddress.child(tag)), false);
}

QList<int> userFilterBiquadIndices(const Tebik::DPreset &user, const Tebik::TIAddr &filter)
{
    // The context lends this pointer and keeps ownership. Without a base preset the variant is
    // invalid and the pointer null.
    const auto *base = user.value(UserPresetContext::basePresetAddr()).value<Tebik::DPreset *>();
    if (!base || filter.size() < 2)
        return {};
    const Tebik::TIAddr channel = filter.parent();
    if (!base->contains(channel))
        return {};
    // Each eq takes one slot, so the filters start right after the output's eqs.
    int slot = user.childCount(channel, kEq);
    int running = 0;
    for (const Tebik::TreeItem *baseFilter : specialChildren(base->item(channel), kFilter)) {
        // Rounds up to pairs of orders: max-order 3 and 4 both take 2 slots, 5 takes 3. Using the
        // maximum keeps the slots in place when the user picks a lower order.
        const int n = (baseFilter->childValue(QStringLiteral("max-order")).toInt() + 1) / 2;
        // With 4 eqs and released filters of max-order 4 and 3, filter 1 starts at 4 + 2 = 6 and
        // yields slots 6 and 7.
        if (running == filter.last().index) {
            QList<int> result;
            for (int s = 0; s < n; ++s)
                result.append(slot + s);
            return result;
        }
        slot += n;
        ++running;
    }
    return {};
}

bool usesListedInputType(const Tebik::DPreset &preset)
{
    const QList<int> types = childIntValues(preset, Tebik::inputTypePattern);
    // A preset without inputs gives false.
    return std::any_of(types.begin(), types.end(), [](int t) {
        return std::find(userInputTypes.begin(), userInputTypes.end(), t) != userInputTypes.end();
    });
}

QString defaultPresetName()
{
    // In the format MM is the month and mm the minute. The name is only as fine as a minute, so
    // two calls within the same minute give equal names.
    return QCoreApplication::translate("Tebil::Pup", "Preset %1")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd HH:mm")));
}

} // namespace Tebil::Pup
