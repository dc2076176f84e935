#pragma once

#include <QProxyStyle>

// A view that paints the drop indicator of a drag over it itself; the application style hands
// it the indicator.
class OwnDropIndicator
{
public:
    virtual void drawDropIndicator(const QStyleOption& option, QPainter* painter) const = 0;

protected:
    ~OwnDropIndicator() = default;
};

// The application's widget style: "fusion" without focus frames, with 11-pixel scroll bars,
// tab widgets without frame padding, and the own drop indicator of views that paint one.
class ApplicationProxyStyle : public QProxyStyle
{
public:
    ApplicationProxyStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
        const QWidget* widget = nullptr) const override;
};
