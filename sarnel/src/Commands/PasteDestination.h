#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QObject>

#include <memory>

class Event;
class Model;
class ManagedObject;
class ManagedRelationship;
class PasteReport;
class Workspace;
struct ObjectCopyResult;

// The visitors a paste runs on its destination: filtering the copied objects, resolving their
// references to objects outside the copy, and attaching the pasted objects.
class PasteCommandLogic : public QObject
{
    Q_OBJECT
public:
    PasteCommandLogic(Model* model, const ObjectCopyResult* graph, PasteReport* report);

    Model* model() const { return mModel; }
    const ObjectCopyResult& graph() const { return *mGraph; }
    PasteReport* report() const { return mReport; }
    // True for null, else whether the object is a live object of the destination's project.
    bool isLiveInDestination(const ManagedObject* object) const;
    Workspace* workspace() const;

private:
    Model* mModel;
    const ObjectCopyResult* mGraph;
    PasteReport* mReport;
};

// Judges one copied object; a rejected one is not pasted.
class PasteCommandLogicToFilterDestination : public PasteCommandLogic
{
    Q_OBJECT
public:
    PasteCommandLogicToFilterDestination(
        Model* model, const ObjectCopyResult* graph, PasteReport* report, ManagedObject* candidate);

    ManagedObject* candidate() const { return mCandidate; }
    bool isRejected() const { return mRejected; }
    void reject() { mRejected = true; }

private:
    ManagedObject* mCandidate;
    bool mRejected = false;
};

// Chooses what one reference of a copied object to an object outside the copy points at.
class PasteCommandLogicToGenerateDestination : public PasteCommandLogic
{
    Q_OBJECT
public:
    PasteCommandLogicToGenerateDestination(Model* model, const ObjectCopyResult* graph, PasteReport* report,
        ManagedRelationship* relationship, ManagedObject* referenced);

    ManagedRelationship* relationship() const { return mRelationship; }
    // The copied object that holds the reference.
    ManagedObject* referringObject() const;
    // The copy standing for the object referred to; class tests are made on it.
    ManagedObject* referenced() const { return mReferenced; }
    // The object referred to when it is live in the destination, else null.
    ManagedObject* liveTarget() const;
    // The object referred to when it is of another project (or deleted since), else null.
    ManagedObject* foreignTarget() const;
    bool isDecided() const { return mDecided; }
    // The chosen object; null leaves the reference unset.
    void decide(const ManagedObjectPtr& object);
    // The rules' choice, else the referenced object when it is live in the destination.
    ManagedObjectPtr answer() const;

private:
    ManagedObject* target() const;

    ManagedRelationship* mRelationship;
    ManagedObject* mReferenced;
    ManagedObjectPtr mAnswer;
    bool mDecided = false;
};

// Attaches the newly built objects to the destination.
class PasteCommandLogicToMergeGraph : public PasteCommandLogic
{
    Q_OBJECT
public:
    using PasteCommandLogic::PasteCommandLogic;
};

// The place a paste goes and the kinds of object it takes.
class PasteDestination : public QObject
{
public:
    virtual Model* model() const = 0;
    virtual QString text() const;
    virtual bool canPaste(ManagedObject* object) const = 0;
    virtual void visitGenerate(PasteCommandLogicToGenerateDestination* logic);
    virtual void visitFilter(PasteCommandLogicToFilterDestination* logic);
    virtual void visitMerge(PasteCommandLogicToMergeGraph* logic) = 0;

    QList<ManagedObject*> pastableObjects(const QList<ManagedObject*>& objects) const;
    // Runs the common rules of the visitor's kind, then the destination's own.
    void accept(PasteCommandLogic* logic);
};

// Events, folders and other browser items into the item's folder.
// What the pastes of one run of a command know of the folders they paste into: each folder's
// items and the names in use by each kind of item, read once and kept up to date by the pastes.
// Valid while nothing but those pastes changes the folders, so cleared before each run.
struct PasteFolderNaming;

class WorkspaceItemPasteDestination : public PasteDestination
{
public:
    explicit WorkspaceItemPasteDestination(ManagedObject* object);
    ~WorkspaceItemPasteDestination() override;
    ManagedObject* item() const { return mItem; }
    Model* model() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitGenerate(PasteCommandLogicToGenerateDestination* logic) override;
    void visitFilter(PasteCommandLogicToFilterDestination* logic) override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;
    // Shares what this destination reads of its folder with the other destinations of a run.
    void shareFolderNaming(const std::shared_ptr<PasteFolderNaming>& naming) { mNaming = naming; }
    // Copies go where their name sorts among the folder's items of their group (folders or the
    // others), as the folder reads when the project is opened, not at the group's end.
    void insertInNameOrder() { mInNameOrder = true; }
    static std::shared_ptr<PasteFolderNaming> newFolderNaming();
    static void clearFolderNaming(PasteFolderNaming* naming);

private:
    ManagedObject* mItem;
    std::shared_ptr<PasteFolderNaming> mNaming;
    bool mInNameOrder = false;
};

// Automation tracks and modulators onto one automatable object.
class AutomatableObjectPasteDestination : public PasteDestination
{
public:
    AutomatableObjectPasteDestination(ManagedObject* holder, ManagedObject* target);
    Model* model() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitGenerate(PasteCommandLogicToGenerateDestination* logic) override;
    void visitFilter(PasteCommandLogicToFilterDestination* logic) override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;

private:
    ManagedObject* mHolder;
    ManagedObject* mTarget;
};

// Effects into an effect chain before the anchor (at the end without one).
class EffectChainPasteDestination : public PasteDestination
{
public:
    EffectChainPasteDestination(ManagedObject* chain, ManagedObject* anchor);
    Model* model() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitGenerate(PasteCommandLogicToGenerateDestination* logic) override;
    void visitFilter(PasteCommandLogicToFilterDestination* logic) override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;

private:
    Event* chainEvent() const;

    ManagedObject* mChain;
    ManagedObject* mAnchor;
};

// Automation curves onto an automation track for one parameter.
class AutomationCurvePasteDestination : public PasteDestination
{
public:
    AutomationCurvePasteDestination(ManagedObject* automationTrack, ManagedObject* parameter);
    Model* model() const override;
    QString text() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;

private:
    ManagedObject* mAutomationTrack;
    ManagedObject* mParameter;
};

// Instruments and markers onto a track at a position of a parameter (its cursor without one).
class AudioTrackPasteDestination : public PasteDestination
{
public:
    AudioTrackPasteDestination(ManagedObject* track, ManagedObject* parameter, double position);
    AudioTrackPasteDestination(ManagedObject* track, ManagedObject* parameter);
    Model* model() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitGenerate(PasteCommandLogicToGenerateDestination* logic) override;
    void visitFilter(PasteCommandLogicToFilterDestination* logic) override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;

private:
    ManagedObject* mTrack;
    ManagedObject* mParameter;
    bool mHasPosition;
    double mPosition;
};

// Group and return tracks into an event, after the anchor track.
class EventPasteDestination : public PasteDestination
{
public:
    EventPasteDestination(ManagedObject* event, ManagedObject* anchorTrack, bool rename);
    Model* model() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitGenerate(PasteCommandLogicToGenerateDestination* logic) override;
    void visitFilter(PasteCommandLogicToFilterDestination* logic) override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;

private:
    ManagedObject* mEvent;
    ManagedObject* mAnchorTrack;
    bool mRename;
};

// Sounds into a multi sound's playlist.
class MultiSoundPasteDestination : public PasteDestination
{
public:
    explicit MultiSoundPasteDestination(ManagedObject* multiSound);
    Model* model() const override;
    bool canPaste(ManagedObject* object) const override;
    void visitFilter(PasteCommandLogicToFilterDestination* logic) override;
    void visitMerge(PasteCommandLogicToMergeGraph* logic) override;

private:
    ManagedObject* mMultiSound;
};

// Where nothing can be pasted.
class NullPasteDestination : public PasteDestination
{
public:
    Model* model() const override { return nullptr; }
    bool canPaste(ManagedObject*) const override { return false; }
    void visitMerge(PasteCommandLogicToMergeGraph*) override { }
};
