// The boxes the default prompt builds: texts from outside are plain text
// unless the caller built escaped rich text.
#include "tebik/widgets/prompt.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

//! Lets the default boxes be built and records them instead of running them.
class BoxRecorder : public Tebik::Prompt
{
public:
    QAbstractButton *exec(QMessageBox &box) override
    {
        shown.append({box.icon(), box.windowTitle(), box.text(), box.textFormat()});
        return nullptr;
    }

    struct Shown
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        Qt::TextFormat format;
    };
    QList<Shown> shown;
};

} // namespace

TEST(Prompt, BoxesShowPlainTextUnlessTheCallerAsksForRichText)
{
    BoxRecorder prompt;
    const QString outside = QStringLiteral("<img src=x>-files cannot be opened.");
    prompt.critical(nullptr, QStringLiteral("Unknown Filetype"), outside);
    prompt.warning(nullptr, QStringLiteral("Careful"), outside);
    prompt.critical(nullptr, QStringLiteral("Built"), QStringLiteral("<p>%1</p>").arg(outside.toHtmlEscaped()),
                    Qt::RichText);
    // Anything but rich text is taken as plain: the box never guesses.
    prompt.warning(nullptr, QStringLiteral("Guess"), outside, Qt::AutoText);

    ASSERT_EQ(prompt.shown.size(), 4);
    EXPECT_EQ(prompt.shown.at(0).icon, QMessageBox::Critical);
    EXPECT_EQ(prompt.shown.at(0).text, outside);
    EXPECT_EQ(prompt.shown.at(0).format, Qt::PlainText);
    EXPECT_EQ(prompt.shown.at(1).icon, QMessageBox::Warning);
    EXPECT_EQ(prompt.shown.at(1).format, Qt::PlainText);
    EXPECT_EQ(prompt.shown.at(2).format, Qt::RichText);
    EXPECT_EQ(prompt.shown.at(2).text, QStringLiteral("<p>&lt;img src=x&gt;-files cannot be opened.</p>"));
    EXPECT_EQ(prompt.shown.at(3).format, Qt::PlainText);
}
