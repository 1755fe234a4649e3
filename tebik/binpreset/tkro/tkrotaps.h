#pragma once

#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/binpreset/structwrapperbase.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

// Scrambled FIR tap words and fixed text fields of the TKRO and crossover images.
namespace TkroBin {

//! The words of \a count taps as they stand in the image (scrambled), or "arrayPointer<%1> out of bounds".
template <typename T>
QVector<quint32> tapWordsAt(const Tebik::StructWrapperBase<T> &view, quint32 offset, int count);
//! Writes the words; the whole array is checked before anything is written.
template <typename T>
void setTapWordsAt(const Tebik::StructWrapperBase<T> &view, quint32 offset, const QVector<quint32> &words);

// The tap conversions every family shares, under the names this family's code uses.
using Tebik::scrambledWords;
using Tebik::tapCrc;
using Tebik::unscrambledTaps;

//! The tap count of a channel's list; TreeExportFailure for a list of 65536 taps or more.
quint16 tapCount(const Tebik::FloatVector &taps);

/*!
 * The taps of a channel record (fields firOffset and tapCount), unscrambled.
 * Throws "arrayPointer<quint32> out of bounds" for an area outside the image.
 */
template <typename Block>
Tebik::FloatVector firTapsAt(const Block &block)
{
    return unscrambledTaps(tapWordsAt(block, block->firOffset, block->tapCount));
}

/*!
 * Writes \a taps scrambled into a channel record's tap area and sets its
 * firCrc; nothing for no taps. TreeExportFailure when they outnumber the area.
 */
template <typename Block>
void setFirTapsAt(const Block &block, const Tebik::FloatVector &taps);

// Raw helpers used by the templates.
QVector<quint32> readWords(const uchar *bytes, int count);
void writeWords(uchar *bytes, const QVector<quint32> &words);
[[noreturn]] void throwArrayOutOfBounds(const QString &type);

//! A zero-terminated text field; "arrayPointer<char>" when it lies outside, "Name misses 0 termination" without zero.
template <typename T>
QString textFieldAt(const Tebik::StructWrapperBase<T> &view, quint32 offset, int width)
{
    const uchar *bytes = nullptr;
    try {
        bytes = view.bytesAt(offset, width);
    } catch (const Tebik::TreeImportFailure &) {
        throwArrayOutOfBounds(QStringLiteral("char"));
    }
    return Tebik::fixedText(reinterpret_cast<const char *>(bytes), width, true);
}

//! Latin-1 bounded copy, the last byte kept zero so the field reads back.
template <typename T>
void setTextFieldAt(const Tebik::StructWrapperBase<T> &view, quint32 offset, int width, const QString &text)
{
    if (width <= 0)
        return;
    uchar *bytes = nullptr;
    try {
        bytes = view.bytesAt(offset, width);
    } catch (const Tebik::TreeImportFailure &) {
        throwArrayOutOfBounds(QStringLiteral("char"));
    }
    Tebik::writeFixedText(reinterpret_cast<char *>(bytes), width, text, true);
}

template <typename T>
QVector<quint32> tapWordsAt(const Tebik::StructWrapperBase<T> &view, quint32 offset, int count)
{
    if (count <= 0)
        return {};
    const uchar *bytes = nullptr;
    try {
        bytes = view.bytesAt(offset, 4 * qint64(count));
    } catch (const Tebik::TreeImportFailure &) {
        throwArrayOutOfBounds(QStringLiteral("quint32"));
    }
    return readWords(bytes, count);
}

template <typename T>
void setTapWordsAt(const Tebik::StructWrapperBase<T> &view, quint32 offset, const QVector<quint32> &words)
{
    if (words.isEmpty())
        return;
    uchar *bytes = nullptr;
    try {
        bytes = view.bytesAt(offset, 4 * qint64(words.size()));
    } catch (const Tebik::TreeImportFailure &) {
        throwArrayOutOfBounds(QStringLiteral("quint32"));
    }
    writeWords(bytes, words);
}

template <typename Block>
void setFirTapsAt(const Block &block, const Tebik::FloatVector &taps)
{
    const QVector<quint32> words = scrambledWords(taps);
    if (words.size() > block->tapCount)
        throw Tebik::TreeExportFailure(
            QStringLiteral("%1 FIR coefficients for an area of %2").arg(words.size()).arg(block->tapCount));
    if (!words.isEmpty()) {
        setTapWordsAt(block, block->firOffset, words);
        block->firCrc = tapCrc(words);
    }
}

} // namespace TkroBin
