#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The entry function: a command line becomes a hand-over to the running
// instance, a batch run or the interactive run.
namespace Zuv {

//! Names that make up the single-instance key and the settings location.
struct AppIdentity
{
    QString organisation = QStringLiteral("Brenholt");
    QString application = QStringLiteral("Tarvos");
    QString version = QStringLiteral("1.2.1");
};

//! "open:" and the UTF-8 bytes of the first positional argument, else "raise".
QByteArray applicationMessage(const QStringList &positionalArguments);

/*!
 * What the interactive program sets up before its first window: the
 * application style (live from \a styleDirectory when given), the link colour
 * and the array designer's window. Tests that open the program's windows call
 * it too, so they see what a user sees.
 */
void prepareWindows(const QString &styleDirectory, bool developerMode);

//! The level-meter redraw interval in ms when \a text is an integer from 1 to
//! 1000; otherwise -1.
int parseRedrawInterval(const QString &text);

/*!
 * Puts everything the program keeps per user below \a directory: the
 * application data, and the settings file, which lies in its "settings"
 * folder instead of the per-user configuration folder. A fresh directory is
 * a fresh start. Comes before the first settings object.
 */
void useAppDataDirectory(const QString &directory);

//! Runs the program and returns its exit code.
/*!
 * Registers what the program's libraries need before their first use (meta
 * types, compiled-in resources, installed services). Safe to call again.
 */
void registerLibraries();

//! The registration function of every library the program links (generated from the link graph).
void registerLinkedLibraries();

int runApplication(int argc, char **argv, const AppIdentity &identity = AppIdentity());

} // namespace Zuv
