#pragma once
// The vertical group bar of the main window: a column of groups, each a caption button over a
// body of item buttons. At most one group is open at a time and all may be closed (a click on the
// open group's caption closes it), which is why this is not a QToolBox: a tool box always keeps
// one page open.

#include <QString>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QToolButton;
class QVBoxLayout;

class GroupBar : public QWidget {
    Q_OBJECT
public:
    explicit GroupBar(QWidget *parent = nullptr);

    // Appends a closed group and returns its index.
    int addGroup(const QString &caption);
    // Appends an item button (reparented into the group's body).
    void addItem(int group, QAbstractButton *item);

    int groupCount() const { return int(groups_.size()); }
    QString groupCaption(int group) const;
    QToolButton *groupButton(int group) const;
    QWidget *groupBody(int group) const;
    // The item buttons of a group in display order.
    QList<QAbstractButton *> items(int group) const;

    // The open group, or -1 when all are closed.
    int openGroup() const { return open_; }
    bool isGroupOpen(int group) const { return group == open_ && open_ >= 0; }
    // Opens one group and closes the one that was open; -1 closes all.
    void setOpenGroup(int group);

signals:
    void openGroupChanged(int group);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Group {
        QToolButton *caption;
        QWidget *body;
        QVBoxLayout *bodyLayout;
    };
    void toggle(int group);

    QVBoxLayout *layout_;
    std::vector<Group> groups_;
    int open_ = -1;
};
