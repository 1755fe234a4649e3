#pragma once

#include "tebik/config/amplifierrouting.h"
#include "tebik/config/hardwareoutputroute.h"

#include <QDialog>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

/*!
 * Edits the custom routing of an amplifier: which output feeds each hardware
 * output and whether it is phase-inverted. The device type's tables decide
 * which hardware outputs may be bridged and which may share one signal; OK is
 * offered only for a routing they allow.
 */
class CustomRoutingModeDialog : public QDialog
{
    Q_OBJECT

public:
    //! The result of checking one routing against a device type.
    struct RoutingCheck
    {
        bool bridgeOfMoreThanTwo = false;
        bool sourcesNotInOrder = false;
        bool nothingRouted = false;
        bool unsupportedBridging = false;
        bool unsupportedChannels = false;
        //! (first, second) hardware output of every supported bridge.
        QList<QPair<int, int>> bridges;
        //! Hardware outputs that carry one signal in parallel, group by group.
        QList<QList<int>> sameSignalGroups;

        bool hasError() const
        {
            return bridgeOfMoreThanTwo || sourcesNotInOrder || nothingRouted || unsupportedBridging
                   || unsupportedChannels;
        }
    };

    /*!
     * Starts from the routing of \a configuration's bridging mode; a row is
     * shown for every hardware output that mode routes.
     */
    CustomRoutingModeDialog(int deviceType, const Tebik::AmplifierRouting &configuration, QWidget *parent = nullptr);
    ~CustomRoutingModeDialog() override;

    /*!
     * One {"source", "phase_invert"} object per hardware output up to the
     * last row; hardware outputs without a row are not routed.
     */
    QJsonArray routingJson() const;
    //! The edited routing, hardware output by hardware output, up to the last row.
    QList<Tebik::HardwareOutputRoute> routing() const;

    static RoutingCheck checkRouting(int deviceType, const QList<Tebik::HardwareOutputRoute> &routing);
    //! The lines shown for a check: what is bridged and shared, or what is wrong.
    static QStringList routingMessage(const RoutingCheck &check);

    QLabel *messageLabel() const { return mMessageLabel; }
    QPushButton *okButton() const { return mOkButton; }
    //! The source box and phase button of a hardware output's row; nulls without a row.
    QPair<QComboBox *, QPushButton *> rowWidgets(int hardwareOutput) const { return mRowWidgets.value(hardwareOutput); }
    QList<int> rows() const { return mRows; }

private:
    void fillSourceCombo(QComboBox *box, int outputs);
    void validate();

    int mDeviceType;
    //! Hardware outputs with a row, ascending.
    QList<int> mRows;
    QMap<int, QPair<QComboBox *, QPushButton *>> mRowWidgets;
    QPushButton *mOkButton = nullptr;
    QLabel *mMessageLabel = nullptr;
};
