#pragma once

#include "tebik/config/xoverpresetid.h"

#include <QIcon>
#include <QModelIndexList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QContextMenuEvent;
class QFrame;
class QGridLayout;
class QItemSelectionModel;
class QLabel;
class QListView;
class QStackedWidget;
class QWidget;

namespace Tebil {
class DsdDddFacade;
class XoverPresetListSortedModel;
} // namespace Tebil

namespace ZlineCon {

class XoverPresetOriginFilterModel;

//! What the detail column shows for one row.
struct PresetDetails
{
    QString heading;
    QPixmap picture;
    QString body;
};

//! The status rows of the detail column; the icon names say which themed icon each pixmap is.
struct PresetStatus
{
    QPixmap deviceIcon;
    QString deviceText;
    QPixmap libraryIcon;
    QString libraryText;
    QString deviceIconName;
    QString libraryIconName;
};

//! The embedded "alert-circle" drawing in the style's semi-alert colour.
QIcon alertCircleIcon();

/*!
 * Browses the crossover presets of one source in four columns: product
 * lines (the maker's own above the others), their speakers, the speakers'
 * presets and the details of what is selected. The finder never reads files
 * or devices itself; the variants add what differs per source.
 *
 * The owner calls setupViews() once right after construction: the variant's
 * hooks are virtual and cannot act from the base constructor.
 */
class XoverPresetFinder : public QWidget
{
    Q_OBJECT

public:
    XoverPresetFinder(std::shared_ptr<Tebil::DsdDddFacade> source, QWidget *parent = nullptr);
    ~XoverPresetFinder() override;

    void setupViews();
    //! 0 shows presets of every sample rate.
    void setSampleRateFilter(int code);
    void selectPreset(const Tebik::XoverPresetId &key);

    //! The key of the one selected preset row; the empty key otherwise.
    Tebik::XoverPresetId selectedPresetKey() const;
    bool hasSelectedPreset() const;
    QModelIndex selectedPresetIndex() const;
    //! The selection of the active list, as indexes of the sorted model.
    QModelIndexList selectedIndexes() const;
    QListView *activeView() const;

    PresetDetails detailsFor(const QModelIndex &index) const;

    const std::shared_ptr<Tebil::DsdDddFacade> &source() const { return mSource; }
    Tebil::XoverPresetListSortedModel *sortedModel() const { return mSortedModel; }
    QAction *hashAction() const { return mHashAction; }

    //! Shows the content hash and export time of the selected preset.
    void showHashDialog();

Q_SIGNALS:
    void selectionChanged();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

    //! The status rows for the sorted-model indexes; none hides them.
    virtual std::optional<PresetStatus> presetStatus(const QModelIndexList &indexes) const = 0;
    //! Drag, drop and selection behaviour of one list.
    virtual void configureView(QListView *view) = 0;
    //! Enables or disables the actions the variant adds.
    virtual void updateActions() = 0;

    void refreshSelectionState();

private:
    void buildWidgets();
    void onProductLineSelectionChanged(QItemSelectionModel *sender);
    void onSpeakerSelectionChanged();
    void onPresetSelectionChanged();
    void onSortedModelReset();
    void updateCustomSection();
    //! Each list at least as wide as the widest entry it can show (after setupViews).
    void fitListsToContents();
    void updateDetails();
    void emptyPresetColumn();
    void emptySpeakerColumn();
    void clearProductLineSelections();
    //! Selects a product line of the sorted model in whichever list shows it.
    void selectProductLine(const QModelIndex &line);
    QPixmap componentPicture(const QModelIndex &index) const;

    std::shared_ptr<Tebil::DsdDddFacade> mSource;
    Tebil::XoverPresetListSortedModel *mSortedModel;
    XoverPresetOriginFilterModel *mOfficialFilter;
    XoverPresetOriginFilterModel *mOtherFilter;
    QAction *mHashAction;
    bool mBusy = false;

    QListView *mListProdLineOfficial = nullptr;
    QListView *mListProdLineCustom = nullptr;
    QListView *mListSpeaker = nullptr;
    QListView *mListPreset = nullptr;
    QWidget *mCustomSectionContainer = nullptr;
    QLabel *mLabelCustom = nullptr;
    QLabel *mLabelCustomWarningIcon = nullptr;
    QStackedWidget *mSpeakerStack = nullptr;
    QStackedWidget *mPresetStack = nullptr;
    QWidget *mSsPageList = nullptr;
    QWidget *mSsPageEmpty = nullptr;
    QWidget *mPsPageList = nullptr;
    QWidget *mPsPageEmpty = nullptr;
    QLabel *mDetailsLabelHead = nullptr;
    QLabel *mSpeakerImageLabel = nullptr;
    QLabel *mDetailsLabelBody = nullptr;
    QLabel *mDevStatusIcon = nullptr;
    QLabel *mDevStatusLabel = nullptr;
    QLabel *mLibStatusIcon = nullptr;
    QLabel *mLibStatusLabel = nullptr;
};

} // namespace ZlineCon
