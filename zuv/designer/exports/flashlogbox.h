#pragma once

#include <QDialog>

class PresetManager;
class QPlainTextEdit;
class QPushButton;

/*!
 * Flashes the project onto a module and shows the programmer's output as it
 * comes; Cancel stops the programmer, and after the result the button
 * closes the dialog.
 */
class FlashLogBox : public QDialog
{
    Q_OBJECT

public:
    FlashLogBox(PresetManager *model, int hardwareVersion, QWidget *parent = nullptr);

    //! Starts flashing, then runs the dialog modally.
    int exec() override;

    //! What the log shows at the end: the exit code in hexadecimal, right-aligned in 8 places.
    static QString resultHtml(int code);
    void appendLogOutput(const QString &text);
    void onFlashProjectFinished(int code);

    QPlainTextEdit *logView() const { return mLog; }
    QPushButton *button() const { return mButton; }

Q_SIGNALS:
    void cancelRequested();

private:
    PresetManager *mModel;
    QPlainTextEdit *mLog;
    QPushButton *mButton;
    int mHardwareVersion;
};
