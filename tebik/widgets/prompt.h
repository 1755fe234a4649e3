#pragma once

#include <QString>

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

    virtual void critical(QWidget *parent, const QString &title, const QString &text);
    virtual void warning(QWidget *parent, const QString &title, const QString &text);
    //! The platform's save dialog; selectedFilter receives the chosen filter entry.
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter, QString *selectedFilter);

    //! The installed prompt; the dialog-showing one unless replaced.
    static Prompt &instance();
    //! Installs \a prompt (not owned); null restores the dialog-showing one.
    static void install(Prompt *prompt);
};

} // namespace Tebik
