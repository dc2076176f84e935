#pragma once

#include <QPointer>
#include <QWidget>

class ManagedObject;
class QTextBrowser;
class QUrl;
class Workspace;

// The console's validation page: the project's objects that are cut off from the project
// because a destination they require is missing, each with its broken relationships and
// links to recover it (when every broken relationship can be rebuilt) or discard it. It
// refreshes itself, once per burst, whenever objects become valid or invalid.
class WarningsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WarningsWidget(Workspace* workspace, QWidget* parent = nullptr);

    QTextBrowser* issueView() const { return mView; }

public slots:
    void refresh();
    // Acts on a "#recover:<id>" or "#discard:<id>" link; any other link does nothing.
    void processUrl(const QUrl& url);

protected:
    // Files that failed to decode since the last refresh show when the page is shown again.
    void showEvent(QShowEvent* event) override;

private:
    QString issueText() const;
    ManagedObject* objectWithId(const QString& idText) const;

    QPointer<Workspace> mWorkspace;
    QTextBrowser* mView;
};
