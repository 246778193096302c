#pragma once
// The working tables of the PAD export: the registers that the suite may lack (organs, units,
// functions, subfunctions, programmes, projects, rubrics) and last year's balances, kept in the
// suite's database one set of rows per entity (kind "E") or entity group (kind "G") and its code.
// Each table has a client dataset over a provider on the current year's connection, opened for
// one key at a time; the register tabs of the export window edit the seven registers through
// them, the previous-period writers and imports read and fill the rest.
//
// Also here: the result of the import and check operations, and the header check of a file
// read back from last year's delivery.

#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class TdmPAD;

namespace data {
class ClientDataSet;
class Provider;
class UpdateTransaction;
}
namespace fb {
class Database;
class Transaction;
}

// Outcome of an import or check: success, and the message the window shows as a warning when
// it failed. As a variant it is the two-element list [success, message].
struct ImportResult {
    bool sucesso = false;
    QString mensagem;

    QVariant toVariant() const { return QVariantList{sucesso, mensagem}; }
    static ImportResult fromVariant(const QVariant &v);
};

// Header check of a previous-year file: the CNPJ at 1-14 must be the selected entity's (left
// filled with zeros to 14) and the year at 19-22 must be the exercise before `exercicio`.
ImportResult ValidaArquivoAnt(const QString &Linha, const QString &NomeArquivo, const QString &cnpj,
                              int exercicio);
// The same against the PAD module's CNPJ and exercise (its ANO, else the shared module's Mexer);
// the message is also left in the module's Mensagem.
ImportResult ValidaArquivoAnt(TdmPAD &modulo, const QString &Linha, const QString &NomeArquivo);

namespace pad {

enum class Tabela {
    FUNCAO,
    ORGAO,
    PROGRAMA,
    PROJATIV,
    RUBRICA,
    SUBFUNCAO,
    UNIORCAM,
    BREC_ANT,
    REC_ANT,
    BRUB_ANT,
    BVER_ANT,
    BVMOVANT,
};
inline constexpr int kTabelaCount = 12;
inline constexpr int kRegistroCount = 7; // the first seven are the registers

struct DefinicaoTabela {
    Tabela tabela;
    QString nome;        // "Lumadex_FUNCAO"
    QString campoAno;    // the register's year column; empty for the balances
    QString campoTipo;   // kind column: "E" or "G"
    QString campoCodigo; // entity or group code column
    QString ordem;       // ORDER BY of a selection
};

const DefinicaoTabela &definicao(Tabela t);
bool ehRegistro(Tabela t);

class TabelasTrabalho : public QObject {
    Q_OBJECT
public:
    // conecta (optional) makes sure the connection is attached before a dataset opens.
    explicit TabelasTrabalho(fb::Database &db, std::function<void()> conecta = {}, QObject *owner = nullptr);
    ~TabelasTrabalho() override;

    fb::Database &database() const { return *db_; }

    // cdsLumadex_<X> and its provider dspLumadex_<X>, which writes to Lumadex_<X>.
    data::ClientDataSet *cds(Tabela t) const;
    data::Provider *dsp(Tabela t) const;

    // Closes the table's dataset and opens it on the rows of one key. Pending changes are lost.
    void abre(Tabela t, const QString &tipo, int codigo);
    // The seven registers of one key.
    void abreRegistros(const QString &tipo, int codigo);
    void fecha(Tabela t);
    void fechaTodas();
    // The kind and code the table was last opened on ("" and 0 before).
    QString tipoAberto(Tabela t) const;
    int codigoAberto(Tabela t) const;

    // Rows of one key, counted in the database.
    int conta(Tabela t, const QString &tipo, int codigo);
    // Removes every row of one key inside the caller's transaction.
    void exclui(Tabela t, const QString &tipo, int codigo, fb::Transaction &tx);

private:
    struct Entrada;
    Entrada &entrada(Tabela t) const;

    fb::Database *db_;
    std::function<void()> conecta_;
    std::array<std::unique_ptr<Entrada>, kTabelaCount> entradas_;
};

// A dataset of a PAD module over one table of dm.Conexao, found by its name among the module's
// children or made on first use with its provider ("cdsParam", "cdsCadastro").
data::ClientDataSet &datasetDoModulo(TdmPAD &modulo, const QString &nome, const QString &sql,
                                     const QString &tabela);

// The working tables of a PAD module, made on first use on the shared module's current-year
// connection (dm.Conexao) and owned by the PAD module.
TabelasTrabalho &tabelasTrabalho(TdmPAD &modulo);
// Those of the process-wide dmPAD.
TabelasTrabalho &tabelasTrabalho();

} // namespace pad
