#pragma once

#include "tebil/devices/uploadprompt.h"

namespace Tebil {

/*!
 * Puts the questions of device uploads to the user as modal message boxes
 * and the crossover duplicates dialog, and their status lines into the
 * status bar of the parent's main window. A parent that is not a widget is
 * treated as none.
 */
class MessageBoxUploadPrompt : public UploadPrompt
{
public:
    bool show(QObject *parent, const Message &message) override;
    DuplicatesAnswer askXoverDuplicates(QObject *parent, const Tebik::XoverPresetInfoList &uploadList,
                                        const QList<XoverPresetDuplicateAge> &duplicates,
                                        const QString &deviceName) override;
    void showStatus(QObject *parent, const QString &text, int timeoutMs) override;
};

} // namespace Tebil
