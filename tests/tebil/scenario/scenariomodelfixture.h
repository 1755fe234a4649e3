#pragma once
// A scenario configuration over empty folders and helpers that fill project
// files with rows, for the tests of the scenario's object models.

#include "scenariodbfixture.h"

#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

namespace ScenarioDbTest {

class ScenarioModelTest : public ::testing::Test
{
protected:
    ScenarioModelTest();

    //! A working database holding the project file's scenario.
    Tebil::ScenarioDbManagerPtr workingDbWith(const DbTest::TempDb &project);
    //! The plain preset XML of a new preset of the configuration type, renamed.
    static QByteArray presetXml(int configType, const QString &name);
    //! Adds a preset row with plain XML; its device_spec_id may be NULL.
    static void addPreset(const DbTest::TempDb &file, int id, const QString &name, const QByteArray &xml,
                          const QVariant &specId = QVariant());

    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

QVariant scalarOf(const QSqlDatabase &db, const QString &sql);

} // namespace ScenarioDbTest
