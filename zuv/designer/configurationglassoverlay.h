#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

/*!
 * The half-transparent cover of a tab whose FIRs would change if recomputed,
 * with the button that asks for the recomputation. Its owner sizes it.
 */
class ConfigurationGlassOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigurationGlassOverlay(QWidget *parent = nullptr);

    //! Puts the reason's text into the message and shows the overlay on top of its siblings.
    void showReason(int reason);

    QString message() const;
    QPushButton *recomputeButton() const { return mButton; }

Q_SIGNALS:
    void unblockedByUser();

private:
    QLabel *mLabel;
    QPushButton *mButton;
};
