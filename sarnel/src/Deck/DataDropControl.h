#pragma once

#include "Controls/DataDropWidget.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"

class SimpleLabelGraphicsItem;

// The deck's drop zone for a file held in two properties (its path and its bytes): filled
// with a grey hint while empty, the quoted start of the data while only data is set, and the
// path, shortened in the middle, once a file is set.
class DataDropZone : public DataDropWidget
{
    Q_OBJECT
public:
    using DataDropWidget::DataDropWidget;

    // The text shown in a zone of the width.
    QString displayText(double width) const;
    bool hasPath() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A caption over a drop zone; the control is bound to the zone's data accessor.
class DataDropControl : public SinglePropertyControlGraphicsWidget
{
public:
    explicit DataDropControl(QGraphicsItem* parent = nullptr);

    DataDropZone* dropZone() const { return mZone; }
    SimpleLabelGraphicsItem* captionLabel() const { return mCaption; }

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void updateControlValue(const QVariant& value) override { Q_UNUSED(value); }
    void updateControlForDescriptorChange() override;

private:
    SimpleLabelGraphicsItem* mCaption;
    DataDropZone* mZone;
};
