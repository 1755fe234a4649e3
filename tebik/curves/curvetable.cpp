#include "tebik/curves/curvetable.h"

#include <QIODevice>
#include <QTextStream>

namespace Tebik {

bool writeCurveTableText(const QVector<double> &frequencies, const QList<NamedCurve> &curves, QIODevice *out)
{
    for (const NamedCurve &curve : curves) {
        if (curve.second.size() < frequencies.size())
            return false;
    }
    QTextStream stream(out);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    stream.setCodec("UTF-8");
#endif
    stream.setRealNumberNotation(QTextStream::FixedNotation);
    stream.setRealNumberPrecision(2);
    stream << "f [Hz]";
    for (const NamedCurve &curve : curves)
        stream << '\t' << curve.first;
    stream << '\n';
    for (int i = 0; i < frequencies.size(); ++i) {
        stream << frequencies.at(i);
        for (const NamedCurve &curve : curves)
            stream << '\t' << curve.second.at(i);
        stream << '\n';
    }
    stream.flush();
    return true;
}

} // namespace Tebik
