#pragma once

#include "Analytics.h"
#include "AppStyleProperties.h"
#include "FakeCollectionServer.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Usage statistics sent to the loopback server, with the tool's style read (it names the tool
// in every hit) and the per-user folder, where the settings file is read on the first session,
// in a folder of the test's own.
inline void sendAnalyticsTo(FakeCollectionServer& server)
{
    static QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ASSERT_TRUE(server.listen());
    initAppStyleResource();
    QSettings style(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    setAppStyleProperties(loadAppStyleProperties(style));
    Analytics::instance()->setCollectionUrl(server.url());
}
