#include "zuv/designer/exports/flashlogbox.h"

#include "tebil/designer/presetmanager.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

FlashLogBox::FlashLogBox(PresetManager *model, int hardwareVersion, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint)
    , mModel(model)
    , mLog(new QPlainTextEdit(this))
    , mButton(new QPushButton(tr("Cancel"), this))
    , mHardwareVersion(hardwareVersion)
{
    setWindowTitle(tr("Flashing Device ..."));
    mLog->setMinimumSize(470, 250);
    mLog->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mLog);
    layout->addWidget(mButton);

    connect(mButton, &QPushButton::clicked, this, &FlashLogBox::cancelRequested);
    connect(mModel, &PresetManager::logOutputAvailable, this, &FlashLogBox::appendLogOutput);
    connect(mModel, &PresetManager::flashProjectFinished, this, &FlashLogBox::onFlashProjectFinished);
    connect(this, &FlashLogBox::cancelRequested, mModel, &PresetManager::cancelFlashing);
}

int FlashLogBox::exec()
{
    mModel->flashProject(mHardwareVersion);
    return QDialog::exec();
}

void FlashLogBox::appendLogOutput(const QString &text)
{
    mLog->textCursor().insertText(text);
}

QString FlashLogBox::resultHtml(int code)
{
    if (code == -1)
        return QStringLiteral("<b>Failed to flash device.");
    if (code == 0)
        return QStringLiteral("<b>Flash finished successfully.</b>");
    return tr("<b>Flash exited with error code %1.</b><br/><p>NOTE: This dialogue is used for flashing DSP modules "
              "<i>without built-in USB or Ethernet connector</i>. To upload a project onto a device <i>with built-in "
              "USB or Ethernet connector</i>, please use the option <b>Upload Designer Project</b> in the Device "
              "Menu inside the %2 window.</p>")
        .arg(code, 8, 16, QLatin1Char(' '))
        .arg(QStringLiteral("Brenholt Tarvos"));
}

void FlashLogBox::onFlashProjectFinished(int code)
{
    qDebug() << "Flash finished:" << QString::number(code, 16);
    mLog->textCursor().insertHtml(resultHtml(code));
    disconnect(mButton, nullptr, this, nullptr);
    connect(mButton, &QPushButton::clicked, this, &QDialog::close);
    mButton->setText(tr("Close"));
}
