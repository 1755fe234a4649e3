#pragma once

#include "zuv/tools/signalflow/abstractsignalflowdiagram.h"

#include <QList>
#include <QString>

/*!
 * The signal path of one input: the input and its master/room EQ, then per
 * output it feeds a row of crossover, channel EQ with delay, limiter and
 * speaker. The rows lie 75 pixels apart, centred on the input.
 */
class SignalFlowDiagram1xn : public AbstractSignalFlowDiagram
{
    Q_OBJECT

public:
    explicit SignalFlowDiagram1xn(QWidget *parent = nullptr);

    //! Creates every box, group and line; called once, right after construction.
    void build(int inputIndex, const QList<int> &outputs, const QString &inputName);
};
