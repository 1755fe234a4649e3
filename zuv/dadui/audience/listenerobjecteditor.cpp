/*
 * Edits one listener object at a time in a form built wholly in code. A row picked in the header
 * reaches showRow(), which binds the connector to that object, renews the per-object connections
 * and lets updateUi() fit the form to the object's kind. New rows and model resets move the
 * header's selection, so the form follows the model by the same path as a user's click. The shown
 * object is held in mObject, a QPointer that turns null when the object dies, so the actions test
 * it before use. Edits and displayed values run through the connector's column bindings, not
 * through code here.
 */
#include "zuv/dadui/audience/listenerobjecteditor.h"

#include "zuv/dadui/audience/exportaudiencedistributiondialog.h"
#include "zuv/dadui/audience/lisoareageompages.h"
#include "zuv/dadui/audience/lisoaveragepage.h"
#include "zuv/dadui/editors/objecteditorheader.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace Zuv::Dad {

namespace {

// This is both the lower limit of the level boxes and the value that stands for "no level": a spin
// box at its minimum shows its special text instead of a number. A real level of -100 dB or less
// therefore also reads "-", and one above the ceiling is shown as 200.
constexpr double kLevelFloor = -100.0;
constexpr double kLevelCeiling = 200.0;

QLabel *lisoHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    heading->setProperty("ziz4_style", QStringLiteral("heading"));
    return heading;
}

QFrame *lisoSunkenLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

//! A position or direction field with its label before it, as one grid cell.
QDoubleSpinBox *lisoPlaceBox(QGridLayout *grid, int row, int column, const QString &label, const char *name,
                             double minimum, double maximum, const QString &suffix, QWidget *parent)
{
    // The cell layout has no parent until addLayout() hands it to the grid; the label and the box
    // belong to the given parent widget from the start.
    auto *cell = new QHBoxLayout;
    cell->setSpacing(3);
    auto *text = new QLabel(label, parent);
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    // Step and decimals are defaults for metres; a caller with another unit changes them on the
    // returned box, as buildForm() does for the angle.
    box->setSingleStep(0.1);
    box->setDecimals(2);
    box->setSuffix(suffix);
    text->setBuddy(box);
    cell->addWidget(text);
    cell->addWidget(box);
    grid->addLayout(cell, row, column);
    return box;
}

//! The design width, unless the widest value with its suffix would be cut.
void lisoFixPlaceWidth(QDoubleSpinBox *box)
{
    // The size hint depends on range, decimals and suffix, so those must be set before this call.
    // If the scaled design width is 75 and the hint 92, the box becomes 92 wide; with a hint of 60
    // it stays at 75.
    box->setFixedWidth(qMax(Tebik::UiScale::px(75), box->sizeHint().width()));
}

QDoubleSpinBox *lisoLevelBox(const char *name, const QString &suffix, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setRange(kLevelFloor, kLevelCeiling);
    box->setDecimals(1);
    // Shown when the value equals the minimum, so it works together with the range set above:
    // change that lower limit alone and lisoShowLevel() no longer produces the dash.
    box->setSpecialValueText(QStringLiteral("-"));
    box->setSuffix(suffix);
    return box;
}

//! A level that is not a number (none computed) reads as the floor, where the box shows "-".
void lisoShowLevel(QWidget *widget, const QVariant &value)
{
    // The cast is unchecked: this function may be bound to QDoubleSpinBox widgets alone, as
    // bindFields() does.
    auto *box = static_cast<QDoubleSpinBox *>(widget);
    bool ok = false;
    const double level = value.toDouble(&ok);
    // Both tests are needed: an empty variant fails the conversion, while a NaN converts with ok
    // set to true. So 87.3 shows as 87.3, and an empty value or NaN becomes -100 and reads "-".
    box->setValue(ok && !std::isnan(level) ? level : kLevelFloor);
}

/*!
 * A stacked widget asks for the height of its tallest page: the pages not
 * shown ask for none, so that the stack is as high as the shown one. Their
 * widths still count, and the column keeps the width of the widest page.
 */
void fitStackToItsPage(QStackedWidget *stack)
{
    // The policies go stale with each page change, so this has to run again whenever another page
    // becomes current; buildForm() ties it to currentChanged for that.
    for (int index = 0; index < stack->count(); ++index) {
        QWidget *page = stack->widget(index);
        QSizePolicy policy = page->sizePolicy();
        policy.setVerticalPolicy(index == stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        page->setSizePolicy(policy);
    }
    // Makes the layout around the stack ask for its size again; otherwise the sections below could
    // keep the place the former page gave them.
    stack->updateGeometry();
}

QLabel *lisoLevelLabel(const char *name, const QString &text, QDoubleSpinBox *box, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(box);
    return label;
}

} // namespace

// The export action has no QObject parent, since the unique_ptr owns it; the other helpers are
// children of the editor. The form is built first because binding, connecting and the header's
// setup all use its widgets.
ListenerObjectEditor::ListenerObjectEditor(Tebil::ScenarioDbManager *manager, QList<QAction *> newObjectActions,
                                           QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mObjects(manager->listenerObjectsModel())
    , mConnector(new WidgetModelConnector(this))
    , mCloneAction(new QAction(tr("Clone Current Audience Area"), this))
    , mExportAction(std::make_unique<QAction>(tr("Export Distribution over Audience Area"), nullptr))
    , mExportDialog(new ExportAudienceDistributionDialog(manager, this))
{
    buildForm();
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // The list was passed by value, so the separator and the clone action are added to the
    // editor's copy and the caller's list stays as it was.
    newObjectActions << separator << mCloneAction;

    // The item data is the resolution in metres: 20 cm goes with 0.2. Both combo boxes are filled
    // before bindFields(), because the first item added makes a combo box select it and report a
    // change, which must not happen while an object's column is bound.
    mResolutionBox->addItem(tr("Medium Resolution (1 m)"), 1.0);
    mResolutionBox->addItem(tr("High Resolution (20 cm)"), 0.2);
    mResolutionBox->addItem(tr("Very High Res. (5 cm)"), 0.05);
    mAsymOriSelector->addItem(tr("Left"), 0);
    mAsymOriSelector->addItem(tr("Right"), 1);
    bindFields();

    // Comes after buildForm() has given the angle box its own decimals and suffix, on which the
    // measured width depends.
    for (QDoubleSpinBox *box : {mXBox, mYBox, mZBox, mPhiBox})
        lisoFixPlaceWidth(box);
    mCreateAutoEqButton->setIcon(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("adjustments"), 0));

    connect(mHeader, &ObjectEditorHeader::objectSelected, this, &ListenerObjectEditor::showRow);
    connect(mHeader, &ObjectEditorHeader::removeRequested, this, &ListenerObjectEditor::removeCurrent);
    connect(mCreateAutoEqButton, &QPushButton::clicked, this, &ListenerObjectEditor::createSubsystem);
    connect(mColourButton, &QPushButton::clicked, this, &ListenerObjectEditor::changeColour);
    connect(mExportDistriButton, &QPushButton::clicked, this, &ListenerObjectEditor::exportDistribution);
    connect(mCloneAction, &QAction::triggered, this, &ListenerObjectEditor::cloneCurrent);
    connect(mExportAction.get(), &QAction::triggered, this, &ListenerObjectEditor::exportDistribution);

    // Called after objectSelected is connected, so that a selection made during the setup already
    // reaches showRow().
    mHeader->setup(mConnector, mObjects, 2, newObjectActions);

    // Connected after the header's selector model, so the selector already holds the rows these select.
    connect(mObjects, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) {
        // When several rows arrive at once, the first of them is shown.
        mHeader->setCurrentIndex(first);
        updateExportAction();
    });
    connect(mObjects, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the last row is selected. An empty model gives 0 - 1 = -1, which showRow()
        // takes as "nothing shown".
        mHeader->setCurrentIndex(mObjects->rowCount() - 1);
        updateExportAction();
    });
    // A removal selects nothing here; it matters for the export action because the last audience
    // area may have gone.
    connect(mObjects, &QAbstractItemModel::rowsRemoved, this, &ListenerObjectEditor::updateExportAction);
    // A request from the model names its own area and goes straight to the dialog, whatever object
    // the form shows.
    connect(mObjects, &Tebil::ListenerObjectsModel::distributionExportRequestedFor, mExportDialog,
            &ExportAudienceDistributionDialog::openForArea);

    // Needed even if no row was selected: showRow() returns early when it goes from no object to
    // no object, and the form would then keep all its controls visible and enabled.
    updateUi();
    updateExportAction();
}

// Defined here because the unique_ptr must see the complete QAction type to delete it, and the
// header only declares that class.
ListenerObjectEditor::~ListenerObjectEditor() = default;

void ListenerObjectEditor::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__ListenerObjectEditor"));
    setWindowTitle(tr("Form"));
    resize(389, 633);
    auto *layout = new QVBoxLayout(this);

    mHeader = new ObjectEditorHeader(this);
    mHeader->setObjectName(QStringLiteral("headerWidget"));
    layout->addWidget(mHeader);

    // The area pages are tall: on a short screen the form scrolls instead of
    // making the whole editor column, and with it the window, taller than the screen.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling, anything wider than the viewport would be cut; the minimum width
    // set at the end of this block of widgets prevents that.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the contents grow and shrink with the viewport; without it they would keep their own
    // size and the stretch at the bottom would have no effect.
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *form = new QVBoxLayout(contents);
    form->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(contents);
    layout->addWidget(scroll);

    // The groups start as children of the editor, but adding them to the form layout moves them
    // into the scrolled contents. A group left out of that layout would lie unscrolled over the
    // form.
    mBasicControls = new QWidget(this);
    mBasicControls->setObjectName(QStringLiteral("basicControlsWidget"));
    // No fixed minimum size on the two groups: it would replace their layouts' minimum and squeeze the
    // rows over each other in a short tab.
    mBasicControls->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *basic = new QGridLayout(mBasicControls);
    basic->setContentsMargins(0, 0, 0, 0);
    for (int column = 0; column < 3; ++column)
        basic->setColumnStretch(column, 1);
    basic->addWidget(lisoHeading(tr("<h3>Position (front centre)</h3>"), mBasicControls), 0, 0, 1, 2);
    const QString metres = tr(" m");
    // The spin boxes clamp to these limits, so a coordinate beyond 10 km, or a height beyond 1 km,
    // cannot be entered.
    mXBox = lisoPlaceBox(basic, 1, 0, tr("x = "), "xBox", -10000, 10000, metres, mBasicControls);
    mYBox = lisoPlaceBox(basic, 1, 1, tr("y = "), "yBox", -10000, 10000, metres, mBasicControls);
    mZBox = lisoPlaceBox(basic, 1, 2, tr("z = "), "zBox", -1000, 1000, metres, mBasicControls);
    mZBox->setToolTip(tr("height"));
    basic->addWidget(lisoHeading(tr("<h3>Orientation</h3>"), mBasicControls), 2, 0, 1, 3);
    mPhiBox = lisoPlaceBox(basic, 3, 0, tr("φ = "), "phiBox", 0, 360, tr("°"), mBasicControls);
    // Angles are whole degrees: 12.4 is shown as 12. With wrapping, stepping up from 360 goes on
    // at 0, and stepping down from 0 goes to 360.
    mPhiBox->setSingleStep(1.0);
    mPhiBox->setDecimals(0);
    mPhiBox->setWrapping(true);
    // Left empty here and filled in the constructor; updateUi() shows it for right trapeziums and
    // hides it otherwise.
    mAsymOriSelector = new QComboBox(mBasicControls);
    mAsymOriSelector->setObjectName(QStringLiteral("asymOriSelector"));
    basic->addWidget(mAsymOriSelector, 3, 1);
    form->addWidget(mBasicControls);

    mExtraStack = new QStackedWidget(this);
    mExtraStack->setObjectName(QStringLiteral("extraStack"));
    // Hidden (a position shows no page), the stack takes no room, and shown it is as high as its current
    // page: the sections below follow the rows shown instead of the tallest page of another kind.
    mExtraStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    mRectPage = new LisoAreaGeomPageRect(mExtraStack);
    mRectPage->setObjectName(QStringLiteral("rectPage"));
    mSectorPage = new LisoAreaGeomPageSector(mExtraStack);
    mSectorPage->setObjectName(QStringLiteral("sectorPage"));
    mAnnulPage = new LisoAreaGeomPageAnnularSector(mExtraStack);
    mAnnulPage->setObjectName(QStringLiteral("annulPage"));
    mTrapezPage = new LisoAreaGeomPageTrapez(mExtraStack);
    mTrapezPage->setObjectName(QStringLiteral("trapezPage"));
    mAveragePage = new LisoAveragePage(mExtraStack);
    mAveragePage->setObjectName(QStringLiteral("averagePage"));
    for (QWidget *page : std::initializer_list<QWidget *>{mRectPage, mSectorPage, mAnnulPage, mTrapezPage,
                                                          mAveragePage})
        mExtraStack->addWidget(page);
    mExtraStack->setCurrentIndex(2);
    // Called by hand for the first page, since currentChanged is connected on the next line; later
    // page changes reach it by the signal.
    fitStackToItsPage(mExtraStack);
    connect(mExtraStack, &QStackedWidget::currentChanged, this, [this] { fitStackToItsPage(mExtraStack); });
    form->addWidget(mExtraStack);
    form->addWidget(lisoSunkenLine(this));

    auto *soundField = new QWidget(this);
    soundField->setObjectName(QStringLiteral("soundFieldWidget"));
    soundField->setProperty("ziz4_style", QStringLiteral("transparent"));
    auto *sound = new QGridLayout(soundField);
    sound->setContentsMargins(0, 0, 0, 0);
    sound->setColumnStretch(0, 1);
    sound->setColumnStretch(1, 1);
    sound->addWidget(lisoHeading(tr("<h3>Sound Field</h3>"), soundField), 0, 0, 1, 2);
    mSplBox = lisoLevelBox("splBox", tr(" dB"), soundField);
    mSplBoxA = lisoLevelBox("splBoxA", tr(" dBA"), soundField);
    mSplBoxC = lisoLevelBox("splBoxC", tr(" dBC"), soundField);
    // The boxes are created before their labels, because each label takes its box as its buddy.
    mSplBoxLabel = lisoLevelLabel("splBoxLabel", tr("Total SPL"), mSplBox, soundField);
    mSplBoxALabel = lisoLevelLabel("splBoxALabel", tr("Total SPL (A-weighted)"), mSplBoxA, soundField);
    mSplBoxCLabel = lisoLevelLabel("splBoxCLabel", tr("Total SPL (C-weighted)"), mSplBoxC, soundField);
    sound->addWidget(mSplBoxLabel, 1, 0);
    sound->addWidget(mSplBox, 1, 1);
    sound->addWidget(mSplBoxALabel, 2, 0);
    sound->addWidget(mSplBoxA, 2, 1);
    sound->addWidget(mSplBoxCLabel, 3, 0);
    sound->addWidget(mSplBoxC, 3, 1);
    mIsComputedBox = new QCheckBox(tr("Compute Sound Field"), soundField);
    mIsComputedBox->setObjectName(QStringLiteral("isComputedBox"));
    mIsComputedBox->setChecked(true);
    sound->addWidget(mIsComputedBox, 4, 0);
    mColourButton = new QPushButton(tr("Change Colour ..."), soundField);
    mColourButton->setObjectName(QStringLiteral("colourButton"));
    sound->addWidget(mColourButton, 4, 1);
    mResolutionBox = new QComboBox(soundField);
    mResolutionBox->setObjectName(QStringLiteral("resolutionBox"));
    mResolutionBox->setToolTip(tr("<h3>Mapping Resolution in Top View</h3><p>Note that resolution will be "
                                  "limited for very big areas in order to keep computation times reasonable.</p>"));
    sound->addWidget(mResolutionBox, 5, 0);
    mExportDistriButton = new QPushButton(tr("Export Distribution..."), soundField);
    mExportDistriButton->setObjectName(QStringLiteral("exportDistriButton"));
    mExportDistriButton->setToolTip(tr("Export Distribution over Area..."));
    sound->addWidget(mExportDistriButton, 5, 1);
    form->addWidget(soundField);
    form->addWidget(lisoSunkenLine(this));

    mCreateAutoEqButton = new QPushButton(tr("Create Subsystem for this Object"), this);
    mCreateAutoEqButton->setObjectName(QStringLiteral("createAutoEqButton"));
    form->addWidget(mCreateAutoEqButton);
    // The expanding spacer takes the spare height, so the sections stay together at the top of a
    // tall tab.
    form->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Only the height scrolls: the column stays as wide as the form needs.
    scroll->setMinimumWidth(contents->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back; a new field belongs between two calls in its visual place.
    setTabOrder(mXBox, mYBox);
    setTabOrder(mYBox, mZBox);
    setTabOrder(mZBox, mPhiBox);
    setTabOrder(mPhiBox, mExtraStack);
    setTabOrder(mExtraStack, mSplBox);
    setTabOrder(mSplBox, mIsComputedBox);
    setTabOrder(mIsComputedBox, mColourButton);
    setTabOrder(mColourButton, mExportDistriButton);
    setTabOrder(mExportDistriButton, mCreateAutoEqButton);
}

// Ties each field to a column of the shown object by name. The bindings are made once and hold for
// any object that showRow() later gives to the connector.
void ListenerObjectEditor::bindFields()
{
    mConnector->bindDoubleSpinBox(QStringLiteral("pos_x"), mXBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("pos_y"), mYBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("pos_z"), mZBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("dir_phi"), mPhiBox);
    mConnector->bindCheckable(QStringLiteral("is_computed"), mIsComputedBox);
    mConnector->bindComboBox(QStringLiteral("mapping_resolution"), mResolutionBox);
    // The levels are only read; the boxes cannot be edited, so nothing is ever written back.
    mConnector->bindDisplay(QStringLiteral("calc.spl_total"), mSplBox, lisoShowLevel);
    mConnector->bindDisplay(QStringLiteral("calc.spl_aweighted"), mSplBoxA, lisoShowLevel);
    mConnector->bindDisplay(QStringLiteral("calc.spl_cweighted"), mSplBoxC, lisoShowLevel);
    // Despite the "calc." prefix it shares with the levels, this column is bound like the
    // resolution, as a field the user can change.
    mConnector->bindComboBox(QStringLiteral("calc.orientation"), mAsymOriSelector);
}

Tebil::ListenerObject *ListenerObjectEditor::currentObject() const
{
    return mObject.data();
}

void ListenerObjectEditor::selectObject(Tebil::AbstractPersistentObject *object)
{
    mHeader->selectObject(object);
}

void ListenerObjectEditor::openAddMenu()
{
    mHeader->addButton()->click();
}

// A negative row means no selection. The connector is given the object even when it is the one
// shown already, while the rest is skipped then, so that showingObject is not emitted twice for
// one object.
void ListenerObjectEditor::showRow(int row)
{
    Tebil::ListenerObject *object = row >= 0 ? mObjects->listenerObjectAt(row) : nullptr;
    mConnector->setObject(object, QString());
    if (object == mObject)
        return;
    // Without this the former object would go on refreshing the form. The connections of an object
    // already destroyed may still be in the list; disconnect() merely returns false for them.
    for (const QMetaObject::Connection &connection : std::as_const(mObjectConnections))
        disconnect(connection);
    mObjectConnections.clear();
    mObject = object;
    if (object) {
        // By the time destroyed is emitted the QPointer already reads null, so updateUi() finds no
        // object and shows the empty form instead of touching a dying one.
        mObjectConnections << connect(object, &QObject::destroyed, this, &ListenerObjectEditor::updateUi);
        // The colour has no bound field, so the connector does not show it; the button's icon is
        // redrawn here when that column changes.
        mObjectConnections << connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                      [this](const QString &column) {
                                          if (column == QLatin1String("colour") && mObject)
                                              mColourButton->setIcon(mObject->icon(0));
                                      });
    }
    // The form is brought up to date before the signal, so that listeners find it showing the
    // object they are told about.
    updateUi();
    Q_EMIT showingObject(currentObject());
}

void ListenerObjectEditor::setLevelRowsVisible(bool visible)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{mSplBox, mSplBoxLabel, mSplBoxA, mSplBoxALabel,
                                                            mSplBoxC, mSplBoxCLabel})
        widget->setVisible(visible);
}

void ListenerObjectEditor::showGeometryPage(LisoAreaGeomPage *page)
{
    // The other pages are released before the new one is bound. Going from a sector to a
    // rectangle, the sector page gets null first and cannot write to an object of another kind. A
    // null page releases all four.
    for (LisoAreaGeomPage *candidate :
         std::initializer_list<LisoAreaGeomPage *>{mRectPage, mSectorPage, mAnnulPage, mTrapezPage}) {
        if (candidate != page)
            candidate->setObject(nullptr);
    }
    if (page) {
        mExtraStack->setCurrentWidget(page);
        page->setObject(mObject);
    }
}

// Derives the whole state of the form from the shown object's kind, starting from defaults that
// show nothing, so no trace of the former object's kind remains. It runs for a new object, for
// none, and when the shown one is destroyed.
void ListenerObjectEditor::updateUi()
{
    mHeader->updateButtons();
    Tebil::ListenerObject *object = mObject.data();
    const bool shown = object != nullptr;
    mCreateAutoEqButton->setEnabled(shown);
    mColourButton->setEnabled(shown);
    mIsComputedBox->setEnabled(shown);

    // What each kind shows: the position controls (and whether they can be used), a page, the level
    // rows, the mapping resolution with the export, and whether it may be cloned.
    bool basicShown = false;
    bool basicEnabled = true;
    bool levels = false;
    bool mapping = false;
    bool clonable = false;
    LisoAreaGeomPage *page = nullptr;
    // The value -1 is used for "no object" in the comparisons below; the switch is not entered
    // with it.
    const int kind = shown ? object->objectType() : -1;
    if (shown) {
        switch (kind) {
        // A single point has its own levels, but no area to map or export, and it cannot be
        // cloned.
        case Tebil::ListenerObject::Position:
            basicShown = levels = true;
            break;
        case Tebil::ListenerObject::RectangleArea:
            page = mRectPage;
            break;
        // Both trapezium kinds share one page; the right one gets the left or right selector in
        // addition, further down.
        case Tebil::ListenerObject::TrapeziumArea:
        case Tebil::ListenerObject::RightTrapeziumArea:
            page = mTrapezPage;
            break;
        case Tebil::ListenerObject::SectorArea:
            page = mSectorPage;
            break;
        case Tebil::ListenerObject::AnnularSectorArea:
            page = mAnnulPage;
            break;
        // A group has no position of its own, so the position controls stay hidden. Its page is no
        // geometry page and is therefore set apart from the local page pointer.
        case Tebil::ListenerObject::Average:
            clonable = true;
            break;
        // A kind not named above still shows its position, but greyed, with no page, levels or
        // mapping.
        default:
            basicShown = true;
            basicEnabled = false;
            break;
        }
        // Each kind with a geometry page is an area. A rectangle thus ends with position, page,
        // resolution, export and cloning on, and with the level rows hidden.
        if (page)
            basicShown = mapping = clonable = true;
    }
    const bool average = kind == Tebil::ListenerObject::Average;
    mBasicControls->setVisible(basicShown);
    mBasicControls->setEnabled(basicEnabled);
    showGeometryPage(page);
    // Given null for each other kind, so the page does not hold on to a group that is no longer
    // shown.
    mAveragePage->setAverage(average ? object : nullptr);
    if (average)
        mExtraStack->setCurrentWidget(mAveragePage);
    // For a position the stack is hidden as a whole; the page it last showed stays current, but
    // unbound.
    mExtraStack->setVisible(page || average);
    setLevelRowsVisible(levels);
    mResolutionBox->setVisible(mapping);
    mExportDistriButton->setVisible(mapping);
    mCloneAction->setEnabled(clonable);

    mAsymOriSelector->setVisible(kind == Tebil::ListenerObject::RightTrapeziumArea);
    if (shown) {
        mColourButton->setIcon(object->icon(0));
        mConnector->updateWidgets();
    }
}

// Depends on the whole model and not on the shown object, hence the calls after inserts, removals
// and resets.
void ListenerObjectEditor::updateExportAction()
{
    // Greyed, the entry says why in the menu's tool tip.
    const bool areas = mObjects->hasListenerAreas();
    mExportAction->setEnabled(areas);
    // With an empty tool tip, QAction falls back to the action's own text.
    mExportAction->setToolTip(areas ? QString()
                                    : tr("The project has no audience area to export the distribution over."));
}

void ListenerObjectEditor::removeCurrent()
{
    // The call may destroy the object, so nothing here touches it afterwards; the form changes
    // through the signals.
    if (mObject)
        mObject->remove();
}

// When the clone arrives as a new row, the rowsInserted handler selects it.
void ListenerObjectEditor::cloneCurrent()
{
    if (mObject)
        mObjects->cloneObject(mObject);
}

void ListenerObjectEditor::createSubsystem()
{
    if (!mObject)
        return;
    Tebil::AutoEqsModel *autoEqs = mManager->autoEqsModel();
    // Returns an id, with a negative one meaning that no subsystem was made. An id is not a row,
    // so it has to be turned into one before the object can be looked up.
    const int id = autoEqs->createAutoEqForListener(mObject);
    if (id < 0)
        return;
    if (Tebil::AutoEqObject *created = autoEqs->autoEqObjectAt(autoEqs->rowOfId(id)))
        Q_EMIT subsystemCreated(created);
}

void ListenerObjectEditor::changeColour()
{
    if (!mObject)
        return;
    const QString title = tr("Change Colour of \"%1\"").arg(mObject->value(QStringLiteral("name")).toString());
    // An invalid colour means that none was chosen. The button's icon is not set here, since the
    // handler made in showRow() follows the change.
    const QColor colour = Tebik::Prompt::instance().getColour(mObject->colour(), this, title);
    // The dialog may have outlived the object.
    if (colour.isValid() && mObject)
        mObject->setColour(colour);
}

void ListenerObjectEditor::exportDistribution()
{
    // The cast gives null when nothing is shown or the object is no area. That can happen, since
    // the menu action is enabled as soon as the project has an area, even while the form shows a
    // position.
    mExportDialog->openForArea(qobject_cast<Tebil::ListenerAreaObject *>(mObject.data()));
}

} // namespace Zuv::Dad
