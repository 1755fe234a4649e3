#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace Tebik {

//! Brand key and the text shown for it.
using BrandMapEntry = QPair<QString, QString>;
using BrandMapList = QList<BrandMapEntry>;

#pragma pack(push, 1)
//! One pair of the brand map block.
struct tBrandMapRecord
{
    char key[10];
    char value[32];
};
#pragma pack(pop)
static_assert(sizeof(tBrandMapRecord) == 42, "brand map record layout");

//! The most pairs one block can announce.
constexpr int maxBrandMapRecords = 255;

//! Merges two maps; a key of \a second replaces the same key of \a first. Ordered by key.
BrandMapList mergeBrandMaps(const BrandMapList &first, const BrandMapList &second);

//! The binary block of a brand map. Pairs beyond the 255th are left out with a warning.
QByteArray encodeBrandMap(const BrandMapList &list);

/*!
 * Reads a brand map block from the front of \a buffer into \a map, later keys
 * replacing earlier ones. Returns false, with a warning, when the header tag is
 * not 1. Throws SplitOffParseFailed when an announced record is missing; the
 * map is then left as it was.
 */
bool decodeBrandMap(QByteArray &buffer, QMap<QString, QString> &map);

} // namespace Tebik
