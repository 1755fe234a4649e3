/*
 * Moves EQ bands between tables through the application clipboard, wrapped in a small preset of
 * their own. Copying filters the bands of the model's list into a fresh preset and hands it to the
 * clipboard; the clipboard's change signal then decides whether pasting is enabled. Pasting opens
 * one of two dialogs, which writes either straight into the model's preset or into a clone that is
 * taken over on acceptance. The eqsPasted() signal follows an accepted dialog in both cases.
 */
#include "tebik/widgets/eq/eqcopypastemanager.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/eq/eqpastefixedcountdialog.h"
#include "tebik/widgets/eq/eqpastevarcountdialog.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/logicalchannelmimedata.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>

namespace Zuv {
namespace Sui {

namespace {

const QString eqTag = QStringLiteral("eq");

QIcon themedIcon(const QString &name, int variant)
{
    Tebik::GlobalStyleParams *params = Tebik::GlobalStyleParams::instance();
    return params && params->iconProvider() ? params->icon(name, variant) : QIcon();
}

const Tebik::LogicalChannelMimeData *clipboardChannel()
{
    // The cast succeeds while the clipboard holds the very object this application put there;
    // content from another program arrives as a plain QMimeData and gives null.
    return qobject_cast<const Tebik::LogicalChannelMimeData *>(QApplication::clipboard()->mimeData());
}

} // namespace

EqCopyPasteManager::EqCopyPasteManager(int fixedCount, const Tebik::DeviceConfigRepo *repository,
                                       Tebik::EqTableModel *model, int iconVariant, QWidget *parent)
    : QObject(parent)
    , mFixedCount(fixedCount)
    , mRepository(repository)
    , mParentWidget(parent)
    , mModel(model)
    , mChannelAddr(Tebik::deviceInputAddr(0))
    , mCopyAction(new QAction(themedIcon(QStringLiteral("copy"), iconVariant), tr("Copy EQs"), this))
    , mPasteAction(new QAction(themedIcon(QStringLiteral("clipboard"), iconVariant), tr("Paste EQs..."), this))
{
    connect(mCopyAction, &QAction::triggered, this, &EqCopyPasteManager::copy);
    connect(mPasteAction, &QAction::triggered, this, &EqCopyPasteManager::paste);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &EqCopyPasteManager::updatePasteAction);
    // The clipboard may already hold bands, and dataChanged reports later changes alone, so the
    // first state is worked out here.
    updatePasteAction();
}

void EqCopyPasteManager::installOn(QWidget *widget)
{
    widget->addAction(mCopyAction);
    widget->addAction(mPasteAction);
    // With this policy Qt builds the context menu from the widget's action list; under the default
    // policy the two actions would not pop up.
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool EqCopyPasteManager::isCopied(bool special) const
{
    if (mCopyFilter == 0)
        return true;
    return mCopyFilter == 1 ? special : !special;
}

void EqCopyPasteManager::copy()
{
    const Tebik::TreeItem *list = mModel->listItem();
    if (!list)
        return;
    std::unique_ptr<Tebik::DPreset> preset = mRepository->createOwnedPreset(clipboardConfigType);
    if (!preset->contains(mChannelAddr))
        preset->setChildCount(mChannelAddr.parent(), mChannelAddr.last().tag, mChannelAddr.last().index + 1);
    QList<Tebik::TreeItem *> bands;
    for (Tebik::TreeItem *band : list->children(eqTag)) {
        if (isCopied(band->childFlag(QStringLiteral("is-special"), false)))
            bands.append(band);
    }
    Tebil::copyEqBands(bands, *preset, mChannelAddr);
    // Counted before the next line moves the preset into the mime data and leaves this pointer
    // null.
    const int count = preset->childCount(mChannelAddr, eqTag);
    auto *data = new Tebik::LogicalChannelMimeData(std::move(preset), mChannelAddr);
    data->setText(QStringLiteral("<%1 EQs>").arg(count));
    // The clipboard takes ownership of the data. Its dataChanged signal then runs
    // updatePasteAction().
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void EqCopyPasteManager::updatePasteAction()
{
    const Tebik::LogicalChannelMimeData *data = clipboardChannel();
    // Looks for the first band, not just for a channel: a copy whose filter matched nothing leaves
    // pasting disabled.
    const bool canPaste = data && data->preset() && data->preset()->contains(mChannelAddr.child(eqTag, 0));
    mPasteAction->setEnabled(canPaste);
    // Where a menu shows tool tips, the greyed entry says why.
    mPasteAction->setToolTip(canPaste ? QString() : tr("The clipboard holds no EQs: copy a channel's EQs first."));
}

void EqCopyPasteManager::paste()
{
    Tebik::DPreset *target = mModel->preset();
    if (!target)
        return;
    int result = QDialog::Rejected;
    if (mPasteViaClone) {
        // The dialog edits the clone, so cancelling leaves the target as it was; without a clone
        // the dialog is given the target itself.
        const std::unique_ptr<Tebik::DPreset> working = target->clone();
        result = runDialog(working.get());
        if (result == QDialog::Accepted)
            target->assign(*working, false);
    } else {
        result = runDialog(target);
    }
    if (result == QDialog::Accepted)
        Q_EMIT eqsPasted();
}

int EqCopyPasteManager::runDialog(Tebik::DPreset *preset)
{
    // Reads the clipboard afresh instead of relying on the action's enabled state, and counts
    // missing EQ data as a rejected dialog, so paste() emits nothing.
    const Tebik::LogicalChannelMimeData *data = clipboardChannel();
    if (!data || !data->preset()) {
        const QMimeData *other = QApplication::clipboard()->mimeData();
        qDebug() << "Erroneous paste, formats:" << (other ? other->formats() : QStringList());
        return QDialog::Rejected;
    }
    if (mFixedCount) {
        EqPasteFixedCountDialog dialog(*data->preset(), data->channelAddr(), preset, mModel->listAddr(),
                                       mParentWidget);
        return dialog.exec();
    }
    EqPasteVarCountDialog dialog(*data->preset(), data->channelAddr(), preset, mModel->listAddr(), mCopyFilter,
                                 mParentWidget);
    return dialog.exec();
}

} // namespace Sui
} // namespace Zuv
