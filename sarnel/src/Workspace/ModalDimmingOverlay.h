#pragma once

#include <QVariantAnimation>
#include <QWidget>

// Dims its window with a translucent black while any modal dialog is open. It takes no input,
// covers the whole window and fades in over 250 ms.
class ModalDimmingOverlay : public QWidget
{
public:
    explicit ModalDimmingOverlay(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateVisibility();

    QVariantAnimation mAnimation;
};
