#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Tebil {

namespace Ui {
class HandleXoverDuplicatesDialog;
} // namespace Ui

/*!
 * Asks what to do with crossover presets an upload would install a second
 * time on a device: cancel, skip them, or upload them again. Accepted, the
 * upload keys of all duplicates are in exactly one of skipKeys() and
 * reuploadKeys(); rejected, both are empty.
 */
class HandleXoverDuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    using Key = Tebik::XoverPresetInfoList::Key;

    //! uploadList is read here only; the device name is shown as plain text.
    HandleXoverDuplicatesDialog(const Tebik::XoverPresetInfoList &uploadList,
                                QList<XoverPresetDuplicateAge> duplicates, const QString &deviceName,
                                QWidget *parent = nullptr);
    ~HandleXoverDuplicatesDialog() override;

    const QList<Key> &skipKeys() const { return mSkipKeys; }
    const QList<Key> &reuploadKeys() const { return mReuploadKeys; }

    //! One rich-text row per duplicate: the preset's names and, when there is one, its age status.
    static QStringList duplicateRowTexts(const Tebik::XoverPresetInfoList &uploadList,
                                         const QList<XoverPresetDuplicateAge> &duplicates);
    //! The status line of an age comparison; empty without one.
    static QString ageStatusText(std::optional<int> ageComparison);
    //! "Re-Upload Presets" when all are up to date, "Update Presets" when none is older, else "Replace Presets".
    static QString reuploadButtonText(const QList<XoverPresetDuplicateAge> &duplicates);

private:
    void fitListToRows();

    std::unique_ptr<Ui::HandleXoverDuplicatesDialog> mUi;
    QList<XoverPresetDuplicateAge> mDuplicates;
    QList<Key> mSkipKeys;
    QList<Key> mReuploadKeys;
};

} // namespace Tebil
