#pragma once

#include <QAbstractButton>
#include <QIcon>

// The icon push button of transport bars and strips: paints its icon's pixmap centred, in the
// disabled mode while disabled and in the "on" state while checked or pressed. With the
// self-toggle flag cleared a click only emits its signals: the checked state then comes from
// whoever the caller connects to it.
class SimpleButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SimpleButton(const QIcon& icon, QWidget* parent = nullptr);

    bool selfToggle() const { return mSelfToggle; }
    void setSelfToggle(bool on) { mSelfToggle = on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    bool mSelfToggle = true;
};
