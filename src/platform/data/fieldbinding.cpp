/*
 * Keeps one control and one dataset field in step. Notifications from the dataset reach refresh(),
 * which loads the field into the control; user input reaches userEdited(), which marks the edit
 * pending and puts the dataset in edit state. The text goes back through commit(), called by
 * leave() when the control is left or by the updater registered with the dataset. Two flags hold
 * this together: dirty_ keeps a reload from overwriting pending input, and loading_ keeps a load
 * or write from being taken for input.
 */
#include "platform/data/fieldbinding.h"

#include "platform/data/clientdataset.h"
#include "platform/data/uierror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace data {

// Shared wiring for the public constructors. It doesn't load the control itself: each public
// constructor calls refresh() last, once its own members and connections are ready.
FieldBinding::FieldBinding(ClientDataSet *dataset, const QString &field, QWidget *w, Kind kind)
    : QObject(w), ds_(dataset), field_(field), widget_(w), kind_(kind)
{
    updater_ = ds_->addRecordUpdater([this] { commit(); });
    connect(ds_, &ClientDataSet::currentChanged, this, &FieldBinding::onDataSetChanged);
    connect(ds_, &ClientDataSet::dataReset, this, &FieldBinding::onDataSetChanged);
    connect(ds_, &ClientDataSet::stateChanged, this, [this] {
        // Once the dataset has left Edit and Insert there is no record to write to, so the pending
        // flag is dropped first; otherwise onDataSetChanged() would skip the reload and leave the
        // abandoned text on screen.
        if (ds_ && ds_->state() != DataSetState::Edit && ds_->state() != DataSetState::Insert) dirty_ = false;
        onDataSetChanged();
    });
    connect(ds_, &ClientDataSet::rowChanged, this, [this](int) { onDataSetChanged(); });
    w->installEventFilter(this);
}

FieldBinding::FieldBinding(ClientDataSet *dataset, const QString &field, QLineEdit *edit)
    : FieldBinding(dataset, field, edit, Kind::Line)
{
    connect(edit, &QLineEdit::textEdited, this, &FieldBinding::userEdited);
    connect(edit, &QLineEdit::editingFinished, this, &FieldBinding::leave);
    refresh();
}

FieldBinding::FieldBinding(ClientDataSet *dataset, const QString &field, QComboBox *combo)
    : FieldBinding(dataset, field, combo, Kind::Combo)
{
    // Picking an item is a finished edit, so it is marked and written at once instead of waiting
    // for the focus to move.
    connect(combo, &QComboBox::activated, this, [this](int) {
        userEdited();
        leave();
    });
    if (combo->lineEdit()) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, &FieldBinding::userEdited);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &FieldBinding::leave);
    }
    refresh();
}

FieldBinding::FieldBinding(ClientDataSet *dataset, const QString &field, QPlainTextEdit *edit)
    : FieldBinding(dataset, field, edit, Kind::Plain)
{
    // Unlike textEdited, textChanged also fires when refresh() sets the text, hence the test of
    // loading_.
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) userEdited();
    });
    refresh();
}

FieldBinding::FieldBinding(ClientDataSet *dataset, const QString &field, QTextEdit *edit)
    : FieldBinding(dataset, field, edit, Kind::Rich)
{
    connect(edit, &QTextEdit::textChanged, this, [this] {
        if (!loading_) userEdited();
    });
    refresh();
}

FieldBinding::FieldBinding(ClientDataSet *dataset, const QString &field, QCheckBox *check, const QString &checkedValue,
                           const QString &uncheckedValue)
    : FieldBinding(dataset, field, check, Kind::Check)
{
    // Both texts must be set before refresh(), which compares the field's text with checked_.
    checked_ = checkedValue;
    unchecked_ = uncheckedValue;
    connect(check, &QCheckBox::clicked, this, [this](bool) {
        userEdited();
        leave();
    });
    refresh();
}

FieldBinding::~FieldBinding()
{
    if (ds_) ds_->removeRecordUpdater(updater_);
}

bool FieldBinding::eventFilter(QObject *watched, QEvent *event)
{
    // The multi-line editors have no editingFinished signal, so losing the focus plays its part.
    // The event is still passed on.
    if (watched == widget_ && event->type() == QEvent::FocusOut && (kind_ == Kind::Plain || kind_ == Kind::Rich))
        leave();
    return QObject::eventFilter(watched, event);
}

void FieldBinding::userEdited()
{
    if (loading_ || !ds_ || !ds_->isActive()) return;
    // Pending first: going into edit state notifies us, and that must not reload the control
    // over what is being typed.
    dirty_ = true;
    try {
        // A dataset already in Edit or Insert is left as it is. If edit() throws, the catch clears
        // dirty_ first, because the error is shown and refresh() then puts the field's value back
        // over the typed text.
        if (ds_->state() != DataSetState::Edit && ds_->state() != DataSetState::Insert) ds_->edit();
    } catch (...) {
        dirty_ = false;
        reportUiError(std::current_exception());
        refresh();
    }
}

// Runs from signals and the event filter, so an error is shown here and not thrown on. The edit
// stays pending after a failed write, and the next commit() tries it again.
void FieldBinding::leave()
{
    if (!dirty_) return;
    try {
        commit();
    } catch (...) {
        reportUiError(std::current_exception());
    }
}

QString FieldBinding::widgetText() const
{
    switch (kind_) {
    case Kind::Line: return static_cast<QLineEdit *>(widget_.data())->text();
    case Kind::Combo: return static_cast<QComboBox *>(widget_.data())->currentText();
    case Kind::Plain: return static_cast<QPlainTextEdit *>(widget_.data())->toPlainText();
    case Kind::Rich: return static_cast<QTextEdit *>(widget_.data())->toPlainText();
    case Kind::Check: return static_cast<QCheckBox *>(widget_.data())->isChecked() ? checked_ : unchecked_;
    }
    return {};
}

void FieldBinding::commit()
{
    if (!dirty_ || !ds_ || !widget_) return;
    // Outside Edit and Insert the pending text has no record to go to and is dropped without an
    // error.
    if (ds_->state() != DataSetState::Edit && ds_->state() != DataSetState::Insert) {
        dirty_ = false;
        return;
    }
    const Field f = ds_->field(field_);
    // Still dirty while the write fails, so the post that called us stops with the error.
    loading_ = true;
    try {
        // A Boolean field takes the box's state directly; with other field types the box writes
        // checked_ or unchecked_ as text.
        if (kind_ == Kind::Check && f.type() == FieldType::Boolean)
            f.setAsBoolean(static_cast<QCheckBox *>(widget_.data())->isChecked());
        else
            f.setAsString(widgetText());
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    dirty_ = false;
}

void FieldBinding::onDataSetChanged()
{
    if (!dirty_ && !loading_) refresh();
}

// Loads the control from the field whether or not an edit is pending; the test of dirty_ is in
// onDataSetChanged(). With no active dataset or no such field, the control shows empty text or an
// unchecked box.
void FieldBinding::refresh()
{
    if (!widget_) return;
    QString text;
    bool checked = false;
    int maxLength = 0;
    if (ds_ && ds_->isActive()) {
        const Field f = ds_->findField(field_);
        if (f.isValid()) {
            text = f.asString();
            if (kind_ == Kind::Check)
                checked = f.type() == FieldType::Boolean ? f.asBoolean() : text == checked_;
            if (f.type() == FieldType::String || f.type() == FieldType::FixedChar) maxLength = f.def().size;
        }
    }
    loading_ = true;
    switch (kind_) {
    case Kind::Line: {
        auto *e = static_cast<QLineEdit *>(widget_.data());
        if (maxLength > 0) e->setMaxLength(maxLength);
        // Setting equal text again would still move the cursor and clear the undo history, so it
        // is skipped.
        if (e->text() != text) e->setText(text);
        break;
    }
    case Kind::Combo: {
        auto *c = static_cast<QComboBox *>(widget_.data());
        if (c->isEditable()) c->setCurrentText(text);
        else c->setCurrentIndex(c->findText(text));
        break;
    }
    case Kind::Plain: {
        auto *e = static_cast<QPlainTextEdit *>(widget_.data());
        if (e->toPlainText() != text) e->setPlainText(text);
        break;
    }
    case Kind::Rich: {
        auto *e = static_cast<QTextEdit *>(widget_.data());
        if (e->toPlainText() != text) e->setPlainText(text);
        break;
    }
    case Kind::Check: static_cast<QCheckBox *>(widget_.data())->setChecked(checked); break;
    }
    loading_ = false;
}

} // namespace data
