#include "logcapture.h"
#include "testutil.h"
#include "typeinto.h"

#include "tebik/widgets/style/contrast.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/standardiconstyle.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/style/uiscale_p.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// Every test starts from the embedded style at factor 1 and leaves it so.
class AppStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(live.isValid());
        // Windows made by other tests of the program may have set the factor from the screen.
        Tebik::UiScalePrivate::factor = 1.0;
        Zuv::liveStyleDirectory().clear();
        Zuv::styleVariables().clear();
    }
    void TearDown() override
    {
        Tebik::UiScalePrivate::factor = 1.0;
        Zuv::liveStyleDirectory().clear();
        Zuv::styleVariables().clear();
    }
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(live.path()).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir live;
};

QImage image(const QIcon &icon, int edge, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(edge, edge, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage badge(int number, const QColor &fill, const QColor &outline)
{
    return Zuv::drawNumberBadge(number, fill, outline).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool transparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

//! The opaque pixel of that colour exists in the image.
bool showsColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 255 && QColor(p).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(AppStyleTest, LogicalLengthsAreScaledWithTheFactorInForce)
{
    const struct
    {
        double factor;
        const char *in;
        const char *out;
    } cases[] = {
        {1.25, "margin: 10lpx;", "margin: 13px;"},
        {1.25, "margin: -2lpx;", "margin: -3px;"},
        {1.0, "margin: 10lpx;", "margin: 10px;"},
        {1.0, "margin: -2lpx;", "margin: -2px;"},
        {2.0, "padding: 1lpx 3lpx 0lpx -1lpx;", "padding: 2px 6px 0px -2px;"},
        // A replacement longer than its match does not hide the next one.
        {10.0, "a: 9lpx 9lpx", "a: 90px 90px"},
        {1.5, "width: 10px; height: 7lpxlpx;", "width: 10px; height: 11pxlpx;"},
    };
    for (const auto &c : cases) {
        Tebik::UiScalePrivate::factor = c.factor;
        QString sheet = QString::fromLatin1(c.in);
        Zuv::expandStyleSheet(sheet);
        EXPECT_EQ(sheet, QString::fromLatin1(c.out)) << c.in << " at " << c.factor;
    }
}

TEST_F(AppStyleTest, OnlyFirstColumnSingleEqualsLinesDefineVariables)
{
    const QString path = write(QStringLiteral("vars.cfg"), "# comment = ignored\n"
                                                           "@accent = rgb(88,176,52)\n"
                                                           "@twice = a = b\n"
                                                           "  @indented = 3\n"
                                                           "@empty =\n"
                                                           "\n"
                                                           "@semi = 4px;\r\n"
                                                           "@bgDarkGray = dark\n"
                                                           "@bgDarkGrayTransparent = see-through\n"
                                                           "noAt = 5\n");
    const QList<Zuv::StyleVariable> variables = Zuv::parseStyleVariables(path);
    QMap<QString, QString> byName;
    for (const Zuv::StyleVariable &v : variables)
        byName.insert(v.first, v.second);
    const QMap<QString, QString> expected{{QStringLiteral("@accent"), QStringLiteral("rgb(88,176,52)")},
                                          {QStringLiteral("@empty"), QString()},
                                          {QStringLiteral("@semi"), QStringLiteral("4px;")},
                                          {QStringLiteral("@bgDarkGray"), QStringLiteral("dark")},
                                          {QStringLiteral("@bgDarkGrayTransparent"), QStringLiteral("see-through")}};
    EXPECT_EQ(byName, expected);
    ASSERT_EQ(variables.size(), 5);
    for (int i = 1; i < variables.size(); ++i)
        EXPECT_GE(variables[i - 1].first.size(), variables[i].first.size());

    Zuv::styleVariables() = variables;
    QString sheet = QStringLiteral("a { color: @bgDarkGrayTransparent; } b { color: @bgDarkGray; margin: @semi }");
    Zuv::expandStyleSheet(sheet);
    EXPECT_EQ(sheet, QStringLiteral("a { color: see-through; } b { color: dark; margin: 4px; }"));

    EXPECT_TRUE(Zuv::parseStyleVariables(live.filePath(QStringLiteral("missing.cfg"))).isEmpty());
}

TEST_F(AppStyleTest, EachFileFallsBackToTheEmbeddedOneOnItsOwn)
{
    write(QStringLiteral("style.qss"), "QLabel { color: @accent; margin: 2lpx; }");
    Zuv::liveStyleDirectory() = live.path();
    EXPECT_EQ(Zuv::resolveStyleFile(QStringLiteral("style.qss")), live.filePath(QStringLiteral("style.qss")));
    EXPECT_EQ(Zuv::resolveStyleFile(QStringLiteral("style-variables.cfg")), QStringLiteral(":/style-variables.cfg"));
    EXPECT_EQ(Zuv::resolveStyleFile(QStringLiteral("report.css")), QStringLiteral(":/report.css"));

    Zuv::styleVariables() = Zuv::parseStyleVariables(Zuv::resolveStyleFile(QStringLiteral("style-variables.cfg")));
    EXPECT_EQ(Zuv::loadStyleSheet(QStringLiteral("style.qss")), QStringLiteral("QLabel { color: rgb(88,176,52); margin: 2px; }"));
    // The embedded report style starts each loudspeaker system on a page of its own.
    EXPECT_TRUE(Zuv::loadStyleSheet(QStringLiteral("report.css")).contains(QStringLiteral(".pagebreak { page-break-before: always; }")));

    Zuv::liveStyleDirectory().clear();
    EXPECT_EQ(Zuv::resolveStyleFile(QStringLiteral("style.qss")), QStringLiteral(":/style.qss"));
}

TEST_F(AppStyleTest, EmbeddedStyleExpandsFullyAndStylesTheParameters)
{
    ZuvTest::LogCapture log;
    Zuv::applyApplicationStyle(QString());
    EXPECT_FALSE(Zuv::hasLiveStyleDirectory());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Parsing styling variables")));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Parsing stylesheet")));
    const double expectedFactor = Tebik::UiScale::factor();
    Tebik::UiScale::setFactor(10);
    EXPECT_DOUBLE_EQ(Tebik::UiScale::factor(), expectedFactor);

    Tebik::UiScalePrivate::factor = 1.0;
    const QString sheet = Zuv::reloadApplicationStyle();
    // Every variable and length was replaced.
    EXPECT_FALSE(sheet.contains(QLatin1Char('@')));
    EXPECT_FALSE(sheet.contains(QStringLiteral("lpx")));
    for (const char *property : {"ziz4_style=\"accent\"", "ziz4_style=\"destructive\"", "ziz4_style=\"text\"",
                                 "ziz4_style=\"secondary\"", "isLogo", "hasHeader", "rowWise", "joinWithBelow",
                                 "joinWithAbove", "tab_style", "isWarning", "isAlert", "highlightLeft",
                                 "highlightRight", "isEdited", "qproperty-gridColor"})
        EXPECT_TRUE(sheet.contains(QLatin1String(property))) << property;

    Tebik::GlobalStyleParams *params = Tebik::GlobalStyleParams::instance();
    EXPECT_EQ(params->alertFontColor(), QColor(232, 72, 60));
    EXPECT_EQ(params->linkFontColor(), QColor(120, 170, 255));
    EXPECT_EQ(params->eqTableIconSize(), 20);
    EXPECT_EQ(params->reportStyleSheet, Zuv::loadStyleSheet(QStringLiteral("report.css")));
    EXPECT_TRUE(params->reportStyleSheet.contains(QStringLiteral("page-break-before: always")));
    EXPECT_FALSE(params->muteIcon().isNull());
    EXPECT_EQ(Zuv::numberIconSet().size(), 99);
}

/*!
 * A field's placeholder in a window whose colours the style sheet leaves to
 * the palette (the Designer, Qt's own dialogs) reads as a text must, and
 * still lighter than what is typed.
 */
TEST_F(AppStyleTest, APlaceholderReadsWhereThePaletteGivesTheColours)
{
    Zuv::prepareWindows(QString(), false);
    QLineEdit field;
    field.resize(240, 32);
    const QColor base = field.palette().color(QPalette::Base);
    // The most a painted pixel inside the frame stands out from the field's ground.
    const auto strongest = [&field, &base] {
        const QImage shot = field.grab().toImage();
        double most = 1.0;
        for (int y = 6; y < shot.height() - 6; ++y)
            for (int x = 6; x < shot.width() - 6; ++x)
                most = std::max(most, Tebik::contrastRatio(QColor(shot.pixel(x, y)), base));
        return most;
    };
    field.setPlaceholderText(QStringLiteral("Enter a name here"));
    const double placeholder = strongest();
    EXPECT_GE(placeholder, 4.5) << "on " << base.name().toStdString();
    field.setText(QStringLiteral("Enter a name here"));
    EXPECT_LT(placeholder, strongest()) << "the placeholder reads as strong as a typed text";
}

TEST_F(AppStyleTest, TheStyleChosenBeforeTheApplicationObjectIsKeptAsTheIconStylesBase)
{
    // As the program chooses it: set before the application object exists, the style has no owner.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    const QPointer<QStyle> chosen = QApplication::style();
    chosen->setParent(nullptr);
    Zuv::applyApplicationStyle(QString());
    const auto *style = qobject_cast<Tebik::StandardIconStyle *>(QApplication::style());
    ASSERT_TRUE(style);
    ASSERT_FALSE(chosen.isNull());
    // Not a second style beside it: the chosen one draws, and goes with the style the application deletes.
    EXPECT_EQ(style->baseStyle(), chosen.data());
    EXPECT_EQ(chosen->parent(), style);
    Zuv::applyApplicationStyle(QString());
    EXPECT_EQ(QApplication::style(), style);
}

TEST_F(AppStyleTest, TheApplicationsSpinBoxesTakeTheEndOfTheirRangeForANumberTypedBeyondIt)
{
    // Styled as every program of ours is: each of its boxes, whoever made it, takes 40 in a box up to 20 as 20.
    Zuv::applyApplicationStyle(QString());
    QWidget window;
    auto *box = new QDoubleSpinBox(&window);
    box->setRange(-20, 20);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" dB"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ZuvTest::typeInto(box, QStringLiteral("40"));
    EXPECT_EQ(box->value(), 20.0);
    EXPECT_EQ(box->text(), QStringLiteral("20.0 dB"));
}

TEST_F(AppStyleTest, EveryImageOfTheStyleSheetIsEmbedded)
{
    const QString sheet = Zuv::reloadApplicationStyle();
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int images = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext(); ++images) {
        const QString path = it.next().captured(1);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }
    EXPECT_GT(images, 0);
}

TEST_F(AppStyleTest, SpinBoxButtonsShowTheirArrowsAndGreyTheOneAtALimit)
{
    // The frame the sheet gives spin boxes leaves their buttons blank unless it draws the arrows too.
    const QString sheet = Zuv::reloadApplicationStyle();
    QSpinBox box;
    box.setStyleSheet(sheet);
    box.setRange(0, 10);
    box.setValue(0);
    box.resize(120, 30);
    // The brightest pixel of each button: the arrow's colour, @text or @textDisabled, or the
    // frame's grey where no arrow is drawn.
    const auto brightest = [](const QImage &image) {
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qGray(image.pixel(x, y)));
        }
        return most;
    };
    const auto buttons = [&box, &brightest] {
        const QImage all = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int edge = 16;
        return std::make_pair(brightest(all.copy(all.width() - edge, 0, edge, all.height() / 2)),
                              brightest(all.copy(all.width() - edge, all.height() / 2, edge, all.height() / 2)));
    };
    const int text = qGray(QColor(236, 236, 236).rgb());
    const int disabled = qGray(QColor(116, 116, 116).rgb());
    auto [up, down] = buttons();
    EXPECT_EQ(up, text);
    EXPECT_EQ(down, disabled) << "at the minimum the down arrow is off";
    box.setValue(5);
    std::tie(up, down) = buttons();
    EXPECT_EQ(up, text);
    EXPECT_EQ(down, text);
}

TEST_F(AppStyleTest, DisabledButtonsLookDifferentFromEnabledOnes)
{
    const QString sheet = Zuv::reloadApplicationStyle();
    // The face and frame of a button without text or icon: the pixel at its centre and one on its edge.
    const auto look = [&sheet](auto &button, bool enabled) {
        button.setStyleSheet(sheet);
        button.resize(60, 30);
        button.setEnabled(enabled);
        const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        return std::make_pair(image.pixel(30, 15), image.pixel(30, 0));
    };
    QPushButton push;
    QToolButton tool;
    EXPECT_NE(look(push, true).first, look(push, false).first);
    EXPECT_NE(look(push, true).second, look(push, false).second);
    EXPECT_NE(look(tool, true).first, look(tool, false).first);
}

TEST_F(AppStyleTest, ATextButtonDisabledLosesItsLinkColour)
{
    // The line controller's "Add channel": a text button in the link colour invites a click that does nothing
    // while it is disabled.
    const QString sheet = Zuv::reloadApplicationStyle();
    const auto inkedInLinkColour = [&sheet](bool enabled) {
        QPushButton button(QStringLiteral("Add channel"));
        button.setProperty("ziz4_style", QStringLiteral("text"));
        button.setStyleSheet(sheet);
        button.setEnabled(enabled);
        button.resize(button.sizeHint());
        const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The link colour is the one ink here whose blue stands far above its red.
                count += c.blue() - c.red() > 80 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(inkedInLinkColour(true), 0);
    EXPECT_EQ(inkedInLinkColour(false), 0);
}

TEST_F(AppStyleTest, CheckedButtonsLookDifferentFromUncheckedOnes)
{
    // A checkable button, as the EQ plot's Local/External/Total switch has them: the sheet's face for every
    // button hid the checked one's sunken look, so a user could not see which was on.
    const QString sheet = Zuv::reloadApplicationStyle();
    const auto face = [&sheet](QAbstractButton &button, bool checked) {
        button.setStyleSheet(sheet);
        button.setCheckable(true);
        button.setChecked(checked);
        button.resize(60, 30);
        return button.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(30, 15);
    };
    for (const char *blockPos : {"", "left", "centre", "right"}) {
        QPushButton push;
        if (*blockPos)
            push.setProperty("blockPos", QString::fromLatin1(blockPos));
        EXPECT_NE(face(push, true), face(push, false)) << "push button, blockPos \"" << blockPos << '"';
    }
    QToolButton tool;
    EXPECT_NE(face(tool, true), face(tool, false)) << "tool button";
}

TEST_F(AppStyleTest, TheFileDialogsIconButtonsShowTheirIcons)
{
    // The sheet pads buttons for their texts; the file dialog's narrow icon buttons keep room for the icon.
    const QString sheet = Zuv::reloadApplicationStyle();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setStyleSheet(sheet);
    dialog.show();
    QCoreApplication::processEvents();
    int buttons = 0;
    for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
        if (!button->isVisible() || button->icon().isNull())
            continue;
        ++buttons;
        const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The frame and the background are dark greys; an icon with room brings a patch of lighter
        // pixels, one squeezed by the padding a dot of a few.
        int light = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                light += qGray(image.pixel(x, y)) > 120 ? 1 : 0;
        }
        EXPECT_GE(light, 20) << button->objectName().toStdString();
    }
    EXPECT_GE(buttons, 4);
}

TEST_F(AppStyleTest, ALineEditsClearButtonLiesWithinItsField)
{
    // The sheet gives buttons the height of a text button; the clear button a search field shows, a tool button
    // too, stood out below the field and had its cross cut.
    const QString sheet = Zuv::reloadApplicationStyle();
    QLineEdit edit;
    edit.setStyleSheet(sheet);
    edit.setClearButtonEnabled(true);
    edit.setText(QStringLiteral("Stage"));
    edit.show();
    QCoreApplication::processEvents();
    const QList<QToolButton *> buttons = edit.findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(edit.rect().contains(buttons.first()->geometry()))
        << "the button " << buttons.first()->geometry().height() << " px high in a field " << edit.height()
        << " px high";
}

TEST_F(AppStyleTest, EveryIconTheShellAsksForIsEmbedded)
{
    for (const char *name : {"circle-add", "laptop", "tool", "refresh", "pen", "book", "export", "settings",
                             "device-tablet-up", "bar-chart", "user", "bulb", "computer", "arrow-back-up", "lock",
                             "unlock", "menu", "warning", "volume-up", "volume-off", "building-factory-2",
                             "chevron-left", "chevron-right", "chart-line", "arrow-bar-to-down", "books", "scan",
                             "switch-mode", "heart-pulse", "tag", "upload", "pin", "eraser"}) {
        Zuv::ApplicationIconProvider provider;
        EXPECT_FALSE(transparent(image(provider.svgIcon(QLatin1String(name), 0, QString()), 24))) << name;
    }
}

TEST_F(AppStyleTest, EveryIconTheScenarioObjectsAndWindowsAskForIsEmbedded)
{
    // Loudspeakers (plain and muted), groups, listener averages, the sync panel with its direction dialogs
    // and the controller overview.
    for (const char *name : {"speaker-2", "speaker-2-mute", "layout-2", "circle-square", "exchange", "download",
                             "attach", "detach", "check", "arrow-left", "arrow-right",
                             "document-check", "triangle", "adjustments", "arrow-bar-to-down", "backspace",
                             "chevron-down", "chevron-up", "circle-remove", "clipboard", "copy", "edit", "hand",
                             "link-alt", "list", "phase-invert", "beams", "splay", "auto-eq", "target",
                             "fir-reset", "reset", "trash"}) {
        Zuv::ApplicationIconProvider provider;
        EXPECT_FALSE(transparent(image(provider.svgIcon(QLatin1String(name), 0, QString()), 24))) << name;
    }
}

TEST_F(AppStyleTest, ALiveIconFolderDecidesForEveryIcon)
{
    write(QStringLiteral("icons-svg/menu.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
          "<rect width=\"24\" height=\"24\" fill=\"#0D0D0D\"/></svg>");
    Zuv::liveStyleDirectory() = live.path();
    Zuv::ApplicationIconProvider provider;
    const QImage menu = image(provider.svgIcon(QStringLiteral("menu"), 0, QString()), 16);
    EXPECT_EQ(menu.pixel(0, 0), QColor(255, 255, 255).rgb());
    EXPECT_EQ(menu.pixel(15, 15), QColor(255, 255, 255).rgb());
    // Embedded, but not in the live folder: empty.
    EXPECT_TRUE(transparent(image(provider.svgIcon(QStringLiteral("lock"), 0, QString()), 16)));
    EXPECT_TRUE(transparent(image(provider.svgIcon(QStringLiteral("lock"), 3, QString()), 16)));

    // Without the folder, the live directory takes the embedded icons.
    QDir(live.path()).removeRecursively();
    EXPECT_FALSE(transparent(image(provider.svgIcon(QStringLiteral("lock"), 0, QString()), 16)));
}

TEST_F(AppStyleTest, IconKindsColourTheirModes)
{
    using Map = Tebik::MonoSvgIconEngine::ColourMap;
    const QColor white(255, 255, 255), grey(179, 181, 182), green(88, 176, 52), dim(116, 116, 116);
    const struct
    {
        int kind;
        Map off;
        Map on;
    } cases[] = {
        {0, {{QIcon::Normal, white}, {QIcon::Disabled, dim}}, {}},
        {1, {{QIcon::Normal, white}, {QIcon::Disabled, dim}}, {}},
        {4, {{QIcon::Normal, white}, {QIcon::Disabled, dim}}, {{QIcon::Normal, green}}},
        {2, {{QIcon::Normal, grey}, {QIcon::Active, white}}, {}},
        {3, {}, {}},
        {5, {{QIcon::Normal, green}, {QIcon::Disabled, dim}}, {}},
        {-1, {{QIcon::Normal, green}, {QIcon::Disabled, dim}}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Zuv::iconColours(c.kind), c.off) << c.kind;
        EXPECT_EQ(Zuv::iconColours(c.kind, true), c.on) << c.kind;
    }

    Zuv::ApplicationIconProvider provider;
    const QIcon toggle = provider.svgIcon(QStringLiteral("volume-up"), 4, QStringLiteral("volume-off"));
    EXPECT_TRUE(showsColour(image(toggle, 24, QIcon::Normal, QIcon::On), green));
    EXPECT_FALSE(showsColour(image(toggle, 24, QIcon::Normal, QIcon::Off), green));
    EXPECT_TRUE(showsColour(image(toggle, 24, QIcon::Disabled, QIcon::Off), dim));

    // The mute icon: loudspeaker Off, muted loudspeaker On, both white.
    const QIcon mute = provider.muteIcon();
    EXPECT_NE(image(mute, 24, QIcon::Normal, QIcon::Off), image(mute, 24, QIcon::Normal, QIcon::On));
    EXPECT_EQ(image(mute, 24, QIcon::Normal, QIcon::On),
              image(provider.svgIcon(QStringLiteral("volume-off"), 0, QString()), 24));
}

TEST_F(AppStyleTest, NumberedBadgesShowIndexPlusOneInTheTablesColours)
{
    Zuv::reloadApplicationStyle();
    const QList<QIcon> &set = Zuv::numberIconSet();
    ASSERT_EQ(set.size(), 99);
    const QColor normalFill(39, 65, 40), disabledFill(51, 51, 51);
    EXPECT_EQ(image(set[0], 24), badge(1, normalFill, QColor(88, 176, 40)));
    EXPECT_NE(image(set[0], 24), badge(2, normalFill, QColor(88, 176, 40)));
    EXPECT_EQ(image(set[98], 24), badge(99, normalFill, QColor(88, 176, 40)));
    EXPECT_EQ(image(set[98], 24, QIcon::Active),
              badge(99, normalFill, QColor(88, 176, 52)));
    EXPECT_EQ(image(set[98], 24, QIcon::Disabled),
              badge(99, disabledFill, QColor(68, 68, 68)));
    // Inside the ellipse, above the digits, is the fill.
    EXPECT_EQ(QColor(image(set[0], 24).pixel(12, 4)), normalFill);
    EXPECT_EQ(QColor(image(set[0], 24, QIcon::Disabled).pixel(12, 4)), disabledFill);

    // The tables' badge: disabled when unchecked, coloured when checked.
    Zuv::ApplicationIconProvider provider;
    const int edge = Tebik::UiScale::px(Tebik::GlobalStyleParams::instance()->eqTableIconSize());
    const QIcon cell = provider.numberIcon(0, false);
    EXPECT_EQ(image(cell, edge), image(set[0], edge, QIcon::Disabled));
    EXPECT_EQ(image(cell, edge, QIcon::Normal, QIcon::On), image(set[0], edge, QIcon::Normal));
    EXPECT_TRUE(provider.numberIcon(99, false).isNull());

    const QIcon highlighted = provider.numberIcon(4, true);
    EXPECT_EQ(image(highlighted, 24), badge(5, disabledFill, QColor(151, 149, 255)));
    EXPECT_EQ(image(highlighted, 24, QIcon::Normal, QIcon::On),
              badge(5, QColor(30, 27, 194), QColor(151, 149, 255)));
}

TEST_F(AppStyleTest, ReloadTakesTheLiveReportStyleAndSaysWhichIconsItUses)
{
    write(QStringLiteral("report.css"), "h1 { margin: 4lpx; }");
    Zuv::liveStyleDirectory() = live.path();
    Tebik::UiScalePrivate::factor = 1.5;
    {
        ZuvTest::LogCapture log;
        const QString sheet = Zuv::reloadApplicationStyle();
        EXPECT_FALSE(sheet.contains(QStringLiteral("lpx")));
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Default icons will be used")));
    }
    EXPECT_EQ(Tebik::GlobalStyleParams::instance()->reportStyleSheet, QStringLiteral("h1 { margin: 6px; }"));

    ASSERT_TRUE(QDir(live.path()).mkdir(QStringLiteral("icons")));
    EXPECT_TRUE(Zuv::customIconsPresent());
    ZuvTest::LogCapture log;
    Zuv::reloadApplicationStyle();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Custom icons will be used")));
}

TEST_F(AppStyleTest, CheckBoxIndicatorsStandOutFromTheWindowInEveryState)
{
    // The application draws on the fusion style; the sheet's dark window swallowed the indicator's
    // own frame, so an unchecked box showed nothing but its text.
    const QString sheet = Zuv::reloadApplicationStyle();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_TRUE(fusion);
    const QColor window(38, 38, 38);
    // The largest channel distance of a pixel of the indicator from the window colour.
    const auto contrast = [&](Qt::CheckState state, bool enabled) {
        QWidget parent;
        parent.setStyle(fusion.get());
        parent.setStyleSheet(sheet);
        QCheckBox box(QStringLiteral("Let me see what I'm typing"), &parent);
        box.setTristate(state == Qt::PartiallyChecked);
        box.setCheckState(state);
        box.setEnabled(enabled);
        box.ensurePolished();
        box.resize(box.sizeHint());
        parent.resize(box.size());
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        EXPECT_FALSE(indicator.isEmpty());
        // The window behind the box shows through, as in a dialog.
        const QImage image = parent.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int most = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - window.red()), std::abs(qGreen(p) - window.green()),
                                 std::abs(qBlue(p) - window.blue())});
            }
        }
        return most;
    };
    for (const bool enabled : {true, false}) {
        for (const Qt::CheckState state : {Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked})
            EXPECT_GE(contrast(state, enabled), 60) << "state " << state << (enabled ? " enabled" : " disabled");
    }
}

TEST_F(AppStyleTest, AMenusCheckIndicatorHasRoomForItsBox)
{
    // The sheet sizes check indicators; a menu must give its indicator that room too, or the box is
    // drawn as a sliver beside the text.
    const QString sheet = Zuv::reloadApplicationStyle();
    QMenu menu;
    menu.setStyleSheet(sheet);
    menu.addAction(QStringLiteral("Open"));
    QAction *checked = menu.addAction(QStringLiteral("Show Offline Devices"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu.popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    const QRect row = menu.actionGeometry(checked);
    const QImage image = menu.grab(row).toImage().convertToFormat(QImage::Format_ARGB32);
    // The checked box is filled with the accent colour: its extent in both directions.
    const QColor accent(88, 176, 52);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)).rgb() == accent.rgb())
                box |= QRect(x, y, 1, 1);
        }
    }
    menu.hide();
    EXPECT_GE(box.width(), 10) << box.width() << "x" << box.height();
    EXPECT_GE(box.height(), 10) << box.width() << "x" << box.height();
    EXPECT_LE(std::abs(box.width() - box.height()), 2) << box.width() << "x" << box.height();
}
