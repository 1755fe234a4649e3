#pragma once

#include <QString>

namespace Tebik {
class Exception;
} // namespace Tebik

namespace Zuv {

//! The options of the batch modes as a user types them, naming the mode in its failure line.
namespace BatchMode {
inline const QString xovIdx = QStringLiteral("--xovIdx");
inline const QString dsdgen = QStringLiteral("--dsdgen");
inline const QString paddgen = QStringLiteral("--paddgen");
inline const QString scriptDad = QStringLiteral("--scriptDad");
inline const QString patchScenario = QStringLiteral("--patchScenario");
} // namespace BatchMode

/*!
 * Whoever starts a batch run at a terminal reads no log file: a run that
 * fails tells them on the standard error, in one line, what it could not
 * read or write and why, as "<program>: <mode>: <text>". The log keeps its
 * own, fuller lines. Line breaks inside the text become spaces.
 */
void reportBatchFailure(const QString &mode, const QString &text);

//! cannot read "<file>": <reason>
QString cannotRead(const QString &file, const QString &reason);
//! cannot write "<file>": <reason>
QString cannotWrite(const QString &file, const QString &reason);

/*!
 * Why error says that file could not be used, for a user: without the
 * error's class tag, and without the file name when the error is about that
 * file (a place inside a JSON document stays, as "at $.member").
 */
QString reasonAbout(const QString &file, const Tebik::Exception &error);
//! The message without the error's class tag.
QString userText(const QString &message);

//! cannotRead(file, reason), where an absent file gives "no such file" and an empty one "the file
//! is empty", whatever the reason said.
QString readFailure(const QString &file, const QString &reason);
//! readFailure(file, reasonAbout(file, error)).
QString readFailure(const QString &file, const Tebik::Exception &error);

} // namespace Zuv
