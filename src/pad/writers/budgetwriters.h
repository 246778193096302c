#pragma once
// The budget-execution files of the PAD delivery: commitments (EMPENHO.txt), liquidations
// (LIQUIDAC.txt) and payments (PAGAMENT.txt). Each reads the whole exercise up to the period's
// end and streams its rows from the cursor into fixed-width records; next year's rubric-balance
// import reads these files back by position, so no record may ever be longer or shorter than
// its layout.
//
// The record builders and the code tables are plain functions so that each rule can be checked
// on its own; the writers take the run's scope and hand every record and every problem found to
// an output (the PAD file frame in a run).

#include "pad/padframe.h"

#include <QDate>
#include <QString>

class TdmPAD;
namespace fb { class Transaction; }

namespace pad {

// Run items 0, 1 and 2 of the PAD module: EMPENHO.txt, LIQUIDAC.txt and PAGAMENT.txt of the
// run's entity or group, through the PAD file frame, with the run state that the checks before
// the run prepared. Each reads its rows in one read-only snapshot of the database.
void EMPENHO(TdmPAD &pad);
void LIQUIDAC(TdmPAD &pad);
void PAGAMENT(TdmPAD &pad);

} // namespace pad

namespace pad::budget {

inline constexpr int EmpenhoWidth = 737;
inline constexpr int LiquidacWidth = 709;
inline constexpr int PagamentWidth = 673;

// What the three files read of the run.
struct Scope {
    QString entityFilter;      // FILTRO_EMPRESA, on "TABEMPRESA.EMPRESA"
    QDate periodEnd;           // the upper date bound of every query
    QString municipio;         // the MUNICIPIO parameter
    QString contractNumberSql; // SQL_NUMERO_CONTRATO, the liquidation's contract-number expression
    bool group = false;        // entity group run (else one entity)
    int code = 0;              // the entity or group code
};

// Where the records and the problems of a file go.
class Output {
public:
    virtual ~Output() = default;
    // Once, before the first record or, for a file without records, with zero: about how many
    // records the file holds (it sizes the progress bar; the file may hold fewer).
    virtual void start(qint64 rows) = 0;
    virtual void record(const Record &record) = 0;
    // One row of the run's error list (kind, key, message, how to correct it); `invalid` when
    // the file itself holds a value that is not what the court expects.
    virtual void error(const QString &seq, const QString &tipo, const QString &id, const QString &erro,
                       const QString &solucao, bool invalid) = 0;
};

// The queries as the writers run them; each takes one parameter, the period's end. The
// payment writer leaves out itself the rows of the units that the executive's file does not
// deliver (court code '02' or not set), so that it can list them.
QString empenhoSql(const Scope &scope);
QString liquidacSql(const Scope &scope);
QString pagamentSql(const Scope &scope);
// Whether the run's entity is the executive, or the run's group holds it.
bool executiveInScope(fb::Transaction &tx, const Scope &scope);

// The scope of the module's run.
Scope scopeOf(const TdmPAD &pad);

// The writers; each returns the number of records written.
qint64 writeEmpenho(fb::Transaction &tx, const Scope &scope, Output &out);
qint64 writeLiquidac(fb::Transaction &tx, const Scope &scope, Output &out);
qint64 writePagament(fb::Transaction &tx, const Scope &scope, Output &out);

// ---- rules of the records ------------------------------------------------------------------

// Whether the municipality numbers its commitments with the entity code inside
// ("000" + year + entity + number of five digits instead of "000" + year + number of six).
bool entityInCommitmentNumber(const QString &municipio);

// Appends the 13-character commitment number. The entity code has one position in the
// municipalities that carry it; a longer code keeps its last digit, so that the record keeps its
// layout, and the result is false.
bool appendCommitmentNumber(Record &record, const QString &municipio, const QString &ano, const QString &empresa,
                            const QString &nempg);

// The court's modality of a commitment: the first three characters of the procurement's
// TIPOOBJETO_TCE when set, else by the process's kind of procurement (ESPECIETCE 1 to 22), else
// DPV for a commitment typed "DISPENSA (ART. 24)", else NSA.
QString modality(const QString &tipoObjetoTce, const QString &especieTce, const QString &licit);

// Expense class letter (O, I, F or X) of an element code such as "31901101000000".
QChar expenseClass(const QString &elementCode);

// The 15-character expense element field: "0" + element code, or element code + "0" in
// MIRANTELO.
QString expenseElement(const QString &municipio, const QString &elementCode);

} // namespace pad::budget
