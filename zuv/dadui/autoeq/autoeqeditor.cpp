/*
 * Shows one automatic EQ at a time in a form with its speakers, its virtual matrix channel, its
 * listener and its warnings. A selection in the header reaches showObjectAt(), which rebinds the
 * form, renews the object's connections and announces the object through showingObject(). Later
 * changes arrive by onObjectChanged(), which postpones a speaker refresh while the manager is in a
 * transition. updateUi() is the common refresh, and also the path taken when the shown object is
 * destroyed. The target response and the EQ model are handed out on request, and the fitting
 * itself is left to a dialog owned by the editor.
 */
#include "zuv/dadui/autoeq/autoeqeditor.h"

#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqwarninglistmodel.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/simulation.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/richtextdelegate.h"

#include <QAction>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

QLabel *autoEqHeading(const char *name, const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    heading->setObjectName(QString::fromLatin1(name));
    heading->setProperty("ziz4_style", QStringLiteral("heading"));
    return heading;
}

} // namespace

AutoEqEditor::FilterSpeakersProxyModel::FilterSpeakersProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

// Stores the object without touching the rows; the list changes once refilter() has run, so the
// two calls belong together.
void AutoEqEditor::FilterSpeakersProxyModel::setObject(Tebil::AutoEqObject *object)
{
    mObject = object;
}

// Copies the object's system ids into a set, so that each row costs one lookup instead of a walk
// through the list. The set is a snapshot: a later change of the object's speakers shows only
// after another refilter(). Without an object it stays empty and no row passes.
void AutoEqEditor::FilterSpeakersProxyModel::refilter()
{
    mSystemIds.clear();
    if (mObject) {
        const QList<int> ids = mObject->loudspeakerSystemIds();
        mSystemIds = QSet<int>(ids.cbegin(), ids.cend());
    }
    invalidateFilter();
}

bool AutoEqEditor::FilterSpeakersProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // Rows are matched by persistent id, not by position. A source model that is missing or of
    // another type fails the cast and rejects the row.
    auto *devices = qobject_cast<Tebil::AbstractPersistentObjectsModel *>(sourceModel());
    return mObject && devices && mSystemIds.contains(devices->idAt(sourceRow));
}

AutoEqEditor::AutoEqEditor(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connectedDevices,
                           Tebik::EqGui *spectrum, QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mAutoEqs(manager->autoEqsModel())
    , mSpeakerFilter(new FilterSpeakersProxyModel(this))
    , mWarningModel(new AutoEqWarningListModel(this))
    , mConnectedDevices(connectedDevices)
    , mDialog(new AutoEqDialog(manager, connectedDevices, this))
    , mConnector(new WidgetModelConnector(this))
{
    // The filter has no object yet and accepts no row, so the speaker list starts empty.
    mSpeakerFilter->setSourceModel(manager->devicesModel());
    buildForm();

    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        mApplyButton->setIcon(style->icon(QStringLiteral("auto-eq"), 1));
    mVmChannelEditor->init(manager->configRepo(), qobject_cast<Tebil::Simulation *>(manager->simulation()));

    mListenerSelector->setModel(manager->listenerObjectsModel());
    mListenerSelector->setModelColumn(2);
    mConnector->bindComboBox(QStringLiteral("listener_object_id"), mListenerSelector);
    mSpeakersList->setModel(mSpeakerFilter);
    mSpeakersList->setModelColumn(2);
    mWarningList->setItemDelegate(new Tebik::RichTextDelegate(0, mWarningList));
    mWarningList->setModel(mWarningModel);

    // Only a reset re-evaluates whether the warning list is visible; rows inserted or removed
    // singly would not show or hide it.
    connect(mWarningModel, &QAbstractItemModel::modelReset, this, &AutoEqEditor::onWarningsReset);
    connect(mHeader, &ObjectEditorHeader::objectSelected, this, &AutoEqEditor::showObjectAt);
    connect(mHeader, &ObjectEditorHeader::removeRequested, this, &AutoEqEditor::removeCurrent);

    mNewAction = new QAction(tr("... new Subsystem"), this);
    // The model is the connection's context object, so the connection ends with the model.
    connect(mNewAction, &QAction::triggered, mAutoEqs, [this] { mAutoEqs->createDefaultAutoEq(); });
    mHeader->setup(mConnector, mAutoEqs, 1, {mNewAction});
    mHeader->setRemovalRefusal([](Tebil::AbstractPersistentObject *object) {
        return tr("\"%1\" still holds speakers: move them into another subsystem first")
            .arg(object->value(QStringLiteral("name")).toString());
    });

    // Connected after the header's selector model, so the selector already holds the rows these select.
    connect(mAutoEqs, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int) { mHeader->setCurrentIndex(first); });
    // After a reset the former row number may stand for another object, so the selection starts
    // again at the first row.
    connect(mAutoEqs, &QAbstractItemModel::modelReset, this, [this] { mHeader->setCurrentIndex(0); });

    connect(mApplyButton, &QPushButton::clicked, this, &AutoEqEditor::openAutoEqDialog);
    connect(mCreateAudienceLabel, &QLabel::linkActivated, this, &AutoEqEditor::createAudienceRequested);
    connect(mSpeakersList, &QListView::doubleClicked, this, &AutoEqEditor::onSpeakerDoubleClicked);
    // A subsystem left without speakers, as after its last one moved into another, says so and how it goes.
    mNoSpeakersHint = Tebik::EmptyRoomHint::belowRows(mSpeakersList);
    // invalidateFilter() reports its effect as inserted or removed rows, so changes that come from
    // the device model itself reach the hint too.
    connect(mSpeakerFilter, &QAbstractItemModel::rowsInserted, this, &AutoEqEditor::updateNoSpeakersHint);
    connect(mSpeakerFilter, &QAbstractItemModel::rowsRemoved, this, &AutoEqEditor::updateNoSpeakersHint);
    connect(mSpeakerFilter, &QAbstractItemModel::modelReset, this, &AutoEqEditor::updateNoSpeakersHint);
    connect(mSpeakerFilter, &QAbstractItemModel::layoutChanged, this, &AutoEqEditor::updateNoSpeakersHint);
    // The plot is optional. With one, hovering works both ways: a band hovered in the channel
    // editor is highlighted in the plot, and a band hovered in the plot is marked in the editor's
    // table.
    if (spectrum) {
        connect(mVmChannelEditor, &VirtualMatrixChannelEditor::eqElementHovered, spectrum,
                &Tebik::EqGui::setHighlightedEq);
        connect(spectrum, &Tebik::EqGui::eqHovered, this, &AutoEqEditor::onPlotEqHovered);
    }

    // The source page depends only on whether there are listeners at all, so changes of their data
    // need no connection here.
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    connect(listeners, &QAbstractItemModel::modelReset, this, &AutoEqEditor::updateSourcePage);
    connect(listeners, &QAbstractItemModel::rowsRemoved, this, &AutoEqEditor::updateSourcePage);
    connect(listeners, &QAbstractItemModel::rowsInserted, this, &AutoEqEditor::updateSourcePage);

    updateUi();
    // Called on its own because updateUi() returns before its source page step while no object is
    // bound.
    updateSourcePage();
    onWarningsReset();
}

AutoEqEditor::~AutoEqEditor() = default;

// Creates and arranges the widgets only; models and signals are attached by the constructor, which
// therefore has to call this before it uses any of them. The header and the warning list lie
// outside the scroll area and stay in view while the form between them scrolls.
void AutoEqEditor::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__AutoEqEditor"));
    setWindowTitle(tr("Form"));
    resize(337, 771);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    mHeader = new ObjectEditorHeader(this);
    mHeader->setObjectName(QStringLiteral("headerWidget"));
    mHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mHeader->setMinimumHeight(35);
    layout->addWidget(mHeader);

    mScrollArea = new QScrollArea(this);
    mScrollArea->setObjectName(QStringLiteral("scrollArea"));
    mScrollArea->setFrameShape(QFrame::NoFrame);
    mScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The virtual matrix channel's EQ table needs the room of its column texts, more
    // than a narrow editor column has: the form scrolls sideways there rather than
    // losing its right part, margin and fields, past the column's edge.
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mScrollArea->setWidgetResizable(true);
    mScrollArea->setMinimumHeight(400);
    auto *contents = new QWidget(mScrollArea);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *inner = new QVBoxLayout(contents);
    inner->setObjectName(QStringLiteral("scrollAreaLayout"));
    // The contents take their minimum and maximum size from this layout, so the scroll area cannot
    // squeeze the fields below what they need and scrolls instead.
    inner->setSizeConstraint(QLayout::SetMinAndMaxSize);
    QMargins margins = inner->contentsMargins();
    margins.setRight(6);
    inner->setContentsMargins(margins);

    mTargetCurveWidget = new QWidget(contents);
    mTargetCurveWidget->setObjectName(QStringLiteral("targetCurveWidget"));
    inner->addWidget(mTargetCurveWidget);
    mSrcCurveWidget = new QWidget(contents);
    mSrcCurveWidget->setObjectName(QStringLiteral("srcCurveWidget"));
    inner->addWidget(mSrcCurveWidget);

    inner->addWidget(autoEqHeading("headingSpeakers", tr("<h3>Speakers</h3>"), contents));
    mSpeakersList = new QListView(contents);
    mSpeakersList->setObjectName(QStringLiteral("associatedSpeakersList"));
    mSpeakersList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The list is for display: it takes neither focus nor selection. Double clicks are still
    // reported, and onSpeakerDoubleClicked() relies on that.
    mSpeakersList->setFocusPolicy(Qt::NoFocus);
    mSpeakersList->setSelectionMode(QAbstractItemView::NoSelection);
    inner->addWidget(mSpeakersList);
    inner->addItem(new QSpacerItem(5, 5));

    inner->addWidget(autoEqHeading("headingSpeakers_2", tr("<h3>Virtual Matrix Channel</h3>"), contents));
    mVmChannelEditor = new VirtualMatrixChannelEditor(contents);
    mVmChannelEditor->setObjectName(QStringLiteral("vmChannelEditor"));
    // As high as its fields and every band of its EQ table: the spare height goes to the speaker list,
    // and a column lower than the form scrolls it as a whole.
    mVmChannelEditor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    inner->addWidget(mVmChannelEditor);
    inner->addItem(new QSpacerItem(5, 5));

    mHeadingSrc = autoEqHeading("headingSrc", tr("<h3>Auto EQ Source Curve</h3>"), contents);
    inner->addWidget(mHeadingSrc);
    mSourceStack = new QStackedWidget(contents);
    mSourceStack->setObjectName(QStringLiteral("sourceCurveStack"));
    mSourceStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    mPageSelector = new QWidget(mSourceStack);
    mPageSelector->setObjectName(QStringLiteral("pageSelector"));
    auto *selectorLayout = new QVBoxLayout(mPageSelector);
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    mListenerSelector = new Tebik::CautiousComboBox(mPageSelector);
    mListenerSelector->setObjectName(QStringLiteral("listenerObjectSelector"));
    selectorLayout->addWidget(mListenerSelector);
    mSourceStack->addWidget(mPageSelector);
    mPageButton = new QWidget(mSourceStack);
    mPageButton->setObjectName(QStringLiteral("pageButton"));
    auto *buttonLayout = new QVBoxLayout(mPageButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    // The link target is a mere placeholder: a click makes the label emit linkActivated, which the
    // constructor forwards as createAudienceRequested.
    mCreateAudienceLabel =
        new QLabel(tr("Before using Auto EQ, <a href=\"#\">create some Audience</a>"), mPageButton);
    mCreateAudienceLabel->setObjectName(QStringLiteral("createAudienceLabel"));
    mCreateAudienceLabel->setTextFormat(Qt::RichText);
    buttonLayout->addWidget(mCreateAudienceLabel);
    mSourceStack->addWidget(mPageButton);
    inner->addWidget(mSourceStack);

    auto *line = new QFrame(contents);
    line->setObjectName(QStringLiteral("line_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setMinimumHeight(10);
    inner->addWidget(line);
    mApplyButton = new QPushButton(tr("Auto EQ..."), contents);
    mApplyButton->setObjectName(QStringLiteral("applyAsIirButton"));
    inner->addWidget(mApplyButton);
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Has to follow the creation of the contents' layout, as QScrollArea expects the layout to be
    // in place. The scroll area owns the contents from here on.
    mScrollArea->setWidget(contents);
    layout->addWidget(mScrollArea);

    mWarningList = new QListView(this);
    mWarningList->setObjectName(QStringLiteral("warningList"));
    mWarningList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mWarningList->setMinimumHeight(40);
    // Bounded to 40 to 70 pixels, so that many warnings scroll inside their list instead of taking
    // height from the form.
    mWarningList->setMaximumHeight(70);
    mWarningList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mWarningList->setSelectionMode(QAbstractItemView::NoSelection);
    mWarningList->setIconSize(QSize(32, 32));
    mWarningList->setResizeMode(QListView::Adjust);
    mWarningList->setWordWrap(true);
    mWarningList->setProperty("meaning", QStringLiteral("warningList"));
    layout->addWidget(mWarningList);
}

// Goes through the header rather than calling showObjectAt() directly, so that the selector and
// the form show the same object.
void AutoEqEditor::selectObject(Tebil::AbstractPersistentObject *object)
{
    mHeader->selectObject(object);
}

// Builds a new response on each call and hands it to the caller; nothing is cached, so a receiver
// of targetResponseChanged has to ask again. Null means no object, a filter order that its
// characteristic does not allow, or a Tebik::Exception, which is logged. Callers must test for it.
std::unique_ptr<Tebik::TargetResponse> AutoEqEditor::targetResponse() const
{
    if (!mObject)
        return nullptr;
    try {
        const Tebik::AutoEqConfig parameters = mObject->parameters();
        // Cut-offs the filters cannot have give no target.
        if (!Tebik::isValidFilterOrder(parameters.lowCutOffFilterChar, parameters.lowCutOffOrder)
            || !Tebik::isValidFilterOrder(parameters.highCutOffFilterChar, parameters.highCutOffOrder))
            return nullptr;
        return std::make_unique<Tebik::TargetResponse>(parameters, Tebik::standardGrid());
    } catch (const Tebik::Exception &error) {
        qWarning() << "No target response for" << mObject->name() << ":" << error.what();
        return nullptr;
    }
}

Tebik::EqTableModel *AutoEqEditor::currentEqModel() const
{
    // Without an object updateUi() leaves the channel editor on its former channel, so this test
    // is what keeps callers away from that channel's model.
    return mObject ? mVmChannelEditor->model() : nullptr;
}

QString AutoEqEditor::eqCurveTitle() const
{
    return mObject ? tr("Virtual Matrix: %1").arg(mObject->name()) : QString();
}

// Opens the dialog for the given object, which need not be the one shown here; the editor's own
// selection stays as it is.
void AutoEqEditor::openAutoEqDialogFor(Tebil::AutoEqObject *object)
{
    mDialog->showFor(object);
}

// Binds the form to the object at this row; a negative row binds none and disables the form. The
// connector and the warning model are set even when the object is unchanged, while the
// connections, the refresh and the signal are skipped then.
void AutoEqEditor::showObjectAt(int row)
{
    Tebil::AutoEqObject *object = row >= 0 ? mAutoEqs->autoEqObjectAt(row) : nullptr;
    mConnector->setObject(object, QString());
    mWarningModel->setObject(object);
    if (object == mObject)
        return;
    // Drops the connections of the former object, including the one to the manager. Otherwise its
    // changes would still refresh this form, and each switch would add one more transitionFinished
    // handler.
    for (const QMetaObject::Connection &connection : std::as_const(mObjectConnections))
        disconnect(connection);
    mObjectConnections.clear();
    mObject = object;
    if (object) {
        // The guarded pointer already reads null when destroyed is emitted, so updateUi() takes
        // its path without an object.
        mObjectConnections << connect(object, &QObject::destroyed, this, &AutoEqEditor::updateUi);
        mObjectConnections << connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                      &AutoEqEditor::onObjectChanged);
        mObjectConnections << connect(mManager, &Tebil::ScenarioDbContext::transitionFinished, this,
                                      &AutoEqEditor::onTransitionFinished);
    }
    updateUi();
    // Emitted last, so that receivers asking for targetResponse(), currentEqModel() or
    // eqCurveTitle() get those of the new object.
    Q_EMIT showingObject(object);
}

void AutoEqEditor::onObjectChanged(const QString &column)
{
    if (column == QLatin1String("calc.speakers")) {
        // Within a transition the refresh is only noted. Three speaker changes at depth 1 set the
        // same flag three times and lead to one refilter when transitionFinished arrives.
        if (mManager->transitionDepth() <= 0)
            updateSpeakers();
        else
            mSpeakersPending = true;
    }
    // Tested independently of the speakers and not postponed: the signal goes out at once, even
    // within a transition.
    if (Tebil::AutoEqObject::isTargetResponseColumn(column))
        Q_EMIT targetResponseChanged();
}

void AutoEqEditor::onTransitionFinished()
{
    // The flag is already clear if updateUi() refreshed the speakers in the meantime, so the work
    // is not done twice.
    if (mSpeakersPending)
        updateSpeakers();
}

void AutoEqEditor::updateSpeakers()
{
    mSpeakerFilter->setObject(mObject);
    mSpeakerFilter->refilter();
    mSpeakersPending = false;
    // Whether a subsystem may be removed depends on the speakers it still holds, so the header's
    // buttons follow the new list.
    mHeader->updateButtons();
    // Needed besides the filter's signals: going from no object to a subsystem without speakers
    // keeps the list at 0 rows, so no row signal is emitted, yet the hint has to appear.
    updateNoSpeakersHint();
}

void AutoEqEditor::updateNoSpeakersHint()
{
    // The list and its hint go before the editor's models stop signalling.
    if (!mNoSpeakersHint)
        return;
    // With no object the list is empty as well, but the advice to assign speakers would then refer
    // to no subsystem, so the text is cleared.
    const bool empty = mObject && mSpeakerFilter->rowCount() == 0;
    mNoSpeakersHint->setText(empty ? tr("No speaker is in this subsystem: choose it as a speaker's Subsystem in "
                                        "the Device tab, or remove the subsystem with Remove above.")
                                   : QString());
}

void AutoEqEditor::updateSourcePage()
{
    const bool hasListeners = mManager->listenerObjectsModel()->rowCount() > 0;
    mSourceStack->setCurrentWidget(hasListeners ? mPageSelector : mPageButton);
}

void AutoEqEditor::updateUi()
{
    const bool shown = !mObject.isNull();
    // The element type is spelled out because the members are pointers to different widget
    // classes, from which no common type would be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{mHeadingSrc, mSrcCurveWidget, mApplyButton, mSpeakersList,
                                                            mVmChannelEditor, mListenerSelector})
        widget->setEnabled(shown);
    mHeader->updateButtons();
    // Everything after this block dereferences mObject, so the path without an object has to end
    // here.
    if (!shown) {
        // A destroyed object leaves no speakers to list.
        mSpeakerFilter->setObject(nullptr);
        mSpeakerFilter->refilter();
        return;
    }
    Tebil::DevicesModel *devices = mManager->devicesModel();
    // The object's row is also its output number in the virtual matrix: the object in row 2 edits
    // the channel at deviceOutputAddr(2). Without a device list the editor gets a null device.
    mVmChannelEditor->setChannel(devices ? devices->virtualMatrix() : nullptr,
                                 Tebik::deviceOutputAddr(mObject->row()));
    mConnector->updateWidgets();
    updateSpeakers();
    updateSourcePage();
}

void AutoEqEditor::onWarningsReset()
{
    mWarningList->setVisible(mWarningModel->rowCount() > 0);
}

void AutoEqEditor::openAutoEqDialog()
{
    // The button is disabled while no object is shown, so a click comes with an object bound.
    mDialog->showFor(mObject);
}

void AutoEqEditor::removeCurrent()
{
    if (mObject)
        mObject->remove();
}

void AutoEqEditor::onSpeakerDoubleClicked(const QModelIndex &index)
{
    // The index belongs to the filter model, which forwards data() to the device model, so it
    // needs no mapping to the source. A row without a device object yields null and emits nothing.
    const QVariant device = index.data(Tebil::DevicesModel::DeviceObjectRole);
    if (auto *object = device.value<Tebil::DeviceObject *>())
        Q_EMIT deviceDoubleClicked(object);
}

void AutoEqEditor::onPlotEqHovered(int eqId)
{
    // The id is passed on unchanged to the table of the shown channel; without an object the hover
    // is ignored.
    if (Tebik::EqTableModel *model = currentEqModel())
        model->setHoveredEq(eqId);
}

} // namespace Zuv::Dad
