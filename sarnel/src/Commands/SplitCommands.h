#pragma once

#include "SelectionCommand.h"

class Module;

// Cuts instruments in two at a position (each instrument's own axis cursor without one): the
// instrument ends there and a pasted copy of it starts there and plays on from the same point.
class SplitCommand : public SelectionCommand
{
public:
    explicit SplitCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    SplitCommand(const QList<ManagedObject*>& objects, double position, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;
    // The selected instruments that the split position lies strictly inside, in selection order.
    QList<Module*> splitList() const;

protected:
    void doExecute() override;

private:
    double splitPosition(const Module* module) const;

    bool mHasPosition;
    double mPosition;
};

// Copies automation curves onto the equivalent automation tracks of every event bulk-edited
// with theirs, asking before a curve already there for the parameter is replaced.
class CopyCurveToAllCommand : public SelectionCommand
{
    Q_OBJECT
public:
    explicit CopyCurveToAllCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);

    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};
