#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QTableView;

namespace Tebil {
class FilterModelDspSpeakers;
class ScenarioDbManager;
}

namespace Zuv::Dad {

class PresetLimiterViewerModel;

/*!
 * Developer window: for one speaker system with a DSP of the open scenario,
 * the preset's outputs set against the speaker definition. Reads only.
 */
class PresetLimiterViewer : public QDialog
{
    Q_OBJECT

public:
    explicit PresetLimiterViewer(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~PresetLimiterViewer() override;

    PresetLimiterViewerModel *model() const { return mModel; }

private Q_SLOTS:
    void onDeviceSelected();

private:
    void fitColumns();

    QComboBox *mDeviceSelector = nullptr;
    QTableView *mOverviewTable = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
    Tebil::FilterModelDspSpeakers *mSpeakers = nullptr;
    PresetLimiterViewerModel *mModel = nullptr;
};

} // namespace Zuv::Dad
