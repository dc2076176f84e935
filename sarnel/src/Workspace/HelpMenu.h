#pragma once

#include "Workspace/WorkspaceMenu.h"

// "Help": the guides, the support questions page, the support e-mail and the about box.
class HelpMenu : public WorkspaceMenu
{
    Q_OBJECT
public:
    explicit HelpMenu(QMenuBar* menuBar);

    // The address of the questions page: "QuestionsUrl" of "Settings/support.ini" in the
    // per-user data folder; empty when not set.
    static QString questionsUrl();

public slots:
    void openUserManual();
    void openGettingStartedGuide();
    void showAboutBox();
    void openForum();
    void emailSupport();

private:
    QString contactText() const;
};
