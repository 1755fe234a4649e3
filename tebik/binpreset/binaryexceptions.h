#pragma once

#include "tebik/preset/util/exception.h"

#include <QString>

namespace Tebik {

//! A fixed-size read found fewer bytes than it needs.
class SplitOffParseFailed : public Exception
{
public:
    SplitOffParseFailed(quint64 requested, quint64 left);
};

class PresetListParseFailed : public Exception
{
public:
    explicit PresetListParseFailed(const QString &detail);
};

//! A preset list met a second entry with the same identifying texts.
class DuplicateInfoException : public Exception
{
public:
    DuplicateInfoException(const QString &first, const QString &second);
    DuplicateInfoException(const DuplicateInfoException &other) = default;
    DuplicateInfoException &operator=(const DuplicateInfoException &other) = default;
    ~DuplicateInfoException() override;

    QString first() const { return mFirst; }
    QString second() const { return mSecond; }

private:
    QString mFirst;
    QString mSecond;
};

// TreeImportFailure (image to tree) lives with the rest of the family in the preset core.

//! Writing a preset tree into a binary image failed; the text is the thrower's.
class TreeExportFailure : public TreeItemError
{
public:
    explicit TreeExportFailure(const QString &message);
};

} // namespace Tebik
