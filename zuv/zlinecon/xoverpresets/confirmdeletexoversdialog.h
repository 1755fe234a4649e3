#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ConfirmDeleteXoversDialog;
} // namespace Ui

namespace ZlineCon {

/*!
 * Asks before speaker presets are deleted from a device: which presets go,
 * whether some are in use, and how many the local library cannot restore.
 * It deletes nothing itself.
 */
class ConfirmDeleteXoversDialog : public QDialog
{
    Q_OBJECT

public:
    ConfirmDeleteXoversDialog(const QList<Tebik::XoverPresetInfoList::Info> &infos, const QString &deviceName,
                              bool inUse, int notInLibrary, QWidget *parent = nullptr);
    ~ConfirmDeleteXoversDialog() override;

    //! The explanation for n presets of which m are missing from the local library.
    static QString explanationText(int n, int m, const QString &deviceName);

private:
    std::unique_ptr<Ui::ConfirmDeleteXoversDialog> mUi;
};

} // namespace ZlineCon
