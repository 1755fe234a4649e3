/*
 * Lists the possible bases of a speaker system as rows of name and id. Each refill decides by the
 * system's kind whether the rows are frames from the library or the system's own complete setups,
 * and never mixes the two. Reading a row uses only the stored copies.
 */
#include "zuv/dad/rigging/systemsetuplistmodel.h"

#include "tebil/speakerdefs/libraries/speakerlibrary.h"

namespace Zuv {
namespace Dad {

namespace {
// Flown and ground-stacked frames carry an array; higher categories do not.
constexpr int setupListHighestFrameCategory = 1;
} // namespace

SystemSetupListModel::SystemSetupListModel(const Tebil::SpeakerLibrary *library, QObject *parent)
    : QAbstractListModel(parent)
    , mLibrary(library)
{
}

SystemSetupListModel::~SystemSetupListModel() = default;

// The library is read only here, so it must be alive during this call; data() does not need it.
void SystemSetupListModel::setSystemDescription(const Tebil::SpeakerSystemDescription &description)
{
    beginResetModel();
    mEntries.clear();
    if (description.isExtensible(QString())) {
        for (const QString &frameId : description.frameIds()) {
            const Tebil::ComponentHeader frame =
                mLibrary ? mLibrary->frameDescription(frameId) : Tebil::ComponentHeader();
            // Frames outside categories 0 and 1 are left out, so a row number need not match the
            // position in frameIds(). Identify a choice by its Qt::UserRole id.
            if (frame.kindWord() >= 0 && frame.kindWord() <= setupListHighestFrameCategory)
                mEntries.append(frame);
        }
    } else {
        for (const QString &setupId : description.completeSetupIds())
            mEntries.append(description.setup(setupId));
    }
    endResetModel();
}

int SystemSetupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mEntries.size());
}

QVariant SystemSetupListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mEntries.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return QVariant();
    const Entry &entry = mEntries.at(index.row());
    if (const auto *frame = std::get_if<Tebil::ComponentHeader>(&entry))
        return role == Qt::DisplayRole ? frame->info().name : frame->id();
    // An entry that is no frame can only be a setup, so std::get() finds its type here.
    const auto &setup = std::get<Tebil::SpeakerSystemDescription::Setup>(entry);
    return role == Qt::DisplayRole ? setup.name : setup.setupId;
}

} // namespace Dad
} // namespace Zuv
