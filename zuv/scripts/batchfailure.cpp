#include "zuv/scripts/batchfailure.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace Zuv {

namespace {

const QString configurationTag = QStringLiteral("ConfigurationError: ");
const QString parsePrefix = QStringLiteral("ConfigurationError: Couldn't parse \"");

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

QString reasonAbout(const QString &file, const QString &message)
{
    const QString named = parsePrefix + file;
    if (!message.startsWith(named))
        return userText(message);
    const QString rest = message.mid(named.size());
    const QString end = QStringLiteral("\": ");
    if (rest.startsWith(end))
        return rest.mid(end.size());
    const QString root = QStringLiteral("::$");
    const int close = rest.indexOf(end);
    if (!rest.startsWith(root) || close < 0)
        return userText(message);
    const QString place = rest.mid(2, close - 2);
    const QString reason = rest.mid(close + end.size());
    return place == QLatin1String("$") ? reason : QStringLiteral("at %1: %2").arg(place, reason);
}

QString readFailure(const QString &file, const QString &message)
{
    const QFileInfo info(file);
    if (!info.exists())
        return cannotRead(file, QStringLiteral("no such file"));
    // Parsers give an empty file a reason about its first byte.
    if (info.isFile() && info.size() == 0)
        return cannotRead(file, QStringLiteral("the file is empty"));
    return cannotRead(file, reasonAbout(file, message));
}

} // namespace Zuv
