// File names made safe for every platform, and the path of a new file.
#include "testutil.h"

#include "tebik/preset/util/filenames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(FileNames, SanitizeSimplifiesAndReplacesUnsafeCharacters)
{
    // Blanks are simplified before unsafe characters are replaced: " a: b  c* " first becomes "a:
    // b c*" and then "a_ b c_". That is why a tab turns into a blank, while the control character
    // \x07 turns into an underscore. Surrogates pass through unchanged, paired or alone.
    const struct
    {
        QString in, out;
    } cases[] = {{QStringLiteral(" a: b  c* "), QStringLiteral("a_ b c_")},
                 {QStringLiteral("x<y>z\"w"), QStringLiteral("x_y_z_w")},
                 {QStringLiteral("a/b\\c|d?e"), QStringLiteral("a_b_c_d_e")},
                 {QStringLiteral("tab\there"), QStringLiteral("tab here")},
                 {QStringLiteral("bell\x07"), QStringLiteral("bell_")},
                 {QStringLiteral("Größe.zux"), QStringLiteral("Größe.zux")},
                 // Text that is not valid UTF-16 (a lone surrogate, as a "\ud800" escape in JSON gives).
                 {QStringLiteral("../x") + QChar(0xd800) + QStringLiteral("y"),
                  QStringLiteral(".._x") + QChar(0xd800) + QStringLiteral("y")},
                 {QStringLiteral("a") + QChar(0xd83d) + QChar(0xde00) + QStringLiteral("/b"),
                  QStringLiteral("a") + QChar(0xd83d) + QChar(0xde00) + QStringLiteral("_b")}};
    for (const auto &c : cases)
        EXPECT_EQ(Tebik::sanitizeFileName(c.in), c.out) << c.in.toStdString();
}

TEST(FileNames, SanitizedPathGoesIntoADirectoryOrBesideAFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    const QString sub = dir.filePath(QStringLiteral("sub"));
    // The path names an existing directory, so the file goes into it. The name is sanitized as
    // well, and the suffix is added with its dot.
    EXPECT_EQ(Tebik::sanitizedFilePath(sub, QStringLiteral("a:b"), QStringLiteral("zux")),
              sub + QStringLiteral("/a_b.zux"));
    // Nothing exists at this path, so its last part counts as a file name and the new file lands
    // in the parent folder.
    EXPECT_EQ(Tebik::sanitizedFilePath(dir.filePath(QStringLiteral("sub/not-there.txt")), QStringLiteral("n"),
                                       QStringLiteral("csv")),
              sub + QStringLiteral("/n.csv"));
}

TEST(FileNames, AMissingUserFolderGivesTheHomeFolderSoThatDialogsProposeNoFolderName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // The desktop location can also come from the user's own configuration folder, so that is
    // redirected along with HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home.path()).filePath(QStringLiteral("config"))));
    // This has to be asked before mkpath below creates the folder.
    const QString missing = Tebik::existingUserFolder(QStandardPaths::DesktopLocation);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const bool made = QDir().mkpath(desktop);
    const QString present = Tebik::existingUserFolder(QStandardPaths::DesktopLocation);
    // The environment is restored before the checks, because a failing ASSERT leaves the function
    // at once and later tests would inherit the temporary home.
    qputenv("HOME", savedHome);
    // A null array means the variable was not set, which differs from set but empty.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    EXPECT_EQ(missing, home.path());
    ASSERT_TRUE(made);
    EXPECT_EQ(present, desktop);
}
