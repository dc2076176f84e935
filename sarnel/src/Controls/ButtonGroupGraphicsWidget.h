#pragma once

#include <QColor>
#include <QGraphicsWidget>

class ButtonGroup;
class QGraphicsGridLayout;
class SimpleButtonGraphicsWidget;

// A button group laid out in a grid over rounded background silhouettes: one spanning the
// buttons of a single row or column, else one per button.
class ButtonGroupGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit ButtonGroupGraphicsWidget(QGraphicsItem* parent = nullptr);

    SimpleButtonGraphicsWidget* addIconButton(const QIcon& icon, int id, int row, int column);
    SimpleButtonGraphicsWidget* addButton(const QString& offImage, const QString& onImage, int id, int row, int column);
    ButtonGroup* group() const { return mGroup; }
    QGraphicsGridLayout* grid() const { return mGrid; }
    void setHasAnalogousValues(bool hasAnalogousValues);
    void setInScope(bool inScope);
    void setSpacing(double spacing);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void buttonClicked(int id);

private:
    QGraphicsGridLayout* mGrid;
    ButtonGroup* mGroup;
    bool mInScope = true;
    QColor mBackgroundColor;
    double mSpacing = 2.0;
};
