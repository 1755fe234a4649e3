/*
 * Connects the general rescue point list to the Designer's project files. showDesignerRescuePoints
 * gives a RescuePointHelper to the model and shows that model in a dialog; inspect turns a file
 * into a list entry, and restore passes the chosen file to the project management. The helper
 * keeps plain pointers to the repository and the project management, so both must outlive the
 * dialog.
 */
#include "zuv/designer/project/designerrescuepoints.h"

#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/tools/restorerescuepointdialog.h"

#include "tebil/db/dbmanager.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

namespace {

QString rescueText(const char *text)
{
    return QCoreApplication::translate("RescuePointHelper", text);
}

} // namespace

RescuePointHelper::RescuePointHelper(const QString &prefix, const Tebik::DeviceConfigRepo *repository,
                                     ProjectManagementUI *projectManagement)
    : mPrefix(prefix)
    , mRepository(repository)
    , mProjectManagement(projectManagement)
{
}

// Every arg call works on its own line of text before the lines are joined, so a name containing
// "%1" is not filled in by a later value. The preset count goes to translate itself, which
// replaces %n and picks the plural form.
QString rescuePointDetailsHtml(const QString &name, const Tebil::ProjectFileInfo &info)
{
    return rescueText("<strong>DDD or Model Name</strong>: %1<br/>").arg(name.toHtmlEscaped())
           + rescueText("<strong>Full Model Id</strong>: %1<br/>").arg(info.deviceSpec().toString())
           + rescueText("<strong>File Version</strong>: %1<br/>").arg(info.fileVersion)
           + rescueText("<strong>Status</strong>: %1<br/>").arg(Tebil::DbManager::statusText(info.status).toHtmlEscaped())
           + QCoreApplication::translate("RescuePointHelper", "<strong>Content</strong>: %n preset(s)<br/>", nullptr,
                                         info.presetCount);
}

Zuv::Sui::RescuePointInfo RescuePointHelper::inspect(const QString &filePath)
{
    Zuv::Sui::RescuePointInfo entry;
    // dirName gives the last part of the path, here the file name: "rescue/a.db" yields "a.db",
    // from which the time is read with the prefix.
    entry.timeStamp = Zuv::Sui::rescuePointTime(QDir(filePath).dirName(), mPrefix);
    const Tebil::ProjectFileInfo info = Tebil::DbManager::probeProjectFile(mRepository, filePath);
    entry.displayName = info.name;
    entry.details = rescuePointDetailsHtml(info.name, info);
    switch (info.status) {
    case Tebil::DbManager::Okay:
        entry.state = Zuv::Sui::RescuePointState::Understood;
        break;
    case Tebil::DbManager::NewerVersion:
        entry.state = Zuv::Sui::RescuePointState::NewerVersion;
        break;
    // Any status other than the two above ends up here, including one added to DbManager later.
    default:
        entry.state = Zuv::Sui::RescuePointState::Unreadable;
        break;
    }
    return entry;
}

void RescuePointHelper::restore(const QString &filePath)
{
    mProjectManagement->openProjectFile(filePath, true);
}

void showDesignerRescuePoints(QWidget *window, const Tebik::DeviceConfigRepo *repository,
                              ProjectManagementUI *projectManagement)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // Themed icons exist once the application style has installed its provider.
    const QIcon deleteIcon =
        style && style->iconProvider() ? style->icon(QStringLiteral("trash"), 3) : QIcon();
    auto helper = std::make_unique<RescuePointHelper>(Zuv::designerRescuePrefix, repository, projectManagement);
    const QDir directory = Tebik::appDataSubDir(QStringLiteral("rescue"));

    // Handling events once lets the wait cursor appear before the model and dialog are built. User
    // input is held back, so that a click cannot start something else in between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The model takes over the helper, which is null in this function from here on. It is declared
    // before the dialog that points to it, and is therefore destroyed after it.
    Zuv::Sui::RescuePointsModel model(directory, Zuv::designerRescuePrefix, std::move(helper), deleteIcon);
    Zuv::Sui::RestoreRescuePointDialog dialog(&model, window);
    // The override cursor applies to the whole application and would otherwise stay over the modal
    // dialog.
    QApplication::restoreOverrideCursor();
    Tebik::Prompt::instance().execDialog(dialog);
}
