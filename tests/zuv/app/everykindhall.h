#pragma once
// The demo hall grown, through the array designer's own roads, into a project
// that holds an object of every kind the scenario file stores: a point
// source, a subwoofer and an amplifier of the Add menu (with two outputs, as
// its channel dialogs of another window would give it), each object of the
// Audience tab's Add menu with the averaging group over the areas, the
// selection group of the plan, two bands in a subsystem's target and one in the
// virtual matrix's channel, an imported excitation spectrum. It is saved and
// opened again, so that it starts unmodified, as a user's project does.

#include "demohallwindow.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "zuv/dadui/audience/lisoaveragepage.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"

#include <QSqlQuery>

#include <complex>
#include <functional>
#include <tuple>
#include <vector>

namespace AppTest {

class EveryKindHall : public DemoHallWindow
{
protected:
    void SetUp() override
    {
        DemoHallWindow::SetUp();
        if (HasFatalFailure())
            return;
        // Nothing of what the walks check needs the simulation; each edit would only wait for it.
        auto *signal = dad->findChild<QComboBox *>(QStringLiteral("signalBox"));
        signal->setCurrentIndex(signal->findData(1));
        ASSERT_TRUE(settled());
        buildEveryKind();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("every-kind"));
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(projects->projectDirty());
    }

    /*!
     * "Save Project as..." under the name, "Open Project..." of the other
     * file, where \a inTheOther looks at what the project shows, then "Open
     * Project..." of the saved file. What a window or a model keeps of the
     * project it showed last would come back as the saved value when the
     * saved file is opened over itself; opened over another project, it
     * shows as a value the other project never had.
     */
    void saveAndReopenOverAnother(const QString &name, const QString &other, const std::function<void()> &inTheOther)
    {
        saveProjectAs(name);
        if (HasFatalFailure())
            return;
        openProject(other);
        if (HasFatalFailure())
            return;
        inTheOther();
        openProject(projectPath(name));
    }

    static QAction *actionOfText(const QList<QAction *> &actions, const QString &text)
    {
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    //! A click of the plan's Select mode on the system, as the pointer gives it.
    void selectInPlan(Tebil::LoudspeakerSystemObject *system)
    {
        Zuv::Dad::TopViewWidget *plan = dad->topView();
        plan->fitAndApply();
        plan->setMode(Tebil::Dad::Select);
        clickInPlan(QPointF(system->position().x(), system->position().y()));
        plan->setMode(Tebil::Dad::Default);
    }

    void buildEveryKind()
    {
        addSpeakerSystem(QStringLiteral("Demo Subwoofer 18"));
        if (HasFatalFailure())
            return;
        addSpeakerSystem(QStringLiteral("Demo Two-Way 12"));
        if (HasFatalFailure())
            return;
        QAction *amplifier = actionOfText(dad->deviceAddActions(), QStringLiteral("... XW315K"));
        ASSERT_TRUE(amplifier);
        amplifier->trigger();
        ASSERT_EQ(scenario()->devicesModel()->amplifier2Objects().size(), 1);
        // Two outputs, as channels added in the amplifier's own dialogs give it: sources the loudspeakers' inputs may
        // take.
        Tebil::Amplifier2Object *added = scenario()->devicesModel()->amplifier2Objects().first();
        added->dspPreset()->deviceItem()->setChildCount(QStringLiteral("output"), 2);

        Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
        for (QAction *add : dad->audienceAddActions()) {
            if (add->isSeparator() || !add->text().startsWith(QLatin1String("... new ")))
                continue;
            const int before = listeners->rowCount();
            add->trigger();
            ASSERT_EQ(listeners->rowCount(), before + 1) << add->text().toStdString();
        }
        const QList<Tebil::ListenerAverage *> groups = listeners->objectsOf<Tebil::ListenerAverage>();
        ASSERT_EQ(groups.size(), 1);
        dad->showListenerObject(groups.first());
        QTest::mouseClick(dad->listenerObjectEditor()->averagePage()->allAreasButton(), Qt::LeftButton);
        ASSERT_GT(groups.first()->memberCount(), 1);

        // The selection group of the plan, of both systems of the hall.
        selectInPlan(loudspeakerSystem(QStringLiteral("Main Array")));
        selectInPlan(sideColumn());
        ASSERT_EQ(scenario()->devicesModel()->speakerGroups().size(), 1);

        // Two bands in the first subsystem's target (the target keeps them by their place), and one in its channel of
        // the virtual matrix.
        Tebil::AutoEqObject *subsystem = scenario()->autoEqsModel()->autoEqAt(0);
        ASSERT_TRUE(subsystem);
        QList<Tebik::EqBand> bands = subsystem->parameters().biquads;
        for (const auto &[frequency, gain, quality] : {std::tuple<double, double, double>{400.0, -2.0, 1.4}, {2500.0, 1.5, 2.0}}) {
            Tebik::BiquadParam band;
            band.frequency = frequency;
            band.gain = gain;
            band.quality = quality;
            bands.append({band, true});
        }
        subsystem->setBiquads(bands);
        dad->showAutoEqObject(subsystem);
        Tebik::EqTableModel *channel = dad->autoEqEditor()->currentEqModel();
        ASSERT_TRUE(channel);
        const int channelBands = channel->rowCount();
        dad->autoEqEditor()->vmChannelEditor()->addEqButton()->click();
        ASSERT_EQ(channel->rowCount(), channelBands + 1);

        // An excitation spectrum of its own, imported through the scenario's properties.
        const QString spectrum = QDir(files.path()).filePath(QStringLiteral("band-noise.spk"));
        {
            const Tebik::SamplingMetaData grid(48000.0, 17);
            Tebik::SpkWriter writer(spectrum.toStdString(), grid, 1);
            writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(0.5f, 0.0f)));
        }
        dad->scenarioPropertiesAction()->trigger();
        Zuv::Dad::ScenarioPropertiesDialog *properties = dad->scenarioPropertiesDialog();
        prompt.openAnswer = spectrum;
        properties->importSpectrumAction()->trigger();
        prompt.openAnswer.clear();
        properties->close();
        ASSERT_EQ(scenario()->scenario()->excitationSpectraModel()->rowCount(), 1);
    }

    //! The rows each table of the project's database holds.
    QMap<QString, int> tableRowCounts() const
    {
        QMap<QString, int> counts;
        const QSqlDatabase db = scenario()->database();
        QSqlQuery tables(db);
        tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table';"));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery count(db);
            count.exec(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table));
            counts[table] = count.next() ? count.value(0).toInt() : -1;
        }
        return counts;
    }
};

} // namespace AppTest
