/*
 * Runs the dialog that lists the installed DSP definitions and lets the user add or remove them.
 * The table uses the library itself as its model, and the delegate's buttons send back an id that
 * leads to a confirmed removal. Installing goes from a file chooser to a check by the scenario
 * database manager, whose result decides between refusing, asking and installing. The sequence is
 * synchronous, so its bool result tells the caller whether to remember the path.
 */
#include "zuv/tools/definitions/dddmanagerwindow.h"
#include "zuv/tools/definitions/definitiontablefit.h"
#include "tebik/preset/util/filenames.h"

#include "ui_dddmanagerwindow.h"

#include "zuv/tools/definitions/definitionmessagebox.h"
#include "zuv/tools/definitions/descriptionfilemanagerdelegate.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/windowgeometry.h"

#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>

namespace Zuv {
namespace Dad {

namespace {

// Lower case, as the file filter uses it; kind() turns it into "DDD" for the messages.
const QString definitionSuffix = QStringLiteral("ddd");

QString kind()
{
    return definitionSuffix.toUpper();
}

} // namespace

DddManagerWindow::DddManagerWindow(Tebil::DspLibrary *library, Tebil::ScenarioDbManager *scenarioDb, QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::DddManagerWindow>())
    , mScenarioDb(scenarioDb)
    , mLibrary(library)
{
    mUi->setupUi(this);
    // The model is set before fitDefinitionTable() runs, because that call addresses one header
    // section by number and sections exist only once a model supplies columns.
    mUi->dddTable->setModel(mLibrary);
    // setItemDelegate() does not take ownership; the table passed here becomes the delegate's
    // parent and deletes it.
    auto *delegate = new Sui::DescriptionFileManagerDelegate(mUi->dddTable);
    mUi->dddTable->setItemDelegate(delegate);
    connect(delegate, &Sui::DescriptionFileManagerDelegate::uninstallRequested, this, &DddManagerWindow::uninstall);

    fitDefinitionTable(this, mUi->dddTable, Tebil::DspLibrary::PresetsColumn);

    // The package the File menu's install shows: the plus is what creates something new.
    mUi->installButton->setIcon(Tebik::themedIcon(QStringLiteral("package"), 0, QString()));
    connect(mUi->installButton, &QPushButton::clicked, this, [this] { installDdd(this); });
    // Opened again and again from the File menu while the application lives: it comes back where it was left.
    Tebik::reopenWhereLeft(this);
}

// Defined here, where the generated Ui class is complete; the header only forward declares it, and
// unique_ptr cannot delete an incomplete type.
DddManagerWindow::~DddManagerWindow() = default;

void DddManagerWindow::uninstall(const QString &id)
{
    const int row = mLibrary->rowOf(id);
    // Buttons only carry ids of rows; a stale one finds no definition to name.
    if (row < 0)
        return;
    // The name is read before the question, and the removal goes by id rather than by row, so rows
    // that move while the box is open do not matter.
    const QString name = mLibrary->modelNameAt(row);
    if (confirmUninstall(this, tr("Uninstall DSP Definition"),
                         tr("Click \"Uninstall\" in order to irrevocably remove the DSP definition for \"%1\" from "
                            "your system.")
                             .arg(name),
                         tr("Uninstall %1").arg(name)))
        mLibrary->uninstall(id);
}

void DddManagerWindow::installDdd(QWidget *parent)
{
    QSettings settings;
    // The stored value is the full path of the last installed file; until there is one, the
    // chooser gets the documents default.
    const QString start =
        settings.value(QLatin1String(lastFileKey), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
            .toString();
    const QString file = Tebik::Prompt::instance().getOpenFileName(
        parent, tr("Install DSP Definition ..."), start, tr("Device Definition Data (*.%1)").arg(definitionSuffix));
    // A cancelled chooser returns an empty string, and a refused or declined installation returns
    // false; in both cases the stored path stays as it was.
    if (!file.isEmpty() && verifyAndInstall(file, parent))
        settings.setValue(QLatin1String(lastFileKey), file);
}

bool DddManagerWindow::verifyAndInstall(const QString &file, QWidget *parent)
{
    if (file.isEmpty())
        return false;
    const Tebil::ScenarioDbManager::DspDefinitionCheck check = mScenarioDb->dspDefinitionState(file);
    const QString &id = check.definitionId;
    // A negative row means that no installed definition has this id, and the name then stays
    // empty. It is read now, while the library still holds the definition to be replaced.
    const int row = mLibrary->rowOf(id);
    const QString name = row >= 0 ? mLibrary->modelNameAt(row) : QString();
    // Returning true lets this stand at the end of an && chain: ask(...) && install() installs
    // only after OK and yields the caller's answer.
    const auto install = [&] {
        mLibrary->install(file, id);
        return true;
    };
    // Cancel and a box closed without a standard button both count as no.
    const auto ask = [&](QMessageBox::Icon icon, const QString &text, Qt::TextFormat format) {
        return showDefinitionMessage(parent, icon, tr("Replace Installed DSP Definition?"), text, format,
                                     QMessageBox::Ok | QMessageBox::Cancel)
               == QMessageBox::Ok;
    };

    // Must come before the next test, which covers the same flag: while the devices are in use the
    // user gets a refusal, not a choice.
    if (check.breaksCompatibility && check.usedInScenario) {
        showDefinitionError(parent, tr("%1 Breaks Compatibility with Current Scenario").arg(kind()),
                            tr("The %1 you are trying to install removes or redefines Base Presets for devices that "
                               "are currently in use. In order to import it, please first remove these devices "
                               "manually or start with an empty project.")
                                .arg(kind()));
        return false;
    }
    // Handled ahead of the state switch below, so an older revision that also breaks compatibility
    // raises one question with the stronger text, not two in a row.
    if (check.breaksCompatibility) {
        QString text;
        Qt::TextFormat format = Qt::PlainText;
        switch (check.state) {
        case Tebil::DspLibrary::ImportCheck::NewerRevision:
            // The two-argument arg() fills both places in one pass, so a name that itself contains
            // "%2" is shown as it is.
            text = tr("The version you are about to install breaks compatibility with the previously installed "
                      "version of the DSP Definition for \"%1\" (Id: %2). Scenarios built with the old version will "
                      "become invalid. Do you want to go on installing?")
                       .arg(name, id);
            break;
        case Tebil::DspLibrary::ImportCheck::OlderRevision:
            // The italic tag needs rich text, and therefore both values are escaped. The plain
            // text cases must not escape, or a name like A&B would show as A&amp;B.
            format = Qt::RichText;
            text = tr("The version you are about to install breaks compatibility with the previously installed (but "
                      "<i>newer</i>) version of the DSP Definition for \"%1\" (Id: %2). Scenarios built with the "
                      "previously installed version will become invalid. Do you want to go on installing?")
                       .arg(name.toHtmlEscaped(), id.toHtmlEscaped());
            break;
        default:
            text = tr("The version you are about to install breaks compatibility with the previously installed "
                      "(older) version of the DSP Definition for \"%1\" (Id: %2), despite both having the same "
                      "revision number. Scenarios built with the previously installed version will become invalid. "
                      "Do you want to go on installing?")
                       .arg(name, id);
            break;
        }
        return ask(QMessageBox::Warning, text, format) && install();
    }

    // Reached only when the check found no break in compatibility.
    switch (check.state) {
    case Tebil::DspLibrary::ImportCheck::Unreadable:
        showDefinitionError(parent, tr("%1 not readable").arg(kind()),
                            tr("Sorry, but I cannot read the selected %1.").arg(kind()));
        return false;
    case Tebil::DspLibrary::ImportCheck::BadSignature:
        showDefinitionError(parent, tr("%1 corrupt").arg(kind()),
                            tr("The signature of the %1 file could not be verified.").arg(kind()));
        return false;
    case Tebil::DspLibrary::ImportCheck::NoModelId:
        // A valid file, exported for a vendor without model ids: not damaged, so not called corrupt.
        showDefinitionError(parent, tr("%1 without model id").arg(kind()),
                            tr("The %1 file is not assigned to a model id, so it names no DSP model to install. "
                               "Export the project from the Designer for a vendor that has model ids of its own.")
                                .arg(kind()));
        return false;
    case Tebil::DspLibrary::ImportCheck::Incompatible:
        showDefinitionError(parent, tr("Error Installing %1").arg(kind()),
                            tr("The %1 you are trying to import is not compatible with this application version.")
                                .arg(kind()));
        return false;
    case Tebil::DspLibrary::ImportCheck::BuiltIn:
        showDefinitionError(parent, tr("%1 Fixed in Application").arg(kind()),
                            tr("The definition for this DSP model is hard-wired in this application and cannot be "
                               "replaced like this. Please update the software instead."));
        return false;
    case Tebil::DspLibrary::ImportCheck::NotStandalone:
        showDefinitionError(parent, tr("%1 no Standalone Device").arg(kind()),
                            tr("The %1 file does not represent a standalone amplifer and cannot be imported by this "
                               "application version.")
                                .arg(kind()));
        return false;
    case Tebil::DspLibrary::ImportCheck::OlderRevision:
        return ask(QMessageBox::Warning,
                   tr("A <i>newer</i> revision of the DSP Definition for \"%1\" (Id: %2) is already installed. Do you "
                      "want to replace it by the older version?")
                       .arg(name.toHtmlEscaped(), id.toHtmlEscaped()),
                   Qt::RichText)
               && install();
    case Tebil::DspLibrary::ImportCheck::SameRevision:
        return ask(QMessageBox::Question,
                   tr("The same DSP definition for \"%1\" (Id: %2) seems to be already installed. Do you want to "
                      "reinstall it?")
                       .arg(name, id),
                   Qt::PlainText)
               && install();
    // States without a case of their own install without a question, for example NewerRevision
    // when it breaks nothing. A state added to ImportCheck that has to be refused needs a case
    // above.
    default:
        return install();
    }
}

} // namespace Dad
} // namespace Zuv
