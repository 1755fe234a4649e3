/*
 * Pins down the constant tag lists, type sets and address patterns, so that an accidental edit to
 * one of them fails a test. Tag lists are compared by content and order, or by size and selected
 * entries where they are longer. Pattern lists are turned into text by a local helper and checked
 * by size, first and last entry. The last test runs concrete addresses against some of those lists
 * to show what the patterns accept and refuse.
 */
#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/util/tagcodes.h"
#include "tebik/preset/tree/treevocabularies.h"

#include "testutil.h"

namespace {

// Writes each step as a slash, the tag and the index in brackets. A negative index stands for any
// index and is printed as a star, so a pattern for the gain of every input reads
// /device[0]/input[*]/gain[0].
QString patternText(const Tebik::TIBA &pattern)
{
    QString text;
    for (const auto &element : pattern) {
        text += QLatin1Char('/') + element.tag + QLatin1Char('[')
            + (element.index < 0 ? QStringLiteral("*") : QString::number(element.index)) + QLatin1Char(']');
    }
    return text;
}

TEST(ConstantsVocabulary, EqBandAndFilterTags)
{
    // Comparing whole lists also fixes the order of the tags, not just which ones are present.
    EXPECT_EQ(Tebik::eqBandChildTags,
              (QStringList{"eqtype", "frequency", "gain", "quality", "active"}));
    EXPECT_EQ(Tebik::filterChildTags.size(), 5);
    EXPECT_EQ(Tebik::filterChildTags.first(), "characteristic");
    EXPECT_EQ(Tebik::filterChildTags.last(), "active");
    EXPECT_EQ(Tebik::userPresetLoadChildren, (QStringList{"impedance", "extgain", "maxw"}));
    EXPECT_EQ(Tebik::userPresetPeakLimiterChildren, (QStringList{"powerthreshold", "active"}));
    EXPECT_EQ(Tebik::userPresetRmsLimiterChildren.size(), 4);
    EXPECT_EQ(Tebik::userPresetRmsLimiterChildren.at(2), "release-rate");
}

TEST(ConstantsVocabulary, EqTypesWithGainAndQuality)
{
    // Types 0, 9 and 11 must be in neither set, which catches a set that has grown too wide as
    // well as one that lacks an entry.
    const struct
    {
        int type;
        bool gain;
        bool quality;
    } cases[] = {{0, false, false}, {1, false, true},  {4, true, true},  {5, true, false},
                 {6, true, true},   {9, false, false}, {10, false, true}, {11, false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(Tebik::eqTypesWithGain.contains(c.type), c.gain) << c.type;
        EXPECT_EQ(Tebik::eqTypesWithQuality.contains(c.type), c.quality) << c.type;
    }
}

TEST(ConstantsVocabulary, LiveSyncTagSets)
{
    // The sets have no order, so their sizes are checked together with the membership of the delay
    // tags that set the two families apart.
    EXPECT_EQ(Tebik::liveSyncTags.size(), 16);
    EXPECT_EQ(Tebik::liveSyncTagsDaGlobal.size(), 15);
    // The DA family streams its 192 kHz delay, the others their plain delay.
    EXPECT_TRUE(Tebik::liveSyncTagsDaGlobal.contains("delay192"));
    EXPECT_FALSE(Tebik::liveSyncTagsDaGlobal.contains("delay"));
    EXPECT_TRUE(Tebik::liveSyncTags.contains("delay"));
    EXPECT_FALSE(Tebik::liveSyncTags.contains("delay192"));
    // Every live tag can be carried by a live command.
    for (const QSet<QString> *set : {&Tebik::liveSyncTags, &Tebik::liveSyncTagsDaGlobal}) {
        for (const QString &tag : *set)
            EXPECT_NE(Tebik::tagCodeTable.code(tag), 0) << tag.toStdString();
    }
}

TEST(ConstantsVocabulary, PatternListsFirstLastAndSize)
{
    // A null last entry marks a list with a single pattern; the loop then expects the first text
    // at both ends. Entries between first and last are covered by the size alone, so swapping two
    // of them goes unnoticed here.
    const struct
    {
        const Tebik::TIBAList *list;
        int size;
        const char *first;
        const char *last;
    } cases[] = {
        {&Tebik::outputInputRefPattern, 1, "/device[0]/output[*]/input-ref[0]", nullptr},
        {&Tebik::inputTypePattern, 1, "/device[0]/input[*]/inputtype[0]", nullptr},
        {&Tebik::inputsPattern, 1, "/device[0]/input[*]", nullptr},
        {&Tebik::lockFlagPatterns, 5, "/device[0]/delay-locked[0]",
         "/device[0]/xover-lock[*]/characteristic-locked[0]"},
        {&Tebik::devPresetValidationPatterns, 3, "/device[0]/output[*]/crossover-fir[0]/target-delay[0]",
         "/device[0]/output[*]/peaklimiter[0]/threshold-vpk[0]"},
        {&Tebik::userPresetChannelPatterns, 2, "/device[0]/input[*]", "/device[0]/output[*]"},
        {&Tebik::userPresetValuePatterns, 9, "/device[0]/input[*]/gain[0]", "/device[0]/name[0]"},
        {&Tebik::userPresetStructurePatterns, 8, "/device[0]/input[*]/inputtype[0]",
         "/device[0]/hardwareoutput[*]/output-map[0]"},
        {&Tebik::basicTabValuePatterns, 4, "/device[0]/output[*]/delay[0]", "/device[0]/output[*]/is-eq-pre-fir[0]"},
        {&Tebik::basicTabSubtreePatterns, 1, "/device[0]/output[*]/eq[*]", nullptr},
        {&Tebik::crossoverTabValuePatterns, 24, "/device[0]/xover-type[0]", "/device[0]/input[*]/hf-phase-fixed[0]"},
        {&Tebik::crossoverTabSubtreePatterns, 3, "/device[0]/output[*]/filter[*]",
         "/device[0]/input[*]/global-fir-target[0]"},
        {&Tebik::eqTabValuePatterns, 2, "/device[0]/output[*]/mute[0]", "/device[0]/output[*]/gain[0]"},
        {&Tebik::inputTabValuePatterns, 7, "/device[0]/output[*]/inputtype[0]", "/device[0]/fallback-to-aes[0]"},
        {&Tebik::limiterTabValuePatterns, 2, "/device[0]/output[*]/impedance[0]",
         "/device[0]/output[*]/limiter-type[0]"},
        {&Tebik::limiterTabSubtreePatterns, 4, "/device[0]/output[*]/band-rmslimiter[*]",
         "/device[0]/output[*]/peaklimiter[*]"},
    };
    for (const auto &c : cases) {
        // The size is asserted before first() and last() are called, since these need a list that
        // isn't empty. A mismatch ends the test, so later rows are not checked in that run.
        ASSERT_EQ(c.list->size(), c.size) << c.first;
        EXPECT_EQ(patternText(c.list->first()), QLatin1String(c.first));
        EXPECT_EQ(patternText(c.list->last()), QLatin1String(c.last ? c.last : c.first));
    }
    // This is a single address and not a pattern, so each step has a definite index, here 0.
    EXPECT_EQ(Tebik::inputFirAddress.toString(), "/device[0]/input[0]/fir[0]");
}

TEST(ConstantsVocabulary, PatternsSelectAddresses)
{
    using Tebik::TIAddr;
    // An index left out of the text counts as 0: /device/input[3]/gain fits
    // /device[0]/input[*]/gain[0], where the star takes the 3.
    EXPECT_TRUE(Tebik::userPresetValuePatterns.matches(TIAddr::fromString("/device/input[3]/gain")));
    EXPECT_TRUE(Tebik::userPresetValuePatterns.matches(TIAddr::fromString("/device/stereo-link[1]")));
    // The tag gain at the end is not enough. The extra eq step makes the address one level deeper
    // than the input gain pattern, and a pattern has to fit the whole path.
    EXPECT_FALSE(Tebik::userPresetValuePatterns.matches(TIAddr::fromString("/device/input[3]/eq[0]/gain")));
    EXPECT_TRUE(Tebik::lockFlagPatterns.matches(TIAddr::fromString("/device/xover-lock[2]/order-locked")));
    // A fixed index is binding: the pattern asks for device[0], so the same lock flag under
    // device[1] is refused, while the star after xover-lock accepts the 2 above.
    EXPECT_FALSE(Tebik::lockFlagPatterns.matches(TIAddr::fromString("/device[1]/delay-locked")));
    EXPECT_TRUE(Tebik::crossoverTabSubtreePatterns.matches(TIAddr::fromString("/device/output[4]/filter[1]")));
}

} // namespace
