#pragma once

#include <QByteArray>

#include <optional>

namespace Tebik {

/*
 * Component description blobs: a sequence of entries, each a head byte with
 * the tag, a byte with the entry length (head included) and the payload.
 * Every reader scans them with these functions, so that no reader steps past
 * the blob or loops on a zero length.
 */

//! The length byte of the first entry of the tag; 0 when the blob has none or
//! that entry runs past the end of the blob.
int descriptionEntryLength(const QByteArray &blob, int tag);

/*!
 * The entry of the tag copied into a zero-filled record of recordSize bytes
 * (at most recordSize bytes of it). When the tag occurs more than once, the
 * last complete occurrence wins. Empty when the blob holds no complete entry.
 */
std::optional<QByteArray> descriptionEntry(const QByteArray &blob, int tag, int recordSize);

} // namespace Tebik
