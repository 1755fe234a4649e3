#pragma once

#include "tebil/scenario/devices/deviceobject.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace Tebil {
class BeamLoudspeakerSystemObject;
class LocalUserPresetModel;
class PresetObject;
class ScenarioDbManager;
class UserPresetLocalNameValidator;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The compact "Local" box of the DAD device editor: which local preset the
 * shown scenario device refers to, switching to another one, and the
 * operations on the reference (save as new, revert, overwrite, rename,
 * delete with or without its fallbacks) in one menu.
 */
class DadLocalPresetBox : public QWidget
{
    Q_OBJECT

public:
    enum EditMode { None = 0, Rename = 1, NewPreset = 2 };
    Q_ENUM(EditMode)

    /*!
     * Runs the fallback preset creation for a preset of a beam-steered
     * system modally, parented to the box; the dialog that does it
     * registers itself here.
     */
    using FallbackCreation = std::function<void(Tebil::ScenarioDbManager *manager,
                                                Tebil::BeamLoudspeakerSystemObject *system,
                                                Tebil::PresetObject *preset, QWidget *parent)>;
    static void setFallbackCreation(FallbackCreation creation);

    explicit DadLocalPresetBox(QWidget *parent = nullptr);
    ~DadLocalPresetBox() override;

    //! Once, after construction.
    void setModels(Tebil::ScenarioDbManager *manager, Tebil::LocalUserPresetModel *localModel);
    //! The shown scenario device; null for none.
    void setDatabaseDevice(Tebil::DeviceObject *device);

    EditMode editMode() const { return mEditMode; }
    QMenu *menu() const { return mMenu; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void updateActions();
    void synchroniseSelector();
    void onRowActivated(int row);
    void startNaming(EditMode mode);
    void finishNaming();
    void endNaming();
    void revertPreset();
    void overwritePreset();
    void deletePreset();
    void createFallbacks();
    QString currentName() const;
    Tebil::PresetObject *currentPreset() const;

    Tebil::ScenarioDbManager *mManager = nullptr;
    QPointer<Tebil::LocalUserPresetModel> mLocalModel;
    Tebil::UserPresetLocalNameValidator *mValidator = nullptr;
    QPointer<Tebil::DeviceObject> mDbDevice;
    EditMode mEditMode = None;

    QStackedWidget *mStack = nullptr;
    QPushButton *mFilterButton = nullptr;
    QComboBox *mSelector = nullptr;
    QLineEdit *mNameEdit = nullptr;
    QPushButton *mMenuButton = nullptr;
    QMenu *mMenu = nullptr;
    QAction *mSaveNewAction = nullptr;
    QAction *mCreateFallbacksAction = nullptr;
    QAction *mRevertAction = nullptr;
    QAction *mOverwriteAction = nullptr;
    QAction *mDeleteAction = nullptr;
    QAction *mRenameAction = nullptr;
};

} // namespace Zuv::Dad
