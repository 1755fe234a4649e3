#pragma once

// Qt 5 leaves QHostAddress undeclared to the meta-type system; include this
// header instead of declaring it again (a second declaration does not compile).
#include <QHostAddress>
#include <QMetaType>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
Q_DECLARE_METATYPE(QHostAddress)
#endif
