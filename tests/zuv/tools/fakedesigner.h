#pragma once
// A stand-in for the Designer's preset manager: a working preset of the real
// repository, a project preset list of named presets, and a write that the
// test finishes when it chooses.

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "zuv/tools/designerpresetmodel.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace ZuvTest {

class FakeDesigner : public Zuv::Mui::DesignerPresetModel
{
public:
    explicit FakeDesigner(const Tebik::DeviceConfigRepo *repo, int configType = 4001)
        : mRepo(repo)
        , working(repo->createPreset(configType, nullptr))
    {
    }

    Tebik::DPreset *workingPreset() const override { return working.get(); }
    const Tebik::DeviceConfigRepo *configRepo() const override { return mRepo; }
    Tebil::SignalFlowSim *signalFlowSim() const override { return nullptr; }
    Hmx::PresetAddr workingPresetAddr() const override { return addr; }
    QString workingPresetName() const override { return name; }
    std::unique_ptr<Tebik::DPreset> projectPresetAt(int row, bool named) const override
    {
        std::unique_ptr<Tebik::DPreset> p = working->clone();
        p->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")},
                    named ? QStringLiteral("Row %1 %2").arg(row).arg(savedText) : QString());
        return p;
    }
    //! Pending changes queue the continuation until the test calls finishWrite().
    void schedulePresetWrite(std::function<void()> continuation) override
    {
        if (unsaved)
            pending.append(std::move(continuation));
        else
            continuation();
    }
    void finishWrite()
    {
        savedText = unsavedText;
        unsaved = false;
        const QList<std::function<void()>> run = pending;
        pending.clear();
        for (const auto &f : run)
            f();
    }

    const Tebik::DeviceConfigRepo *mRepo;
    std::unique_ptr<Tebik::DPreset> working;
    Hmx::PresetAddr addr;
    QString name = QStringLiteral("Working");
    bool unsaved = false;
    QString savedText = QStringLiteral("saved");
    QString unsavedText;
    QList<std::function<void()>> pending;
};

} // namespace ZuvTest
