#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class ButtonGroupGraphicsWidget;
class QGraphicsView;
class QLabel;
class ProfilerGraphMetrics;
class ProfilerTrack;

// The switch of an editor between its tracks and its strips (the API capture in profiler
// windows); a click on the separator keeps the current choice.
class EditorTypeWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit EditorTypeWidget(QWidget* parent = nullptr);
    ~EditorTypeWidget() override;

    ButtonGroupGraphicsWidget* buttonGroup() const { return mGroup; }
    QGraphicsView* view() const { return mView; }
    void updateEditorContext(EditorContext* context) override;

public slots:
    void setEditorType(int id);
    void updateFixedWidth();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGraphicsView* mView;
    ButtonGroupGraphicsWidget* mGroup;
};

// One family of the profiler summary: its title (the default graph type when it is one of
// the section's, else the first) and two value labels; a click picks the next type as the
// tool's default graph type.
class ProfilerSummarySectionWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    ProfilerSummarySectionWidget(const QList<int>& graphTypes, QWidget* parent = nullptr);
    ~ProfilerSummarySectionWidget() override;

    int currentGraphType() const;
    QLabel* titleLabel() const { return mTitle; }
    QLabel* valueLabel(int index) const { return index == 0 ? mFirstValue : mSecondValue; }
    void updateEvent(Event* event) override;

public slots:
    void updateStyle();
    void updateLabels();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> mGraphTypes;
    ProfilerGraphMetrics* mMetrics = nullptr;
    ManagedObjectPtr mTimeline;
    QLabel* mTitle;
    QLabel* mFirstValue;
    QLabel* mSecondValue;
};

// The six sections of graph figures, shown for profiler sessions only.
class ProfilerSummaryWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ProfilerSummaryWidget(QWidget* parent = nullptr);
    ~ProfilerSummaryWidget() override;

    QList<ProfilerSummarySectionWidget*> sections() const { return mSections; }
    void updateEvent(Event* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ProfilerSummarySectionWidget*> mSections;
};

// A vertical line 1 pixel wide in the transport bar's separator grey.
QWidget* createTransportSeparator(QWidget* parent);
// Fills the widget with the dark rounded panel of the time display and the profiler summary.
void paintTransportPanel(QWidget* widget);
