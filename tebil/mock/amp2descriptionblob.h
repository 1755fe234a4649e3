#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace Tebil {

//! The number of 64-bit words of the status entry (tag 5).
constexpr int MockStatusWordCount = 8;

//! The 66-byte status entry (tag 5): the words little-endian after the head.
QByteArray mockStatusEntry(const std::array<quint64, MockStatusWordCount> &words);

/*!
 * The description blob the Amp2 virtual device starts with: the model entry
 * (tag 4) naming "Virtual Device" with the model id (0xFFFF for a type
 * without one), the status entry with its first word 1, and the tag-9 entry.
 */
QByteArray amp2InitialDescriptionBlob(quint16 modelId);

} // namespace Tebil
