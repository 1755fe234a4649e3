#include "tebil/devices/uploadprompt.h"

#include <QDebug>

namespace Tebil {

namespace {

class DecliningPrompt : public UploadPrompt
{
public:
    bool show(QObject *, const Message &message) override
    {
        qWarning().noquote() << "No prompt installed:" << message.title << "-" << message.text;
        return message.acceptText.isEmpty();
    }
    DuplicatesAnswer askXoverDuplicates(QObject *, const Tebik::XoverPresetInfoList &,
                                        const QList<XoverPresetDuplicateAge> &duplicates,
                                        const QString &deviceName) override
    {
        qWarning().noquote() << "No prompt installed: declining" << duplicates.size()
                             << "crossover preset duplicates on" << deviceName;
        return {};
    }
};

std::shared_ptr<UploadPrompt> &installedPrompt()
{
    static std::shared_ptr<UploadPrompt> prompt = std::make_shared<DecliningPrompt>();
    return prompt;
}

} // namespace

UploadPrompt::~UploadPrompt() = default;

void UploadPrompt::showStatus(QObject *, const QString &text, int)
{
    if (!text.isEmpty())
        qDebug().noquote() << text;
}

void setUploadPrompt(std::shared_ptr<UploadPrompt> prompt)
{
    installedPrompt() = prompt ? std::move(prompt) : std::make_shared<DecliningPrompt>();
}

std::shared_ptr<UploadPrompt> uploadPrompt()
{
    return installedPrompt();
}

} // namespace Tebil
