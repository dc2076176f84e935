#pragma once

#include "SelectionCommand.h"

#include <QPointer>

class Mixer;
class MixerStrip;
class UiMixerView;

// The commands that keep the strip sets of mixer views. Each run is one undo step.

// "Assign to Mixer View": a submenu of the mixer's views, each checked when every selected strip
// is in it (choosing it then takes them out), and "New Mixer View..." for a view of the strips.
class AssignToMixerViewCommand : public SelectionCommand
{
    Q_OBJECT
public:
    AssignToMixerViewCommand(const QList<ManagedObject*>& strips, Mixer* mixer, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

public slots:
    void executeForSender();

protected:
    void doExecute() override;

private:
    QPointer<Mixer> mMixer;
    QPointer<UiMixerView> mTarget;
};

// Assigns dropped strips, and the input buses of dropped top-level events, to the view the
// editor shows.
class AddToUiMixerViewCommand : public SelectionCommand
{
    Q_OBJECT
public:
    AddToUiMixerViewCommand(
        const QList<ManagedObject*>& objects, UiMixerView* view, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QPointer<UiMixerView> mView;
};

// "Remove from Mixer View": takes the selected strips out of the view the desk shows.
class RemoveFromUiMixerViewCommand : public SelectionCommand
{
    Q_OBJECT
public:
    RemoveFromUiMixerViewCommand(
        const QList<ManagedObject*>& strips, UiMixerView* view, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QPointer<UiMixerView> mView;
};

// "Clear Mixer View": empties the selected views.
class ClearUiMixerViewCommand : public SelectionCommand
{
    Q_OBJECT
public:
    using SelectionCommand::SelectionCommand;
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};
