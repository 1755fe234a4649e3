/*
 * Builds the presets that the user preset tests share, on top of the DevPresets fixture. After the
 * suite setup, userPreset creates 6501 presets bound to mUserContext, and basePreset creates 6500
 * presets stripped of eqs, filters and stereo links. shapeEqs and shapeFilters then refill such a
 * base one channel at a time.
 */
#include "userpresetfixture.h"

#include "tebil/devpresets/userpresets/userpresetdescription.h"

#include "tebik/preset/tree/treeitem.h"

namespace DevPresetTest {

void UserPresets::SetUpTestSuite()
{
    // This static function hides the one in DevPresets, which therefore has to be called
    // explicitly below.
    Tebil::registerUserPresetDescription();
    DevPresets::SetUpTestSuite();
}

std::unique_ptr<Tebik::DPreset> UserPresets::userPreset() const
{
    auto p = sRepo->createOwnedPreset(6501);
    // User presets of one test get the same context object, so a change to mUserContext concerns
    // them all.
    p->setContext(mUserContext);
    return p;
}

namespace {
void shapeChildren(Tebik::DPreset &base, const char *channel, const QString &tag, const char *flags)
{
    const QString text = QString::fromLatin1(flags);
    Tebik::TreeItem *item = base.item(addr(channel));
    // One child per character: "s-s" gives three children with is-special true, false and true,
    // and an empty text leaves none.
    item->setChildCount(tag, text.size());
    for (int i = 0; i < text.size(); ++i)
        item->child(tag, i)->setChildValue(QStringLiteral("is-special"), text.at(i) == QLatin1Char('s'));
}
} // namespace

void UserPresets::shapeEqs(Tebik::DPreset &base, const char *channel, const char *flags)
{
    shapeChildren(base, channel, QStringLiteral("eq"), flags);
}

void UserPresets::shapeFilters(Tebik::DPreset &base, const char *channel, const char *flags,
                               const QList<int> &maxOrders)
{
    shapeChildren(base, channel, QStringLiteral("filter"), flags);
    Tebik::TreeItem *item = base.item(addr(channel));
    // maxOrders may be shorter than flags, and the remaining filters then keep their max-order. It
    // must not be longer, as there would be no filter at that index.
    for (int i = 0; i < maxOrders.size(); ++i)
        item->child(QStringLiteral("filter"), i)->setChildValue(QStringLiteral("max-order"), maxOrders.at(i));
}

std::unique_ptr<Tebik::DPreset> UserPresets::basePreset(int inputs, int outputs)
{
    auto base = preset(6500);
    Tebik::TreeItem *device = base->deviceItem();
    device->setChildCount(QStringLiteral("input"), inputs);
    device->setChildCount(QStringLiteral("output"), outputs);
    device->setChildCount(QStringLiteral("stereo-link"), 0);
    // Collected after the counts are set, so that the list holds the final channels.
    const QList<Tebik::TreeItem *> channels =
        device->children(QStringLiteral("input")) + device->children(QStringLiteral("output"));
    for (Tebik::TreeItem *channel : channels) {
        channel->setChildCount(QStringLiteral("eq"), 0);
        if (channel->xmlTag() == QLatin1String("output")) {
            channel->setChildCount(QStringLiteral("filter"), 0);
            channel->setChildValue(QStringLiteral("is-special"), false);
            channel->setChildValue(QStringLiteral("limiter-configurable"), false);
        }
    }
    device->setChildValue(QStringLiteral("name"), QStringLiteral("Base"));
    return base;
}

} // namespace DevPresetTest
