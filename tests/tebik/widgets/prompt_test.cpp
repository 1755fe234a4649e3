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
        // Copied field by field, because the box is passed by reference and need not outlive the
        // call. The order must match the fields of Shown, which the braces fill by position.
        shown.append({box.icon(), box.windowTitle(), box.text(), box.textFormat()});
        return nullptr;
    }

    struct Shown
    {
        // The order of these fields is the order of the values in exec(): the icon first, the
        // format last.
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
    // It opens like an HTML tag, so a box left to guess the format could render an image instead
    // of the words.
    const QString outside = QStringLiteral("<img src=x>-files cannot be opened.");
    prompt.critical(nullptr, QStringLiteral("Unknown Filetype"), outside);
    prompt.warning(nullptr, QStringLiteral("Careful"), outside);
    // Escaping turns the angle brackets of the outside text into entities, so the surrounding
    // paragraph is the sole markup even though the format is rich.
    prompt.critical(nullptr, QStringLiteral("Built"), QStringLiteral("<p>%1</p>").arg(outside.toHtmlEscaped()),
                    Qt::RichText);
    // Anything but rich text is taken as plain: the box never guesses.
    prompt.warning(nullptr, QStringLiteral("Guess"), outside, Qt::AutoText);

    // An assertion rather than an expectation, as the at() calls below need four entries to exist.
    ASSERT_EQ(prompt.shown.size(), 4);
    EXPECT_EQ(prompt.shown.at(0).icon, QMessageBox::Critical);
    // Equality with the untouched text also shows that its blanks are still ordinary ones when
    // exec() receives the box.
    EXPECT_EQ(prompt.shown.at(0).text, outside);
    EXPECT_EQ(prompt.shown.at(0).format, Qt::PlainText);
    EXPECT_EQ(prompt.shown.at(1).icon, QMessageBox::Warning);
    EXPECT_EQ(prompt.shown.at(1).format, Qt::PlainText);
    EXPECT_EQ(prompt.shown.at(2).format, Qt::RichText);
    EXPECT_EQ(prompt.shown.at(2).text, QStringLiteral("<p>&lt;img src=x&gt;-files cannot be opened.</p>"));
    EXPECT_EQ(prompt.shown.at(3).format, Qt::PlainText);
}

TEST(Prompt, ABoxKeepsTheLastTwoWordsOfEachPlainLineTogether)
{
    struct Case
    {
        const char *what;
        QString text;
        Qt::TextFormat format;
        QString shown;
    };
    // The last blank is part of a folder name. A no-break space there would spell a different
    // path, so this text has to come back unchanged.
    const QString path = QStringLiteral("Could not read /tmp/my presets/junk.tvdp");
    const QString rich = QStringLiteral("<p>The file could not be <b>read</b>.</p>");
    // The first case has two lines, and each gets its own no-break space before its last word.
    // With AutoText the content decides: the paragraph markup is left alone, while "Firmware
    // update." is joined.
    const Case cases[] = {
        {"each plain line", QStringLiteral("The preset file /tmp/junk.tvdp could not be read.\nTry another one"),
         Qt::PlainText, QStringLiteral("The preset file /tmp/junk.tvdp could not be\u00a0read.\nTry another\u00a0one")},
        {"a path with a blank of its own last", path, Qt::PlainText, path},
        {"a word alone", QStringLiteral("Timeout"), Qt::PlainText, QStringLiteral("Timeout")},
        {"rich text", rich, Qt::RichText, rich},
        {"markup the box would take as rich text", rich, Qt::AutoText, rich},
        {"plain text the box would take as plain", QStringLiteral("Firmware update."), Qt::AutoText,
         QStringLiteral("Firmware\u00a0update.")},
    };
    for (const Case &c : cases) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Title Stays"), c.text);
        // Set before the call, since the format takes part in deciding whether the text may be
        // changed.
        box.setTextFormat(c.format);
        box.setInformativeText(QStringLiteral("Check the cable"));
        Tebik::Prompt::keepLastWordsTogether(box);
        EXPECT_EQ(box.text().toStdString(), c.shown.toStdString()) << c.what;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Title Stays")) << c.what;
        // The informative text is judged apart from the main text: under AutoText a main text with
        // markup stays as it is while this line is still joined. A box set to rich text is left
        // out of this check.
        if (c.format != Qt::RichText) {
            EXPECT_EQ(box.informativeText().toStdString(), std::string("Check the\u00a0cable")) << c.what;
        }
    }
}
