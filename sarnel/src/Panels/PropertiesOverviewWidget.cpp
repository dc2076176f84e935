/*
 * Builds a pane whose sections are chosen once, by the mode given to the constructor, and from
 * then on are only shown or hidden. Visibility works on two levels: `updateVisibility` switches
 * the whole container according to the context, while `eventFilter` switches one section according
 * to whether its content is enabled. Both rest on the nesting made in `addSection`, where each
 * content widget gets a section widget of its own as its parent.
 */
#include "Panels/PropertiesOverviewWidget.h"

#include "AppStyleProperties.h"
#include "Editor/EditorContext.h"
#include "Panels/Event3DAudition.h"
#include "Panels/EventPropertiesEditor.h"
#include "Panels/EventPropertiesHeader.h"
#include "Panels/ProfilerSnapshotsWidget.h"
#include "Panels/ProfilerWorldRadar.h"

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
    if (mode == 1) {
        mWorldRadar = new ProfilerWorldRadar;
        addChild(mWorldRadar);
        addSection(tr("3D View"), mWorldRadar);
        mSnapshots = new ProfilerSnapshotsWidget;
        addChild(mSnapshots);
        addSection(tr("Snapshot Activity"), mSnapshots);
    }
    // Any mode other than 0 or 1 leaves the container without sections.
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
    updateVisibility(event);
}

void PropertiesOverviewWidget::updateEditorContext(EditorContext* context)
{
    Q_UNUSED(context);
    // In mode 1 the answer also depends on the session, so it is worked out again here with the
    // event the context already has.
    updateVisibility(ControlContext::event());
}

void PropertiesOverviewWidget::updateVisibility(Event* event)
{
    // The profiler's sections show while its window shows a session.
    EditorContext* shown = editorContext();
    const bool session = mMode == 1 && shown && shown->profilerSession();
    mContainer->setVisible(event != nullptr || session);
}

void PropertiesOverviewWidget::addSection(const QString& title, QWidget* content)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new EventPropertiesHeader(title, 1, section);
    // Collapsing hides the content alone, so the header stays in place to expand it again.
    connect(header, &EventPropertiesHeader::expanded, content, &QWidget::setVisible);
    layout->addWidget(header);
    layout->addWidget(content);
    content->installEventFilter(this);
    // Content that is already disabled sends no EnabledChange after the filter is installed, so
    // its section has to be hidden here.
    if (!content->isEnabled())
        section->hide();
    mContainer->layout()->addWidget(section);
}

bool PropertiesOverviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        auto* content = qobject_cast<QWidget*>(watched);
        // The parent is the section, because adding the content to the section's layout reparented
        // it. The event is still passed on below.
        if (content && content->parentWidget())
            content->parentWidget()->setVisible(content->isEnabled());
    }
    return QFrame::eventFilter(watched, event);
}

// Reads the titles back from the headers in layout order. Hidden sections are listed too, since
// the layout keeps their items.
QStringList PropertiesOverviewWidget::sectionTitles() const
{
    QStringList titles;
    QLayout* sections = mContainer->layout();
    for (int i = 0; i < sections->count(); ++i) {
        QWidget* section = sections->itemAt(i)->widget();
        if (auto* header = section ? section->findChild<EventPropertiesHeader*>() : nullptr)
            titles << header->title();
    }
    return titles;
}
