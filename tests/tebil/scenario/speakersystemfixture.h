#pragma once
// A speaker library loaded from an archive the test writes: a box that may
// follow itself at four angles, a fixed-angle box, a subwoofer, a flown and a
// ground-stack frame, and systems of every kind built from them.

#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace SpeakerSystemFixture {

//! Definition "sd"; systems: line (free array), dspline (free array with own DSP), single,
//! cluster (setups "closed", "open" and "ghost", a setup naming a component nobody defines).
class Library
{
public:
    //! Frame and connection changes go into the descriptor before it is written; the files (name, content)
    //! go into the archive too, in place of the fixture's own file of that name.
    explicit Library(const std::function<void(QJsonObject &)> &edit = {},
                     const QList<QPair<QString, QByteArray>> &files = {});

    const Tebil::SpeakerLibrary &library() const { return *mLibrary; }
    //! The archive the library was loaded from, for installing it elsewhere.
    QString archivePath() const { return mDir.filePath(QStringLiteral("systems.tvsd")); }

    //! A system placed with the components (id without the "sd." prefix, angle) and parameter values.
    Tebil::Dad::SpeakerSystemData system(const QString &systemId, const QList<QPair<QString, double>> &components,
                                         const QString &setupId = QString(),
                                         const Tebil::ParameterValues &values = {}) const;
    static Tebil::DeviceIdentity identity(const QString &systemId, const QList<QPair<QString, double>> &components,
                                          const QString &setupId = QString(),
                                          const Tebil::ParameterValues &values = {});

private:
    QTemporaryDir mDir;
    std::unique_ptr<Tebil::SpeakerLibrary> mLibrary;
};

} // namespace SpeakerSystemFixture
