/*
 * Supplies the file filter and remembered directory for custom controller files, and runs the
 * whole save: propose a name, ask for the path, write, then remember the directory. The directory
 * lives in QSettings, so it is shared by all callers and survives a restart.
 */
#include "zuv/cuscon/cusconfiledialogs.h"
#include "tebik/preset/util/filenames.h"

#include "tebil/cus/cusconfile.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include <exception>

namespace Zuv::Cus {

namespace {

// Reading and remembering must use the same key; renaming it would forget the directory users
// already have stored.
const char pathKey[] = "cusConPath";

// Free functions have no tr of their own, so the translation context is given by hand and must
// match the one in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("Zuv::Cus::CusConFileDialogs", text);
}

} // namespace

QString cusConFileFilter()
{
    return tr("Custom Controller (*.%1)").arg(QLatin1String(Tebil::Cus::customControllerSuffix));
}

QString cusConDirectory()
{
    return QSettings()
        .value(QLatin1String(pathKey), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
        .toString();
}

void rememberCusConDirectory(const QString &filePath)
{
    QSettings().setValue(QLatin1String(pathKey), QFileInfo(filePath).absolutePath());
}

bool saveCusConWithDialog(QWidget *parent, const Tebik::CusConDefinition &definition,
                          const Tebik::CusConValues *values)
{
    // A name such as "A/B" would be read by filePath as a folder and a file, hence the sanitizing
    // before it is joined to the directory.
    const QString proposed = QDir(cusConDirectory()).filePath(Tebik::sanitizeFileName(definition.nameAsQString()));
    const QString path =
        getSaveFileNameWithSuffix(parent, tr("Save Custom Controller to File..."), proposed, cusConFileFilter());
    if (path.isEmpty())
        return false;
    // The writer reports failure by throwing; returning normally counts as success.
    try {
        Tebil::Cus::writeCusConFile(definition, values, path);
    } catch (const std::exception &e) {
        // "definitinon" as the log has always spelled it, so searches in old logs still match.
        qWarning().noquote() << "CusCon definitinon" << path << "couldn't be written:" << e.what();
        // Names and paths are shown as they are, never read as markup.
        QMessageBox box(QMessageBox::Critical, tr("Failed Saving Custom Controller"),
                        tr("The Custom Controller \"%1\" could not be saved to %2.")
                            .arg(definition.nameAsQString(), path),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        Tebik::Prompt::instance().exec(box);
        return false;
    }
    rememberCusConDirectory(path);
    return true;
}

} // namespace Zuv::Cus
