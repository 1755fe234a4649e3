/*
 * Offers the installed speaker definitions as a list and adds the chosen one to the scenario's
 * devices under a default name. The confirm button follows the list's selection and resets of the
 * library model, while a double click goes to accept directly. Two further buttons lead to
 * installing and managing definitions through the definition manager window.
 */
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"

#include "zuv/tools/definitions/dsdmanagerwindow.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/util/latin1field.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/windowgeometry.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zuv {
namespace Dad {

namespace {
// The name field of a system with its own DSP holds 32 Latin-1 bytes with the terminator.
constexpr int addSystemDspNameWidth = 32;
} // namespace

// The configuration must not be null; it is used only here, to fetch the library model. The models
// and the manager window are borrowed.
AddSpeakerSystemDialog::AddSpeakerSystemDialog(Tebil::ScenarioConfiguration *configuration,
                                               Tebil::DevicesModel *devices, DsdManagerWindow *definitionManager,
                                               QWidget *parent)
    : QDialog(parent)
    , mSystems(configuration->speakerLibraryModel())
    , mDevices(devices)
    , mDefinitionManager(definitionManager)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Zuv__Dad__AddSpeakerSystemDialog"));
    resize(400, 300);
    // Opened again and again while the array designer lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
    setWindowTitle(tr("Add Speaker System"));

    mLayout = new QVBoxLayout(this);
    mLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Made without a parent, since addLayout further down hands it to the main layout.
    mListLayout = new QVBoxLayout();
    mListLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    // No spacing and no bottom margin, so that the list and the import button below it touch. The
    // joinWithBelow and joinWithAbove properties mark the same pair. A margin of -1 keeps the
    // layout's default.
    mListLayout->setSpacing(0);
    mListLayout->setContentsMargins(-1, -1, -1, 0);
    mList = new QListView(this);
    mList->setObjectName(QStringLiteral("systemLibraryList"));
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mList->setProperty("joinWithBelow", true);
    mListLayout->addWidget(mList);
    mImportButton = new QPushButton(tr("Install Speaker Definition..."), this);
    mImportButton->setObjectName(QStringLiteral("importDsdButton"));
    mImportButton->setProperty("joinWithAbove", true);
    // Without a style instance the button simply has no icon.
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        mImportButton->setIcon(style->icon(QStringLiteral("package"), 0));
    mListLayout->addWidget(mImportButton);
    mLayout->addLayout(mListLayout);
    mManageButton = new QPushButton(tr("Manage Speaker Definitions ..."), this);
    mManageButton->setObjectName(QStringLiteral("manageDsdButton"));
    mLayout->addWidget(mManageButton);
    mButtonBox = new QDialogButtonBox(this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setOrientation(Qt::Horizontal);
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mLayout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &AddSpeakerSystemDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &AddSpeakerSystemDialog::reject);

    // Has to come before the connection to the selection model, which is created here.
    mList->setModel(mSystems);
    connect(mList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddSpeakerSystemDialog::updateOkButton);
    // A model reset drops the selection without emitting selectionChanged, so without this
    // connection the button could stay enabled with nothing selected.
    connect(mSystems, &QAbstractItemModel::modelReset, this, &AddSpeakerSystemDialog::updateOkButton);
    // The double click has selected its item by the time it arrives.
    connect(mList, &QAbstractItemView::doubleClicked, this, &AddSpeakerSystemDialog::accept);
    connect(mImportButton, &QPushButton::clicked, this,
            [this] { DsdManagerWindow::installDsd(mDefinitionManager, this); });
    connect(mManageButton, &QPushButton::clicked, this, [this] {
        // Without a manager window the button does nothing.
        if (mDefinitionManager)
            mDefinitionManager->showNormal();
    });
    // Disables the button at the start, as nothing is selected yet.
    updateOkButton();
}

AddSpeakerSystemDialog::~AddSpeakerSystemDialog() = default;

void AddSpeakerSystemDialog::updateOkButton()
{
    // Exactly one row is asked for because accept adds only the first.
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(mList->selectionModel()->selectedRows().size() == 1);
}

void AddSpeakerSystemDialog::showDialog()
{
    // Restores a minimised dialog as well. The selection is not touched, so an earlier choice is
    // still there when the dialog is reopened.
    showNormal();
    raise();
}

void AddSpeakerSystemDialog::accept()
{
    const QModelIndexList rows = mList->selectionModel()->selectedRows();
    // accept can also be called without a selection; then nothing is added and the dialog closes.
    if (!rows.isEmpty()) {
        const Tebil::SpeakerSystemDescription description = mSystems->systemDescription(rows.first().row());
        // A definition named "Sub" gives "My Sub"; one without a name gives "My -- unknown --".
        QString name = tr("My %1").arg(description.name().isEmpty() ? tr("-- unknown --") : description.name());
        // Done after the prefix is added, because the whole name has to fit the field. Of its 32
        // bytes one is the terminator, and the untranslated "My " takes 3, which leaves 28 for the
        // definition's own name. Systems without their own DSP keep the full name.
        if (description.hasOwnDsp())
            name = Tebik::fixupName(name, addSystemDspNameWidth);
        // A negative result means failure. The user is told before the dialog closes, while it can
        // still be the parent of the message.
        if (mDevices->addSpeakerSystem(description.id(), name) < 0) {
            Tebik::Prompt::instance().critical(this, tr("Failed to Add Speaker System..."),
                                               tr("An error occurred when trying to add the speaker system."));
        }
    }
    // Reached in each case, also after a failed add, so the Accepted result does not tell a caller
    // that a system was added.
    QDialog::accept();
}

} // namespace Dad
} // namespace Zuv
