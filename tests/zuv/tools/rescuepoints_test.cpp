/*
 * Runs the list of rescue points and the dialog that restores and deletes them on real files in a
 * temporary folder. A test helper takes each file's state from its first line and logs the
 * inspected and restored paths, so a test steers the rows by what it writes and reads the calls
 * back from the log. Files have to be written before the model is made, or be followed by a
 * reload. The tests that click on table cells first wait until the dialog's window is exposed, and
 * a recording prompt stands in for message boxes where a delete is meant to fail.
 */
#include "testutil.h"

#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/prompt.h"
#include "zuv/tools/rescuepointsmodel.h"
#include "zuv/tools/restorerescuepointdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QStyleFactory>
#include <QTextBrowser>

#include <memory>

using Zuv::Sui::RescuePointInfo;
using Zuv::Sui::RescuePointsModel;
using Zuv::Sui::RescuePointState;
using Zuv::Sui::RestoreRescuePointDialog;

namespace {

// An owner that keeps the state a rescue point has in its first line, as
// "understood", "newer", "unreadable" or "missing", and records restores.
struct HelperLog
{
    // Kept apart from the helper, because the model takes ownership of the helper and a test could
    // not reach it afterwards.
    QStringList inspected;
    QStringList restored;
};

class FileStateHelper : public RescuePointsModel::Helper
{
public:
    explicit FileStateHelper(HelperLog *log)
        : mLog(log)
    {
    }
    RescuePointInfo inspect(const QString &filePath) override
    {
        // Logged before the file is opened, so an inspection counts even when opening fails.
        mLog->inspected << filePath;
        QFile file(filePath);
        RescuePointInfo info;
        info.displayName = QFileInfo(filePath).fileName();
        // Everything after the first dash is the time: "sd-2025-11-20T08_30_15" leaves
        // "2025-11-20T08_30_15", which is parsed as 20 November 2025, 08:30:15. A prefix with a
        // dash in it would break this.
        info.timeStamp = QDateTime::fromString(info.displayName.section(QLatin1Char('-'), 1),
                                               QStringLiteral("yyyy-MM-ddTHH_mm_ss"));
        // A file that does not open still has its name and time, while its state stays at the
        // default of RescuePointInfo.
        if (!file.open(QIODevice::ReadOnly))
            return info;
        // Trimming removes the line break that put() writes after the state; with it none of the
        // comparisons would match.
        const QByteArray state = file.readLine().trimmed();
        // Any other word, including an empty line, ends up as unreadable.
        info.state = state == "understood" ? RescuePointState::Understood
                     : state == "newer"    ? RescuePointState::NewerVersion
                     : state == "missing"  ? RescuePointState::MissingDependencies
                                           : RescuePointState::Unreadable;
        // The details are HTML, so a test can tell the raw value, which starts with "<b>", from
        // the plain text the dialog shows.
        info.details = QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(state));
        return info;
    }
    void restore(const QString &filePath) override { mLog->restored << filePath; }

private:
    // Not owned: the log has to outlive the model that holds this helper.
    HelperLog *mLog;
};

// Records message boxes in place of showing them. It installs itself for the whole process while
// it exists and takes itself out again on destruction, so a test creates it before the action that
// is expected to complain.
class BoxPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QString title, text;
        QMessageBox::StandardButtons buttons;
    };
    QList<Box> boxes;
    BoxPrompt() { Tebik::Prompt::install(this); }
    ~BoxPrompt() override { Tebik::Prompt::install(nullptr); }
    QAbstractButton *exec(QMessageBox &box) override
    {
        // The box is never opened, as a modal one would wait for a user and block the test. The
        // null result stands for no button pressed.
        boxes.append({box.windowTitle(), box.text(), box.standardButtons()});
        return nullptr;
    }
};

class RescuePointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("rescue")));
        rescue = QDir(temp.filePath(QStringLiteral("rescue")));
    }
    // Returns void because gtest's ASSERT macros require it. A failed ASSERT leaves only this
    // function, not the test that called it.
    void put(const QString &name, const QByteArray &state)
    {
        QFile file(rescue.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(state + "\n");
    }
    // Each model gets a new helper, but all of them write to the fixture's one log, so its counts
    // add up when a test makes a second model.
    std::unique_ptr<RescuePointsModel> makeModel(const QString &prefix = QStringLiteral("sd"))
    {
        return std::make_unique<RescuePointsModel>(rescue, prefix, std::make_unique<FileStateHelper>(&log),
                                                   QIcon());
    }
    //! Three rescue points of the Designer, one understood, and the array
    //! designer's one beside them.
    void putThree()
    {
        // Written out of date order so that sorting is put to the test. By age the rows are 0 for
        // 2025-11-20 (understood), 1 for 2026-01-15 (unreadable) and 2 for 2026-03-01 (newer); the
        // tests below rely on these row numbers.
        put(QStringLiteral("sd-2026-03-01T10_00_00"), "newer");
        put(QStringLiteral("sd-2025-11-20T08_30_15"), "understood");
        put(QStringLiteral("sd-2026-01-15T23_59_59"), "unreadable");
        put(QStringLiteral("dad-2025-01-01T00_00_00"), "understood");
    }

    QTemporaryDir temp;
    QDir rescue;
    HelperLog log;
};

void clickCell(QTableView *table, const QModelIndex &index)
{
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // table widget, whose origin differs once a header is shown.
    const QPoint centre = table->visualRect(index).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

} // namespace

TEST_F(RescuePointsTest, ListsOnlyTheOwnersFilesOldestFirst)
{
    putThree();
    // Three near misses that must not be listed: the prefix without a dash and time, a name that
    // has the prefix only further in, and a folder with a fitting name.
    put(QStringLiteral("sd"), "understood");
    put(QStringLiteral("xsd-2025-01-01T00_00_00"), "understood");
    ASSERT_TRUE(rescue.mkdir(QStringLiteral("sd-2024-01-01T00_00_00")));

    auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("sd-2025-11-20T08_30_15"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("sd-2026-01-15T23_59_59"));
    EXPECT_EQ(model->index(2, 1).data().toString(), QStringLiteral("sd-2026-03-01T10_00_00"));
    // One inspection for each listed file; the near misses are not even handed to the helper. This
    // is checked before the second model adds to the same log.
    EXPECT_EQ(log.inspected.size(), 3);
    EXPECT_EQ(log.inspected.first(), rescue.absoluteFilePath(QStringLiteral("sd-2025-11-20T08_30_15")));
    EXPECT_EQ(model->understoodCount(), 1);

    auto dad = makeModel(QStringLiteral("dad"));
    ASSERT_EQ(dad->rowCount(), 1);
    EXPECT_EQ(dad->index(0, 1).data().toString(), QStringLiteral("dad-2025-01-01T00_00_00"));
}

TEST_F(RescuePointsTest, CellsFollowTheStateOfTheirRescuePoint)
{
    putThree();
    // The latest date of all, so this one becomes row 3 and the other rows keep their numbers.
    put(QStringLiteral("sd-2026-03-02T00_00_00"), "missing");
    auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 4);

    // Only an understood rescue point is enabled, and it needs no tooltip; the other rows give
    // their reason there.
    const struct
    {
        int row;
        const char *toolTip;
        bool enabled;
    } rows[] = {{0, "", true},
                {1, "Unreadable", false},
                {2, "Rescue point seems to stem from a newer application version", false},
                {3, "Missing dependencies", false}};
    for (const auto &r : rows) {
        // Date and name follow the state of the rescue point. The delete column is left out here
        // because it stays enabled in every row, so a file that cannot be restored can still be
        // removed.
        for (int column : {0, 1}) {
            const QModelIndex index = model->index(r.row, column);
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QString::fromLatin1(r.toolTip)) << r.row;
            EXPECT_EQ(model->flags(index), r.enabled ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags)
                << r.row;
        }
        const QModelIndex remove = model->index(r.row, 2);
        EXPECT_EQ(model->flags(remove), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        EXPECT_EQ(remove.data(Tebik::CellKind).toString(), QStringLiteral("button"));
        EXPECT_EQ(remove.data(Qt::ToolTipRole).toString(), QStringLiteral("Delete this rescue point"));
        // There is no text to display in this cell; its kind, "button", tells the delegate what to
        // draw.
        EXPECT_FALSE(remove.data(Qt::DisplayRole).isValid());
        EXPECT_TRUE(remove.data(Qt::UserRole).toString().startsWith(QStringLiteral("<b>")));
    }
    const QDateTime stamp(QDate(2025, 11, 20), QTime(8, 30, 15));
    // The expected text is built with the same locale call and not written out, as the short
    // format depends on the machine's locale.
    EXPECT_EQ(model->index(0, 0).data().toString(), QLocale().toString(stamp, QLocale::ShortFormat));

    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QString());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Only the edit role on the delete column deletes.
    EXPECT_FALSE(model->setData(model->index(0, 1), QVariant(), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 2), QVariant(), Qt::DisplayRole));
    EXPECT_EQ(model->rowCount(), 4);
    // Row 0 is the rescue point of 2025-11-20, and both its row and its file have to go.
    EXPECT_TRUE(model->setData(model->index(0, 2), QVariant(), Qt::EditRole));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_FALSE(rescue.exists(QStringLiteral("sd-2025-11-20T08_30_15")));
}

TEST(RescuePointsSummary, NamesCountAndUnderstoodShare)
{
    const struct
    {
        // A single rescue point has sentences of its own. From two on, the understood share
        // selects the wording: 4 of 4 is "all of which", 1 of 3 "one of which", 3 of 5 the number,
        // and 0 of 2 "none of which".
        int count, understood;
        const char *text;
    } cases[] = {
        {0, 0, "No rescue points found."},
        {1, 1, "Found one rescue point which is understood by this version."},
        {1, 0, "Found one rescue point which is not understood by this version."},
        {4, 4, "Found 4 rescue points, all of which are understood by this version."},
        {3, 1, "Found 3 rescue points, one of which is understood by this version."},
        {5, 3, "Found 5 rescue points, 3 of which are understood by this version."},
        {2, 0, "Found 2 rescue points, none of which are understood by this version."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Zuv::Sui::rescuePointsSummary(c.count, c.understood), QString::fromLatin1(c.text)) << c.count;
}

TEST_F(RescuePointsTest, DialogDeletesADisabledRowByItsButtonAndRestoresTheSelectedOne)
{
    putThree();
    auto model = makeModel();
    RestoreRescuePointDialog dialog(model.get());
    dialog.show();
    // The cells are clicked by position, which needs a window that is laid out and on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *table = dialog.findChild<QTableView *>(QStringLiteral("overviewTable"));
    auto *restore = dialog.findChild<QPushButton *>(QStringLiteral("restoreButton"));
    auto *details = dialog.findChild<QTextBrowser *>(QStringLiteral("detailsView"));
    ASSERT_TRUE(table && restore && details);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zuv__Sui__RestoreRescuePointDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Restore/Manage Rescue Points..."));
    EXPECT_TRUE(table->property("hasHeader").toBool());
    EXPECT_EQ(dialog.summaryText(),
              QStringLiteral("Found 3 rescue points, one of which is understood by this version."));
    EXPECT_FALSE(restore->isEnabled());

    // A disabled row cannot be selected, yet its delete button works.
    clickCell(table, model->index(1, 1));
    EXPECT_FALSE(restore->isEnabled());
    // Row 1 is the unreadable rescue point of 2026-01-15. Once it is gone, row 0 is still the
    // understood one, which is selected next.
    clickCell(table, model->index(1, 2));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(rescue.exists(QStringLiteral("sd-2026-01-15T23_59_59")));
    EXPECT_EQ(dialog.summaryText(),
              QStringLiteral("Found 2 rescue points, one of which is understood by this version."));

    clickCell(table, model->index(0, 0));
    EXPECT_TRUE(restore->isEnabled());
    // The helper delivered "<b>understood</b>"; the view renders the tag, so only the word is
    // left.
    EXPECT_EQ(details->toPlainText(), QStringLiteral("understood"));
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(log.restored, QStringList{rescue.absoluteFilePath(QStringLiteral("sd-2025-11-20T08_30_15"))});
}

TEST_F(RescuePointsTest, AFailedDeleteKeepsTheRowAndSaysSo)
{
    putThree();
    auto model = makeModel();
    // Declared before the dialog, so it is still installed while the dialog is destroyed.
    BoxPrompt prompt;
    RestoreRescuePointDialog dialog(model.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *table = dialog.findChild<QTableView *>(QStringLiteral("overviewTable"));

    // Gone behind the dialog's back: removing it cannot succeed.
    ASSERT_TRUE(QFile::remove(rescue.filePath(QStringLiteral("sd-2026-03-01T10_00_00"))));
    // Row 2 still stands for the file removed above, since the model has not been reloaded.
    clickCell(table, model->index(2, 2));
    // The row stays after the failure, and the summary below keeps counting three.
    EXPECT_EQ(model->rowCount(), 3);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes[0].title, QStringLiteral("Failed Removing Rescue Point"));
    EXPECT_EQ(prompt.boxes[0].text, QStringLiteral("The rescue point \"sd-2026-03-01T10_00_00\" (%1) could not be removed.")
                                        .arg(model->dateText(2)));
    EXPECT_EQ(prompt.boxes[0].buttons, QMessageBox::Close);
    // The click on the delete cell of a rescue point this version does not
    // understand offers no restore.
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("restoreButton"))->isEnabled());
    EXPECT_EQ(dialog.summaryText(),
              QStringLiteral("Found 3 rescue points, one of which is understood by this version."));
}

TEST_F(RescuePointsTest, AnEmptyDirectoryOffersNothingToRestoreAndCancelCloses)
{
    auto model = makeModel();
    RestoreRescuePointDialog dialog(model.get());
    dialog.show();
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("No rescue points found."));
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("restoreButton"))->isEnabled());

    // A reload that finds a new rescue point updates the summary.
    put(QStringLiteral("sd-2026-05-05T05_05_05"), "understood");
    // The open dialog follows the reload by itself; nothing is called on it before its summary is
    // read again.
    model->reload();
    EXPECT_EQ(dialog.summaryText(), QStringLiteral("Found one rescue point which is understood by this version."));

    // Closing through Cancel must leave the restore log empty even though there is now a rescue
    // point to restore.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(log.restored.isEmpty());
}

/*!
 * The details pane beside the list, empty until a rescue point is selected,
 * says in that room what shows there; a selected one's details take it.
 */
TEST_F(RescuePointsTest, TheEmptyDetailsPaneSaysWhatShowsThere)
{
    // A null hint text marks the case in which the details fill the pane and no sentence may be
    // painted over them.
    const struct
    {
        const char *what;
        bool withRescuePoints;
        int selectedRow;
        const char *hint;
    } cases[] = {
        {"no rescue points", false, -1, "The details of a rescue point show here once there is one."},
        {"none selected", true, -1, "Select a rescue point to see its details here."},
        {"one selected", true, 0, nullptr},
    };
    for (const auto &c : cases) {
        if (c.withRescuePoints)
            putThree();
        auto model = makeModel();
        RestoreRescuePointDialog dialog(model.get());
        // A fixed size keeps the check whether the sentence fits independent of the dialog's
        // default size.
        dialog.resize(700, 400);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.what;
        auto *details = dialog.findChild<QTextBrowser *>(QStringLiteral("detailsView"));
        ASSERT_TRUE(details) << c.what;
        if (c.selectedRow >= 0)
            clickCell(dialog.findChild<QTableView *>(QStringLiteral("overviewTable")), model->index(c.selectedRow, 0));
        // The hint object is expected in all three cases; whether it shows is read from its text
        // rectangle, which is null when there is nothing to show.
        const auto *hint = details->findChild<Tebik::EmptyRoomHint *>();
        ASSERT_TRUE(hint) << c.what << ": the empty details pane says nothing";
        if (c.hint) {
            EXPECT_EQ(hint->text(), QString::fromLatin1(c.hint)) << c.what;
            EXPECT_FALSE(hint->textRect().isNull()) << c.what << ": the sentence does not fit the pane";
        } else {
            EXPECT_FALSE(details->toPlainText().isEmpty()) << c.what;
            EXPECT_TRUE(hint->textRect().isNull()) << c.what << ": \"" << hint->text().toStdString()
                                                   << "\" over the details";
        }
        // The folder is emptied after each case, so no case depends on the files or the place of
        // the one before.
        for (const QString &name : rescue.entryList(QDir::Files))
            rescue.remove(name);
    }
}

namespace {

//! A base style whose dialog buttons show icons, as the desktop's commonly do; the test platform's show none.
class ButtonIconsStyle : public QProxyStyle
{
public:
    // The proxy style takes ownership of the base style created here.
    ButtonIconsStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion")))
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only this one hint is changed; everything else is passed on to the base style.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

//! Where the style gives a dialog's buttons icons, Cancel and Restore show theirs as the other dialogs' do.
TEST_F(RescuePointsTest, ItsButtonsShowIconsAsADialogsButtonsDo)
{
    // The application's style for the test, the test platform's again after it, however the test ends.
    const struct StyleForTheTest
    {
        // Only the name of the current style is kept, and it is read before the switch: setStyle()
        // deletes the style it replaces, so a saved pointer would dangle.
        StyleForTheTest()
            : before(QApplication::style()->objectName())
        {
            QApplication::setStyle(new ButtonIconsStyle);
        }
        // Runs on a failed ASSERT as well, since that is a plain return. The dialog is declared
        // later and so is destroyed before the style changes back.
        ~StyleForTheTest()
        {
            QApplication::setStyle(QStyleFactory::create(before));
        }
        const QString before;
    } style;
    putThree();
    auto model = makeModel();
    RestoreRescuePointDialog dialog(model.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const char *name : {"cancelButton", "restoreButton"}) {
        const auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_FALSE(button->icon().isNull()) << name << " \"" << button->text().toStdString() << "\"";
    }
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("restoreButton"))->text(),
              QStringLiteral("Restore Selected Rescue Point"));
}

TEST_F(RescuePointsTest, DatabaseSideFilesBelongToTheirRescuePoint)
{
    put(QStringLiteral("sd-2025-11-20T08_30_15"), "understood");
    // These names begin with the full name of a rescue point and follow it with the endings SQLite
    // uses for its side files. They must give no rows and must not be inspected: five files, two
    // rows.
    put(QStringLiteral("sd-2025-11-20T08_30_15-journal"), "journal");
    put(QStringLiteral("sd-2025-11-20T08_30_15-wal"), "wal");
    put(QStringLiteral("sd-2025-11-20T08_30_15-shm"), "shm");
    put(QStringLiteral("sd-2025-12-01T00_00_00"), "understood");
    auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(log.inspected.size(), 2);

    // Removing row 0 takes its three side files along. The whole folder listing is compared, so a
    // leftover would fail the test just as a missing December file would.
    model->removeRescuePoint(0);
    EXPECT_EQ(rescue.entryList(QDir::Files), QStringList{QStringLiteral("sd-2025-12-01T00_00_00")});
}
