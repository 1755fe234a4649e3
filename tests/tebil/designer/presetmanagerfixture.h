#pragma once
// A Designer model over a fresh project file of its own, on the real
// description repository, and the small helpers its tests share.

#include "tebil/designer/presetmanager.h"

#include "tebil/db/dbmanager.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace DesignerTest {

Tebik::TIAddr addr(const char *text);

class PresetManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;

    //! A new project database in the test's folder, of the device type, and its model.
    void open(int deviceType = 141, const char *file = "project");
    //! The model, after its simulation finished the FIRs of the first working preset.
    PresetManager &manager() { return *mManager; }
    Tebil::DbManager &db() { return *mDb; }
    QString path(const char *name) const { return mDir.filePath(QString::fromLatin1(name)); }

    //! Appends a stored copy of the working preset under the name; returns its row.
    int appendPreset(const QString &name);
    //! Selects a row while the working preset is clean: loads it at once.
    void select(int row);
    //! A value change that marks the working preset dirty without touching its FIRs.
    void touch(const QString &name = QStringLiteral("Touched"));
    QVariant stored(int row, const char *address) const;
    QVariant working(const char *address) const;
    //! Drains the thread pool so that no FIR design outlives the test's model.
    static void settle();
    //! Waits until the simulation has designed every FIR and its results arrived.
    void quiesce();

    static Tebil::DCRUniversal *sRepo;
    QTemporaryDir mDir;
    std::unique_ptr<Tebil::DbManager> mDb;
    std::unique_ptr<PresetManager> mManager;
    //! What the seam answers when the model asks whether the FIRs are complete.
    bool mFirsComplete = false;
};

} // namespace DesignerTest
