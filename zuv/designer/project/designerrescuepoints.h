#pragma once

#include "zuv/tools/rescuepointsmodel.h"

#include <QString>

class ProjectManagementUI;
class QWidget;

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {
struct ProjectFileInfo;
}

//! The Designer's knowledge of its rescue points: copies of its working project database.
class RescuePointHelper : public Zuv::Sui::RescuePointsModel::Helper
{
public:
    RescuePointHelper(const QString &prefix, const Tebik::DeviceConfigRepo *repository,
                      ProjectManagementUI *projectManagement);

    Zuv::Sui::RescuePointInfo inspect(const QString &filePath) override;
    //! Opens the file as an unnamed project, so the rescue file stays as it is.
    void restore(const QString &filePath) override;

private:
    QString mPrefix;
    const Tebik::DeviceConfigRepo *mRepository;
    ProjectManagementUI *mProjectManagement;
};

//! The five lines of a rescue point's details; the name is escaped.
QString rescuePointDetailsHtml(const QString &name, const Tebil::ProjectFileInfo &info);

//! Lists the Designer's rescue points in a modal dialog over \a window.
void showDesignerRescuePoints(QWidget *window, const Tebik::DeviceConfigRepo *repository,
                              ProjectManagementUI *projectManagement);
