#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QWidget>

// The one-line text label of the graphics-view editors: shortens its text to its space by
// abbreviation and eliding, shows the full text as a tooltip when shortening may hide
// something, can stand vertically and can act as a hyperlink.
class SimpleLabelGraphicsItem : public QGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };
    enum TooltipMode { AlwaysTooltip = 0, NeverTooltip = 1, TooltipWhenShortened = 2 };

    explicit SimpleLabelGraphicsItem(QGraphicsItem* parent = nullptr);
    SimpleLabelGraphicsItem(const QString& text, QGraphicsItem* parent = nullptr);
    SimpleLabelGraphicsItem(const QString& text, int orientation, QGraphicsItem* parent = nullptr);

    QString text() const { return mText; }
    void setText(const QString& text);
    // What is painted and measured: the text after abbreviation and eliding.
    QString shownText() const { return mShownText; }

    QFont labelFont() const { return mFont; }
    void setLabelFont(const QFont& font);
    QColor color() const { return mColor; }
    void setColor(const QColor& color);
    void setHyperlink(bool hyperlink);
    bool isHyperlink() const { return mHyperlink; }
    int orientation() const { return mOrientation; }

    // The text rectangle: the bounding rectangle with the two offsets added to its corners.
    QRectF textRect() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Draws the shown text into a rectangle.
    virtual void paintText(QPainter* painter, const QRectF& rect);

    Qt::Alignment alignment = Qt::AlignCenter;
    Qt::TextElideMode elideMode = Qt::ElideNone;
    int tooltipMode = TooltipWhenShortened;
    // Below 0 no abbreviation, 0 to the text rectangle's width, above 0 to that many characters.
    int maximumCharacters = -1;
    QPointF topLeftOffset;
    QPointF bottomRightOffset;

signals:
    void hyperlinkClicked();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void applyOrientation(int orientation);

    QFont mFont;
    QColor mColor = Qt::black;
    QString mText;
    QString mShownText;
    int mOrientation = Horizontal;
    bool mHyperlink = false;
    bool mHovered = false;
};

// The plain-widget counterpart: a text painted in the widget's font.
class SimpleLabel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    QString text() const { return mText; }

public slots:
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
};
