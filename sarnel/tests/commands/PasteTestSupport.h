#pragma once

#include "CommandsTestSupport.h"

#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "ManagedObjectCopyMimeData.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/GameParameter.h"
#include "Model/Module.h"
#include "Model/MultiSound.h"
#include "ObjectPasteContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

class PasteCommandTest : public CommandsTest
{
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        CommandsTest::TearDown();
    }

    // Puts copies of the objects on the clipboard; gives the clipboard form.
    static ManagedObjectCopyMimeData* copyToClipboard(const QList<ManagedObject*>& objects)
    {
        auto* data = new ManagedObjectCopyMimeData(objects);
        QGuiApplication::clipboard()->setMimeData(data);
        return data;
    }

    static QSet<QUuid> idsOf(const QList<WorkspaceItem*>& items)
    {
        QSet<QUuid> ids;
        for (WorkspaceItem* item : items)
            ids.insert(item->id());
        return ids;
    }

    // Runs the paste into the target project (the test's own when none). A paste that succeeds
    // is one undo step: undone, the project saves as before it, redone as after it (a paste whose
    // objects were all dropped changes nothing and adds none). One that does not succeed leaves the
    // project as it was and adds no undo step. Gives whether it succeeded.
    bool pasteChecked(PasteFromClipboardCommand& command, WorkspaceDataSet* target = nullptr)
    {
        WorkspaceDataSet* dataSet = target ? target : project.get();
        // Saved into one folder throughout, which then always holds the whole project: a save
        // writes only what changed since the last one.
        std::unique_ptr<QTemporaryDir>& folder = saveFolders[dataSet];
        if (!folder)
            folder = std::make_unique<QTemporaryDir>();
        const auto save = [&] { return savedFiles(dataSet, folder->path()); };
        const QMap<QString, QByteArray> before = save();
        EXPECT_FALSE(before.isEmpty());
        const int steps = dataSet->undoStack()->count();
        command.execute();
        const QMap<QString, QByteArray> after = save();
        if (!command.succeeded()) {
            EXPECT_EQ(dataSet->undoStack()->count(), steps);
            EXPECT_EQ(differences(after, before).toStdString(), "") << "a paste that did not succeed changed the project";
            return false;
        }
        // Everything dropped: nothing changed, so there is nothing to undo.
        if (dataSet->undoStack()->count() == steps) {
            EXPECT_EQ(differences(after, before).toStdString(), "") << "a paste without an undo step changed the project";
            return true;
        }
        EXPECT_EQ(dataSet->undoStack()->count(), steps + 1);
        dataSet->undoStack()->undo();
        EXPECT_EQ(differences(save(), before).toStdString(), "") << "undone, the paste left changes";
        dataSet->undoStack()->redo();
        EXPECT_EQ(differences(save(), after).toStdString(), "") << "redone, the paste differs";
        return true;
    }

    // The files that differ between two saves, each with its first differing line of both.
    static QString differences(const QMap<QString, QByteArray>& saved, const QMap<QString, QByteArray>& expected)
    {
        QStringList lines;
        QStringList names = saved.keys() + expected.keys();
        names.removeDuplicates();
        for (const QString& name : qAsConst(names)) {
            const QList<QByteArray> a = saved.value(name).split('\n');
            const QList<QByteArray> b = expected.value(name).split('\n');
            for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
                if (a.value(i) != b.value(i)) {
                    if (qEnvironmentVariableIsSet("PASTE_DEBUG"))
                        qWarning("%s\n---- expected\n%s", saved.value(name).constData(), expected.value(name).constData());
                    lines << QStringLiteral("%1:%2: %3 | expected %4")
                                 .arg(name)
                                 .arg(i + 1)
                                 .arg(QString::fromUtf8(a.value(i).trimmed()), QString::fromUtf8(b.value(i).trimmed()));
                    break;
                }
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    // A game parameter of the event, made with the range when missing.
    GameParameter* gameParameter(Event* event, const QString& name, double minimum, double maximum)
    {
        Parameter* parameter = nullptr;
        edit([&] {
            parameter = event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, name, minimum, maximum);
        });
        return qobject_cast<GameParameter*>(parameter);
    }

    // A curve for the parameter on the automation through the points (position, value).
    AutomationCurve* curveOf(AutomationTrack* automation, Parameter* parameter, const QList<QPair<double, float>>& points)
    {
        AutomationCurve* curve = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(automation, QStringLiteral("AutomationCurve"));
            held.append(made);
            curve = qobject_cast<AutomationCurve*>(made.data());
            ASSERT_NE(curve, nullptr);
            curve->setParameterAndAutomationTrack(parameter, automation);
            for (const auto& [position, value] : points) {
                ManagedObjectPtr point = createNewObject(curve, QStringLiteral("AutomationPoint"));
                held.append(point);
                auto* typed = qobject_cast<AutomationPoint*>(point.data());
                ASSERT_NE(typed, nullptr);
                typed->setPosition(position);
                typed->setValue(value);
                curve->addAutomationPoint(typed);
            }
        });
        return curve;
    }

    // The curve's points as (position, value), by position.
    static QList<QPair<double, float>> pointsOf(const AutomationCurve* curve)
    {
        QList<QPair<double, float>> points;
        for (const AutomationPoint* point : curve->sortedAutomationPoints())
            points.append({ point->position(), point->value() });
        return points;
    }

    // The modules on the track, by start.
    static QList<Module*> modulesOf(const AudioTrack* track)
    {
        const QSet<Module*> set = track->modules();
        QList<Module*> modules(set.begin(), set.end());
        std::sort(modules.begin(), modules.end(), [](Module* a, Module* b) { return a->start() < b->start(); });
        return modules;
    }

    std::map<WorkspaceDataSet*, std::unique_ptr<QTemporaryDir>> saveFolders;

    MultiSound* multiSoundOf(Event* event)
    {
        MultiSound* sound = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("MultiSound"));
            held.append(made);
            sound = qobject_cast<MultiSound*>(made.data());
            ASSERT_NE(sound, nullptr);
            sound->setAudioTrack(event->groupTracks().first());
            sound->setParameter(event->timeline());
        });
        return sound;
    }
};

