/*
 * Shows the local presets of one scenario device in a combo box and runs save, rename, revert,
 * overwrite and delete through the local preset model. The model's active row drives the selector,
 * and the selector's current row decides what the menu offers. A user's pick goes to the model,
 * and the model's signals bring the result back through synchroniseSelector(). Naming swaps the
 * selector for a line edit, with mEditMode telling finishNaming() whether to rename or to save.
 * setModels() must run before setDatabaseDevice(), since it creates the validator that needs the
 * device.
 */
#include "zuv/dadui/presetlib/dadlocalpresetbox.h"

#include "tebil/scenario/presets/presetssystemmodel.h"

#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/scenarioui/presettablerows.h"
#include "tebil/speakerdefs/presetlibs/userpresetlocalnamevalidator.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/widgetteardown.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

// A function-local static is built on first use, so a creator can register from another file's
// static initialiser whatever the initialisation order. Until then the function is empty and tests
// false, which createFallbacks() checks.
DadLocalPresetBox::FallbackCreation &fallbackCreation()
{
    static DadLocalPresetBox::FallbackCreation creation;
    return creation;
}

QIcon localBoxIcon(const char *name, int variant)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(QString::fromLatin1(name), variant) : QIcon();
}

//! The selector's view of the local model: kind icons and the modified mark.
class ButtonColourProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The display and decoration roles are rewritten; the rest, Qt::EditRole included, passes
    // through. currentName() depends on that: a row shown as "Hall*" still gives the model's plain
    // "Hall" for the menu texts and the rename field.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole) {
            // The row id is tested first: a row without one gets the factory icon whatever its
            // fallback role says, and only rows with one are split into fallback and user.
            if (!QIdentityProxyModel::data(index, Tebil::PresetRowIdRole).toBool())
                return icons().factory;
            return QIdentityProxyModel::data(index, Tebil::IsFallbackPresetRole).toBool() ? icons().fallback
                                                                                          : icons().user;
        }
        if (role == Qt::DisplayRole) {
            const QString text = QIdentityProxyModel::data(index, role).toString();
            return QIdentityProxyModel::data(index, Tebil::PresetObjectRole).toBool() ? text + QLatin1Char('*')
                                                                                     : text;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    struct Icons
    {
        QIcon user;
        QIcon fallback;
        QIcon factory;
    };
    //! Made once, when a style can make them, and kept for the process.
    static const Icons &icons()
    {
        static Icons made;
        // Tries again while all three are null, so a call made before the style exists does not
        // fix empty icons for good. One usable icon is enough to end the retries.
        if (made.user.isNull() && made.fallback.isNull() && made.factory.isNull())
            made = {localBoxIcon("user", 0), localBoxIcon("shield", 0), localBoxIcon("building-factory-2", 0)};
        return made;
    }
};

} // namespace

void DadLocalPresetBox::setFallbackCreation(FallbackCreation creation)
{
    fallbackCreation() = std::move(creation);
}

DadLocalPresetBox::DadLocalPresetBox(QWidget *parent)
    : QWidget(parent)
{
    buildForm();
}

DadLocalPresetBox::~DadLocalPresetBox()
{
    // A name being typed must not be sent by the focus loss of the window's
    // teardown, after this part of the object is gone.
    Tebik::detachFromDescendants(this);
}

void DadLocalPresetBox::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__DadLocalPresetBox"));
    resize(327, 66);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(tr("Local"), this);
    box->setObjectName(QStringLiteral("localPresetGroup"));
    auto *row = new QHBoxLayout(box);
    row->setObjectName(QStringLiteral("horizontalLayout_8"));
    layout->addWidget(box);

    // Page 0 is the selector and page 1 the name field. startNaming() and endNaming() switch by
    // these numbers, so the order of the addWidget() calls must stay.
    mStack = new QStackedWidget(box);
    mStack->setObjectName(QStringLiteral("presetNameStack"));
    auto *selectorPage = new QWidget(mStack);
    selectorPage->setObjectName(QStringLiteral("pageSelector"));
    auto *selectorRow = new QHBoxLayout(selectorPage);
    selectorRow->setObjectName(QStringLiteral("horizontalLayout"));
    selectorRow->setSpacing(0);
    selectorRow->setContentsMargins(0, 0, 0, 0);
    mFilterButton = new QPushButton(localBoxIcon("filter-tabler", 0), QString(), selectorPage);
    mFilterButton->setObjectName(QStringLiteral("filterButton"));
    mFilterButton->setCheckable(true);
    mFilterButton->setToolTip(tr("Filter by Mounting"));
    mFilterButton->setProperty("blockPos", QStringLiteral("left"));
    // A wheel passing over it on the scrolled panel would load another preset.
    mSelector = new Tebik::CautiousComboBox(selectorPage);
    mSelector->setObjectName(QStringLiteral("selector"));
    mSelector->setToolTip(tr("Select Local Preset..."));
    mSelector->setPlaceholderText(tr("<No Local Preset reference>"));
    mSelector->setProperty("blockPos", QStringLiteral("right"));
    selectorRow->addWidget(mFilterButton);
    selectorRow->addWidget(mSelector, 1);
    mStack->addWidget(selectorPage);
    auto *editPage = new QWidget(mStack);
    editPage->setObjectName(QStringLiteral("pageEdit"));
    auto *editRow = new QHBoxLayout(editPage);
    editRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    editRow->setContentsMargins(0, 0, 0, 0);
    mNameEdit = new QLineEdit(editPage);
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    editRow->addWidget(mNameEdit);
    mStack->addWidget(editPage);
    row->addWidget(mStack, 1);

    mMenuButton = new QPushButton(localBoxIcon("menu", 0), QString(), box);
    mMenuButton->setObjectName(QStringLiteral("menuButton"));
    mMenuButton->setProperty("arrow", QStringLiteral("none"));
    row->addWidget(mMenuButton);
    mMenu = new QMenu(this);
    mSaveNewAction = mMenu->addAction(localBoxIcon("save", 1), tr("Save UI state to new Local Preset..."));
    mMenu->addSeparator();
    mCreateFallbacksAction = mMenu->addAction(localBoxIcon("shield", 1), tr("Create Fallback Presets..."));
    mRevertAction = mMenu->addAction(localBoxIcon("arrow-back-up", 1), tr("Revert"));
    mOverwriteAction = mMenu->addAction(localBoxIcon("arrow-forward", 1), tr("Overwrite"));
    mDeleteAction = mMenu->addAction(localBoxIcon("trash", 1), tr("Delete"));
    mRenameAction = mMenu->addAction(localBoxIcon("edit", 1), tr("Rename"));
    mMenuButton->setMenu(mMenu);
    mStack->setCurrentIndex(0);

    connect(mSaveNewAction, &QAction::triggered, this, [this] { startNaming(NewPreset); });
    connect(mRenameAction, &QAction::triggered, this, [this] { startNaming(Rename); });
    connect(mRevertAction, &QAction::triggered, this, &DadLocalPresetBox::revertPreset);
    connect(mOverwriteAction, &QAction::triggered, this, &DadLocalPresetBox::overwritePreset);
    connect(mDeleteAction, &QAction::triggered, this, &DadLocalPresetBox::deletePreset);
    connect(mCreateFallbacksAction, &QAction::triggered, this, &DadLocalPresetBox::createFallbacks);
    // The activated signal comes from the user's choices only, unlike currentIndexChanged, so the
    // setCurrentIndex() calls in synchroniseSelector() cannot load a preset.
    connect(mSelector, QOverload<int>::of(&QComboBox::activated), this, &DadLocalPresetBox::onRowActivated);
    connect(mNameEdit, &QLineEdit::editingFinished, this, &DadLocalPresetBox::finishNaming);
    connect(mFilterButton, &QPushButton::toggled, this, [this](bool on) {
        if (mLocalModel)
            mLocalModel->setFilterByMounting(on);
    });
}

void DadLocalPresetBox::setModels(Tebil::ScenarioDbManager *manager, Tebil::LocalUserPresetModel *localModel)
{
    mManager = manager;
    mLocalModel = localModel;
    if (!localModel)
        return;
    mValidator = new Tebil::UserPresetLocalNameValidator(localModel->presetsModel(), this);
    mNameEdit->setValidator(mValidator);
    mNameEdit->installEventFilter(this);
    Tebik::repolishOnValidation(mNameEdit,
                                [validator = mValidator](const QString &name) { return validator->refusal(name); });
    mSelector->setModel(new ButtonColourProxy(mSelector));
    // The proxy gets its source before the connections below. Qt calls slots in the order of
    // connection, so on a reset or a row change the proxy and the combo box have finished their
    // own index changes when synchroniseSelector() sets the active row.
    static_cast<ButtonColourProxy *>(mSelector->model())->setSourceModel(localModel);
    connect(localModel, &Tebil::LocalUserPresetModel::activeRowChanged, this, &DadLocalPresetBox::synchroniseSelector);
    connect(localModel, &QAbstractItemModel::modelReset, this, &DadLocalPresetBox::synchroniseSelector);
    connect(localModel, &QAbstractItemModel::rowsRemoved, this, &DadLocalPresetBox::synchroniseSelector);
    connect(localModel, &QAbstractItemModel::rowsInserted, this, &DadLocalPresetBox::synchroniseSelector);
    connect(localModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                // The actions are refreshed if the changed range covers the current row in column
                // 0: rows 2 to 5 do so for current row 3, but not for 6 or -1. An empty role list
                // means in Qt that all roles may have changed, so it counts as a change of the
                // text.
                const int current = mSelector->currentIndex();
                if (topLeft.column() == 0 && topLeft.row() <= current && current <= bottomRight.row()
                    && (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
                    updateActions();
            });
    connect(localModel, &Tebil::LocalUserPresetModel::filterByMountingChanged, this, [this] {
        if (mLocalModel)
            mFilterButton->setChecked(mLocalModel->filterByMounting());
    });
    mSelector->setCurrentIndex(localModel->activeRow());
    updateActions();
    mFilterButton->setChecked(localModel->filterByMounting());
}

void DadLocalPresetBox::setDatabaseDevice(Tebil::DeviceObject *device)
{
    mDbDevice = device;
    // The validator takes no null: without a scenario device it stays as it is.
    if (mValidator && device)
        mValidator->setDevice(device);
    // The mounting filter is offered for speaker systems. For other devices or null the button is
    // hidden, and the selector drops its blockPos because it no longer has a neighbour on its
    // left.
    const bool speakerSystem =
        device && device->value(QStringLiteral("category")).toInt() == Tebil::Dad::SpeakerSystem;
    mFilterButton->setVisible(speakerSystem);
    mSelector->setProperty("blockPos", speakerSystem ? QStringLiteral("right") : QString());
    updateActions();
}

void DadLocalPresetBox::synchroniseSelector()
{
    if (mLocalModel)
        mSelector->setCurrentIndex(mLocalModel->activeRow());
    updateActions();
}

QString DadLocalPresetBox::currentName() const
{
    const int row = mSelector->currentIndex();
    return row >= 0 ? mSelector->model()->index(row, 0).data(Qt::EditRole).toString() : QString();
}

// Null when no row is current or the row carries no preset object, so callers must test the result
// before use.
Tebil::PresetObject *DadLocalPresetBox::currentPreset() const
{
    const int row = mSelector->currentIndex();
    return row >= 0 ? mSelector->model()->index(row, 0).data(Tebil::PresetObjectPointerRole).value<Tebil::PresetObject *>()
                    : nullptr;
}

// Hides the actions that need a preset while no row is current, and otherwise names and enables
// them. Revert needs a modified preset, delete and rename need a user preset, overwrite needs
// both. A modified row that is not a user preset can be reverted but not overwritten; an
// unmodified user preset can be deleted or renamed, but neither reverted nor overwritten.
void DadLocalPresetBox::updateActions()
{
    const int row = mSelector->currentIndex();
    const bool current = row >= 0;
    mRevertAction->setVisible(current);
    mOverwriteAction->setVisible(current);
    mDeleteAction->setVisible(current);
    mRenameAction->setVisible(current);
    mCreateFallbacksAction->setVisible(false);
    if (!current)
        return;
    const QString name = currentName();
    mRevertAction->setText(tr("Revert UI to \"%1\"").arg(name));
    mDeleteAction->setText(tr("Delete \"%1\"").arg(name));
    mOverwriteAction->setText(tr("Overwrite \"%1\" with UI state").arg(name));
    mRenameAction->setText(tr("Rename \"%1\"...").arg(name));
    const bool local = mSelector->model()->index(row, 0).data(Tebil::IsUserPresetRole).toBool();
    const bool modified = mLocalModel && mLocalModel->isActivePresetModified();
    mRevertAction->setEnabled(modified);
    mDeleteAction->setEnabled(local);
    mRenameAction->setEnabled(local);
    mOverwriteAction->setEnabled(local && modified);
}

void DadLocalPresetBox::onRowActivated(int row)
{
    // Picking the active row again is ignored, since loadPreset() on that row is what Revert does
    // and would drop the changes made since loading.
    if (mLocalModel && row >= 0 && row < mLocalModel->rowCount() && row != mLocalModel->activeRow())
        mLocalModel->loadPreset(row);
}

// Opens the name field for one of the two modes. Renaming needs a current row, saving as new does
// not. The mode is set before the page changes, so that a focus loss from then on reaches
// finishNaming() with the right mode.
void DadLocalPresetBox::startNaming(EditMode mode)
{
    if (mode == Rename && mSelector->currentIndex() < 0)
        return;
    mEditMode = mode;
    mStack->setCurrentIndex(1);
    if (mode == NewPreset) {
        mNameEdit->setText(Tebil::Pup::defaultPresetName());
        if (mValidator)
            mValidator->setEditedPreset(nullptr);
    } else {
        mNameEdit->setText(currentName());
        if (mValidator)
            mValidator->setEditedPreset(dynamic_cast<Tebil::PresetObjectInterface *>(currentPreset()));
    }
    mNameEdit->setFocus();
    mNameEdit->selectAll();
}

void DadLocalPresetBox::endNaming()
{
    // The mode is cleared before the page is switched: hiding the name field takes its focus and
    // can emit editingFinished again, which finishNaming() ignores in mode None. In the other
    // order Escape could still save the name.
    mEditMode = None;
    mStack->setCurrentIndex(0);
}

void DadLocalPresetBox::finishNaming()
{
    if (mEditMode == None || !mDbDevice)
        return;
    const QString name = mNameEdit->text().trimmed();
    // validate() takes its string by reference and may change it, so it works on a copy. It sees
    // the text as typed, while the trimmed form is stored: " Hall " is checked with its spaces and
    // saved as "Hall".
    QString checked = mNameEdit->text();
    int position = 0;
    const bool acceptable =
        !mNameEdit->validator() || mNameEdit->validator()->validate(checked, position) == QValidator::Acceptable;
    if (mEditMode == Rename) {
        Tebil::PresetObject *preset = currentPreset();
        if (preset && acceptable && name != currentName()) {
            preset->setValue(QStringLiteral("name"), name);
            // The name is held twice, in the stored preset and in the device's live preset.
            // Without this second write the live one would keep the old name.
            if (Tebik::DPreset *live = mDbDevice->dspPreset())
                live->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, name);
        }
    } else if (acceptable && mLocalModel) {
        mLocalModel->saveDeviceStateAs(name);
    }
    endNaming();
}

bool DadLocalPresetBox::eventFilter(QObject *watched, QEvent *event)
{
    // Escape leaves without saving. Returning true stops the key here; otherwise an enclosing
    // dialog could take it as a request to close.
    if (watched == mNameEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        endNaming();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DadLocalPresetBox::revertPreset()
{
    if (mLocalModel && mSelector->currentIndex() >= 0)
        mLocalModel->loadPreset(mSelector->currentIndex());
}

void DadLocalPresetBox::overwritePreset()
{
    if (mLocalModel)
        mLocalModel->overwriteActivePreset();
}

void DadLocalPresetBox::deletePreset()
{
    const int row = mSelector->currentIndex();
    if (!mLocalModel || row < 0)
        return;
    const QString name = currentName();
    Tebil::PresetObject *preset = currentPreset();
    const int fallbacks = preset ? preset->fallbackCount() : 0;
    QMessageBox box(QMessageBox::Question, tr("Delete \"%1\"?").arg(name), QString(), QMessageBox::NoButton,
                    parentWidget());
    box.setTextFormat(Qt::PlainText);
    QAbstractButton *withFallbacks = nullptr;
    QAbstractButton *primaryOnly = nullptr;
    QAbstractButton *plainDelete = nullptr;
    if (fallbacks > 0) {
        box.setText(tr("Irrecoverably delete the preset \"%1\" and its %2 fallback preset(s) from %3?")
                        .arg(name)
                        .arg(fallbacks)
                        .arg(mLocalModel->libraryTitle()));
        withFallbacks = box.addButton(tr("Delete with Fallbacks"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        primaryOnly = box.addButton(tr("Delete Primary Only"), QMessageBox::DestructiveRole);
    } else {
        box.setText(tr("Irrecoverably delete the preset \"%1\" from %2?").arg(name, mLocalModel->libraryTitle()));
        plainDelete = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    }
    QAbstractButton *answer = Tebik::Prompt::instance().exec(box);
    // The null test is needed because buttons that were not created are null too, so a null answer
    // would equal one of them and pass for consent. Cancel differs from all three and returns here
    // as well.
    if (!answer || (answer != withFallbacks && answer != primaryOnly && answer != plainDelete))
        return;
    if (answer == withFallbacks && preset) {
        for (const Tebil::PresetFallback &fallback : preset->fallbacks()) {
            if (fallback.preset)
                fallback.preset->remove();
        }
    }
    // The fallbacks' removal may have moved the primary's row.
    const int primaryRow = preset ? mLocalModel->rowOfPreset(preset) : row;
    // With the primary at row 5 and two fallbacks at rows 2 and 3 removed, the row is now 3, and
    // the old 5 would miss the preset. A negative row means the model does not list the preset,
    // and nothing is deleted.
    if (primaryRow >= 0)
        mLocalModel->deletePresets({primaryRow});
}

void DadLocalPresetBox::createFallbacks()
{
    Tebil::PresetObject *preset = currentPreset();
    if (!preset || !mDbDevice || !fallbackCreation())
        return;
    // The cast gives null when the device is not a beam-steered loudspeaker system, so the
    // registered function has to cope with a null system.
    fallbackCreation()(mManager, qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(mDbDevice.data()), preset, this);
}

} // namespace Zuv::Dad
