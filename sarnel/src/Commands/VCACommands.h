#pragma once

#include "SelectionCommand.h"

#include <QPair>
#include <QPointer>

class Mixer;
class MixerStrip;
class MixerVCA;

// "Assign to VCA": a submenu of the mixer's VCAs that every selected strip may join, each checked
// when all of them are its slaves already (choosing it then takes them out), and "New VCA..." for
// a new VCA over the strips. Each choice is one undo step.
class AssignToVCACommand : public SelectionCommand
{
    Q_OBJECT
public:
    AssignToVCACommand(const QList<ManagedObject*>& strips, Mixer* mixer, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

public slots:
    void executeForSender();

protected:
    // The submenu's entries do the work.
    void doExecute() override { }

private:
    void toggle(MixerVCA* vca);
    void assignToNewVca();

    QPointer<Mixer> mMixer;
};

// The strips of selected rows under VCAs in the VCA browser, each with the VCA it was selected
// under.
using StripVCAPairs = QList<QPair<MixerStrip*, MixerVCA*>>;

// "Remove from VCA" when exactly the strips of the selected strip rows are selected; else "Delete"
// over selected VCAs.
class DeleteOrRemoveFromVCACommand : public SelectionCommand
{
    Q_OBJECT
public:
    DeleteOrRemoveFromVCACommand(
        const QList<ManagedObject*>& objects, const StripVCAPairs& pairs, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    bool isRemoveMode() const;
    bool allVcas() const;

    const StripVCAPairs mPairs;
};
