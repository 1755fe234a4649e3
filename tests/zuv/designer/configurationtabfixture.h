#pragma once
// The configuration tabs on a real Designer model over a project file of
// its own: a prompt that answers the tabs' dialogs and boxes, a context
// whose available inputs a test chooses, and a probe tab that records what
// the framework asks of it.

#include "../../tebil/designer/presetmanagerfixture.h"

#include "zuv/designer/abstractconfigurationwidget.h"

#include "tebik/preset/tree/presetcontext.h"
#include "tebik/widgets/prompt.h"

#include <QLabel>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace DesignerTabsTest {

//! Answers dialogs through a handler (Rejected without one) and records every box.
class AnsweringPrompt : public Tebik::Prompt
{
public:
    AnsweringPrompt() { Tebik::Prompt::install(this); }
    ~AnsweringPrompt() override { Tebik::Prompt::install(nullptr); }

    int execDialog(QDialog &dialog) override;
    void warning(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format) override;
    void critical(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format) override;

    std::function<int(QDialog &)> onDialog;
    int dialogs = 0;
    QStringList boxes;
};

//! The context of the project with /context/available-inputs replaced while set.
class AvailableInputsContext : public Tebik::PresetContext
{
public:
    explicit AvailableInputsContext(std::shared_ptr<Tebik::PresetContext> base);

    QVariant value(const Tebik::TIAddr &address) const override;
    bool hasValue(const Tebik::TIAddr &address) const override;
    Tebik::DeviceSpecMini deviceTypeId() const override;

    void setAvailableInputs(const QList<int> &types);

private:
    std::shared_ptr<Tebik::PresetContext> mBase;
    std::optional<QList<int>> mInputs;
};

//! A tab on the framework whose pages show the output they are filled from.
class ProbeTab : public AbstractConfigurationWidget
{
public:
    ProbeTab(PresetManager *manager, bool withOutputTabs, bool withOverlay)
        : AbstractConfigurationWidget(manager, withOutputTabs, withOverlay)
    {
    }

    QString title() const override { return QStringLiteral("Probe"); }
    //! The text page i shows: the "gain" of the output it was last filled from.
    QString pageText(int i) const { return outputPages().at(i)->findChild<QLabel *>()->text(); }

    QList<int> built, updated, unused;
    int recomputes = 0;
    int reason = 0;
    int copies = 0;

    using AbstractConfigurationWidget::unblockIfResolved;

protected:
    void buildOutputPage(QWidget *page, int output) override;
    void updateOutputPage(int output) override;
    void outputPageUnused(int output) override { unused.append(output); }
    int blockReason() const override { return reason; }
    void recomputeFirRequested() override { ++recomputes; }
    QString copyButtonText() const override { return QStringLiteral("Copy Probe to ..."); }
    void copyTo(Tebik::DPreset *target) override;
};

class ConfigurationTabTest : public DesignerTest::PresetManagerTest
{
protected:
    void TearDown() override;

    using PresetManagerTest::working;
    Tebik::DPreset &working() { return *manager().workingPreset(); }
    //! Replaces the working preset's context by one whose available inputs the test sets.
    AvailableInputsContext &overrideAvailableInputs();
    //! A new project of device type 141 whose working preset becomes a copy of the default preset of the type and ways.
    void loadDefault(int deviceType, int ways);
    //! Output i gets gain i + 1, so that a page shows which output it was filled from.
    void markOutputs();
    int outputCount();

    AnsweringPrompt mPrompt;
    std::shared_ptr<AvailableInputsContext> mContext;
    std::shared_ptr<Tebik::PresetContext> mOriginalContext;
};

} // namespace DesignerTabsTest
