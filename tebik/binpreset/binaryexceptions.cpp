/*
 * Builds the texts of the binary preset errors at construction and hands them to the base classes;
 * only the duplicate error keeps its two parts as well.
 */
#include "tebik/binpreset/binaryexceptions.h"

namespace Tebik {

SplitOffParseFailed::SplitOffParseFailed(quint64 requested, quint64 left)
    : Exception(QStringLiteral("Failed parsing binary data: Tried reading %1 bytes, but only %2 bytes left")
                    .arg(requested)
                    .arg(left))
{
}

PresetListParseFailed::PresetListParseFailed(const QString &detail)
    : Exception(QStringLiteral("Failed to parse preset list: %1").arg(detail))
{
}

// Both texts go in through one arg call, so a "%2" inside the first is not replaced by the second.
DuplicateInfoException::DuplicateInfoException(const QString &first, const QString &second)
    : Exception(QStringLiteral("Duplicate preset encountered: %1 (%2)").arg(first, second))
    , mFirst(first)
    , mSecond(second)
{
}

DuplicateInfoException::~DuplicateInfoException() = default;

TreeExportFailure::TreeExportFailure(const QString &message)
    : TreeItemError(message)
{
}

} // namespace Tebik
