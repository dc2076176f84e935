/*
 * Gives the asset tests a fresh project whose assets folder exists on disk. SetUp() builds the
 * data set, finds its master folder and creates the directory; the path helpers then ask that
 * master folder each time. Files and assets are independent: writeFile() puts only bytes on disk
 * and make() creates only the object, so a test needing an imported file calls both.
 */
#pragma once

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "ProjectTestSupport.h"
#include "WavFixtures.h"
#include "WorkspaceDataSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A new project with its assets folder, and assets made as the import makes them.
class AssetProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        // Set before the data set is built, so code reading this variable during setup finds the
        // temporary folder.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        loadProjectModel();
        project = std::make_unique<WorkspaceDataSet>();
        ASSERT_NE(project->workspace(), nullptr);
        master = MasterAssetFolder::existingInstance(project->model());
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->isConnectedToGraph());
        ASSERT_TRUE(QDir().mkpath(assets().absolutePath()));
    }

    void TearDown() override
    {
        // The objects are let go before the project whose model they were created from.
        held.clear();
        project.reset();
    }

    QDir assets() const { return master->assetsFolder(); }
    QString onDisk(const QString& assetPath) const { return assets().absoluteFilePath(assetPath); }

    // A one-second mono 16-bit file at the asset path (folders made as needed).
    bool writeFile(const QString& assetPath, int frames = 8000, int channels = 1) const
    {
        QDir().mkpath(QFileInfo(onDisk(assetPath)).absolutePath());
        WavFixture wav;
        // At this rate 8000 frames last one second and 4000 half a second.
        wav.rate = 8000;
        wav.channels = channels;
        return wav.writeSine(onDisk(assetPath), frames, 440.0);
    }

    template <typename T> T* make(const char* entity, const QString& path, bool detached = false)
    {
        Entity* type = project->model()->entity(QString::fromLatin1(entity));
        ManagedObjectPtr object(ManagedObjectFactory(project->model()).create(*type, QUuid::createUuid()));
        // Tests receive bare pointers; this entry keeps the object alive until TearDown().
        held.append(object);
        T* typed = qobject_cast<T*>(object.data());
        if (!typed)
            return nullptr;
        // Called through AudioFile, so that its own initializeAssetPath() is found even when T is
        // a base type.
        if (auto* file = qobject_cast<AudioFile*>(typed))
            file->initializeAssetPath(path, detached);
        else
            typed->initializeAssetPath(path, detached);
        return typed;
    }
    AudioFile* audioFile(const QString& path, bool detached = false) { return make<AudioFile>("AudioFile", path, detached); }
    EncodableAsset* folder(const QString& path) { return make<EncodableAsset>("EncodableAsset", path); }

    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> project;
    MasterAssetFolder* master = nullptr;
    QList<ManagedObjectPtr> held;
};
