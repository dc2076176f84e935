#pragma once

#include <QPainterPath>
#include <QWidget>

class SignalCompressor;
class QVBoxLayout;

// A frameless popup shaped like a speech bubble: a rounded body with a small arrow centred on
// its bottom edge, whose tip goes on the point it belongs to. Subclasses fill its vertical
// layout. The window mask follows the outline, and `closed` comes once after it hides.
class PopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PopupWidget(QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return mLayout; }
    // The bubble outline for the widget's present size, in widget coordinates.
    QPainterPath outline() const;
    // Moves the widget so that the middle of its bottom edge lies on the point.
    void showAt(const QPoint& point);
    // Shows the widget and activates it, so that it takes the keyboard focus.
    void popUp();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SignalCompressor* mClosing;
    QVBoxLayout* mLayout;
};
