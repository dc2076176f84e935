#pragma once

#include <QGraphicsWidget>
#include <QPixmap>

// One of the effects deck's images (the ":/Mixer" logos, placeholders and fader dividers), which
// live in a static library's resources.
QPixmap effectsDeckImage(const QString& resourcePath);

// A plug-in maker's logo in a panel: the picture at its own size, centred.
class PluginLogoGraphicsWidget : public QGraphicsWidget
{
public:
    explicit PluginLogoGraphicsWidget(const QString& resourcePath, QGraphicsItem* parent = nullptr);

    const QPixmap& pixmap() const { return mPixmap; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPixmap mPixmap;
};
