/*
 * Stacks caption buttons and their bodies in one vertical layout and shows at most one body. A
 * click on a caption goes through toggle to setOpenGroup, which sets the checked state and
 * visibility of every group and then signals a real change. Groups are addressed by their position
 * in groups_, which only grows, so an index stays valid for the life of the bar. The accessors use
 * a checked lookup, so a bad index throws std::out_of_range.
 */
#include "core/groupbar.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kTeal(0x00, 0x80, 0x80);

const char *const kCaptionStyle =
    "QToolButton {"
    " border: 1px solid #004040; border-radius: 3px; padding: 4px 2px;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FFFFFF, stop:1 #008080);"
    " color: black; font-family: Tahoma, \"Liberation Sans\"; font-size: 8pt; font-weight: bold; text-align: left; }"
    "QToolButton:hover { border-color: #FFFFFF; }";

const char *const kBodyStyle =
    "QWidget#groupBody { background: #008080; }"
    "QAbstractButton { background: transparent; border: none; color: white; font-weight: bold;"
    " font-size: 8pt; padding: 4px 0px; text-align: center; }"
    "QAbstractButton:hover { color: #FFFF80; }"
    "QAbstractButton:disabled { color: #7FBFBF; }";

} // namespace

GroupBar::GroupBar(QWidget *parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(4, 4, 4, 4);
    layout_->setSpacing(3);
    // This stretch stays the last layout item and takes the spare height, keeping the groups
    // packed at the top.
    layout_->addStretch(1);
}

int GroupBar::addGroup(const QString &caption)
{
    // Taken before the push_back below, so it is the position the new group will have; the click
    // handler captures it.
    const int index = groupCount();
    auto *button = new QToolButton(this);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCheckable(true);
    button->setStyleSheet(QString::fromLatin1(kCaptionStyle));
    button->setFocusPolicy(Qt::NoFocus);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("groupBody"));
    // A plain QWidget needs this attribute to paint the background given by its style sheet.
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QString::fromLatin1(kBodyStyle));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 4, 0, 4);
    bodyLayout->setSpacing(2);
    body->setVisible(false);

    // Before the closing stretch.
    layout_->insertWidget(layout_->count() - 1, button);
    // The button went in just before the stretch, so the same position now puts the body right
    // below it.
    layout_->insertWidget(layout_->count() - 1, body);
    groups_.push_back({button, body, bodyLayout});
    connect(button, &QToolButton::clicked, this, [this, index] { toggle(index); });
    return index;
}

void GroupBar::addItem(int group, QAbstractButton *item)
{
    Group &g = groups_.at(std::size_t(group));
    item->setParent(g.body);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.bodyLayout->addWidget(item);
}

QString GroupBar::groupCaption(int group) const
{
    return groups_.at(std::size_t(group)).caption->text();
}

QToolButton *GroupBar::groupButton(int group) const
{
    return groups_.at(std::size_t(group)).caption;
}

QWidget *GroupBar::groupBody(int group) const
{
    return groups_.at(std::size_t(group)).body;
}

QList<QAbstractButton *> GroupBar::items(int group) const
{
    QList<QAbstractButton *> out;
    const Group &g = groups_.at(std::size_t(group));
    for (int i = 0; i < g.bodyLayout->count(); ++i)
        if (auto *b = qobject_cast<QAbstractButton *>(g.bodyLayout->itemAt(i)->widget())) out << b;
    return out;
}

void GroupBar::setOpenGroup(int group)
{
    // An index out of range counts as -1, so with three groups a call with 3 closes them all.
    if (group < 0 || group >= groupCount()) group = -1;
    // Runs even if the open group stays the same, since a checkable button flips its own checked
    // state when clicked and must be brought back in line.
    for (int i = 0; i < groupCount(); ++i) {
        const bool open = i == group;
        groups_[std::size_t(i)].caption->setChecked(open);
        groups_[std::size_t(i)].body->setVisible(open);
    }
    if (group == open_) return;
    open_ = group;
    emit openGroupChanged(open_);
}

void GroupBar::toggle(int group)
{
    // With group 2 open, a click on 2 passes -1 and closes it, while a click on 0 passes 0 and
    // switches groups.
    setOpenGroup(group == open_ ? -1 : group);
}

void GroupBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, kTeal);
    g.setColorAt(1, Qt::black);
    p.fillRect(rect(), g);
}
