#pragma once

#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QWidget>

class BreadcrumbsWidget;
class QHBoxLayout;

// One crumb of a breadcrumb bar: an icon and a text in an arrow that points into the next crumb.
// Its place in the bar (first, last, second-to-last) decides its look and what a click does.
class CrumbWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CrumbWidget(BreadcrumbsWidget* bar);

    QString text() const { return mText; }
    QIcon icon() const { return mIcon; }
    QRect iconRect() const;
    QRect textRect() const;
    QPainterPath arrowShape() const;

public slots:
    void setText(const QString& text);
    void setIcon(const QIcon& icon);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool isFirst() const;
    bool isLast() const;
    bool isSecondToLast() const;
    int firstInset() const { return isFirst() ? 13 : 8; }
    int iconSpacing() const { return mIcon.isNull() ? 0 : 4; }
    void updateWidth();

    BreadcrumbsWidget* mBar;
    QString mText;
    QIcon mIcon;
};

// The bar of crumbs above an editor stack, the innermost object last. Clicking an outer crumb
// goes back to it by popping the crumbs after it. It knows nothing of what the crumbs stand for.
class BreadcrumbsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BreadcrumbsWidget(QWidget* parent = nullptr);
    ~BreadcrumbsWidget() override;

    CrumbWidget* pushCrumb(const QString& text, const QIcon& icon = QIcon());
    void popCrumb();
    void clear();
    const QList<CrumbWidget*>& crumbs() const { return mCrumbs; }
    // A bar with only its root crumb has nothing to go back to.
    virtual bool shouldBeVisible() const { return mCrumbs.size() > 1; }

signals:
    void crumbPushed(CrumbWidget* crumb);
    void crumbPopped(CrumbWidget* crumb);
    void crumbsCleared();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateVisibility();

    QList<CrumbWidget*> mCrumbs;
    QHBoxLayout* mLayout;
};
