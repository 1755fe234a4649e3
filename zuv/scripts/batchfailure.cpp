#include "zuv/scripts/batchfailure.h"

#include "tebik/preset/util/exception.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace Zuv {

namespace {

const QString configurationTag = QStringLiteral("ConfigurationError: ");

QString programName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

} // namespace

void reportBatchFailure(const QString &mode, const QString &text)
{
    QString line = programName() + QStringLiteral(": ");
    if (!mode.isEmpty())
        line += mode + QStringLiteral(": ");
    line += text.simplified() + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString cannotRead(const QString &file, const QString &reason)
{
    return QStringLiteral("cannot read \"%1\": %2").arg(file, reason);
}

QString cannotWrite(const QString &file, const QString &reason)
{
    return QStringLiteral("cannot write \"%1\": %2").arg(file, reason);
}

QString userText(const QString &message)
{
    return message.startsWith(configurationTag) ? message.mid(configurationTag.size()) : message;
}

QString reasonAbout(const QString &file, const Tebik::Exception &error)
{
    if (error.reason().isEmpty() || error.subject() != file)
        return userText(error.message());
    const QString &place = error.place();
    // The document as a whole is the file itself.
    if (place.isEmpty() || place == QLatin1String("$"))
        return error.reason();
    return QStringLiteral("at %1: %2").arg(place, error.reason());
}

QString readFailure(const QString &file, const QString &reason)
{
    const QFileInfo info(file);
    if (!info.exists())
        return cannotRead(file, QStringLiteral("no such file"));
    // Parsers give an empty file a reason about its first byte.
    if (info.isFile() && info.size() == 0)
        return cannotRead(file, QStringLiteral("the file is empty"));
    return cannotRead(file, reason);
}

QString readFailure(const QString &file, const Tebik::Exception &error)
{
    return readFailure(file, reasonAbout(file, error));
}

} // namespace Zuv
