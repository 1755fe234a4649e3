#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"

#include <QList>
#include <QString>

#include <memory>

class QObject;

namespace Tebil {

/*!
 * The questions and messages a device upload puts to the user. The device
 * layer links no widgets, so the boxes are drawn by whoever registers an
 * implementation (the message-box one of the GUI, or a test that answers).
 * Every call is modal: it returns once the user has answered.
 */
class UploadPrompt
{
public:
    enum class Icon { Information, Warning, Critical };
    enum class Button { Ok, Close };

    struct Message
    {
        Icon icon = Icon::Information;
        QString title;
        QString text;
        //! Rich texts escape every name they carry; plain texts are shown as they are.
        bool richText = false;
        /*!
         * Empty: the box has the single standard button. Otherwise a push
         * button with this text and the accepting role stands next to Cancel.
         */
        QString acceptText;
        Button button = Button::Ok;
        //! With an accepting button: Cancel is the default button.
        bool cancelIsDefault = false;
    };

    struct DuplicatesAnswer
    {
        bool accepted = false;
        QList<Tebik::XoverPresetInfoList::Key> skipKeys;
        QList<Tebik::XoverPresetInfoList::Key> reuploadKeys;
    };

    virtual ~UploadPrompt();

    /*!
     * Shows the box with \a parent (a widget or null) as its parent. True
     * when the accepting button was clicked, always true for a box with a
     * single button; closing the box counts as Cancel.
     */
    virtual bool show(QObject *parent, const Message &message) = 0;
    //! Asks whether the crossover presets a device holds already are skipped or uploaded again.
    virtual DuplicatesAnswer askXoverDuplicates(QObject *parent, const Tebik::XoverPresetInfoList &uploadList,
                                                const QList<XoverPresetDuplicateAge> &duplicates,
                                                const QString &deviceName) = 0;
    /*!
     * Shows, without waiting for the user, what an upload does or how it
     * ended, where \a parent shows such lines, for \a timeoutMs or (0) until
     * the next line; an empty text takes the line away. Only logged unless
     * overridden.
     */
    virtual void showStatus(QObject *parent, const QString &text, int timeoutMs);
};

//! Installs the prompt every upload uses from now on; null restores the one that declines.
void setUploadPrompt(std::shared_ptr<UploadPrompt> prompt);
/*!
 * The installed prompt. Without one, messages are logged and every question
 * is declined, so an upload started where nobody can answer changes nothing
 * on the device unasked.
 */
std::shared_ptr<UploadPrompt> uploadPrompt();

} // namespace Tebil
