#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace Tebil {
class AbstractPersistentObject;
class AutoEqObject;
class ListenerObject;
class ListenerObjectsModel;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

class ExportAudienceDistributionDialog;
class LisoAreaGeomPage;
class LisoAreaGeomPageAnnularSector;
class LisoAreaGeomPageRect;
class LisoAreaGeomPageSector;
class LisoAreaGeomPageTrapez;
class LisoAveragePage;
class ObjectEditorHeader;
class WidgetModelConnector;

/*!
 * The "Audience" tab: edits one listener position, audience area or
 * averaging group at a time. Every field writes its column of the shown
 * object as it is edited and follows changes made elsewhere; the header
 * picks, renames, adds and removes objects, and the page below the position
 * fits the kind of the shown object.
 */
class ListenerObjectEditor : public QWidget
{
    Q_OBJECT

public:
    /*!
     * newObjectActions are the window's actions that create listener
     * objects; the header's add menu offers them, followed by a separator
     * and the clone action.
     */
    ListenerObjectEditor(Tebil::ScenarioDbManager *manager, QList<QAction *> newObjectActions,
                         QWidget *parent = nullptr);
    ~ListenerObjectEditor() override;

    //! Null while nothing is shown, and once the shown object is destroyed.
    Tebil::ListenerObject *currentObject() const;
    //! Shows object through the header's selector; objects of other models are ignored.
    void selectObject(Tebil::AbstractPersistentObject *object);
    //! Pops up the menu of new-object actions.
    void openAddMenu();
    //! "Export Distribution over Audience Area": the window places it in a menu; the editor owns it.
    QAction *exportAction() const { return mExportAction.get(); }
    QAction *cloneAction() const { return mCloneAction; }

    ObjectEditorHeader *header() const { return mHeader; }
    WidgetModelConnector *connector() const { return mConnector; }
    QWidget *basicControlsWidget() const { return mBasicControls; }
    QStackedWidget *extraStack() const { return mExtraStack; }
    LisoAreaGeomPageRect *rectPage() const { return mRectPage; }
    LisoAreaGeomPageSector *sectorPage() const { return mSectorPage; }
    LisoAreaGeomPageAnnularSector *annulPage() const { return mAnnulPage; }
    LisoAreaGeomPageTrapez *trapezPage() const { return mTrapezPage; }
    LisoAveragePage *averagePage() const { return mAveragePage; }
    QDoubleSpinBox *xBox() const { return mXBox; }
    QDoubleSpinBox *yBox() const { return mYBox; }
    QDoubleSpinBox *zBox() const { return mZBox; }
    QDoubleSpinBox *phiBox() const { return mPhiBox; }
    QComboBox *asymOriSelector() const { return mAsymOriSelector; }
    //! Total, A-weighted and C-weighted, in that order.
    QList<QDoubleSpinBox *> levelBoxes() const { return {mSplBox, mSplBoxA, mSplBoxC}; }
    QList<QLabel *> levelLabels() const { return {mSplBoxLabel, mSplBoxALabel, mSplBoxCLabel}; }
    QCheckBox *isComputedBox() const { return mIsComputedBox; }
    QComboBox *resolutionBox() const { return mResolutionBox; }
    QPushButton *colourButton() const { return mColourButton; }
    QPushButton *exportDistriButton() const { return mExportDistriButton; }
    QPushButton *createAutoEqButton() const { return mCreateAutoEqButton; }
    ExportAudienceDistributionDialog *exportDialog() const { return mExportDialog; }

Q_SIGNALS:
    //! After another object (or none) is shown; never for the object shown already.
    void showingObject(Tebil::ListenerObject *obj);
    void subsystemCreated(Tebil::AutoEqObject *obj);

private:
    void buildForm();
    void bindFields();
    void showRow(int row);
    void updateUi();
    void updateExportAction();
    void setLevelRowsVisible(bool visible);
    //! Binds page to the shown object and unbinds the other geometry pages.
    void showGeometryPage(LisoAreaGeomPage *page);
    void removeCurrent();
    void cloneCurrent();
    void createSubsystem();
    void changeColour();
    void exportDistribution();

    Tebil::ScenarioDbManager *mManager;
    Tebil::ListenerObjectsModel *mObjects;
    QPointer<Tebil::ListenerObject> mObject;
    QList<QMetaObject::Connection> mObjectConnections;
    WidgetModelConnector *mConnector;
    QAction *mCloneAction;
    std::unique_ptr<QAction> mExportAction;
    ExportAudienceDistributionDialog *mExportDialog;

    ObjectEditorHeader *mHeader = nullptr;
    QWidget *mBasicControls = nullptr;
    QDoubleSpinBox *mXBox = nullptr;
    QDoubleSpinBox *mYBox = nullptr;
    QDoubleSpinBox *mZBox = nullptr;
    QDoubleSpinBox *mPhiBox = nullptr;
    QComboBox *mAsymOriSelector = nullptr;
    QStackedWidget *mExtraStack = nullptr;
    LisoAreaGeomPageRect *mRectPage = nullptr;
    LisoAreaGeomPageSector *mSectorPage = nullptr;
    LisoAreaGeomPageAnnularSector *mAnnulPage = nullptr;
    LisoAreaGeomPageTrapez *mTrapezPage = nullptr;
    LisoAveragePage *mAveragePage = nullptr;
    QLabel *mSplBoxLabel = nullptr;
    QLabel *mSplBoxALabel = nullptr;
    QLabel *mSplBoxCLabel = nullptr;
    QDoubleSpinBox *mSplBox = nullptr;
    QDoubleSpinBox *mSplBoxA = nullptr;
    QDoubleSpinBox *mSplBoxC = nullptr;
    QCheckBox *mIsComputedBox = nullptr;
    QPushButton *mColourButton = nullptr;
    QComboBox *mResolutionBox = nullptr;
    QPushButton *mExportDistriButton = nullptr;
    QPushButton *mCreateAutoEqButton = nullptr;
};

} // namespace Zuv::Dad
