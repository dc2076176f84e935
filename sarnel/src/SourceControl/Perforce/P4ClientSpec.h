#pragma once

#include "SourceControl/Perforce/P4CmdClientUser.h"

#include <QString>
#include <QStringList>

enum P4ClientOption
{
    P4ClientOptionAllWrite = 1,
    P4ClientOptionClobber = 2,
    P4ClientOptionCompress = 4,
    P4ClientOptionLocked = 8,
    P4ClientOptionModTime = 16,
    P4ClientOptionRmDir = 32,
};

enum P4SubmitOption
{
    P4SubmitUnchanged = 0,
    P4RevertUnchanged = 1,
    P4LeaveUnchanged = 2,
    P4SubmitUnchangedReopen = 3,
    P4RevertUnchangedReopen = 4,
    P4LeaveUnchangedReopen = 5,
};

enum P4LineEnd
{
    P4LineEndLocal = 1,
    P4LineEndUnix = 2,
    P4LineEndMac = 3,
    P4LineEndWin = 4,
    P4LineEndShare = 5,
};

// A client workspace's definition, as the server's form and as the stored setting.
struct P4ClientSpec
{
    QString name;
    QString owner;
    QString host;
    QString description;
    QString root;
    int options = 0;
    int submitOptions = P4SubmitUnchanged;
    int lineEnd = P4LineEndLocal;
    // One mapping line each, kept as given.
    QStringList view;

    QString toForm() const;
    static P4ClientSpec fromForm(const QString& form);
    void setView(const QStringList& lines) { view = lines; }
};

// "client": reads "-o" output into its definition and sends it to "-i"; an error resets it.
class P4ClientSpecClientUser : public P4CmdClientUser
{
public:
    explicit P4ClientSpecClientUser(const P4ClientSpec& spec = P4ClientSpec()) : mSpec(spec) {}

    void OutputStat(StrDict* record) override;
    void InputData(QByteArray* buffer, Error* error) override;
    void HandleError(Error* error) override;
    P4ClientSpec clientSpec() const { return mSpec; }

private:
    P4ClientSpec mSpec;
};
