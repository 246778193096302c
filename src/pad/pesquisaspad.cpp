/*
 * Keeps the replaceable lookups that the PAD forms call, with a default set that opens the
 * program's own dialogs. A list lookup runs its dialog modally, then reads code and name from the
 * row the dialog left current. The set is one object for the whole process, so a replacement acts
 * on later calls until the returned former set is put back.
 */
#include "pad/pesquisaspad.h"

#include "core/localizaempgrupo.h"
#include "core/pesqfor.h"
#include "core/pesquisaempresa.h"
#include "platform/data/clientdataset.h"

#include <QFileDialog>

namespace pad {

namespace {

QString escolhePasta(QWidget *parent, const QString &inicial)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Selecione o diretório"), inicial);
}

// Runs the dialog and reads the code and name of the current row of its dataset after Ok.
template <class Dialogo>
std::optional<Escolha> escolhe(QWidget *parent, data::ClientDataSet *Dialogo::*dataset, const char16_t *campoCodigo,
                               const char16_t *campoNome)
{
    Dialogo d(parent);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // Read while the dialog d still lives. A closed or empty dataset counts as no choice, just as
    // a cancel does.
    data::ClientDataSet *ds = d.*dataset;
    if (!ds || !ds->isActive() || ds->isEmpty()) return std::nullopt;
    Escolha e;
    e.codigo = ds->field(campoCodigo).asInteger();
    if (campoNome) e.nome = ds->field(campoNome).asString().trimmed();
    return e;
}

Pesquisas padrao()
{
    Pesquisas p;
    p.empresa = [](QWidget *parent) {
        return escolhe<TFrmPesquisaEmpresa>(parent, &TFrmPesquisaEmpresa::cdsLocEmpresa, u"EMPRESA", u"NOME");
    };
    p.grupo = [](QWidget *parent) {
        return escolhe<TFLocalizaEmpGrupo>(parent, &TFLocalizaEmpGrupo::cdsLocGrupo, u"GRUPO", u"DESCRICAO");
    };
    p.pessoa = [](QWidget *parent) {
        return escolhe<TFrmpesqFor>(parent, &TFrmpesqFor::QueryFor, u"CODIF", u"NOME");
    };
    p.pasta = &escolhePasta;
    return p;
}

} // namespace

Pesquisas &pesquisas()
{
    static Pesquisas emUso = padrao();
    return emUso;
}

Pesquisas substituiPesquisas(Pesquisas novas)
{
    Pesquisas anteriores = pesquisas();
    pesquisas() = std::move(novas);
    return anteriores;
}

QString comSeparadorFinal(const QString &pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(u'\\') || pasta.endsWith(u'/')) return pasta;
    // "C:/dados" gains "/", while "C:/a\b" and plain "dados" gain "\". Empty text has already
    // returned unchanged, so a cancelled choice never turns into a root path.
    const bool soBarras = pasta.contains(u'/') && !pasta.contains(u'\\');
    return pasta + (soBarras ? QStringLiteral("/") : QStringLiteral("\\"));
}

} // namespace pad
