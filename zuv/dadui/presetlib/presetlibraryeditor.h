/*
 * Declares the page widget and its links to the models behind it. The detail texts are built by
 * const helpers that return HTML, while the two public update methods put the current state on
 * screen.
 */
#pragma once

#include <QList>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QTextBrowser;

namespace Tebik {
class EmptyRoomHint;
class ExtendedBusyAnimation;
}

namespace Tebil {
class DeviceSpecObject;
class FilterModelPresetSearch;
class LocalPresetLibraryGlobalModel;
class PresetObject;
class ScenarioDbManager;
class SystemConnectedDevicesModel;
class UserPresetLocalNameValidator;
}

namespace Zuv::Sui {
class UserPresetTableView;
}

namespace Zuv::Dad {

/*!
 * The "Preset Lib" page: the scenario's own presets with search, rename and
 * details, and, for a scenario that declares encoder slot assignments, the
 * upload and examine dialogs of the read-only device library.
 */
class PresetLibraryEditor : public QWidget
{
    Q_OBJECT

public:
    // The manager is required and needs a scenario; devices may be null. Both must outlive the
    // page, which keeps the bare pointers.
    PresetLibraryEditor(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *devices,
                        QWidget *parent = nullptr);
    ~PresetLibraryEditor() override;

    // Both updates work from the current state and take no arguments, so calling them more often
    // than needed does no harm.
    void updateReadOnlyGroup();
    void updateDetailView();

    // The model is a child of the page and is deleted with it, so callers must not keep the
    // pointer longer.
    Tebil::LocalPresetLibraryGlobalModel *libraryModel() const { return mLibrary; }

private:
    QString presetDetailHtml(Tebil::PresetObject *preset) const;
    QString selectionDetailHtml(const QList<Tebil::PresetObject *> &presets) const;
    QString componentListHtml(Tebil::DeviceSpecObject *spec) const;
    QString fallbackScenarioHtml(Tebil::PresetObject *preset) const;
    void openRenameEditor(const Tebil::PresetObject *preset);
    void deletePreset(const Tebil::PresetObject *preset);
    void openUploadDialog();
    void openExamineDialog();

    Tebil::ScenarioDbManager *mManager;
    Tebil::SystemConnectedDevicesModel *mDevices;
    Tebil::UserPresetLocalNameValidator *mValidator = nullptr;
    Tebil::LocalPresetLibraryGlobalModel *mLibrary = nullptr;
    // Sits between the library and the table; rows and indexes of the two differ and need mapping.
    Tebil::FilterModelPresetSearch *mSearch = nullptr;
    Tebik::ExtendedBusyAnimation *mBusy = nullptr;

    QLineEdit *mSearchEdit = nullptr;
    Zuv::Sui::UserPresetTableView *mTable = nullptr;
    QTextBrowser *mDetailView = nullptr;
    Tebik::EmptyRoomHint *mEmptyHint = nullptr;
    QGroupBox *mReadOnlyGroup = nullptr;
};

} // namespace Zuv::Dad
