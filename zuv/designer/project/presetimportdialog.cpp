#include "zuv/designer/project/presetimportdialog.h"

#include "zuv/designer/project/projectmanagementui.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/widgets/filedialogcolumns.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PresetImportDialog::PresetImportDialog(const Tebik::DeviceConfigRepo *repository, int currentDeviceTypeId,
                                       const QString &startDirectory, QWidget *parent)
    : QDialog(parent)
    , mRepository(repository)
    , mCurrentDeviceTypeId(currentDeviceTypeId)
    , mBrowser(new QFileDialog)
    , mInfo(new QLabel(this))
    , mPresetList(new QListView(this))
{
    setWindowTitle(tr("Import Presets from Project..."));
    // No narrower than the files' columns and the presets beside them need: the layout holds the width.
    setMinimumHeight(480);
    resize(640, 480);

    mBrowser->setDirectory(startDirectory);
    mBrowser->setNameFilter(tr("Designer Project File (*.%2)").arg(ProjectManagementUI::projectFileSuffix));
    mBrowser->setLabelText(QFileDialog::Accept, tr("Import Presets"));
    mBrowser->setOption(QFileDialog::DontUseNativeDialog);
    mBrowser->setFileMode(QFileDialog::ExistingFile);
    mBrowser->setWindowFlags(Qt::Widget);
    Tebik::fitFileDialogColumns(mBrowser);

    mInfo->setTextFormat(Qt::RichText);
    mInfo->setWordWrap(true);
    mInfo->setFixedWidth(150);
    mPresetList->setSelectionMode(QAbstractItemView::MultiSelection);
    mPresetList->setFixedWidth(150);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    auto *side = new QVBoxLayout;
    side->setContentsMargins(9, 9, 9, 9);
    side->setSizeConstraint(QLayout::SetFixedSize);
    side->addWidget(mInfo);
    side->addWidget(mPresetList);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mBrowser);
    layout->addWidget(line);
    layout->addLayout(side);

    connect(mBrowser, &QFileDialog::accepted, this, &PresetImportDialog::onBrowserAccepted);
    connect(mBrowser, &QFileDialog::rejected, this, &QDialog::reject);
    connect(mBrowser, &QFileDialog::currentChanged, this, &PresetImportDialog::onCurrentChanged);

    qDebug() << "Starting in directory" << startDirectory;
    updateState();
}

PresetImportDialog::~PresetImportDialog()
{
    // The list shows the source project's model: let go of it before the project closes.
    mPresetList->setModel(nullptr);
}

QString PresetImportDialog::selectedFile() const
{
    return mBrowser->selectedFiles().value(0);
}

QSet<int> PresetImportDialog::selectedPresetIds() const
{
    QSet<int> ids;
    if (!mSource || !mPresetList->selectionModel() || !mSource->presetModel())
        return ids;
    for (const QModelIndex &index : mPresetList->selectionModel()->selectedRows(1))
        ids.insert(mSource->presetModel()->idAt(index.row()));
    return ids;
}

void PresetImportDialog::onCurrentChanged(const QString &path)
{
    mPresetList->setModel(nullptr);
    if (path.endsWith(QLatin1Char('.') + ProjectManagementUI::projectFileSuffix) && QFileInfo(path).isFile())
        mSource = Tebil::DbManager::openReadOnly(mRepository, path);
    else
        mSource.reset();
    updateState();
}

PresetImportDialog::State PresetImportDialog::deriveState() const
{
    if (!mSource)
        return NoProject;
    switch (mSource->projectStatus()) {
    case Tebil::DbManager::Okay:
        break;
    case Tebil::DbManager::CannotOpen:
        return CannotOpen;
    default:
        return UnreadableFormat;
    }
    const Tebil::ProjectSettings *settings = mSource->projectSettings();
    const int sourceType = settings ? Tebil::settingsDeviceTypeId(*settings) : 0;
    if (settings && sourceType == mCurrentDeviceTypeId)
        return SameType;
    if (settings && Tebil::haveSameConfigType(sourceType, mCurrentDeviceTypeId))
        return ConvertibleType;
    return IncompatibleType;
}

void PresetImportDialog::updateState()
{
    mState = deriveState();
    const bool listed = mState == ConvertibleType || mState == SameType;
    if (listed && mSource->presetModel()) {
        mPresetList->setModel(mSource->presetModel());
        mPresetList->setModelColumn(1);
        mPresetList->selectAll();
    } else {
        mPresetList->setModel(nullptr);
    }
    mPresetList->setVisible(mState >= IncompatibleType);
    mPresetList->setEnabled(listed);

    static const char *const messages[] = {
        QT_TR_NOOP("Please select a Designer Project File to the left."),
        QT_TR_NOOP("I cannot open this file."),
        QT_TR_NOOP("This file is not in a format that I can read."),
        QT_TR_NOOP("Presets cannot be imported from this project, as it belongs to an incompatible device type"),
        QT_TR_NOOP("Selected presets will on import be converted."),
        QT_TR_NOOP("The presets selected below will be imported:"),
    };
    QString info;
    if (mState == IncompatibleType || mState == ConvertibleType) {
        const Tebil::ProjectSettings *settings = mSource->projectSettings();
        const QString sourceName =
            settings ? Tebil::deviceTypeNameLookup(Tebil::settingsDeviceTypeId(*settings)) : QStringLiteral("-");
        info += tr("<h3>Current Project Type</h3>%1").arg(Tebil::deviceTypeNameLookup(mCurrentDeviceTypeId).toHtmlEscaped());
        info += tr("<h3>Selected Project Type</h3>%1").arg(sourceName.toHtmlEscaped());
    }
    info += QStringLiteral("<p>%1</p>").arg(tr(messages[mState]));
    mInfo->setText(info);

    // The browser sets its own button after a selection change; this runs after it.
    QTimer::singleShot(0, this, [this, listed] {
        if (QPushButton *button = importButton())
            button->setEnabled(listed);
    });
}

QPushButton *PresetImportDialog::importButton() const
{
    const auto *buttons = mBrowser->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

void PresetImportDialog::onBrowserAccepted()
{
    if (canImport()) {
        accept();
        return;
    }
    // The browser accepted on its own (double click, Enter) without anything
    // to import: it hid itself, so it comes back and the dialog stays.
    qDebug() << "Nothing importable selected, the import waits";
    mBrowser->setVisible(true);
}
