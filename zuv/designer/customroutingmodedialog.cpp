/*
 * Builds one row per routed hardware output, reads the rows back as a routing and enables OK only
 * while that routing passes the check for the device type. A change of a source box or phase
 * button runs validate(), which hands routing() to checkRouting() and shows what routingMessage()
 * makes of the result. The check and the message are static and depend only on their arguments.
 * Outputs count from 0 in the data and from 1 in the texts, so hardware output 0 reads as HWOut 1.
 */
#include "zuv/designer/customroutingmodedialog.h"

#include "zuv/designer/designerresources.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/guihelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

CustomRoutingModeDialog::CustomRoutingModeDialog(int deviceType, const Tebik::AmplifierRouting &configuration,
                                                 QWidget *parent)
    : QDialog(parent)
    , mDeviceType(deviceType)
{
    Zuv::Designer::initDesignerResources();
    setWindowTitle(tr("Custom Routing..."));
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The list is indexed by hardware output, and entries with a negative source get no row.
    // Sources 0, 0, -1, 1 give mRows = {0, 1, 3}, so each box then offers three outputs.
    const QList<Tebik::HardwareOutputRoute> start =
        Tebik::hardwareOutputRouting(deviceType, configuration.bridgingMode, configuration.routes);
    for (int h = 0; h < start.size(); ++h) {
        if (start.at(h).output >= 0)
            mRows.append(h);
    }

    const QIcon phaseIcon(QStringLiteral(":/icons-svg/phase-invert.svg"));
    int r = 0;
    for (int h : qAsConst(mRows)) {
        auto *box = new QComboBox(this);
        fillSourceCombo(box, mRows.size());
        // A source beyond the offered outputs cannot be shown; the row then
        // shows, and returns, "Off" rather than a blank that reads as output 1.
        box->setCurrentIndex(std::max(0, box->findData(start.at(h).output)));
        grid->addWidget(box, r, 0);
        grid->addWidget(new QLabel(tr("→ HWOut %1").arg(h + 1), this), r, 1);
        auto *phase = new QPushButton(this);
        phase->setIcon(phaseIcon);
        phase->setCheckable(true);
        phase->setChecked(start.at(h).inverted);
        grid->addWidget(phase, r, 2);
        mRowWidgets.insert(h, qMakePair(box, phase));
        // Connected only after box and button hold their start values: validate() uses
        // mMessageLabel and mOkButton, which are still null while the rows are built. The first
        // check is the call at the end of the constructor.
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CustomRoutingModeDialog::validate);
        connect(phase, &QPushButton::toggled, this, &CustomRoutingModeDialog::validate);
        ++r;
    }

    mMessageLabel = new QLabel(this);
    // The layout pins the dialog to its size hint. The minimum height and fixed width keep it from
    // jumping between short messages, while a longer text wraps and makes it taller.
    mMessageLabel->setMinimumHeight(50);
    mMessageLabel->setFixedWidth(300);
    mMessageLabel->setWordWrap(true);
    grid->addWidget(mMessageLabel, r, 0, 1, 3);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    mOkButton = buttons->button(QDialogButtonBox::Ok);
    grid->addWidget(buttons, r + 1, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    validate();
}

CustomRoutingModeDialog::~CustomRoutingModeDialog() = default;

void CustomRoutingModeDialog::fillSourceCombo(QComboBox *box, int outputs)
{
    // Without the blocker, clearing and refilling the box would emit currentIndexChanged. The item
    // data is the source number, one less than the item's index: with three outputs the data run
    // -1, 0, 1, 2.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(tr("Off"), -1);
    for (int k = 1; k <= outputs; ++k)
        box->addItem(tr("Out %1").arg(k), k - 1);
}

QList<Tebik::HardwareOutputRoute> CustomRoutingModeDialog::routing() const
{
    QList<Tebik::HardwareOutputRoute> result;
    // last() needs a non-empty list. An empty routing fails the check as nothingRouted, so OK
    // stays disabled for it.
    if (mRows.isEmpty())
        return result;
    // The position in the result is the hardware output, so gaps between rows need an entry as
    // well. Rows 0, 1 and 3 give four entries, and entry 2 keeps the default route.
    for (int h = 0; h <= mRows.last(); ++h) {
        Tebik::HardwareOutputRoute route;
        const auto row = mRowWidgets.constFind(h);
        if (row != mRowWidgets.cend()) {
            route.output = row->first->currentData().toInt();
            route.inverted = row->second->isChecked();
        }
        result.append(route);
    }
    return result;
}

QJsonArray CustomRoutingModeDialog::routingJson() const
{
    QJsonArray array;
    for (const Tebik::HardwareOutputRoute &route : routing())
        array.append(QJsonObject{{QStringLiteral("source"), route.output},
                                 {QStringLiteral("phase_invert"), route.inverted}});
    return array;
}

CustomRoutingModeDialog::RoutingCheck
CustomRoutingModeDialog::checkRouting(int deviceType, const QList<Tebik::HardwareOutputRoute> &routing)
{
    RoutingCheck check;
    // Source to its hardware outputs, both ascending.
    QMap<int, QList<int>> groups;
    for (int h = 0; h < routing.size(); ++h) {
        if (routing.at(h).output >= 0)
            groups[routing.at(h).output].append(h);
    }

    // QMap iterates its keys in ascending order, so the sources in use must be exactly 0, 1, 2 and
    // so on. Sources 0 and 2 fail, because the second key is 2 where 1 is expected.
    int expected = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it, ++expected) {
        if (it.key() != expected)
            check.sourcesNotInOrder = true;
    }
    if (groups.isEmpty())
        check.nothingRouted = true;

    for (const QList<int> &group : qAsConst(groups)) {
        if (group.size() < 2)
            continue;
        const bool firstInverted = routing.at(group.first()).inverted;
        // The phases decide what a shared source means. If hardware outputs 0 and 1 share a source
        // and only one is inverted, they count as the bridge (0, 1); if both or neither are
        // inverted, they count as carrying the same signal. Each case has its own device table.
        const bool mixedPhase = std::any_of(group.cbegin(), group.cend(),
                                            [&](int h) { return routing.at(h).inverted != firstInverted; });
        if (mixedPhase) {
            if (group.size() > 2)
                check.bridgeOfMoreThanTwo = true;
            else if (Tebik::AmplifierCharacteristic::supportsChannelGroup(deviceType, group))
                check.bridges.append(qMakePair(group.at(0), group.at(1)));
            else
                check.unsupportedBridging = true;
        } else if (Tebik::AmplifierCharacteristic::haveEqualChannels(deviceType, group)) {
            check.sameSignalGroups.append(group);
        } else {
            check.unsupportedChannels = true;
        }
    }
    return check;
}

QStringList CustomRoutingModeDialog::routingMessage(const RoutingCheck &check)
{
    // This error is shown alone, even if the check found others. The remaining errors can appear
    // together, one line each.
    if (check.bridgeOfMoreThanTwo)
        return {tr("Bridging >2 HWOuts is not supported!")};
    QStringList lines;
    // A valid routing in which each source feeds a single hardware output yields no lines, so the
    // message is then an empty list.
    if (!check.hasError()) {
        for (const QPair<int, int> &bridge : check.bridges)
            lines.append(tr("HWOut %1+%2 are bridged").arg(bridge.first + 1).arg(bridge.second + 1));
        for (const QList<int> &group : check.sameSignalGroups) {
            QStringList numbers;
            for (int h : group)
                numbers.append(QString::number(h + 1));
            lines.append(tr("HWOut %1 use the same signal (single ended)").arg(numbers.join(QLatin1Char(','))));
        }
        return lines;
    }
    if (check.sourcesNotInOrder)
        lines.append(tr("Outs must be used in order"));
    if (check.nothingRouted)
        lines.append(tr("At least one output must be routed"));
    if (check.unsupportedBridging)
        lines.append(tr("Unsupported bridging combination"));
    if (check.unsupportedChannels)
        lines.append(tr("Unsupported channel combination"));
    return lines;
}

void CustomRoutingModeDialog::validate()
{
    // Runs on the rows as they stand, so text, OK button and warning style come from the same
    // check and cannot disagree.
    const RoutingCheck check = checkRouting(mDeviceType, routing());
    mMessageLabel->setText(Tebik::htmlList(routingMessage(check)));
    mOkButton->setEnabled(!check.hasError());
    Tebik::setStyleFlag(mMessageLabel, "isWarning", check.hasError());
}
