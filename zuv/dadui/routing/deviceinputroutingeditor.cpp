/*
 * Shows one line per routed input port of a device, with boxes that choose the source device and
 * the output feeding it. setScenario() and setDevice() store what to watch, and they and the
 * signals they connect lead to resetInputLines(), which discards the lines and builds new ones
 * from the routing model. The boxes are bound to the routing object, so the route holds the state
 * and the widgets mirror it. propagateRouting() writes to the routes, not to the boxes, and must
 * expect a write to rebuild the lines under it. The note is separate from the lines and survives a
 * rebuild.
 */
#include "zuv/dadui/routing/deviceinputroutingeditor.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

const QString kInputRoutingOutDevice = QStringLiteral("out_device_id");
const QString kInputRoutingOutPort = QStringLiteral("out_port_id");

} // namespace

//! One row of the editor: the route into one input port and the widgets that move its source.
class DeviceInputRoutingEditor::InputLine
{
public:
    // The connector gets the route before the lists are filled, because fillSourceDevices() leads
    // to fillSourcePorts(), which ends by loading the route's values into the boxes.
    InputLine(QWidget *owner, QGridLayout *grid, int gridRow, Tebil::RoutingObject *route, bool withButton)
        : mGrid(grid)
        , route(route)
        , label(new QLabel(owner))
        , deviceBox(new Tebik::CautiousComboBox(owner))
        , portBox(new Tebik::CautiousComboBox(owner))
        , connector(std::make_unique<WidgetModelConnector>())
    {
        label->setText(Tebil::portLabel(route->inPortId(), route->inDevice()));
        deviceBox->setObjectName(QStringLiteral("sourceDeviceBox"));
        portBox->setObjectName(QStringLiteral("sourcePortBox"));
        grid->addWidget(label, gridRow, 0);
        grid->addWidget(deviceBox, gridRow, 1);
        grid->addWidget(portBox, gridRow, 2);
        if (withButton) {
            button = new QPushButton(owner);
            button->setObjectName(QStringLiteral("propagateButton"));
            button->setIcon(Tebik::themedIcon(QStringLiteral("arrow-bar-to-down"), 0));
            button->setFixedWidth(28);
            grid->addWidget(button, gridRow, 3);
        }

        connector->bindComboBox(kInputRoutingOutDevice, deviceBox);
        connector->bindComboBox(kInputRoutingOutPort, portBox);
        connector->setObject(route, QString());
        // Another source device offers other outputs.
        mRouteConnection = QObject::connect(route, &Tebil::AbstractPersistentObject::somethingChanged,
                                            connector.get(), [this](const QString &column) {
                                                if (column != kInputRoutingOutPort)
                                                    fillSourcePorts();
                                            });
        fillSourceDevices();
    }

    ~InputLine()
    {
        // A line may go while one of its own widgets or its route is still signalling:
        // nothing of it reacts any more, and what could be on the stack goes later.
        QObject::disconnect(mRouteConnection);
        // The connector lives on until the event loop deletes it, so it lets go of the route now.
        // release() keeps the unique_ptr from deleting it on the spot.
        connector->setObject(nullptr);
        connector.release()->deleteLater();
        for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(deviceBox),
                                static_cast<QWidget *>(portBox), static_cast<QWidget *>(button)}) {
            if (!widget)
                continue;
            mGrid->removeWidget(widget);
            // deleteLater() leaves the widget alive for a moment; hidden, it does not show among
            // the new lines.
            widget->hide();
            widget->deleteLater();
        }
    }

    // Runs once, from the constructor, so a line keeps its list of devices for life and a
    // different list takes a new line. Signals are blocked during the refill, so that it is not
    // taken for a choice and written to the route.
    void fillSourceDevices()
    {
        candidates.clear();
        if (route) {
            const auto found = route->candidateOutPorts();
            for (const auto &candidate : found)
                candidates.append({QPointer<Tebil::DeviceObject>(candidate.first), candidate.second});
        }
        {
            const QSignalBlocker blocker(deviceBox);
            deviceBox->clear();
            for (const auto &candidate : qAsConst(candidates)) {
                if (candidate.first)
                    deviceBox->addItem(candidate.first->name(), candidate.first->id());
            }
        }
        const bool choice = deviceBox->count() > 1;
        deviceBox->setEnabled(choice);
        // A greyed box says why it offers nothing else.
        if (choice)
            deviceBox->setToolTip(QString());
        else if (deviceBox->count() == 1)
            deviceBox->setToolTip(DeviceInputRoutingEditor::tr("%1 is the only device in the scenario with an output "
                                                               "for this input.")
                                      .arg(deviceBox->itemText(0)));
        else
            deviceBox->setToolTip(
                DeviceInputRoutingEditor::tr("No device in the scenario has an output for this input."));
        fillSourcePorts();
    }

    // Offers the outputs of the route's current source, taken from the candidates. If these are A
    // with outputs 1 and 2 and B with output 1, source B gives a single entry and a greyed box. A
    // route without a source, or with one that is not among the candidates, gives an empty list.
    void fillSourcePorts()
    {
        Tebil::DeviceObject *source = route ? route->outDevice() : nullptr;
        QStringList ports;
        for (const auto &candidate : qAsConst(candidates)) {
            if (source && candidate.first == source) {
                ports = candidate.second;
                break;
            }
        }
        {
            const QSignalBlocker blocker(portBox);
            portBox->clear();
            for (const QString &port : qAsConst(ports))
                portBox->addItem(Tebil::portLabel(port, source), port);
        }
        const bool choice = portBox->count() > 1;
        portBox->setEnabled(choice);
        const QString sourceName = source ? source->name() : DeviceInputRoutingEditor::tr("The source");
        if (choice)
            portBox->setToolTip(QString());
        else if (portBox->count() == 1)
            portBox->setToolTip(
                DeviceInputRoutingEditor::tr("%1 has no other output for this input.").arg(sourceName));
        else
            portBox->setToolTip(DeviceInputRoutingEditor::tr("%1 has no output for this input.").arg(sourceName));
        // The boxes were filled with signals blocked and may show whatever entry came first, so
        // the route's stored values are loaded here. This also serves fillSourceDevices(), which
        // ends in this method.
        connector->updateWidgets();
    }

private:
    QGridLayout *mGrid;
    // Kept so that the destructor can cut the lambda, which captures this line, while the
    // connector serving as its context still exists.
    QMetaObject::Connection mRouteConnection;

public:
    QPointer<Tebil::RoutingObject> route;
    QLabel *label;
    Tebik::CautiousComboBox *deviceBox;
    Tebik::CautiousComboBox *portBox;
    // Null when the line was built without a button, so it must be tested before use.
    QPushButton *button = nullptr;
    std::unique_ptr<WidgetModelConnector> connector;
    //! The devices that may feed the input, each with its compatible outputs, as the line was built.
    QList<QPair<QPointer<Tebil::DeviceObject>, QStringList>> candidates;
};

DeviceInputRoutingEditor::DeviceInputRoutingEditor(QWidget *parent)
    : QWidget(parent)
    , mGrid(new QGridLayout)
    , mNote(new QLabel(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__DeviceInputRoutingEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    mGrid->setContentsMargins(0, 0, 0, 0);
    mGrid->setColumnStretch(1, 1);
    mGrid->setColumnStretch(2, 1);
    layout->addLayout(mGrid);
    mNote->setObjectName(QStringLiteral("routingNote"));
    mNote->setWordWrap(true);
    mNote->hide();
    layout->addWidget(mNote);
}

DeviceInputRoutingEditor::~DeviceInputRoutingEditor()
{
    // The lines hold connections to routes and widgets of this editor: they go first.
    mLines.clear();
}

// The same manager again is not skipped: connections are made anew on each call. The old ones have
// to go first, or a single change would rebuild the lines several times. A null manager leaves the
// editor without lines.
void DeviceInputRoutingEditor::setScenario(Tebil::ScenarioDbManager *manager)
{
    for (const QMetaObject::Connection &connection : qAsConst(mScenarioConnections))
        disconnect(connection);
    mScenarioConnections.clear();
    mManager = manager;
    mRouting = manager ? manager->routingModel() : nullptr;
    if (mRouting) {
        mScenarioConnections << connect(mRouting, &QAbstractItemModel::modelReset, this,
                                        &DeviceInputRoutingEditor::resetInputLines);
        mScenarioConnections << connect(mRouting, &QAbstractItemModel::rowsInserted, this,
                                        &DeviceInputRoutingEditor::resetInputLines);
        mScenarioConnections << connect(mRouting, &QAbstractItemModel::rowsRemoved, this,
                                        &DeviceInputRoutingEditor::resetInputLines);
    }
    if (manager) {
        mScenarioConnections << connect(manager, &Tebil::ScenarioDbContext::transitionFinished, this,
                                        &DeviceInputRoutingEditor::resetInputLines);
    }
    resetInputLines();
}

QObject *DeviceInputRoutingEditor::device() const
{
    return mDevice;
}

// Anything that is not a DeviceObject counts as null and empties the editor. The note is cleared
// too, since it spoke of the former device's inputs.
void DeviceInputRoutingEditor::setDevice(QObject *device)
{
    auto *next = qobject_cast<Tebil::DeviceObject *>(device);
    // A device that went away leaves its rows behind until the editor lets go of it.
    if (next == mDevice && (next || mLines.empty()))
        return;
    for (const QMetaObject::Connection &connection : qAsConst(mDeviceConnections))
        disconnect(connection);
    mDeviceConnections.clear();
    mDevice = next;
    showNote(QString());

    if (next) {
        mDeviceConnections << connect(next, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                      [this](const QString &column) {
                                          if (column == QLatin1String("calc.n_components_wo_baseframe")
                                              || column == QLatin1String("calc.base_setup"))
                                              resetInputLines();
                                      });
        if (auto *riggable = qobject_cast<Tebil::RiggableDeviceObject *>(next)) {
            mDeviceConnections << connect(riggable, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                                          [this](const QString &column, int) {
                                              if (column == QLatin1String("component_type"))
                                                  resetInputLines();
                                          });
        }
    }
    resetInputLines();
}

// mNextRow counts back with each line removed, so new lines reuse the same grid rows.
void DeviceInputRoutingEditor::clearLines()
{
    while (!mLines.empty()) {
        mLines.pop_back();
        --mNextRow;
    }
}

// The row number is the line's index in mLines, read just before push_back(). It follows the
// lines, not the ports: if the second of three ports has no route, the third port becomes row 1.
// The button's lambda keeps this number, which holds because lines are dropped all together.
void DeviceInputRoutingEditor::appendLine(Tebil::RoutingObject *route, bool withButton)
{
    auto line = std::make_unique<InputLine>(this, mGrid, mNextRow++, route, withButton);
    const int row = int(mLines.size());
    if (line->button)
        connect(line->button, &QPushButton::clicked, this, [this, row] { propagateRouting(row); });
    // A source chosen by hand is no longer the one the note says a row kept.
    for (QComboBox *box : {static_cast<QComboBox *>(line->deviceBox), static_cast<QComboBox *>(line->portBox)})
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this] { showNote(QString()); });
    mLines.push_back(std::move(line));
}

// The lines are cleared before the checks, so a missing device, a missing routing model or a
// running transition leaves the editor empty instead of showing old routes. A port without a route
// is logged and gets no line.
void DeviceInputRoutingEditor::resetInputLines()
{
    clearLines();
    Tebil::DeviceObject *device = mDevice;
    if (!device || !Tebil::AbstractPersistentObject::isAlive(device) || !mRouting)
        return;
    // A project being loaded or cleared: transitionFinished brings the rows back.
    if (mManager && mManager->transitionDepth() > 0)
        return;

    const bool withButtons = device->value(QStringLiteral("category")).toInt() == Tebil::Dad::SpeakerSystem;
    const QStringList inPorts = device->inPortIds();
    for (const QString &port : inPorts) {
        Tebil::RoutingObject *route = mRouting->routeTo(device, port);
        if (!route) {
            qWarning() << "resetInputLines: no route for" << port << "on" << device->name();
            continue;
        }
        appendLine(route, withButtons);
    }

    if (mLines.empty())
        return;
    if (QPushButton *last = mLines.back()->button)
        last->hide();
    for (size_t i = 0; i + 1 < mLines.size(); ++i) {
        QPushButton *button = mLines[i]->button;
        if (!button)
            continue;
        const bool choice = mLines[i + 1]->deviceBox->count() > 1;
        button->setEnabled(choice);
        button->setToolTip(choice ? tr("Continue this row's routing over the inputs below.")
                                  : tr("The input below has no other source to route it from."));
    }
}

// Gives the inputs below the row the following outputs of the same source. With outputs A, B, C, D
// and the row on B, the next two inputs get C and D; a third keeps its source and is named in the
// note.
void DeviceInputRoutingEditor::propagateRouting(int row)
{
    if (row < 0 || row + 1 >= int(mLines.size()))
        return;
    showNote(QString());
    Tebil::RoutingObject *route = mLines[size_t(row)]->route;
    if (!route) {
        qCritical() << "No route for row" << row;
        return;
    }
    Tebil::DeviceObject *source = route->outDevice();
    if (!source)
        return;
    const QStringList ports = source->outPortIds();
    if (ports.isEmpty())
        return;
    // Writing may rebuild the lines: the routes below are taken first.
    QList<QPointer<Tebil::RoutingObject>> below;
    QStringList belowLabels;
    for (size_t i = size_t(row) + 1; i < mLines.size(); ++i) {
        below << mLines[i]->route;
        belowLabels << mLines[i]->label->text();
    }

    const QVariant sourceId = source->id();
    // For a virtual matrix the outputs are not counted up: the inputs below all get its first one.
    if (qobject_cast<Tebil::VirtualMatrixObject *>(source)) {
        for (const QPointer<Tebil::RoutingObject> &next : qAsConst(below)) {
            if (!next)
                continue;
            // The device is written before the port, so that the port is set on the source it
            // belongs to.
            next->setValue(kInputRoutingOutDevice, sourceId);
            next->setValue(kInputRoutingOutPort, ports.first());
        }
        return;
    }
    // indexOf() gives -1 for an output that is not in the list, so counting then starts at index
    // 0; for an output at index 1 it starts at 2.
    int port = int(ports.indexOf(route->value(kInputRoutingOutPort).toString())) + 1;
    for (int i = 0; i < below.size(); ++i, ++port) {
        // Running out of outputs part way is no fault of the button: the rows left as they were say why.
        if (port >= ports.size()) {
            showNote(tr("%1 has no more outputs: %2 and the inputs below it keep their sources.")
                         .arg(source->name(), belowLabels.at(i)));
            break;
        }
        // A route that vanished during the writes is skipped, yet its output is used up, since the
        // loop header advances port either way. The inputs after it get the same outputs as if it
        // were still there.
        if (const QPointer<Tebil::RoutingObject> &next = below.at(i)) {
            next->setValue(kInputRoutingOutDevice, sourceId);
            next->setValue(kInputRoutingOutPort, ports.at(port));
        }
    }
}

// An empty text hides the label, which is how the note is cleared. The boxes clear it through
// activated, which Qt emits for a user's choice and not for changes made by code, so refilling
// them leaves the note standing.
void DeviceInputRoutingEditor::showNote(const QString &text)
{
    mNote->setText(text);
    mNote->setVisible(!text.isEmpty());
}

// Null for a row out of range, as with the getters below. A rebuild deletes the widgets, so the
// pointer should not be kept.
QLabel *DeviceInputRoutingEditor::inputLabel(int row) const
{
    return row >= 0 && row < lineCount() ? mLines[size_t(row)]->label : nullptr;
}

QComboBox *DeviceInputRoutingEditor::sourceDeviceBox(int row) const
{
    return row >= 0 && row < lineCount() ? mLines[size_t(row)]->deviceBox : nullptr;
}

QComboBox *DeviceInputRoutingEditor::sourcePortBox(int row) const
{
    return row >= 0 && row < lineCount() ? mLines[size_t(row)]->portBox : nullptr;
}

// Also null for a valid row whose line has no button.
QAbstractButton *DeviceInputRoutingEditor::propagateButton(int row) const
{
    return row >= 0 && row < lineCount() ? mLines[size_t(row)]->button : nullptr;
}

} // namespace Zuv::Dad
