/*
 * Runs a dialog on top of a dimmed full-area window and hands back its modal result.
 * ExibeModalComFundo takes the first free backdrop, gives it the form and enters its event loop; a
 * timer tick inside that loop runs the form in a nested loop, whose result then ends the
 * backdrop's own. The global pointers double as busy marks: creation sets one and the destructor
 * clears it.
 */
#include "core/fundo.h"

#include "core/funcoes.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

TFrmFundo *FrmFundo = nullptr;
TFrmFundo2 *FrmFundo2 = nullptr;
TFrmFundo3 *FrmFundo3 = nullptr;
TFrmFundo4 *FrmFundo4 = nullptr;
TFrmFundo5 *FrmFundo5 = nullptr;

namespace {

// 200 of 255 gives about 0.78, so what lies behind stays faintly visible.
constexpr double kOpacidade = 200.0 / 255.0;

QRect areaDeTrabalho()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, 800, 600);
    QRect area = screen->availableGeometry();
    if (area.isEmpty()) area = screen->geometry();
    return QRect(QPoint(0, 0), area.size());
}

} // namespace

TFrmFundoBase::TFrmFundoBase(const char *nome, int intervaloMs, bool armaAoAtivar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), armaAoAtivar_(armaAoAtivar)
{
    setObjectName(QString::fromLatin1(nome));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x53, 0x53, 0x53));
    setPalette(pal);
    setWindowOpacity(kOpacidade);
    setGeometry(areaDeTrabalho());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(intervaloMs);
    connect(Timer1, &QTimer::timeout, this, &TFrmFundoBase::Timer1Timer);
    Timer1->start();
}

TFrmFundoBase::~TFrmFundoBase() = default;

void TFrmFundoBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starting a running timer restarts it, so the interval counts from the showing and not from
    // the constructor.
    if (!armaAoAtivar_ && !xMostrado_) Timer1->start();
}

void TFrmFundoBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange also arrives when the window loses activation, hence the isActiveWindow
    // test. The constructor's start still brings up X if no activation comes.
    if (armaAoAtivar_ && !xMostrado_ && event->type() == QEvent::ActivationChange && isActiveWindow())
        Timer1->start();
}

void TFrmFundoBase::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to the form on top; the backdrop itself never closes by a key.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmFundoBase::Timer1Timer()
{
    // The timer repeats by default; left running, it would keep ticking inside X's nested event
    // loop.
    Timer1->stop();
    if (xMostrado_) return;
    xMostrado_ = true;
    if (!X) {
        done(mrCancel);
        return;
    }
    int resultado = mrNone;
    try {
        // Keep X above this backdrop in the window stack.
        X->winId();
        // The winId() call forces the native window into existence; before a first show
        // windowHandle() could otherwise be null.
        if (QWindow *w = X->windowHandle()) w->setTransientParent(windowHandle());
        resultado = X->exec();
    } catch (...) {
        done(mrCancel);
        throw;
    }
    // Copied after X has finished, so a tag that X set while open is the one taken over.
    setTag(this, tag(X));
    // A form closed without a result closes the backdrop, which counts as cancelled.
    done(resultado != mrNone ? resultado : mrCancel);
}

TFrmFundo::TFrmFundo(QWidget *parent) : TFrmFundoBase("FrmFundo", 100, false, parent) {}
TFrmFundo::~TFrmFundo()
{
    // Only the registered instance frees the slot; destroying another one leaves the mark alone.
    if (FrmFundo == this) FrmFundo = nullptr;
}

void TFrmFundo::closeEvent(QCloseEvent *event)
{
    // Spontaneous closes come from the window system; a close() made by the program still passes.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    TFrmFundoBase::closeEvent(event);
}

TFrmFundo2::TFrmFundo2(QWidget *parent) : TFrmFundoBase("FrmFundo2", 100, false, parent) {}
TFrmFundo2::~TFrmFundo2()
{
    if (FrmFundo2 == this) FrmFundo2 = nullptr;
}

TFrmFundo3::TFrmFundo3(QWidget *parent) : TFrmFundoBase("FrmFundo3", 100, false, parent) {}
TFrmFundo3::~TFrmFundo3()
{
    if (FrmFundo3 == this) FrmFundo3 = nullptr;
}

TFrmFundo4::TFrmFundo4(QWidget *parent) : TFrmFundoBase("FrmFundo4", 50, true, parent) {}
TFrmFundo4::~TFrmFundo4()
{
    if (FrmFundo4 == this) FrmFundo4 = nullptr;
}

TFrmFundo5::TFrmFundo5(QWidget *parent) : TFrmFundoBase("FrmFundo5", 50, true, parent) {}
TFrmFundo5::~TFrmFundo5()
{
    if (FrmFundo5 == this) FrmFundo5 = nullptr;
}

namespace {

// Returns null when the slot is busy, which lets the caller try the next class.
template <class T>
TFrmFundoBase *criaSeLivre(T *&referencia)
{
    if (referencia) return nullptr;
    referencia = new T();
    return referencia;
}

} // namespace

int ExibeModalComFundo(QDialog *Form)
{
    TFrmFundoBase *fundo = criaSeLivre(FrmFundo);
    if (!fundo) fundo = criaSeLivre(FrmFundo2);
    if (!fundo) fundo = criaSeLivre(FrmFundo3);
    if (!fundo) fundo = criaSeLivre(FrmFundo4);
    if (!fundo) fundo = criaSeLivre(FrmFundo5);
    if (!fundo) return 0;

    // Freed (which clears its busy reference) however the display ends.
    struct Libera {
        TFrmFundoBase *f;
        ~Libera() { delete f; }
    } libera{fundo};
    // Must precede exec(): a tick that finds no X cancels the backdrop.
    fundo->X = Form;
    return fundo->exec();
}
