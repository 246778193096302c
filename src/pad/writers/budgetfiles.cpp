// The three budget-execution files as items of a PAD run: the file frame around the writers.

#include "pad/writers/budgetwriters.h"

#include "pad/udmpad.h"
#include "platform/fb/transaction.h"

namespace pad {

namespace {

// Records into the frame's file, problems into the run's error list.
class FrameOutput : public budget::Output {
public:
    FrameOutput(TdmPAD &pad, PadFile &file) : pad_(pad), file_(file) {}

    void start(qint64 rows) override { file_.startRecords(rows); }
    void record(const Record &record) override { file_.write(record); }
    void error(const QString &seq, const QString &tipo, const QString &id, const QString &erro,
               const QString &solucao, bool invalid) override
    {
        pad_.ADICIONA_ERRO(*pad_.cdsXML_Erros, seq, tipo, id, erro, solucao);
        if (invalid) file_.markInvalid();
    }

private:
    TdmPAD &pad_;
    PadFile &file_;
};

using Writer = qint64 (*)(fb::Transaction &, const budget::Scope &, budget::Output &);

void writeFile(TdmPAD &pad, const QString &fileName, const QString &title, Writer writer)
{
    PadFile file(pad, fileName, title);
    {
        fb::TransactionOptions options;
        options.isolation = fb::Isolation::Snapshot; // the count and the rows see the same data
        options.readOnly = true;
        fb::Transaction tx(pad.Conexao(), options);
        FrameOutput out(pad, file);
        writer(tx, budget::scopeOf(pad), out);
        tx.commit();
    }
    file.finish();
}

} // namespace

namespace budget {

Scope scopeOf(const TdmPAD &pad)
{
    Scope s;
    s.entityFilter = pad.FILTRO_EMPRESA;
    s.periodEnd = pad.DtFim;
    s.municipio = MUNICIPIO;
    s.contractNumberSql = SQL_NUMERO_CONTRATO;
    s.group = pad.TipoEntidade == u"G";
    s.code = pad.CodGrpEnt;
    return s;
}

} // namespace budget

void EMPENHO(TdmPAD &pad)
{
    writeFile(pad, QStringLiteral("EMPENHO.txt"), QStringLiteral("1.1. EMPENHO "), budget::writeEmpenho);
}

void LIQUIDAC(TdmPAD &pad)
{
    writeFile(pad, QStringLiteral("LIQUIDAC.txt"), QStringLiteral("1.2. LIQUIDAÇÃO "), budget::writeLiquidac);
}

void PAGAMENT(TdmPAD &pad)
{
    writeFile(pad, QStringLiteral("PAGAMENT.txt"), QStringLiteral("1.3. PAGAMENTO "), budget::writePagament);
}

} // namespace pad
