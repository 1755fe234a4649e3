/*
 * Shows message boxes, file dialogs and the colour dialog through virtual methods, so an installed
 * object can take over any of them. critical() and warning() both build a box and pass it to the
 * virtual exec(), which adjusts the text before the box opens, so replacing exec() alone catches
 * them too. Both file name methods share one helper that sets up and runs the dialog.
 */
#include "tebik/widgets/prompt.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/filedialogcolumns.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>

namespace Tebik {

namespace {

// Returned by reference so that install() can assign through it. As a function-local static, the
// pointer is ready even if install() runs during another source file's static initialisation.
Prompt *&installedPrompt()
{
    static Prompt *prompt = nullptr;
    return prompt;
}

} // namespace

Prompt::~Prompt() = default;

namespace {

// Formats other than Qt::RichText, Qt::AutoText included, fall back to plain text.
void showBox(Prompt &prompt, QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
             Qt::TextFormat format)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // The box's own guess would show a suffix or device name with markup as rich text.
    box.setTextFormat(format == Qt::RichText ? Qt::RichText : Qt::PlainText);
    // Calls the virtual method on the prompt passed in, so an override also receives this box.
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

namespace {

QString linesKeptTogether(const QString &text)
{
    // Empty parts are kept, so blank lines between paragraphs survive the join.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = lastWordsKeptTogether(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void Prompt::keepLastWordsTogether(QMessageBox &box)
{
    // Markup could take a non-breaking space inside a tag or an entity.
    const auto plain = [&box](const QString &text) {
        return box.textFormat() == Qt::PlainText
            || (box.textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    };
    if (plain(box.text()))
        box.setText(linesKeptTogether(box.text()));
    // Stricter than for the main text: informative text that looks like markup is left alone even
    // in a plain text box.
    if (!box.informativeText().isEmpty() && box.textFormat() != Qt::RichText
        && !Qt::mightBeRichText(box.informativeText()))
        box.setInformativeText(linesKeptTogether(box.informativeText()));
}

QAbstractButton *Prompt::exec(QMessageBox &box)
{
    keepLastWordsTogether(box);
    box.exec();
    // The button belongs to the box, so the pointer is valid only while the caller's box lives.
    return box.clickedButton();
}

namespace {

//! The dialog that QFileDialog's static functions build, with its columns fitted to their texts.
QString askForFile(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                   QString *selectedFilter, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    // Has to come before exec(), which blocks until the dialog closes.
    fitFileDialogColumns(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Written only on acceptance; after a cancel the caller's string keeps its old content.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString Prompt::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter, QString *selectedFilter)
{
    return askForFile(parent, caption, directory, filter, selectedFilter, QFileDialog::AcceptSave);
}

QString Prompt::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter)
{
    return askForFile(parent, caption, directory, filter, nullptr, QFileDialog::AcceptOpen);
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
    // Read on every call, so a change made by install() takes effect at the next instance() call.
    Prompt *prompt = installedPrompt();
    return prompt ? *prompt : dialogs;
}

void Prompt::install(Prompt *prompt)
{
    installedPrompt() = prompt;
}

} // namespace Tebik
