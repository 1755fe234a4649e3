#pragma once
// A working scenario with one beam-steered loudspeaker system (the speaker
// fixture's "dspline" at (1, 2, 3), aimed at 45 degrees) and rectangular
// audience areas placed by the test.

#include "amplifierworld.h"
#include "speakersystemfixture.h"
#include "sqlexec.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace BeamProject {

class World : public AmplifierWorld::World
{
protected:
    //! edit changes the fixture's descriptor before it is installed.
    void installSpeakers(const std::function<void(QJsonObject &)> &edit = {})
    {
        SpeakerSystemFixture::Library speakers(edit);
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
        ASSERT_FALSE(manager->speakerLibrary()->systemIds().isEmpty());
    }

    QVariant insert(const QString &sql, const QVariantList &values = {})
    {
        return TestSql::exec(manager->database(), sql, values);
    }

    //! The system with its own DSP; reloads the devices.
    Tebil::BeamLoudspeakerSystemObject *addBeamSystem(const QString &name = QStringLiteral("Beam"))
    {
        // A beam system keeps its preset in its dsp row: the default preset of its type.
        const QVariant dspId = insert(QStringLiteral("INSERT INTO dsp(device_type_id, vendor_id, model_id, unique_id, "
                                                     "filter_state, active_preset_id, user_preset) "
                                                     "VALUES (273, 29, 1, ?, 1, 65536, ?)"),
                                      {++mUniqueId, manager->configRepo()->defaultPresetXml(252)});
        const int id =
            insert(QStringLiteral("INSERT INTO device(category, name, dsp_id) VALUES (1, ?, ?)"), {name, dspId}).toInt();
        insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                              "dir_phi, gain) VALUES (?, 'sd.dspline', 1, 2, 3, 45, 0)"),
               {id});
        insert(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                              "filter_setting) VALUES (?, 'sd.box', 0, 0, 1)"),
               {id});
        devices->reload();
        const int row = devices->rowOfId(id);
        return qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(row));
    }

    //! A rectangular area centred on the plan point.
    Tebil::ListenerAreaObject *addArea(double x, double y)
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        const int id = listeners->addListenerObject(Tebil::ListenerObject::RectangleArea);
        auto *area = qobject_cast<Tebil::ListenerAreaObject *>(listeners->objectAt(listeners->rowOfId(id)));
        if (area) {
            area->setValue(QStringLiteral("pos_x"), x);
            area->setValue(QStringLiteral("pos_y"), y);
        }
        return area;
    }

private:
    int mUniqueId = 0;
};

} // namespace BeamProject
