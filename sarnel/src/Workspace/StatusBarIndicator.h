#pragma once

#include "Framework/PaintedIcon.h"

#include <QWidget>

class SimpleButton;

// A status-bar indicator: one checkable button showing a short text badge that can blink to
// draw attention; pressing it calls activate. Only the indicator sets the checked state.
class StatusBarIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBarIndicator(QWidget* parent = nullptr);

    SimpleButton* button() const { return mButton; }
    QString badgeText() const { return mBadge.text; }
    QColor badgeColor() const { return mBadge.color; }
    bool isFlashing() const { return mFlashCount != 0; }

    void setBadge(const QString& text, const QColor& color);
    // Stops any blinking, sets the button's state and, for a count above 0, toggles it twice
    // per count on the shared flashing timer's ticks, ending in that state.
    void setCheckedAndFlash(bool checked, int flashes);

protected slots:
    virtual void activate() = 0;

private slots:
    void toggleFlash();

private:
    SimpleButton* mButton;
    IconPainter mBadge;
    int mFlashCount = 0;
};
