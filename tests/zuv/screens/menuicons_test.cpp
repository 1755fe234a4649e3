// The menu icon rule on small menus whose faults are known: two jobs under
// one picture, greyed or not, or a page with a few lines drawn in it beside
// the bare page, and a menu that gives some entries an icon and
// others none, in the menu itself or in a submenu (an icon that paints
// nothing is none); distinct pictures, a menu
// without any, and the separators and hidden entries of a menu pass; and
// two menus of one bar that show one picture for two jobs.
#include "judgecases.h"
#include "menuicons.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Shown { Enabled, Disabled, Hidden, Separator, InTheSubmenuAbove };

struct Entry
{
    const char *text;
    //! The application's themed icon of this name, or the picture of this resource path; none where null.
    const char *icon;
    Shown shown;
};

struct MenuCase
{
    const char *what;
    std::vector<Entry> entries;
    //! How each problem starts, in the order of the entries.
    std::vector<const char *> expected;
};

class MenuIcons : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(MenuIcons, DifferWhereTheirEntriesDoAndAreGivenToAllOrNone)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    ASSERT_TRUE(style && style->iconProvider());
    const MenuCase &c = GetParam();
    QMenu menu;
    QMenu *submenu = nullptr;
    for (const Entry &entry : c.entries) {
        if (entry.shown == Shown::Separator) {
            menu.addSeparator();
            continue;
        }
        const QString source = QString::fromLatin1(entry.icon);
        const QIcon icon = !entry.icon                           ? QIcon()
                           : source.startsWith(QLatin1Char(':')) ? QIcon(source)
                                                                 : style->icon(source, 1);
        if (entry.shown == Shown::InTheSubmenuAbove) {
            ASSERT_TRUE(submenu) << entry.text;
            submenu->addAction(icon, QString::fromUtf8(entry.text));
            continue;
        }
        submenu = new QMenu(QString::fromUtf8(entry.text), &menu);
        QAction *action = submenu->menuAction();
        action->setIcon(icon);
        menu.addAction(action);
        action->setEnabled(entry.shown != Shown::Disabled);
        action->setVisible(entry.shown != Shown::Hidden);
    }
    const QStringList problems = ScreenTest::menuIconProblems(&menu, QStringLiteral("Device"));
    const std::string all = problems.join('\n').toStdString();
    ASSERT_EQ(problems.size(), int(c.expected.size())) << all;
    for (int i = 0; i < problems.size(); ++i)
        EXPECT_TRUE(problems.at(i).startsWith(QString::fromUtf8(c.expected.at(i)))) << all;
}

// Every entry is made a submenu's action, empty but for the entries below it: an empty submenu is an
// entry like any other to the rule.
const MenuCase menuCases[] = {
    {"distinct pictures",
     {{"Settings", "settings", Shown::Enabled}, {"Identify", "bulb", Shown::Enabled}, {"Resync", "refresh", Shown::Enabled}},
     {}},
    {"two jobs under one padlock",
     {{"Set PIN", "lock", Shown::Enabled}, {"Identify", "bulb", Shown::Enabled}, {"Lock UI", "lock", Shown::Enabled}},
     {"menu \"Device\": \"Set PIN\" and \"Lock UI\" (menu icon): show the same icon"}},
    {"one picture greyed where its entry cannot be used",
     {{"Upload Library", "device-tablet-up", Shown::Enabled}, {"Upload Project", "device-tablet-up", Shown::Disabled}},
     {"menu \"Device\": \"Upload Library\" and \"Upload Project\" (menu icon): show the same icon"}},
    {"a page and the page with lines drawn in it",
     {{"Default Preset", ":/icons-mono/paperplus32.png", Shown::Enabled},
      {"Clone Current Preset", ":/icons-mono/linedpaperplus32.png", Shown::Enabled}},
     {"menu \"Device\": \"Default Preset\" and \"Clone Current Preset\" (menu icon): show the same icon"}},
    {"a page and a copy",
     {{"Default Preset", ":/icons-mono/paperplus32.png", Shown::Enabled}, {"Clone Current Preset", "copy", Shown::Enabled}},
     {}},
    {"bare entries among entries with an icon",
     {{"Settings", "settings", Shown::Enabled},
      {"Reset", nullptr, Shown::Enabled},
      {"Resync", "refresh", Shown::Enabled},
      {"Change Vendor", nullptr, Shown::Disabled}},
     {"menu \"Device\": \"Reset\", \"Change Vendor\" (menu icon): show no icon beside entries that show one"}},
    {"an entry whose picture's file is missing, which paints nothing",
     {{"Save to file...", "download", Shown::Enabled},
      {"Show Detailed Status", "no-such-picture", Shown::Enabled},
      {"Erase", "circle-remove", Shown::Enabled}},
     {"menu \"Device\": \"Show Detailed Status\" (menu icon): show no icon beside entries that show one"}},
    {"no entry with an icon",
     {{"Project View", nullptr, Shown::Enabled}, {"Plot View", nullptr, Shown::Enabled}},
     {}},
    {"a hidden bare entry, a separator and a hidden twin",
     {{"Settings", "settings", Shown::Enabled},
      {"Send Vendor Data", nullptr, Shown::Hidden},
      {"", nullptr, Shown::Separator},
      {"Encoder Demo", "settings", Shown::Hidden},
      {"Resync", "refresh", Shown::Enabled}},
     {}},
    {"a submenu whose entries share a picture and leave one bare",
     {{"Settings", "settings", Shown::Enabled},
      {"Reset", "refresh", Shown::Enabled},
      {"Reset Audio", "backspace", Shown::InTheSubmenuAbove},
      {"Erase Flash", "backspace", Shown::InTheSubmenuAbove},
      {"Reboot", nullptr, Shown::InTheSubmenuAbove}},
     {"menu \"Device > Reset\": \"Reset Audio\" and \"Erase Flash\" (menu icon): show the same icon",
      "menu \"Device > Reset\": \"Reboot\" (menu icon): show no icon beside entries that show one"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MenuIcons, ::testing::ValuesIn(menuCases),
                         [](const ::testing::TestParamInfo<MenuCase> &info) {
                             return ScreenTest::caseName(info.param.what);
                         });

/*!
 * The menus of one menu bar: a picture learnt in one menu for one job and met
 * in the next for another, and one action in both menus, which is one job.
 */
TEST(MenuBarIcons, DifferBetweenTheMenusWhereTheirEntriesDo)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    ASSERT_TRUE(style && style->iconProvider());
    const struct
    {
        const char *what;
        const char *deviceIcon;
        bool oneAction;
        const char *expected;
    } cases[] = {
        {"two jobs under one list", "list", false,
         "menu \"File\": \"Manage Definitions\" and menu \"Devices\": \"Open Logger\" (menu icon): show the same icon"},
        {"two jobs under pictures of their own", "bar-chart", false, nullptr},
        {"one job in both menus", "list", true, nullptr},
    };
    for (const auto &c : cases) {
        QMenu file(QStringLiteral("File"));
        QMenu devices(QStringLiteral("Devices"));
        QAction *manage = file.addAction(style->icon(QStringLiteral("list"), 1), QStringLiteral("Manage Definitions"));
        file.addAction(QStringLiteral("Install Definition"));
        if (c.oneAction)
            devices.addAction(manage);
        else
            devices.addAction(style->icon(QString::fromLatin1(c.deviceIcon), 1), QStringLiteral("Open Logger"));
        const QStringList problems =
            ScreenTest::menuBarIconProblems({{&file, QStringLiteral("File")}, {&devices, QStringLiteral("Devices")}});
        if (!c.expected) {
            EXPECT_TRUE(problems.isEmpty()) << c.what << ":\n" << problems.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(problems.size(), 1) << c.what << ":\n" << problems.join('\n').toStdString();
        EXPECT_EQ(problems.first().toStdString(), c.expected) << c.what;
    }
}

} // namespace
