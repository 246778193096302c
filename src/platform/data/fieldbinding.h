#pragma once
// Ties an edit control to a field of a dataset: the control shows the field of the current
// record; typing in it puts the dataset in edit state, and the text is written to the field
// when the control is left and before the record is posted. A value the field refuses (a bad
// date) stops that post with the field's error.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace data {

class ClientDataSet;

class FieldBinding : public QObject {
    Q_OBJECT
public:
    // The binding belongs to the control and goes away with it.
    FieldBinding(ClientDataSet *dataset, const QString &field, QLineEdit *edit);
    FieldBinding(ClientDataSet *dataset, const QString &field, QComboBox *combo);
    FieldBinding(ClientDataSet *dataset, const QString &field, QPlainTextEdit *edit);
    FieldBinding(ClientDataSet *dataset, const QString &field, QTextEdit *edit);
    // A text field stores checked / unchecked (the platform's defaults "True" and "False"); a
    // Boolean field stores true and false.
    FieldBinding(ClientDataSet *dataset, const QString &field, QCheckBox *check,
                 const QString &checkedValue = QStringLiteral("True"),
                 const QString &uncheckedValue = QStringLiteral("False"));
    ~FieldBinding() override;

    const QString &fieldName() const { return field_; }
    QWidget *widget() const { return widget_; }
    bool isDirty() const { return dirty_; }
    void refresh(); // the control shows the field again
    void commit();  // writes a pending edit to the field (throws what the field throws)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Line, Combo, Plain, Rich, Check };
    FieldBinding(ClientDataSet *dataset, const QString &field, QWidget *w, Kind kind);
    void userEdited();
    void leave();
    QString widgetText() const;
    void onDataSetChanged();

    QPointer<ClientDataSet> ds_;
    QString field_;
    QPointer<QWidget> widget_;
    Kind kind_;
    QString checked_, unchecked_;
    bool dirty_ = false;
    bool loading_ = false;
    int updater_ = 0;
};

} // namespace data
