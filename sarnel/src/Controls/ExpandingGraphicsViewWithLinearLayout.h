#pragma once

#include <QGraphicsView>
#include <QGraphicsWidget>

class GraphicsLinearLayout;

// A graphics widget that stretches across to its scene's rectangle and keeps its own length
// along its orientation; it follows the scene it is in.
class ExpandingGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit ExpandingGraphicsWidget(int orientation, QGraphicsItem* parent = nullptr);

    int orientation() const { return mOrientation; }

public slots:
    void expandTo(const QRectF& rect);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int mOrientation;
};

// A view that hosts a row (orientation 1) or a column (2) of graphics widgets in an ordinary
// widget layout: along its orientation it takes its content's preferred length and no more,
// across it fills the space it is given.
class ExpandingGraphicsViewWithLinearLayout : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ExpandingGraphicsViewWithLinearLayout(int orientation, QWidget* parent = nullptr);
    ~ExpandingGraphicsViewWithLinearLayout() override;

    // Callers add their items here.
    GraphicsLinearLayout* layout() const { return mLayout; }
    ExpandingGraphicsWidget* content() const { return mContent; }
    int orientation() const { return mOrientation; }
    // The content's preferred size with the frame: across the orientation it does not follow the
    // space the view was last given, or a view could grow but never shrink again.
    QSize sizeHint() const override;

public slots:
    void resizeToFit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int mOrientation;
    ExpandingGraphicsWidget* mContent;
    GraphicsLinearLayout* mLayout;
    QGraphicsScene* mScene;
};
