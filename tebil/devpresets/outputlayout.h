#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace Tebik {
class DPreset;
class TreeItem;
} // namespace Tebik

namespace Tebil {

/*!
 * The outputs of a developer preset grouped into virtual outputs before the
 * first physical output, physical outputs, and virtual outputs after the
 * first physical output. A snapshot: rebuild it after an edit.
 */
class OutputLayout
{
    Q_DECLARE_TR_FUNCTIONS(Tebil::OutputLayout)

public:
    //! Walks /device/output[*] in order; the preset is not owned and must outlive the layout.
    explicit OutputLayout(const Tebik::DPreset &preset);

    int virtualBefore() const { return mVirtualBefore; }
    int physicalCount() const { return mPhysicalCount; }
    int virtualAfter() const { return mVirtualAfter; }
    int totalOutputs() const { return mVirtualBefore + mPhysicalCount + mVirtualAfter; }

    //! Position of the output within the physical block; -1 outside it.
    int physicalIndex(const Tebik::TIAddr &output) const;
    //! "Out 2", "Virtual LF 1", "Virtual HF 1"; empty when the preset has no such output.
    QString outputName(const Tebik::TIAddr &output) const;
    //! "2", "Virt LF 1"; "-?-" for a negative index, "???" beyond the outputs.
    QString shortOutputName(const Tebik::TIAddr &output) const;
    //! outputName of every output of the physical block, in order.
    QStringList physicalOutputNames() const;

private:
    //! "LF n" or "HF n", numbered outward from the physical block.
    QString sideText(int index) const;

    const Tebik::DPreset *mPreset;
    int mVirtualBefore = 0;
    int mPhysicalCount = 0;
    int mVirtualAfter = 0;
};

//! True when the output item has no "virtual" child or it is false.
bool isPhysicalOutput(const Tebik::TreeItem &output);
//! isPhysicalOutput of /device/output[i]; throws ChildNotFoundError when missing.
bool isPhysicalOutput(const Tebik::DPreset &preset, int i);
//! True when /device/output[i]/inputtype is known to the description and holds Off.
bool isOutputInputOff(const Tebik::DPreset &preset, int i);
//! The display name of /device/input[i]/inputtype, or "In <i+1>" for inputs without one.
QString devPresetInputName(const Tebik::DPreset &preset, int i);
//! devPresetInputName for an input address, OutputLayout::outputName otherwise.
QString channelName(const Tebik::DPreset &preset, const Tebik::TIAddr &channel);

} // namespace Tebil
