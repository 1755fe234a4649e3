#pragma once

#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/treeitemhelpers.h"
#include "tebik/widgets/eq/eqtablemodels.h"

#include <QColor>
#include <QList>
#include <QPointer>

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil::Cus {
class DeviceWatcher;
} // namespace Tebil::Cus

namespace ZlineCon {

/*!
 * The EQ bands of one channel of a device's live preset, followed by the
 * parametric EQ bands that the device's custom controls add to the channel.
 * Those rows are read-only: their values live in the custom controls, not in
 * the preset, and they take band slots of the channel.
 */
class Amp2EqTableModel : public Tebik::EqTableModel
{
    Q_OBJECT

public:
    //! Qt::UserRole + 13: true for the rows of custom-control bands.
    static constexpr int ExternalRole = Qt::UserRole + 13;

    //! Neither the watcher nor the repository is owned.
    Amp2EqTableModel(Tebil::Cus::DeviceWatcher *watcher, const Tebik::DeviceConfigRepo *configRepo,
                     QObject *parent = nullptr);

    void setColours(const QColor &active, const QColor &inactive, const QColor &external);

    //! The channel's own bands.
    int ownRowCount() const { return AbstractTreeTableModel::rowCount(); }
    const QList<Tebik::EqBand> &externalBands() const { return mExternal; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! Whether one more own band fits beside the own and the custom-control bands.
    bool canAppendItem() const override;
    bool canAddRow() const { return canAppendItem(); }
    void presetAttached() override;

    //! The display name of an EQ type code, empty for an unknown code.
    static QString longTypeName(int eqType);

private:
    void resizeExternalRows();
    void onDefinitionsChanged();
    void onValuesChanged();
    QString unitOf(const QString &tag) const;

    QPointer<Tebil::Cus::DeviceWatcher> mWatcher;
    const Tebik::DeviceConfigRepo *mConfigRepo;
    QList<Tebik::EqBand> mExternal;
    QColor mActiveColour{Qt::green};
    QColor mInactiveColour{Qt::gray};
    QColor mExternalColour{Qt::red};
};

} // namespace ZlineCon
