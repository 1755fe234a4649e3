#pragma once

#include <QByteArray>
#include <QException>
#include <QString>
#include <QVariant>

namespace Tebik {

/*!
 * Base of the program's own exceptions. The message is kept as UTF-8 bytes so
 * that what() can hand them out without conversion.
 *
 * Subclasses add no state and override neither raise() nor clone(): an
 * exception that crosses a future always arrives as a plain Tebik::Exception
 * with the same message, so code waiting on futures catches the base class.
 * What an error is about, which a message only spells out, is kept here for
 * the same reason.
 */
class Exception : public QException
{
public:
    explicit Exception(const QString &message);
    Exception(const Exception &other) = default;
    Exception &operator=(const Exception &other) = default;
    ~Exception() override;

    const char *what() const noexcept override;
    void raise() const override;
    Exception *clone() const override;

    //! The message decoded from its UTF-8 bytes.
    QString message() const { return QString::fromUtf8(mMessage); }

    //! What the error is about (a file, an entry, a key); empty for errors that name nothing.
    const QString &subject() const { return mSubject; }
    //! Where inside the subject, as "$.member[2]" in a JSON document; empty for the subject as a whole.
    const QString &place() const { return mPlace; }
    //! Why, without the subject; empty for errors that name nothing.
    const QString &reason() const { return mReason; }

protected:
    Exception(const QString &message, const QString &subject, const QString &place, const QString &reason);

private:
    QByteArray mMessage;
    QString mSubject;
    QString mPlace;
    QString mReason;
};

//! Common base of the tree item errors; never thrown by itself.
class TreeItemError : public Exception
{
protected:
    using Exception::Exception;
};

class IllegalItemData : public TreeItemError
{
public:
    IllegalItemData(const QVariant &value, const QString &tag);
};

class TreeItemDataOutOfRange : public TreeItemError
{
public:
    TreeItemDataOutOfRange(int value, const QString &tag);
};

class IllegalChildArraySizeError : public TreeItemError
{
public:
    IllegalChildArraySizeError(int count, const QString &parentTag, const QString &childTag,
                               int minElements, int maxElements);
};

class ChildNotFoundError : public TreeItemError
{
public:
    ChildNotFoundError(const QString &parentName, const QString &childTag);
};

class FailedChildCreationError : public TreeItemError
{
public:
    FailedChildCreationError(const QString &parentName, const QString &child, const QString &reason);
};

class TreeItemAddressError : public Exception
{
public:
    TreeItemAddressError(const QString &address, const QString &reason);
};

class PresetSaveFailed : public Exception
{
public:
    explicit PresetSaveFailed(const QString &name);
};

class PresetDescriptionError : public Exception
{
public:
    PresetDescriptionError(const QString &where, const QString &what);
};

class IllegalDeviceName : public Exception
{
public:
    explicit IllegalDeviceName(const QString &name);
};

class TreeImportFailure : public Exception
{
public:
    using Exception::Exception;
};

//! A description entry could not be overwritten; the blob is left as it was.
class ExtensionReplaceFailed : public Exception
{
public:
    //! "Failed to replace extension: <reason>."
    explicit ExtensionReplaceFailed(const QString &reason);
};

class ConfigurationError : public Exception
{
public:
    //! The subject and reason are concatenated verbatim ("%1" stays as it is).
    ConfigurationError(const QString &subject, const QString &reason);

protected:
    //! The message names the subject and the place as "subject::place".
    ConfigurationError(const QString &subject, const QString &place, const QString &reason);
};

class ConfigFileNotFoundError : public ConfigurationError
{
public:
    explicit ConfigFileNotFoundError(const QString &fileName);
};

//! A definition file written for a newer format than this program reads.
class UnsupportedFormatVersion : public ConfigurationError
{
public:
    UnsupportedFormatVersion(int found, int supported);
};

} // namespace Tebik
