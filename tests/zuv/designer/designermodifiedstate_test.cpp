// The Designer's modified state as the user meets it, through the real
// window: which actions mark the project (title and flag) and which do not,
// a marked project saved and opened again comes back unmarked with the
// change in it, and every road that replaces the project asks first while
// it is marked.
#include "designerwindowfixture.h"

#include "zuv/designer/basicconfigurationwidget.h"
#include "zuv/designer/crossoverconfigurationwidget.h"
#include "zuv/designer/eqconfigurationwidget.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/limiter/limitereditor.h"
#include "zuv/designer/limiterconfigurationwidget.h"
#include "zuv/designer/measurements/measurementcleanupdialog.h"
#include "zuv/designer/panels/presetoverviewwidget.h"
#include "zuv/designer/plots/extracurvepicker.h"
#include "zuv/designer/plots/logfrequencyplots.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/plots/plotgroupcontrol.h"
#include "zuv/designer/presetlist/hmxpresetlistview.h"
#include "zuv/designer/project/devicetypeselector.h"
#include "zuv/designer/project/presetimportdialog.h"
#include "zuv/designer/project/projectmanagementui.h"

#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "testutil.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <functional>

namespace DesignerTest {
namespace {

// The title of an unnamed, unmodified project, and the tail of the other titles that title()
// builds.
const QString baseTitle = QStringLiteral("Divode Ridareri");
//! A generic model: no vendor model is checked when the file is opened.
const char genericModel[] = "UPDATE project_settings SET vendor_id = 1, model_id = 65535";
// The title of the message box that asks about unsaved changes; the tests recognise the question
// by it.
const char saveQuestion[] = "Save current project?";

// Drives the real window through its menus, buttons and editors, with a scripted prompt standing
// in for the user in dialogs. A step runs in a fixed order: fill the prompt's answers, file names
// or dialog hook, act, call quiesce(), look at the boxes, then resetPrompt(). The hook and answers
// have to be in place first, because the dialogs are met while the action is still running.
// content() gives a comparable picture of the project, and title() the window title expected for a
// name and a mark.
class DesignerModifiedState : public DesignerWindowFixture
{
protected:
    /*!
     * A shown window; the template every row starts from: three presets, a
     * measurement on the first output. "Other.hmxp" is a project to open
     * instead, and the template is also kept as a rescue point.
     */
    void SetUp() override
    {
        DesignerWindowFixture::SetUp();
        HmxDeveloperWindow &window = makeWindow(141);
        mSpk = path("woofer.spk");
        {
            // A flat curve of 17 points, all 0.5. The block ends the writer's life before the file
            // is imported below.
            const Tebik::SamplingMetaData grid(48000.0, 17);
            Tebik::SpkWriter writer(mSpk.toStdString(), grid, 1);
            writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(0.5f, 0.0f)));
        }
        // Taken before the measurement and the two added presets go in, so this project differs
        // from the template in both.
        mOther = projectFile("Other.hmxp", {genericModel});
        const int measurement = manager().measurementModel()->importSpkFile(mSpk);
        // Ties the measurement to output 0, so it counts as used. The value sits in the working
        // preset until the write scheduled below puts it into the stored one, from which the
        // template is made.
        manager().workingPreset()->setValue(addr("/device/output[0]/measurement-id"), measurement);
        manager().schedulePresetWrite([] {});
        // An extra curve no preset uses.
        manager().extraMeasurementModel()->importSpkFile(mSpk);
        appendPreset(QStringLiteral("Music"));
        appendPreset(QStringLiteral("Bass"));
        // Taken last, once the measurement, the extra curve and all three presets are in the
        // project; files copied from it start with all of them.
        mTemplate = projectFile("template.hmxp", {genericModel});
        // QFile::copy does not create folders, so the rescue folder has to exist before the
        // template is copied into it.
        ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("appdata/rescue")));
        // Points the application at the test's own folder, so that the rescue point copied below
        // is the one its dialog lists.
        Tebik::setAppDataDirOverride(path("appdata"));
        ASSERT_TRUE(QFile::copy(mTemplate, path("appdata/rescue/sd-2024-01-02T10_00_00")));
        // Helpers click preset rows at their on-screen positions, so the window needs a definite
        // size and must be laid out and exposed before a test starts.
        window.resize(1366, 768);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The override outlives the fixture unless it is cleared, and would leave later tests
        // looking in this test's folder.
        Tebik::setAppDataDirOverride(QString());
        DesignerWindowFixture::TearDown();
    }

    // The accessors go through mDevWindow on each call, because one test destroys the window and
    // builds another; a reference kept across that would dangle.
    HmxDeveloperWindow &w() { return *mDevWindow; }
    ProjectManagementUI &pm() { return *mDevWindow->projectManagement(); }
    PresetOverviewWidget &overview() { return *mDevWindow->presetOverview(); }
    // Brings the tab to the front and returns its page. The cast is unchecked, so type and index
    // must agree: the callers use 1 for BasicConfigurationWidget, 2 for crossover, 3 for EQ and 4
    // for limiter.
    template <class Tab>
    Tab &tab(int index)
    {
        w().configurationTabs()->setCurrentIndex(index);
        return *static_cast<Tab *>(w().tabList().at(index));
    }
    QAction *fileAction(const char *text) { return menuAction(0, QString::fromLatin1(text)); }
    // Box titles joined by "|", streamed into failure messages to show which questions came up.
    std::string boxes() const { return prompt.titles().join(QLatin1Char('|')).toStdString(); }
    std::string windowTitle() const { return mDevWindow->windowTitle().toStdString(); }
    // For "row1" this gives "row1 - Divode Ridareri", or "row1* - Divode Ridareri" when dirty. An
    // empty name gives the bare base title, or "* - Divode Ridareri" when dirty.
    static std::string title(const QString &name, bool dirty)
    {
        if (name.isEmpty())
            return (dirty ? QStringLiteral("* - ") + baseTitle : baseTitle).toStdString();
        return QStringLiteral("%1%2 - %3").arg(name, dirty ? QStringLiteral("*") : QString(), baseTitle).toStdString();
    }
    //! Forgets what the prompt saw and was told.
    void resetPrompt()
    {
        // Answers and file names left over from one step would be taken by the next dialog, and
        // old boxes would spoil its counts, so both the record and the script are emptied.
        prompt.boxes.clear();
        prompt.buttonTexts.clear();
        prompt.answers.clear();
        prompt.openNames.clear();
        prompt.saveNames.clear();
        prompt.runDialog = nullptr;
    }

    //! A copy of the template under the name, opened through File > Open Project...
    void openCopy(const QString &name)
    {
        const QString file = mDir.filePath(name + QStringLiteral(".hmxp"));
        // QFile::copy refuses to overwrite, so a file left under the same name has to go first.
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(mTemplate, file));
        openThroughMenu(file);
    }
    //! Whatever was there is discarded.
    void openThroughMenu(const QString &file)
    {
        // The save question comes only for a modified project, so the answer is scripted only
        // then.
        if (pm().isDirty())
            prompt.answers = QStringList{"Discard"};
        prompt.openNames = QStringList{file};
        fileAction("Open Project...")->trigger();
        quiesce();
        resetPrompt();
    }
    //! File > Restore/Manage Rescue Points..., the only rescue point restored.
    void chooseRescuePoint()
    {
        // The hook takes the place of the dialog's own loop: it works on the dialog directly and
        // returns the result. The cast to int gives both returns the same type, which the lambda
        // needs.
        prompt.runDialog = [](QDialog &dialog) {
            auto *table = dialog.findChild<QTableView *>();
            EXPECT_TRUE(table);
            if (!table)
                return int(QDialog::Rejected);
            table->selectRow(0);
            dialog.accept();
            return dialog.result();
        };
        fileAction("Restore/Manage Rescue Points...")->trigger();
        // Cleared at once, or the next dialog of another kind would be handled by this hook.
        prompt.runDialog = nullptr;
    }
    //! The template's content as an unnamed project, whatever was there discarded.
    void restoreRescuePoint()
    {
        if (pm().isDirty())
            prompt.answers = QStringList{"Discard"};
        chooseRescuePoint();
        quiesce();
        resetPrompt();
    }

    //! The template as the named project \a name or, its rescue point restored, as an unnamed one; the name it has.
    QString startOnTemplate(bool named, const QString &name)
    {
        // The empty name returned here is what title() takes to mean an unnamed project, so
        // callers can treat both cases alike.
        if (!named) {
            restoreRescuePoint();
            return QString();
        }
        openCopy(name);
        return name;
    }

    //! What the project holds, as its file keeps it.
    QStringList content()
    {
        // One string per fact, in a fixed order, so two snapshots can be compared with ==. Each
        // measurement adds exactly one line, which lets a test count imports by the size of the
        // list.
        QStringList c;
        Tebil::ProjectSettings *settings = db().projectSettings();
        c << QStringLiteral("type %1").arg(manager().deviceTypeId());
        c << QString::fromUtf8(QJsonDocument(settings->deviceConfiguration()).toJson(QJsonDocument::Compact));
        c << QStringLiteral("model name %1").arg(settings->modelName());
        for (const char *range : {"spl_range_lo", "spl_range_hi", "group_delay_range_lo", "group_delay_range_hi"})
            c << QStringLiteral("%1 %2").arg(QLatin1String(range)).arg(settings->value(QLatin1String(range)).toDouble());
        Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
        // A preset counts by its position, its name and a hash of its stored XML, so a move, a
        // rename and an edit each change the list.
        for (int row = 0; row < list->rowCount(); ++row)
            c << list->nameAt(row) + QLatin1Char(' ')
                     + QString::fromLatin1(
                         QCryptographicHash::hash(list->storedXml(row), QCryptographicHash::Sha1).toHex());
        const QList<Tebil::MeasurementListModel *> measurements{manager().measurementModel(),
                                                               manager().extraMeasurementModel()};
        for (Tebil::MeasurementListModel *m : measurements) {
            for (int row = 0; row < m->rowCount(); ++row) {
                const int id = m->rowIdAt(row);
                // A measurement without a microphone distance is written as -1, which keeps it
                // apart from one with a distance of 0.
                c << QStringLiteral("%1 %2 V %3 m").arg(m->nameAt(id)).arg(m->measurementVoltage(id))
                         .arg(m->measurementMicDistance(id).value_or(-1));
            }
        }
        return c;
    }

    //! Types a name into the list's open name editor.
    void typeName(const QString &name)
    {
        // The line edit exists only while the list is editing a name, so an action that opens the
        // editor has to come first. The assertion leaves this helper only; the calling row goes
        // on.
        auto *editor = overview().presetList()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
        // A new preset may still be on its way into the list after Return. For a plain rename
        // nothing is pending and the wait ends at once.
        ASSERT_TRUE(ZuvTest::waitUntil([list] { return !list->appendPending(); }, 5000));
    }
    //! The list's context menu on a row, the entry with the text chosen.
    void chooseFromListMenu(int row, const QString &entry)
    {
        HmxPresetListView *view = overview().presetList();
        const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
        bool chosen = false;
        // Queued before the event is sent, because the open menu holds up the call below; the
        // timer runs meanwhile. If no menu came up, chosen stays false and the check at the end
        // reports it.
        QTimer::singleShot(0, view, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                // The whole text is compared, preset name included, so a menu opened on the wrong
                // row yields no match.
                if (a->text() == entry) {
                    a->trigger();
                    chosen = true;
                }
            }
            // Ends the menu even when no entry matched, so a wrong text fails the test and does
            // not block it.
            menu->close();
        });
        // Sent to the viewport, which is where an item view receives mouse and context menu
        // events; the position is given in its coordinates and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &event);
        EXPECT_TRUE(chosen) << entry.toStdString();
    }
    void clickRow(int row)
    {
        HmxPresetListView *view = overview().presetList();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 1)).center());
    }
    //! Picks a device type in the selector as the user does; its question is answered from the prompt's script.
    void pickDeviceType(int type)
    {
        DeviceTypeSelector *selector = overview().deviceTypeSelector();
        const int index = selector->indexOfDeviceType(type);
        // An unknown type gives a negative index; stopping here keeps it from clearing the
        // selection and looking like a pick.
        ASSERT_GE(index, 0) << type;
        selector->setCurrentIndex(index);
    }
    //! Picks "Custom..." in the bridging box; the routing dialog is accepted as it comes.
    void pickCustomRouting()
    {
        QComboBox *box = overview().bridgingModeBox();
        ASSERT_TRUE(box->isVisibleTo(&w()));
        // Looked up by the entry's data, not its position. The same 4 is later expected as
        // "bridging_mode" in the device configuration.
        const int index = box->findData(4);
        ASSERT_GE(index, 0);
        prompt.runDialog = [](QDialog &dialog) {
            dialog.accept();
            return dialog.result();
        };
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for picks by the user, so it
        // is emitted by hand. The dialog hook has to be set by then.
        Q_EMIT box->activated(index);
        prompt.runDialog = nullptr;
    }
    //! The "+" of an output on the Speakers tab, the measurement file chosen.
    void importMeasurement(int output)
    {
        prompt.openNames = QStringList{mSpk};
        // The click opens the file dialog, which takes the name scripted above. The output is also
        // the index of its button.
        tab<BasicConfigurationWidget>(1).newButtons().at(output)->click();
    }
    //! The plots' "+" > "Import from file...", the measurement file chosen.
    void importExtraCurve()
    {
        prompt.openNames = QStringList{mSpk};
        // The import entry is found by its place as the first in the menu, so a reordered menu
        // would trigger something else.
        w().plotGroup()->picker()->newButton()->menu()->actions().at(0)->trigger();
    }
    //! File > Import Presets from Project..., every preset of the file chosen.
    void importPresetsFrom(const QString &file)
    {
        // The file is captured by value. The cast is unchecked, so this hook may only meet the
        // import dialog.
        prompt.runDialog = [file](QDialog &d) {
            auto &dialog = static_cast<PresetImportDialog &>(d);
            dialog.fileBrowser()->selectFile(file);
            // Emitted by hand, so that the dialog reacts to the file as it would to a click in the
            // browser.
            Q_EMIT dialog.fileBrowser()->currentChanged(file);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dialog.fileBrowser(), "accept");
            return dialog.result();
        };
        fileAction("Import Presets from Project...")->trigger();
        prompt.runDialog = nullptr;
    }
    //! Steps a box of the measurement shown on the first output's page, the only one with a measurement.
    void changeMeasurementValue(const QString &box, double step)
    {
        QDoubleSpinBox *shown = nullptr;
        // Several boxes can share this object name. The enabled one belongs to the output that has
        // a measurement; if none is enabled, the assertion below stops the step.
        for (auto *b : tab<BasicConfigurationWidget>(1).findChildren<QDoubleSpinBox *>(box)) {
            if (b->isEnabled())
                shown = b;
        }
        ASSERT_TRUE(shown);
        // Steps from the present value, whatever it is, so the test does not depend on the
        // defaults.
        shown->setValue(shown->value() + step);
    }
    void dropFile(const QString &file)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // A drop is only offered where the drag was accepted, so the enter event goes first and
        // must be accepted. Both are delivered synchronously, so the data on the stack outlives
        // them.
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w(), &drop);
    }
    QAction *recentEntry(const QString &file) const
    {
        // The entries carry canonical paths, so the argument is resolved the same way before
        // comparing. Returns null when the file is not in the menu; callers must have opened it
        // before.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        for (QAction *entry : mDevWindow->projectManagement()->recentMenu()->actions()) {
            if (entry->property("file").toString() == canonical)
                return entry;
        }
        return nullptr;
    }

    QString mTemplate;
    QString mOther;
    QString mSpk;
};

// One user action and whether it should mark the project. Each action runs twice, on a named and
// on an unnamed project, and starts from a fresh template each time, so it must not rely on an
// earlier row.
struct Row
{
    const char *what;
    bool marks;
    std::function<void()> act;
};

} // namespace

TEST_F(DesignerModifiedState, EachActionMarksOrNotAndAMarkedProjectComesBackFromItsFileUnmarked)
{
    const QList<Row> rows = {
        {"import a measurement for an output", true, [this] { importMeasurement(1); }},
        {"import an extra curve for the plots", true, [this] { importExtraCurve(); }},
        {"change a measurement's microphone distance", true,
         [this] { changeMeasurementValue(QStringLiteral("measDistBox"), 1.0); }},
        {"change a measurement's drive voltage", true,
         [this] { changeMeasurementValue(QStringLiteral("voltageBox"), 1.0); }},
        {"remove an unused extra curve", true,
         [this] {
             // Unlike the other hooks this one runs exec(), because the unused curves turn up only
             // after a while. The timer fires inside that loop, waits for them and presses OK.
             prompt.runDialog = [](QDialog &d) {
                 auto &dialog = static_cast<MeasurementCleanUpDialog &>(d);
                 // Everything it found unused is selected; the user confirms.
                 QTimer::singleShot(0, &dialog, [&dialog] {
                     EXPECT_TRUE(ZuvTest::waitUntil([&dialog] { return !dialog.unusedIds().isEmpty(); }, 5000));
                     auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                     QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                 });
                 return dialog.exec();
             };
             w().plotGroup()->picker()->cleanupButton()->click();
         }},
        {"add a band to an input's master EQ", true,
         [this] { tab<EqConfigurationWidget>(3).masterEqEditors().at(0)->addButton()->click(); }},
        {"choose another crossover type", true,
         [this] {
             // "Off" or "IIR": no FIR to design.
             Tebik::CautiousComboBox *box = tab<CrossoverConfigurationWidget>(2).typeChoice();
             // From index 0 it goes to 4, from anywhere else to 0, so the choice does change.
             box->setCurrentIndex(box->currentIndex() == 0 ? 4 : 0);
         }},
        {"change an output's limiter impedance", true,
         [this] {
             Tebik::CautiousDoubleSpinBox *box = tab<LimiterConfigurationWidget>(4).editors().at(0)->impedanceBox();
             // 8 becomes 4 and any other value becomes 8. Setting the value already there would
             // change nothing and leave the project unmarked.
             box->setValue(box->value() == 8.0 ? 4.0 : 8.0);
         }},
        {"add a default preset and name it", true,
         [this] {
             // The action opens the name editor in the list, which typeName() then fills and
             // closes.
             overview().defaultPresetAction()->trigger();
             typeName(QStringLiteral("Fresh"));
         }},
        {"clone the current preset and name it", true,
         [this] {
             overview().cloneAction()->trigger();
             typeName(QStringLiteral("Twin"));
         }},
        {"rename a preset", true,
         [this] {
             HmxPresetListView *view = overview().presetList();
             // Row 1 is "Music", the first preset added in SetUp(); column 1 holds the name.
             view->edit(view->model()->index(1, 1));
             typeName(QStringLiteral("Speech"));
         }},
        {"delete a preset", true, [this] { chooseFromListMenu(2, QStringLiteral("Delete \"Bass\"")); }},
        {"move a preset up", true, [this] { chooseFromListMenu(2, QStringLiteral("Move \"Bass\" up in list")); }},
        {"type a model name", true,
         [this] {
             QLineEdit *name = overview().modelNameEdit();
             name->setFocus();
             QTest::keyClicks(name, QStringLiteral("Box"));
             QTest::keyClick(name, Qt::Key_Return);
         }},
        {"convert the presets to a related device type", true,
         [this] {
             // The answer is scripted before the pick, since the question comes up while the
             // selector changes.
             prompt.answers = QStringList{"Convert to new device type"};
             pickDeviceType(147);
         }},
        {"convert the presets to a custom routing", true,
         [this] {
             prompt.answers = QStringList{"Convert to New Configuration"};
             pickCustomRouting();
         }},
        {"import presets from another project", true, [this] { importPresetsFrom(mOther); }},
        {"type another top level for the plots", true,
         [this] {
             // Clicking the level axis shows its editors; the range is kept in the project a moment later.
             auto *levels = w().plotGroup()->amplitudePlot()->findChild<Tebik::AxisAdjuster *>();
             ASSERT_TRUE(levels);
             levels->setEditorsShown(true);
             levels->upperBox()->setValue(levels->upperBox()->value() + 5);
             // The range reaches the project with a delay, so the mark is awaited here; the checks
             // after the action would otherwise come too early.
             EXPECT_TRUE(ZuvTest::waitUntil([this] { return pm().isDirty(); }, 5000));
         }},
        {"open the project", false, [] {}},
        {"show and hide curves", false,
         [this] {
             for (QCheckBox *box : w().plotGroup()->control()->checkBoxes().mid(0, 3))
                 box->click();
         }},
        {"choose another frequency range", false,
         [this] {
             QComboBox *range = w().plotGroup()->control()->rangeChoice();
             // The modulo wraps from the last entry to the first, so the index stays valid
             // wherever it starts.
             range->setCurrentIndex((range->currentIndex() + 1) % range->count());
         }},
        {"show the extra curve", false, [this] { w().plotGroup()->picker()->checkBox()->click(); }},
        {"hide and show the project, the editors and the plots", false,
         [this] {
             // Each view is switched twice and ends as it began.
             for (QAction *view : w().viewActions().mid(0, 3)) {
                 view->trigger();
                 view->trigger();
             }
         }},
        {"go through the tabs", false,
         [this] {
             for (int i = 0; i < w().configurationTabs()->count(); ++i)
                 w().configurationTabs()->setCurrentIndex(i);
         }},
        {"work on another preset", false, [this] { clickRow(1); }},
    };

    // Keeps file names unique across both rounds. An unnamed row takes two numbers, one passed to
    // startOnTemplate(), which ignores it, and one for the file it is saved to.
    int saves = 0;
    for (bool named : {true, false}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(named ? "named: " : "unnamed: ") + row.what);
            const QString name = startOnTemplate(named, QStringLiteral("row%1").arg(++saves));
            // The start must be clean, or the checks after the action would blame it for an older
            // mark.
            ASSERT_EQ(windowTitle(), title(name, false)) << boxes();
            ASSERT_FALSE(pm().isDirty());
            const QStringList before = content();

            row.act();
            quiesce();
            // Some actions ask questions of their own, such as the conversions, so boxes are
            // allowed here; the save question and critical messages are not.
            for (const ScriptedPrompt::Box &box : prompt.boxes) {
                EXPECT_NE(box.title.toStdString(), saveQuestion);
                EXPECT_NE(box.kind, QStringLiteral("critical")) << box.title.toStdString() << box.text.toStdString();
            }
            resetPrompt();
            EXPECT_EQ(pm().isDirty(), row.marks);
            EXPECT_EQ(windowTitle(), title(name, row.marks));
            // An action that leaves no mark must leave the content alone too. There is nothing to
            // save, so the row ends here.
            if (!row.marks) {
                EXPECT_EQ(content(), before);
                continue;
            }

            QString file = mDir.filePath(name + QStringLiteral(".hmxp"));
            // A named project is saved in place without a dialog; an unnamed one gets its file
            // through "Save Project as..." and the scripted name.
            if (named) {
                fileAction("Save Project")->trigger();
            } else {
                file = mDir.filePath(QStringLiteral("saved%1.hmxp").arg(++saves));
                prompt.saveNames = QStringList{file};
                fileAction("Save Project as...")->trigger();
            }
            // Saving names the project after its file: an unnamed one saved to "saved2.hmxp" is
            // titled "saved2" from then on.
            const QString savedName = QFileInfo(file).completeBaseName();
            EXPECT_EQ(windowTitle(), title(savedName, false)) << boxes();
            const QStringList saved = content();
            // Shows that content() sees the change at all; without this, the comparison after
            // reopening could pass with the change lost.
            EXPECT_NE(saved, before);

            // Reads the file back, so the last comparison is against what was written and not what
            // was still in memory.
            openThroughMenu(file);
            EXPECT_EQ(windowTitle(), title(savedName, false));
            EXPECT_FALSE(pm().isDirty());
            EXPECT_EQ(content(), saved);
        }
    }
}

TEST_F(DesignerModifiedState, EveryRoadThatReplacesAModifiedProjectAsksFirst)
{
    // One way to replace the project. Some roads ask a question of their own before the save
    // question; its answer is kept apart, so that "Cancel" or "Discard" can be put after it.
    struct Road
    {
        const char *what;
        //! The answers before the save question's.
        QStringList leadingAnswers;
        std::function<void()> take;
        //! The window's title after the road was taken.
        std::string titleAfter;
        std::function<void()> checkAfter;
    };
    // What a newly started project holds. The assertion on the count leaves only this lambda, but
    // it does so before nameAt(0) is asked of an empty list.
    const auto onePreset = [this](int type) {
        EXPECT_EQ(manager().deviceTypeId(), type);
        ASSERT_EQ(manager().presetCount(), 1);
        EXPECT_EQ(manager().presetListModel()->nameAt(0), QStringLiteral("<Unnamed Preset>"));
        EXPECT_EQ(manager().measurementModel()->rowCount(), 1) << "only the flat response";
    };
    // In the recent menu from here on.
    openThroughMenu(mOther);
    const std::string other = title(QStringLiteral("Other"), false);
    // The roads are taken many times, each time from a freshly opened copy or one left unchanged
    // by "Cancel", so their order does not matter.
    const QList<Road> roads = {
        {"File > New Project", {}, [this] { fileAction("New Project")->trigger(); }, title({}, false),
         [&] { onePreset(141); }},
        {"File > Open Project...", {},
         [this] {
             prompt.openNames = QStringList{mOther};
             fileAction("Open Project...")->trigger();
         },
         other, [] {}},
        {"a recent project", {}, [this] { recentEntry(mOther)->trigger(); }, other, [] {}},
        {"a project file dropped on the window", {}, [this] { dropFile(mOther); }, other, [] {}},
        {"a project file handed over by the application", {}, [this] { w().openProject(mOther); }, other, [] {}},
        {"a rescue point", {}, [this] { chooseRescuePoint(); }, title({}, false), [] {}},
        {"\"Start a new Project\" for another device type", {"Start a new Project"}, [this] { pickDeviceType(176); },
         title({}, false),
         [&] {
             onePreset(176);
             EXPECT_EQ(overview().deviceTypeSelector()->currentDeviceTypeId(), 176);
         }},
        {"\"Start a New Project\" for another bridging mode", {"Start a New Project"},
         [this] { pickCustomRouting(); }, title({}, false),
         [&] {
             onePreset(141);
             EXPECT_EQ(db().projectSettings()->deviceConfiguration().value("bridging_mode").toInt(), 4);
         }},
    };

    // As in the field: two measurements imported, then the project is replaced.
    const QList<QPair<const char *, std::function<void()>>> changes = {
        {"two measurements imported for outputs",
         [this] {
             importMeasurement(0);
             importMeasurement(1);
         }},
        {"two extra curves imported for the plots",
         [this] {
             importExtraCurve();
             importExtraCurve();
         }},
    };
    int n = 0;
    for (const auto &change : changes) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(change.first) + ", then " + road.what);
            const QString name = QStringLiteral("road%1").arg(++n);
            // A new name for each pair of change and road, so the title shows whether this very
            // project is still open.
            openCopy(name);
            const QStringList unchanged = content();
            change.second();
            quiesce();
            resetPrompt();
            const QStringList modified = content();
            // One line per imported measurement, so two more lines prove that both imports arrived
            // before the road is taken.
            ASSERT_EQ(modified.size(), unchanged.size() + 2);
            EXPECT_EQ(windowTitle(), title(name, true));

            // First round: the user backs out. A road without its own question shows one box, one
            // such as another device type shows two, and the save question is the last of them.
            prompt.answers = road.leadingAnswers + QStringList{"Cancel"};
            road.take();
            quiesce();
            EXPECT_EQ(prompt.boxes.size(), road.leadingAnswers.size() + 1) << boxes();
            // value() gives an empty string when the box is missing, so the comparison fails and
            // does not index past the end.
            EXPECT_EQ(prompt.titles().value(road.leadingAnswers.size()).toStdString(), saveQuestion) << boxes();
            EXPECT_EQ(windowTitle(), title(name, true));
            EXPECT_TRUE(pm().isDirty());
            EXPECT_EQ(content(), modified);
            // The road through the selector has already picked 176 when the question comes, so
            // cancelling must also put the selector back.
            EXPECT_EQ(overview().deviceTypeSelector()->currentDeviceTypeId(), 141);
            resetPrompt();

            // Second round, on the same project: it is still modified after "Cancel", so the
            // question has to come again, and this time the project is given up.
            prompt.answers = road.leadingAnswers + QStringList{"Discard"};
            road.take();
            quiesce();
            EXPECT_EQ(prompt.titles().value(road.leadingAnswers.size()).toStdString(), saveQuestion) << boxes();
            EXPECT_EQ(windowTitle(), road.titleAfter);
            EXPECT_FALSE(pm().isDirty());
            EXPECT_NE(content(), modified);
            road.checkAfter();
            resetPrompt();
        }
    }

    // Unmodified, the same roads ask nothing, and what they leave is unmodified too.
    for (const Road &road : roads) {
        SCOPED_TRACE(std::string("unmodified, then ") + road.what);
        openCopy(QStringLiteral("road%1").arg(++n));
        prompt.answers = road.leadingAnswers;
        road.take();
        quiesce();
        // Only the road's own question may appear: none for "New Project", one for another device
        // type.
        EXPECT_EQ(prompt.boxes.size(), road.leadingAnswers.size()) << boxes();
        EXPECT_EQ(windowTitle(), road.titleAfter);
        EXPECT_FALSE(pm().isDirty());
        road.checkAfter();
        resetPrompt();
    }
}

TEST_F(DesignerModifiedState, WhatKeepsTheProjectAsksNothingAndKeepsItsMark)
{
    // A shorter form than in the test above: these roads replace nothing, so they need neither a
    // title of their own nor a check afterwards.
    struct Road
    {
        const char *what;
        std::function<void()> take;
    };
    const QList<Road> roads = {
        {"import presets from another project", [this] { importPresetsFrom(mOther); }},
        {"convert the presets to a related device type",
         [this] {
             prompt.answers = QStringList{"Convert to new device type"};
             pickDeviceType(147);
         }},
        {"quit and start again over the same working project",
         [this] {
             // The old window is destroyed before the new one is built, so the two never share the
             // working project. The name and the mark must then come from what was kept, not from
             // the old window.
             mDevWindow.reset();
             buildWindow().show();
         }},
    };
    int n = 0;
    for (bool named : {true, false}) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(named ? "named: " : "unnamed: ") + road.what);
            const QString name = startOnTemplate(named, QStringLiteral("kept%1").arg(++n));
            // Marks the project and adds a measurement whose survival can be counted after the
            // road.
            importMeasurement(1);
            quiesce();
            resetPrompt();
            ASSERT_TRUE(pm().isDirty());
            // Compared after the road: neither converting, importing presets nor restarting may
            // add or drop a measurement here.
            const int measurements = manager().measurementModel()->rowCount();

            road.take();
            quiesce();
            EXPECT_FALSE(prompt.titles().contains(QLatin1String(saveQuestion))) << boxes();
            // The name has to survive as well as the mark, for the unnamed project too, whose
            // title stays "* - Divode Ridareri".
            EXPECT_EQ(windowTitle(), title(name, true));
            EXPECT_TRUE(pm().isDirty());
            EXPECT_EQ(manager().measurementModel()->rowCount(), measurements);
            resetPrompt();
        }
    }
}

} // namespace DesignerTest
