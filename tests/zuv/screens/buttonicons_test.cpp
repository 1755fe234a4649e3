// The button icon rule on small windows whose faults are known: an icon in
// an ink near its face's colour, or a light ink on a light face, does not
// stand out; pictures flattened into one ink look alike where their buttons
// do different things, in a dialog's button box and a file dialog's tool
// bar; a badge whose body is the face's colour shows by its number, unless
// the number is faint too; the base style's icons on a light face and the
// application style's with and without the dark sheet pass.
#include "buttonicons.h"
#include "screenshots.h"

#include "tebik/widgets/style/standardiconstyle.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

/*!
 * How a case's button gets its icon: from the base style alone, in one ink,
 * from the application's style, or as a badge whose body is the dark
 * sheet's button face, with a white number or one in a grey near the face.
 */
enum class Drawn { ByTheBase, LightInk, DarkInk, ByTheApplication, BadgeWithNumber, BadgeWithFaintNumber };

struct Button
{
    QDialogButtonBox::StandardButton standard;
    QStyle::StandardPixmap icon;
    Drawn drawn;
};

struct IconCase
{
    const char *what;
    bool darkSheet;
    std::vector<Button> buttons;
    //! How each problem starts, in the order the buttons are made.
    std::vector<const char *> expected;
};

const QColor lightInk(236, 236, 236);

QIcon badge(const QColor &number)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(QColor(68, 68, 68));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(number);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("1"));
    painter.end();
    return QIcon(pixmap);
}

QIcon iconFor(QStyle::StandardPixmap icon, Drawn how, QStyle *base, QWidget *widget)
{
    const QIcon drawn = base->standardIcon(icon);
    switch (how) {
    case Drawn::BadgeWithNumber:
        return badge(Qt::white);
    case Drawn::BadgeWithFaintNumber:
        return badge(QColor(96, 96, 96));
    case Drawn::ByTheBase:
        return drawn;
    case Drawn::LightInk:
        return Tebik::StandardIconStyle::inked(drawn, lightInk, lightInk);
    case Drawn::DarkInk:
        return Tebik::StandardIconStyle::inked(drawn, Qt::black, Qt::black);
    case Drawn::ByTheApplication:
        break;
    }
    return QApplication::style()->standardIcon(icon, nullptr, widget);
}

QStringList problemsOnceShown(QWidget &window)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    ScreenTest::awaitLaidOut(&window);
    return ScreenTest::buttonIconProblems(&window);
}

void expectProblemsStartingAs(const QStringList &problems, const std::vector<const char *> &expected)
{
    const std::string all = problems.join('\n').toStdString();
    ASSERT_EQ(problems.size(), int(expected.size())) << all;
    for (int i = 0; i < problems.size(); ++i)
        EXPECT_TRUE(problems.at(i).startsWith(QString::fromUtf8(expected.at(i)))) << all;
}

template<class Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.what;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class DialogButtonIcons : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(DialogButtonIcons, StandOutFromTheirFaceAndDifferWhereTheirRolesDo)
{
    ASSERT_TRUE(ScreenTest::mainWindow);
    const IconCase &c = GetParam();
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_TRUE(base);
    QWidget window;
    if (c.darkSheet)
        window.setStyleSheet(ScreenTest::mainWindow->styleSheet());
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QDialogButtonBox(Qt::Vertical, &window);
    layout->addWidget(box);
    for (const Button &spec : c.buttons) {
        QPushButton *button = box->addButton(spec.standard);
        button->setIconSize(QSize(16, 16));
        // Made under the window, as a dialog's button box makes its buttons' icons.
        button->setIcon(iconFor(spec.icon, spec.drawn, base.get(), button));
    }
    expectProblemsStartingAs(problemsOnceShown(window), c.expected);
}

const IconCase iconCases[] = {
    {"the base style's icons on a light face",
     false,
     {{QDialogButtonBox::Ok, QStyle::SP_DialogOkButton, Drawn::ByTheBase},
      {QDialogButtonBox::Cancel, QStyle::SP_DialogCancelButton, Drawn::ByTheBase},
      {QDialogButtonBox::Close, QStyle::SP_DialogCloseButton, Drawn::ByTheBase},
      {QDialogButtonBox::Apply, QStyle::SP_DialogApplyButton, Drawn::ByTheBase},
      {QDialogButtonBox::Save, QStyle::SP_DialogSaveButton, Drawn::ByTheBase},
      {QDialogButtonBox::Open, QStyle::SP_DialogOpenButton, Drawn::ByTheBase},
      {QDialogButtonBox::Help, QStyle::SP_DialogHelpButton, Drawn::ByTheBase},
      {QDialogButtonBox::Reset, QStyle::SP_DialogResetButton, Drawn::ByTheBase},
      {QDialogButtonBox::Discard, QStyle::SP_DialogDiscardButton, Drawn::ByTheBase},
      {QDialogButtonBox::Yes, QStyle::SP_DialogYesButton, Drawn::ByTheBase},
      {QDialogButtonBox::No, QStyle::SP_DialogNoButton, Drawn::ByTheBase}},
     {}},
    {"glyphs in a light ink on a light face",
     false,
     {{QDialogButtonBox::Ok, QStyle::SP_DialogOkButton, Drawn::LightInk},
      {QDialogButtonBox::Close, QStyle::SP_DialogCloseButton, Drawn::LightInk}},
     // Light on light, they cannot be told apart either.
     {"(unnamed) QPushButton (icon contrast): \"OK\" reaches 3:1 on its face",
      "(unnamed) QPushButton (icon contrast): \"Close\" reaches 3:1 on its face",
      "(unnamed) QPushButton \"OK\" and (unnamed) QPushButton \"Close\" (icon): show the same icon"}},
    {"a picture flattened into a light silhouette on a light face",
     false,
     {{QDialogButtonBox::Help, QStyle::SP_DialogHelpButton, Drawn::LightInk}},
     {"(unnamed) QPushButton (icon contrast): \"Help\""}},
    {"the base style's glyph on the dark sheet's face",
     true,
     {{QDialogButtonBox::Close, QStyle::SP_DialogCloseButton, Drawn::ByTheBase}},
     {"(unnamed) QPushButton (icon contrast): \"Close\" reaches 3:1 on its face #444444"}},
    {"Yes and No flattened into one light disc on the dark sheet",
     true,
     {{QDialogButtonBox::Yes, QStyle::SP_DialogYesButton, Drawn::LightInk},
      {QDialogButtonBox::No, QStyle::SP_DialogNoButton, Drawn::LightInk}},
     {"(unnamed) QPushButton \"Yes\" and (unnamed) QPushButton \"No\" (icon): show the same icon"}},
    {"a badge in the face's colour with a white number on the dark sheet",
     true,
     {{QDialogButtonBox::Ok, QStyle::SP_CustomBase, Drawn::BadgeWithNumber}},
     {}},
    {"a badge in the face's colour with a faint number on the dark sheet",
     true,
     {{QDialogButtonBox::Ok, QStyle::SP_CustomBase, Drawn::BadgeWithFaintNumber}},
     {"(unnamed) QPushButton (icon contrast): \"OK\" reaches 3:1 on its face #444444"}},
    {"the application style's icons on the dark sheet",
     true,
     {{QDialogButtonBox::Ok, QStyle::SP_DialogOkButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Cancel, QStyle::SP_DialogCancelButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Close, QStyle::SP_DialogCloseButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Apply, QStyle::SP_DialogApplyButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Save, QStyle::SP_DialogSaveButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Open, QStyle::SP_DialogOpenButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Help, QStyle::SP_DialogHelpButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Reset, QStyle::SP_DialogResetButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Discard, QStyle::SP_DialogDiscardButton, Drawn::ByTheApplication},
      {QDialogButtonBox::Yes, QStyle::SP_DialogYesButton, Drawn::ByTheApplication},
      {QDialogButtonBox::No, QStyle::SP_DialogNoButton, Drawn::ByTheApplication}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DialogButtonIcons, ::testing::ValuesIn(iconCases), caseName<IconCase>);

struct FileDialogCase
{
    const char *what;
    bool darkSheet;
    //! The tool buttons whose icons are made anew in one ink.
    std::vector<std::pair<const char *, QStyle::StandardPixmap>> flattened;
    std::vector<const char *> expected;
};

class FileDialogIcons : public ::testing::TestWithParam<FileDialogCase>
{
};

TEST_P(FileDialogIcons, ToolButtonsStandOutAndDiffer)
{
    ASSERT_TRUE(ScreenTest::mainWindow);
    const FileDialogCase &c = GetParam();
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("fusion")));
    QWidget window;
    if (c.darkSheet)
        window.setStyleSheet(ScreenTest::mainWindow->styleSheet());
    // Qt's own dialog, which takes its tool buttons' icons from the application's style.
    QFileDialog dialog(&window);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    for (const auto &[name, icon] : c.flattened) {
        auto *button = dialog.findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->setIcon(iconFor(icon, Drawn::LightInk, base.get(), button));
    }
    expectProblemsStartingAs(problemsOnceShown(dialog), c.expected);
}

const FileDialogCase fileDialogCases[] = {
    {"the application style's icons without a sheet", false, {}, {}},
    {"the application style's icons on the dark sheet", true, {}, {}},
    {"the list and detail views flattened into one light square on the dark sheet",
     true,
     {{"listModeButton", QStyle::SP_FileDialogListView}, {"detailModeButton", QStyle::SP_FileDialogDetailedView}},
     {"listModeButton QToolButton \"List View\" and detailModeButton QToolButton \"Detail View\" (icon): show the same icon"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileDialogIcons, ::testing::ValuesIn(fileDialogCases), caseName<FileDialogCase>);

} // namespace
