#pragma once

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPair>
#include <QPen>
#include <QString>
#include <QWidget>

#include <memory>

class QwtLinearColorMap;

namespace Tebik {

/*!
 * The colours, brushes and numbers that painted widgets, delegates, models
 * and plots need and a style sheet cannot hand to code. One hidden widget
 * per process; the application style sheet sets its properties with
 * "qproperty-" rules on the selector "Tebik--GlobalStyleParams". It is also
 * the single access point for themed icons, which it caches.
 */
class GlobalStyleParams : public QWidget
{
    Q_OBJECT
    // Declaration order is the meta-object index the style sheet tools list.
    Q_PROPERTY(QColor linkIndicatorInSync READ linkIndicatorInSync MEMBER mLinkIndicatorInSync)
    Q_PROPERTY(QColor linkIndicatorSyncing READ linkIndicatorSyncing MEMBER mLinkIndicatorSyncing)
    Q_PROPERTY(QColor linkIndicatorOutOfSync READ linkIndicatorOutOfSync MEMBER mLinkIndicatorOutOfSync)
    Q_PROPERTY(QColor meterLevelLow READ meterLevelLow MEMBER mMeterLevelLow)
    Q_PROPERTY(QColor meterLevelMid READ meterLevelMid MEMBER mMeterLevelMid)
    Q_PROPERTY(QColor meterLevelLimit READ meterLevelLimit MEMBER mMeterLevelLimit)
    Q_PROPERTY(QColor meterLevelMuteLow READ meterLevelMuteLow MEMBER mMeterLevelMuteLow)
    Q_PROPERTY(QColor meterLevelMuteMid READ meterLevelMuteMid MEMBER mMeterLevelMuteMid)
    Q_PROPERTY(QColor meterLevelMuteLimit READ meterLevelMuteLimit MEMBER mMeterLevelMuteLimit)
    Q_PROPERTY(QColor meterLevelLimiterLow READ meterLevelLimiterLow MEMBER mMeterLevelLimiterLow)
    Q_PROPERTY(QColor meterLevelLimiterMid READ meterLevelLimiterMid MEMBER mMeterLevelLimiterMid)
    Q_PROPERTY(QColor meterBackground READ meterBackground MEMBER mMeterBackground)
    Q_PROPERTY(double meterLevelColourSection READ meterLevelColourSection MEMBER mMeterLevelColourSection)
    Q_PROPERTY(QColor semiAlertFontColor READ semiAlertFontColor MEMBER mSemiAlertFontColor)
    Q_PROPERTY(QColor alertFontColor READ alertFontColor MEMBER mAlertFontColor)
    Q_PROPERTY(QColor tableFontColourWeak READ tableFontColourWeak MEMBER mTableFontColourWeak)
    Q_PROPERTY(QColor weakFontColor READ weakFontColor MEMBER mWeakFontColor)
    Q_PROPERTY(QColor linkFontColor READ linkFontColor MEMBER mLinkFontColor)
    Q_PROPERTY(QColor delayAlignColourReference READ delayAlignColourReference MEMBER mDelayAlignColourReference)
    Q_PROPERTY(QColor delayAlignColourIrrelevant READ delayAlignColourIrrelevant MEMBER mDelayAlignColourIrrelevant)
    Q_PROPERTY(QColor delayAlignColourContributing READ delayAlignColourContributing MEMBER mDelayAlignColourContributing)
    Q_PROPERTY(QColor delayAlignColourIncorrect READ delayAlignColourIncorrect MEMBER mDelayAlignColourIncorrect)
    Q_PROPERTY(QColor eqTableHoverBorder READ eqTableHoverBorder MEMBER mEqTableHoverBorder)
    Q_PROPERTY(int eqTableIconSize READ eqTableIconSize MEMBER mEqTableIconSize)
    Q_PROPERTY(QColor listenerObjectBorder READ listenerObjectBorder MEMBER mListenerObjectBorder)
    Q_PROPERTY(QColor listenerObjectBorderActive READ listenerObjectBorderActive MEMBER mListenerObjectBorderActive)
    Q_PROPERTY(QColor drawOnButtonColour READ drawOnButtonColour MEMBER mDrawOnButtonColour)
    Q_PROPERTY(QColor primaryCurveColour READ primaryCurveColour MEMBER mPrimaryCurveColour)
    Q_PROPERTY(QColor devCtlCusConCurveColour READ devCtlCusConCurveColour MEMBER mDevCtlCusConCurveColour)
    Q_PROPERTY(QBrush tableRadioCheckedBrush READ tableRadioCheckedBrush MEMBER mTableRadioCheckedBrush)
    Q_PROPERTY(QBrush tableRadioHoveredBrush READ tableRadioHoveredBrush MEMBER mTableRadioHoveredBrush)
    Q_PROPERTY(QColor colourCycleBaseColour READ colourCycleBaseColour MEMBER mColourCycleBaseColour)
    Q_PROPERTY(double colourCycleHueDistance READ colourCycleHueDistance MEMBER mColourCycleHueDistance)
    Q_PROPERTY(QColor octaveCycleBaseColour READ octaveCycleBaseColour MEMBER mOctaveCycleBaseColour)
    Q_PROPERTY(QColor octaveCycleHighlightColour READ octaveCycleHighlightColour MEMBER mOctaveCycleHighlightColour)
    Q_PROPERTY(int defaultCornerRadius READ defaultCornerRadius MEMBER mDefaultCornerRadius)
    Q_PROPERTY(QBrush mappingColourMap READ mappingColourMap MEMBER mMappingColourMap)
    Q_PROPERTY(QBrush blockItemBackgroundBrush READ blockItemBackgroundBrush MEMBER mBlockItemBackgroundBrush)
    Q_PROPERTY(QColor frameColour READ frameColour MEMBER mFrameColour)

public:
    //! The icon factory the application installs; the style object caches
    //! what it makes.
    class IconProvider
    {
    public:
        virtual QIcon pixmapIcon(const QString &name, int variant, const QString &onName) = 0;
        //! With a non-empty \a onName its drawing is the icon's On state.
        virtual QIcon svgIcon(const QString &name, int variant, const QString &onName) = 0;
        virtual QIcon muteIcon() = 0;
        virtual QIcon numberIcon(int number, bool variant) = 0;
        virtual ~IconProvider();
    };

    //! The process-wide object, made on first use; null once the application
    //! object has begun to go away.
    static GlobalStyleParams *instance();

    //! Styles the object with \a styleSheet, keeps \a reportStyleSheet and
    //! takes over \a provider. Icons already made stay cached.
    void applyStyle(const QString &styleSheet, const QString &reportStyleSheet,
                    std::unique_ptr<IconProvider> provider);

    //! The cached themed icon; the provider is asked once per key.
    QIcon icon(const QString &name, int variant, const QString &onName = QString());
    QIcon numberIcon(int number, bool variant);
    QIcon muteIcon() const { return mMuteIcon; }
    IconProvider *iconProvider() const { return mIconProvider.get(); }

    //! Black or white, whichever reads better on \a background.
    QColor contrastColour(const QColor &background) const;
    QColor cycleColour(int i) const;
    QColor octaveColour(int i, bool highlight) const;
    //! A new colour map that the caller owns.
    QwtLinearColorMap *mappingColorMap() const;
    QPen cusConCurvePen() const;

    //! The report style sheet handed to the last applyStyle.
    QString reportStyleSheet;

    QColor linkIndicatorInSync() const { return mLinkIndicatorInSync; }
    QColor linkIndicatorSyncing() const { return mLinkIndicatorSyncing; }
    QColor linkIndicatorOutOfSync() const { return mLinkIndicatorOutOfSync; }
    QColor meterLevelLow() const { return mMeterLevelLow; }
    QColor meterLevelMid() const { return mMeterLevelMid; }
    QColor meterLevelLimit() const { return mMeterLevelLimit; }
    QColor meterLevelMuteLow() const { return mMeterLevelMuteLow; }
    QColor meterLevelMuteMid() const { return mMeterLevelMuteMid; }
    QColor meterLevelMuteLimit() const { return mMeterLevelMuteLimit; }
    QColor meterLevelLimiterLow() const { return mMeterLevelLimiterLow; }
    QColor meterLevelLimiterMid() const { return mMeterLevelLimiterMid; }
    QColor meterBackground() const { return mMeterBackground; }
    double meterLevelColourSection() const { return mMeterLevelColourSection; }
    QColor semiAlertFontColor() const { return mSemiAlertFontColor; }
    QColor alertFontColor() const { return mAlertFontColor; }
    QColor tableFontColourWeak() const { return mTableFontColourWeak; }
    QColor weakFontColor() const { return mWeakFontColor; }
    QColor linkFontColor() const { return mLinkFontColor; }
    QColor delayAlignColourReference() const { return mDelayAlignColourReference; }
    QColor delayAlignColourIrrelevant() const { return mDelayAlignColourIrrelevant; }
    QColor delayAlignColourContributing() const { return mDelayAlignColourContributing; }
    QColor delayAlignColourIncorrect() const { return mDelayAlignColourIncorrect; }
    QColor eqTableHoverBorder() const { return mEqTableHoverBorder; }
    int eqTableIconSize() const { return mEqTableIconSize; }
    QColor listenerObjectBorder() const { return mListenerObjectBorder; }
    QColor listenerObjectBorderActive() const { return mListenerObjectBorderActive; }
    QColor drawOnButtonColour() const { return mDrawOnButtonColour; }
    QColor primaryCurveColour() const { return mPrimaryCurveColour; }
    QColor devCtlCusConCurveColour() const { return mDevCtlCusConCurveColour; }
    QBrush tableRadioCheckedBrush() const { return mTableRadioCheckedBrush; }
    QBrush tableRadioHoveredBrush() const { return mTableRadioHoveredBrush; }
    QColor colourCycleBaseColour() const { return mColourCycleBaseColour; }
    double colourCycleHueDistance() const { return mColourCycleHueDistance; }
    QColor octaveCycleBaseColour() const { return mOctaveCycleBaseColour; }
    QColor octaveCycleHighlightColour() const { return mOctaveCycleHighlightColour; }
    int defaultCornerRadius() const { return mDefaultCornerRadius; }
    QBrush mappingColourMap() const { return mMappingColourMap; }
    QBrush blockItemBackgroundBrush() const { return mBlockItemBackgroundBrush; }
    //! The edge the style sheet draws around framed widgets, for frames painted in code.
    QColor frameColour() const { return mFrameColour; }

    ~GlobalStyleParams() override;

private:
    GlobalStyleParams();

    QColor mLinkIndicatorInSync{Qt::green};
    QColor mLinkIndicatorSyncing{Qt::yellow};
    QColor mLinkIndicatorOutOfSync{Qt::red};
    QColor mMeterLevelLow{Qt::darkGreen};
    QColor mMeterLevelMid{Qt::green};
    QColor mMeterLevelLimit{Qt::red};
    QColor mMeterLevelMuteLow{80, 80, 80};
    QColor mMeterLevelMuteMid{100, 100, 100};
    QColor mMeterLevelMuteLimit{120, 120, 120};
    QColor mMeterLevelLimiterLow{Qt::yellow};
    QColor mMeterLevelLimiterMid{Qt::yellow};
    QColor mMeterBackground{Qt::black};
    double mMeterLevelColourSection = 0.67;
    QColor mSemiAlertFontColor{Qt::darkYellow};
    QColor mAlertFontColor{Qt::red};
    QColor mTableFontColourWeak{Qt::gray};
    QColor mWeakFontColor{Qt::gray};
    QColor mLinkFontColor{Qt::blue};
    QColor mDelayAlignColourReference{Qt::white};
    QColor mDelayAlignColourIrrelevant{Qt::gray};
    QColor mDelayAlignColourContributing{Qt::blue};
    QColor mDelayAlignColourIncorrect{Qt::red};
    QColor mEqTableHoverBorder{Qt::blue};
    int mEqTableIconSize = 20;
    QColor mListenerObjectBorder{Qt::lightGray};
    QColor mListenerObjectBorderActive{Qt::white};
    QColor mDrawOnButtonColour{Qt::black};
    QColor mPrimaryCurveColour{Qt::white};
    QColor mDevCtlCusConCurveColour{Qt::yellow};
    QBrush mTableRadioCheckedBrush{Qt::white};
    QBrush mTableRadioHoveredBrush{Qt::gray};
    QColor mColourCycleBaseColour{Qt::yellow};
    double mColourCycleHueDistance = 97.5;
    QColor mOctaveCycleBaseColour = QColor::fromHsv(330, 160, 190);
    QColor mOctaveCycleHighlightColour = QColor::fromHsv(330, 160, 220);
    int mDefaultCornerRadius = 0;
    QBrush mMappingColourMap{Qt::white};
    QBrush mBlockItemBackgroundBrush{Qt::black};
    QColor mFrameColour{80, 80, 80};

    std::unique_ptr<IconProvider> mIconProvider;
    QIcon mMuteIcon;
    QHash<QPair<QString, int>, QIcon> mSvgIcons;
    QHash<QPair<int, bool>, QIcon> mNumberIcons;
};

//! \a base turned by trunc(i * step) degrees of hue, opaque.
QColor hueShifted(const QColor &base, double step, int i);

/*!
 * The style object's themed icon, or an empty icon while no icon provider is
 * installed (tests, batch modes) or once the style object is gone.
 */
QIcon themedIcon(const QString &name, int variant, const QString &onName = QString());

} // namespace Tebik
