// Fetch speed of the Firebird layer beside a bare fetch through the client library.
// One embedded database of 200,000 rows of ten columns; (a) reads every row through
// IResultSet::fetchNext touching each column, (b) reads them through fb::Statement and writes
// each as a fixed-width Windows-1252 line into memory, as the court-file writers do.

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/text/cp1252.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The fill loop, the buffer reservation and the row-count check in both benchmarks all take their
// number from here, so one change keeps them in step.
constexpr int kRows = 200000;
// Column order is part of the contract: the layer benchmark reads the columns by index, from 0 for
// ID to 9 for DATA.
const char *const kQuery =
    "SELECT ID, ENTIDADE, CONTA, MES, VALOR, SALDO, HISTORICO, CODIGO, NOME, DATA FROM LANCAMENTO ORDER BY ID";

// The directory is declared before the database so that, on normal destruction too, the database
// is closed before its folder is deleted.
std::unique_ptr<QTemporaryDir> gDir;
std::unique_ptr<fb::Database> gDb;

// On Linux ru_maxrss is in kilobytes, hence the division. It is a high-water mark that does not
// fall, so a later benchmark's figure includes the peak of whatever ran before it.
double maxRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void createData()
{
    gDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/lumadex-bench-XXXXXX");
    gDb = std::make_unique<fb::Database>();
    fb::ConnectParams p;
    p.user = "SYSDBA";
    gDb->create(gDir->filePath("BENCH.FDB"), p);
    fb::Transaction tx(*gDb);
    gDb->executeImmediate(tx, "CREATE TABLE LANCAMENTO (ID INTEGER NOT NULL PRIMARY KEY, ENTIDADE SMALLINT, "
                              "CONTA BIGINT, MES INTEGER, VALOR NUMERIC(15,2), SALDO NUMERIC(15,2), "
                              "HISTORICO VARCHAR(60), CODIGO CHAR(10), NOME VARCHAR(40), DATA DATE)");
    // Firebird needs the new table committed before a statement that uses it can be prepared.
    tx.commit();
    fb::Statement fill(tx);
    // The loop runs inside the engine, so one execute makes all rows. The formulas mix negative
    // amounts, NULLs and characters outside ASCII: row 1 gets ENTIDADE 2, MES 2 and VALOR (1 -
    // 50000) * 1.37 = -68498.63, and a row whose ID divides by 3 has a NULL NOME.
    fill.prepare(QString::fromUtf8(
        "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < N) DO BEGIN I = I + 1; "
        "INSERT INTO LANCAMENTO VALUES (:I, MOD(:I, 7) + 1, 311110100000 + MOD(:I, 997), MOD(:I, 12) + 1, "
        "(MOD(:I, 100000) - 50000) * 1.37, MOD(:I * 7919, 10000000) / 100.0, "
        "'Pagamento do empenho nº ' || :I || ' – Município', 'C' || MOD(:I, 1000), "
        "IIF(MOD(:I, 3) = 0, NULL, 'Fornecedor “' || MOD(:I, 5000) || '” Ação'), "
        "DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01')); END END"));
    fill.setInt32(0, kRows);
    fill.execute();
    tx.commit();
}

// (a) The client library alone: the output message as the server describes it, read in place.
void BM_BareFetch(benchmark::State &state)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *raw = master->getStatus();
    // This wrapper turns an error status into an exception, which is why the calls below are not
    // checked one by one.
    ThrowStatusWrapper st(raw);
    // The same options as in the layer benchmark, so that both read under equal transaction rules.
    fb::Transaction tx(*gDb, {fb::Isolation::ReadCommittedRecordVersion, true, 0, true});
    for (auto _ : state) {
        tx.start();
        IStatement *stmt = gDb->attachment()->prepare(&st, tx.handle(), 0, kQuery, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = stmt->getOutputMetadata(&st);
        const unsigned n = meta->getCount(&st);
        std::vector<unsigned> offset(n), nullOffset(n), type(n), length(n);
        for (unsigned i = 0; i < n; ++i) {
            offset[i] = meta->getOffset(&st, i);
            nullOffset[i] = meta->getNullOffset(&st, i);
            // The low bit of a Firebird type code only says that the column may be NULL. Clearing
            // it turns 449 into 448, SQL_VARYING, so the switch below needs one case per type.
            type[i] = meta->getType(&st, i) & ~1u;
            length[i] = meta->getLength(&st, i);
        }
        // One message buffer serves the whole cursor; a fetch overwrites the row before it, so
        // values must be used before the next one.
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        IResultSet *rs = stmt->openCursor(&st, tx.handle(), nullptr, nullptr, meta, 0);
        std::int64_t sum = 0;
        int rows = 0;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            ++rows;
            for (unsigned i = 0; i < n; ++i) {
                short isNull;
                std::memcpy(&isNull, &buf[nullOffset[i]], sizeof isNull);
                if (isNull) continue;
                const unsigned char *p = &buf[offset[i]];
                switch (type[i]) {
                case SQL_VARYING: { ISC_USHORT l; std::memcpy(&l, p, 2); sum += l + p[2]; break; }
                case SQL_TEXT: sum += p[0] + p[length[i] - 1]; break;
                case SQL_SHORT: { ISC_SHORT v; std::memcpy(&v, p, 2); sum += v; break; }
                case SQL_LONG: case SQL_TYPE_DATE: { ISC_LONG v; std::memcpy(&v, p, 4); sum += v; break; }
                case SQL_INT64: { ISC_INT64 v; std::memcpy(&v, p, 8); sum += v; break; }
                }
            }
        }
        // A successful close or free also gives up its interface, while the metadata is
        // reference-counted and needs its own release. The cursor goes before the commit that ends
        // its transaction.
        rs->close(&st);
        meta->release();
        stmt->free(&st);
        tx.commit();
        if (rows != kRows) state.SkipWithError("wrong row count");
        // Without a use of the sum the compiler could drop the column reads being measured.
        benchmark::DoNotOptimize(sum);
    }
    raw->dispose();
    state.counters["rows"] = kRows;
    state.counters["maxrss_MB"] = maxRssMb();
}

// Fixed-width fields written in place into one line; a line is filled with blanks first.
char *putZeros(char *at, std::int64_t v, int width)
{
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also holds for the smallest 64-bit value, whose positive
    // counterpart does not fit a signed one.
    std::uint64_t u = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    // Digits are set from the right and position 0 is kept for a minus sign: -1234 in width 6
    // gives "-01234". A number too long for its field loses its leading digits.
    for (int i = width - 1; i >= (negative ? 1 : 0); --i) {
        at[i] = char('0' + u % 10);
        u /= 10;
    }
    if (negative) at[0] = '-';
    return at + width;
}

// Text longer than the field is cut, and shorter text leaves the blanks already in the line. The
// result moves on by the full width either way, so the next field starts at its fixed column.
char *putText(char *at, const QString &text, int width)
{
    const QChar *src = text.constData();
    const qsizetype n = std::min<qsizetype>(text.size(), width);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i].unicode();
        at[i] = u < 0x80 ? char(u) : cp1252::encodeChar(src[i]);
    }
    return at + width;
}

// The widths in column order, then 8 for the date and 2 for the line end: 178 bytes. The put calls
// below must add up to the same figure, or they leave blanks or write past the line.
constexpr int kLineWidth = 8 + 4 + 12 + 2 + 16 + 16 + 60 + 10 + 40 + 8 + 2;

// (b) Through the layer, formatting each row the way the court files lay them out.
void BM_LayerFetchToFixedWidth(benchmark::State &state)
{
    fb::Transaction tx(*gDb, {fb::Isolation::ReadCommittedRecordVersion, true, 0, true});
    QByteArray out;
    // Reserving 200,000 * 178 = 35,600,000 bytes up front keeps reallocation out of the timing;
    // this buffer counts in the reported peak memory.
    out.reserve(qsizetype(kRows) * kLineWidth);
    for (auto _ : state) {
        out.resize(0); // keeps the buffer
        tx.start();
        fb::Statement st(tx);
        st.prepare(kQuery);
        st.execute();
        int rows = 0;
        char line[kLineWidth];
        while (st.fetch()) {
            ++rows;
            std::memset(line, ' ', sizeof line);
            char *at = line;
            at = putZeros(at, st.asInt64(0), 8);
            at = putZeros(at, st.asInt64(1), 4);
            at = putZeros(at, st.asInt64(2), 12);
            at = putZeros(at, st.asInt64(3), 2);
            // Money is written as whole cents without a decimal point: -68498.63 becomes
            // "-000000006849863".
            at = putZeros(at, st.asMoney(4).unitsAt(2), 16);
            at = putZeros(at, st.asMoney(5).unitsAt(2), 16);
            at = putText(at, st.asString(6), 60);
            at = putText(at, st.asString(7), 10);
            at = putText(at, st.asString(8), 40);
            int y, m, d;
            st.asDate(9).getDate(&y, &m, &d);
            at = putZeros(at, d, 2);
            at = putZeros(at, m, 2);
            at = putZeros(at, y, 4);
            at[0] = '\r';
            at[1] = '\n';
            out.append(line, kLineWidth);
        }
        tx.commit();
        if (rows != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = kRows;
    state.counters["bytes"] = double(out.size());
    state.counters["maxrss_MB"] = maxRssMb();
}

// Wall-clock time is used, so waiting and work on other threads count too. Eleven repetitions of
// two iterations are reduced to their aggregates.
BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(11)->ReportAggregatesOnly(true);
BENCHMARK(BM_LayerFetchToFixedWidth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(11)->ReportAggregatesOnly(true);

} // namespace

// The lock directory is put in the environment before the first Firebird call, because the client
// library reads it when it starts.
int main(int argc, char **argv)
{
    QTemporaryDir lockDir(QDir::tempPath() + "/lumadex-fblock-XXXXXX");
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    // The two runs alternate, so a busy machine weighs on both alike.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The flag goes right behind the program name and ahead of the caller's own flags, so a caller
    // who repeats it with another value wins.
    args.insert(args.begin() + 1, interleave);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    try {
        createData();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot create the benchmark database: %s\n", e.what());
        gDb.reset();
        gDir.reset();
        return 1;
    }
    std::printf("database of %d rows ready, peak memory %.1f MB\n", kRows, maxRssMb());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database is let go before the directory that holds its file is removed.
    gDb.reset();
    gDir.reset();
    std::printf("peak memory (maxrss) %.1f MB\n", maxRssMb());
    return 0;
}
