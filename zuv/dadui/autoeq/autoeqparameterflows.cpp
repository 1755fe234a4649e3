/*
 * Runs the file dialogs that move an automatic EQ's parameter set between a file and its object.
 * Both flows return early without an object, ask for a path starting in the remembered folder,
 * take an empty path as a cancel, and store the folder only once the transfer has succeeded. The
 * folder lives in QSettings under one key, so loading and saving share it. Reading reports failure
 * through an empty optional and writing through an exception, and each ends in a critical box.
 */
#include "zuv/dadui/autoeq/autoeqparameterflows.h"
#include "tebik/preset/util/filenames.h"

#include "zuv/dad/autoeq/autoeqparameterfile.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <exception>

namespace Zuv {
namespace Dad {

namespace {

const char *const Context = "Zuv::Dad::ModelCurveWidget";
const QString PathKey = QStringLiteral("autoEqParamPath");

// Free functions have no tr() of their own, so the context is passed by hand; with another context
// the lookup would miss translations filed under this one.
QString tr(const char *text)
{
    return QCoreApplication::translate(Context, text);
}

QString lastFolder()
{
    // The documents folder counts only until a path has been stored.
    return QSettings().value(PathKey, Tebik::existingUserFolder(QStandardPaths::DocumentsLocation)).toString();
}

void rememberFolderOf(const QString &path)
{
    QSettings().setValue(PathKey, QFileInfo(path).absolutePath());
}

QString fileFilter()
{
    return tr("Auto EQ Parameters") + QStringLiteral(" (*.%1)").arg(autoEqParameterFileSuffix());
}

} // namespace

std::optional<Tebik::AutoEqConfig> loadAutoEqParameters(QWidget *parent, Tebil::AutoEqObject *object)
{
    if (!object)
        return std::nullopt;
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        parent, tr("Load Auto EQ Parameters from File..."), lastFolder(), fileFilter());
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<Tebik::AutoEqConfig> parameters = readAutoEqParameterFile(path);
    if (!parameters) {
        Tebik::Prompt::instance().critical(parent, tr("Unreadable Auto EQ Parameters"),
                                           tr("The file \"%1\" could not be read as Auto EQ Parameters.").arg(path));
        return std::nullopt;
    }
    // Reached only with a completely read set, so an unreadable file leaves the object's
    // parameters as they were.
    object->setParameters(*parameters);
    rememberFolderOf(path);
    return parameters;
}

bool saveAutoEqParameters(QWidget *parent, Tebil::AutoEqObject *object)
{
    if (!object)
        return false;
    const QString name = object->name();
    // An object named "Left" is offered as "Left.aeq" in the remembered folder.
    const QString suggested = QDir(lastFolder()).filePath(Tebik::sanitizeFileName(name) + QLatin1Char('.')
                                                          + autoEqParameterFileSuffix());
    const QString path =
        getSaveFileNameWithSuffix(parent, tr("Save Auto EQ Parameters to File..."), suggested, fileFilter());
    if (path.isEmpty())
        return false;
    try {
        writeAutoEqParameterFile(object->parameters(), path);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Auto EQ Parameters" << path << "couldn't be written:" << QString::fromUtf8(e.what());
        // Passing both texts to one arg() call fills them in a single pass, so a "%2" inside the
        // object's name is not taken for the path's placeholder.
        Tebik::Prompt::instance().critical(
            parent, tr("Failed Saving Auto EQ Parameters"),
            tr("Auto EQ Parameters for Subsystem \"%1\" could not be saved to %2.").arg(name, path));
        return false;
    }
    rememberFolderOf(path);
    return true;
}

} // namespace Dad
} // namespace Zuv
