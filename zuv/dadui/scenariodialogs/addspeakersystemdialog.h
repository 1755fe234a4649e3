#pragma once

#include <QDialog>

class QDialogButtonBox;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace Tebil {
class DevicesModel;
class ScenarioConfiguration;
class SpeakerLibraryModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class DsdManagerWindow;

/*!
 * Adds one loudspeaker system of the installed speaker definitions to the
 * scenario under a default name, and leads to installing or managing the
 * definitions. The main window keeps one dialog; its selection survives
 * between openings.
 */
class AddSpeakerSystemDialog : public QDialog
{
    Q_OBJECT

public:
    //! Nothing passed in is owned.
    AddSpeakerSystemDialog(Tebil::ScenarioConfiguration *configuration, Tebil::DevicesModel *devices,
                           DsdManagerWindow *definitionManager, QWidget *parent = nullptr);
    ~AddSpeakerSystemDialog() override;

    void showDialog();
    void accept() override;

    QListView *systemLibraryList() const { return mList; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }

public Q_SLOTS:
    void updateOkButton();

private:
    Tebil::SpeakerLibraryModel *mSystems;
    Tebil::DevicesModel *mDevices;
    DsdManagerWindow *mDefinitionManager;
    QVBoxLayout *mLayout;
    QVBoxLayout *mListLayout;
    QListView *mList;
    QPushButton *mImportButton;
    QPushButton *mManageButton;
    QDialogButtonBox *mButtonBox;
};

} // namespace Dad
} // namespace Zuv
