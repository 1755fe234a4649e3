/*
 * Checks how a file name gets the extension of the chosen filter, first on the bare function and
 * then through the save dialog helper. The second test installs a prompt that answers at once with
 * a preset path and filter, so no real dialog opens.
 */
#include "testutil.h"

#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

namespace {

// Stands in for the user: answer is the path picked and filter the entry selected, both set by the
// test before the call.
class AnsweringPrompt : public Tebik::Prompt
{
public:
    QString answer, filter;
    // Installing happens with construction and is undone in the destructor, so the prompt is not
    // left registered after the object is gone.
    AnsweringPrompt() { install(this); }
    ~AnsweringPrompt() override { install(nullptr); }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &,
                            QString *selectedFilter) override
    {
        *selectedFilter = filter;
        return answer;
    }
};

} // namespace

TEST(SaveFileDialog, SuffixOfTheSelectedFilterIsAppendedToANameWithoutDot)
{
    // A dot anywhere in the file name counts, even the leading one of .profile, so such names stay
    // as they are. The extension is what follows the star, hence .tar.gz in full, and a lone star
    // or an empty filter adds nothing. An empty path stays empty.
    const struct
    {
        const char *path, *filter, *expected;
    } cases[] = {
        {"/home/u/export", "Tables (*.csv)", "/home/u/export.csv"},
        {"/home/u/export.txt", "Tables (*.csv)", "/home/u/export.txt"},
        {"/home/u/export.dat", "Tables (*.csv)", "/home/u/export.dat"},
        {"/home/u/.profile", "Tables (*.csv)", "/home/u/.profile"},
        // A dot in a folder does not count as the file's extension.
        {"/home/u.v/export", "Tables (*.csv)", "/home/u.v/export.csv"},
        {"/home/u.v/export.txt", "Tables (*.csv)", "/home/u.v/export.txt"},
        // Several patterns: the first one's extension, never the list.
        {"/home/u/export", "Texts (*.txt *.csv)", "/home/u/export.txt"},
        {"/home/u/export", "Archives (*.tar.gz)", "/home/u/export.tar.gz"},
        {"/home/u/export", "All (*)", "/home/u/export"},
        {"/home/u/export", "", "/home/u/export"},
        {"", "Tables (*.csv)", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(withSelectedFilterSuffix(QString::fromUtf8(c.path), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected))
            << c.path << " / " << c.filter;
    }
}

TEST(SaveFileDialog, AsksThroughThePrompt)
{
    AnsweringPrompt prompt;
    prompt.answer = QStringLiteral("/tmp/logs");
    prompt.filter = QStringLiteral("zip-Archives (*.zip)");
    EXPECT_EQ(getSaveFileNameWithSuffix(nullptr, QStringLiteral("t"), QString(), QStringLiteral("zip-Archives (*.zip)")),
              QStringLiteral("/tmp/logs.zip"));
    // Two filters are offered here, and the one reported as selected decides the suffix. The name
    // has no folder, which must not matter.
    prompt.answer = QStringLiteral("export");
    prompt.filter = QStringLiteral("CSV (*.csv)");
    EXPECT_EQ(getSaveFileNameWithSuffix(nullptr, QStringLiteral("t"), QString(),
                                        QStringLiteral("CSV (*.csv);;All files (*)")),
              QStringLiteral("export.csv"));
    // An empty answer is what a cancelled dialog gives. The CSV filter is still set, so this also
    // shows that no bare ".csv" comes back.
    prompt.answer.clear();
    EXPECT_TRUE(getSaveFileNameWithSuffix(nullptr, QStringLiteral("t"), QString(), QString()).isEmpty());
}
