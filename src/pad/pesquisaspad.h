#pragma once
// The choices that the PAD forms ask of the user through dialogs of their own: an entity, an
// entity group or a person picked from a list, and a folder. Each form calls these, never the
// dialogs directly, so that the lookups can be replaced where no user is at hand.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pad {

// A picked row: its code and its name (or description).
struct Escolha {
    int codigo = 0;
    QString nome;
};

struct Pesquisas {
    // Each returns nothing when the dialog was closed without Ok.
    std::function<std::optional<Escolha>(QWidget *parent)> empresa; // entities of TABEMPRESA
    std::function<std::optional<Escolha>(QWidget *parent)> grupo;   // entity groups of TABEMPGRUPO
    std::function<std::optional<Escolha>(QWidget *parent)> pessoa;  // people and suppliers of DESFOR
    // The chosen folder as the dialog gives it (without a final separator); empty when cancelled.
    std::function<QString(QWidget *parent, const QString &inicial)> pasta;
};

// The lookups in use; the program's own dialogs unless something else was put in place.
Pesquisas &pesquisas();
// Puts the given lookups in place and returns those they replace.
Pesquisas substituiPesquisas(Pesquisas novas);

// A folder text with one final separator: the one the text already uses ("\" when it has one
// or none at all, "/" for a path that only has "/").
QString comSeparadorFinal(const QString &pasta);

} // namespace pad
