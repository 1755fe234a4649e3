// The commands of the device editor: clone and remove, the channel dialogs
// and sample rate of second-generation amplifiers, the base preset and input
// of amplifiers, the setup and DSP rows of systems, automatic EQ, beam
// steering and the preset and speaker exports.

#include "zuv/dadui/deviceeditor/deviceeditor.h"

#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/devicetable/abstractconwindowfactory.h"

#include "tebil/beamsteering/gllexport.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/devconfig/inputselection.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/presets/presetprovidera2o.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolBox>

namespace Zuv::Dad {

namespace {

// Qt's logging rules can switch the messages of the editor on and off under this name.
Q_LOGGING_CATEGORY(lcDeviceEditor, "zuv.dad.deviceeditor")

// 513 points from 0 Hz to 24 kHz at 48 kHz.
constexpr int xglcFrequencyPoints = 513;

} // namespace

// Pairs the current object with the device the mapper assigns to it. The second part is null
// without a mapper or a mapping. An empty mObject would be passed on as null too, so the callers
// check it first.
std::unique_ptr<Tebil::PresetProviderA2o> DeviceEditor::makePresetProvider()
{
    QObject *mapped = (mMapper && mObject) ? mMapper->mappedDeviceFor(mObject) : nullptr;
    return std::make_unique<Tebil::PresetProviderA2o>(mObject, mapped);
}

void DeviceEditor::cloneCurrentDevice()
{
    if (mObject)
        mDevices->cloneDevice(mObject);
}

void DeviceEditor::removeCurrentObject()
{
    Tebil::DeviceObject *object = mObject;
    if (!object)
        return;
    // Guarded because the subsystem could disappear during remove() or while the question is open.
    // It is read now, as the system can't be relied on to answer after its removal.
    QPointer<Tebil::AutoEqObject> subsystem;
    bool subsystemBecomesEmpty = false;
    if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(object)) {
        subsystem = system->autoEqObject();
        // The system still counts as a member here, so a size of 1 means it is the last one. With
        // 2 members one remains after the removal and no question is asked.
        subsystemBecomesEmpty = subsystem && subsystem->loudspeakerSystems().size() == 1;
    }
    // Nothing below uses object or system again, since this call may end their life.
    object->remove();
    if (!subsystemBecomesEmpty || !subsystem)
        return;

    QMessageBox box(QMessageBox::Question, tr("Also Remove Subsystem?"),
                    tr("Also remove the subsystem \"%1\", which is empty now?").arg(subsystem->name().toHtmlEscaped()),
                    QMessageBox::NoButton, this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The text is shown as rich text, which is why the name was escaped above: a subsystem called
    // "A<B" would otherwise be read as markup.
    box.setTextFormat(Qt::RichText);
    QPushButton *removeButton = box.addButton(tr("Remove"), QMessageBox::YesRole);
    removeButton->setProperty("ziz4_style", QStringLiteral("destructive"));
    box.addButton(tr("Keep Empty Subsystem"), QMessageBox::NoRole);
    // Only a click on Remove deletes the subsystem; any other way of ending the box keeps it. The
    // pointer is tested once more because the modal box runs an event loop in which the subsystem
    // can go.
    if (Tebik::Prompt::instance().exec(box) == removeButton && subsystem)
        subsystem->remove();
}

void DeviceEditor::addChannel()
{
    // The provider is made for this one wizard and handed over; the editor keeps no reference to
    // it.
    if (mObject && mWindowFactory)
        mWindowFactory->openAddChannelWizard(makePresetProvider(), std::nullopt, this);
}

void DeviceEditor::configureInputs()
{
    if (!mObject || !mWindowFactory)
        return;
    QWidget *dialog = mWindowFactory->openInputSettings(makePresetProvider(), this);
    // The dialog works on this object, so it has to close when the object goes. Qt drops the
    // connection by itself if the dialog is destroyed first.
    if (dialog)
        connect(mObject, &QObject::destroyed, dialog, &QWidget::close);
}

void DeviceEditor::configureOutputs()
{
    if (!mObject || !mWindowFactory)
        return;
    // The crossover presets the outputs may take are those of the installed definitions.
    const std::shared_ptr<Tebil::DsdDddFacade> facade =
        mConfiguration ? mConfiguration->dsdDddFacade() : std::shared_ptr<Tebil::DsdDddFacade>();
    // The dialog takes the facade by dereference, so without one it isn't opened at all. The local
    // shared pointer keeps the facade alive during the call.
    if (facade)
        mWindowFactory->openOutputSettings(makePresetProvider(), *facade, this);
}

void DeviceEditor::updateAddChannelEnabled()
{
    Tebik::DPreset *preset = mObject ? mObject->dspPreset() : nullptr;
    if (preset) {
        // Said as the line controller says it, rather than a button greyed without a word.
        const QString full = Tebil::Amp2::noFreeOutputReason(*preset);
        // One string decides both properties: an empty reason enables the button and clears the
        // tooltip, any other text disables it and becomes the explanation. Without a preset the
        // button stays as it was.
        mAddChannelButton->setEnabled(full.isEmpty());
        mAddChannelButton->setToolTip(full);
    }
}

void DeviceEditor::fillSampleRateSelector()
{
    mSrSelector->addItem(QCoreApplication::translate("Tebik::Samplerate_", "48 kHz"), 48000.0);
    mSrSelector->addItem(QCoreApplication::translate("Tebik::Samplerate_", "96 kHz"), 96000.0);
    // Connected only after the items are in. The first addItem moves the current index from -1 to
    // 0, and with the connection in place that would call applySampleRate before the user has
    // chosen anything.
    connect(mSrSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DeviceEditor::applySampleRate);
    Tebik::setUseData(mSrSelector);
}

void DeviceEditor::updateSampleRateEnabled()
{
    Tebik::DPreset *preset = mObject ? mObject->dspPreset() : nullptr;
    if (!preset)
        return;
    // The rate can be changed only while the preset has no "input" node under "device". With the
    // first input the count is 1 and the selector is locked, though it still shows the rate.
    mSrSelector->setEnabled(preset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input")) == 0);
    updateSampleRateValue();
}

void DeviceEditor::updateSampleRateValue()
{
    Tebik::DPreset *preset = mObject ? mObject->dspPreset() : nullptr;
    if (!preset)
        return;
    // The selector's change signal is delivered directly, within setEditorValue, so raising the
    // flag around this one call is enough to keep applySampleRate from pushing the value just
    // read.
    mSampleRateGuard = true;
    Tebik::setEditorValue(mSrSelector, Tebik::sampleRateOf(preset));
    mSampleRateGuard = false;
}

void DeviceEditor::applySampleRate()
{
    if (mSampleRateGuard || !mObject)
        return;
    std::unique_ptr<Tebil::PresetProviderA2o> provider = makePresetProvider();
    Tebik::DPreset *preset = provider->preset();
    if (!preset)
        return;
    // The change goes into the preset of the provider, not through mObject, and pushPreset has to
    // come after it so that the new rate is part of what is pushed.
    preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("samplerate")}, mSrSelector->currentData());
    provider->pushPreset();
}

void DeviceEditor::updateBasePresetSelector()
{
    auto *amplifier = qobject_cast<Tebil::AmplifierObject *>(mObject.data());
    if (!amplifier)
        return;
    // Replacing the model and setting the index both change the current row. Without the blocker
    // that would look like a new base preset chosen by the user.
    const QSignalBlocker blocker(mBasePresetSelector);
    // The list belongs to the DSP definition: it is replaced, never emptied.
    mBasePresetSelector->setModel(new QStandardItemModel(mBasePresetSelector));
    Tebil::DbManager *definition = amplifier->dspDescription();
    // The empty placeholder model stays in place in this case, so the selector doesn't go on
    // offering the presets of the amplifier shown before.
    if (!definition) {
        qCWarning(lcDeviceEditor) << "Cannot access DDD for" << amplifier->name();
        return;
    }
    // The placeholder is a child of the selector, so Qt deletes it when this model takes its
    // place. The model of the definition has another owner and isn't deleted when it is replaced
    // in turn.
    mBasePresetSelector->setModel(definition->presetModel());
    mBasePresetSelector->setModelColumn(1);
    if (Tebik::DPreset *preset = amplifier->dspPreset()) {
        const Tebik::PresetInfoList::Index reference = Tebil::Pup::basePresetRef(*preset);
        qCDebug(lcDeviceEditor) << "bpi is at" << reference;
        // The position serves as the row, which works only once the model is set: an empty model
        // has no row to select.
        mBasePresetSelector->setCurrentIndex(reference.position);
    }
}

void DeviceEditor::applyBasePreset(int row)
{
    auto *amplifier = qobject_cast<Tebil::AmplifierObject *>(mObject.data());
    // -1 is what a combo box reports for no selection. The upper limit keeps the cast to quint8
    // below exact: row 3 becomes position 3, while row 300 would wrap round to 44.
    if (!amplifier || row < 0 || row > 254)
        return;
    amplifier->changeActiveBasePreset(Tebik::PresetInfoList::Index(quint8(row), false, 0));
}

void DeviceEditor::updateInputSelector()
{
    auto *amplifier = qobject_cast<Tebil::AmplifierObject *>(mObject.data());
    // Returns before any widget is touched, so the input row keeps its last state for such an
    // object.
    if (!amplifier || amplifier->dspId() < 0)
        return;
    Tebik::DPreset *preset = amplifier->dspPreset();
    const bool shown = preset && Tebil::Pup::usesListedInputType(*preset);
    mDspInputLabel->setVisible(shown);
    mDspInputSelector->setVisible(shown);
    if (!shown)
        return;
    const QSignalBlocker blocker(mDspInputSelector);
    // Only a mapped device can say which inputs exist. Without one the model keeps the list it
    // has.
    if (Tebil::AbstractMappedDevice *mapped = mMapper ? mMapper->mappedDeviceFor(amplifier) : nullptr) {
        QByteArray codes;
        for (quint8 code : mapped->dspCapabilities())
            codes.append(char(code));
        mInputModel->setInputs(codes);
    }
    // Has to follow setInputs, because the row is looked up in the new list. If the input of the
    // amplifier isn't listed, findData gives -1 and the selector shows no selection.
    mDspInputSelector->setCurrentIndex(mDspInputSelector->findData(int(amplifier->userInput())));
}

void DeviceEditor::updateSetupEnabled()
{
    // An object with a unique id has its setup locked. Without an id, or without any object, the
    // box is enabled.
    mSetupBox->setEnabled(!(mObject && mObject->uniqueId().has_value()));
}

void DeviceEditor::updateDspsView()
{
    Tebil::DeviceObject *object = mObject;
    Tebil::SpeakerLibrary *library = mManager->speakerLibrary();
    if (!object || !library)
        return;
    const Tebik::DeviceSpecMini ids = Tebil::DeviceIdentity::deviceTypeIdOf(object->deviceIdentity(), *library);
    mDspsView->setText(ids.toStringList().join(QStringLiteral(", ")));
    // setText leaves the cursor at the end, which would scroll a long list to its tail. Moving it
    // to 0 shows the first entries.
    mDspsView->setCursorPosition(0);
}

void DeviceEditor::requestAutoEq()
{
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(mObject.data());
    // Being called for anything but a loudspeaker system is an error of the caller, so it goes to
    // the log and the user sees no message.
    if (!system) {
        qCCritical(lcDeviceEditor) << "Can't open auto EQ for non-speaker object";
        return;
    }
    if (Tebil::AutoEqObject *autoEq = system->autoEqObject())
        Q_EMIT autoEqDialogRequested(autoEq);
    else
        qCCritical(lcDeviceEditor) << "Auto EQ for" << system->name() << "not found";
}

void DeviceEditor::steerBeams()
{
    DeviceEditorPane *dialog = pane(DeviceEditorPane::BeamsteeringDialog);
    // The same dialog is used again for each system, so it gets the current object before it is
    // shown. The cast gives null if that object isn't a beam system.
    dialog->setObject(qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(mObject.data()));
    // show() would leave a minimized window minimized; showNormal() restores it. raise() then
    // brings a dialog that was already open to the front.
    if (dialog->isMinimized())
        dialog->showNormal();
    else
        dialog->show();
    dialog->raise();
}

void DeviceEditor::showGroupSimulationPage()
{
    // Has an effect only if this pane is one of the pages of the tool box.
    mToolBox->setCurrentWidget(pane(DeviceEditorPane::GroupSimulationEditor));
}

void DeviceEditor::exportPresetAsBinary()
{
    Tebik::DPreset *preset = mObject ? mObject->dspPreset() : nullptr;
    if (!preset)
        return;
    const QString path = getSaveFileNameWithSuffix(this, QStringLiteral("Export Preset as Binary"),
                                                          QStringLiteral("dad-export.bin"),
                                                          QStringLiteral("bin-Presets (*.bin)"));
    // An empty path means that the user cancelled, so the method ends without a message.
    if (path.isEmpty())
        return;
    try {
        const std::unique_ptr<Tebik::BinaryConverter> converter = Tebik::makeBinaryConverter(mManager->configRepo());
        // A missing converter skips the export and ends in the same message as a failed write. A
        // Tebik::Exception is handled apart because it brings a text of its own.
        if (converter && Tebik::BinaryConverter::exportToFile(*converter, *preset, path))
            return;
        Tebik::Prompt::instance().critical(this, tr("Export Failed"),
                                           tr("The preset could not be written to \"%1\".").arg(path));
    } catch (const Tebik::Exception &error) {
        Tebik::Prompt::instance().critical(this, tr("Export Failed"),
                                           tr("The preset could not be exported: %1").arg(error.message()));
    }
}

void DeviceEditor::exportPresetAsXml()
{
    Tebik::DPreset *preset = mObject ? mObject->dspPreset() : nullptr;
    if (!preset)
        return;
    const QString path = getSaveFileNameWithSuffix(this, QStringLiteral("Export Preset as XML"),
                                                          QStringLiteral("dad-export.xml"),
                                                          QStringLiteral("xml-files (*.xml)"));
    if (path.isEmpty())
        return;
    try {
        // A failed save is reported by an exception, so there is no return value to test.
        preset->save(path);
    } catch (const Tebik::PresetSaveFailed &) {
        Tebik::Prompt::instance().critical(this, tr("Export Failed"),
                                           tr("The preset could not be written to \"%1\".").arg(path));
    }
}

void DeviceEditor::exportSpeakerToXglc()
{
    auto *system = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(mObject.data());
    if (!system)
        return;
    QSettings settings;
    const QString documents = Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);
    // Starts in the folder of the last export and falls back to the documents folder while none is
    // stored. A system named "Left" is suggested there as "Left.xglc".
    const QString folder = settings.value(QStringLiteral("systemXglcPath"), documents).toString();
    const QString suggested = QDir(folder).filePath(system->name() + QStringLiteral(".xglc"));
    const QString path = getSaveFileNameWithSuffix(this, tr("Export Speaker to XGLC..."), suggested,
                                                          tr("Speakerlab xglc files") + QStringLiteral(" (*.xglc)"));
    if (path.isEmpty())
        return;
    // Stored as soon as a path is chosen, so the folder is remembered even if the export fails
    // later. For "/a/b/Left.xglc" the value is "/a/b".
    settings.setValue(QStringLiteral("systemXglcPath"), QFileInfo(path).absoluteDir().absolutePath());

    const QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> future =
        Tebil::Dad::beamsteeringArrayFor(system, mManager, 1);
    // Qt keeps override cursors on a stack, so this call needs exactly one restore. The handler
    // below does it when it gives up, and writeXglcExport does it otherwise.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The array is built on the thread pool; the watcher brings its end back
    // here, also when it failed or was cancelled, so the cursor always returns.
    auto *watcher = new QFutureWatcher<std::shared_ptr<Tebil::BeamsteeringArray>>(qApp);
    // Both the system and the editor can be deleted while the array is being built. The handler is
    // bound to qApp, so it runs even then and can still restore the cursor.
    const QPointer<Tebil::BeamLoudspeakerSystemObject> guarded(system);
    const QPointer<DeviceEditor> editor(this);
    connect(watcher, &QFutureWatcherBase::finished, qApp, [watcher, guarded, editor, path]() {
        watcher->deleteLater();
        std::shared_ptr<Tebil::BeamsteeringArray> array;
        QFuture<std::shared_ptr<Tebil::BeamsteeringArray>> done = watcher->future();
        try {
            // A task that threw rethrows here rather than in result().
            done.waitForFinished();
            // A cancelled or empty future has no result to fetch; array then stays null and the
            // handler takes the branch for giving up.
            if (!done.isCanceled() && done.resultCount() > 0)
                array = done.result();
        } catch (...) {
            array.reset();
        }
        // Only a missing array is logged. If just the editor is gone, the export ends silently.
        if (!array || !editor) {
            QApplication::restoreOverrideCursor();
            if (!array)
                qCWarning(lcDeviceEditor) << "Beam-steering array for the export to" << path << "not available";
            return;
        }
        editor->writeXglcExport(guarded, path, array);
    });
    // Set after the connection, so that the finished signal can't be missed even if the array is
    // ready by now.
    watcher->setFuture(future);
}

void DeviceEditor::writeXglcExport(const QPointer<Tebil::BeamLoudspeakerSystemObject> &system, const QString &path,
                                   const std::shared_ptr<Tebil::BeamsteeringArray> &array)
{
    // Comes first so that the early return and the error box below both have the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!system) {
        qCWarning(lcDeviceEditor) << "Cancelling export to" << path << "as BLSO unexpectedly deleted";
        return;
    }
    qCDebug(lcDeviceEditor) << "Exporting to" << path;
    // With a configuration its library is the one that counts, even if it is null; the manager is
    // asked only when there is no configuration.
    Tebil::SpeakerLibrary *library = mConfiguration ? mConfiguration->speakerLibrary() : mManager->speakerLibrary();
    Tebil::GllExportFile file(path);
    if (library)
        Tebil::writeGllConfiguration(file, *array, *system, *library, xglcFrequencyPoints);
    // finish() runs after the writing and its result decides whether the export succeeded. Without
    // a library it isn't called, and the message names the missing library instead of a file
    // error.
    if (!library || !file.finish()) {
        Tebik::Prompt::instance().critical(this, tr("Export Failed"),
                                           tr("The speaker could not be written to \"%1\": %2")
                                               .arg(path, library ? file.errorString() : tr("no speaker library")));
    }
}

} // namespace Zuv::Dad
