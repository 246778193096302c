#pragma once
// The program body: creates the data modules, passes the schema-version gate, creates the main
// window and runs the message loop.

#include <QStringList>

#include <functional>

class QWidget;

// Creates the main window (the caller shows it and frees it when the loop ends).
using FabricaJanelaPrincipal = std::function<QWidget *()>;

// A plain main window with the program's caption, for builds without the navigation window.
QWidget *JanelaPrincipalSimples();

inline constexpr const char *kTituloJanelaPrincipal = "Ruvezide zo Vivude ra Doziro ro Vod Edovoz ov Eve";

// The process-wide data modules of the layers above the core, created in their order after the
// core's own and freed, newest first, before them.
struct ModulosSuperiores {
    std::function<void()> cria;
    std::function<void()> libera;
};

// Runs the program in the existing application object. argumentos: the command line without
// the program's name. The result is the exit code: the loop's, or 1 when the program ends
// before it (database missing, schema too old, an error at start-up).
int CorpoPrograma(const QStringList &argumentos, const ModulosSuperiores &modulos,
                  const FabricaJanelaPrincipal &fabrica);
