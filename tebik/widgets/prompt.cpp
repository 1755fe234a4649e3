#include "tebik/widgets/prompt.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace Tebik {

namespace {

Prompt *&installedPrompt()
{
    static Prompt *prompt = nullptr;
    return prompt;
}

} // namespace

Prompt::~Prompt() = default;

namespace {

void showBox(Prompt &prompt, QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
             Qt::TextFormat format)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // The box's own guess would show a suffix or device name with markup as rich text.
    box.setTextFormat(format == Qt::RichText ? Qt::RichText : Qt::PlainText);
    prompt.exec(box);
}

} // namespace

void Prompt::critical(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format)
{
    showBox(*this, QMessageBox::Critical, parent, title, text, format);
}

void Prompt::warning(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format)
{
    showBox(*this, QMessageBox::Warning, parent, title, text, format);
}

QAbstractButton *Prompt::exec(QMessageBox &box)
{
    box.exec();
    return box.clickedButton();
}

QString Prompt::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter, QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, selectedFilter);
}

QString Prompt::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

int Prompt::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

QColor Prompt::getColour(const QColor &initial, QWidget *parent, const QString &title)
{
    return QColorDialog::getColor(initial, parent, title);
}

Prompt &Prompt::instance()
{
    static Prompt dialogs;
    Prompt *prompt = installedPrompt();
    return prompt ? *prompt : dialogs;
}

void Prompt::install(Prompt *prompt)
{
    installedPrompt() = prompt;
}

} // namespace Tebik
