#pragma once

#include <QWidget>

class SimpleButton;

// The title bar of the properties overview (style 0) and of each of its sections (style 1,
// with a reveal button that collapses the section).
class EventPropertiesHeader : public QWidget
{
    Q_OBJECT
public:
    EventPropertiesHeader(const QString& title, int style, QWidget* parent = nullptr);

    QString title() const { return mTitle; }
    int headerStyle() const { return mStyle; }
    SimpleButton* revealButton() const { return mRevealButton; }

signals:
    void expanded(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mTitle;
    int mStyle;
    SimpleButton* mRevealButton = nullptr;
};
