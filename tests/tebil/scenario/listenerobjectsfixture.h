#pragma once
// A working scenario database with its listener objects model, for the tests
// of listener objects and audience areas.

#include "scenariomodelfixture.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include <QSignalSpy>

namespace ScenarioDbTest {

class ListenerObjectsTest : public ScenarioModelTest
{
protected:
    ListenerObjectsTest()
    {
        manager = workingDbWith(file);
        model = manager->listenerObjectsModel();
    }

    //! A new object of the type added through the model, as the class T.
    template <class T = Tebil::ListenerObject>
    T *added(int type)
    {
        const int id = model->createObject(type);
        EXPECT_GT(id, 0);
        return qobject_cast<T *>(model->listenerObjectAt(model->rowOfId(id)));
    }
    QVariant stored(const QString &sql) { return scalarOf(manager->database(), sql); }

    //! The keys a spy on somethingChanged saw, sorted.
    static QStringList keysOf(const QSignalSpy &changes)
    {
        QStringList keys;
        for (const auto &change : changes)
            keys << change.first().toString();
        keys.sort();
        return keys;
    }

    const NewScenarioDb file;
    Tebil::ScenarioDbManagerPtr manager;
    Tebil::ListenerObjectsModel *model = nullptr;
};

} // namespace ScenarioDbTest
