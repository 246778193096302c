#pragma once
// Translucent backdrops: a form shown through ExibeModalComFundo appears modally over a dark
// frameless window that covers the screen's work area, so the user sees that everything behind
// it waits. Five backdrop classes exist and each can be in use once, so dialogs opened from a
// dialog stack up to five levels, each over its own backdrop; a sixth level is refused.
//
// Where the windowing system cannot blend windows the backdrop is opaque; the stacking rules
// are the same.

#include <QDialog>

class QTimer;

// Modal results as this program's dialogs report them: QDialog::Accepted is mrOk, and a dialog
// that was closed without a result counts as cancelled.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TFrmFundoBase : public QDialog {
    Q_OBJECT
public:
    ~TFrmFundoBase() override;

    // The form shown over this backdrop (not owned).
    QDialog *X = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    // armaAoAtivar: the timer is started again when the backdrop is activated rather than when
    // it is shown.
    TFrmFundoBase(const char *nome, int intervaloMs, bool armaAoAtivar, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1Timer();

    bool armaAoAtivar_;
    bool xMostrado_ = false;
};

class TFrmFundo : public TFrmFundoBase {
    Q_OBJECT
public:
    explicit TFrmFundo(QWidget *parent = nullptr);
    ~TFrmFundo() override;

protected:
    // The first backdrop does not let the window manager close it (Alt+F4).
    void closeEvent(QCloseEvent *event) override;
};

class TFrmFundo2 : public TFrmFundoBase {
    Q_OBJECT
public:
    explicit TFrmFundo2(QWidget *parent = nullptr);
    ~TFrmFundo2() override;
};

class TFrmFundo3 : public TFrmFundoBase {
    Q_OBJECT
public:
    explicit TFrmFundo3(QWidget *parent = nullptr);
    ~TFrmFundo3() override;
};

class TFrmFundo4 : public TFrmFundoBase {
    Q_OBJECT
public:
    explicit TFrmFundo4(QWidget *parent = nullptr);
    ~TFrmFundo4() override;
};

class TFrmFundo5 : public TFrmFundoBase {
    Q_OBJECT
public:
    explicit TFrmFundo5(QWidget *parent = nullptr);
    ~TFrmFundo5() override;
};

// Set while that backdrop exists: it is busy.
extern TFrmFundo *FrmFundo;
extern TFrmFundo2 *FrmFundo2;
extern TFrmFundo3 *FrmFundo3;
extern TFrmFundo4 *FrmFundo4;
extern TFrmFundo5 *FrmFundo5;

// Shows Form modally over the first free backdrop and returns its modal result (mrCancel when it
// was closed without one), or 0 when all five backdrops are busy, in which case nothing is
// shown. The caller keeps ownership of Form. The backdrop takes Form's tag.
int ExibeModalComFundo(QDialog *Form);
