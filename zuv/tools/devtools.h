#pragma once

#include "zuv/tools/designerpresetmodel.h"

#include <QMainWindow>

class QAbstractItemModel;
class QPushButton;

namespace Tebik {
class DeviceCommunicator;
} // namespace Tebik

class DeviceCommBox;

/*!
 * The developer tools window: the raw command console and the plain VX4 FIR
 * export of the Designer's current project preset. Created once and kept.
 */
class DevTools : public QMainWindow
{
    Q_OBJECT

public:
    //! The settings key of the last export path.
    static constexpr const char *ExportPathKey = "vx4XmlExportPath";

    //! Without a preset model or an exporter the export is disabled.
    DevTools(Tebik::DeviceCommunicator *communicator, Zuv::Mui::DesignerPresetModel *presetManager,
             QAbstractItemModel *deviceModel, QWidget *parent = nullptr,
             Zuv::Mui::Vx4FirExportFunction exporter = {});
    ~DevTools() override;

    void exportVx4Xml();

    DeviceCommBox *commBox() const { return mCommBox; }
    QPushButton *exportButton() const { return mExportButton; }

private:
    Zuv::Mui::DesignerPresetModel *mPresetManager;
    Zuv::Mui::Vx4FirExportFunction mExporter;
    DeviceCommBox *mCommBox;
    QPushButton *mExportButton;
};
