#include "SourceControl/Perforce/P4WorkspaceForm.h"

#include "SourceControl/Perforce/P4ClientSpec.h"

bool p4WorkspaceFormMatches(const QString& form, const QString& workspaceName, const QString& user)
{
    const P4ClientSpec spec = P4ClientSpec::fromForm(form);
    if (spec.name.isEmpty())
        return workspaceName.isEmpty();
    return spec.name == workspaceName && spec.owner == user;
}
