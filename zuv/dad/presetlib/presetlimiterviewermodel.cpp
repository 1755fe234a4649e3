/*
 * Turns a beam-steered system's DSP preset into a six-column table of HTML cells and checks the
 * preset's numbers against the speaker definition on the way. Setting a device triggers a reload,
 * which builds the cells up front inside one model reset; the view then gets only those stored
 * strings. A reload pairs preset outputs, definition channels and channel references purely by
 * position, so it stops with a message row when outputs and channels differ in number. The free
 * functions render one item or one list of items and mark a difference only where a reference
 * value is given.
 */
#include "zuv/dad/presetlib/presetlimiterviewermodel.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/htmllist.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include <QDebug>
#include <QMetaEnum>

#include <cmath>

namespace Zuv::Dad {

namespace {

using PlvExpected = PresetLimiterViewerModel::ExpectedValue;

// Must equal the number of strings reload() appends to a row, the message rows included, and the
// sections named in headerData().
const int PlvColumnCount = 6;

// dBu to volts: 0 dBu is 0.7746 V, and ln(10)/20 turns decibels into a natural exponent.
double plvDbuToVolts(double dbu)
{
    // 20 dBu gives 0.7746 * exp(2.302585) = 7.746 V. The result is the reference for maxv, and
    // changing a digit of either constant moves it by far more than nearlyEqual() tolerates.
    return 0.7746 * std::exp(dbu * 0.1151292546497023);
}

QString plvNumber(double value)
{
    // Six significant digits: 1234567 becomes 1.23457e+06. The comparison uses the full double, so
    // a bold entry can show the same digits twice, as in 1 (~1) for 1.0000001 against 1.
    return QString::number(value, 'g', 6);
}

// Names and value texts end up inside HTML cells, where a raw angle bracket or ampersand would be
// read as markup.
QString plvEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString plvDeviceText(Tebil::DeviceObject *device)
{
    if (!device)
        return QStringLiteral("DeviceObject(0)");
    const int category = device->value(QStringLiteral("category")).toInt();
    // valueToKey() returns null for a number the enum does not contain; the text then shows the
    // bare number.
    const char *key = QMetaEnum::fromType<Tebil::Dad::DeviceCategory>().valueToKey(category);
    // Name and category go in through one two-argument arg() call, so a place marker inside the
    // device name is not replaced by the category.
    return QStringLiteral("DeviceObject(#%1,name=%2,%3)")
        .arg(device->id())
        .arg(device->name(), key ? QString::fromLatin1(key) : QString::number(category));
}

// Keeps the order of the children but drops the inactive ones, so a position in the result is not
// the child's index in the preset. The callers number and pair by this filtered position: with the
// first of three bands inactive, the second is shown as #1.
QList<Tebik::TreeItem *> plvActiveChildren(const Tebik::TreeItem *item, const QString &tag)
{
    QList<Tebik::TreeItem *> active;
    for (Tebik::TreeItem *child : item->children(tag)) {
        if (child->childValue(QStringLiteral("active")).toBool())
            active.append(child);
    }
    return active;
}

// One list entry per requested value, in the order asked for. A child the item lacks still gets an
// entry, with a dash, so a gap in the preset stays visible.
QString plvDescribe(const Tebik::TreeItem *item, const QList<PlvExpected> &values)
{
    QStringList entries;
    for (const PlvExpected &expected : values) {
        const Tebik::TreeItem *child = item->findChild(expected.name);
        if (!child) {
            entries.append(expected.name + QStringLiteral(": -"));
            continue;
        }
        const double value = child->value().toDouble();
        const QString unit = child->description()->unit();
        // The difference test comes first, so a deviating value is printed as a number even if it
        // has a value list. A gain of 3 against a reference of 2.5 reads "gain: 3 (~2.5)" plus the
        // unit, in bold. Without a reference nothing is compared.
        if (expected.reference && !PresetLimiterViewerModel::nearlyEqual(value, *expected.reference)) {
            entries.append(QStringLiteral("<b>%1: %2 (~%3) %4</b>")
                               .arg(expected.name, plvNumber(value), plvNumber(*expected.reference), unit));
        } else if (!child->description()->valueList().isEmpty()) {
            // For a value with a list of choices the number alone says little, so its text is
            // shown instead.
            entries.append(expected.name + QStringLiteral(": ") + plvEscaped(child->valueText()));
        } else {
            entries.append(expected.name + QStringLiteral(": ") + plvNumber(value) + QLatin1Char(' ') + unit);
        }
    }
    return Tebik::htmlList(entries);
}

QList<PlvExpected> plvEqValues(const Tebik::BiquadFilter *reference)
{
    // Without a matching definition filter the same four values are listed, just unchecked. The
    // type has no reference in either list, so it is shown but not compared.
    if (!reference)
        return {{QStringLiteral("eqtype"), {}},
                {QStringLiteral("frequency"), {}},
                {QStringLiteral("quality"), {}},
                {QStringLiteral("gain"), {}}};
    const Tebik::BiquadParam &p = reference->param();
    return {{QStringLiteral("eqtype"), {}},
            {QStringLiteral("frequency"), p.frequency},
            {QStringLiteral("quality"), p.quality},
            {QStringLiteral("gain"), p.gain}};
}

// The two limiter kinds of the definition, brought to one shape for the cell.
struct PlvBand
{
    // The names and references plvDescribe() checks: the power threshold, and for RMS bands the
    // time constant and release rate too.
    QList<PlvExpected> values;
    QList<std::shared_ptr<Tebik::BiquadFilter>> filters;
};

// Pairs the k-th active band with the k-th band of the definition. A differing count is reported
// but does not stop the listing: with 2 defined and 3 active bands, the third is shown without
// references; with 3 defined and 2 active, the missing one appears only in the count.
QString plvLimiterCell(const Tebik::TreeItem *output, const QString &bandTag, const QList<PlvBand> &reference,
                       const QStringList &valueNames)
{
    const QList<Tebik::TreeItem *> active = plvActiveChildren(output, bandTag);
    QString cell;
    if (active.size() != reference.size())
        cell += QStringLiteral("<h3>Size mismatch!</h3><p>DSD: %1, Preset: %2</p>").arg(reference.size()).arg(active.size());
    for (int k = 0; k < active.size(); ++k) {
        cell += QStringLiteral("<h4>Lim #%1</h4>").arg(k + 1);
        QList<PlvExpected> values;
        if (k < reference.size()) {
            values = reference.at(k).values;
        } else {
            // A band beyond the definition has no prepared values, so valueNames supplies what to
            // show.
            for (const QString &name : valueNames)
                values.append({name, {}});
        }
        cell += plvDescribe(active.at(k), values);
        const QList<Tebik::TreeItem *> eqs = plvActiveChildren(active.at(k), QStringLiteral("eq"));
        const QList<std::shared_ptr<Tebik::BiquadFilter>> filters =
            k < reference.size() ? reference.at(k).filters : QList<std::shared_ptr<Tebik::BiquadFilter>>();
        for (int j = 0; j < eqs.size(); ++j) {
            cell += QStringLiteral("-- EQ #%1").arg(j + 1);
            // EQs are paired by position too; one beyond the definition's filters gets a null
            // reference and is listed unchecked.
            cell += plvDescribe(eqs.at(j), plvEqValues(j < filters.size() ? filters.at(j).get() : nullptr));
        }
    }
    return cell;
}

// For items reload() has no definition values for: the references stay empty, so plvDescribe()
// never prints an entry in bold.
QString plvShownCell(const Tebik::TreeItem *output, const QString &tag, const QStringList &valueNames)
{
    QList<PlvExpected> values;
    for (const QString &name : valueNames)
        values.append({name, {}});
    QString cell;
    const QList<Tebik::TreeItem *> active = plvActiveChildren(output, tag);
    for (int i = 0; i < active.size(); ++i) {
        cell += QStringLiteral("<h4>%1 #%2</h4>").arg(tag).arg(i + 1);
        cell += plvDescribe(active.at(i), values);
    }
    return cell;
}

} // namespace

PresetLimiterViewerModel::PresetLimiterViewerModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool PresetLimiterViewerModel::nearlyEqual(double value, double reference)
{
    // Multiplying the difference instead of dividing by a value keeps zero out of a denominator.
    // For 1000 against 1000.000000002 the left side is about 2000, above 1000, so they differ; a
    // gap of 1e-10 gives about 100 and counts as equal. NaN on either side compares as different.
    return std::abs(value - reference) * 1e12 <= std::min(std::abs(value), std::abs(reference));
}

void PresetLimiterViewerModel::setDevice(Tebil::DeviceObject *device)
{
    // Null is accepted and empties the table. Setting the same device again still reloads.
    mDevice = device;
    reload();
}

void PresetLimiterViewerModel::reload()
{
    // From here on each way out has to pass endResetModel(), or attached views stay stuck in the
    // reset.
    beginResetModel();
    mRows.clear();
    // The guarded pointer reads null once the device is deleted, and a reload then leaves an empty
    // table.
    Tebil::DeviceObject *device = mDevice;
    Tebik::DPreset *preset = device ? device->dspPreset() : nullptr;
    if (!preset) {
        endResetModel();
        return;
    }
    auto *system = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device);
    if (!system) {
        qWarning().noquote() << plvDeviceText(device) << "is not a BeamLoudspeakerSystemObject";
        // A message row fills all six columns too, with the message in the first.
        mRows.append({QStringLiteral("??? Unexpcted object type ???"), QString(), QString(), QString(), QString(),
                      QString()});
        endResetModel();
        return;
    }

    const QList<Tebik::TreeItem *> outputs =
        preset->items(Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]")));
    // Joins the channels of all DSPs into one list that matches the preset's flat output list:
    // with two DSPs of 4 channels, output index 4 meets the second DSP's first channel.
    QList<Tebil::DspDefinition::Channel> channels;
    for (const Tebil::BeamLoudspeakerSystemObject::DspEntry &dsp : system->dspList())
        channels += dsp.channels;
    const QList<Tebil::BeamLoudspeakerSystemObject::ChannelRef> refs = system->channelList(false);
    const QList<Tebil::LoudspeakerComponentObject *> components = system->components();

    // Rows are paired by index alone, so with differing counts the values would be checked against
    // the wrong channels; one message row replaces the table.
    if (channels.size() != outputs.size()) {
        qWarning().noquote() << plvDeviceText(device) << ": filter size mismatch" << outputs.size() << "in preset, "
                             << channels.size() << "in desc";
        mRows.append({QStringLiteral("??? Channel size mismatch: %1 (Preset), %2 (DSD) ???")
                          .arg(outputs.size())
                          .arg(channels.size()),
                      QString(), QString(), QString(), QString(), QString()});
        endResetModel();
        return;
    }

    for (int i = 0; i < outputs.size(); ++i) {
        const Tebik::TreeItem *output = outputs.at(i);
        const Tebil::DspDefinition::Channel &channel = channels.at(i);
        Row row;

        QString routing;
        // The reference list may be shorter than the outputs; the routing cell is then empty, but
        // the row keeps its six columns.
        if (i < refs.size()) {
            const Tebil::BeamLoudspeakerSystemObject::ChannelRef &ref = refs.at(i);
            QString componentName;
            QString elementName;
            // With an index outside the component list the names stay empty, while the numbers are
            // still printed.
            if (ref.componentIndex >= 0 && ref.componentIndex < components.size()) {
                const Tebil::SpeakerComponentDescription description =
                    components.at(ref.componentIndex)->componentDescription();
                componentName = description.info().name;
                elementName = description.elementName(ref.route);
            }
            // Indexes count from 0, the display from 1: component 0 on DSP 1 shows as SC #1 and
            // DSP #2.
            routing = QStringLiteral("SC #%1: %2 (%3)<br/>DSP #%4")
                          .arg(ref.componentIndex + 1)
                          .arg(plvEscaped(componentName), plvEscaped(elementName))
                          .arg(ref.dspIndex + 1);
        }
        row.append(routing);

        // A channel may have no limiter; maximum power and impedance are then shown without a
        // reference.
        const Tebil::SpeakerLimiter *limiter = channel.limiter.get();
        std::optional<double> maxPower;
        std::optional<double> impedance;
        if (limiter) {
            maxPower = limiter->ampMaxPower;
            impedance = limiter->speakerImpedance;
        }
        row.append(plvDescribe(output, {{QStringLiteral("extgain"), channel.ampGain},
                                        {QStringLiteral("maxv"), plvDbuToVolts(channel.dacOutDbu)},
                                        {QStringLiteral("delay"), {}},
                                        {QStringLiteral("maxw"), maxPower},
                                        {QStringLiteral("impedance"), impedance}}));

        // Without a limiter both lists stay empty, so an active limiter band in the preset is
        // reported as a size mismatch against 0.
        QList<PlvBand> peak;
        QList<PlvBand> rms;
        if (limiter) {
            for (const Tebil::SpeakerLimiter::Band &band : limiter->bands)
                peak.append({{{QStringLiteral("powerthreshold"), band.powerThreshold}}, band.filters});
            for (const Tebil::SpeakerLimiter::RmsBand &band : limiter->rmsBands)
                rms.append({{{QStringLiteral("powerthreshold"), band.powerThreshold},
                             {QStringLiteral("timeconstant"), band.timeConstant},
                             {QStringLiteral("release-rate"), band.releaseRate}},
                            band.filters});
        }
        row.append(plvLimiterCell(output, QStringLiteral("band-peaklimiter"), peak, {QStringLiteral("powerthreshold")}));
        row.append(plvLimiterCell(
            output, QStringLiteral("band-rmslimiter"), rms,
            {QStringLiteral("powerthreshold"), QStringLiteral("timeconstant"), QStringLiteral("release-rate")}));
        row.append(plvShownCell(output, QStringLiteral("filter"),
                                {QStringLiteral("filtertype"), QStringLiteral("order"), QStringLiteral("characteristic"),
                                 QStringLiteral("frequency")}));
        row.append(plvShownCell(output, QStringLiteral("eq"),
                                {QStringLiteral("eqtype"), QStringLiteral("frequency"), QStringLiteral("gain"),
                                 QStringLiteral("quality")}));
        mRows.append(row);
    }
    endResetModel();
}

int PresetLimiterViewerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRows.size();
}

int PresetLimiterViewerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PlvColumnCount;
}

QVariant PresetLimiterViewerModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mRows.size() || index.column() >= PlvColumnCount)
        return QVariant();
    // value() yields an empty string should a row be shorter than the column count.
    return mRows.at(index.row()).value(index.column());
}

QVariant PresetLimiterViewerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // The order has to follow the append() calls in reload(), since a column is nothing more than
    // a position in the row.
    switch (section) {
    case 0:
        return tr("Routing");
    case 1:
        return tr("Channel");
    case 2:
        return tr("Peak Limiter");
    case 3:
        return tr("RMS Limiter");
    case 4:
        return tr("Filter");
    case 5:
        return tr("EQ (Biquad)");
    default:
        return QVariant();
    }
}

} // namespace Zuv::Dad
