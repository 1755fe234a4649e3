/*
 * Lists the installed speaker definitions and installs new archives, with the check running behind
 * a future. Its continuation on the main thread either handles the result or reports a failure.
 * One shared DsdVerification carries the window pointers, the path, the overlay and the future
 * through that chain, since the starting call has returned by then. Windows may close in between,
 * so they are held by QPointer. The result is tested for conflicts and a reserved id before its
 * state leads to an import, a question or a refusal.
 */
#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/definitions/definitiontablefit.h"
#include "tebik/preset/util/filenames.h"

#include "ui_dsdmanagerwindow.h"

#include "zuv/tools/definitions/definitionmessagebox.h"
#include "zuv/tools/definitions/descriptionfilemanagerdelegate.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/libraries/dsdfilesmodel.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/windowgeometry.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMetaEnum>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

namespace Zuv {
namespace Dad {

namespace {

const QString definitionSuffix = QStringLiteral("tvsd");

QString kind()
{
    return definitionSuffix.toUpper();
}

// Names its translation context explicitly, since a free function has no tr() of its own.
QString typeName()
{
    return QCoreApplication::translate("Config::Dad", "tarvos speaker definition");
}

//! The overlay dies with the last handler that holds it, or earlier with its window.
class Overlay
{
public:
    explicit Overlay(QWidget *parent)
        : mAnimation(new Tebik::ExtendedBusyAnimation(QStringLiteral(":/styled-busy.gif"), parent))
    {
    }
    // The parent window owns the animation too. If the window went first, the QPointer is null,
    // and deleting null does nothing.
    ~Overlay() { delete mAnimation.data(); }
    Overlay(const Overlay &) = delete;
    Overlay &operator=(const Overlay &) = delete;

    void show(const QString &caption)
    {
        if (mAnimation) {
            mAnimation->setText(caption);
            mAnimation->setBusy(true);
        }
    }
    void setText(const QString &caption)
    {
        if (mAnimation)
            mAnimation->setText(caption);
    }
    void hide()
    {
        if (mAnimation)
            mAnimation->setBusy(false);
    }

private:
    QPointer<Tebik::ExtendedBusyAnimation> mAnimation;
};

} // namespace

//! What the two handlers of one verification share.
struct DsdVerification
{
    QPointer<DsdManagerWindow> manager;
    QPointer<QWidget> parent;
    QString file;
    // Set before the handlers run, which use it without testing it, and reset once they have
    // returned.
    std::unique_ptr<Overlay> overlay;
    QFuture<Tebil::ScenarioDbManager::DsdVerifyResult> future;
    bool failureReported = false;
};

// The scenario database manager may be null: the table model then gets no usage information, and
// verifyAndInstall() reports a failure instead of checking.
DsdManagerWindow::DsdManagerWindow(Tebil::SpeakerLibraryModel *library, Tebil::ScenarioDbManager *scenarioDb,
                                   QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::DsdManagerWindow>())
    , mScenarioDb(scenarioDb)
    , mLibrary(library)
    , mModel(new Tebil::DsdFilesModel(library, scenarioDb ? scenarioDb->definitionUsage() : nullptr, this))
{
    mUi->setupUi(this);
    // The package the File menu's install shows: the plus is what creates something new.
    mUi->installButton->setIcon(Tebik::themedIcon(QStringLiteral("package"), 0, QString()));
    mUi->dsdTable->setModel(mModel);
    auto *delegate = new Sui::DescriptionFileManagerDelegate(mUi->dsdTable);
    mUi->dsdTable->setItemDelegate(delegate);
    connect(delegate, &Sui::DescriptionFileManagerDelegate::uninstallRequested, this, &DsdManagerWindow::uninstall);

    // Column 3 takes the spare width. The model has to be set already, because the header must
    // have that section.
    fitDefinitionTable(this, mUi->dsdTable, 3);
    // Column 4 gets its visibility before the first show, when the window width is measured, so it
    // adds nothing to that width while hidden.
    QHeaderView *header = mUi->dsdTable->horizontalHeader();
    // Only a package with factory speaker libraries has definitions of two origins.
    header->setSectionHidden(4, !QDir(QStringLiteral(":/vendor")).exists(QStringLiteral("speaker_library")));

    connect(mUi->installButton, &QPushButton::clicked, this, [this] { installDsd(this, this); });
    // Opened again and again from the File menus while the application lives: it comes back where it was left.
    Tebik::reopenWhereLeft(this);
}

DsdManagerWindow::~DsdManagerWindow() = default;

void DsdManagerWindow::uninstall(const QString &id)
{
    const QString name = mLibrary->library()->dsdInfoFor(id).displayName();
    if (confirmUninstall(this, tr("Uninstall Speaker Definition"),
                         tr("Click \"Uninstall\" in order to irrevocably remove the speaker definition %1 from your "
                            "system.")
                             .arg(name),
                         tr("Uninstall %1").arg(name)))
        mLibrary->uninstall(DsdId::Dsd(id));
}

// The manager supplies the library and the check, while the parent carries the chooser, the
// overlay and the boxes; the two may be different windows.
void DsdManagerWindow::installDsd(DsdManagerWindow *manager, QWidget *parent)
{
    QSettings settings;
    const QString start =
        settings.value(QLatin1String(lastFileKey), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
            .toString();
    const QString file = Tebik::Prompt::instance().getOpenFileName(
        parent, tr("Install Speaker Definition..."), start, QStringLiteral("%1 (*.%2)").arg(typeName(), definitionSuffix));
    if (file.isEmpty())
        return;
    verifyAndInstall(manager, file, parent);
    // Stored whatever the outcome, because verifyAndInstall() normally returns before there is
    // one.
    settings.setValue(QLatin1String(lastFileKey), file);
}

void DsdManagerWindow::verifyAndInstall(DsdManagerWindow *manager, const QString &file, QWidget *parent)
{
    auto verification = std::make_shared<DsdVerification>();
    verification->manager = manager;
    verification->parent = parent;
    verification->file = file;
    verification->overlay = std::make_unique<Overlay>(parent);
    verification->overlay->show(tr("Validating %1...").arg(kind()));
    // Without a manager or its database there is nothing to verify with. The failure is reported
    // at once, and the overlay dies as the last shared pointer leaves this scope.
    if (!manager || !manager->mScenarioDb) {
        reportVerifyFailure(verification);
        return;
    }
    verification->future = manager->mScenarioDb->verifyDsd(file);

    // The continuation opens boxes and changes widgets, which Qt allows on the main thread only,
    // hence the context.
    Tebik::AsyncFuture::whenFinished(verification->future, Tebik::AsyncFuture::mainThreadContext(),
                                     [verification](const QFuture<Tebil::ScenarioDbManager::DsdVerifyResult> &done) {
                                         // A check that threw ends cancelled and holds no result to read.
                                         if (Tebik::AsyncFuture::hasResult(done))
                                             handleVerifyResult(verification);
                                         else
                                             reportVerifyFailure(verification);
                                         // Reset explicitly, so the overlay goes as soon as the
                                         // handler is done, even if something keeps the shared
                                         // state alive longer.
                                         verification->overlay.reset();
                                     });
}

void DsdManagerWindow::reportVerifyFailure(const std::shared_ptr<DsdVerification> &verification)
{
    if (verification->failureReported)
        return;
    verification->failureReported = true;
    qWarning() << "Verify file failed:" << verification->file;
    // Hidden before the box opens, so nothing looks busy while the user is expected to answer.
    verification->overlay->hide();
    showDefinitionError(verification->parent, tr("Error Installing Speaker Definition"),
                        tr("Failed to verify the %1 file.").arg(verification->file));
}

// Needs a future that holds a result; verifyAndInstall() has tested that before
// handleVerifyResult() leads here.
bool DsdManagerWindow::import(const DsdVerification &verification)
{
    verification.overlay->setText(tr("Importing %1...").arg(kind()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Handles pending events so that the new caption and cursor can appear before the installation
    // occupies this thread. User input is excluded, so a click cannot start another action in
    // between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const Tebil::ScenarioDbManager::DsdVerifyResult result = verification.future.result();
    // The manager may have been destroyed since the check began. That counts as a failed
    // installation, and the && keeps its library from being touched.
    const bool installed =
        verification.manager && verification.manager->mLibrary->install(verification.file, DsdId::Dsd(result.dsdId));
    // Comes before the branch, so both outcomes drop the wait cursor and it does not stay over the
    // error box.
    QApplication::restoreOverrideCursor();
    if (!installed) {
        verification.overlay->hide();
        showDefinitionError(verification.parent, tr("Failed Installing %1").arg(kind()),
                            tr("An error occurred while trying to install %1.").arg(verification.file));
        return false;
    }
    Tebik::showStatusMessage(verification.parent, tr("Speaker definition \"%1\" installed.")
                                                      .arg(QFileInfo(verification.file).fileName()));
    return true;
}

// Decides what becomes of a checked archive. The first test that matches ends the handling, so an
// archive with several problems still raises one message.
void DsdManagerWindow::handleVerifyResult(const std::shared_ptr<DsdVerification> &verification)
{
    const Tebil::ScenarioDbManager::DsdVerifyResult result = verification->future.result();
    QWidget *parent = verification->parent;
    Overlay &overlay = *verification->overlay;
    const QString &file = verification->file;

    if (!result.findings.isEmpty()) {
        QStringList lines;
        // The ids are escaped because the list becomes part of a rich text message, where an angle
        // bracket in an id would be read as a tag.
        for (const Tebil::SpeakerLibraryModel::Conflict &conflict : result.findings)
            lines << tr("Preset: %1 already found in %2")
                         .arg(conflict.presetId.toHtmlEscaped(), conflict.installedDsdId.toHtmlEscaped());
        overlay.hide();
        showDefinitionError(parent, tr("Speaker Definition Conflict"),
                            tr("<p>The %1 you are trying to import contains definitions that are conflicting with "
                               "others that are currently installed:</p>%2")
                                .arg(typeName().toHtmlEscaped(), Tebik::htmlList(lines)),
                            Qt::RichText);
        return;
    }
    // Tested ahead of the state, so an archive that would otherwise go straight in is still
    // refused while its objects are in use.
    if (result.scenarioConflict != 0) {
        overlay.hide();
        showDefinitionError(parent,
                            tr("Speaker Definition Breaks Current %1 Project")
                                .arg(QCoreApplication::translate("Config::Dad", "DAD")),
                            tr("The %1 you are trying to import removes or redefines objects that are currently in "
                               "use. In order to import the %1, please remove these objects manually or start with "
                               "an empty project first.")
                                .arg(typeName()));
        return;
    }
    // Also ahead of the state, so no answer to a replace question can put an archive over the
    // default preset library.
    if (result.dsdId == Tebik::genericPresetLibName) {
        overlay.hide();
        showDefinitionError(parent, tr("Failed Installing %1").arg(kind()),
                            tr("The default preset lib cannot be overridden by a custom %1.").arg(kind()));
        return;
    }

    // Hides the overlay for the question and shows it again after OK, since import() changes the
    // caption but does not set the overlay busy. Any other answer ends the installation silently.
    const auto confirmReplace = [&](const QString &text) {
        overlay.hide();
        if (showDefinitionMessage(parent, QMessageBox::Question, tr("Replace Installed Speaker Definition?"), text,
                                  Qt::PlainText, QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
            return;
        overlay.show(tr("Importing %1...").arg(kind()));
        import(*verification);
    };

    // Okay and ReplacesOlderVersion import without a question, while replacing an equal or newer
    // version needs the user's consent.
    switch (result.verification) {
    case Tebil::Dad::Okay:
    case Tebil::Dad::ReplacesOlderVersion:
        import(*verification);
        break;
    case Tebil::Dad::Incompatible:
        overlay.hide();
        showDefinitionError(parent, tr("Error Installing Speaker Definition"),
                            tr("The %1 you are trying to import is not compatible with this application version.")
                                .arg(typeName()));
        break;
    case Tebil::Dad::ReplacesEqualVersion:
        confirmReplace(tr("This speaker definition seems to be already installed. Do you want to overwrite it with "
                          "%1?")
                           .arg(file));
        break;
    case Tebil::Dad::ReplacesNewerVersion:
        confirmReplace(tr("A newer version of this speaker definition is already installed. Do you want to replace "
                          "it with %1?")
                           .arg(file));
        break;
    // The remaining states are refused, so one added to the enum later does not install by
    // accident.
    default: {
        // valueToKey() returns null for a value outside the enum; the log then shows the bare
        // number.
        const char *name = QMetaEnum::fromType<Tebil::Dad::DsdFileState>().valueToKey(result.verification);
        qDebug() << "Verify result:" << file << "->" << (name ? name : QByteArray::number(result.verification).constData());
        overlay.hide();
        showDefinitionError(parent, tr("Error Installing Speaker Definition"),
                            tr("The %1 file could not be verified successfully.").arg(kind()));
        break;
    }
    }
}

} // namespace Dad
} // namespace Zuv
