/*
 * Builds the preset library page and keeps its texts in step with the scenario. Presets sit in a
 * library model, a search model filters it, and the table shows the search model, so a row has to
 * be mapped whenever it passes between table and library. Changes of selection, resets and added
 * or removed rows lead to a fresh detail text. Rename and delete requests arrive as signals of the
 * library model and are carried out through the table. The buttons of the read-only group open
 * modal dialogs that work on the same scenario.
 */
#include "zuv/dadui/presetlib/presetlibraryeditor.h"

#include "zuv/dadui/presetlib/readonlylibexaminedialog.h"
#include "zuv/dadui/presetlib/readonlylibuploaddialog.h"
#include "zuv/tools/validatingdelegate.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/tables/partiallysortableheaderview.h"
#include "tebil/devpresetsui/userpresettableview.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/presetlibcheck.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/filtermodelpresetsearch.h"
#include "tebil/scenarioui/localpresetlibraryglobalmodel.h"
#include "tebil/scenarioui/presettablerows.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/userpresetlocalnamevalidator.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Zuv::Dad {

// The models are made first, because the table and its delegate take them, and the signals are
// connected once the widgets exist. The manager must not be null, as its presets model and
// scenario are used straight away; devices may be null.
PresetLibraryEditor::PresetLibraryEditor(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *devices,
                                         QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mDevices(devices)
{
    mValidator = new Tebil::UserPresetLocalNameValidator(manager->presetsModel(), this);
    // Without a devices model the library gets a null device mapper instead of failing here.
    mLibrary = new Tebil::LocalPresetLibraryGlobalModel(manager, devices ? devices->deviceMapper() : nullptr, this);
    mSearch = new Tebil::FilterModelPresetSearch(mLibrary, this);

    resize(402, 475);
    auto *layout = new QVBoxLayout(this);
    mSearchEdit = new QLineEdit(this);
    mSearchEdit->setObjectName(QStringLiteral("quickSearchEdit"));
    mSearchEdit->setClearButtonEnabled(true);
    mSearchEdit->setPlaceholderText(tr("Search in Preset Lib"));
    layout->addWidget(mSearchEdit);

    mTable = new Zuv::Sui::UserPresetTableView(this);
    mTable->setObjectName(QStringLiteral("overviewTable"));
    // Replacing the header comes before the resize modes and the sorting below: those act on the
    // header the view has at that moment and would be lost with it.
    mTable->setHorizontalHeader(new Tebik::PartiallySortableHeaderView({0, 1}, mTable));
    // This call gives the table the selection model that updateDetailView() is connected to
    // further down. Setting another model later would replace that selection model and leave the
    // connection on the old one.
    mTable->setModel(mSearch);
    // No click or key opens an editor by itself. Renaming goes through openRenameEditor(), which
    // first tells the validator which preset is being edited.
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setDragEnabled(true);
    mTable->setDragDropMode(QAbstractItemView::DragDrop);
    // A drop without modifier keys copies, so that dragging a preset does not by default ask for
    // its removal at the source.
    mTable->setDefaultDropAction(Qt::CopyAction);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setShowGrid(false);
    mTable->setSortingEnabled(true);
    mTable->setProperty("hasHeader", true);
    mTable->verticalHeader()->hide();
    mTable->setItemDelegate(new Tebik::FancyTableDelegate(mTable));
    // A column delegate takes precedence over the general one set above, so names in column 0 are
    // edited under the validator while the other columns keep the general delegate. The view does
    // not own its delegates, hence the table as parent.
    auto *nameDelegate = new Zuv::Sui::ValidatingDelegate(mValidator, mTable);
    nameDelegate->explainRefusals([validator = mValidator](const QString &name) { return validator->refusal(name); });
    mTable->setItemDelegateForColumn(0, nameDelegate);
    // The mode for all columns has to be set before the exception for column 0, since it would
    // overwrite that exception. Both need the model in place, because the sections come from its
    // columns.
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mTable->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(mTable);
    // An empty library leaves the table a blank pane: it says how presets come into it.
    mEmptyHint = Tebik::EmptyRoomHint::belowRows(mTable);

    mDetailView = new QTextBrowser(this);
    mDetailView->setObjectName(QStringLiteral("detailView"));
    // The fixed vertical policy keeps the details at their hinted height, so extra height of the
    // page goes to the table.
    mDetailView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(mDetailView);

    mReadOnlyGroup = new QGroupBox(tr("Read-only Device Lib"), this);
    mReadOnlyGroup->setObjectName(QStringLiteral("readOnlyGroup"));
    auto *groupLayout = new QHBoxLayout(mReadOnlyGroup);
    auto *uploadButton = new QPushButton(QIcon::fromTheme(QStringLiteral("device-tablet-up")), tr("Upload..."), mReadOnlyGroup);
    uploadButton->setObjectName(QStringLiteral("readOnlyUploadButton"));
    auto *examineButton = new QPushButton(tr("Examine Device..."), mReadOnlyGroup);
    examineButton->setObjectName(QStringLiteral("readOnlyExamineButton"));
    groupLayout->addWidget(uploadButton);
    groupLayout->addWidget(examineButton);
    layout->addWidget(mReadOnlyGroup);

    mBusy = new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this);

    connect(mSearchEdit, &QLineEdit::textChanged, mSearch, &Tebil::FilterModelPresetSearch::setSearchText);
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PresetLibraryEditor::updateDetailView);
    // A reset clears the selection without a selectionChanged signal, so the details of a preset
    // that is no longer selected would otherwise stay on view.
    connect(mSearch, &QAbstractItemModel::modelReset, this, &PresetLibraryEditor::updateDetailView);
    // The summary counts the library, which grows and shrinks without a reset.
    connect(mLibrary, &QAbstractItemModel::rowsInserted, this, &PresetLibraryEditor::updateDetailView);
    connect(mLibrary, &QAbstractItemModel::rowsRemoved, this, &PresetLibraryEditor::updateDetailView);
    connect(uploadButton, &QPushButton::clicked, this, &PresetLibraryEditor::openUploadDialog);
    connect(examineButton, &QPushButton::clicked, this, &PresetLibraryEditor::openExamineDialog);
    Tebil::Scenario *scenario = manager->scenario();
    connect(scenario, &Tebil::Scenario::reloaded, this, &PresetLibraryEditor::updateReadOnlyGroup);
    // The group's visibility is worked out from the scenario's description info, so changes of
    // other columns are passed over.
    connect(scenario, &Tebil::Scenario::somethingChanged, this, [this](const QString &column) {
        if (column == QLatin1String("description"))
            updateReadOnlyGroup();
    });
    connect(mLibrary, &Tebil::LocalPresetLibraryGlobalModel::presetRenameRequested, this,
            &PresetLibraryEditor::openRenameEditor);
    connect(mLibrary, &Tebil::LocalPresetLibraryGlobalModel::presetDeleteRequested, this,
            &PresetLibraryEditor::deletePreset);
    // The animation is switched on here and off by both the finished and the failed signal; a new
    // way for a download to end must switch it off as well.
    connect(mLibrary, &Tebil::LocalPresetLibraryGlobalModel::downloadStarted, this, [this](const QString &what) {
        mBusy->setText(what);
        mBusy->setBusy(true);
    });
    connect(mLibrary, &Tebil::LocalPresetLibraryGlobalModel::downloadFinished, this, [this] { mBusy->setBusy(false); });
    connect(mLibrary, &Tebil::LocalPresetLibraryGlobalModel::downloadFailed, this, [this](const QString &explanation) {
        // This has to come before the message box, which blocks until the user closes it; the
        // animation would run on behind it.
        mBusy->setBusy(false);
        // The explanation is escaped because it is put into HTML: a "<" in it has to show as a
        // character and not start a tag.
        QMessageBox::critical(this, tr("Preset Download Failed"),
                              tr("<h3>Failed to download presets from device:</h3> %1").arg(explanation.toHtmlEscaped()),
                              QMessageBox::Ok);
    });
    connect(mLibrary, &Tebil::LocalPresetLibraryGlobalModel::presetSourceIdentificationFailed, this, [this] {
        QMessageBox::critical(this, tr("Failed to Determine Source Configuration"),
                              tr("The preset cannot be copied to this scenario, as the configuration of the source "
                                 "device could not be determined unambiguously. It may be needed to identify the "
                                 "source device in this scenario."),
                              QMessageBox::Ok);
    });

    // The library and the scenario may hold data already, for which no signal will come, so both
    // displays are filled once by hand.
    updateDetailView();
    updateReadOnlyGroup();
}

// The models, the validator and the widgets go with this widget as its Qt children. The manager
// and the devices model were passed in and are not deleted here.
PresetLibraryEditor::~PresetLibraryEditor() = default;

// The info is read anew from the scenario on each call, so nothing has to be kept up to date
// between calls. The manager must have a scenario, as its pointer is dereferenced.
void PresetLibraryEditor::updateReadOnlyGroup()
{
    const Tebil::PresetLibDescriptionInfo info(*mManager->scenario());
    mReadOnlyGroup->setVisible(info.hasMinis());
}

// Takes the selected rows of the table back to library rows, fetches their presets and chooses one
// of three texts: a summary for none, full details for one, the common traits for several.
void PresetLibraryEditor::updateDetailView()
{
    QModelIndexList rows = mTable->selectionModel()->selectedRows(0);
    QModelIndexList sourceRows;
    // The selection is in rows of the search model. Row 0 there may be row 5 of the library, so
    // unmapped rows would show the wrong presets.
    for (const QModelIndex &row : rows)
        sourceRows << mSearch->mapToSource(row);
    QList<Tebil::PresetObject *> presets;
    // Null entries are dropped, so the texts below can use each pointer unchecked. If nothing else
    // was selected, the summary appears.
    for (Tebil::PresetObject *preset : mLibrary->presetsAt(sourceRows)) {
        if (preset)
            presets << preset;
    }
    const int count = mSearch->presetCount();
    mEmptyHint->setText(count > 0 ? QString()
                                  : tr("Presets come here as you save a device's settings with \"Save UI State to "
                                       "Local Preset\" on its Preset Library page of the Device tab, or download "
                                       "them there from a connected device."));
    // One preset has a text of its own; other counts go through the plural form, so an empty
    // library reads "Preset Lib contains 0 presets".
    if (presets.isEmpty())
        mDetailView->setHtml(count == 1 ? tr("Preset Lib contains one preset")
                                        : tr("Preset Lib contains %n presets", nullptr, count));
    else if (presets.size() == 1)
        mDetailView->setHtml(presetDetailHtml(presets.first()));
    else
        mDetailView->setHtml(selectionDetailHtml(presets));
}

// Puts the text together from the top and returns as soon as the category has no more to add.
// Texts from the preset are escaped, as they go into HTML.
QString PresetLibraryEditor::presetDetailHtml(Tebil::PresetObject *preset) const
{
    QString html = QStringLiteral("<h3>%1</h3>").arg(preset->name().toHtmlEscaped());
    Tebil::DeviceSpecObject *spec = preset->deviceSpecObject();
    // Everything after this reads the specification, so a preset without one ends with its name
    // and the error.
    if (!spec)
        return html + tr("<p><b>ERROR</b>: Preset contains no device specification</p>");
    html += tr("<p>of type <b>%1</b></p>").arg(spec->description().toHtmlEscaped());
    // An Amplifier adds its base preset, a SpeakerSystem its components and fallback text, and an
    // Amplifier2 stops at the type line.
    switch (spec->identity().category) {
    case Tebil::DeviceIdentity::Amplifier:
        return html + tr("<p>based on <b>%1</b></p>").arg(preset->basePresetName().toHtmlEscaped());
    case Tebil::DeviceIdentity::SpeakerSystem:
        return html + componentListHtml(spec) + fallbackScenarioHtml(preset);
    case Tebil::DeviceIdentity::Amplifier2:
        return html;
    default:
        return html + tr("<p><b>ERROR</b>: Unknown device category</p>");
    }
}

// Compares the presets by the address of their specification object: they count as one type only
// if they share that object. With specifications A, A and B the loop ends at the third preset with
// "of different types". The list must not be empty, because the first preset sets the measure.
QString PresetLibraryEditor::selectionDetailHtml(const QList<Tebil::PresetObject *> &presets) const
{
    // Called for two presets and more: one alone has its own details.
    QString html = tr("<h3>%n presets selected</h3>", nullptr, presets.size());
    Tebil::DeviceSpecObject *spec = presets.first()->deviceSpecObject();
    for (Tebil::PresetObject *preset : presets) {
        if (preset->deviceSpecObject() != spec)
            return html + tr("<p>of different types</p>");
    }
    // Reached with null when none of the presets has a specification: they passed the comparison
    // as equal, but there is no type to name.
    if (!spec)
        return html;
    html += tr("<p>of type <b>%1</b></p>").arg(spec->description().toHtmlEscaped());
    // The components belong to the shared specification and so hold for the whole selection. The
    // fallback text belongs to a single preset and is left to presetDetailHtml().
    if (spec->identity().category == Tebil::DeviceIdentity::SpeakerSystem)
        html += componentListHtml(spec);
    return html;
}

// Gives a numbered list in the order of the specification's components, or an empty string for a
// setup that is not extensible, so callers can append the result without a check.
QString PresetLibraryEditor::componentListHtml(Tebil::DeviceSpecObject *spec) const
{
    const Tebil::DeviceIdentity &identity = spec->identity();
    if (!spec->systemDescription().isExtensible(identity.clusterSetup))
        return QString();
    const Tebil::SpeakerLibrary *library = mManager->speakerLibrary();
    QString html = QStringLiteral("<ol>");
    for (const Tebil::ComponentRef &component : identity.components) {
        // Without a speaker library the stored component type stands in for the readable name.
        const QString name = library ? library->component(component.componentType).info().name : component.componentType;
        // Both values go into one arg() call, so a "%2" inside a component name is not taken for a
        // placeholder. The angle has one decimal in the user's number format: 12.5 may read
        // "12,5".
        html += tr("<li>%1 (at %2°)</li>")
                    .arg(name.toHtmlEscaped(), QLocale().toString(component.mountAngle, 'f', 1));
    }
    return html + QStringLiteral("</ol>");
}

QString PresetLibraryEditor::fallbackScenarioHtml(Tebil::PresetObject *preset) const
{
    const Tebil::FallbackText fallback = Tebil::fallbackTextOf(preset);
    const QString text = fallback.description;
    // No description means no heading either; the result can be appended as it is.
    if (text.isEmpty())
        return QString();
    return QStringLiteral("<h4>") + tr("Fallback Scenario") + QStringLiteral("</h4><p>") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

// Goes from the preset to its library row and on to its table row. A preset that is not in the
// library, or that the search hides, has no table row, and the request ends without an editor.
void PresetLibraryEditor::openRenameEditor(const Tebil::PresetObject *preset)
{
    const int sourceRow = mLibrary->rowOfPreset(preset);
    const QModelIndex index = sourceRow < 0 ? QModelIndex() : mSearch->mapFromSource(mLibrary->index(sourceRow, 0));
    if (!index.isValid())
        return;
    // Must come before the editor opens, since the delegate of column 0 checks names with this
    // validator. The signal delivers a const preset while the validator takes a non-const
    // interface, hence the two casts.
    mValidator->setEditedPreset(dynamic_cast<Tebil::PresetObjectInterface *>(const_cast<Tebil::PresetObject *>(preset)));
    mTable->setCurrentIndex(index);
    // The public edit() forces the editor open although the table has no edit triggers.
    static_cast<QAbstractItemView *>(mTable)->edit(index);
}

void PresetLibraryEditor::deletePreset(const Tebil::PresetObject *preset)
{
    const int sourceRow = mLibrary->rowOfPreset(preset);
    const QModelIndex index = sourceRow < 0 ? QModelIndex() : mSearch->mapFromSource(mLibrary->index(sourceRow, 0));
    // The table needs its own row number, which sorting and search can make differ from the
    // library's: library row 7 may be table row 2. A preset hidden by the search is not deleted.
    if (index.isValid())
        mTable->confirmAndDeleteRow(index.row());
}

// A new dialog is built for each click, so it starts from the scenario as it is then; exec()
// returns once the dialog is closed.
void PresetLibraryEditor::openUploadDialog()
{
    ReadOnlyLibUploadDialog dialog(mManager->presetsModel(), mDevices, *mManager->scenario(), this);
    dialog.exec();
}

// The dialog checks the library for duplicates while it is built, so reopening it after a change
// of the presets repeats that check.
void PresetLibraryEditor::openExamineDialog()
{
    ReadOnlyLibExamineDialog dialog(mManager->presetsModel(), mDevices, *mManager->scenario(), this);
    dialog.exec();
}

} // namespace Zuv::Dad
