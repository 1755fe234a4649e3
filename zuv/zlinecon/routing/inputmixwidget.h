#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QTableView;

namespace Tebik {
class DPreset;
class TIAddr;
} // namespace Tebik

namespace ZlineCon {

class InputMixModel;

/*!
 * The input mix as a routing table: channels down, physical inputs across,
 * with the cell under the mouse marked. The operations go straight to the
 * model.
 */
class InputMixWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InputMixWidget(QWidget *parent = nullptr);
    ~InputMixWidget() override;

    //! Throws TreeItemDataOutOfRange for an "inputtype" outside 0 to 39.
    void readPreset(const Tebik::DPreset &preset);
    void writePreset(Tebik::DPreset &preset) const;
    void setHighlightedChannel(const Tebik::TIAddr &channel);
    void setOutputLabels(const QList<QList<int>> &outputsPerChannel);
    void setNetworkInputsAvailable(bool available);
    void refreshChannelNames(const Tebik::DPreset &preset);
    void refreshFallbacks(const Tebik::DPreset &preset);

    InputMixModel *model() const { return mModel; }
    QTableView *view() const { return mView; }
    QLabel *caption() const { return mCaption; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeCaption();

    InputMixModel *mModel;
    QTableView *mView;
    QLabel *mCaption;
};

} // namespace ZlineCon
