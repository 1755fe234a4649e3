#pragma once

#include "zuv/zlinecon/xoverpresets/xoverpresetfinder.h"

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

namespace Tebil {
class AbstractSyncManager;
class XoverPresetMimeData;
} // namespace Tebil

namespace ZlineCon {

/*!
 * The crossover presets installed on one device beside the local library:
 * per preset whether the device and the library hold it, paste from the
 * clipboard and removal. What a paste, a removal or a drop does is the
 * owner's: the finder only asks for it.
 */
class XoverPresetFinderDevice : public XoverPresetFinder
{
    Q_OBJECT

public:
    XoverPresetFinderDevice(std::shared_ptr<Tebil::DsdDddFacade> source, Tebil::AbstractSyncManager *syncManager,
                            QWidget *parent = nullptr);

    QAction *pasteAction() const { return mPasteAction; }
    QAction *removeAction() const { return mRemoveAction; }

    //! Emits uploadRequested with the clipboard's crossover preset data (null for other data).
    void pasteFromClipboard();
    //! Emits deleteRequested with the selected entries that the device holds.
    void removeSelected();

Q_SIGNALS:
    //! The data belongs to the clipboard.
    void uploadRequested(const Tebil::XoverPresetMimeData *xpmd);
    void deleteRequested(QList<Tebik::XoverPresetInfoList::Info> infos);

protected:
    std::optional<PresetStatus> presetStatus(const QModelIndexList &indexes) const override;
    void configureView(QListView *view) override;
    void updateActions() override;

private:
    void updatePasteAction();
    QList<Tebik::XoverPresetInfoList::Info> selectedDeviceEntries() const;

    Tebil::AbstractSyncManager *mSyncManager;
    QAction *mPasteAction;
    QAction *mRemoveAction;
};

//! The crossover presets of one definition file, copied to the clipboard for pasting onto devices.
class XoverPresetFinderFile : public XoverPresetFinder
{
    Q_OBJECT

public:
    explicit XoverPresetFinderFile(std::shared_ptr<Tebil::DsdDddFacade> source, QWidget *parent = nullptr);

    QAction *copyAction() const { return mCopyAction; }
    //! Hands the selection's crossover preset data to the clipboard.
    void copySelectedPresets();

protected:
    std::optional<PresetStatus> presetStatus(const QModelIndexList &indexes) const override;
    void configureView(QListView *view) override;
    void updateActions() override;

private:
    QAction *mCopyAction;
};

//! The local library, for choosing only.
class XoverPresetFinderLib : public XoverPresetFinder
{
    Q_OBJECT

public:
    explicit XoverPresetFinderLib(std::shared_ptr<Tebil::DsdDddFacade> source, QWidget *parent = nullptr);

protected:
    std::optional<PresetStatus> presetStatus(const QModelIndexList &indexes) const override;
    void configureView(QListView *view) override;
    void updateActions() override;
};

} // namespace ZlineCon
