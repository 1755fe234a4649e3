/*
 * Builds the message texts of the program's exceptions and defines how they are copied, rethrown
 * and read. The subclass constructors format their arguments into one text for the base; the
 * ConfigurationError family also hands down subject, place and reason separately. Qt's futures
 * store an exception through clone() and rethrow it through raise(), and both produce the base
 * type.
 */
#include "tebik/preset/util/exception.h"

namespace Tebik {

Exception::Exception(const QString &message)
    : mMessage(message.toUtf8())
{
}

Exception::Exception(const QString &message, const QString &subject, const QString &place, const QString &reason)
    : mMessage(message.toUtf8())
    , mSubject(subject)
    , mPlace(place)
    , mReason(reason)
{
}

Exception::~Exception() = default;

// The pointer is valid while this exception lives and is not assigned to.
const char *Exception::what() const noexcept
{
    // QByteArray keeps its data NUL-terminated.
    return mMessage.constData();
}

void Exception::raise() const
{
    // Copies just the Exception part, so a handler for ConfigurationError no longer matches, while
    // message, subject, place and reason survive as base members.
    throw Exception(*this);
}

Exception *Exception::clone() const
{
    // The caller owns the new object.
    return new Exception(*this);
}

// An int variant of 5 with tag "gain" gives "Illegal data 5 (int) for item of tag gain."; an
// invalid variant leaves value and type empty. Passing all texts to one arg() call keeps a "%2"
// inside the value from being replaced by a later argument.
IllegalItemData::IllegalItemData(const QVariant &value, const QString &tag)
    : TreeItemError(QStringLiteral("Illegal data %1 (%2) for item of tag %3.")
                        .arg(value.isValid() ? value.toString() : QString(),
                             value.isValid() ? QString::fromLatin1(value.typeName()) : QString(),
                             tag))
{
}

TreeItemDataOutOfRange::TreeItemDataOutOfRange(int value, const QString &tag)
    : TreeItemError(QStringLiteral("Illegal value %1 on item of tag %2").arg(QString::number(value), tag))
{
}

// Size 5 with limits 1 and 4 ends in "allowed range is 1..4"; both limits are printed as given.
IllegalChildArraySizeError::IllegalChildArraySizeError(int count, const QString &parentTag,
                                                       const QString &childTag, int minElements,
                                                       int maxElements)
    : TreeItemError(QStringLiteral("Size %1 forbidden %2 > %3, allowed range is %4..%5")
                        .arg(QString::number(count), parentTag, childTag,
                             QString::number(minElements), QString::number(maxElements)))
{
}

ChildNotFoundError::ChildNotFoundError(const QString &parentName, const QString &childTag)
    : TreeItemError(QStringLiteral("ChildNotFoundError: %1 has not enough children named %2")
                        .arg(parentName, childTag))
{
}

FailedChildCreationError::FailedChildCreationError(const QString &parentName, const QString &child,
                                                   const QString &reason)
    : TreeItemError(QStringLiteral("FailedChildCreationError: %1 could not create %2: %3")
                        .arg(parentName, child, reason))
{
}

// Derives from Exception directly, so a handler for TreeItemError does not catch it.
TreeItemAddressError::TreeItemAddressError(const QString &address, const QString &reason)
    : Exception(QStringLiteral("Address \"%1\" invalid: %2").arg(address, reason))
{
}

PresetSaveFailed::PresetSaveFailed(const QString &name)
    : Exception(QStringLiteral("Failed to save preset \"%1\".").arg(name))
{
}

PresetDescriptionError::PresetDescriptionError(const QString &where, const QString &what)
    : Exception(QStringLiteral("PresetDescriptionError in %1: %2").arg(where, what))
{
}

IllegalDeviceName::IllegalDeviceName(const QString &name)
    : Exception(QStringLiteral("Illegal device name \"%1\".").arg(name))
{
}

ExtensionReplaceFailed::ExtensionReplaceFailed(const QString &reason)
    : Exception(QStringLiteral("Failed to replace extension: %1.").arg(reason))
{
}

ConfigurationError::ConfigurationError(const QString &subject, const QString &reason)
    : ConfigurationError(subject, QString(), reason)
{
}

// Joined with + so that percent signs in the arguments stay untouched. Subject "a.json", place
// "$.b[2]" and reason "bad" give: ConfigurationError: Couldn't parse "a.json::$.b[2]": bad. An
// empty place drops the "::" too.
ConfigurationError::ConfigurationError(const QString &subject, const QString &place, const QString &reason)
    : Exception(QStringLiteral("ConfigurationError: Couldn't parse \"") + subject
                    + (place.isEmpty() ? QString() : QStringLiteral("::") + place) + QStringLiteral("\": ") + reason,
                subject, place, reason)
{
}

ConfigFileNotFoundError::ConfigFileNotFoundError(const QString &fileName)
    : ConfigurationError(fileName, QStringLiteral("Failed to open config file"))
{
}

// The subject is the fixed word "config", not a file name, so a handler cannot learn from
// subject() which file was meant.
UnsupportedFormatVersion::UnsupportedFormatVersion(int found, int supported)
    : ConfigurationError(QStringLiteral("config"),
                         QStringLiteral("Found format_version %1, supported is <= %2").arg(found).arg(supported))
{
}

} // namespace Tebik
