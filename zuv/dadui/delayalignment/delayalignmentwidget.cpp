#include "zuv/dadui/delayalignment/delayalignmentwidget.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <qwt_plot_canvas.h>

namespace Zuv {
namespace Dad {

namespace {

//! The sources that belong with the reference's automatic-EQ group.
class DelayAlignmentFilterModel : public QSortFilterProxyModel
{
public:
    DelayAlignmentFilterModel(DelayAlignmentModel *model, QObject *parent)
        : QSortFilterProxyModel(parent)
        , mModel(model)
    {
        setSourceModel(model);
        setSortRole(DelayAlignmentModel::SortRole);
    }

    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        return mModel->matchesReference(mModel->sourceAt(sourceRow));
    }

private:
    DelayAlignmentModel *mModel;
};

constexpr int kDelayObjectRole = Qt::UserRole + 2;

template<class T>
T *currentObjectOf(const QComboBox *box)
{
    if (box->currentIndex() < 0 || !box->model())
        return nullptr;
    QObject *object = box->model()->index(box->currentIndex(), 0).data(kDelayObjectRole).value<QObject *>();
    return qobject_cast<T *>(object);
}

//! About the characters of a name the selectors show before it ends in an ellipsis.
constexpr int kSelectorChars = 10;

/*!
 * A selector in the strip of a width of its own rather than its longest
 * name's: a name may grow to its longest while the tab is hidden, and the
 * tab's minimum (with the splitter the user set) stays. A longer name ends in
 * an ellipsis and shows whole in the tooltip.
 */
class NameSelector : public QComboBox
{
public:
    NameSelector(const QString &tip, QWidget *parent)
        : QComboBox(parent)
        , mTip(tip)
    {
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(kSelectorChars);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            QStyleOptionComboBox option;
            initStyleOption(&option);
            updateTip(shownText(option));
        }
        return QComboBox::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = shownText(option);
        // The tip says what the box shows, as it shows it.
        updateTip(option.currentText);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    void updateTip(const QString &shown)
    {
        const QString name = currentText();
        setToolTip(shown == name ? mTip
                   : mTip.isEmpty() ? name
                                    : DelayAlignmentControls::tr("%1: %2").arg(mTip, name));
    }

    //! The current name as the box has room for it, beside its icon.
    QString shownText(const QStyleOptionComboBox &option) const
    {
        int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
        // The label is drawn a pixel in from either side of its field.
        return fontMetrics().elidedText(option.currentText, Qt::ElideRight, room - 2);
    }

    QString mTip;
};

} // namespace

DelayAlignmentControls::DelayAlignmentControls(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : Tebik::PlotControl(parent)
    , mListenerSelector(new NameSelector(QString(), this))
    , mSourceSelector(new NameSelector(tr("reference speaker"), this))
{
    setObjectName(QStringLiteral("Zuv__Dad__DelayAlignmentControls"));
    setWindowTitle(tr("Form"));
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mListenerSelector->setObjectName(QStringLiteral("listenerSelector"));
    mSourceSelector->setObjectName(QStringLiteral("sourceSelector"));
    mSourceSelector->setToolTip(tr("reference speaker"));
    for (QComboBox *box : {mListenerSelector, mSourceSelector}) {
        box->setFixedHeight(Tebik::UiScale::px(20));
        // The style's menu-like entries need more room than the box measures for its
        // contents and elide long names in a list as wide as the box; plain entries fit.
        box->setItemDelegate(new QStyledItemDelegate(box));
        layout->addWidget(box);
    }
    if (!manager)
        return;
    auto *listeners = new Tebil::FilterModelListenerPositions(manager->listenerObjectsModel(), this);
    mListenerSelector->setModel(listeners);
    mListenerSelector->setModelColumn(2);
    auto *sources = new Tebil::FilterModelLoudspeakerSystems(manager->devicesModel(), this);
    mSourceSelector->setModel(sources);
    mSourceSelector->setModelColumn(2);
    connect(mListenerSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { Q_EMIT listenerSelected(currentListener()); });
    connect(mSourceSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { Q_EMIT sourceSelected(currentSource()); });
    // A reset that leaves a list empty (a new project) moves no index the combo box would
    // report, yet the chosen object is gone: say so, or the tab keeps showing a dead choice.
    connect(sources, &QAbstractItemModel::modelReset, this, [this, sources] {
        if (sources->rowCount() > 0)
            mSourceSelector->setCurrentIndex(0);
        else
            Q_EMIT sourceSelected(nullptr);
    });
    connect(listeners, &QAbstractItemModel::modelReset, this, [this, listeners] {
        if (listeners->rowCount() > 0)
            mListenerSelector->setCurrentIndex(0);
        else
            Q_EMIT listenerSelected(nullptr);
    });
}

Tebil::ListenerPosition *DelayAlignmentControls::currentListener() const
{
    return currentObjectOf<Tebil::ListenerPosition>(mListenerSelector);
}

Tebil::LoudspeakerSystemObject *DelayAlignmentControls::currentSource() const
{
    return currentObjectOf<Tebil::LoudspeakerSystemObject>(mSourceSelector);
}

DelayAlignmentGlassOverlay::DelayAlignmentGlassOverlay(Tebil::ListenerObjectsModel *listeners, QWidget *parent)
    : Tebik::GlassOverlay(parent)
    , mListeners(listeners)
{
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    auto *label = new QLabel(tr("In order to align delays, you need to define a listener position first:"), this);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    auto *button = new QPushButton(tr("Add Listener Position"), this);
    layout->addStretch();
    layout->addWidget(label);
    layout->addWidget(button);
    layout->addStretch();
    connect(button, &QPushButton::clicked, this, &DelayAlignmentGlassOverlay::addListenerPosition);
}

void DelayAlignmentGlassOverlay::addListenerPosition()
{
    const int id = mListeners ? mListeners->createObject(Tebil::ListenerObject::Position) : -1;
    auto *position = mListeners ? qobject_cast<Tebil::ListenerPosition *>(
                                      mListeners->listenerObjectAt(mListeners->rowOfId(id)))
                                : nullptr;
    if (!position) {
        qCritical() << "Failed creating listener position";
        return;
    }
    Q_EMIT listenerCreated(position);
}

DelayAlignmentWidget::DelayAlignmentWidget(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QWidget(parent)
{
    mOverlay = new DelayAlignmentGlassOverlay(manager ? manager->listenerObjectsModel() : nullptr, this);
    mModel = new DelayAlignmentModel(manager, this);
    setObjectName(QStringLiteral("Zuv__Dad__DelayAlignmentWidget"));
    setWindowTitle(tr("Form"));
    resize(909, 450);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    mPlot = new DelayAlignmentPlot(this);
    mPlot->setObjectName(QStringLiteral("plot"));
    mPlot->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mTable = new Tebik::RowWiseHoverTableView(this);
    mTable->setObjectName(QStringLiteral("table"));
    mTable->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    mTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setProperty("hasHeader", true);
    mTable->verticalHeader()->hide();
    layout->addWidget(mPlot, 0);
    layout->addWidget(mTable);

    auto *decorator = new Tebik::RowWiseHoverDelegateDecorator(new QStyledItemDelegate(this), mTable);
    mControls = new DelayAlignmentControls(manager, mPlot->canvas());
    // The selectors take their size from the style once polished; their fixed-size layout resizes the strip then.
    mControls->installEventFilter(this);
    auto *proxy = new DelayAlignmentFilterModel(mModel, this);
    mProxy = proxy;
    mTable->setModel(proxy);
    mTable->setItemDelegate(decorator);
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(mControls, &DelayAlignmentControls::listenerSelected, this, &DelayAlignmentWidget::onListenerSelected);
    connect(mControls, &DelayAlignmentControls::sourceSelected, proxy,
            [this](Tebil::LoudspeakerSystemObject *source) { onSourceSelected(source); });
    connect(mTable, &Tebik::RowWiseHoverTableView::hoveredRowChanged, this,
            &DelayAlignmentWidget::onHoveredRowChanged);
    connect(mTable, &QAbstractItemView::doubleClicked, this, &DelayAlignmentWidget::onTableDoubleClicked);
    connect(mOverlay, &DelayAlignmentGlassOverlay::listenerCreated, this, &DelayAlignmentWidget::listenerCreated);

    Tebil::ListenerPosition *listener = mControls->currentListener();
    mOverlay->setActive(!listener);
    mModel->setListener(listener);
    mModel->setReferenceSource(mControls->currentSource());
    proxy->refilter();
    mPlot->setModel(mModel);
    fitCanvasToControls();

    // The table holds the reference's subsystem only, and a silent reference leaves the plot without a bar:
    // both say so where the room is left empty.
    QWidget *canvas = mPlot->canvas();
    mSilenceHint = new Tebik::EmptyRoomHint(canvas, [this, canvas] {
        Tebil::LoudspeakerSystemObject *reference = mModel->referenceSource();
        return reference && mModel->isSilent(reference) ? canvas->rect() : QRect();
    });
    mOthersHint = Tebik::EmptyRoomHint::belowRows(mTable);
    connect(mModel, &QAbstractItemModel::dataChanged, this, &DelayAlignmentWidget::updateHints);
    connect(mModel, &QAbstractItemModel::modelReset, this, &DelayAlignmentWidget::updateHints);
    updateHints();
}

void DelayAlignmentWidget::updateHints()
{
    Tebil::LoudspeakerSystemObject *reference = mModel->referenceSource();
    Tebil::ListenerPosition *listener = mModel->listener();
    // A system fed from a source of another subsystem keeps the simulation from building any sound at all:
    // that is then the cause, of the reference's silence as of every other's, whatever the routing holds.
    Tebil::LoudspeakerSystemObject *conflicting = reference && reference->hasSignalConflict() ? reference : nullptr;
    for (int row = 0; !conflicting && row < mModel->rowCount(); ++row) {
        auto *source = qobject_cast<Tebil::LoudspeakerSystemObject *>(mModel->sourceAt(row));
        if (source && source->hasSignalConflict())
            conflicting = source;
    }
    // A muted system is left out of the simulation whatever feeds it, and a solo mutes every other system.
    Tebil::LoudspeakerSystemObject *soloed = nullptr;
    if (reference && !reference->isMute() && reference->isEffectivelyMuted()) {
        for (int row = 0; !soloed && row < mModel->rowCount(); ++row) {
            auto *source = qobject_cast<Tebil::LoudspeakerSystemObject *>(mModel->sourceAt(row));
            if (source && source->isSolo())
                soloed = source;
        }
    }
    QString silence;
    if (reference && listener) {
        const QString at = listener->value(QStringLiteral("name")).toString();
        if (conflicting)
            silence = tr("No sound of %1 reaches %2: %3 gets signal from a source already associated with another "
                         "subsystem, so the simulation fails.")
                          .arg(reference->name(), at, conflicting->name());
        else if (reference->isMute())
            silence = tr("No sound of %1 reaches %2: %1 is muted (Mute in Simulation).").arg(reference->name(), at);
        else if (soloed)
            silence = tr("No sound of %1 reaches %2: %3 is soloed (Solo in Simulation), which mutes every other "
                         "system.")
                          .arg(reference->name(), at, soloed->name());
        else
            silence = tr("No sound of %1 reaches %2: check the input routing and the amplifier that feed it.")
                          .arg(reference->name(), at);
    }
    mSilenceHint->setText(silence);
    mSilenceHint->update();
    const int others = mModel->rowCount() - mProxy->rowCount();
    if (!reference || others <= 0)
        mOthersHint->setText(QString());
    else if (others == 1)
        mOthersHint->setText(tr("1 source of another subsystem is listed once it is the reference."));
    else
        mOthersHint->setText(
            tr("%1 sources of other subsystems are listed once one of them is the reference.").arg(others));
}

DelayAlignmentWidget::~DelayAlignmentWidget() = default;

bool DelayAlignmentWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mControls && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitCanvasToControls();
    return QWidget::eventFilter(watched, event);
}

void DelayAlignmentWidget::fitCanvasToControls()
{
    // The layout gives the selectors their size hint, at the latest when they are polished.
    mPlot->canvas()->setMinimumWidth(mControls->sizeHint().width() + 2 * mControls->x());
}

void DelayAlignmentWidget::onListenerSelected()
{
    Tebil::ListenerPosition *listener = mControls->currentListener();
    mOverlay->setActive(!listener);
    mModel->setListener(listener);
}

void DelayAlignmentWidget::onSourceSelected(Tebil::LoudspeakerSystemObject *source)
{
    mModel->setReferenceSource(source);
    static_cast<DelayAlignmentFilterModel *>(mProxy)->refilter();
    updateHints();
}

void DelayAlignmentWidget::onHoveredRowChanged(int row)
{
    const QModelIndex index = mProxy->index(row, 0);
    mPlot->setHighlightedSource(index.data(DelayAlignmentModel::SourceRole).value<Tebil::LoudspeakerSystemObject *>());
}

void DelayAlignmentWidget::onTableDoubleClicked(const QModelIndex &index)
{
    Q_EMIT deviceDoubleClicked(index.data(DelayAlignmentModel::SourceRole).value<Tebil::LoudspeakerSystemObject *>());
}

} // namespace Dad
} // namespace Zuv
