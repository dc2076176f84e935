#pragma once

#include "SelectionCommand.h"

#include <QAction>

// An entry of the "Set Color" submenu: the colour's name, with its swatch, or a check mark when
// it is the selection's common colour ("Default" stands for the empty name). The name is also
// the entry's data, which themes do not touch.
class ColorAction : public QAction
{
    Q_OBJECT
public:
    ColorAction(const QString& name, const QString& commonColor, QObject* parent);
    // The stored colour name: empty for "Default".
    QString colorName() const;
};

// "Set Color": a submenu of the named colours for selected instruments, or strips, or tracks
// ("Default" first for strips and tracks). Each choice is one undo step.
class SetColorCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

    // The palette's names in menu order.
    static QStringList paletteNames();
    // The colour of the first selected object, or "Unknown" when another one differs.
    QString commonColor() const;

public slots:
    void executeForSender();

protected:
    // The submenu's entries do the work.
    void doExecute() override { }
};
