#pragma once

#include <QWidget>

class QLabel;
class QTableView;

namespace Tebik {
class DPreset;
class TIAddr;
class XoverPresetInfoProvider;
} // namespace Tebik

namespace ZlineCon {

class OutputConfigurationModel;
class RoutingTableDelegate;
class RoutingTableHeaderViewInput;

/*!
 * The table of logical channels against outputs in which a click assigns
 * or unassigns a channel, with the list of problems of the assignment below.
 */
class OutputConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OutputConfigurationWidget(QWidget *parent = nullptr);
    ~OutputConfigurationWidget() override;

    bool isValid() const;
    //! What keeps the assignment from being valid, one sentence each, as listed below the table.
    QStringList problems() const;
    QList<QList<int>> assignments() const;
    void load(const Tebik::DPreset &preset, const Tebik::XoverPresetInfoProvider &provider);
    void setHighlightedChannel(const Tebik::TIAddr &channel);
    void refreshChannelNames(const Tebik::DPreset &preset);
    void apply(Tebik::DPreset &preset) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    //! After every change of the model's data (hover included) and every reset, problems already shown.
    void configurationChanged();

private:
    void updateProblems();
    void placeCornerLabel();

    QTableView *mView;
    QLabel *mCornerLabel;
    QLabel *mProblems;
    RoutingTableHeaderViewInput *mHeader;
    OutputConfigurationModel *mModel;
    RoutingTableDelegate *mDelegate;
};

} // namespace ZlineCon
