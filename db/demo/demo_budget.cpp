/*
 * Fills a Firebird demo database with the budget side of a municipality: units, allocations and
 * bank accounts from fixed tables, then procurements, contracts and agreements, and last a January
 * of commitments, liquidations and payments. The last three form a chain: liquidations are made
 * from the DESPES and DESDIS rows read back through the transaction, and payments from the DESLIQ
 * rows, so the writers must run in that order. Commitments also point to procurement, contract and
 * agreement numbers worked out from the same size. Random choices come from the caller's Rng, so
 * adding, removing or moving one draw changes what is generated after it. No writer commits; that
 * is left to the caller.
 */
#include "demo_budget.h"

#include "platform/fb/money.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <variant>
#include <vector>

namespace demo {

namespace {

using Value = std::variant<std::nullptr_t, qint64, QString, QDate, Money>;

// An INSERT prepared once; each row binds its values in order (nullptr binds NULL).
class Rows {
public:
    Rows(fb::Transaction &tx, const char *sql) : st_(tx) { st_.prepare(QString::fromUtf8(sql)); }
    void add(std::initializer_list<Value> values)
    {
        // Values are matched to the question marks purely by position, so a list must follow the
        // column order of its INSERT and hold one value per parameter. Money has no test of its
        // own: it is the alternative left when the other four do not match.
        int i = 0;
        for (const Value &v : values) {
            if (std::holds_alternative<std::nullptr_t>(v)) st_.setNull(i);
            else if (const qint64 *n = std::get_if<qint64>(&v)) st_.setInt64(i, *n);
            else if (const QString *s = std::get_if<QString>(&v)) st_.setText(i, *s);
            else if (const QDate *d = std::get_if<QDate>(&v)) st_.setDate(i, *d);
            else st_.setMoney(i, std::get<Money>(v));
            ++i;
        }
        st_.execute();
    }

private:
    fb::Statement st_;
};

// These two helpers pick the variant's alternative explicitly; num also widens the int counters
// and keys used below to 64 bits.
Value text(const char16_t *s) { return QString::fromUtf16(s); }
Value num(qint64 n) { return n; }

// ---- the budget's structure ----------------------------------------------------------------

struct Element {
    const char *code; // C.G.MM.EE
    int weight;       // how often the month commits on it
    // Whole reais; the upper bound itself is not reached, because reais() draws up to maxReais - 1
    // and then adds cents.
    int minReais, maxReais;
};

// The code's parts are cut out by fixed positions elsewhere, so a new entry must keep the one,
// one, two and two digit pattern. Weights count only relative to the other elements of the same
// entity.
const Element Elements[] = {
    {"3.1.90.01", 1, 8000, 120000},   {"3.1.90.03", 1, 3000, 40000},    {"3.1.90.11", 2, 20000, 400000},
    {"3.1.90.13", 2, 5000, 90000},    {"3.3.90.14", 8, 80, 2500},       {"3.3.90.30", 30, 50, 15000},
    {"3.3.90.32", 5, 100, 8000},      {"3.3.90.36", 5, 200, 5000},      {"3.3.90.39", 30, 300, 40000},
    {"3.3.90.40", 5, 500, 12000},     {"3.3.90.47", 2, 200, 20000},     {"3.3.90.48", 3, 100, 3000},
    {"4.4.90.51", 4, 20000, 600000},  {"4.4.90.52", 6, 1000, 80000},
};

// Returns a reference into the static table, so the pointer kept in an Allocation stays valid. A
// code in units() that is absent from the table stops generation with an exception.
const Element &element(const char *code)
{
    for (const Element &e : Elements)
        if (qstrcmp(e.code, code) == 0) return e;
    throw std::logic_error("elemento de despesa desconhecido");
}

struct Unit {
    int entity;
    const char *orgao, *unidade;
    const char16_t *nome;
    const char *codtce;
    const char *funcional; // FF.SSS.PPPP.AAAA
    const char *fonte, *fonteStn, *compFr;
    std::vector<const char *> elements;
};

// A unit's position in this list is its identity in Allocation::unit and also drives the FICHA
// numbers, so inserting or moving a unit, or one of its elements, renumbers the allocations behind
// it.
const std::vector<Unit> &units()
{
    static const std::vector<Unit> list = {
        {Executive, "02", "01", u"GABINETE DO PREFEITO", "01", "04.122.0001.2001", "0001", "1.500", "0000",
         {"3.1.90.11", "3.1.90.13", "3.3.90.14", "3.3.90.30", "3.3.90.39"}},
        {Executive, "03", "01", u"SECRETARIA MUNICIPAL DE ADMINISTRAÇÃO", "01", "04.122.0002.2002", "0001", "1.500",
         "0000", {"3.1.90.11", "3.1.90.13", "3.3.90.30", "3.3.90.39", "3.3.90.40", "4.4.90.52"}},
        {Executive, "04", "01", u"SECRETARIA MUNICIPAL DA FAZENDA", "01", "04.123.0002.2003", "0001", "1.500", "0000",
         {"3.1.90.11", "3.3.90.39", "3.3.90.47"}},
        {Executive, "05", "01", u"SECRETARIA MUNICIPAL DE EDUCAÇÃO", "03", "12.361.0010.2010", "0020", "1.500", "1001",
         {"3.1.90.11", "3.1.90.13", "3.3.90.30", "3.3.90.32", "3.3.90.39", "4.4.90.52"}},
        {Executive, "05", "02", u"FUNDEB", "03", "12.361.0011.2011", "0031", "1.540", "0000",
         {"3.1.90.11", "3.1.90.13"}},
        {Executive, "06", "01", u"SECRETARIA MUNICIPAL DE SAÚDE", "04", "10.301.0020.2020", "0040", "1.500", "1002",
         {"3.1.90.11", "3.1.90.13", "3.3.90.30", "3.3.90.32", "3.3.90.36", "3.3.90.39"}},
        {Executive, "07", "01", u"SECRETARIA MUNICIPAL DE OBRAS E VIAÇÃO", "01", "15.451.0030.1030", "0001", "1.500",
         "0000", {"3.1.90.11", "3.3.90.30", "3.3.90.39", "4.4.90.51", "4.4.90.52"}},
        {Executive, "08", "01", u"SECRETARIA MUNICIPAL DE ASSISTÊNCIA SOCIAL", "01", "08.244.0040.2040", "0001",
         "1.500", "0000", {"3.1.90.11", "3.3.90.32", "3.3.90.39", "3.3.90.48"}},
        {Executive, "09", "01", u"SECRETARIA MUNICIPAL DA AGRICULTURA", "01", "20.606.0050.2050", "0001", "1.500",
         "0000", {"3.1.90.11", "3.3.90.30", "3.3.90.39"}},
        {Chamber, "01", "01", u"CÂMARA MUNICIPAL DE VEREADORES", "02", "01.031.0001.2001", "0001", "1.500", "0000",
         {"3.1.90.11", "3.1.90.13", "3.3.90.14", "3.3.90.30", "3.3.90.39"}},
        {PensionScheme, "01", "01", u"INSTITUTO DE PREVIDÊNCIA", "05", "09.272.0060.2060", "0050", "1.800", "0000",
         {"3.1.90.01", "3.1.90.03", "3.1.90.11", "3.3.90.30", "3.3.90.39"}},
    };
    return list;
}

int codlo(const Unit &u)
{
    // Orgao and unidade take two decimal digits each: orgao 05 with unidade 02 adds 502 to the
    // entity's multiple of 10000. Codes above 99 would run into the digits beside them.
    return u.entity * 10000 + QByteArray(u.orgao).toInt() * 100 + QByteArray(u.unidade).toInt();
}

// Kinds of allocation: the budget's own, and the payables of the year before (processed 3211,
// not processed 3212).
enum class Kind { Budget, Processed, Unprocessed };

struct Allocation {
    // The FICHA key of DESDIS, to which commitments refer.
    int ficha;
    std::size_t unit;
    const Element *element; // null for the payables
    Kind kind;
};

// Every unit's budget allocations, then its two payables allocations.
const std::vector<Allocation> &allocations()
{
    // Built once, on first use, and numbered without gaps. The eleven units have 50 elements
    // between them, so budget allocations take 1 to 50 and payables 51 to 72; the first unit's
    // payables are 51 (processed) and 52 (not processed).
    static const std::vector<Allocation> list = [] {
        std::vector<Allocation> out;
        int ficha = 0;
        for (std::size_t u = 0; u < units().size(); ++u)
            for (const char *e : units()[u].elements) out.push_back({++ficha, u, &element(e), Kind::Budget});
        for (std::size_t u = 0; u < units().size(); ++u) {
            out.push_back({++ficha, u, nullptr, Kind::Processed});
            out.push_back({++ficha, u, nullptr, Kind::Unprocessed});
        }
        return out;
    }();
    return list;
}

// Meant for the two payables kinds, of which a unit has exactly one each. With Kind::Budget it
// would simply return the unit's first budget allocation.
const Allocation &payablesOf(std::size_t unit, Kind kind)
{
    for (const Allocation &a : allocations())
        if (a.unit == unit && a.kind == kind) return a;
    throw std::logic_error("ficha de restos ausente");
}

struct Account {
    int conta;
    int entity;
    const char *fonte; // the source it mostly pays
    const char16_t *nome;
    const char *balcoTce;
};

// The number of accounts an entity has also caps how many shares one payment can be split into:
// four for the Executive, two for the Chamber and three for the pension scheme, before the general
// limit of three.
const Account Accounts[] = {
    {1, Executive, "0001", u"BANRISUL - MOVIMENTO LIVRE", "111111901"},
    {2, Executive, "0020", u"BANRISUL - MDE", "111111902"},
    {3, Executive, "0040", u"BANCO DO BRASIL - ASPS", "111111903"},
    {4, Executive, "0031", u"BANCO DO BRASIL - FUNDEB", "111111904"},
    {5, Chamber, "0001", u"BANRISUL - CÂMARA", "111111905"},
    {6, Chamber, "0001", u"SICREDI - CÂMARA", "111111906"},
    {7, PensionScheme, "0050", u"BANRISUL - RPPS", "111111907"},
    {8, PensionScheme, "0050", u"CAIXA - RPPS APLICAÇÃO", "111111908"},
    {9, PensionScheme, "0050", u"SICREDI - RPPS", "111111909"},
};

// These counts are used both by the writers of the two tables and by writeCommitments when it
// draws a reference. At size 400 they give 1610 procurements and 805 contracts.
int procurementCount(int size) { return 10 + 4 * size; }
int contractCount(int size) { return 5 + 2 * size; }
constexpr int SharedProcurement = 900001;
constexpr int FirstProcurement = 100; // CADLICITACAO.NLICITACAO of procurement 1

std::vector<QDate> workingDays(int year, int month)
{
    // Monday to Friday without 1 January; other holidays count as working days. For January 2024
    // this gives 22 dates in ascending order, starting on the 2nd.
    std::vector<QDate> out;
    for (QDate d(year, month, 1); d.month() == month; d = d.addDays(1))
        if (d.dayOfWeek() <= 5 && !(d.month() == 1 && d.day() == 1)) out.push_back(d);
    return out;
}

// The working day `ahead` days after the first one on or after `from`, within the month.
QDate workingDayFrom(const std::vector<QDate> &days, const QDate &from, int ahead)
{
    // The binary search needs the days sorted, and the list must not be empty. From Saturday 6
    // January 2024 with ahead 2, it finds Monday the 8th and returns Wednesday the 10th; a
    // position beyond the end falls back to the month's last working day.
    auto at = std::lower_bound(days.begin(), days.end(), from);
    const std::ptrdiff_t i = std::min<std::ptrdiff_t>((at - days.begin()) + ahead, std::ptrdiff_t(days.size()) - 1);
    return days[std::size_t(i)];
}

Money reais(Rng &rng, int lo, int hi)
{
    // Reais and cents are drawn apart: bounds of 80 and 2500 give amounts from 80.00 up to
    // 2499.99.
    return Money::fromCents(qint64(rng.between(lo, hi - 1)) * 100 + rng.below(100));
}

// Splits a total of at least k cents into k positive parts of random sizes.
std::vector<Money> split(const Money &total, int k, Rng &rng)
{
    const qint64 cents = total.unitsAt(2);
    std::vector<qint64> weights;
    qint64 weightSum = 0;
    for (int i = 0; i < k; ++i) weightSum += weights.emplace_back(rng.between(1, 100));
    std::vector<Money> out;
    qint64 left = cents;
    for (int i = 0; i < k; ++i) {
        const qint64 rest = k - 1 - i; // parts still to come, one cent each at least
        // A part is its weight's share rounded down, held between one cent and what still leaves a
        // cent for each later part; the last takes the remainder, so the sum is exact. 1000 cents
        // with weights 50, 30 and 20 give 500, 300 and 200, while 3 cents with 98, 1 and 1 give 1,
        // 1 and 1. A total below k cents would turn the bounds of the clamp around.
        const qint64 part = i == k - 1 ? left : std::clamp<qint64>(cents * weights[std::size_t(i)] / weightSum, 1, left - rest);
        out.push_back(Money::fromCents(part));
        left -= part;
    }
    return out;
}

// How many items each of the slots gets (0 to its capacity), drawn by the weights of 0, 1, 2
// and 3 and then evened out so that they add up to exactly `total`.
std::vector<int> distribute(int total, const std::vector<int> &capacity, std::array<int, 4> weights, Rng &rng)
{
    const int weightSum = weights[0] + weights[1] + weights[2] + weights[3];
    std::vector<int> out(capacity.size());
    long long sum = 0, room = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Walks through the weights until r falls inside one. With 12, 38, 38, 12 and r = 55: 55 -
        // 12 = 43, 43 - 38 = 5, and 5 is below 38, so k is 2. As r starts below the sum, k cannot
        // pass 3.
        int r = rng.below(weightSum), k = 0;
        while (r >= weights[std::size_t(k)]) r -= weights[std::size_t(k++)];
        out[i] = std::min(k, capacity[i]);
        sum += out[i];
        room += capacity[i];
    }
    // This check must come before the evening out: with more items than room the first loop below
    // would never end.
    if (total > room) throw std::runtime_error("volume de demonstração maior que o que os registros comportam");
    const int n = int(out.size());
    // Corrects the sum one item at a time in randomly chosen slots, skipping a slot that is full
    // here, or empty in the loop after it. The closer the weights' average is to total divided by
    // slots, the less is corrected and the better the drawn pattern survives.
    while (sum < total) {
        const int i = rng.below(n);
        if (out[std::size_t(i)] < capacity[std::size_t(i)]) ++out[std::size_t(i)], ++sum;
    }
    while (sum > total) {
        const int i = rng.below(n);
        if (out[std::size_t(i)] > 0) --out[std::size_t(i)], --sum;
    }
    return out;
}

QString history(const Element &e, const Unit &u, Rng &rng, int year)
{
    static const std::array material{u"AQUISIÇÃO DE MATERIAL DE EXPEDIENTE", u"AQUISIÇÃO DE COMBUSTÍVEL PARA A FROTA",
                                     u"AQUISIÇÃO DE MATERIAL DE LIMPEZA E HIGIENE", u"AQUISIÇÃO DE GÊNEROS ALIMENTÍCIOS",
                                     u"AQUISIÇÃO DE PEÇAS PARA MANUTENÇÃO DE VEÍCULOS"};
    static const std::array services{u"SERVIÇOS DE MANUTENÇÃO DE VEÍCULOS", u"SERVIÇOS DE ENERGIA ELÉTRICA",
                                     u"SERVIÇOS DE TELEFONIA E INTERNET", u"LOCAÇÃO DE SISTEMA DE GESTÃO",
                                     u"SERVIÇOS DE COLETA DE RESÍDUOS SÓLIDOS", u"PUBLICAÇÕES LEGAIS"};
    const QString code = QString::fromLatin1(e.code).mid(7, 2);
    // The month name is fixed because the commitments are dated in January as well; moving them to
    // another month means changing both.
    const QString month = QStringLiteral("JANEIRO/%1").arg(year);
    QString h;
    if (code == u"11") h = QStringLiteral("FOLHA DE PAGAMENTO DO MÊS DE ") + month;
    else if (code == u"13") h = QStringLiteral("OBRIGAÇÕES PATRONAIS SOBRE A FOLHA DE ") + month;
    else if (code == u"01") h = QStringLiteral("APOSENTADORIAS DO MÊS DE ") + month;
    else if (code == u"03") h = QStringLiteral("PENSÕES DO MÊS DE ") + month;
    else if (code == u"14") h = QStringLiteral("DIÁRIAS PARA VIAGEM A PORTO ALEGRE");
    else if (code == u"30") h = QString::fromUtf16(rng.pick(material));
    else if (code == u"39" || code == u"40" || code == u"47") h = QString::fromUtf16(rng.pick(services));
    else if (code == u"36") h = QStringLiteral("SERVIÇOS PRESTADOS POR PESSOA FÍSICA");
    else if (code == u"32") h = QStringLiteral("MATERIAL PARA DISTRIBUIÇÃO GRATUITA");
    else if (code == u"48") h = QStringLiteral("AUXÍLIO FINANCEIRO A FAMÍLIAS EM VULNERABILIDADE");
    else if (code == u"51") h = QStringLiteral("OBRA DE PAVIMENTAÇÃO DE VIAS URBANAS - MEDIÇÃO");
    else h = QStringLiteral("AQUISIÇÃO DE EQUIPAMENTOS E MATERIAL PERMANENTE");
    h += QStringLiteral(" - ") + QString::fromUtf16(u.nome);
    // Some texts get a CR LF inside, so a reader of PRODU has to cope with a value that spans two
    // lines.
    if (rng.chance(20)) h += QStringLiteral("\r\nCONFORME PROCESSO ADMINISTRATIVO Nº %1/%2").arg(rng.between(1, 900)).arg(year);
    return h;
}

// Accepts the bare element code as well as the longer CATEC with its two extra digits, since the
// element sits at the same place in both.
bool withProcurement(const QString &elementCode)
{
    const QString e = elementCode.mid(7, 2);
    return e == u"30" || e == u"39" || e == u"40" || e == u"51" || e == u"52" || e == u"32";
}

// At present this is the same six elements as in withProcurement, but it decides over liquidations
// rather than commitments, so the two lists can change apart.
bool withInvoice(const QString &catec)
{
    const QString e = catec.mid(7, 2);
    return e == u"30" || e == u"39" || e == u"51" || e == u"52" || e == u"32" || e == u"40";
}

} // namespace

// A size below 1 counts as 1. Size 400 gives 100,000 commitments, 150,000 liquidations and 200,000
// payment shares. The first figure counts DESPES rows, annulments and last year's payables
// included; the other two are met exactly through distribute().
BudgetVolume budgetVolume(int size)
{
    const int s = std::max(1, size);
    return {250 * s, 375 * s, 500 * s};
}

void writeBudgetUnits(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    Rows rows(tx, "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (?, ?, ?, ?, ?, ?)");
    // CODLO comes from the same function that fills it in DESDIS, which keeps the two tables
    // joinable.
    for (const Unit &u : units())
        rows.add({num(u.entity), QString::fromLatin1(u.orgao), QString::fromLatin1(u.unidade), text(u.nome),
                  QString::fromLatin1(u.codtce), num(codlo(u))});
}

void writeExpenseAllocations(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    // The single row to which the pair 1, 1 at the end of each allocation refers. The statement
    // has no parameters, hence the empty list.
    Rows(tx, "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO) VALUES (1, 1)").add({});
    Rows rows(tx, "INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, "
                  "CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONCODIGO, FONRO, FONTE_STN, COMPFR_STN, EXTRA, BALCO, "
                  "VINGRUPO, VINCODIGO, CODLO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Allocation &a : allocations()) {
        const Unit &u = units()[a.unit];
        const QString f = QString::fromLatin1(u.funcional);
        // Everything starts as NULL and only one side is filled: a budget allocation gets its
        // classification and no BALCO, a payables allocation gets BALCO and no classification.
        Value cat = nullptr, grp = nullptr, mod = nullptr, ele = nullptr, funcao = nullptr, sub = nullptr,
              prog = nullptr, proj = nullptr, balco = nullptr;
        if (a.element) {
            const QString e = QString::fromLatin1(a.element->code);
            cat = e.mid(0, 1);
            grp = e.mid(2, 1);
            mod = e.mid(4, 2);
            ele = e.mid(7, 2);
            funcao = f.mid(0, 2);
            sub = f.mid(3, 3);
            prog = f.mid(7, 4);
            proj = f.mid(12, 4);
        } else {
            // writeLiquidations recognises processed payables by the leading 3211 of this value,
            // so the two places must change together.
            balco = a.kind == Kind::Processed ? QStringLiteral("321110000") : QStringLiteral("321210000");
        }
        rows.add({num(a.ficha), num(u.entity), QString::fromLatin1(u.orgao), QString::fromLatin1(u.unidade), funcao, sub,
                  prog, proj, cat, grp, mod, ele, QString::fromLatin1(u.fonte), QStringLiteral("0000"),
                  QString::fromLatin1(u.fonteStn), QString::fromLatin1(u.compFr),
                  a.element ? QStringLiteral("N") : QStringLiteral("S"), balco, num(1), num(1),
                  a.element ? Value(num(codlo(u))) : Value(nullptr)});
    }
}

void writeBankAccounts(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    Rows rows(tx, "INSERT INTO DESCON (CONTA, EMPRESA, NOME, BALCO_TCE) VALUES (?, ?, ?, ?)");
    // The CONTA numbers written here are the ones the payment shares carry later.
    for (const Account &a : Accounts)
        rows.add({num(a.conta), num(a.entity), text(a.nome), QString::fromLatin1(a.balcoTce)});
}

void writeProcurements(fb::Transaction &tx, const Municipality &m, int size, Rng &rng)
{
    struct Kind { const char *especie, *modalidade; const char16_t *licit; int weight; };
    // The weights must add up to 100, the range of the draw below; with a smaller sum the walk
    // over this table would run past its end.
    const Kind kinds[] = {{"8", "PRE", u"PREGÃO PRESENCIAL", 45}, {"9", "PRP", u"PREGÃO ELETRÔNICO", 15},
                          {"2", "CNC", u"CONCORRÊNCIA", 10},      {"14", "RIN", u"INEXIGIBILIDADE", 10},
                          {"22", "DPV", u"DISPENSA", 20}};
    const char *objects[] = {"COM", "SER", "OBR"};
    Rows processes(tx, "INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, LICIT, DISCR, REGISTROPRECO, ANOMOD, "
                       "ESPECIETCE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Rows procurements(tx, "INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, TIPOOBJETO_TCE, MASCMOD, ANOMOD) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= procurementCount(size); ++i) {
        int r = rng.below(100);
        const Kind *k = kinds;
        while (r >= k->weight) r -= (k++)->weight;
        const int year = rng.chance(80) ? m.year : m.year - 1;
        if (rng.chance(10)) { // an older procurement registered without its process
            // Here NUMLIC stays NULL and the number and year stand in MASCMOD and ANOMOD instead,
            // while the normal case does the reverse. NLICITACAO is filled either way, so the
            // numbers from 101 on have no gaps and a commitment can refer to any of them.
            procurements.add({num(FirstProcurement + i), nullptr, num(Executive), nullptr,
                              QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QString::number(year)});
            continue;
        }
        // Number and two-digit year: procurement 7 of 2024 is "000007/24".
        processes.add({num(i), num(Executive), QStringLiteral("%1/%2").arg(i, 6, 10, QLatin1Char('0')).arg(year % 100, 2, 10, QLatin1Char('0')),
                       num(i), text(k->licit), QStringLiteral("PROCESSO DE COMPRA %1").arg(i),
                       rng.chance(20) ? QStringLiteral("S") : QStringLiteral("N"), QString::number(year),
                       QString::fromLatin1(k->especie)});
        // Either a text such as "PRE-MPR-COM", made of the kind's code and a random object, or
        // NULL, so both forms occur in the data.
        const Value tipo = rng.chance(50) ? Value(QStringLiteral("%1-MPR-%2").arg(QString::fromLatin1(k->modalidade),
                                                                                  QString::fromLatin1(rng.pick(objects))))
                                          : Value(nullptr);
        procurements.add({num(FirstProcurement + i), num(i), num(Executive), tipo, nullptr, nullptr});
    }
    // The shared procurement has no row in CADLIC or CADLICITACAO. Commitments reach it through
    // NUMLIC_COMPARTILHADA with this same constant, which lies far above the ordinary numbers.
    Rows(tx, "INSERT INTO CADLIC_COMPARTILHADA (NUMLIC, CNPJ) VALUES (?, ?)")
        .add({num(SharedProcurement), cnpjFromBase(rng.digits(8) + QStringLiteral("0001"))});
}

void writeContracts(fb::Transaction &tx, const Municipality &m, int size, Rng &rng)
{
    Rows rows(tx, "INSERT INTO CONTRATOS (CODIGO, CONTRATONUM, EMPRESA, OBJETO, VALCON, ANO, INSTRUMENTO) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= contractCount(size); ++i) {
        const int year = rng.chance(70) ? m.year : m.year - 1;
        // The same contract is written in two notations: contract 7 of 2024 has CODIGO "0007/24"
        // and CONTRATONUM "7/2024". Commitments use the first pattern in their CONTRATO column.
        rows.add({QStringLiteral("%1/%2").arg(i, 4, 10, QLatin1Char('0')).arg(year % 100, 2, 10, QLatin1Char('0')),
                  QStringLiteral("%1/%2").arg(i).arg(year), num(Executive),
                  QStringLiteral("CONTRATO DE FORNECIMENTO E SERVIÇOS %1").arg(i),
                  QString::number(rng.between(10000, 900000)), QString::number(year), QStringLiteral("C")});
    }
}

void writeAgreements(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    // The three agreements differ on purpose of coverage: the third has neither a legislation
    // number nor a counterpart row. Commitments draw a number from 1 to 3, so that range has to
    // follow any change in this list.
    Rows agreements(tx, "INSERT INTO CADCONV (CONVENIO, EMPRESA, OBJETO, LEGISLACAONUM) VALUES (?, ?, ?, ?)");
    agreements.add({num(1), num(Executive), text(u"PAVIMENTAÇÃO ASFÁLTICA - CONVÊNIO ESTADUAL"), QStringLiteral("03")});
    agreements.add({num(2), num(Executive), text(u"AQUISIÇÃO DE EQUIPAMENTOS PARA A SAÚDE"), QStringLiteral("02")});
    agreements.add({num(3), num(Executive), text(u"TRANSPORTE ESCOLAR"), nullptr});
    // Agreement 1 has two counterpart sources: the files take the lowest.
    Rows details(tx, "INSERT INTO CADCONV_DETALHE (CODIGO, CONVENIO, FONCODIGO, CONTRAPARTIDA) VALUES (?, ?, ?, ?)");
    details.add({num(1), num(1), QStringLiteral("1040"), QStringLiteral("N")});
    details.add({num(2), num(1), QStringLiteral("0001"), QStringLiteral("S")});
    details.add({num(3), num(1), QStringLiteral("0020"), QStringLiteral("S")});
    details.add({num(4), num(2), QStringLiteral("4510"), QStringLiteral("N")});
    details.add({num(5), num(2), QStringLiteral("0040"), QStringLiteral("S")});
    details.add({num(6), num(3), QStringLiteral("1050"), QStringLiteral("N")});
}

void writeCommitments(fb::Transaction &tx, const Municipality &m, int size, Rng &rng)
{
    const BudgetVolume v = budgetVolume(size);
    const std::vector<QDate> days = workingDays(m.year, 1);
    const int suppliers = 25 * std::max(1, size);

    // The budget allocations of each entity, weighted by their element.
    struct Pool { std::vector<const Allocation *> items; std::vector<int> cumulative; };
    // Indexed directly by the entity number, so an entity numbered 4 or higher would need a larger
    // array.
    std::array<Pool, 4> pools;
    for (const Allocation &a : allocations()) {
        // Payables are left out of the draw; they are reached later through payablesOf() from the
        // unit that was drawn.
        if (!a.element) continue;
        Pool &p = pools[std::size_t(units()[a.unit].entity)];
        p.items.push_back(&a);
        p.cumulative.push_back((p.cumulative.empty() ? 0 : p.cumulative.back()) + a.element->weight);
    }
    auto pick = [&](int entity) -> const Allocation & {
        const Pool &p = pools[std::size_t(entity)];
        const int r = rng.below(p.cumulative.back());
        return *p.items[std::size_t(std::upper_bound(p.cumulative.begin(), p.cumulative.end(), r) - p.cumulative.begin())];
    };

    Rows rows(tx, "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CATEC, CATEC_ANT, CFPRO_ANT, CODLO_ANT, "
                  "DESDOBRO, SUBDESDOBRO, CPECULIAR, ANO_RESTO, NUMLIC, CONTRATO, CONVENIO, LICIT, LICIT_COMPARTILHADA, "
                  "NUMLIC_COMPARTILHADA, BALCO_CREDITO, PRODU) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    struct Earlier { int nempg, ficha, codif; Money valor; QString catec, produ; };
    std::vector<Earlier> earlier; // this month's commitments that an annulment may reduce
    // Counts only the new commitments of this year. Annulments repeat an earlier number and
    // payables use lastYearNumber, whereas pkemp rises with each row of all three sorts.
    int nempg = 0;
    int lastYearNumber = rng.between(200, 400) * std::max(1, size) / 4;
    for (int i = 0; i < v.commitments; ++i) {
        const int pkemp = i + 1;
        // Spreads the rows evenly over the month in rising date order: with 250 rows and 22 days,
        // row 0 falls on day 0 and row 249 on 249 * 22 / 250 = 21, the last index. Because dates
        // do not go back, an annulment is not dated before the commitment it reduces.
        const QDate day = days[std::size_t(qint64(i) * qint64(days.size()) / v.commitments)];
        const int r = rng.below(100);
        // Of a hundred values, 85 go to the Executive, 5 to the Chamber and 10 to the pension
        // scheme.
        const int entity = r < 85 ? Executive : (r < 90 ? Chamber : PensionScheme);
        const Allocation &source = pick(entity);
        const Unit &u = units()[source.unit];
        const Element &e = *source.element;
        const QString desdobro = QStringLiteral("%1").arg(rng.between(1, 5), 2, 10, QLatin1Char('0'));
        // Element plus two digits, such as "3.3.90.30.04"; an annulment gets the DESDOBRO back
        // from characters 10 and 11 of this text.
        const QString catec = QString::fromLatin1(e.code) + u'.' + desdobro;

        if (!earlier.empty() && rng.chance(2)) { // a partial annulment of an earlier commitment
            const Earlier &x = earlier[std::size_t(rng.below(int(earlier.size())))];
            // Takes a tenth to a half of the original, and at least one cent, as a negative
            // amount: 30 percent of 1000.00 gives -300.00. The row repeats FICHA and NEMPG of the
            // original, by which writeLiquidations nets them. One commitment can be drawn several
            // times, so the annulments together may reach or exceed it.
            const Money part = Money::fromCents(-std::max<qint64>(1, x.valor.unitsAt(2) * rng.between(10, 50) / 100));
            rows.add({num(pkemp), num(x.ficha), num(x.nempg), day, part, num(x.codif), x.catec, nullptr, nullptr,
                      nullptr, x.catec.mid(10, 2), QStringLiteral("000000"), QStringLiteral("000"), nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      QStringLiteral("ANULAÇÃO PARCIAL DO EMPENHO %1 - ").arg(x.nempg) + x.produ});
            continue;
        }
        const QString produ = history(e, u, rng, m.year);
        const Money valor = reais(rng, e.minReais, e.maxReais);
        const int codif = rng.between(1, suppliers);

        if (rng.chance(6)) { // a payable of the year before
            // The payable stays in the unit just drawn but moves to its payables allocation. That
            // one has no classification of its own, so the old one goes into the _ANT columns and
            // CATEC stays NULL.
            const Allocation &payable = payablesOf(source.unit, rng.chance(65) ? Kind::Processed : Kind::Unprocessed);
            lastYearNumber += rng.between(1, 8);
            // Day offsets 60 to 363 from 1 January stay within the year before, leap year or not;
            // for 2023 they run from 2 March to 30 December.
            const QDate committed = QDate(m.year - 1, 1, 1).addDays(rng.between(60, 363));
            rows.add({num(pkemp), num(payable.ficha), num(lastYearNumber), committed, valor, num(codif), nullptr, catec,
                      QString::fromLatin1(u.funcional), QStringLiteral("%1%2%3").arg(u.entity, 2, 10, QLatin1Char('0'))
                                                            .arg(QString::fromLatin1(u.orgao), QString::fromLatin1(u.unidade)),
                      desdobro, QStringLiteral("000000"), QStringLiteral("000"), QString::number(m.year - 1), nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, produ});
            continue;
        }

        ++nempg;
        Value numlic = nullptr, contrato = nullptr, convenio = nullptr, licit = nullptr, shared = nullptr,
              sharedNumlic = nullptr, credito = nullptr;
        if (withProcurement(catec)) {
            // Draws from 101 up to 100 plus the procurement count, so the number is one that
            // writeProcurements has made for the same size. The text in LICIT is considered only
            // when no number was given.
            if (rng.chance(60)) numlic = num(FirstProcurement + rng.between(1, procurementCount(size)));
            else if (rng.chance(35)) licit = QStringLiteral("DISPENSA (ART. 24)");
            if (rng.chance(25)) contrato = QStringLiteral("%1/%2").arg(rng.between(1, contractCount(size)), 4, 10, QLatin1Char('0'))
                                               .arg((rng.chance(70) ? m.year : m.year - 1) % 100, 2, 10, QLatin1Char('0'));
            if (rng.chance(1)) shared = QStringLiteral("S"), sharedNumlic = num(SharedProcurement);
        }
        if (entity == Executive && rng.chance(4)) convenio = num(rng.between(1, 3));
        if (catec.startsWith(u"3.1.90.11")) credito = QStringLiteral("211110101");
        rows.add({num(pkemp), num(source.ficha), num(nempg), day, valor, num(codif), catec, nullptr, nullptr, nullptr,
                  desdobro, QStringLiteral("000000"), QStringLiteral("000"), nullptr, numlic, contrato, convenio, licit,
                  shared, sharedNumlic, credito, produ});
        // Payables and annulments leave the loop before this point, so only this year's own
        // commitments can be annulled.
        earlier.push_back({nempg, source.ficha, codif, valor, catec, produ});
    }
}

void writeLiquidations(fb::Transaction &tx, const Municipality &m, int size, Rng &rng)
{
    const BudgetVolume v = budgetVolume(size);
    const std::vector<QDate> days = workingDays(m.year, 1);
    struct Commitment { int pkemp; QDate date; Money open; QString catec; bool processed; };
    std::vector<Commitment> list;
    {
        // What is left of each commitment after its annulments.
        fb::Statement st(tx);
        // The amount left is the commitment plus its negative rows: 1000.00 with an annulment of
        // -300.00 leaves 700.00. Matching on FICHA as well as NEMPG keeps last year's payables
        // apart, whose numbers may coincide with this year's. The first COALESCE covers
        // commitments without annulments, the second finds the classification of payables, and the
        // fixed order ties the later draws to the same rows.
        st.prepare(QStringLiteral(
            "SELECT A.PKEMP, A.DATAE, A.VADEM + COALESCE((SELECT SUM(X.VADEM) FROM DESPES X WHERE X.NEMPG = A.NEMPG "
            "  AND X.FICHA = A.FICHA AND X.VADEM < 0), 0), COALESCE(A.CATEC, A.CATEC_ANT), B.BALCO "
            "FROM DESPES A JOIN DESDIS B ON B.FICHA = A.FICHA WHERE A.VADEM > 0 ORDER BY A.PKEMP"));
        st.execute();
        while (st.fetch())
            list.push_back({st.asInt32(0), st.asDate(1), st.asMoney(2), st.asString(3),
                            st.asString(4).startsWith(QLatin1String("3211"))});
    }
    std::vector<int> capacity;
    // Nothing left means no liquidation, and under 3.00 at most one. From 300 cents on, three
    // parts are possible even after the reduction below: 300 * 60 / 100 = 180 cents, more than the
    // one cent per part that split() needs.
    for (const Commitment &c : list) capacity.push_back(c.open.unitsAt(2) <= 0 ? 0 : (c.open.unitsAt(2) >= 300 ? 3 : 1));
    // The weights average 1.5 liquidations per commitment, the same ratio as 375 to 250 in
    // budgetVolume().
    const std::vector<int> count = distribute(v.liquidations, capacity, {12, 38, 38, 12}, rng);

    Rows rows(tx, "INSERT INTO DESLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (?, ?, ?, ?, ?)");
    Rows invoices(tx, "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE) VALUES (?, ?, ?, ?)");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Commitment &c = list[i];
        if (count[i] == 0) continue;
        // Small amounts are liquidated in full; larger ones may stop at 60 to 95 percent, which
        // leaves part of the commitment open.
        const Money liquidated = c.open.unitsAt(2) < 300 || rng.chance(75)
                                     ? c.open
                                     : Money::fromCents(c.open.unitsAt(2) * rng.between(60, 95) / 100);
        const std::vector<Money> parts = split(liquidated, count[i], rng);
        // Processed payables were liquidated in the year before and start from their commitment
        // date. All others start in January, including unprocessed payables, whose older date is
        // raised to the first working day.
        QDate day = c.processed ? c.date : std::max(c.date, days.front());
        for (int n = 1; n <= count[i]; ++n) {
            // The day carries over from one part to the next, so dates do not go back as NUMSUB
            // rises. Here calendar days are added and held at 31 December of the year before,
            // while the other branch moves along January's working days.
            if (c.processed) day = std::min(day.addDays(rng.between(0, 10)), QDate(m.year - 1, 12, 31));
            else day = workingDayFrom(days, day, rng.between(0, 3));
            QString produ = QStringLiteral("LIQUIDAÇÃO %1 DO EMPENHO").arg(n);
            const bool invoice = withInvoice(c.catec) && rng.chance(85);
            const int nota = rng.between(1, 99999);
            if (invoice) produ = QStringLiteral("LIQUIDAÇÃO REF. NOTA FISCAL %1").arg(nota);
            rows.add({num(c.pkemp), num(n), day, parts[std::size_t(n - 1)], produ});
            // The invoice shares PKEMP and NUMSUB with its liquidation, and its number is the one
            // quoted in the liquidation's text.
            if (invoice) invoices.add({num(c.pkemp), num(n), QString::number(nota), rng.chance(80) ? QStringLiteral("1") : QStringLiteral("A")});
        }
    }
}

void writePayments(fb::Transaction &tx, const Municipality &m, int size, Rng &rng)
{
    const BudgetVolume v = budgetVolume(size);
    const std::vector<QDate> days = workingDays(m.year, 1);
    struct Liquidation { int pkemp, numsub, nempg, entity; QDate date; Money valor; QString fonte; };
    std::vector<Liquidation> list;
    {
        fb::Statement st(tx);
        // Reads all liquidations, last year's processed ones included, together with the entity
        // and source that decide which accounts may pay. Blanks around the source are stripped
        // because accountsOf compares it for equality.
        st.prepare(QStringLiteral("SELECT L.PKEMP, L.NUMSUB, P.NEMPG, B.EMPRESA, L.DATAE, L.VADEM, B.FONCODIGO "
                                  "FROM DESLIQ L JOIN DESPES P ON P.PKEMP = L.PKEMP JOIN DESDIS B ON B.FICHA = P.FICHA "
                                  "ORDER BY L.PKEMP, L.NUMSUB"));
        st.execute();
        while (st.fetch())
            list.push_back({st.asInt32(0), st.asInt32(1), st.asInt32(2), st.asInt32(3), st.asDate(4), st.asMoney(5),
                            st.asString(6).trimmed()});
    }
    // Lists the entity's accounts with those of the matching source first: the Executive with
    // source 0020 gets accounts 2, 1, 3, 4. Share s is paid from position s, so the first share
    // comes from the best match and no account appears twice in one payment.
    auto accountsOf = [](int entity, const QString &fonte) {
        std::vector<const Account *> out;
        for (const Account &a : Accounts)
            if (a.entity == entity && fonte == QLatin1String(a.fonte)) out.push_back(&a);
        for (const Account &a : Accounts)
            if (a.entity == entity && fonte != QLatin1String(a.fonte)) out.push_back(&a);
        return out;
    };
    std::vector<int> capacity;
    for (const Liquidation &l : list)
        capacity.push_back(std::min<int>({3, int(accountsOf(l.entity, l.fonte).size()), l.valor.unitsAt(2) >= 300 ? 3 : 1}));
    // The weights average 1.34 shares per liquidation, close to the 500 to 375 of budgetVolume(),
    // so little is left to even out.
    const std::vector<int> count = distribute(v.paymentShares, capacity, {12, 50, 30, 8}, rng);

    Rows orders(tx, "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE) VALUES (?, ?, ?, ?)");
    Rows shares(tx, "INSERT INTO RATEIO_PAGAMENTO (PKEMP, NEMPG, NUMSUB, ORDPGSEQ, DTLAN, VALOR, CONTA) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // One running number per payment order, used by all shares of that order; liquidations without
    // a payment do not use one up.
    int order = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Liquidation &l = list[i];
        if (count[i] == 0) continue;
        // The search begins at the liquidation's own date, so payment does not precede it. A date
        // in the year before lands on the first working day of January, plus up to four working
        // days.
        const QDate paid = workingDayFrom(days, l.date, rng.between(0, 4));
        orders.add({num(l.pkemp), num(l.numsub), num(l.numsub), paid});
        ++order;
        const std::vector<const Account *> accounts = accountsOf(l.entity, l.fonte);
        // The shares add up to the whole liquidation, so it is either paid in full or not at all.
        const std::vector<Money> parts = split(l.valor, count[i], rng);
        for (int s = 0; s < count[i]; ++s)
            shares.add({num(l.pkemp), num(l.nempg), num(l.numsub), num(order), paid, parts[std::size_t(s)],
                        num(accounts[std::size_t(s)]->conta)});
    }
}

} // namespace demo
