#pragma once
// The main window: the MDI parent from which every other window of the program is opened
// through the group bar on its left. It takes over the session values, keeps the export
// parameter row in existence, shows the exercise year and the client in the status bar, and
// offers the parameters item only to developers and administrators.

#include <QDate>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <vector>

class GroupBar;
class QAbstractButton;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QToolButton;
class QWidget;

// How a navigation item shows its window.
enum class ModoAbertura {
    FilhaMDI,   // maximised MDI child, one at a time
    Modal,      // plain modal dialog
    ModalFundo, // modal dialog over a translucent backdrop
};

class TFrmPrincipalRS : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmPrincipalRS(QWidget *parent = nullptr);
    ~TFrmPrincipalRS() override;

    QWidget *Barra;
    GroupBar *RzGroupBar1;
    QWidget *pnlCabecalho;
    QToolButton *spSair;
    QStatusBar *StatusBar1;
    QMdiArea *mdiArea;
    QToolButton *ParametrosSpeedButton = nullptr;

    // The text of a status bar panel (0 to 4).
    QLabel *painelStatus(int i) const { return paineis_.at(std::size_t(i)); }
    // The button of a navigation item.
    QAbstractButton *botaoItem(const QString &chave) const;
    // The visible active MDI child, or null.
    QMdiSubWindow *filhaAtiva() const;

    // Opens the window of a navigation item as the item says; nothing happens for an item whose
    // window is not registered.
    void abreItem(const QString &chave);
    // Enables the items whose window is registered and disables the others.
    void atualizaItens();

    void spSairClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Item {
        QString chave;
        ModoAbertura modo;
        QAbstractButton *botao;
    };

    void montaTela();
    void FormCreate();
    void FormShow();
    void FormKeyPress(QKeyEvent *event);
    void abreFilhaMDI(QWidget *janela);

    std::vector<QLabel *> paineis_;
    std::vector<Item> itens_;
    bool mostrada_ = false;
};

// The main window while it exists.
extern TFrmPrincipalRS *FrmPrincipalRS;

// Creates the main window (the program body's factory).
QWidget *CriaFrmPrincipalRS();

// "major.minor.release.build" of the program.
QString GetFileVersionText();
// The date of the program's own file; null when it cannot be read.
QDate DataArquivoPrograma();

// Starts Programa with the given arguments (each passed as one argument, never through a
// shell) and does not wait for it; true when the process started.
bool ExecutaPrograma(const QString &Programa, const QStringList &Argumentos);

// The developer switch and the administrator user name, from the module's section of the suite's
// configuration file in the program's folder.
QString ChaveDesenvolvedor();
QString UsuarioAdministrador();
