#pragma once

#include "apptestsupport.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

namespace AppTest {

//! Also answers open dialogs with a fixed path and modal dialogs at once, remembering what they asked.
class FlowPrompt : public RecordingPrompt
{
public:
    struct Open
    {
        QString caption, directory, filter;
    };
    QList<Open> opens;
    QString openAnswer;
    QStringList dialogs;

    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory,
                            const QString &filter) override
    {
        opens.append({caption, directory, filter});
        return openAnswer;
    }
    int execDialog(QDialog &dialog) override
    {
        dialogs << dialog.windowTitle();
        return 0;
    }
};

} // namespace AppTest
