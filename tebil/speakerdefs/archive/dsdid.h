#pragma once

#include <QDebug>
#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <tuple>

/*!
 * Identifiers of the parts of a speaker definition. Ids of different kinds
 * share one representation but are distinct types, so a brand id cannot be
 * passed where a definition id is expected.
 */
namespace DsdId {
Q_NAMESPACE

//! Outcome of checking a dotted id; the values are those of Tebik::checkDottedName.
enum ValidationResult {
    Okay = 0,
    IdTooLong = 1,
    IdEmpty = 2,
    IllegalChars = 3,
    SectionTooLong = 4,
    SectionEmpty = 5,
    BrandSectionTooLong = 6,
    MissingPrefix = 7,
};
Q_ENUM_NS(ValidationResult)

struct DsdPhantom;
struct BrandPhantom;
struct ProductLinePhantom;
struct CompShortPhantom;
struct PresetPhantom;

template<typename Tag>
class IdType
{
public:
    IdType() = default;
    explicit IdType(const QString &id) : mId(id) {}

    const QString &toString() const { return mId; }
    bool isEmpty() const { return mId.isEmpty(); }

    bool operator==(const IdType &other) const { return mId == other.mId; }
    bool operator!=(const IdType &other) const { return mId != other.mId; }
    bool operator<(const IdType &other) const { return mId < other.mId; }

private:
    QString mId;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using HashSeed = size_t;
#else
using HashSeed = uint;
#endif

template<typename Tag>
HashSeed qHash(const IdType<Tag> &id, HashSeed seed = 0) noexcept
{
    return ::qHash(id.toString(), seed);
}

using Dsd = IdType<DsdPhantom>;
using Brand = IdType<BrandPhantom>;
using ProductLine = IdType<ProductLinePhantom>;
using CompShort = IdType<CompShortPhantom>;
using Preset = IdType<PresetPhantom>;

//! Key of a crossover preset: product line, component short name, preset name.
using XovPresetKey = std::tuple<ProductLine, CompShort, Preset>;

//! The rules of Tebik::checkDottedName as a typed result.
ValidationResult validate(const QString &id, const QString &dsdId);

//! Longest first section a global id may have: brand ids travel in 10-byte fields.
constexpr int maxBrandSectionLength = 9;

} // namespace DsdId

//! "DsdId(ab.cd)"
QDebug operator<<(QDebug debug, const DsdId::Dsd &id);

Q_DECLARE_METATYPE(DsdId::Dsd)
