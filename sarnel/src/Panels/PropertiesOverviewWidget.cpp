#include "Panels/PropertiesOverviewWidget.h"

#include "AppStyleProperties.h"
#include "Editor/EditorContext.h"
#include "Panels/Event3DAudition.h"
#include "Panels/EventPropertiesEditor.h"
#include "Panels/EventPropertiesHeader.h"

#include <QEvent>
#include <QVBoxLayout>

PropertiesOverviewWidget::PropertiesOverviewWidget(QWidget* parent)
    : PropertiesOverviewWidget(0, parent)
{
}

PropertiesOverviewWidget::PropertiesOverviewWidget(int mode, QWidget* parent)
    : QFrame(parent)
    , mContainer(new QWidget)
    , mMode(mode)
{
    setStyleSheet(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.StyleSheet")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setFixedWidth(appStyleString(QStringLiteral("EventEditor.PropertiesEditor.Width")).toInt());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(new EventPropertiesHeader(tr("Overview"), 0, this));
    auto* sections = new QVBoxLayout(mContainer);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    sections->setAlignment(Qt::AlignTop);
    layout->addWidget(mContainer);
    mContainer->hide();
    if (mode == 0) {
        mAudition = new Event3DAudition;
        addChild(mAudition);
        addSection(tr("3D Preview"), mAudition);
    }
    // The profiler's own "3D View" and "Snapshot Activity" belong to the profiler's panels.
    if (mode == 0 || mode == 1) {
        mProperties = new EventPropertiesEditor;
        addChild(mProperties);
        addSection(tr("Properties"), mProperties);
    }
}

void PropertiesOverviewWidget::setEditorContext(EditorContext* context)
{
    setContext(context, ControlContext::NoSnapshot);
}

void PropertiesOverviewWidget::updateEvent(Event* event)
{
    mContainer->setVisible(event != nullptr);
}

void PropertiesOverviewWidget::addSection(const QString& title, QWidget* content)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new EventPropertiesHeader(title, 1, section);
    connect(header, &EventPropertiesHeader::expanded, content, &QWidget::setVisible);
    layout->addWidget(header);
    layout->addWidget(content);
    content->installEventFilter(this);
    if (!content->isEnabled())
        section->hide();
    mContainer->layout()->addWidget(section);
}

bool PropertiesOverviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        auto* content = qobject_cast<QWidget*>(watched);
        if (content && content->parentWidget())
            content->parentWidget()->setVisible(content->isEnabled());
    }
    return QFrame::eventFilter(watched, event);
}
