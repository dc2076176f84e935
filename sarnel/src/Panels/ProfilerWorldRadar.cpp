#include "Panels/ProfilerWorldRadar.h"

#include <QPainter>

ProfilerWorldRadar::ProfilerWorldRadar(QWidget* parent)
    : RadarWidget(parent)
{
    setViewSize(170);
    setEnabled(false);
}

void ProfilerWorldRadar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(&painter);
    drawGrid(&painter);
}
