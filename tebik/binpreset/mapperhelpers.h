#pragma once

#include "tebik/preset/tree/treeitemdescription.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

// Small steps every family's mapper takes between tree items and image records.
namespace Tebik {

class PresetDescription;
class TreeItem;

//! Binary value of an item through its description.
int binaryOf(const TreeItem *item);
//! Binary value of the first child \a tag; throws ChildNotFoundError without one.
int childBinary(const TreeItem *item, const QString &tag);
//! Sets the child's binary value when the item's description allows that child; else nothing.
void setChildBinaryIfAllowed(TreeItem *item, const QString &tag, int binary);

//! How many \a child items a \a parent may have; 0 without a description.
int maxChildren(const PresetDescription *description, const QString &parent, const QString &child);
int maxChildren(const PresetDescription *description, const char *parent, const char *child);
//! Band limiter records of an output for peak limiting: a "peaklimiter" and the "band-peaklimiter"s share them.
int peakLimiterSlots(const PresetDescription *description);
//! The same for RMS limiting ("rmslimiter" and "band-rmslimiter").
int rmsLimiterSlots(const PresetDescription *description);

//! The next of \a count records, or TreeExportFailure "More %1 than the %2 the image holds".
int nextSlot(int &counter, int count, const char *what);
/*!
 * \a stored, a record count an image states, when its area can hold that
 * many (\a held); else TreeImportFailure, so that no list runs into the next one.
 */
int checkedListCount(int stored, int held, const char *what);

//! The taps of a "fir" value, whatever list form it is held in.
FloatVector tapsOfValue(const QVariant &value);
//! The taps of the item's "fir" child; none without item or child.
FloatVector firTapsOf(const TreeItem *item);
//! Float taps as the words of their bit patterns, and back.
QVector<quint32> tapWords(const FloatVector &taps);
FloatVector tapsOfWords(const QVector<quint32> &words);
//! Float taps as scrambled words (see scrambleWords), and back.
QVector<quint32> scrambledWords(const FloatVector &taps);
FloatVector unscrambledTaps(QVector<quint32> words);
//! CRC-16 of the words as the image holds them (little-endian).
quint16 tapCrc(const QVector<quint32> &words);

/*!
 * The power threshold of a peak band limiter: its "powerthreshold" child when
 * it has one, else the power of its "threshold-vpk" voltage into \a ohms.
 */
quint16 peakPowerThreshold(const TreeItem *band, double ohms);

//! CRC-16 of the first \a length (46 or more) bytes of an image, its CRC field (bytes 44 and 45) counted as zero.
quint16 imageCrc(const uchar *data, qint64 length);
/*!
 * \a length when the image's stored CRC is that of its first \a length bytes
 * (the CRC field counted as zero), else 0: a rename refreshes only a CRC that held.
 */
quint32 matchingCrcLength(const uchar *data, qint64 size, quint16 storedCrc, quint32 length);

} // namespace Tebik
