#include "zuv/devicetable/devicetoolprompts.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/requests/devicerequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace Zuv::Sui {

namespace {

QIcon cachedIcon(const char *name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(QString::fromLatin1(name), 0) : QIcon();
}

const QIcon &userIcon()
{
    static const QIcon icon = cachedIcon("user");
    return icon;
}

const QIcon &factoryIcon()
{
    static const QIcon icon = cachedIcon("building-factory-2");
    return icon;
}

QString trSyncer(const char *text)
{
    return QCoreApplication::translate("Tebik::PresetListSyncer", text);
}

} // namespace

QList<Tebik::PresetInfoList::Entry> recallablePresetEntries(const Tebik::Device *device)
{
    QList<Tebik::PresetInfoList::Entry> result;
    const Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    if (!syncer)
        return result;
    const Tebik::PresetInfoList &list = syncer->presetInfoList();
    if (list.componentCount() == 0 || !list.isConsistent())
        return result;
    const bool bankZeroOnly = Tebik::rawDeviceTypeId(device) == 273;
    const QList<Tebik::PresetInfoList::Entry> &entries = list.entries();
    for (int j = 0; j < entries.size(); ++j) {
        if (list.slotStateAcrossComponents(j) == 2)
            continue;
        if (bankZeroOnly && entries.at(j).index.bank != 0)
            continue;
        result << entries.at(j);
    }
    return result;
}

QList<Tebik::PresetInfoList::Index> recallablePresetIndexes(const Tebik::Device *device)
{
    QList<Tebik::PresetInfoList::Index> result;
    for (const Tebik::PresetInfoList::Entry &entry : recallablePresetEntries(device))
        result << entry.index;
    return result;
}

QStringList recallablePresetNames(const Tebik::Device *device)
{
    QStringList result;
    for (const Tebik::PresetInfoList::Entry &entry : recallablePresetEntries(device))
        result << entry.name;
    return result;
}

void fillPresetLibComboBox(const Tebik::Device *device, QComboBox *box)
{
    const QSignalBlocker blocker(box);
    box->clear();
    if (!device)
        return;
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    if (!syncer) {
        // Nothing to offer; the placeholder says so like an empty list would.
        box->setPlaceholderText(QStringLiteral("-"));
        box->setCurrentIndex(-1);
        return;
    }
    const std::optional<Tebik::PresetInfoList::Index> active = syncer->activeIndex();
    const bool dirty = syncer->activeDirty();
    const int kind = Tebil::userPresetKind(device->deviceData());
    bool currentSet = false;
    for (const Tebik::PresetInfoList::Entry &entry : recallablePresetEntries(device)) {
        const bool isActive = active && entry.index == *active;
        const QString text = isActive && dirty ? entry.name + QLatin1Char('*') : entry.name;
        QIcon icon;
        if (kind != 0)
            icon = entry.index.isOfKind(kind) ? userIcon() : factoryIcon();
        box->addItem(icon, text, QVariant::fromValue(entry.index));
        if (isActive) {
            box->setCurrentIndex(box->count() - 1);
            currentSet = true;
        }
    }
    if (!currentSet) {
        QString placeholder = QStringLiteral("-");
        if (active && active->bank != 0)
            placeholder = syncer->presetInfoList().name(*active);
        box->setPlaceholderText(placeholder);
        box->setCurrentIndex(-1);
    }
}

void showPresetRecallError(QWidget *parent, const Tebik::AbstractRequest *request, int reason)
{
    const auto *deviceRequest = qobject_cast<const Tebik::DeviceRequest *>(request);
    const QString name = deviceRequest && deviceRequest->device() ? deviceRequest->device()->name() : QString();
    QString text;
    switch (reason) {
    case Tebik::AbstractRequest::Rejected:
        text = trSyncer("Preset recall was rejected by \"%1\". (Error code: %2)")
                   .arg(name)
                   .arg(request ? uint(request->errorCode().code()) : 0u);
        break;
    case Tebik::AbstractRequest::TimedOut:
        text = trSyncer("Preset recall on \"%1\" timed out.").arg(name);
        break;
    default:
        text = trSyncer("Preset recall on \"%1\" failed due to an internal error (reason: %2). Please contact support.")
                   .arg(name)
                   .arg(reason);
        break;
    }
    QMessageBox box(QMessageBox::Warning, trSyncer("Preset Recall Failed"), text, QMessageBox::Ok, parent);
    // The device name is the user's text.
    box.setTextFormat(Qt::PlainText);
    Tebik::Prompt::instance().exec(box);
}

bool askTakeOverConnection(const Tebik::Device *device, QWidget *parent)
{
    const QString name = device ? device->name() : QString();
    const auto tr = [](const char *text) { return QCoreApplication::translate("Tebik::Device", text); };
    QMessageBox box(QMessageBox::Information, tr("Take Over Connection to \"%1\"").arg(name),
                    tr("\"%1\" is currently engaged with another control unit. Do you want to take over its "
                       "connection?")
                        .arg(name),
                    QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *takeOver = box.addButton(tr("Take Over"), QMessageBox::AcceptRole);
    return Tebik::Prompt::instance().exec(box) == takeOver;
}

bool confirmDestructive(QWidget *parent, const QString &title, const QString &text, const QString &acceptText,
                        Qt::TextFormat format)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    accept->setProperty("ziz4_style", QStringLiteral("destructive"));
    box.addButton(QCoreApplication::translate("Zuv::Sui::DeviceQuestions", "Cancel"), QMessageBox::RejectRole);
    box.setTextFormat(format);
    return Tebik::Prompt::instance().exec(box) == accept;
}

bool askEraseCusCons(const QString &deviceName, QWidget *parent)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("Zuv::Sui::DeviceQuestions", text); };
    const QString text = tr("Erase all Custom Controllers on %1? This may leave the Custom Controllers in an "
                            "incomplete state on other devices. Also, don't forget to <b>turn off all input "
                            "signals</b>, as sudden changes in output level may occur.")
                             .arg(deviceName.toHtmlEscaped());
    return confirmDestructive(parent, tr("Erase Custom Controllers"), text, tr("Erase Them!"), Qt::RichText);
}

} // namespace Zuv::Sui
