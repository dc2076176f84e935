#pragma once

#include "Controls/EditableSimpleLabelGraphicsItem.h"

#include <QPixmap>

class Module;

// The name in an instrument's title strip: a sound's label edits its name in place on a double
// click; an event instrument shows the reference icon before it; a sound whose file is being
// downloaded shows the download's progress instead.
class ModuleLabelGraphicsWidget : public EditableSimpleLabelGraphicsItem
{
    Q_OBJECT
public:
    ModuleLabelGraphicsWidget(Module* module, QGraphicsItem* parent = nullptr);

    QPixmap icon() const { return mIcon; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateProgress(qlonglong bytes, qlonglong total);

private:
    QPixmap mIcon;
};
