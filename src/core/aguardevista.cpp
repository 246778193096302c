/*
 * Builds a small wait box entirely in code and drives its thin progress bar. The bar's setters
 * drop or clamp values that would break the range and repaint synchronously, so progress shows
 * while the caller keeps the thread busy. The form creates its children once, then recentres
 * itself and resets the caption at each program-made show. The bar's range decides at that moment
 * whether the bar is visible, so it has to be set before showing.
 */
#include "core/aguardevista.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>

AguardeGauge::AguardeGauge(QWidget *parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("PROGRESS"));
    setTextVisible(false);
    setRange(0, 1);
    setValue(0);
    setStyleSheet(QStringLiteral("QProgressBar { background: black; border: none; }"
                                 "QProgressBar::chunk { background: #80FF00; }"));
}

// A minimum at or above the maximum is dropped silently. With 0 to 10 at position 7, a minimum of
// 5 keeps 7, while 9 leaves the position to Qt, which resets the bar.
void AguardeGauge::SetMinValue(int v)
{
    if (v != minimum() && v < maximum()) {
        const int pos = value();
        setMinimum(v);
        if (pos >= v) setValue(pos);
    }
}

void AguardeGauge::SetMaxValue(int v)
{
    if (v != maximum() && v > minimum()) {
        const int pos = value();
        setMaximum(v);
        if (pos <= v) setValue(pos);
    }
}

void AguardeGauge::SetProgress(int v)
{
    const int clamped = qBound(minimum(), v, maximum());
    if (clamped == value()) return;
    setValue(clamped);
    repaint();
}

void AguardeGauge::Add(int v)
{
    SetProgress(value() + v);
    repaint();
}

void AguardeGauge::Initialize(int min, int max)
{
    // The minimum is checked against the maximum still in force, then the maximum against the
    // resulting minimum.
    SetMinValue(min);
    SetMaxValue(max);
    SetProgress(0);
    repaint();
}

TfrmAguardeVista::TfrmAguardeVista(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAguardeVista"));
    setFixedSize(187, 45);
    setWindowOpacity(220.0 / 255.0);

    QPixmap fundo(size());
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter p(&fundo);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x00, 0x80, 0x80));
        g.setColorAt(1, QColor(0x00, 0x30, 0x30));
        p.fillRect(fundo.rect(), g);
        p.setPen(QColor(0x00, 0x40, 0x40));
        // A one-pixel pen draws on the far edge too, so the rectangle shrinks by one to stay
        // inside the pixmap.
        p.drawRect(fundo.rect().adjusted(0, 0, -1, -1));
    }
    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setGeometry(rect());
    Img->setPixmap(fundo);

    lblCaption = new QLabel(QStringLiteral("Aguarde..."), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lblCaption->setGeometry(2, 4, 183, 18);

    Lmens1 = new QLabel(this);
    Lmens1->setObjectName(QStringLiteral("Lmens1"));
    Lmens1->setAlignment(Qt::AlignCenter);
    Lmens1->setStyleSheet(QStringLiteral("color: white;"));
    Lmens1->setGeometry(2, 22, 183, 14);

    PROGRESS = new AguardeGauge(this);
    PROGRESS->setGeometry(2, 39, 183, 2);
}

void TfrmAguardeVista::showEvent(QShowEvent *event)
{
    // Spontaneous events come from the window system, for instance on restoring the window, and
    // must not move the box again.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TfrmAguardeVista::FormShow()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
    // The constructor's range of 0 to 1 serves as "no range given" and hides the bar.
    PROGRESS->setVisible(PROGRESS->MaxValue() != 1);
    lblCaption->setText(QStringLiteral("Aguarde..."));
}
