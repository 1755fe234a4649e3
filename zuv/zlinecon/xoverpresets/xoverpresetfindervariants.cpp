/*
 * Three ways of using the crossover preset finder, differing in the status rows, drag and drop,
 * selection mode and actions they supply through the base class's hooks. The device variant
 * accepts drops and turns paste and removal into signals that its owner must carry out. The file
 * variant lets several presets be dragged out or copied to the clipboard, and the library variant
 * only lets one row be chosen. Selections are read through selectedIndexes() and resolved by the
 * sorted model at the moment they are needed, so no variant keeps its own copy.
 */
#include "zuv/zlinecon/xoverpresets/xoverpresetfindervariants.h"

#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/speakerdefs/presetlibs/xoverpresetlistsortedmodel.h"
#include "tebil/zlinecon/xoverpresetfindertexts.h"
#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QListView>

#include <variant>

namespace ZlineCon {

namespace {

QPixmap finderStatusPixmap(const QString &name)
{
    const int side = Tebik::UiScale::px(16);
    return Tebik::themedIcon(name, 0).pixmap(side, side);
}

} // namespace

// The sync manager must not be null, because updatePasteAction() already uses it during
// construction. The finder does not own it.
XoverPresetFinderDevice::XoverPresetFinderDevice(std::shared_ptr<Tebil::DsdDddFacade> source,
                                                 Tebil::AbstractSyncManager *syncManager, QWidget *parent)
    : XoverPresetFinder(std::move(source), parent)
    , mSyncManager(syncManager)
    , mPasteAction(new QAction(tr("Paste Presets"), this))
    , mRemoveAction(new QAction(Tebik::themedIcon(QStringLiteral("circle-remove"), 1), tr("Remove from Device"), this))
{
    mPasteAction->setShortcut(QKeySequence::Paste);
    mPasteAction->setShortcutVisibleInContextMenu(true);
    // The connections below only report later changes, so the present clipboard and device are
    // evaluated once here.
    updatePasteAction();
    mRemoveAction->setEnabled(false);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // A shortcut only works once its action belongs to a widget, so Paste needs this call to react
    // to the keyboard.
    addActions({mPasteAction, separator, mRemoveAction});

    // Whether pasting is possible depends on both the clipboard and the device, so a change in
    // either repeats the same test.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &XoverPresetFinderDevice::updatePasteAction);
    connect(mSyncManager, &Tebil::AbstractSyncManager::deviceSpecMiniChanged, this,
            &XoverPresetFinderDevice::updatePasteAction);
    connect(mPasteAction, &QAction::triggered, this, &XoverPresetFinderDevice::pasteFromClipboard);
    connect(mRemoveAction, &QAction::triggered, this, &XoverPresetFinderDevice::removeSelected);
}

void XoverPresetFinderDevice::updatePasteAction()
{
    const Tebik::Device *device = mSyncManager->device();
    // The device test comes first and overrides the clipboard: when it holds, even matching preset
    // data leaves Paste disabled.
    if (Tebil::isKnownTypeWithFirmwareBelow(Tebik::deviceTypeIdOf(device), Tebik::firmwareVersionOf(device))) {
        mPasteAction->setEnabled(false);
        return;
    }
    // Text, other data or an empty clipboard make the cast yield null, which disables the action.
    mPasteAction->setEnabled(qobject_cast<const Tebil::XoverPresetMimeData *>(QGuiApplication::clipboard()->mimeData()));
}

// Reads the clipboard afresh, so receivers must accept null and must not keep the pointer past the
// clipboard's next change.
void XoverPresetFinderDevice::pasteFromClipboard()
{
    Q_EMIT uploadRequested(qobject_cast<const Tebil::XoverPresetMimeData *>(QGuiApplication::clipboard()->mimeData()));
}

QList<Tebik::XoverPresetInfoList::Info> XoverPresetFinderDevice::selectedDeviceEntries() const
{
    QList<Tebik::XoverPresetInfoList::Info> onDevice;
    for (const Tebik::XoverPresetInfoList::Info &info : sortedModel()->presetInfosFor(selectedIndexes())) {
        // The location is a variant, and only its Index alternative marks an entry held by the
        // device. Of two selected entries where one has another kind of location, one is returned.
        if (std::holds_alternative<Tebik::PresetInfoList::Index>(info.location))
            onDevice << info;
    }
    return onDevice;
}

void XoverPresetFinderDevice::removeSelected()
{
    Q_EMIT deleteRequested(selectedDeviceEntries());
}

std::optional<PresetStatus> XoverPresetFinderDevice::presetStatus(const QModelIndexList &indexes) const
{
    // No install status means no status rows, so the empty result is passed on unchanged.
    const std::optional<PresetInstallStatus> texts = presetInstallStatus(indexes);
    if (!texts)
        return std::nullopt;
    return PresetStatus{finderStatusPixmap(texts->deviceIcon), texts->deviceText, finderStatusPixmap(texts->libraryIcon),
                        texts->libraryText,           texts->deviceIcon, texts->libraryIcon};
}

void XoverPresetFinderDevice::configureView(QListView *view)
{
    view->setDragDropMode(QAbstractItemView::DropOnly);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
}

void XoverPresetFinderDevice::updateActions()
{
    // Uses the same filter as removeSelected(), so the action is enabled exactly when the request
    // would carry at least one entry.
    mRemoveAction->setEnabled(!selectedDeviceEntries().isEmpty());
}

XoverPresetFinderFile::XoverPresetFinderFile(std::shared_ptr<Tebil::DsdDddFacade> source, QWidget *parent)
    : XoverPresetFinder(std::move(source), parent)
    , mCopyAction(new QAction(tr("Copy Selected Presets"), this))
{
    mCopyAction->setShortcut(QKeySequence::Copy);
    mCopyAction->setShortcutVisibleInContextMenu(true);
    mCopyAction->setEnabled(false);
    addAction(mCopyAction);
    connect(mCopyAction, &QAction::triggered, this, &XoverPresetFinderFile::copySelectedPresets);
}

// When the model returns no data for the selection, the clipboard keeps its previous content.
void XoverPresetFinderFile::copySelectedPresets()
{
    // The clipboard takes ownership of the data.
    if (QMimeData *data = sortedModel()->mimeData(selectedIndexes()))
        QGuiApplication::clipboard()->setMimeData(data);
}

std::optional<PresetStatus> XoverPresetFinderFile::presetStatus(const QModelIndexList &) const
{
    return std::nullopt;
}

void XoverPresetFinderFile::configureView(QListView *view)
{
    // Presets can leave this list but not be dropped into it; extended selection lets one drag or
    // copy carry several rows.
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDragEnabled(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void XoverPresetFinderFile::updateActions()
{
    mCopyAction->setEnabled(!selectedIndexes().isEmpty());
}

XoverPresetFinderLib::XoverPresetFinderLib(std::shared_ptr<Tebil::DsdDddFacade> source, QWidget *parent)
    : XoverPresetFinder(std::move(source), parent)
{
}

std::optional<PresetStatus> XoverPresetFinderLib::presetStatus(const QModelIndexList &) const
{
    return std::nullopt;
}

void XoverPresetFinderLib::configureView(QListView *view)
{
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
}

// This variant adds no actions, but the hook is pure virtual and needs a body.
void XoverPresetFinderLib::updateActions()
{
}

} // namespace ZlineCon
