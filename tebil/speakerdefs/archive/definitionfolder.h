#pragma once

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Tebil {

/*!
 * Definition files of one kind: those shipped in a built-in folder and those
 * the user installed into a folder of the application-data directory. Each
 * file becomes an entry through a loader; rows address the built-in entries
 * first, then the installed ones.
 */
class DefinitionFolder
{
public:
    using Entry = std::unique_ptr<QObject>;
    //! Opens one file; null leaves the file out.
    using Loader = std::function<Entry(const QString &path)>;

    /*!
     * Opens (and creates when missing) the installed folder folderName inside
     * appDataFolder; a folder that cannot be created ends the program.
     */
    DefinitionFolder(const QDir &builtInFolder, const QDir &appDataFolder, const QString &folderName,
                     const QStringList &nameFilters);
    ~DefinitionFolder();

    //! Files of the built-in folder matching the name filters, in name order.
    void loadBuiltIns(const Loader &loader);
    //! Every file of the installed folder, in name order.
    void loadInstalled(const Loader &loader);
    void clearInstalled();

    int builtInCount() const { return int(mBuiltIns.size()); }
    int installedCount() const { return int(mInstalled.size()); }
    int count() const { return builtInCount() + installedCount(); }
    bool isBuiltInRow(int row) const { return row >= 0 && row < builtInCount(); }
    //! Null outside the rows.
    QObject *entryAt(int row) const;

    /*!
     * Installs a copy of sourcePath named after id (':' written as '_') and
     * loads the installed files again. The copy is written beside the target
     * and replaces it only when complete, so a failed copy keeps the old file.
     */
    void install(const QString &sourcePath, const QString &id, const Loader &loader);
    //! Removes the file named after id and loads the installed files again.
    void uninstall(const QString &id, const Loader &loader);

    QDir installedFolder() const { return mInstalledFolder; }
    //! The installed file that install() writes for id.
    QString installedPathFor(const QString &id) const;

private:
    void load(const QDir &folder, const QStringList &filters, const Loader &loader, std::vector<Entry> &entries);

    QDir mBuiltInFolder;
    QDir mAppDataFolder;
    QString mFolderName;
    QStringList mNameFilters;
    QDir mInstalledFolder;
    std::vector<Entry> mBuiltIns;
    std::vector<Entry> mInstalled;
};

} // namespace Tebil
