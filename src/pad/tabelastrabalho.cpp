/*
 * Checks the header of a file from the previous year and manages the working tables of a PAD
 * module, each with its own provider and client dataset. One static definition list supplies the
 * table and column names for the datasets and for the direct SQL, and the enum value is the index
 * into both the list and the entries. Callers obtain the object through tabelasTrabalho(), which
 * makes it on first use as a child of the module, and then open a table on one kind and code.
 * Counting and deleting bypass the datasets and go straight to the database.
 */
#include "pad/tabelastrabalho.h"

#include "pad/udmpad.h"

#include "core/basedados.h"
#include "core/funcoes.h"
#include "core/trataerrobanco.h"
#include "platform/data/clientdataset.h"
#include "platform/data/provider.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <stdexcept>

// ---- ImportResult and the header check -----------------------------------------------------------

ImportResult ImportResult::fromVariant(const QVariant &v)
{
    // A variant that cannot be turned into a list gives an empty one, so the result stays a
    // failure without a message. A list of one element sets only the success flag.
    const QVariantList l = v.toList();
    ImportResult r;
    if (!l.isEmpty()) r.sucesso = l.at(0).toBool();
    if (l.size() > 1) r.mensagem = l.at(1).toString();
    return r;
}

ImportResult ValidaArquivoAnt(const QString &Linha, const QString &NomeArquivo, const QString &cnpj, int exercicio)
{
    const QChar CR(u'\r');
    ImportResult r;
    r.sucesso = true;

    // The selected CNPJ may have lost its leading zeros, so it is padded before the comparison,
    // while the file's text is taken as it stands. A line shorter than 14 characters yields a
    // shorter text and is refused.
    const QString cnpjEmpresa = CompletaZerosEsquerda(cnpj, 14);
    const QString cnpjArquivo = Linha.mid(0, 14);
    if (cnpjArquivo != cnpjEmpresa) {
        r.sucesso = false;
        r.mensagem = QStringLiteral("Verifique o arquivo : ") + NomeArquivo + CR + CR
            + QStringLiteral("pois o mesmo não pertence ao CNPJ selecionado") + CR + CR
            + QStringLiteral("CNPJ do arquivo : ") + cnpjArquivo + CR
            + QStringLiteral("CNPJ da empresa selecionada : ") + cnpjEmpresa;
    }

    // mid() counts from 0, so 18 is column 19. With exercicio 2024 the file must carry "2023"; a
    // line that ends before that column gives an empty year and is refused.
    const QString anoArquivo = Linha.mid(18, 4);
    const QString anoCorreto = QString::number(exercicio - 1);
    if (anoArquivo != anoCorreto) {
        // Both checks run even when the first fails, so one message can report both problems; the
        // extra CR separates the two parts.
        if (!r.sucesso) r.mensagem += CR;
        r.sucesso = false;
        r.mensagem += QStringLiteral("Verifique o arquivo : ") + NomeArquivo + CR + CR
            + QStringLiteral("pois o mesmo não pertence ao ano correspondente") + CR + CR
            + QStringLiteral("Ano do arquivo : ") + anoArquivo + CR + QStringLiteral("Ano correto : ") + anoCorreto;
    }
    return r;
}

ImportResult ValidaArquivoAnt(TdmPAD &modulo, const QString &Linha, const QString &NomeArquivo)
{
    // The module's own exercise wins and the shared module's is the fallback. Text that is not a
    // number becomes 0 in toInt(), which makes the expected year "-1".
    QString ano = modulo.ANO.trimmed();
    if (ano.isEmpty() && dm) ano = dm->Mexer.trimmed();
    const ImportResult r = ValidaArquivoAnt(Linha, NomeArquivo, modulo.CNPJ, ano.toInt());
    // Written on success as well, when it is empty, so that the warning of an earlier file does
    // not linger.
    modulo.Mensagem = r.mensagem;
    return r;
}

// ---- the tables ----------------------------------------------------------------------------------

namespace pad {

namespace {

const std::array<DefinicaoTabela, kTabelaCount> &definicoes()
{
    // The rows must follow the order of the enum Tabela, because definicao() indexes by its value,
    // and the registers must come first, because ehRegistro() and abreRegistros() take the values
    // below kRegistroCount for them. The names are pasted into SQL text, so they have to remain
    // fixed identifiers.
    static const std::array<DefinicaoTabela, kTabelaCount> d{{
        {Tabela::FUNCAO, QStringLiteral("Lumadex_FUNCAO"), QStringLiteral("FUNCANO"), QStringLiteral("FUNCTIPO"),
         QStringLiteral("FUNCCODENTGRP"), QStringLiteral("FUNCANO, FUNCCOD")},
        {Tabela::ORGAO, QStringLiteral("Lumadex_ORGAO"), QStringLiteral("ORGANO"), QStringLiteral("ORGTIPO"),
         QStringLiteral("ORGCODENTGRP"), QStringLiteral("ORGANO, ORGCOD")},
        {Tabela::PROGRAMA, QStringLiteral("Lumadex_PROGRAMA"), QStringLiteral("PROGANO"), QStringLiteral("PROGTIPO"),
         QStringLiteral("PROGCODENTGRP"), QStringLiteral("PROGANO, PROGCOD")},
        {Tabela::PROJATIV, QStringLiteral("Lumadex_PROJATIV"), QStringLiteral("PROJANO"), QStringLiteral("PROJTIPO"),
         QStringLiteral("PROJCODENTGRP"), QStringLiteral("PROJANO, PROJCOD")},
        {Tabela::RUBRICA, QStringLiteral("Lumadex_RUBRICA"), QStringLiteral("RUBRANO"), QStringLiteral("RUBRTIPO"),
         QStringLiteral("RUBRCODENTGRP"), QStringLiteral("RUBRANO, RUBRCOD")},
        {Tabela::SUBFUNCAO, QStringLiteral("Lumadex_SUBFUNCAO"), QStringLiteral("SUBFUNCANO"),
         QStringLiteral("SUBFUNCTIPO"), QStringLiteral("SUBFUNCENTGRP"), QStringLiteral("SUBFUNCANO, SUBFUNCCOD")},
        {Tabela::UNIORCAM, QStringLiteral("Lumadex_UNIORCAM"), QStringLiteral("UNIANO"), QStringLiteral("UNITIPO"),
         QStringLiteral("UNICODENTGRP"), QStringLiteral("UNIANO, UNICOD, UNICODORC")},
        {Tabela::BREC_ANT, QStringLiteral("Lumadex_BREC_ANT"), QString(), QStringLiteral("TIPO"),
         QStringLiteral("CODENTGRP"), QStringLiteral("CODRECEITA, CODORGAO, CARACPEC, CODRECVINC")},
        {Tabela::REC_ANT, QStringLiteral("Lumadex_REC_ANT"), QString(), QStringLiteral("TIPO"),
         QStringLiteral("CODENTGRP"), QStringLiteral("CODRECEITA, CODORGAO, CARACPEC, CODRECVINC")},
        {Tabela::BRUB_ANT, QStringLiteral("Lumadex_BRUB_ANT"), QString(), QStringLiteral("TIPO"),
         QStringLiteral("CODENTGRP"), QStringLiteral("EMPENHO")},
        {Tabela::BVER_ANT, QStringLiteral("Lumadex_BVER_ANT"), QString(), QStringLiteral("TIPO"),
         QStringLiteral("CODENTGRP"), QStringLiteral("CODRECEITA, CODORGAO")},
        {Tabela::BVMOVANT, QStringLiteral("Lumadex_BVMOVANT"), QString(), QStringLiteral("TIPO"),
         QStringLiteral("CODENTGRP"), QStringLiteral("CODRECEITA, CODORGAO")},
    }};
    return d;
}

// The kind reaches the database as one of the two letters only.
QString tipoValido(const QString &tipo)
{
    // Blanks and case are forgiven, so " e " becomes "E". Anything else throws before the callers
    // below have touched a dataset or a statement.
    const QString t = tipo.trimmed().toUpper();
    if (t != u"E" && t != u"G")
        throw std::invalid_argument("working tables: the kind of a key is \"E\" or \"G\"");
    return t;
}

} // namespace

const DefinicaoTabela &definicao(Tabela t)
{
    // at() throws for a value outside the list instead of reading past its end.
    return definicoes().at(std::size_t(t));
}

bool ehRegistro(Tabela t)
{
    return int(t) < kRegistroCount;
}

// One table's provider and dataset, with the key it was last opened on. The provider is owned
// here; the dataset is a Qt child of TabelasTrabalho, which the destructor nevertheless deletes by
// hand.
struct TabelasTrabalho::Entrada {
    std::unique_ptr<data::Provider> dsp;
    data::ClientDataSet *cds = nullptr;
    QString tipo;
    int codigo = 0;
};

TabelasTrabalho::TabelasTrabalho(fb::Database &db, std::function<void()> conecta, QObject *owner)
    : QObject(owner), db_(&db), conecta_(std::move(conecta))
{
    setObjectName(QStringLiteral("TabelasTrabalho"));
    for (const DefinicaoTabela &d : definicoes()) {
        auto e = std::make_unique<Entrada>();
        e->dsp = std::make_unique<data::Provider>(db);
        e->dsp->setTableName(d.nome);
        e->cds = new data::ClientDataSet(QStringLiteral("cds") + d.nome, this);
        e->cds->setProvider(e->dsp.get());
        // Only names from the definition enter the text; the key travels in the parameters that
        // abre() sets. For ORGAO this gives "select * from Lumadex_ORGAO where ORGTIPO = :TIPO and
        // ORGCODENTGRP = :CODIGO order by ORGANO, ORGCOD".
        e->cds->setCommandText(QStringLiteral("select * from %1 where %2 = :TIPO and %3 = :CODIGO order by %4")
                                   .arg(d.nome, d.campoTipo, d.campoCodigo, d.ordem));
        // A refused deletion comes back; a refused insertion or change stays pending for
        // another try. The rubric balances are written only by their import.
        if (d.tabela != Tabela::BRUB_ANT)
            e->cds->onReconcileError = [](data::ClientDataSet &, data::ReconcileError &erro, data::ReconcileAction &acao) {
                TrataErroBanco(erro.message());
                acao = erro.updateKind() == data::UpdateKind::Delete ? data::ReconcileAction::Cancel
                                                                      : data::ReconcileAction::Correct;
            };
        entradas_[std::size_t(d.tabela)] = std::move(e);
    }
}

TabelasTrabalho::~TabelasTrabalho()
{
    // The datasets go before their providers.
    for (auto &e : entradas_) {
        // Left to QObject, the datasets would be deleted as children only after the member
        // entradas_, and with it the providers, had gone. Deleting one here also takes it off the
        // child list, so it is not deleted twice.
        delete e->cds;
        e->cds = nullptr;
    }
}

TabelasTrabalho::Entrada &TabelasTrabalho::entrada(Tabela t) const
{
    return *entradas_.at(std::size_t(t));
}

data::ClientDataSet *TabelasTrabalho::cds(Tabela t) const
{
    return entrada(t).cds;
}

data::Provider *TabelasTrabalho::dsp(Tabela t) const
{
    return entrada(t).dsp.get();
}

void TabelasTrabalho::abre(Tabela t, const QString &tipo, int codigo)
{
    const QString k = tipoValido(tipo);
    Entrada &e = entrada(t);
    // The connection has to be attached before open() runs the selection.
    if (conecta_) conecta_();
    e.cds->close();
    e.cds->setParam(QStringLiteral("TIPO"), data::textValue(k));
    e.cds->setParam(QStringLiteral("CODIGO"), data::intValue(codigo));
    e.cds->open();
    // Recorded only once open() has returned, so an open that throws leaves the former key here.
    e.tipo = k;
    e.codigo = codigo;
}

void TabelasTrabalho::abreRegistros(const QString &tipo, int codigo)
{
    // Relies on the registers having the values 0 to 6. An exception from one table leaves those
    // after it as they were.
    for (int i = 0; i < kRegistroCount; ++i) abre(Tabela(i), tipo, codigo);
}

void TabelasTrabalho::fecha(Tabela t)
{
    // The remembered key is not reset, so tipoAberto() and codigoAberto() still name the last key
    // after a close.
    entrada(t).cds->close();
}

void TabelasTrabalho::fechaTodas()
{
    for (auto &e : entradas_) e->cds->close();
}

QString TabelasTrabalho::tipoAberto(Tabela t) const
{
    return entrada(t).tipo;
}

int TabelasTrabalho::codigoAberto(Tabela t) const
{
    return entrada(t).codigo;
}

int TabelasTrabalho::conta(Tabela t, const QString &tipo, int codigo)
{
    const DefinicaoTabela &d = definicao(t);
    const QString k = tipoValido(tipo);
    if (conecta_) conecta_();
    fb::TransactionOptions o;
    o.readOnly = true;
    // The count has a read-only transaction of its own, so changes still pending in the client
    // dataset are not included.
    fb::Transaction tx(*db_, o);
    fb::Statement st(tx);
    st.prepare(QStringLiteral("select count(*) from %1 where %2 = ? and %3 = ?").arg(d.nome, d.campoTipo, d.campoCodigo));
    st.setText(0, k);
    st.setInt32(1, codigo);
    st.execute();
    const int n = st.fetch() ? int(st.asInt64(0)) : 0;
    st.close();
    tx.commit();
    return n;
}

// Neither commits nor attaches the connection: both are up to the caller who supplies tx. An open
// dataset is not refreshed either and goes on showing the deleted rows until abre() is called
// again.
void TabelasTrabalho::exclui(Tabela t, const QString &tipo, int codigo, fb::Transaction &tx)
{
    const DefinicaoTabela &d = definicao(t);
    const QString k = tipoValido(tipo);
    fb::Statement st(tx);
    st.prepare(QStringLiteral("delete from %1 where %2 = ? and %3 = ?").arg(d.nome, d.campoTipo, d.campoCodigo));
    st.setText(0, k);
    st.setInt32(1, codigo);
    st.execute();
}

namespace {

// Keeps a module dataset's provider alive beside it.
class DatasetDoModulo : public QObject {
public:
    DatasetDoModulo(fb::Database &db, const QString &nome, const QString &sql, const QString &tabela, QObject *owner)
        : QObject(owner), dsp(db)
    {
        setObjectName(QStringLiteral("holder_") + nome);
        dsp.setTableName(tabela);
        // The dataset is a child of the module and not of this holder, because datasetDoModulo()
        // searches the module's direct children by name.
        cds = new data::ClientDataSet(nome, owner);
        cds->setProvider(&dsp);
        cds->setCommandText(sql);
        // If something else destroys the dataset first, the pointer is cleared and the destructor
        // deletes nothing.
        connect(cds, &QObject::destroyed, this, [this] { cds = nullptr; });
    }
    // The body runs before the members are destroyed, so the dataset goes while its provider dsp
    // still exists.
    ~DatasetDoModulo() override { delete cds; }

    data::Provider dsp;
    data::ClientDataSet *cds = nullptr;
};

} // namespace

data::ClientDataSet &datasetDoModulo(TdmPAD &modulo, const QString &nome, const QString &sql, const QString &tabela)
{
    // The name alone decides: a later call with the same name gets the existing dataset, and its
    // sql and tabela arguments have no effect.
    if (auto *ds = modulo.findChild<data::ClientDataSet *>(nome, Qt::FindDirectChildrenOnly)) return *ds;
    if (!dm) throw std::logic_error("PAD datasets: the shared data module does not exist");
    auto *h = new DatasetDoModulo(dm->Conexao->banco(), nome, sql, tabela, &modulo);
    return *h->cds;
}

TabelasTrabalho &tabelasTrabalho(TdmPAD &modulo)
{
    if (auto *t = modulo.findChild<TabelasTrabalho *>(QStringLiteral("TabelasTrabalho"), Qt::FindDirectChildrenOnly))
        return *t;
    if (!dm) throw std::logic_error("working tables: the shared data module does not exist");
    ConexaoSQL *conexao = dm->Conexao;
    // The constructor sets the object name searched for above, and the module as owner makes the
    // object a direct child; the next call needs both to find it. The lambda keeps a plain
    // pointer, so the connection must outlive the use of this object.
    return *new TabelasTrabalho(conexao->banco(), [conexao] { conexao->Open(); }, &modulo);
}

TabelasTrabalho &tabelasTrabalho()
{
    if (!dmPAD) throw std::logic_error("working tables: the PAD module does not exist");
    return tabelasTrabalho(*dmPAD);
}

} // namespace pad
