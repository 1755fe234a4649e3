#include "tebik/preset/util/htmllist.h"

namespace Tebik {

namespace {

QString wrapItems(const QStringList &items, QLatin1String open, QLatin1String close)
{
    QString html = open;
    for (const QString &item : items)
        html += QLatin1String("<li>") + item + QLatin1String("</li>");
    html += close;
    return html;
}

} // namespace

QString htmlList(const QStringList &items)
{
    return wrapItems(items, QLatin1String("<ul>"), QLatin1String("</ul>"));
}

QString htmlOrderedList(const QStringList &items)
{
    return wrapItems(items, QLatin1String("<ol>"), QLatin1String("</ol>"));
}

} // namespace Tebik
