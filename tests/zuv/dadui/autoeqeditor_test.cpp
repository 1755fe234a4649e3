// The "Subsystem" tab offscreen over the beam project's working scenario with
// loudspeaker systems of the speaker-system fixture's library, listener
// objects and automatic EQs: the source page without and with audience, new
// subsystems and their virtual-matrix channels, the speaker list (also during
// a transition), removal, the target-response signal and response, the
// dialog, hover links with the spectrum view, and the warning list model.

#include "beamproject.h"

#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/autoeq/autoeqwarninglistmodel.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/spectrum.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/simulation/simulation.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <cmath>

using Zuv::Dad::AutoEqEditor;
using Zuv::Dad::AutoEqWarningListModel;

namespace {

// Each test fills the scenario first and then calls makeEditor(), so it decides what the editor
// finds when it is constructed. Whatever the test changes afterwards through the models or the
// objects has to reach the editor by itself, since no helper here refreshes it.
class AutoEqEditorTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // QSignalSpy keeps signal arguments as QVariants, so the pointer types have to be
        // registered before a spy is made. The tests read them back with value<T *>().
        qRegisterMetaType<Tebil::AutoEqObject *>();
        qRegisterMetaType<Tebil::DeviceObject *>();
        installSpeakers();
        simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
        spectrum = std::make_unique<Zuv::Dad::Spectrum>(manager.get(), simulation, false);
    }
    void TearDown() override
    {
        // The editor was constructed with the raw spectrum pointer, so it has to go first.
        editor.reset();
        spectrum.reset();
    }
    //! "Left" and "Right", each with the automatic EQ its addition makes.
    void addSystems()
    {
        // Index 0 of systems is "Left" and index 1 is "Right"; the tests rely on that order. A
        // failing ASSERT_TRUE leaves only this helper, not the calling test.
        for (const char *name : {"Left", "Right"}) {
            const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QString::fromLatin1(name), 0);
            // addSpeakerSystem() returns an id, not a row, so the row is looked up before the
            // object can be fetched.
            systems << qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
            ASSERT_TRUE(systems.last());
        }
    }
    AutoEqEditor &makeEditor()
    {
        // The editor is shown so that list geometry and simulated mouse clicks work on laid-out
        // widgets. The returned reference is valid until TearDown() or another call of
        // makeEditor().
        editor = std::make_unique<AutoEqEditor>(manager.get(), nullptr, spectrum.get());
        editor->show();
        return *editor;
    }
    // Looks the object up by id, because rows shift when another automatic EQ is removed. The id
    // has to be in the model still: rowOfId() gives -1 for a removed one.
    Tebil::AutoEqObject *autoEq(int id) const
    {
        Tebil::AutoEqsModel *model = manager->autoEqsModel();
        return model->autoEqObjectAt(model->rowOfId(id));
    }
    int addListener(int type = Tebil::ListenerObject::Position)
    {
        return manager->listenerObjectsModel()->createObject(type);
    }
    // Reads the names from column 2 of the list's own model, in row order, so it shows what the
    // editor lists and not what the scenario holds. It needs an editor, so makeEditor() comes
    // first.
    QStringList listedSpeakers() const
    {
        QStringList names;
        QAbstractItemModel *model = editor->associatedSpeakersList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 2).data().toString();
        return names;
    }

    QList<Tebil::LoudspeakerSystemObject *> systems;
    Tebil::Simulation *simulation = nullptr;
    std::unique_ptr<Zuv::Dad::Spectrum> spectrum;
    std::unique_ptr<AutoEqEditor> editor;
};

TEST_F(AutoEqEditorTest, WithoutAutomaticEqsThePartsAreDisabledAndNothingIsOffered)
{
    AutoEqEditor &e = makeEditor();
    EXPECT_EQ(e.currentObject(), nullptr);
    // The casts give the braced list a single element type; without them the different widget
    // pointers would not form a list to loop over.
    for (QWidget *widget : {static_cast<QWidget *>(e.applyAsIirButton()),
                            static_cast<QWidget *>(e.associatedSpeakersList()),
                            static_cast<QWidget *>(e.vmChannelEditor()),
                            static_cast<QWidget *>(e.listenerObjectSelector()),
                            static_cast<QWidget *>(e.header()->editButton()),
                            static_cast<QWidget *>(e.header()->removeButton())})
        EXPECT_FALSE(widget->isEnabled()) << qPrintable(widget->objectName());
    EXPECT_TRUE(e.eqCurveTitle().isEmpty());
    EXPECT_EQ(e.targetResponse(), nullptr);
    EXPECT_EQ(e.currentEqModel(), nullptr);
    // isVisibleTo() asks whether the list itself is hidden within the editor, whatever the state
    // of the editor's window.
    EXPECT_FALSE(e.warningList()->isVisibleTo(&e));
    // The whole menu is compared, so an entry for an automatic EQ that does not exist would fail
    // here.
    EXPECT_EQ(e.header()->addButton()->menu()->actions(), QList<QAction *>{e.newSubsystemAction()});
    EXPECT_EQ(e.newSubsystemAction()->text(), QStringLiteral("... new Subsystem"));
}

TEST_F(AutoEqEditorTest, WithoutAudienceTheLinkReplacesTheSelectorUntilTheFirstListenerObject)
{
    AutoEqEditor &e = makeEditor();
    EXPECT_EQ(e.sourceCurveStack()->currentWidget()->objectName(), QStringLiteral("pageButton"));
    EXPECT_TRUE(e.createAudienceLabel()->text().contains(QStringLiteral("create some Audience")));
    QSignalSpy requested(&e, &AutoEqEditor::createAudienceRequested);
    // Emitting the label's signal stands in for a click on the link, which would need the position
    // of the rendered text.
    Q_EMIT e.createAudienceLabel()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(requested.count(), 1);

    // The page follows the number of listener objects in both directions: from 0 to 1 shows the
    // selector, from 1 back to 0 the link.
    addListener();
    EXPECT_EQ(e.sourceCurveStack()->currentWidget()->objectName(), QStringLiteral("pageSelector"));
    manager->listenerObjectsModel()->objectAt(0)->remove();
    EXPECT_EQ(e.sourceCurveStack()->currentWidget()->objectName(), QStringLiteral("pageButton"));
}

TEST_F(AutoEqEditorTest, ANewSubsystemIsShownWithTheVirtualMatrixChannelOfItsRow)
{
    // The listener object exists before the subsystems, so that each new one can take it; the
    // selector is checked for its id below.
    const int listenerId = addListener(Tebil::ListenerObject::RectangleArea);
    AutoEqEditor &e = makeEditor();
    QSignalSpy showing(&e, &AutoEqEditor::showingObject);
    // Each pass adds one subsystem at the end: the first has row 0 and channel 0 and brings the
    // signal count to 1, the second has row 1 and channel 1 and brings it to 2. Both carry the
    // same name, so a name does not identify a subsystem.
    for (int row = 0; row < 2; ++row) {
        e.newSubsystemAction()->trigger();
        Tebil::AutoEqObject *shown = e.currentObject();
        ASSERT_TRUE(shown) << row;
        EXPECT_EQ(shown->row(), row);
        EXPECT_EQ(shown->name(), QStringLiteral("My Subsystem"));
        EXPECT_EQ(e.header()->objectSelector()->currentIndex(), row);
        EXPECT_EQ(e.vmChannelEditor()->channelIndex(), row);
        ASSERT_EQ(showing.count(), row + 1);
        EXPECT_EQ(showing.at(row).first().value<Tebil::AutoEqObject *>(), shown);
    }
    Tebil::AutoEqObject *second = e.currentObject();
    EXPECT_TRUE(e.applyAsIirButton()->isEnabled());
    EXPECT_TRUE(e.listenerObjectSelector()->isEnabled());
    EXPECT_EQ(e.eqCurveTitle(), QStringLiteral("Virtual Matrix: My Subsystem"));
    EXPECT_EQ(e.currentEqModel(), e.vmChannelEditor()->model());
    EXPECT_EQ(e.listenerObjectSelector()->currentData().toInt(), listenerId);

    // Selecting the first again shows channel 0; the shown object again emits nothing.
    e.selectObject(autoEq(manager->autoEqsModel()->idAt(0)));
    EXPECT_EQ(e.vmChannelEditor()->channelIndex(), 0);
    // Two signals came from the creations and the third from this selection.
    EXPECT_EQ(showing.count(), 3);
    e.selectObject(e.currentObject());
    EXPECT_EQ(showing.count(), 3);
    EXPECT_NE(e.currentObject(), second);

    // Removing both leaves the editor without an object.
    while (manager->autoEqsModel()->rowCount() > 0) {
        // Ends the test if the editor lost its object while rows remain. Otherwise the click would
        // hit a disabled button and the loop would never finish.
        ASSERT_TRUE(e.currentObject());
        e.header()->removeButton()->click();
        // The test runs no event loop, so deleteLater() calls would stay pending. Delivering them
        // here checks the editor after the removed objects are really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(e.currentObject(), nullptr);
    EXPECT_FALSE(e.applyAsIirButton()->isEnabled());
    EXPECT_TRUE(e.eqCurveTitle().isEmpty());
}

TEST_F(AutoEqEditorTest, TheListenerSelectorWritesTheObjectsListenerObject)
{
    const int first = addListener(Tebil::ListenerObject::RectangleArea);
    const int second = addListener(Tebil::ListenerObject::Position);
    const int id = manager->autoEqsModel()->createDefaultAutoEq();
    AutoEqEditor &e = makeEditor();
    ASSERT_EQ(e.currentObject(), autoEq(id));
    // With two listener objects present, the new automatic EQ has taken the one added last.
    EXPECT_EQ(autoEq(id)->listenerObjectId(), second);
    Tebik::CautiousComboBox *selector = e.listenerObjectSelector();
    // The selector's items carry listener ids as data, so the row is found by id. Setting the
    // index from code is enough to write the object.
    selector->setCurrentIndex(selector->findData(first));
    EXPECT_EQ(autoEq(id)->listenerObjectId(), first);
    // The opposite direction: a value written to the object moves the selector.
    autoEq(id)->setValue(QStringLiteral("listener_object_id"), second);
    EXPECT_EQ(selector->currentData().toInt(), second);

    // Rows of other listener objects coming and going change nothing; neither does the removal of its own.
    const int third = addListener(Tebil::ListenerObject::SectorArea);
    manager->listenerObjectsModel()->objectAt(manager->listenerObjectsModel()->rowOfId(first))->remove();
    EXPECT_EQ(autoEq(id)->listenerObjectId(), second);
    EXPECT_EQ(selector->currentData().toInt(), second);
    manager->listenerObjectsModel()->objectAt(manager->listenerObjectsModel()->rowOfId(second))->remove();
    // The reference is reset to -1 rather than handed to the listener object that is left.
    EXPECT_EQ(autoEq(id)->listenerObjectId(), -1);
    // Only the third listener object remains. Showing it would contradict the -1 stored in the
    // object.
    EXPECT_NE(selector->currentData().toInt(), third);
}

TEST_F(AutoEqEditorTest, TheSpeakerListFollowsTheSystemsThatUseTheSubsystemAndRemoveWaitsForNone)
{
    addListener();
    addSystems();
    // The systems' own subsystems are remembered so that both speakers can be moved back at the
    // end, which empties the shared one again.
    const QVariant ownLeft = systems.at(0)->value(QStringLiteral("ls.auto_eq_id"));
    const QVariant ownRight = systems.at(1)->value(QStringLiteral("ls.auto_eq_id"));
    // This third automatic EQ belongs to no speaker, unlike the two that came with the systems.
    const int id = manager->autoEqsModel()->createDefaultAutoEq();
    AutoEqEditor &e = makeEditor();
    Tebil::AutoEqObject *object = autoEq(id);
    // The first row is shown at first.
    EXPECT_EQ(e.currentObject(), autoEq(manager->autoEqsModel()->idAt(0)));
    e.selectObject(object);
    ASSERT_EQ(e.currentObject(), object);
    EXPECT_TRUE(listedSpeakers().isEmpty());
    // An empty subsystem says so in its list, and how it goes; a list with speakers says nothing.
    const auto listSays = [&e] {
        // The hint is looked up on each call, as a child of the list. The fallback text keeps a
        // missing hint apart from a hint with empty text, so comparing with QString() also proves
        // that the hint exists.
        auto *hint = e.associatedSpeakersList()->findChild<Tebik::EmptyRoomHint *>();
        return hint ? hint->text() : QStringLiteral("(no hint in the list)");
    };
    const QString empty = QStringLiteral("No speaker is in this subsystem: choose it as a speaker's Subsystem in the "
                                         "Device tab, or remove the subsystem with Remove above.");
    EXPECT_EQ(listSays(), empty);
    e.selectObject(autoEq(ownLeft.toInt()));
    EXPECT_EQ(listedSpeakers(), QStringList{QStringLiteral("Left")});
    EXPECT_EQ(listSays(), QString());
    EXPECT_FALSE(e.header()->removeButton()->isEnabled());
    // Greyed, Remove says why and what lets it go.
    EXPECT_EQ(e.header()->removeButton()->toolTip(),
              QStringLiteral("Remove: \"%1\" still holds speakers: move them into another subsystem first")
                  .arg(autoEq(ownLeft.toInt())->name()));
    e.selectObject(object);
    EXPECT_TRUE(e.header()->removeButton()->isEnabled());
    EXPECT_EQ(e.header()->removeButton()->toolTip(), QStringLiteral("Remove"));

    // The subsystem is already shown, so the list and the Remove button have to follow the
    // speaker's value without a new selection.
    systems.at(1)->setValue(QStringLiteral("ls.auto_eq_id"), id);
    EXPECT_EQ(listedSpeakers(), QStringList{QStringLiteral("Right")});
    EXPECT_EQ(listSays(), QString());
    EXPECT_FALSE(e.header()->removeButton()->isEnabled());
    EXPECT_TRUE(e.header()->editButton()->isEnabled());

    // A change inside a transition is listed once the transition is over.
    {
        Tebil::ScenarioDbContext::TransitionGuard transition(manager.get());
        systems.at(0)->setValue(QStringLiteral("ls.auto_eq_id"), id);
        EXPECT_EQ(listedSpeakers(), QStringList{QStringLiteral("Right")});
    }
    // Left joined last but is listed first, so the order does not depend on when a speaker joined.
    EXPECT_EQ(listedSpeakers(), (QStringList{QStringLiteral("Left"), QStringLiteral("Right")}));

    // A double click on a listed speaker names its device.
    QSignalSpy clicked(&e, &AutoEqEditor::deviceDoubleClicked);
    QListView *list = e.associatedSpeakersList();
    // Row 1 is Right, hence systems.at(1) below. visualRect() is in viewport coordinates, so the
    // clicks go to the viewport and not to the list.
    const QRect cell = list->visualRect(list->model()->index(1, 2));
    // The view reports a double click only for the item that was pressed before, so a plain click
    // comes first. That click alone must not emit the signal, as the count of 1 shows.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().value<Tebil::DeviceObject *>(), systems.at(1));

    systems.at(0)->setValue(QStringLiteral("ls.auto_eq_id"), ownLeft);
    systems.at(1)->setValue(QStringLiteral("ls.auto_eq_id"), ownRight);
    EXPECT_TRUE(listedSpeakers().isEmpty());
    // Its last speaker moved into another subsystem, it is left empty and says so.
    EXPECT_EQ(listSays(), empty);
    // A click on a disabled button does nothing, so the test stops here rather than failing later
    // for an unclear reason.
    ASSERT_TRUE(e.header()->removeButton()->isEnabled());
    e.header()->removeButton()->click();
    // The row is gone right after the click, before the deferred deletions are delivered.
    EXPECT_EQ(manager->autoEqsModel()->rowOfId(id), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(e.currentObject());
    // The editor moves on to one of the two remaining subsystems instead of showing none.
    EXPECT_NE(e.currentObject()->id(), id);
}

TEST_F(AutoEqEditorTest, OnlyColumnsThatShapeTheTargetAnnounceANewTargetResponse)
{
    addListener();
    const int id = manager->autoEqsModel()->createDefaultAutoEq();
    AutoEqEditor &e = makeEditor();
    Tebil::AutoEqObject *object = autoEq(id);
    QSignalSpy changed(&e, &AutoEqEditor::targetResponseChanged);
    // Colour and name do not shape the curve, so neither may announce a new response, although the
    // name does reach the curve title.
    object->setValue(QStringLiteral("colour"), QStringLiteral("#123456"));
    object->setValue(QStringLiteral("name"), QStringLiteral("Fill"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(e.eqCurveTitle(), QStringLiteral("Virtual Matrix: Fill"));

    // The caller owns the returned response. It is taken before the dip so that the two can be
    // compared.
    const std::unique_ptr<Tebik::TargetResponse> flat = e.targetResponse();
    ASSERT_TRUE(flat);
    // filterMagnitude() is given an angular frequency, here 2π · 8000 ≈ 50265 rad/s, the centre of
    // the dip set below.
    const double omega = 2.0 * M_PI * 8000.0;
    const double before = Tebik::filterMagnitude(*flat, omega);

    Tebik::BiquadParam dip;
    dip.frequency = 8000.0;
    dip.eqtype = 4;
    dip.gain = -6.0;
    dip.quality = 1.0;
    object->setBiquads({Tebik::EqBand(dip, true)});
    // How many signals setBiquads() causes is left open. The single value written below has to
    // give exactly one.
    EXPECT_GE(changed.count(), 1);
    const std::unique_ptr<Tebik::TargetResponse> cut = e.targetResponse();
    ASSERT_TRUE(cut);
    // A cut of 6 dB is a factor of 10^(-6/20) ≈ 0.50, so a limit of 0.75 proves the dip without
    // depending on its exact depth.
    EXPECT_LT(Tebik::filterMagnitude(*cut, omega), before * 0.75);

    changed.clear();
    object->setValue(QStringLiteral("slope_db_octave"), -1.0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AutoEqEditorTest, AutoEqOpensTheDialogForTheShownSubsystem)
{
    addListener();
    const int first = manager->autoEqsModel()->createDefaultAutoEq();
    const int second = manager->autoEqsModel()->createDefaultAutoEq();
    AutoEqEditor &e = makeEditor();
    // The first row is shown at the start, so the second is selected to tell the shown subsystem
    // from the first one.
    e.selectObject(autoEq(second));
    ASSERT_EQ(e.currentObject(), autoEq(second));
    e.applyAsIirButton()->click();
    EXPECT_TRUE(e.dialog()->isVisible());
    EXPECT_EQ(e.dialog()->object(), autoEq(second));
    EXPECT_EQ(e.dialog()->parent(), &e);
    // The dialog can also be pointed at a subsystem that is not the shown one, while it is still
    // open for another.
    e.openAutoEqDialogFor(autoEq(first));
    EXPECT_EQ(e.dialog()->object(), autoEq(first));
    e.dialog()->reject();
    // A closed dialog keeps no object, so it does not hold on to a subsystem that may be removed
    // later.
    EXPECT_EQ(e.dialog()->object(), nullptr);
}

TEST_F(AutoEqEditorTest, BandsHoveredInTheTableOrThePlotAreHighlightedInTheOther)
{
    addListener();
    manager->autoEqsModel()->createDefaultAutoEq();
    AutoEqEditor &e = makeEditor();
    Tebik::EqTableModel *model = e.currentEqModel();
    ASSERT_TRUE(model);
    // Two bands are needed to see that only the hovered one is highlighted.
    e.vmChannelEditor()->addEqButton()->click();
    e.vmChannelEditor()->addEqButton()->click();
    ASSERT_EQ(model->rowCount(), 2);
    // The signal carries the band's index counted from 0, so 1 has to mark the second table row
    // and leave the first alone.
    Q_EMIT spectrum->eqHovered(1);
    EXPECT_TRUE(model->index(1, 0).data(Tebik::HighlightedRole).toBool());
    EXPECT_FALSE(model->index(0, 0).data(Tebik::HighlightedRole).toBool());
}

//! Warnings given by the test; the objects report none yet.
class GivenWarnings : public AutoEqWarningListModel
{
public:
    // Changing this list does not touch the rows; the model takes it over at its next reload.
    QStringList given;

protected:
    // Without an object there are no warnings even while the given list is filled, which lets
    // setObject(nullptr) empty the model.
    QStringList currentWarnings() const override { return object() ? given : QStringList(); }
};

TEST_F(AutoEqEditorTest, WarningsAreEscapedListedWithTheirIconAndReloadedOnTheirColumn)
{
    addListener();
    const int id = manager->autoEqsModel()->createDefaultAutoEq();
    AutoEqEditor &e = makeEditor();
    EXPECT_EQ(e.warningModel()->rowCount(), 0);
    EXPECT_FALSE(e.warningList()->isVisibleTo(&e));

    // This model stands alone and is not connected to the editor, whose own model has no warnings
    // to show.
    GivenWarnings model;
    model.given = QStringList{QStringLiteral("System <b>Main</b> & Co is muted")};
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setObject(autoEq(id));
    ASSERT_EQ(model.rowCount(), 1);
    // Each special character is escaped once: "<" becomes "&lt;", whereas a second pass would turn
    // it into "&amp;lt;".
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("System &lt;b&gt;Main&lt;/b&gt; &amp; Co is muted"));
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.index(0).data(Qt::EditRole).isValid());

    model.given << QStringLiteral("second");
    // The signal is emitted directly, with no value written. The second warning stays unlisted
    // because this column is not the one the model reloads on.
    Q_EMIT autoEq(id)->somethingChanged(QStringLiteral("name"));
    EXPECT_EQ(model.rowCount(), 1);
    Q_EMIT autoEq(id)->somethingChanged(QStringLiteral("calc.warnings"));
    EXPECT_EQ(model.rowCount(), 2);
    model.setObject(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    // One reset each for setting the object, the "calc.warnings" signal and clearing the object;
    // the "name" signal caused none.
    EXPECT_EQ(resets.count(), 3);
}

} // namespace
