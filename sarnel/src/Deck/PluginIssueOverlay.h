#pragma once

#include <QGraphicsWidget>

class DeckUnitGraphicsWidget;
class Plugin;

// Covers the unit of a plug-in effect or sound whose library supplies no description; a click
// offers to repair the record against a loaded library, or to remove its object.
class PluginIssueOverlay : public QGraphicsWidget
{
public:
    // None unless the target owns a plug-in record.
    static PluginIssueOverlay* createFor(QObject* target, DeckUnitGraphicsWidget* unit);

    explicit PluginIssueOverlay(Plugin* plugin, QGraphicsItem* parent = nullptr);

    Plugin* plugin() const { return mPlugin; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Plugin* mPlugin;
};
