#pragma once

#include <QByteArray>
#include <QByteArrayList>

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

/*!
 * Overwrites the first entry of the tag in the first blob with the first
 * size bytes of entry (head included, so the caller supplies tag and length).
 * Throws Tebik::ExtensionReplaceFailed and changes nothing when the stored
 * entry has another length ("size mismatch"), runs past the end of the blob
 * ("current value incomplete"), or does not come before an entry of length 0
 * or the end ("not available"). An entry shorter than size is refused as a
 * size mismatch.
 */
void replaceDescriptionEntry(QByteArrayList &blobs, const QByteArray &entry, int tag, int size);

//! Selected input: 4 bytes.
void replaceTag1Entry(QByteArrayList &blobs, const QByteArray &entry);
//! Master gain and status flags: 6 bytes.
void replaceTag3Entry(QByteArrayList &blobs, const QByteArray &entry);
//! Model name and id: 50 bytes.
void replaceTag4Entry(QByteArrayList &blobs, const QByteArray &entry);
//! Status words: 66 bytes.
void replaceTag5Entry(QByteArrayList &blobs, const QByteArray &entry);
//! Input priority list: 66 bytes.
void replaceTag8Entry(QByteArrayList &blobs, const QByteArray &entry);
//! Pilot-tone settings: 18 bytes.
void replaceTag13Entry(QByteArrayList &blobs, const QByteArray &entry);

} // namespace Tebik
