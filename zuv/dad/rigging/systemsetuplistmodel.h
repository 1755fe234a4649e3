#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QAbstractListModel>
#include <QList>

#include <variant>

namespace Tebil {
class SpeakerLibrary;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * What a speaker system can be based on: the flying frames of a freely
 * composed array, or the complete setups of any other system. A row shows
 * the name and carries the id the editors store as the base setup. The
 * entries are copies, so the model never reads a description that went away.
 */
class SystemSetupListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using Entry = std::variant<Tebil::ComponentHeader, Tebil::SpeakerSystemDescription::Setup>;

    //! The library is not owned.
    explicit SystemSetupListModel(const Tebil::SpeakerLibrary *library, QObject *parent = nullptr);
    ~SystemSetupListModel() override;

    //! Refills the model within one reset.
    void setSystemDescription(const Tebil::SpeakerSystemDescription &description);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Display: the name; Qt::UserRole: the frame or setup id; nothing else.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<Entry> &entries() const { return mEntries; }

private:
    const Tebil::SpeakerLibrary *mLibrary;
    QList<Entry> mEntries;
};

} // namespace Dad
} // namespace Zuv
