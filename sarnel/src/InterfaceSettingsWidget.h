#pragma once

#include <QMap>
#include <QWidget>

class QButtonGroup;
class QVBoxLayout;

// The "Interface" page of the preferences: mouse input mode, where a double-clicked asset
// opens, and when profiler sessions take event tracks. Every click is written at once.
class InterfaceSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InterfaceSettingsWidget(QWidget* parent = nullptr);

    // A labelled group of radio buttons in ascending id order, the one of `selected` checked.
    static QButtonGroup* addChoiceGroup(
        QVBoxLayout* layout, const QString& label, const QMap<int, QString>& choices, int selected);
};
