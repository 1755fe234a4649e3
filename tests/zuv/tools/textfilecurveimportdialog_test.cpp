/*
 * Operates the import dialog through its child widgets, on top of a real importer that has parsed
 * a temporary file. Each test writes the file, builds the importer and then the dialog, which gets
 * a pointer to the importer, so the importer is declared first and outlives it. A change in a
 * widget goes to the importer, and its new outcome is read back from the status label, the OK
 * button and the text views.
 */
#include "zuv/tools/textfilecurveimportdialog.h"
#include "zuv/tools/textfilecurveimporter.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>

using Zuv::Sui::TextFileCurveImportDialog;
using Zuv::Sui::TextFileCurveImporter;

namespace {

class ImportDialog : public ::testing::Test
{
protected:
    // The counter gives each file of a test its own name. The QFile closes at the end of this
    // function, so the content is on disk before an importer opens the path.
    QString file(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("t%1.txt").arg(++count));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Only the frequency varies from row to row. The last one is step * (n - 1): 17 rows at 1.5
    // end at 24.
    static QByteArray rows(int n, double step, const char *separator)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += QByteArray::number(step * i) + separator + "0.1" + separator + "0\n";
        return out;
    }
    // Finds widgets by object name, so renaming one in the dialog breaks these tests. A function
    // with a return value can't use ASSERT, hence EXPECT.
    template<typename T>
    static T *child(QDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static bool okEnabled(QDialog &dialog)
    {
        return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled();
    }

    QTemporaryDir dir;
    int count = 0;
};

TEST_F(ImportDialog, ReadyFileOpensWithOk)
{
    // The last frequency is 8192 * 24 / 8192 = 24 kHz, half of the 48 kHz expected below.
    TextFileCurveImporter importer(file(rows(8193, 24.0 / 8192, ",")));
    TextFileCurveImportDialog dialog(&importer);
    EXPECT_EQ(dialog.objectName(), "Zuv__Sui__TextFileCurveImportDialog");
    EXPECT_EQ(dialog.windowTitle(), "Importing Curve from Text File ...");
    EXPECT_TRUE(okEnabled(dialog));
    EXPECT_EQ(child<QLabel>(dialog, "statusLabel")->text(), "Ready for import");
    EXPECT_EQ(child<QLabel>(dialog, "statusLabel")->styleSheet(), QString());
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "sampleRateBox")->text(), "48.0 kHz");
    EXPECT_EQ(child<QSpinBox>(dialog, "numberOfLinesBox")->value(), 8193);
}

TEST_F(ImportDialog, OptionsReparseAndShowTheStatus)
{
    TextFileCurveImporter importer(file("Frequency Level Phase\n" + rows(17, 1.5, " \t ")));
    TextFileCurveImportDialog dialog(&importer);
    auto *status = child<QLabel>(dialog, "statusLabel");
    // With the separator set at the start the lines don't split into three columns, so the import
    // is refused before any number is looked at.
    EXPECT_FALSE(okEnabled(dialog));
    EXPECT_EQ(status->text(), "Required columns are not identified");
    EXPECT_EQ(status->styleSheet(),
              "color: " + Tebik::GlobalStyleParams::instance()->alertFontColor().name());
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "sampleRateBox")->value(), 0.0);

    child<QComboBox>(dialog, "columnSeparatorBox")->setCurrentIndex(2);
    EXPECT_EQ(status->text(),
              "Some values couldn't be identified as numbers (Line 1 holds a value that is not a finite number.)");
    child<QSpinBox>(dialog, "headerLinesSpinBox")->setValue(1);
    EXPECT_EQ(child<QTextBrowser>(dialog, "headerDisplay")->toPlainText(), "Frequency Level Phase");
    EXPECT_EQ(status->text(), "Ready for import");
    EXPECT_TRUE(okEnabled(dialog));
    EXPECT_EQ(status->styleSheet(), QString());

    child<QComboBox>(dialog, "decimalMarkBox")->setCurrentIndex(1);
    EXPECT_TRUE(status->text().startsWith("Some values couldn't be identified as numbers (Line 2 "))
        << status->text().toStdString();
    EXPECT_FALSE(okEnabled(dialog));
}

TEST_F(ImportDialog, FooterViewFollowsTheCheckBox)
{
    TextFileCurveImporter importer(file(rows(17, 1.5, ",") + "END\nchecksum 5"));
    TextFileCurveImportDialog dialog(&importer);
    // A child of a hidden dialog is never visible, so without this the visibility checks below
    // would prove nothing.
    dialog.show();
    auto *footer = child<QTextBrowser>(dialog, "footerDisplay");
    EXPECT_FALSE(footer->isVisible());
    child<QCheckBox>(dialog, "ignoreFooterBox")->setChecked(true);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->toPlainText(), "END\nchecksum 5");
    EXPECT_TRUE(okEnabled(dialog));
    child<QCheckBox>(dialog, "ignoreFooterBox")->setChecked(false);
    EXPECT_FALSE(footer->isVisible());
    // Unticking hides the view but keeps its text, while the footer lines count as data again and
    // block the import.
    EXPECT_EQ(footer->toPlainText(), "END\nchecksum 5");
    EXPECT_FALSE(okEnabled(dialog));

    // Statuses that never reach the dialog leave the text as it was.
    child<QComboBox>(dialog, "columnsBox")->setCurrentIndex(2);
    // The column titles follow the chosen layout even though the file is still not importable.
    EXPECT_EQ(importer.tableModel()->headerData(1, Qt::Horizontal).toString(), "Magnitude [dB]");
}

} // namespace
