#pragma once

#include <QWidget>

class QLabel;
class QMovie;

/*!
 * A translucent pane over the whole Designer window with a caption and a
 * busy animation, shown while a preset is written or downloaded and while
 * curves are exported. It follows the window's size.
 */
class HmxDevGlassOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HmxDevGlassOverlay(QWidget *window);

    QString titleText() const;
    QString detailText() const;
    QMovie *movie() const { return mMovie; }

    void showDownloading(const QString &presetName);
    void showComputingFir(const QString &name);
    void showBusy();
    void hideBusy();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *mTitle;
    QLabel *mDetail;
    QLabel *mAnimation;
    QMovie *mMovie;
};
