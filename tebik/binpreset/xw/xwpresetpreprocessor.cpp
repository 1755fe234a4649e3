#include "tebik/binpreset/xw/xwpresetpreprocessor.h"

#include "tebik/binpreset/preprocessexceptions.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/binpreset/xw/xwpresetcontext.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

#include <memory>
#include <vector>

namespace XwBin {

namespace {

const QString kOutputTag = QStringLiteral("output");

QList<int> intList(const QVariant &value)
{
    if (value.canConvert<QList<int>>())
        return value.value<QList<int>>();
    QList<int> list;
    const QVariantList items = value.toList();
    for (const QVariant &item : items)
        list.append(item.toInt());
    return list;
}

int componentIndexOf(const Tebik::DPreset &preset)
{
    return Tebik::intValueAt(preset, PresetPreprocessor::componentIndexAddr(), -1);
}

void setComponentIndex(Tebik::DPreset &preset, int index)
{
    if (preset.contains(PresetPreprocessor::componentIndexAddr()))
        preset.setValue(PresetPreprocessor::componentIndexAddr(), index);
}

// Owns the parts until they are handed over.
QList<Tebik::DPreset *> release(std::vector<std::unique_ptr<Tebik::DPreset>> &parts)
{
    QList<Tebik::DPreset *> result;
    for (auto &part : parts)
        result.append(part.release());
    return result;
}

} // namespace

PresetPreprocessor::PresetPreprocessor(const Tebik::DeviceConfigRepo *repository)
    : mRepository(repository)
{
}

Tebik::TIAddr PresetPreprocessor::componentIndexAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("component-spec-mini"),
                         QStringLiteral("component-idx")};
}

QList<Tebik::DPreset *> PresetPreprocessor::process(const Tebik::DPreset &preset,
                                                    const Tebik::DeviceData &deviceData) const
{
    const int components = mRepository ? mRepository->componentCount(deviceData) : 1;
    if (components <= 1)
        return {};
    QList<Tebik::DPreset *> parts = split(preset);
    if (parts.size() != components) {
        const int partCount = int(parts.size());
        qDeleteAll(parts);
        throw Tebik::PresetIncompatible(Tebik::deviceNameOf(preset), deviceData.name(),
                                        QStringLiteral("Component number mismatch: %1 in device, %2 in preset")
                                            .arg(components)
                                            .arg(partCount));
    }
    return parts;
}

QList<Tebik::DPreset *> PresetPreprocessor::split(const Tebik::DPreset &preset)
{
    const QList<int> division = intList(preset.value(PresetContext::outDivisionAddr()));
    qDebug() << "split Out Division:" << division;
    const Tebik::TreeItem *systemDevice = preset.deviceItem();
    std::vector<std::unique_ptr<Tebik::DPreset>> parts;
    int first = 0;
    for (int i = 0; i < division.size(); ++i) {
        const int n = division.at(i);
        std::unique_ptr<Tebik::DPreset> part = preset.clone();
        setComponentIndex(*part, i);
        Tebik::TreeItem *device = part->deviceItem();
        device->clearChildren(kOutputTag);
        for (int j = 1; j <= n; ++j) {
            Tebik::TreeItem *copy = systemDevice->child(kOutputTag, first + j - 1)->clone();
            device->appendChild(copy);
            qDebug() << "part" << i << ", output:" << j << ", delay:" << copy->childValue(QStringLiteral("delay")).toDouble();
        }
        part->setConfigTypeId(preset.configTypeId());
        parts.push_back(std::move(part));
        first += n;
    }
    return release(parts);
}

Tebik::DPreset *PresetPreprocessor::unprocess(const QList<Tebik::DPreset *> &parts,
                                              const Tebik::DeviceData &deviceData) const
{
    const int partCount = int(parts.size());
    if (parts.isEmpty())
        throw Tebik::PresetUnprocessingError(0, QStringLiteral("Need at least one preset part"));
    if (parts.contains(nullptr))
        throw Tebik::PresetUnprocessingError(partCount, QStringLiteral("Missing preset part"));

    Tebik::DPreset *firstPart = parts.first();
    QList<int> division{firstPart->deviceItem()->childCount(kOutputTag)};
    if (partCount == 1) {
        setComponentIndex(*firstPart, -1);
        attachSystemContext(*firstPart, division, deviceData);
        return firstPart;
    }

    std::unique_ptr<Tebik::DPreset> joined = firstPart->clone();
    const int initialIndex = componentIndexOf(*joined);
    if (initialIndex != -1 && initialIndex != 0)
        throw Tebik::PresetUnprocessingError(
            partCount, QStringLiteral("Wrong component idx: %1 (on initial component)").arg(initialIndex));

    Tebik::TreeItem *device = joined->deviceItem();
    for (int k = 1; k < partCount; ++k) {
        const Tebik::DPreset *part = parts.at(k);
        const int index = componentIndexOf(*part);
        if (index != -1 && index != k)
            throw Tebik::PresetUnprocessingError(
                partCount, QStringLiteral("Wrong component idx: %1 (on component %2)").arg(index).arg(k));
        const QList<Tebik::TreeItem *> outputs =
            part->items(Tebik::TIBAList{QStringLiteral("device"), kOutputTag, Tebik::TIBA::Wildcard()});
        for (const Tebik::TreeItem *output : outputs)
            device->appendChild(output->clone());
        division.append(int(outputs.size()));
    }

    setComponentIndex(*joined, -1);
    attachSystemContext(*joined, division, deviceData);
    joined->setParent(firstPart->parent());
    return joined.release();
}

} // namespace XwBin
