#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class FileNameValidator;
class ManagedObject;
class ManagedObjectDataSet;
class QLineEdit;

// The item delegate of browser trees: paints a row with its status pixmap and badges at the
// right end of the text, shows the row's tooltip with status lines, and renames in place. A new
// name is committed only when the name validator accepts it (no name of a sibling of the same
// kind, nothing a file name cannot hold) and no undo step is being recorded or replayed.
class ManagedObjectItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ManagedObjectItemDelegate(ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
    ~ManagedObjectItemDelegate() override;

    void setAllowWhitespace(bool allow) { mAllowWhitespace = allow; }
    // While set, rows paint at half opacity (rows being dragged).
    void setDraggedItem(bool dragged) { mDraggedItem = dragged; }
    // While set, rows show their longer text (a path) instead of their name.
    void setDetailTextEnabled(bool enabled) { mDetailText = enabled; }
    bool detailTextEnabled() const { return mDetailText; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The status picture drawn at the right of an object's row; none here.
    virtual QPixmap statusPixmap(ManagedObject* object) const;
    // Lines added to an object's row tooltip; none here.
    virtual QStringList statusToolTipLines(ManagedObject* object) const;

signals:
    // A rename was refused because the sibling `existing` has the name.
    void duplicateEntries(const QModelIndex& edited, const QModelIndex& existing);

public slots:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // The validator of an edit: the names of the row's siblings of the same kind (or without an
    // object) are taken; the current name is the fallback.
    FileNameValidator* createNameValidator(const QModelIndex& index, QLineEdit* editor) const;

private:
    void finishEdit(QLineEdit* editor, Qt::FocusReason reason);

    QPointer<ManagedObjectDataSet> mDataSet;
    bool mAllowWhitespace = true;
    bool mDraggedItem = false;
    bool mDetailText = false;
};
