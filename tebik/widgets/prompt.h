#pragma once

#include <QString>
#include <Qt>

class QAbstractButton;
class QColor;
class QDialog;
class QMessageBox;
class QWidget;

namespace Tebik {

/*!
 * The modal boxes and file dialogs that logic code shows. Code asks the
 * installed prompt instead of calling the dialogs itself, so tests can
 * answer them without a user.
 */
class Prompt
{
public:
    virtual ~Prompt();

    //! The text is shown as plain text: names and paths from outside never
    //! become markup. A caller that builds rich text, with everything from
    //! outside escaped, passes Qt::RichText.
    virtual void critical(QWidget *parent, const QString &title, const QString &text,
                          Qt::TextFormat format = Qt::PlainText);
    virtual void warning(QWidget *parent, const QString &title, const QString &text,
                         Qt::TextFormat format = Qt::PlainText);
    //! Runs a message box the caller has built (title, text, buttons) and
    //! returns the button that closed it, null when none did. Every box,
    //! critical() and warning() included, keeps its last words together first.
    virtual QAbstractButton *exec(QMessageBox &box);
    /*!
     * Keeps the last two words of each line of \a box's plain text and
     * informative text together (Tebik::lastWordsKeptTogether), so that a box
     * never ends a sentence with a word alone on its last line. Rich text is
     * left as it is. A prompt that replaces exec() calls it to show boxes as
     * users get them.
     */
    static void keepLastWordsTogether(QMessageBox &box);
    //! The platform's save dialog; selectedFilter receives the chosen filter entry.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter, QString *selectedFilter);

    //! The platform's open dialog for one existing file; empty when cancelled.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter);
    //! Runs a modal dialog the caller has built and returns its result code.
    virtual int execDialog(QDialog &dialog);
    //! The colour dialog without options; an invalid colour when cancelled.
    virtual QColor getColour(const QColor &initial, QWidget *parent, const QString &title);

    //! The installed prompt; the dialog-showing one unless replaced.
    static Prompt &instance();
    //! Installs \a prompt (not owned); null restores the dialog-showing one.
    static void install(Prompt *prompt);
};

} // namespace Tebik
