#pragma once
// The windows that the main window's navigation items open. The main window knows its items
// (their group, caption and how each window is shown: MDI child, plain modal, modal over a
// backdrop); the subsystems above the core register, under the item's key, the function that
// creates its window. The program body registers them before the main window is created; an
// item without a registered window is shown disabled.
//
// A factory creates a new window each time it is called, without a parent (the main window
// places it). Items shown modally need a QDialog.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace nav {

// Keys of the navigation items.
inline constexpr const char kSiapcGerarArquivos[] = "SIAPC/GerarArquivos";
inline constexpr const char kLicitaconGerarArquivos[] = "LICITACON/GerarArquivos";
inline constexpr const char kRelacionaOrgaos[] = "RELACIONAMENTO/Orgaos";
inline constexpr const char kRelacionaUniOrcamReceitas[] = "RELACIONAMENTO/UniOrcamReceitas";
inline constexpr const char kRelacionaUniOrcamEntidades[] = "RELACIONAMENTO/UniOrcamEntidades";
inline constexpr const char kRelacionaUnidMedida[] = "RELACIONAMENTO/UnidMedida";
inline constexpr const char kConfigSequenciaContabil[] = "CONFIGURACAO/SequenciaContabil";
inline constexpr const char kConfigParametros[] = "CONFIGURACAO/Parametros";
inline constexpr const char kCadastroArqSuplementares[] = "CADASTRO/ArqSuplementares";
inline constexpr const char kRelatorioSaude[] = "RELATORIOS/Saude";
inline constexpr const char kRelatorioEnsino[] = "RELATORIOS/Ensino";
inline constexpr const char kRelatorioLC101[] = "RELATORIOS/LC101";
inline constexpr const char kRelatorioOutros[] = "RELATORIOS/Outros";

using Factory = std::function<QWidget *()>;

// Registers (or replaces) the window of an item; an empty factory removes it.
void registerWindow(const QString &key, Factory factory);
void unregisterWindow(const QString &key);
bool isRegistered(const QString &key);
// The factory of an item; empty when none is registered.
Factory factory(const QString &key);
// The keys that have a window, sorted.
QStringList registeredKeys();

} // namespace nav
