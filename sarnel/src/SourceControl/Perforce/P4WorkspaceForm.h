#pragma once

class QString;

// Whether a stored workspace form names the workspace and the user as client and owner; a
// form without a client matches only when no workspace is set.
bool p4WorkspaceFormMatches(const QString& form, const QString& workspaceName, const QString& user);
