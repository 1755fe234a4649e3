#pragma once
// Shared by every fuzz target: the process set-up that the parsers need and
// small helpers to cut one fuzz input into several messages.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

class QAbstractItemModel;

namespace Tebil {
class DCRUniversal;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace ZuvFuzz {

/*!
 * Creates the application object, pins the C locale and silences the log
 * (parsers log every refusal, which would drown the fuzzer's own output).
 * Safe to call for every input; only the first call does anything.
 */
void init();
//! The same with a GUI application object (offscreen), for parsers whose
//! models hand out colours and pictures; call it before anything else.
void initGui();

/*!
 * Deletes what the input handed to deleteLater(). With no event loop running
 * those objects would pile up from input to input (a preset tree drops the
 * items it replaces that way): the memory grows, every later input gets
 * slower, and each input looks like a leak to the leak check.
 */
void deleteDeferred();

//! The application's repository over the embedded descriptions, with the
//! conversions of every device family registered.
const Tebil::DCRUniversal &repository();

//! Asks a model (may be null) for every cell's display text, as a view would.
void readModel(QAbstractItemModel *model);

//! The input as a byte array (deep copy: parsers may keep it).
QByteArray bytes(const uint8_t *data, size_t size);

/*!
 * The input read as a sequence of records, each a 16-bit little-endian
 * length and that many bytes; the last record takes what is left when the
 * input ends early. Lets one input carry a conversation of datagrams.
 */
QList<QByteArray> records(const uint8_t *data, size_t size);

//! The inverse of records(): what the seed writer stores for a conversation.
QByteArray joinRecords(const QList<QByteArray> &parts);

//! Ends the run with a message when a property of a successful parse fails.
[[noreturn]] void fail(const char *what);

inline void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

} // namespace ZuvFuzz
