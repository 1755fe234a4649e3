#pragma once
// Developer project files of every schema version, built from the version
// table, and SPK blobs for their measurement rows.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace ProjectFixture {

//! A complete SPK blob with one channel of n points.
QByteArray spkBlob(int n = 17, float base = 1.0f);

/*!
 * Creates the tables of a project file of the given version at path, with
 * settings (device type 42, vendor 4 and model 7 where the version has them),
 * presets with ids 5 and 9 and one measurement row in each measurement table.
 */
void writeProjectFile(const QString &path, int version, const QString &presetXml = QStringLiteral("<junk/>"));

//! Runs one statement on a file through a short-lived connection.
bool execOn(const QString &path, const QString &sql);
QVariant scalarOn(const QString &path, const QString &sql);
QStringList columnsOf(const QString &path, const QString &table);

} // namespace ProjectFixture
