#pragma once

#include <QGraphicsWidget>
#include <QPointer>
#include <QStringList>

class PropertyAccessor;

// The drop zone through which an effect takes a file's contents as a data property: a dropped
// file, one chosen in the file dialog (double click or "Set Data...") or "Clear Data" sets the
// path and the data properties together in one undo step. It paints nothing of its own.
class DataDropWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit DataDropWidget(QGraphicsItem* parent = nullptr);

    // Both accessors become the widget's own.
    void setPathAccessor(PropertyAccessor* accessor);
    void setDataAccessor(PropertyAccessor* accessor);
    PropertyAccessor* pathAccessor() const { return mPathAccessor; }
    PropertyAccessor* dataAccessor() const { return mDataAccessor; }
    // Wildcard patterns of accepted file names; none accepts every file.
    void setFilePatterns(const QStringList& patterns) { mFilePatterns = patterns; }
    QStringList filePatterns() const { return mFilePatterns; }

    // True without patterns, else when the file name matches one of them with letter case.
    virtual bool acceptsFile(const QString& path) const;
    // Sets the path and the file's bytes; the empty path clears both. A file that cannot be read
    // changes neither and is logged. False when nothing was set.
    virtual bool setDataFromFile(const QString& path);
    // The menu of the zone: "Set Data..." and "Clear Data" (enabled with data).
    QMenu* createContextMenu(QWidget* parent = nullptr);

public slots:
    void importData();
    void clearData();
    void updateToolTip();
    void updateDisplay();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    // Sets the file's data inside one undo step; a file that yields nothing leaves no step.
    void setDataInMacro(const QString& undoText, const QString& path);

    QPointer<PropertyAccessor> mPathAccessor;
    QPointer<PropertyAccessor> mDataAccessor;
    QStringList mFilePatterns;
};
