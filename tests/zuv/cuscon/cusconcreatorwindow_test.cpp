// The custom controller creator over two simulated amplifiers found over
// loopback UDP by a real device manager (127.0.0.70; the amplifiers on .71
// and .72): automatic names, the add button, the state of the definition in
// the warning label and the Create and Replace buttons, installing, files
// written and read back through the prompt, closing, and the preset holds
// taken while it is shown.
#include "zuv/cuscon/cusconcreatorwindow.h"
#include "zuv/cuscon/cuscondefinitionsubmitdialog.h"
#include "zuv/cuscon/cusconuipreviewwindow.h"

#include "hostedampfixture.h"
#include "testicons.h"
#include "typeinto.h"
#include "waituntil.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/namevalidators.h"
#include "tebil/cus/submissionmodel.h"
#include "tebil/cus/virtualcuscon.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"

#include "logcapture.h"
#include "postedevents.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <functional>

using namespace HostedCus;
using Tebil::Cus::DefinitionState;
using ZuvTest::waitUntil;

namespace {

enum Amp { A = 0, B = 1 };

//! Answers message boxes and file dialogs as the test says and records them.
class CreatorPrompt : public Tebik::Prompt
{
public:
    CreatorPrompt() { Tebik::Prompt::install(this); }
    ~CreatorPrompt() override { Tebik::Prompt::install(nullptr); }

    QAbstractButton *exec(QMessageBox &box) override
    {
        QStringList names;
        for (QAbstractButton *button : box.buttons())
            names << QString::number(int(box.standardButton(button)), 16);
        questions << box.windowTitle();
        offered = box.standardButtons();
        return box.button(answer);
    }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        criticals << title + QStringLiteral(": ") + text;
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &, const QString &,
                            QString *) override
    {
        fileDialogs << caption;
        return saveAnswer;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        fileDialogs << caption;
        return openAnswer;
    }

    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    QMessageBox::StandardButtons offered;
    QString saveAnswer;
    QString openAnswer;
    QStringList questions;
    QStringList criticals;
    QStringList fileDialogs;
};

class CreatorWindowTest : public HostedAmpFixture
{
protected:
    explicit CreatorWindowTest(const QStringList &names = {})
        : HostedAmpFixture(70, {71, 72}, names)
    {
    }

    static void SetUpTestSuite()
    {
        Tebik::registerCusConMetaTypes();
        installTestIcons();
        qRegisterMetaType<CusConDefinitionSubmitDialog::Result>();
    }

    void SetUp() override
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        QSettings().clear();
        creator = std::make_unique<CusConCreatorWindow>(&deviceManager, cus.get(), &expert);
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).rfind("Showing", 0) != 0) {
            ASSERT_TRUE(findAll());
        }
    }

    void TearDown() override
    {
        creator.reset();
        QSettings().clear();
    }

    template<class W = QPushButton>
    W *child(const char *name) const
    {
        W *widget = creator->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QLineEdit *controllerName() const { return child<QLineEdit>("controllerNameEdit"); }
    QLineEdit *controlName() const { return child<QLineEdit>("controlNameEdit"); }
    QComboBox *kindBox() const { return child<QComboBox>("controlTypeBox"); }
    QPushButton *addButton() const { return child("addControlButton"); }
    QLabel *warning() const { return child<QLabel>("warningLabel"); }
    QPushButton *okButton() const { return child("okButton"); }
    QPushButton *replaceButton() const { return child("replaceCusConButton"); }
    Tebil::Cus::DefinitionModel *model() const { return creator->definitionModel(); }

    QStringList controlNames() const { return model()->controlNames(); }

    //! A definition with a gain wired to input 0 of the amplifiers and a gain without connections when asked.
    Tebik::CusConDefinition gainsOn(const QByteArray &id, const QString &name, const QList<int> &amps,
                                    bool withUnwired = false)
    {
        Tebik::CusConDefinition definition = *definitionOn(id, name, amps);
        if (withUnwired) {
            Tebik::CusConCtlDefinition loose;
            loose.name = "Loose";
            loose.type = Tebik::CusConCtlType::Gain;
            definition.addControl(std::move(loose));
        }
        return definition;
    }

    //! Installs a controller on the amplifiers and gives its synchroniser.
    Tebil::Cus::DeviceSyncer *install(const QByteArray &id, const QString &name, const QList<int> &amps)
    {
        Tebil::Cus::SubmissionModel installer(cus.get(), &expert);
        QSignalSpy finished(&installer, &Tebil::Cus::SubmissionModel::submissionFinished);
        installer.submitDefinition(devicesOf(amps), definitionOn(id, name, amps));
        EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
        EXPECT_TRUE(awaitSyncer(id, DefinitionState::Complete, amps.size()));
        return cus->syncer(id);
    }

    //! Waits for the panel's question and confirms it.
    bool confirmSubmission()
    {
        CusConDefinitionSubmitDialog *panel = creator->submitDialog();
        auto *message = panel->findChild<QLabel *>(QStringLiteral("msgLabel"));
        auto *ok = panel->findChild<QPushButton *>(QStringLiteral("qpOkButton"));
        // The question is up once its state has been entered and has written the message.
        if (!message || !ok
            || !waitUntil([&] { return message->text().contains(QStringLiteral("turn off all input signals")); }, 5000))
            return false;
        ok->click();
        return true;
    }

    QString accentOf(const QPushButton *button) const { return button->property("ziz4_style").toString(); }

    QTemporaryDir settingsDir;
    QTemporaryDir files;
    Tebil::Dad::DeviceTypeExpert expert{nullptr};
    CreatorPrompt prompt;
    std::unique_ptr<CusConCreatorWindow> creator;
};

//! Amplifier A carries a name as long as a device keeps.
class CreatorWithALongDeviceNameTest : public CreatorWindowTest
{
protected:
    CreatorWithALongDeviceNameTest()
        : CreatorWindowTest({QStringLiteral("DEMO Amp Stage Left Main Hang P")})
    {
    }
};

} // namespace

TEST_F(CreatorWindowTest, NamesAreGeneratedOnlyForANewControllerAndWhileUntyped)
{
    EXPECT_TRUE(controllerName()->text().isEmpty());
    EXPECT_TRUE(controlName()->text().isEmpty());
    EXPECT_FALSE(addButton()->isEnabled());

    creator->newController();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CusCon \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                    .match(controllerName()->text())
                    .hasMatch())
        << controllerName()->text().toStdString();
    EXPECT_EQ(creator->findChild<Tebik::ColourButton *>(QStringLiteral("colourButton"))->colour(), QColor(Qt::green));
    EXPECT_EQ(controlName()->text(), QStringLiteral("My Gain Ctl 1"));
    EXPECT_FALSE(creator->hasUnsavedChanges());
    EXPECT_EQ(creator->windowTitle(), QStringLiteral("Custom Controller Creator"));

    for (int i = 0; i < 3; ++i)
        addButton()->click();
    EXPECT_EQ(controlNames(), (QStringList{"My Gain Ctl 1", "My Gain Ctl 2", "My Gain Ctl 3"}));
    EXPECT_TRUE(creator->hasUnsavedChanges());
    EXPECT_EQ(creator->windowTitle(), QStringLiteral("Custom Controller Creator*"));
    EXPECT_EQ(child<QTableView>("controlsList")->selectionModel()->selectedRows().value(0).row(), 2);
    kindBox()->setCurrentIndex(2);
    EXPECT_EQ(controlName()->text(), QStringLiteral("My Mute Button 1"));

    // A typed name survives a kind switch; after Add the next one is generated again.
    QTest::keyClicks(controlName(), QStringLiteral("X"));
    EXPECT_EQ(controlName()->text(), QStringLiteral("My Mute Button 1X"));
    kindBox()->setCurrentIndex(1);
    EXPECT_EQ(controlName()->text(), QStringLiteral("My Mute Button 1X"));
    addButton()->click();
    EXPECT_EQ(controlNames().last(), QStringLiteral("My Mute Button 1X"));
    EXPECT_EQ(controlName()->text(), QStringLiteral("My Delay Ctl 1"));

    // The tenth of a base has no blank before its number.
    kindBox()->setCurrentIndex(0);
    for (int i = 0; i < 6; ++i)
        addButton()->click();
    EXPECT_EQ(controlNames().last(), QStringLiteral("My Gain Ctl 9"));
    EXPECT_EQ(controlName()->text(), QStringLiteral("My Gain Ctl10"));

    // A typed controller name is kept by a completed installation; a generated one is renewed.
    QTest::keyClicks(controllerName(), QStringLiteral("!"));
    const QString typed = controllerName()->text();
    Q_EMIT creator->submitDialog()->completed();
    EXPECT_NE(controllerName()->text(), typed);
    EXPECT_FALSE(creator->hasUnsavedChanges());
}

/*!
 * The creator at the smallest size its layout lets it have, a new
 * controller given its default name: the name field shows that name whole,
 * from its first character.
 */
TEST_F(CreatorWindowTest, NamesTypedOnBeyondWhatTheDevicesKeepSaySo)
{
    const struct
    {
        QLineEdit *edit;
        const char *kept;
        const char *why;
    } fields[] = {{controllerName(), "Main Hall Upper Left Hang Array", "A name has at most 31 characters."},
                  {controlName(), "Main Hall Upper Left Ha", "A name has at most 23 characters."}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.edit->objectName().toStdString());
        const QString ownTip = f.edit->toolTip();
        ZuvTest::typeInto(f.edit, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
        EXPECT_EQ(f.edit->text().toStdString(), f.kept);
        EXPECT_EQ(f.edit->toolTip().toStdString(), f.why);
        // The next change gives the field its own tip back.
        QTest::keyClick(f.edit, Qt::Key_Backspace);
        EXPECT_EQ(f.edit->toolTip(), ownTip);
    }
}

/*!
 * A control's name typed on beyond what the devices keep, in place in the
 * controls list and in the field that names the control to be added, in the
 * window on the screen: each stops at the cap and says why beside it at
 * once, and Return keeps the name as it was shown. The editor in place took
 * every letter, and the name went back to its first 23 on Return without a
 * word.
 */
TEST_F(CreatorWindowTest, AControlNameTypedOnBeyondWhatTheDevicesKeepSaysSoWhereverItIsTyped)
{
    creator->newController();
    addButton()->click();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    creator->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(creator.get()));
    auto *list = child<QTableView>("controlsList");
    const QModelIndex first = model()->index(0, Tebil::Cus::DefinitionModel::NameColumn);
    const struct
    {
        const char *where;
        std::function<QLineEdit *()> open;
        const char *typed;
        const char *kept;
        int row;
    } cases[] = {
        {"in place",
         [&] {
             list->setCurrentIndex(first);
             QTest::keyClick(list, Qt::Key_F2);
             return qobject_cast<QLineEdit *>(list->indexWidget(first));
         },
         "Front Fill Left Zone Gain Level", "Front Fill Left Zone Ga", 0},
        {"control to be added", [&] { return controlName(); }, "Main Hall Upper Left Hang Array",
         "Main Hall Upper Left Ha", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        QLineEdit *edit = c.open();
        ASSERT_TRUE(edit) << "no field to type in";
        ZuvTest::typeInto(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text().toStdString(), c.kept);
        EXPECT_EQ(edit->toolTip().toStdString(), "A name has at most 23 characters.");
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text().toStdString(), "A name has at most 23 characters.");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return !list->indexWidget(first); }, 2000)) << "the editor stays open";
        EXPECT_EQ(controlNames().value(c.row).toStdString(), c.kept);
        QToolTip::hideText();
    }
}

/*!
 * A controller name typed on past what the devices keep, its cut falling
 * after a blank: left by Return or by Tab, the field and the controller
 * saved keep the name without the blank.
 */
TEST_F(CreatorWindowTest, ANameCutAfterABlankIsTakenWithoutIt)
{
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    creator->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(creator.get()));
    const QString taken = QStringLiteral("Hall Control Panel for Evening");
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(leave == Qt::Key_Return ? "Return" : "Tab");
        QLineEdit *edit = controllerName();
        ZuvTest::typeInto(edit, taken + QStringLiteral(" Show"));
        ASSERT_EQ(edit->text(), taken + QLatin1Char(' ')) << "the cut falls elsewhere: no case";
        QTest::keyClick(edit, leave);
        EXPECT_EQ(edit->text().toStdString(), taken.toStdString());
    }
    // Typed again and saved straight from the field, the name is the one a device keeps.
    ZuvTest::typeInto(controllerName(), taken + QStringLiteral(" Show"));
    prompt.saveAnswer = files.filePath(QStringLiteral("evening.tvcd"));
    ASSERT_TRUE(creator->saveToFile());
    const Tebil::Cus::CusConFile written = Tebil::Cus::readCusConFile(prompt.saveAnswer);
    ASSERT_TRUE(written.definition);
    EXPECT_EQ(written.definition->nameAsQString().toStdString(), taken.toStdString());
}

/*!
 * A controller name as long as the devices keep, typed into the field of
 * the creator at its smallest and confirmed with Return, then the field left
 * by Tab: the field shows the name's first letters, where it stayed scrolled
 * to its end. The field has room for such a name in letters of average
 * width, so the name is of the widest letters.
 */
TEST_F(CreatorWindowTest, ALongControllerNameShowsItsStartOnceLeft)
{
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    creator->resize(creator->minimumSizeHint());
    creator->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(creator.get()));
    QLineEdit *edit = controllerName();
    ZuvTest::typeInto(edit, QString(Tebil::Cus::NameValidator::MaxLength, QLatin1Char('W')));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_FALSE(ZuvTest::showsItsStart(edit)) << "the field shows the whole name: no case";
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus());
    EXPECT_TRUE(ZuvTest::showsItsStart(edit)) << edit->text().toStdString();
}

// With the room of a screen of 1366 px, the field shows a name as long as the devices keep whole: it
// kept the width of its default name and cut the start of a longer one.
TEST_F(CreatorWindowTest, AControllerNameAsLongAsAllowedReadsWholeWhereTheWindowHasRoom)
{
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    creator->resize(1366, 740);
    const QString name = QStringLiteral("Stage Left Two-Way Controller A");
    ASSERT_EQ(name.size(), Tebil::Cus::NameValidator::MaxLength);
    QLineEdit *edit = controllerName();
    edit->setText(name);
    ZuvTest::deliverPostedEvents();
    EXPECT_GE(edit->width(), Tebik::lineEditWidthShowing(edit, name));
    EXPECT_TRUE(ZuvTest::showsItsStart(edit));
}

TEST_F(CreatorWindowTest, TheDefaultNameReadsWholeAtTheSmallestSize)
{
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    creator->resize(creator->minimumSizeHint());
    creator->newController();
    QLineEdit *edit = controllerName();
    const QSize smallest = creator->minimumSizeHint().expandedTo(creator->minimumSize());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return creator->size() == smallest; }, 5000));
    // QLineEdit keeps two pixels on either side of its text.
    const QRect room = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), room.width()) << edit->text().toStdString();
    EXPECT_EQ(edit->cursorPositionAt(QPoint(room.left() + 1, room.center().y())), 0) << edit->text().toStdString();
}

/*!
 * The creator left at its smallest for a new controller, then given an
 * installed controller to edit: "Replace "Stage"" and "Create New
 * Controller" ask for a wider row of buttons, and the window widens for it
 * instead of squeezing the buttons below the width of their texts.
 */
TEST_F(CreatorWindowTest, LongerButtonTextsWidenTheWindowLeftAtItsSmallest)
{
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    const QSize smallest = creator->minimumSizeHint().expandedTo(creator->minimumSize());
    creator->resize(smallest);
    ASSERT_TRUE(waitUntil([&] { return creator->size() == smallest; }, 5000));
    Tebil::Cus::DeviceSyncer *installed = install("stage", QStringLiteral("Stage"), {A, B});
    ASSERT_TRUE(installed);
    creator->setDefinition(installed->definition(), true, &installed->values());
    ASSERT_TRUE(replaceButton()->isVisibleTo(creator.get()));
    QStringList squeezed;
    waitUntil(
        [&] {
            squeezed.clear();
            for (QPushButton *button : creator->findChildren<QPushButton *>())
                if (button->isVisibleTo(creator.get()) && button->width() < button->sizeHint().width())
                    squeezed << QStringLiteral("%1 \"%2\": %3 px of %4")
                                    .arg(button->objectName(), button->text())
                                    .arg(button->width())
                                    .arg(button->sizeHint().width());
            return squeezed.isEmpty();
        },
        5000);
    EXPECT_TRUE(squeezed.isEmpty()) << squeezed.join('\n').toStdString();
}

/*!
 * The creator dragged from its first width to its least and back, its
 * warning wrapping into more lines and fewer again: at each width the
 * warning is as high as its lines there, the rows above it stay where they
 * were, and the window keeps its height.
 */
TEST_F(CreatorWindowTest, TheWarningRewrapsWithoutMovingTheRowsAboveIt)
{
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    QLabel *label = warning();
    ASSERT_FALSE(label->text().isEmpty());
    auto *above = child<QWidget>("controlDefinitionStack");
    const int height = creator->height();
    const int least = creator->minimumSizeHint().expandedTo(creator->minimumSize()).width();
    // A screen too small for more than the least width (the test platform's) gives it the room to narrow in.
    if (creator->width() < least + 200) {
        creator->resize(least + 200, height);
        ASSERT_TRUE(waitUntil([&] { return creator->width() == least + 200; }, 5000)) << creator->width();
    }
    QList<int> widths;
    for (int width = creator->width(); width > least; width -= 10)
        widths << width;
    for (int width = least; width <= creator->width(); width += 10)
        widths << width;
    // The height of the warning's lines at the width it has, as a label of its text and font lays them out.
    const auto linesHeight = [](const QLabel *l) {
        QLabel same(l->text());
        same.setFont(l->font());
        same.setWordWrap(true);
        same.setContentsMargins(l->contentsMargins());
        same.setMargin(l->margin());
        return same.heightForWidth(l->width());
    };
    // The window's least width leaves the warning little room to narrow in (the channel tables keep theirs for
    // what is to come): its font grows until its text takes more lines at the least width than at the first.
    const auto linesAt = [&](int width) {
        QLabel same(label->text());
        same.setFont(label->font());
        same.setWordWrap(true);
        same.setContentsMargins(label->contentsMargins());
        same.setMargin(label->margin());
        return same.heightForWidth(width);
    };
    creator->resize(least, height);
    ASSERT_TRUE(waitUntil([&] { return creator->width() == least; }, 5000));
    ZuvTest::deliverPostedEvents();
    const int narrowest = label->width();
    creator->resize(widths.first(), height);
    ASSERT_TRUE(waitUntil([&] { return creator->width() == widths.first(); }, 5000));
    ZuvTest::deliverPostedEvents();
    const int widest = label->width();
    QFont font = label->font();
    while (linesAt(narrowest) == linesAt(widest) && font.pointSizeF() < 40) {
        font.setPointSizeF(font.pointSizeF() + 0.5);
        label->setFont(font);
    }
    QStringList faults;
    QSet<int> lineHeights;
    int rowsEnd = -1;
    for (int width : widths) {
        creator->resize(width, height);
        ASSERT_TRUE(waitUntil([&] { return creator->width() == width; }, 5000)) << width;
        ZuvTest::deliverPostedEvents();
        const QString at = QStringLiteral("at %1 px: ").arg(width);
        if (rowsEnd < 0)
            rowsEnd = above->geometry().bottom();
        if (above->geometry().bottom() != rowsEnd)
            faults << at + QStringLiteral("the rows above end at y %1 instead of %2")
                              .arg(above->geometry().bottom())
                              .arg(rowsEnd);
        if (label->height() != linesHeight(label))
            faults << at + QStringLiteral("the warning is %1 px high for %2 px of lines")
                              .arg(label->height())
                              .arg(linesHeight(label));
        if (creator->height() != height)
            faults << at + QStringLiteral("the window is %1 px high instead of %2").arg(creator->height()).arg(height);
        lineHeights << linesHeight(label);
    }
    // Where the warning keeps its width across the window's range (the channel tables give up their room first, as
    // with the test platform's fonts), it has nothing to rewrap: the rows and the height above still hold.
    if (narrowest != widest) {
        EXPECT_GE(lineHeights.size(), 2) << "the warning did not wrap anew across the widths";
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(CreatorWindowTest, TheAddButtonFollowsNameKindAndControlCount)
{
    creator->newController();
    EXPECT_EQ(accentOf(addButton()), QStringLiteral("accent"));
    addButton()->click();
    EXPECT_TRUE(accentOf(addButton()).isEmpty());

    struct Case
    {
        int kind;
        QString name;
        bool enabled;
    };
    const QList<Case> cases{
        {0, QStringLiteral("My Gain Ctl 1"), false}, // taken by a gain
        {2, QStringLiteral("My Gain Ctl 1"), true},  // a mute may share it
        {0, QStringLiteral("Fresh"), true},
        {0, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        kindBox()->setCurrentIndex(c.kind);
        controlName()->setText(c.name);
        EXPECT_EQ(addButton()->isEnabled(), c.enabled);
    }

    kindBox()->setCurrentIndex(0);
    controlName()->setProperty("isAutomatic", true);
    while (model()->rowCount() < CusConCreatorWindow::MaxControls) {
        controlName()->setText(QStringLiteral("C%1").arg(model()->rowCount()));
        addButton()->click();
    }
    controlName()->setText(QStringLiteral("One more"));
    EXPECT_FALSE(addButton()->isEnabled());
}

TEST_F(CreatorWindowTest, TheStateOfTheDefinitionDecidesTextAndButtons)
{
    const QString noDevice = QStringLiteral("To create a Custom Controller, start by adding controls and connecting "
                                            "them to device parameters.");
    creator->newController();
    // Wrapped beside the buttons, a warning keeps its last two words on one line.
    EXPECT_EQ(warning()->text(), Tebik::lastWordsKeptTogether(noDevice));
    EXPECT_FALSE(warning()->property("isAlert").toBool());
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_FALSE(replaceButton()->isVisibleTo(creator.get()));
    EXPECT_FALSE(child("replaceDeviceButton")->isEnabled());

    // 251 devices, none of them present.
    Tebik::CusConDefinition many(QStringLiteral("Many"), Qt::red, "many");
    Tebik::CusConCtlDefinition wide;
    wide.name = "Wide";
    wide.type = Tebik::CusConCtlType::Gain;
    for (quint32 i = 0; i < 251; ++i)
        wide.connections.push_back({0x7E570000u + i, inputAddr(0)});
    many.addControl(std::move(wide));
    creator->setDefinition(many, false, nullptr);
    EXPECT_EQ(warning()->text(),
              Tebik::lastWordsKeptTogether("Custom Controller cannot control more than 250 devices"));
    EXPECT_TRUE(warning()->property("isAlert").toBool());
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(child("replaceDeviceButton")->isEnabled());

    creator->setDefinition(gainsOn("loose", QStringLiteral("Loose"), {A}, true), false, nullptr);
    EXPECT_EQ(warning()->text(),
              Tebik::lastWordsKeptTogether("Some of the Control definitions are not in a valid state."));
    EXPECT_TRUE(warning()->property("isAlert").toBool());
    EXPECT_FALSE(okButton()->isEnabled());

    creator->setDefinition(gainsOn("fine", QStringLiteral("Fine"), {A, B}), false, nullptr);
    EXPECT_TRUE(warning()->text().isEmpty());
    EXPECT_TRUE(okButton()->isEnabled());
    EXPECT_EQ(accentOf(okButton()), QStringLiteral("accent"));
    EXPECT_EQ(child<QLineEdit>("devicesListEdit")->text(), device(A)->name() + QStringLiteral(", ") + device(B)->name());

    // A refused name greys Create out, without the accent green that would outweigh the grey, and says why.
    const QString refused =
        QStringLiteral("Please enter a valid Controller Name that is unique in the current Network.");
    controllerName()->clear();
    EXPECT_EQ(warning()->text(), Tebik::lastWordsKeptTogether(refused));
    EXPECT_TRUE(warning()->property("isAlert").toBool());
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(accentOf(okButton()).isEmpty());
    EXPECT_EQ(okButton()->toolTip(), refused);
    controllerName()->setText(QStringLiteral("Fine"));
    EXPECT_TRUE(okButton()->isEnabled());
    EXPECT_EQ(accentOf(okButton()), QStringLiteral("accent"));
    EXPECT_TRUE(okButton()->toolTip().isEmpty());

    // A device going offline.
    controllerName()->setText(QStringLiteral("Fine"));
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return !device(B)->allComponentsOnline(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !okButton()->isEnabled(); }, 5000));
    EXPECT_EQ(warning()->text(),
              Tebik::lastWordsKeptTogether("Some of the devices scheduled for this Custom Controller are offline."));
    EXPECT_TRUE(warning()->property("isAlert").toBool());
}

TEST_F(CreatorWindowTest, AnInstalledControllerIsReplacedUnderItsNameOrCreatedAnew)
{
    Tebil::Cus::DeviceSyncer *installed = install("stage", QStringLiteral("Stage"), {A, B});
    ASSERT_TRUE(installed);
    creator->setDefinition(installed->definition(), true, &installed->values());
    EXPECT_EQ(creator->installedController(), installed);
    EXPECT_TRUE(replaceButton()->isVisibleTo(creator.get()));
    EXPECT_EQ(replaceButton()->text(), QStringLiteral("Replace \"Stage\""));
    EXPECT_EQ(okButton()->text(), QStringLiteral("Create New Controller"));
    EXPECT_EQ(warning()->text(),
              Tebik::lastWordsKeptTogether("Replace the existing Controller or change name to create a new one."));
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(replaceButton()->isEnabled());
    EXPECT_EQ(accentOf(replaceButton()), QStringLiteral("accent"));
    EXPECT_TRUE(accentOf(okButton()).isEmpty());

    controllerName()->setText(QStringLiteral("Stage 2"));
    EXPECT_TRUE(okButton()->isEnabled());
    EXPECT_TRUE(replaceButton()->isEnabled());
    EXPECT_EQ(accentOf(okButton()), QStringLiteral("accent"));
    EXPECT_TRUE(accentOf(replaceButton()).isEmpty());

    // Another controller's name is not acceptable.
    install("foyer", QStringLiteral("Foyer"), {A});
    controllerName()->setText(QStringLiteral("Foyer"));
    EXPECT_FALSE(okButton()->isEnabled());

    // Replacing installs the edited controller and removes the old one.
    controllerName()->setText(QStringLiteral("Stage"));
    creator->show();
    replaceButton()->click();
    EXPECT_TRUE(creator->submitDialog()->isActive());
    QSignalSpy completed(creator->submitDialog(), &CusConDefinitionSubmitDialog::completed);
    ASSERT_TRUE(confirmSubmission());
    ASSERT_TRUE(waitUntil([&] { return completed.count() == 1; }, 8000));
    EXPECT_FALSE(creator->hasUnsavedChanges());
    EXPECT_TRUE(waitUntil([&] { return !cus->syncer("stage"); }, 8000));
    EXPECT_FALSE(amp(B).cusCons().contains("stage"));
    EXPECT_EQ(amp(B).cusCons().size(), 1);
}

TEST_F(CreatorWindowTest, AnInstalledControllerGoingOfflineOrBeingErasedLosesReplace)
{
    Tebil::Cus::DeviceSyncer *installed = install("stage", QStringLiteral("Stage"), {A});
    creator->setDefinition(installed->definition(), true, &installed->values());
    ASSERT_TRUE(replaceButton()->isEnabled());
    host(A).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return installed->state() == DefinitionState::Offline; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !replaceButton()->isEnabled(); }, 5000));
    host(A).setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return installed->state() == DefinitionState::Complete; }, 10000));

    // Erased: Replace goes at the next state update, Create reads as for a new controller.
    Tebil::Cus::SubmissionModel eraser(cus.get(), &expert);
    QSignalSpy removed(&eraser, &Tebil::Cus::SubmissionModel::removeOldVersionFinished);
    eraser.removeOldVersion(installed);
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }, 5000));
    controllerName()->setText(QStringLiteral("Stage again"));
    EXPECT_EQ(creator->installedController(), nullptr);
    EXPECT_FALSE(replaceButton()->isVisibleTo(creator.get()));
    EXPECT_EQ(okButton()->text(), QStringLiteral("Create Controller"));
}

TEST_F(CreatorWindowTest, CreateInstallsAFreshControllerWithThePreviewsValuesOnPresentDevices)
{
    creator->show();
    Tebik::CusConDefinition definition = gainsOn("loaded", QStringLiteral("Hall"), {A, B});
    Tebik::CusConValues values = definition.makeEmptyValues();
    values.ctlValues[0].value = QVariant::fromValue(Tebik::CusConGainValue{false, -9.0});
    creator->setDefinition(definition, false, &values);
    EXPECT_EQ(creator->values(), values);
    ASSERT_TRUE(okButton()->isEnabled());

    QSignalSpy completed(creator->submitDialog(), &CusConDefinitionSubmitDialog::completed);
    okButton()->click();
    EXPECT_TRUE(creator->submitDialog()->isActive());
    EXPECT_TRUE(creator->isVisible());
    ASSERT_TRUE(confirmSubmission());
    const bool done = waitUntil([&] { return completed.count() == 1; }, 8000);
    ASSERT_TRUE(done) << creator->submitDialog()->findChild<QLabel *>(QStringLiteral("msgLabel"))->text().toStdString();
    ASSERT_EQ(amp(A).cusCons().size(), 1);
    const QByteArray newId = amp(A).cusCons().keys().first();
    EXPECT_NE(newId, QByteArray("loaded"));
    EXPECT_EQ(amp(B).cusCons().value(newId).values, values);
    EXPECT_FALSE(creator->hasUnsavedChanges());

    // Back to the creator leaves it open and enabled; closing the panel closes it.
    Q_EMIT creator->submitDialog()->finished(CusConDefinitionSubmitDialog::BackToCreator);
    EXPECT_TRUE(creator->isVisible());
    EXPECT_TRUE(creator->isEnabled());
    Q_EMIT creator->submitDialog()->finished(CusConDefinitionSubmitDialog::CloseCreator);
    EXPECT_FALSE(creator->isVisible());
}

TEST_F(CreatorWindowTest, FilesAreWrittenWithAFreshIdentifierAndReadBackAfterAsking)
{
    Tebik::CusConDefinition definition = gainsOn("loaded", QStringLiteral("Hall"), {A});
    Tebik::CusConValues values = definition.makeEmptyValues();
    values.ctlValues[0].value = QVariant::fromValue(Tebik::CusConGainValue{false, -3.0});
    creator->setDefinition(definition, false, &values);
    controllerName()->setText(QStringLiteral("Hall 2"));
    ASSERT_TRUE(creator->hasUnsavedChanges());

    // A cancelled file dialog stores nothing and keeps the star.
    EXPECT_FALSE(creator->saveToFile());
    EXPECT_TRUE(creator->hasUnsavedChanges());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("cusConPath")));

    // A failed write is logged and shown, and the edits stay unsaved.
    {
        ZuvTest::LogCapture log;
        prompt.saveAnswer = files.filePath(QStringLiteral("missing/hall.tvcd"));
        EXPECT_FALSE(creator->saveToFile());
        EXPECT_TRUE(creator->hasUnsavedChanges());
        EXPECT_EQ(prompt.questions, QStringList{"Failed Saving Custom Controller"});
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("CusCon definitinon")));
        EXPECT_FALSE(QSettings().contains(QStringLiteral("cusConPath")));
        prompt.questions.clear();
    }

    const QString path = files.filePath(QStringLiteral("hall.tvcd"));
    prompt.saveAnswer = path;
    child("saveButton")->click();
    EXPECT_FALSE(creator->hasUnsavedChanges());
    EXPECT_EQ(QSettings().value(QStringLiteral("cusConPath")).toString(), files.path());
    const Tebil::Cus::CusConFile written = Tebil::Cus::readCusConFile(path);
    ASSERT_TRUE(written.definition);
    EXPECT_EQ(written.definition->nameAsQString(), QStringLiteral("Hall 2"));
    EXPECT_NE(written.definition->cusConId, definition.cusConId);
    ASSERT_TRUE(written.values);
    EXPECT_EQ(*written.values, values);

    // Loading over unsaved edits asks first; Cancel keeps them.
    controllerName()->setText(QStringLiteral("Edited"));
    prompt.openAnswer = path;
    prompt.answer = QMessageBox::Cancel;
    child("loadButton")->click();
    EXPECT_EQ(prompt.questions, QStringList{"Save Custom Controller?"});
    EXPECT_EQ(controllerName()->text(), QStringLiteral("Edited"));
    prompt.answer = QMessageBox::Discard;
    child("loadButton")->click();
    EXPECT_EQ(controllerName()->text(), QStringLiteral("Hall 2"));
    EXPECT_EQ(creator->definition().cusConId, written.definition->cusConId);
    EXPECT_EQ(creator->installedController(), nullptr);
    EXPECT_EQ(creator->values(), values);
    EXPECT_FALSE(creator->hasUnsavedChanges());

    // An unreadable file is named and changes nothing.
    const QString bad = files.filePath(QStringLiteral("bad.tvcd"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not a controller");
    file.close();
    prompt.openAnswer = bad;
    child("loadButton")->click();
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals.at(0),
              QStringLiteral("Unreadable Custom Controller: The file \"%1\" could not be read as a Custom Controller "
                             "definition.")
                  .arg(bad));
    EXPECT_EQ(controllerName()->text(), QStringLiteral("Hall 2"));
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(CreatorWindowTest, ClosingAsksAboutUnsavedEditsAndASaveCanBeCancelled)
{
    creator->newController();
    creator->show();
    addButton()->click();
    prompt.answer = QMessageBox::Save;
    prompt.saveAnswer.clear(); // the file dialog is cancelled
    EXPECT_FALSE(creator->close());
    EXPECT_TRUE(creator->isVisible());
    EXPECT_TRUE(prompt.offered.testFlag(QMessageBox::Cancel));
    EXPECT_EQ(prompt.fileDialogs.size(), 1);

    child("cancelButton")->click();
    EXPECT_TRUE(creator->isVisible());
    EXPECT_FALSE(creator->queryClose());
    EXPECT_TRUE(prompt.offered.testFlag(QMessageBox::Cancel));

    prompt.answer = QMessageBox::Discard;
    EXPECT_TRUE(creator->close());
    EXPECT_FALSE(creator->isVisible());
    EXPECT_FALSE(creator->hasUnsavedChanges());
}

TEST_F(CreatorWindowTest, ShowingHoldsThePresetsOfTheAmplifiersUntilHidden)
{
    // Shown before the amplifiers are found: each is held as it turns up.
    creator->show();
    EXPECT_EQ(creator->syncHoldCount(), 0);
    ASSERT_TRUE(findAll());
    EXPECT_EQ(creator->syncHoldCount(), 2);
    for (int i : {A, B})
        EXPECT_TRUE(deviceManager.syncManagerFor(device(i))->isHeld(Tebil::SyncCategory::Preset));
    creator->hide();
    EXPECT_EQ(creator->syncHoldCount(), 0);
    for (int i : {A, B})
        EXPECT_FALSE(deviceManager.syncManagerFor(device(i))->isHeld(Tebil::SyncCategory::Preset));

    // Shown again: the amplifiers already listed are held at once.
    creator->show();
    EXPECT_EQ(creator->syncHoldCount(), 2);
    for (int i : {A, B})
        EXPECT_TRUE(deviceManager.syncManagerFor(device(i))->isHeld(Tebil::SyncCategory::Preset));
    creator->hide();
    EXPECT_EQ(creator->syncHoldCount(), 0);
    for (int i : {A, B})
        EXPECT_FALSE(deviceManager.syncManagerFor(device(i))->isHeld(Tebil::SyncCategory::Preset));
}

TEST_F(CreatorWindowTest, EditValuesOpensOnePreview)
{
    creator->setDefinition(gainsOn("loaded", QStringLiteral("Hall"), {A}), false, nullptr);
    creator->show();
    child("editValuesButton")->click();
    CusConUI::PreviewWindow *preview = creator->previewWindow();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    child("editValuesButton")->click();
    EXPECT_EQ(creator->previewWindow(), preview);
    EXPECT_EQ(creator->findChildren<CusConUI::PreviewWindow *>().size(), 1);
}

TEST_F(CreatorWindowTest, TheSelectedControlsKindChoosesItsPage)
{
    creator->newController();
    auto *stack = child<QStackedWidget>("controlDefinitionStack");
    EXPECT_FALSE(stack->isEnabled());
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("definitionPageMulti"));
    for (int kind : {3, 4, 1}) {
        kindBox()->setCurrentIndex(kind);
        addButton()->click();
    }
    EXPECT_TRUE(stack->isEnabled());
    EXPECT_EQ(model()->entry(1).control.defaultValueEq.nBands(), 5);
    auto *list = child<QTableView>("controlsList");
    const QStringList expected{"definitionPageMeter", "definitionPageEq", "definitionPageMulti"};
    for (int row = 0; row < 3; ++row) {
        list->selectRow(row);
        EXPECT_EQ(stack->currentWidget()->objectName(), expected.at(row)) << row;
    }
    list->clearSelection();
    EXPECT_FALSE(stack->isEnabled());
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("definitionPageMulti"));
}

/*!
 * A controller opened with its controls (cloned for editing, loaded from a
 * file) has none of them chosen yet: the greyed channel panes say so, drawn
 * in their room and in their tooltip, until a control is chosen.
 */
TEST_F(CreatorWindowTest, TheGreyedChannelPanesSayAControlIsToBeChosen)
{
    creator->setDefinition(gainsOn("panel", QStringLiteral("Stage"), {0}, true), false, nullptr);
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    auto *stack = child<QStackedWidget>("controlDefinitionStack");
    ASSERT_FALSE(stack->isEnabled());
    const auto hints = stack->findChildren<Tebik::EmptyRoomHint *>();
    const auto shownHint = [&] {
        QStringList shown;
        for (const Tebik::EmptyRoomHint *hint : hints)
            if (!hint->textRect().isNull())
                shown << hint->text();
        return shown.join(QLatin1Char('|'));
    };
    const QString why = QStringLiteral("Choose a control in the list to connect it to channels.");
    EXPECT_EQ(shownHint(), why);
    EXPECT_EQ(stack->toolTip(), why);

    child<QTableView>("controlsList")->selectRow(0);
    EXPECT_TRUE(stack->isEnabled());
    EXPECT_EQ(shownHint(), QString());
    EXPECT_EQ(stack->toolTip(), QString());
}

/*!
 * The creator is made once and opened again and again over the main window
 * (a new controller, a clone, a file): each time it comes back where and as
 * large as it was left, though the main window moved, where it was centred
 * over that window anew.
 */
TEST_F(CreatorWindowTest, OpenedAgainForAnotherControllerTheCreatorComesBackWhereItWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // Room about the owner for the creator centred over it, before and after it moved.
    owner.setGeometry(screen.adjusted(150, 100, -250, -150));
    owner.show();
    CusConCreatorWindow window(&deviceManager, cus.get(), &expert, &owner);
    window.newController();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect left = window.geometry();
    // A frame larger than the screen (offscreen's) is brought onto it at the next show, in another place.
    if (!screen.contains(window.frameGeometry()))
        GTEST_SKIP() << "the creator does not fit on this screen; run under Xvfb with a window manager";
    window.hide();
    owner.move(owner.pos() + QPoint(40, 30));
    window.setDefinition(gainsOn("panel", QStringLiteral("Stage"), {0}), true, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.geometry(), left);
}

/*!
 * The kind of the next control picked as a user picks it, with clicks: the
 * list opened once shows where "Delay" is; picked "Mute", then opened again,
 * a click where "Delay" was seen takes "Delay". A list laid over the box by
 * its current entry moved every entry with each pick, and that click took
 * "Level Meter".
 */
TEST_F(CreatorWindowTest, AKindClickedInTheListIsTheKindTaken)
{
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    QComboBox *box = kindBox();
    QAbstractItemView *list = box->view();
    // A click as soon as the list is up counts as the second half of a double click on the box, and the list
    // ignores it: the test's clicks come faster than a user's.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    const auto restore = qScopeGuard([doubleClick] { QApplication::setDoubleClickInterval(doubleClick); });
    const auto open = [&] {
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        return waitUntil([&] { return list->isVisible() && QTest::qWaitForWindowExposed(list->window()); }, 5000);
    };
    const auto entryAt = [&](int row) {
        return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
    };
    const auto clickAt = [&](const QPoint &global) {
        const QPoint local = list->viewport()->mapFromGlobal(global);
        QTest::mouseMove(list->viewport(), local);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, local);
        return waitUntil([&] { return !list->isVisible(); }, 5000);
    };

    ASSERT_TRUE(open());
    const QPoint delaySeen = entryAt(1);
    ASSERT_TRUE(clickAt(entryAt(2)));
    ASSERT_EQ(box->currentText(), QStringLiteral("Mute"));
    ASSERT_TRUE(open());
    ASSERT_TRUE(clickAt(delaySeen));
    EXPECT_EQ(box->currentText().toStdString(), "Delay");
    EXPECT_EQ(controlName()->text().toStdString(), "My Delay Ctl 1");
}

/*!
 * The controls' kinds read whole in their column, "Parametric EQ" the
 * widest, while the names beside them have room to spare.
 */
TEST_F(CreatorWindowTest, TheKindColumnIsAsWideAsItsLongestKind)
{
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    auto *table = child<QTableView>("controlsList");
    // A larger font than the default, as a user's may be: the column's first width no longer holds the kinds.
    QFont larger = table->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    table->setFont(larger);
    for (int kind : {0, 4, 1}) {
        kindBox()->setCurrentIndex(kind);
        addButton()->click();
    }
    const int column = Tebil::Cus::DefinitionModel::TypeColumn;
    QStringList cut;
    // The header lays its sections out a moment after the rows come.
    waitUntil(
        [&] {
            cut.clear();
            for (int row = 0; row < model()->rowCount(); ++row) {
                const QModelIndex index = model()->index(row, column);
                QStyleOptionViewItem option;
                option.initFrom(table);
                option.font = table->font();
                const int needs = table->itemDelegate(index)->sizeHint(option, index).width();
                if (table->columnWidth(column) < needs)
                    cut << QStringLiteral("%1: %2 px of %3")
                               .arg(index.data().toString())
                               .arg(table->columnWidth(column))
                               .arg(needs);
            }
            return cut.isEmpty();
        },
        5000);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

/*!
 * The warning appearing and going as the definition becomes valid and
 * invalid again: the rows above the buttons stay where they were.
 */
TEST_F(CreatorWindowTest, TheWarningComingAndGoingMovesNoRowAboveIt)
{
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    auto *above = child<QWidget>("controlDefinitionStack");
    ZuvTest::deliverPostedEvents();
    ASSERT_FALSE(warning()->text().isEmpty());
    const int rowsEnd = above->geometry().bottom();
    QStringList moved;
    const auto check = [&](const char *when) {
        ZuvTest::deliverPostedEvents();
        if (above->geometry().bottom() != rowsEnd)
            moved << QStringLiteral("%1 (\"%2\"): the rows above end at y %3 instead of %4")
                         .arg(QLatin1String(when), warning()->text())
                         .arg(above->geometry().bottom())
                         .arg(rowsEnd);
    };
    creator->setDefinition(gainsOn("fine", QStringLiteral("Fine"), {A, B}), false, nullptr);
    ASSERT_TRUE(warning()->text().isEmpty());
    check("without a warning");
    creator->setDefinition(gainsOn("loose", QStringLiteral("Loose"), {A}, true), false, nullptr);
    ASSERT_FALSE(warning()->text().isEmpty());
    check("with a warning again");
    EXPECT_TRUE(moved.isEmpty()) << moved.join('\n').toStdString();
}

/*!
 * Replace Device is greyed, saying why, while the controls reach no device:
 * none connected, or only a level meter's connection still waiting for its
 * device. Connected to an amplifier, or to one the definition names that is
 * not on the network, there is a device to replace.
 */
TEST_F(CreatorWindowTest, ReplaceDeviceIsGreyedWithItsReasonWhileThereIsNoDeviceToReplace)
{
    const QString reason = QStringLiteral("No device is controlled yet: connect a control to a channel first.");
    QPushButton *replace = child("replaceDeviceButton");
    Tebik::CusConDefinition absent(QStringLiteral("Absent"), Qt::red, "absent");
    Tebik::CusConCtlDefinition gain;
    gain.name = "Far";
    gain.type = Tebik::CusConCtlType::Gain;
    gain.connections.push_back({0x7E570001u, inputAddr(0)});
    absent.addControl(std::move(gain));

    const struct
    {
        const char *state;
        std::function<void()> reach;
        bool replaceable;
    } cases[] = {
        {"a new controller", [&] { creator->newController(); }, false},
        {"a level meter without device",
         [&] {
             kindBox()->setCurrentIndex(3);
             addButton()->click();
             ASSERT_EQ(model()->connectedDeviceIds(), QSet<quint32>{0});
         },
         false},
        {"a gain on an amplifier", [&] { creator->setDefinition(gainsOn("fine", QStringLiteral("Fine"), {A}), false, nullptr); }, true},
        {"a gain on an absent device", [&] { creator->setDefinition(absent, false, nullptr); }, true},
        {"a new controller again", [&] { creator->newController(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        c.reach();
        EXPECT_EQ(replace->isEnabled(), c.replaceable);
        EXPECT_EQ(replace->toolTip(), c.replaceable ? QString() : reason);
    }
}

/*!
 * Return in the controller's name ends typing it and adds no control; in the
 * control's name it adds the control it names, as the add button is the
 * window's default button.
 */
TEST_F(CreatorWindowTest, ReturnAddsAControlFromTheControlsNameOnly)
{
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    const struct
    {
        const char *field;
        QLineEdit *edit;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int added;
    } cases[] = {
        {"controller name, Return", controllerName(), Qt::Key_Return, Qt::NoModifier, 0},
        {"controller name, keypad Enter", controllerName(), Qt::Key_Enter, Qt::KeypadModifier, 0},
        {"control name, Return", controlName(), Qt::Key_Return, Qt::NoModifier, 1},
        {"control name, keypad Enter", controlName(), Qt::Key_Enter, Qt::KeypadModifier, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(addButton()->isEnabled());
        c.edit->setFocus();
        ASSERT_EQ(creator->focusWidget(), c.edit);
        QSignalSpy returned(c.edit, &QLineEdit::returnPressed);
        const int before = model()->rowCount();
        QTest::keyClick(c.edit, c.key, c.modifiers);
        EXPECT_EQ(model()->rowCount(), before + c.added);
        // The field itself still takes its Return.
        EXPECT_EQ(returned.count(), 1);
    }
}

/*!
 * A controller cloned with a gain on both amplifiers and one on a device no
 * longer found, its window left at its smallest: choosing each control in
 * turn, the window keeps its size and place. The control on the missing
 * device widened it at once, its connected channels' table needing room for
 * "ID 0x00ab0c01 (not found)".
 */
TEST_F(CreatorWindowTest, ChoosingControlsKeepsTheWindowsGeometry)
{
    Tebik::CusConDefinition definition = gainsOn("panel", QStringLiteral("Stage"), {A, B});
    Tebik::CusConCtlDefinition lost;
    lost.name = "Lost";
    lost.type = Tebik::CusConCtlType::Gain;
    lost.connections.push_back({0x00AB0C01u, inputAddr(0)});
    definition.addControl(std::move(lost));
    creator->setDefinition(definition, false, nullptr);
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    auto *list = child<QTableView>("controlsList");
    list->selectRow(0);
    const auto least = [&] { return creator->minimumSizeHint().expandedTo(creator->minimumSize()); };
    // Its least size is known once the layout has taken in the definition's devices.
    ASSERT_TRUE(waitUntil(
        [&] {
            ZuvTest::deliverPostedEvents();
            if (creator->size() != least())
                creator->resize(least());
            return creator->size() == least();
        },
        5000));
    const QRect left = creator->geometry();
    QStringList moved;
    for (int row : {1, 0, 1}) {
        list->selectRow(row);
        // The layout asks for its new least size in a posted request; the window is resized to it at once.
        ZuvTest::deliverPostedEvents();
        const QSize needs = least();
        if (creator->geometry() != left || needs.width() > left.width() || needs.height() > left.height())
            moved << QStringLiteral("\"%1\" chosen: %2,%3 %4x%5 needing %6x%7, left at %8,%9 %10x%11")
                         .arg(model()->index(row, 0).data().toString())
                         .arg(creator->x())
                         .arg(creator->y())
                         .arg(creator->width())
                         .arg(creator->height())
                         .arg(needs.width())
                         .arg(needs.height())
                         .arg(left.x())
                         .arg(left.y())
                         .arg(left.width())
                         .arg(left.height());
    }
    EXPECT_TRUE(moved.isEmpty()) << moved.join('\n').toStdString();
}

/*!
 * A device named as long as a device keeps, the creator at its least size:
 * adding a control, connecting it to the device's channel and choosing the
 * controls of a controller loaded leave the window's size and place as they
 * were; the name is cut in its cell and reads whole in the cell's tool tip.
 */
TEST_F(CreatorWithALongDeviceNameTest, TheWindowKeepsItsGeometryAsContentComesIn)
{
    const QString longName = QStringLiteral("DEMO Amp Stage Left Main Hang P");
    creator->newController();
    creator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(creator.get()));
    const auto least = [&] { return creator->minimumSizeHint().expandedTo(creator->minimumSize()); };
    const auto atLeast = [&] {
        return waitUntil(
            [&] {
                ZuvTest::deliverPostedEvents();
                if (creator->size() != least())
                    creator->resize(least());
                return creator->size() == least();
            },
            5000);
    };
    // A gain is added first: its channels are on the page of the controls that connect to channels alone.
    ASSERT_EQ(kindBox()->currentText(), QStringLiteral("Gain"));
    auto *page = child<QWidget>("definitionPageMulti");
    auto *channels = page->findChild<QTableView *>(QStringLiteral("channelsTable"));
    auto *connections = page->findChild<QTableView *>(QStringLiteral("connsTable"));
    ASSERT_TRUE(channels && connections);
    // The simulated amplifiers' inputs are inactive.
    page->findChild<QCheckBox *>(QStringLiteral("showInactiveBox"))->setChecked(true);
    QStringList moved;
    QRect left;
    // The name is cut in its cell; its tool tip has it whole.
    const auto tipsName = [&](const QTableView *table) {
        QStringList tips;
        // Both tables show the device in their first column.
        for (int row = 0; row < table->model()->rowCount(); ++row)
            tips << table->model()->index(row, 0).data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(std::any_of(tips.cbegin(), tips.cend(), [&](const QString &tip) { return tip.startsWith(longName); }))
            << table->objectName().toStdString() << ": " << tips.join(QStringLiteral(" | ")).toStdString();
    };
    const auto step = [&](const QString &what) {
        // The layout asks for its new least size in a posted request; the window is resized to it at once.
        ZuvTest::deliverPostedEvents();
        const QSize needs = least();
        if (creator->geometry() != left || needs.width() > left.width())
            moved << QStringLiteral("%1: %2 px wide needing %3, left %4 px wide")
                         .arg(what)
                         .arg(creator->width())
                         .arg(needs.width())
                         .arg(left.width());
    };
    ASSERT_TRUE(atLeast());
    left = creator->geometry();
    addButton()->click();
    step(QStringLiteral("control added"));
    auto *list = child<QTableView>("controlsList");
    list->selectRow(0);
    step(QStringLiteral("control chosen"));
    ASSERT_TRUE(waitUntil([&] { return channels->model() && channels->model()->rowCount() > 0; }, 5000))
        << model()->rowCount() << " controls, " << (channels->model() ? channels->model()->rowCount() : -1) << " channels, "
        << child<QStackedWidget>("controlDefinitionStack")->currentWidget()->objectName().toStdString();
    step(QStringLiteral("channels listed"));
    tipsName(channels);
    page->findChild<QPushButton *>(QStringLiteral("addAllButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return connections->model() && connections->model()->rowCount() > 0; }, 5000));
    step(QStringLiteral("channels connected"));
    tipsName(connections);
    // A controller loaded over the device, at the creator's least size: its controls chosen one by one.
    creator->setDefinition(gainsOn("loaded", QStringLiteral("Hall"), {A, B}, true), false, nullptr);
    ASSERT_TRUE(atLeast());
    left = creator->geometry();
    for (int row : {0, 1, 0}) {
        list->selectRow(row);
        step(QStringLiteral("\"%1\" chosen").arg(model()->index(row, 0).data().toString()));
    }
    EXPECT_TRUE(moved.isEmpty()) << moved.join('\n').toStdString();
}
