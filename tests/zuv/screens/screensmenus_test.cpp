// The menus a newcomer goes through first, as they are opened: each demo
// device's row menu (with the Designer's project open, so that the upload
// of a project is offered where it fits), the main window's menus and the
// Designer's, with the menu of its New preset button; each custom
// controller's row menu; and a device's menu
// with every entry it can offer shown, as no demo device shows them all
// (its firmware's update, the developer's entries, a repair); then the menus
// of every other window the newcomer opens, on its menu bar and on its
// buttons: the array designer's, and a line controller's and the custom
// controller creator's where they have them. Each must give
// its jobs pictures of their own, or give none, and a window's menus must not
// show one picture for two jobs; each is photographed open. Then the buttons
// and entries of those windows whose jobs a tour took for one by their
// pictures, and the device dialogs' accepting buttons beside the style's tick.
// Named to sort after screens_test.cpp: a suite runs where its first test
// registers, and the Screens suite stays where that file puts it.
#include "buttonicons.h"
#include "demowindows.h"
#include "menuicons.h"
#include "screenshots.h"
#include "waituntil.h"

#include "zuv/app/devicedialogs/deviceinfodialog.h"
#include "zuv/app/devicedialogs/setpassworddialog.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/zlinecon/controllerwindow.h"

#include "tebil/cusui/overviewmodel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

//! \a menu's problems, once it has been opened over \a over as a user opens it and photographed as \a name.
QStringList openedMenuProblems(QMenu *menu, const QString &name, QWidget *over)
{
    QStringList problems;
    menu->popup(over->mapToGlobal(over->rect().center()));
    if (!QTest::qWaitForWindowExposed(menu))
        problems << QStringLiteral("menu \"%1\": never shown").arg(name);
    if (const QString folder = qEnvironmentVariable("ZUV_SCREENSHOT_DIR"); !folder.isEmpty()) {
        const QString file = QStringLiteral("menu-") + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
        menu->grab().save(QDir(folder).filePath(file + QStringLiteral(".png")));
    }
    problems << ScreenTest::menuIconProblems(menu, name);
    menu->hide();
    return problems;
}

//! The menus of \a bar that are shown, named by \a window and their title.
QList<std::pair<QMenu *, QString>> barMenus(QMenuBar *bar, const QString &window)
{
    QList<std::pair<QMenu *, QString>> menus;
    for (QAction *action : bar->actions())
        if (action->isVisible() && action->menu())
            menus.append({action->menu(), window + QLatin1Char(' ') + action->text().remove(QLatin1Char('&'))});
    return menus;
}

//! The menu \a button opens, if it opens one.
QMenu *buttonMenu(QAbstractButton *button)
{
    if (auto *push = qobject_cast<QPushButton *>(button))
        return push->menu();
    if (auto *tool = qobject_cast<QToolButton *>(button))
        return tool->menu();
    return nullptr;
}

/*!
 * A menu entry with a picture, wherever it is offered: its menu, its text, its job (its text, or the place a
 * device's entry has in every device's menu, whose text changes with the device) and the picture as a menu
 * paints it.
 */
struct PicturedEntry
{
    QString menu;
    QString text;
    QString job;
    QImage picture;
};

//! The face the pictures are compared on.
const QColor pictureFace(128, 128, 128);

//! \a icon as a menu paints it, on the face, kept as an entry of \a menu where it is a picture.
void addPictured(const QString &menu, const QString &text, const QIcon &icon, QList<PicturedEntry> &entries,
                 const QString &job = QString())
{
    if (icon.isNull())
        return;
    const int edge = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    QImage picture(edge, edge, QImage::Format_RGB32);
    picture.fill(pictureFace);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(edge, edge), QIcon::Normal, QIcon::Off));
    painter.end();
    entries.append({menu, text, job.isEmpty() ? text : job, picture});
}

/*!
 * Every entry of \a actions with a picture, those of their submenus too, hidden ones as well: a device or a mode
 * that shows them gives the picture the same meaning.
 */
void collectPictured(const QList<QAction *> &actions, const QString &menu, QList<PicturedEntry> &entries)
{
    for (const QAction *action : actions) {
        if (action->isSeparator())
            continue;
        const QString text = action->text().remove(QLatin1Char('&'));
        addPictured(menu, text, action->icon(), entries);
        if (action->menu())
            collectPictured(action->menu()->actions(), menu + QStringLiteral(" > ") + text, entries);
    }
}

} // namespace

/*!
 * A picture means one job across the main window's menus, the devices' and
 * the custom controllers' row menus and the line controller's preset menu: a
 * user who learnt it in one takes it for the same job in the next. Entries
 * of one text are one job, and so is one entry of the devices' menus
 * whatever it reads on a device; the groups below are one job under several
 * names. Any other two entries that show the very same picture fail, and
 * the pairs a tour took for one (down arrows, an erase key, a list) must not
 * even look alike.
 */
TEST(Screens, MenuPicturesMeanOneJobAcrossTheMainWindowDeviceAndLineControllerMenus)
{
    using ScreenTest::mainWindow;
    QList<PicturedEntry> entries;
    for (QAction *action : mainWindow->menuBar()->actions())
        if (action->menu())
            collectPictured(action->menu()->actions(), QStringLiteral("Main ") + action->text().remove(QLatin1Char('&')),
                            entries);
    for (const char *device : {"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"}) {
        const Zuv::Man::ManagerDeviceEntry *entry = ScreenTest::entryOf(QString::fromLatin1(device));
        ASSERT_TRUE(entry) << device;
        for (int i = 0; i < Zuv::Man::ManagerDeviceEntry::ActionCount; ++i) {
            QAction *action = entry->action(i);
            if (!action || action->isSeparator())
                continue;
            const QString menu = QString::fromLatin1(device) + QStringLiteral(" Menu");
            addPictured(menu, action->text().remove(QLatin1Char('&')), action->icon(), entries,
                        QStringLiteral("device entry %1").arg(i));
            if (action->menu())
                collectPictured(action->menu()->actions(), menu + QStringLiteral(" > ") + action->text(), entries);
        }
    }
    // The definition managers' installs do what the File menu's do.
    int installButtons = 0;
    for (QPushButton *button : mainWindow->findChildren<QPushButton *>(QStringLiteral("installButton"))) {
        addPictured(QStringLiteral("Definition manager"), button->text(), button->icon(), entries);
        ++installButtons;
    }
    EXPECT_EQ(installButtons, 2) << "the speaker and DSP definition managers' Install buttons";
    // The speaker definition manager's Origin pictures stand beside the same device menus' entries.
    auto *definitions = mainWindow->findChild<QTableView *>(QStringLiteral("dsdTable"));
    ASSERT_TRUE(definitions && definitions->model()) << "no speaker definition manager";
    const QAbstractItemModel *files = definitions->model();
    ASSERT_GT(files->rowCount(), 0) << "the speaker definition manager lists no definition";
    for (int column = 0; column < files->columnCount(); ++column) {
        const QString heading = files->headerData(column, Qt::Horizontal).toString();
        if (heading != QLatin1String("Origin"))
            continue;
        for (int row = 0; row < files->rowCount(); ++row) {
            const QModelIndex cell = files->index(row, column);
            addPictured(QStringLiteral("Definition manager"), heading + QStringLiteral(": ") + cell.data().toString(),
                        cell.data(Qt::DecorationRole).value<QIcon>(), entries);
        }
    }
    // The array designer's Device panel, its buttons that add or keep something, hidden ones as well (a device
    // shows them), and the buttons of its Add Speaker System dialog.
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    QStringList panelButtons;
    for (QAbstractButton *button : dad->deviceEditor()->findChildren<QAbstractButton *>()) {
        // A bare picture is named by its tooltip.
        QString text = button->text().remove(QLatin1Char('&'));
        if (text.isEmpty())
            text = button->toolTip();
        if (text.startsWith(QLatin1String("Add")) || text.startsWith(QLatin1String("Save"))) {
            addPictured(QStringLiteral("Array designer Device panel"), text, button->icon(), entries);
            panelButtons << text;
        }
    }
    for (const char *text : {"Save", "Add ..."})
        EXPECT_TRUE(panelButtons.contains(QLatin1String(text))) << "no \"" << text << "\" on the Device panel";
    auto *addSpeaker = dad->findChild<Zuv::Dad::AddSpeakerSystemDialog *>();
    ASSERT_TRUE(addSpeaker) << "no Add Speaker System dialog";
    for (QAbstractButton *button : addSpeaker->findChildren<QAbstractButton *>())
        addPictured(QStringLiteral("Add Speaker System"), button->text().remove(QLatin1Char('&')), button->icon(),
                    entries);
    Tebil::Cus::OverviewModel *controllers = mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() > 0; }, 10000))
        << "no custom controller arrived";
    for (int row = 0; row < controllers->rowCount(); ++row)
        collectPictured(controllers->index(row, Tebil::Cus::OverviewModel::MenuColumn)
                            .data(Tebil::Cus::OverviewModel::ActionsRole)
                            .value<QList<QAction *>>(),
                        QStringLiteral("Custom controller Menu"), entries);
    ZlineCon::ControllerWindow *controller = ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(controller);
    auto *presetMenuButton = controller->findChild<QPushButton *>(QStringLiteral("presetMenuButton"));
    ASSERT_TRUE(presetMenuButton && presetMenuButton->menu());
    collectPictured(presetMenuButton->menu()->actions(), QStringLiteral("Line controller preset menu"), entries);
    controller->hide();

    const QList<QStringList> oneJob{
        {QStringLiteral("Update Firmware..."), QStringLiteral("Update Firmware on Multiple Devices...")},
        {QStringLiteral("Upload Custom Firmware..."), QStringLiteral("Upload Custom Firmware on Multiple Devices...")},
        // Each brings something into the program or the device to stay.
        {QStringLiteral("Install Speaker Definition..."), QStringLiteral("Install DSP Definition..."),
         QStringLiteral("Install Brenholt Speaker Presets...")},
        {QStringLiteral("Manage Speaker Definitions..."), QStringLiteral("Manage DSP Definitions...")},
        {QStringLiteral("Export Current Preset to File..."), QStringLiteral("Save to file...")},
        // Each recalls a stored preset, dropping what the live state changed since.
        {QStringLiteral("Return to Encoder Setting"), QStringLiteral("Revert to this Preset")},
        {QStringLiteral("Create Custom Controller..."), QStringLiteral("Save to New User Preset")},
        // Each keeps the live state as a preset, of the device or of the project.
        {QStringLiteral("Save"), QStringLiteral("Overwrite this User Preset"),
         QStringLiteral("Save Current Device State to New Preset"), QStringLiteral("Save UI State to Local Preset")},
    };
    // Each adds something new of its own kind where it is, a custom controller and a user preset too.
    const auto adds = [](const PicturedEntry &entry) {
        return entry.text.startsWith(QLatin1String("Add ")) || entry.text == QLatin1String("Create Custom Controller...")
               || entry.text == QLatin1String("Save to New User Preset");
    };
    const auto sameJob = [&oneJob, &adds](const PicturedEntry &a, const PicturedEntry &b) {
        return a.job == b.job || a.text == b.text || (adds(a) && adds(b)) ||
               std::any_of(oneJob.begin(), oneJob.end(), [&](const QStringList &group) {
                   return group.contains(a.text) && group.contains(b.text);
               });
    };
    QStringList problems;
    // One job reads one way wherever it is offered.
    for (const PicturedEntry &entry : entries)
        if (entry.text.startsWith(QLatin1String("Install Speaker Definition"))
            && entry.text != QLatin1String("Install Speaker Definition..."))
            problems << QStringLiteral("%1: \"%2\" reads otherwise than the File menu's \"Install Speaker "
                                       "Definition...\"")
                            .arg(entry.menu, entry.text);
    std::set<std::pair<QString, QString>> named;
    for (int i = 0; i < entries.size(); ++i)
        for (int j = i + 1; j < entries.size(); ++j) {
            const PicturedEntry &a = entries.at(i);
            const PicturedEntry &b = entries.at(j);
            if (a.picture != b.picture || sameJob(a, b) || !named.insert({a.text, b.text}).second)
                continue;
            problems << QStringLiteral("%1: \"%2\" and %3: \"%4\" show the same picture")
                            .arg(a.menu, a.text, b.menu, b.text);
        }

    struct Apart
    {
        const char *a;
        const char *b;
    };
    const Apart apart[] = {
        {"Install Speaker Definition...", "Update Firmware..."},
        {"Install Speaker Definition...", "Save to file..."},
        {"Install Speaker Definition...", "Import Preset from File..."},
        {"Update Firmware...", "Save to file..."},
        {"Update Firmware...", "Import Preset from File..."},
        {"Save to file...", "Import Preset from File..."},
        {"Delete this User Preset", "Remove PIN Protection"},
        {"Delete this User Preset", "Reset"},
        {"Manage Speaker Definitions...", "Show Detailed Status"},
        {"Manage Speaker Definitions...", "Export List to Textfile..."},
        {"Show Detailed Status", "Export List to Textfile..."},
        {"Send Vendor Data...", "Export Current Preset to File..."},
        {"Upload DDD...", "Overwrite this User Preset"},
        {"Save", "Add ..."},
        {"Origin: App", "Change Vendor Id..."},
    };
    const auto find = [&entries](const char *text) -> const PicturedEntry * {
        for (const PicturedEntry &entry : entries)
            if (entry.text == QLatin1String(text))
                return &entry;
        return nullptr;
    };
    for (const Apart &pair : apart) {
        const PicturedEntry *a = find(pair.a);
        const PicturedEntry *b = find(pair.b);
        if (!a || !b) {
            ADD_FAILURE() << "no pictured entry \"" << (a ? pair.b : pair.a) << "\"";
            continue;
        }
        if (ScreenTest::iconsLookAlike(a->picture, pictureFace, b->picture, pictureFace,
                                       ScreenTest::menuIconsAlikeBelow))
            problems << QStringLiteral("%1: \"%2\" and %3: \"%4\" show pictures that look alike")
                            .arg(a->menu, a->text, b->menu, b->text);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(Screens, MenusGiveEachJobAnIconOfItsOwnOrNone)
{
    using ScreenTest::mainWindow;
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    QStringList problems;
    const auto designerMenus = barMenus(designer->menuBar(), QStringLiteral("Designer"));
    for (const auto &[menu, name] : designerMenus)
        problems << openedMenuProblems(menu, name, designer);
    problems << ScreenTest::menuBarIconProblems(designerMenus);
    auto *newPreset = designer->findChild<QPushButton *>(QStringLiteral("newButton"));
    ASSERT_TRUE(newPreset && newPreset->menu());
    problems << openedMenuProblems(newPreset->menu(), QStringLiteral("Designer + New"), designer);
    designer->hide();

    for (const char *device : {"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"}) {
        const Zuv::Man::ManagerDeviceEntry *entry = ScreenTest::entryOf(QString::fromLatin1(device));
        ASSERT_TRUE(entry) << device;
        // As the device table's Menu cell makes it.
        QMenu menu(mainWindow);
        menu.setToolTipsVisible(true);
        menu.addActions(entry->menuActions());
        problems << openedMenuProblems(&menu, QString::fromLatin1(device) + QStringLiteral(" Menu"), mainWindow);
    }
    // Each custom controller's row menu, as the table's Menu cell makes it.
    Tebil::Cus::OverviewModel *controllers = mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() > 0; }, 10000))
        << "no custom controller arrived";
    for (int row = 0; row < controllers->rowCount(); ++row) {
        const QModelIndex cell = controllers->index(row, Tebil::Cus::OverviewModel::MenuColumn);
        QMenu menu(mainWindow);
        menu.addActions(cell.data(Tebil::Cus::OverviewModel::ActionsRole).value<QList<QAction *>>());
        problems << openedMenuProblems(
            &menu, controllers->index(row, Tebil::Cus::OverviewModel::NameColumn).data().toString() + QStringLiteral(" Menu"),
            mainWindow);
    }
    // Copies of the entries, all shown: the rows' own stay as their devices have them.
    const Zuv::Man::ManagerDeviceEntry *amp = ScreenTest::entryOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amp);
    QMenu everything(mainWindow);
    for (const QAction *action : amp->menuActions()) {
        if (action->isSeparator()) {
            everything.addSeparator();
            continue;
        }
        QAction *copy = everything.addAction(action->icon(), action->text());
        copy->setMenu(action->menu());
    }
    problems << openedMenuProblems(&everything, QStringLiteral("Every entry of a device's Menu"), mainWindow);
    const auto mainMenus = barMenus(mainWindow->menuBar(), QStringLiteral("Main"));
    for (const auto &[menu, name] : mainMenus)
        problems << openedMenuProblems(menu, name, mainWindow);
    problems << ScreenTest::menuBarIconProblems(mainMenus);

    // Every other window with a menu bar of those a newcomer opens next: the array designer with the demo hall,
    // a line controller, the custom controller creator.
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    ASSERT_TRUE(ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp")));
    mainWindow->newCusCon();
    bool arrayDesignerJudged = false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == mainWindow || window == designer)
            continue;
        const QString name = window == dad ? QStringLiteral("Array designer")
                                           : QString::fromLatin1(window->metaObject()->className());
        // A window without a menu bar keeps its menus on buttons, as the line controller's device preset menu.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (QMenu *menu = buttonMenu(button); menu && button->isVisible())
                problems << openedMenuProblems(menu, name + QLatin1Char(' ') + button->objectName(), window);
        auto *bar = window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (!bar)
            continue;
        arrayDesignerJudged = arrayDesignerJudged || window == dad;
        const auto menus = barMenus(bar, name);
        for (const auto &[menu, title] : menus)
            problems << openedMenuProblems(menu, title, window);
        problems << ScreenTest::menuBarIconProblems(menus);
    }
    EXPECT_TRUE(arrayDesignerJudged) << "the array designer's menus were not judged";
    ScreenTest::expectNoProblems(problems);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

namespace {

//! A control of a window that shows a picture beside its job's name (its text, or its tool tip where it has none).
struct NamedPicture
{
    QString where;
    QString name;
    QIcon icon;
};

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

//! The class of the window \a object lies in, through its parents.
QString windowOf(const QObject *object)
{
    for (; object; object = object->parent())
        if (object->isWidgetType())
            return QString::fromLatin1(static_cast<const QWidget *>(object)->window()->metaObject()->className());
    return QStringLiteral("(no window)");
}

//! Every picture a demo device's entries, the custom controllers' and the open windows' buttons and actions show.
QList<NamedPicture> shownPictures()
{
    QList<NamedPicture> pictures;
    QSet<const QObject *> seen;
    const auto add = [&](const QString &where, const QString &name, const QObject *control, const QIcon &icon) {
        if (!icon.isNull() && !name.isEmpty() && !seen.contains(control)) {
            seen.insert(control);
            pictures.append({where, name, icon});
        }
    };
    for (const char *device : {"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"})
        if (const Zuv::Man::ManagerDeviceEntry *entry = ScreenTest::entryOf(QString::fromLatin1(device)))
            for (int i = 0; i < Zuv::Man::ManagerDeviceEntry::ActionCount; ++i)
                if (const QAction *action = entry->action(i))
                    add(QString::fromLatin1(device) + QStringLiteral(" Menu"), withoutMnemonic(action->text()), action,
                        action->icon());
    // The custom controllers' row entries belong to no window.
    Tebil::Cus::OverviewModel *controllers = ScreenTest::mainWindow->cusOverviewModel();
    for (int row = 0; row < controllers->rowCount(); ++row)
        for (const QAction *action : controllers->index(row, Tebil::Cus::OverviewModel::MenuColumn)
                                         .data(Tebil::Cus::OverviewModel::ActionsRole)
                                         .value<QList<QAction *>>())
            add(QStringLiteral("Custom controller Menu"), withoutMnemonic(action->text()), action, action->icon());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (const QAction *action : window->findChildren<QAction *>())
            add(windowOf(action), withoutMnemonic(action->text()), action, action->icon());
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            const QString text = withoutMnemonic(button->text());
            add(windowOf(button), text.isEmpty() ? button->toolTip() : text, button, button->icon());
            // A menu a button opens need not be the window's child: the line controller's preset menu is not.
            if (const QMenu *menu = buttonMenu(button))
                for (const QAction *action : menu->actions())
                    add(windowOf(button), withoutMnemonic(action->text()), action, action->icon());
        }
    }
    return pictures;
}

//! The pictures shown for \a name (or for every name beginning with it, where it ends in '*'), as a menu paints them.
QList<PicturedEntry> picturesNamed(const QList<NamedPicture> &shown, const QString &name)
{
    const bool prefix = name.endsWith(QLatin1Char('*'));
    const QString stem = prefix ? name.chopped(1) : name;
    QList<PicturedEntry> found;
    for (const NamedPicture &picture : shown) {
        if (!(prefix ? picture.name.startsWith(stem) : picture.name == stem))
            continue;
        addPictured(picture.where, picture.name, picture.icon, found);
        // One entry of every device's menu, or a control offered twice alike, is judged once.
        const PicturedEntry &last = found.last();
        if (std::any_of(found.cbegin(), found.cend() - 1, [&last](const PicturedEntry &earlier) {
                return earlier.text == last.text && earlier.picture == last.picture;
            }))
            found.removeLast();
    }
    return found;
}

} // namespace

/*!
 * Buttons and entries of different jobs whose pictures a tour found alike, in
 * one window or in two a user goes between: each must show a picture of its
 * own job, the array designer's automatic computations each theirs and a
 * repair not the look of a computation; and one job, a preset's deletion,
 * shows one picture wherever it is offered.
 */
TEST(Screens, PicturesOfDifferentJobsLookApartAndADeletionShowsTheBinEverywhere)
{
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    ZlineCon::ControllerWindow *controller = ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(controller);
    Tebil::Cus::OverviewModel *controllers = ScreenTest::mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() > 0; }, 10000))
        << "no custom controller arrived";
    const QList<NamedPicture> shown = shownPictures();
    controller->hide();

    const QStringList automatic{QStringLiteral("Steer Beams..."), QStringLiteral("Auto EQ..."),
                                QStringLiteral("Auto Splay..."), QStringLiteral("Run MOM"),
                                QStringLiteral("Restore Device Consistency...")};
    QList<std::pair<QString, QString>> apart{
        {QStringLiteral("Sync"), QStringLiteral("Switch to Firmware Update Mode")},
        {QStringLiteral("Force Resync"), QStringLiteral("Force Rescan for Custom Controllers")},
        {QStringLiteral("Rename"), QStringLiteral("Edit Model Info...")},
        {QStringLiteral("Reset FIR"), QStringLiteral("Reset DSP Parameters")},
        {QStringLiteral("Reset FIRs for Group"), QStringLiteral("Reset DSP Parameters")},
        {QStringLiteral("Erase Custom Controller"), QStringLiteral("Remove")},
    };
    for (int i = 0; i < automatic.size(); ++i)
        for (int j = i + 1; j < automatic.size(); ++j)
            apart.append({automatic.at(i), automatic.at(j)});
    QStringList problems;
    for (const auto &[a, b] : qAsConst(apart)) {
        const QList<PicturedEntry> as = picturesNamed(shown, a);
        const QList<PicturedEntry> bs = picturesNamed(shown, b);
        if (as.isEmpty() || bs.isEmpty()) {
            ADD_FAILURE() << "no picture shown for \"" << (as.isEmpty() ? a : b).toStdString() << "\"";
            continue;
        }
        for (const PicturedEntry &x : as)
            for (const PicturedEntry &y : bs)
                if (ScreenTest::iconsLookAlike(x.picture, pictureFace, y.picture, pictureFace,
                                               ScreenTest::menuIconsAlikeBelow))
                    problems << QStringLiteral("%1: \"%2\" and %3: \"%4\" show pictures that look alike")
                                    .arg(x.menu, x.text, y.menu, y.text);
    }
    // The line controller's deletion of a user preset, the array designer's of a local one and of a device's.
    const QList<PicturedEntry> bins = picturesNamed(shown, QStringLiteral("Delete this User Preset"));
    const QList<PicturedEntry> deletions = picturesNamed(shown, QStringLiteral("Delete*"));
    ASSERT_FALSE(bins.isEmpty()) << "no user preset's deletion shown";
    EXPECT_GE(deletions.size(), 3) << "the array designer's deletions of presets are not shown";
    for (const PicturedEntry &deletion : deletions)
        if (deletion.picture != bins.first().picture)
            problems << QStringLiteral("%1: \"%2\" shows another picture than %3: \"%4\"")
                            .arg(deletion.menu, deletion.text, bins.first().menu, bins.first().text);
    std::sort(problems.begin(), problems.end());
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

/*!
 * A device dialog's accepting button named for its own job shows that job's
 * picture: the style's tick beside "Upload Changes" or "Set PIN" reads as a
 * plain OK, which sends nothing.
 */
TEST(Screens, DeviceDialogsAcceptingButtonsShowTheirJobNotTheTick)
{
    Tebik::Device *device = ScreenTest::demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(device);
    const Tebil::VendorInformation vendors;
    Zuv::Man::DeviceInfoDialog settings(device, &vendors, ScreenTest::mainWindow);
    Zuv::Man::SetPasswordDialog pin(device, ScreenTest::mainWindow);
    const std::pair<QDialog *, const char *> dialogs[] = {{&settings, "Upload Changes"}, {&pin, "Set PIN"}};
    for (const auto &[dialog, text] : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << text;
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(box) << text;
        QPushButton *accepting = box->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(accepting) << text;
        EXPECT_EQ(accepting->text(), QLatin1String(text));
        const QIcon tick = accepting->style()->standardIcon(QStyle::SP_DialogOkButton, nullptr, accepting);
        ASSERT_FALSE(tick.isNull()) << "the style gives its OK buttons no picture";
        QList<PicturedEntry> pictures;
        addPictured(QStringLiteral("style"), QStringLiteral("OK"), tick, pictures);
        addPictured(QString::fromLatin1(dialog->metaObject()->className()), QLatin1String(text), accepting->icon(),
                    pictures);
        ASSERT_EQ(pictures.size(), 2) << text << " shows no picture";
        EXPECT_FALSE(ScreenTest::iconsLookAlike(pictures.at(0).picture, pictureFace, pictures.at(1).picture,
                                                pictureFace, ScreenTest::buttonIconsAlikeBelow))
            << text << " shows the style's OK tick";
        dialog->hide();
    }
}
