#pragma once

#include <QScrollBar>

// A scroll bar that shows only while there is something to scroll.
class AutoHideScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit AutoHideScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

public slots:
    void setVisibleFromRange(int minimum, int maximum);
};
