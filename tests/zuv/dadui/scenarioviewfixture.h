#pragma once
// A working scenario for the DAD views: the listener objects of the
// scenario tests' fixture, the speaker-system fixture's library installed,
// loudspeaker systems added by row, objects found by name, and the values
// the change scheduler wrote read back from the database.

#include "listenerobjectsfixture.h"
#include "rectanglearea.h"
#include "speakersystemfixture.h"
#include "waituntil.h"

#include "zuv/dadui/listenerareaplotitem.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <qwt_interval.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <cmath>

namespace DaduiTest {

//! The area's map is drawn, or there is none to draw (the simulation off): nothing more changes on the canvas.
inline bool mapSettled(const Zuv::Dad::ListenerAreaPlotItem &item)
{
    return !item.isMapPending() && !item.progressWatcher()->isRunning()
           && (item.isRasterVisible() || !item.mapsLevels());
}

inline QIcon squareIcon(const QString &, int)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

class ScenarioViewTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    ScenarioViewTest()
    {
        qRegisterMetaType<QwtInterval>();
        Tebil::ScenarioStyleSource style;
        style.icon = &squareIcon;
        Tebil::setScenarioStyleSource(style);
        simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
        SpeakerSystemFixture::Library speakers;
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        QDir().mkpath(QFileInfo(target).path());
        EXPECT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
        EXPECT_FALSE(manager->speakerLibrary()->systemIds().isEmpty());
    }
    ~ScenarioViewTest() override { Tebil::setScenarioStyleSource({}); }

    //! A loudspeaker system of the fixture's library at (x, y, z), aimed along phi; not yet in the model.
    void addSystem(const QString &name, double x, double y, double phi = 0.0, double z = 2.0)
    {
        QSqlQuery query(manager->database());
        query.prepare(QStringLiteral("INSERT INTO device(category, name) VALUES (1, ?)"));
        query.addBindValue(name);
        ASSERT_TRUE(query.exec());
        const QVariant id = query.lastInsertId();
        query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, "
                                     "pos_z, dir_phi, gain) VALUES (?, 'sd.line', ?, ?, ?, ?, 0)"));
        query.addBindValue(id);
        query.addBindValue(x);
        query.addBindValue(y);
        query.addBindValue(z);
        query.addBindValue(phi);
        ASSERT_TRUE(query.exec());
        int angle = 0;
        for (const char *type : {"sd.fly", "sd.box"}) {
            query.prepare(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, "
                                         "gain, filter_setting) VALUES (?, ?, ?, 0, 0)"));
            query.addBindValue(id);
            query.addBindValue(QString::fromLatin1(type));
            query.addBindValue(angle);
            ASSERT_TRUE(query.exec());
            angle += 2;
        }
    }

    //! Writes the scenario to a file and opens that file.
    void reopen()
    {
        const QString path = projectDir.filePath(QStringLiteral("view.tvp"));
        QFile::remove(path);
        ASSERT_TRUE(manager->writeProject(path));
        ASSERT_TRUE(manager->loadFrom(path));
    }

    /*!
     * The plan and side view tests' scenario, written to a file and opened
     * again: the areas "Front" (x 0 to 10, y -4 to 4) and "Back" (x 20 to 26),
     * the position "Seat" at (5, 10, 1.2), and the systems "Left", "Centre"
     * and "Right" at x -10 and y 0, 6 and -6, aimed along x.
     */
    void buildScenario()
    {
        ScenarioDbTest::addRectangle(model, 0, 0, 0, 10, 8)->setValue(QStringLiteral("name"), QStringLiteral("Front"));
        ScenarioDbTest::addRectangle(model, 20, 0, 0, 6, 6)->setValue(QStringLiteral("name"), QStringLiteral("Back"));
        auto *pos = added<Tebil::ListenerPosition>(Tebil::ListenerObject::Position);
        pos->setValue(QStringLiteral("name"), QStringLiteral("Seat"));
        pos->setValue(QStringLiteral("pos_x"), 5.0);
        pos->setValue(QStringLiteral("pos_y"), 10.0);
        pos->setValue(QStringLiteral("pos_z"), 1.2);
        addSystem(QStringLiteral("Left"), -10, 0);
        addSystem(QStringLiteral("Centre"), -10, 6);
        addSystem(QStringLiteral("Right"), -10, -6);
        reopen();
    }

    Tebil::ListenerObject *listener(const QString &name) const
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            Tebil::ListenerObject *object = model->listenerObjectAt(row);
            if (object->value(QStringLiteral("name")).toString() == name)
                return object;
        }
        return nullptr;
    }
    Tebil::ListenerAreaObject *area(const QString &name) const
    {
        return qobject_cast<Tebil::ListenerAreaObject *>(listener(name));
    }
    Tebil::LoudspeakerSystemObject *system(const QString &name) const
    {
        for (Tebil::LoudspeakerSystemObject *s : manager->devicesModel()->loudspeakerSystems())
            if (s->value(QStringLiteral("name")).toString() == name)
                return s;
        return nullptr;
    }

    QVariant stored(const QString &sql, int id) const
    {
        QSqlQuery query(manager->database());
        query.prepare(sql);
        query.addBindValue(id);
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }
    //! Waits for the change scheduler to write the value.
    bool storedBecomes(const QString &sql, int id, double expected) const
    {
        return ZuvTest::waitUntil([&] { return std::abs(stored(sql, id).toDouble() - expected) < 1e-6; }, 3000);
    }

    QTemporaryDir projectDir;
    Tebil::Simulation *simulation = nullptr;
};

//! Mouse and key events at plot points of a plot, delivered to its canvas as the window system would.
class PlotEvents
{
public:
    explicit PlotEvents(QwtPlot *plot = nullptr)
        : plot(plot)
    {
    }

    QPoint canvasPos(const QPointF &plotPoint) const
    {
        return QPoint(qRound(plot->canvasMap(QwtPlot::xBottom).transform(plotPoint.x())),
                      qRound(plot->canvasMap(QwtPlot::yLeft).transform(plotPoint.y())));
    }
    void mouse(QEvent::Type type, const QPointF &plotPoint, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint pos = canvasPos(plotPoint);
        Qt::MouseButtons buttons = held;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons |= button;
        else if (type == QEvent::MouseButtonRelease)
            buttons &= ~button;
        held = buttons;
        QMouseEvent event(type, pos, plot->canvas()->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(plot->canvas(), &event);
    }
    void moveTo(const QPointF &p) { mouse(QEvent::MouseMove, p); }
    void press(const QPointF &p) { mouse(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void release(const QPointF &p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton); }
    void click(const QPointF &p)
    {
        moveTo(p);
        press(p);
        release(p);
    }
    void key(QEvent::Type type, Qt::Key k)
    {
        QKeyEvent event(type, k, Qt::NoModifier);
        QApplication::sendEvent(plot, &event);
    }
    //! A wheel turn at a plot point; sent to the plot, as the canvas passes the window system's wheel on.
    void wheel(const QPointF &plotPoint, int delta)
    {
        const QPoint onPlot = canvasPos(plotPoint) + plot->canvas()->pos();
        QWheelEvent event(QPointF(onPlot), QPointF(plot->mapToGlobal(onPlot)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &event);
    }

    QwtPlot *plot;
    Qt::MouseButtons held;
};

//! Saves the widget as drawn under the name into ZUV_DADUI_RENDER_DIR, when that is set, for a look.
inline void saveForALook(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariableIsSet("ZUV_DADUI_RENDER_DIR"))
        widget->grab().save(QDir(qEnvironmentVariable("ZUV_DADUI_RENDER_DIR")).filePath(name));
}

} // namespace DaduiTest
