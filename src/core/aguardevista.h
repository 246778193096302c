#pragma once
// The wait form that the report forms show while a report is computed: a small borderless box
// in the middle of the screen with "Aguarde...", a message line and a thin progress bar.

#include <QDialog>
#include <QProgressBar>

class QLabel;

// The wait form's bar, driven through the operations the report forms use (range, position,
// step); the position always stays within the range and each change is painted at once, since
// the report is computed on the user-interface thread.
class AguardeGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit AguardeGauge(QWidget *parent = nullptr);

    int MinValue() const { return minimum(); }
    int MaxValue() const { return maximum(); }
    int Progress() const { return value(); }
    // Taken only when it keeps MinValue below MaxValue.
    void SetMinValue(int v);
    void SetMaxValue(int v);
    // Clamped to the range.
    void SetProgress(int v);
    void Add(int v);
    void Initialize(int min, int max);
};

class TfrmAguardeVista : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAguardeVista(QWidget *parent = nullptr);

    QLabel *Img;
    QLabel *lblCaption;
    QLabel *Lmens1;
    AguardeGauge *PROGRESS;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};
