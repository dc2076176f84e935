#pragma once

#include "Controls/ControlContext.h"
#include "EventEditor/Retained.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QDialog>

class BulkEditWatcher;
class Event;
class Parameter;
class QLineEdit;
class QMenu;

// Asks for a parameter's name and range when it is added or edited; built-in kinds other than
// distance are taken as they are, without asking.
class ParameterRangeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ParameterRangeDialog(Parameter* parameter, QWidget* parent = nullptr);

    // True when the values may be applied: accepted with a valid range.
    bool execute();
    QString name() const;
    QPair<double, double> range() const;
    QLineEdit* nameEdit() const { return mName; }
    QLineEdit* minimumEdit() const { return mMinimum; }
    QLineEdit* maximumEdit() const { return mMaximum; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Retained<Parameter> mParameter;
    QLineEdit* mName;
    QLineEdit* mMinimum;
    QLineEdit* mMaximum;
};

// The tab bar of the editor: one tab per axis of the event, each page the axis's ruler. The
// timeline's tab stays first. Its context menu adds, edits, deletes and copies parameters, a
// double click renames one, and a dragged tab reports the whole drag once it is released.
class ParameterBar : public TabWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ParameterBar(QWidget* parent = nullptr);

    bool isTabMovable(int index) const override;
    bool isTabRenamable(int index) const override;
    bool hasAddTabButton() const override;
    void renameTab(int index, const QString& text) override;

    Parameter* parameterOfTab(int index) const;
    int tabOfParameter(Parameter* parameter) const;
    Parameter* parameterAt(const QPoint& point) const;
    // The context menu for a point of the bar, as the bar shows it.
    QMenu* createContextMenu(const QPoint& point);
    // "Parameter %1" with the smallest number no parameter of the event is named with (exactly).
    static QString newParameterName(const Event* event);

signals:
    void parameterTabMoved(int from, int to);

public slots:
    void updateTabTextColorForParameter(BulkEditWatcher* watcher = nullptr);
    void addUserParameter();
    void addDistanceParameter();
    void addConeAngleParameter();
    void addDirectionParameter();
    void addElevationParameter();
    void addEventOrientationParameter();
    void editParameter();
    void deleteParameter();
    void copyParameterToAll();
    void selectParameterInDeck(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void recordMove(int from, int to);
    void addParameter(const char* entity, const QString& name);
    QList<Parameter*> equivalentsOf(Parameter* parameter) const;
    QList<Event*> equivalentEventsOf(Event* event) const;

    int mDragFrom = -1;
    int mDragTo = -1;
    QPoint mMenuPosition;
};
