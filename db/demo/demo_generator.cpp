/*
 * Fills an empty client database with one invented municipality, its entities and suppliers, and
 * then the budget rows declared in demo_budget.h. The entry point is fill, which refuses a
 * database that already has a client, builds the shared Municipality and then calls the writers
 * one by one in list order. Each writer draws from a fresh Rng seeded with BaseSeed and its own
 * stream name, so the writers share the identity data and the transaction but no random state.
 * Rows reach the database as bound parameters through Inserter, and document numbers get real
 * check digits from the FromBase functions.
 */
#include "demo_generator.h"
#include "demo_budget.h"

#include "core/funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>

namespace demo {

namespace {

// Common to the municipality stream and all table streams; another value here changes the drawn
// data of the whole demo.
constexpr std::uint64_t BaseSeed = 0x4C554D41444558ULL;

// An INSERT prepared once and run for each row; the values are bound in order and a null
// QVariant binds NULL.
class Inserter {
public:
    Inserter(fb::Transaction &tx, const QString &sql) : st_(tx) { st_.prepare(sql); }
    // Position is the only link between a value and its column, and nothing here compares the
    // counts. A column added to an INSERT needs its placeholder and its value at the same place in
    // the list.
    void row(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant &v : values) {
            // The null test has to come first: an empty QVariant has no type, so it would fall
            // through to setText and be bound as empty text instead of NULL.
            if (v.isNull()) st_.setNull(i);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) st_.setInt64(i, v.toLongLong());
            else if (v.typeId() == QMetaType::QDate) st_.setDate(i, v.toDate());
            else st_.setText(i, v.toString());
            ++i;
        }
        st_.execute();
    }

private:
    fb::Statement st_;
};

// Shortcut for tables that get a single row. It prepares the statement on each call, so loops keep
// an Inserter instead.
void insert(fb::Transaction &tx, const QString &sql, std::initializer_list<QVariant> values)
{
    Inserter(tx, sql).row(values);
}

// Check digit of the modulus-11 rule shared by CPF and CNPJ.
int mod11Digit(const QString &digits, std::initializer_list<int> weights)
{
    int sum = 0;
    int i = 0;
    // Weights pair with digits from the left, so digits needs at least as many characters as there
    // are weights, and no mask characters among them.
    for (int w : weights) sum += digits.at(i++).digitValue() * w;
    const int rest = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. A
    // sum of 210 leaves 1 and gives 0; a sum of 255 leaves 2 and gives 9.
    return rest < 2 ? 0 : 11 - rest;
}

// Eight random digits plus the fixed branch number 0001 make the twelve digits that cnpjFromBase
// expects.
QString cnpjDigits(Rng &rng) { return cnpjFromBase(rng.digits(8) + QStringLiteral("0001")); }

// Steps back to the nearest year that lies a multiple of four from 2022: 2024 has offset 2 and
// gives 2022, while 2026 has offset 0 and gives itself.
int ppaCycleStart(int year)
{
    // Four-year plans start in the year after a presidential election (2022, 2026, ...).
    int offset = (year - 2022) % 4;
    // In C++ the remainder keeps the sign of the dividend. For 2021 it is -1, corrected here to 3,
    // which gives 2018; uncorrected, the cycle would start in 2022, after the year asked for.
    if (offset < 0) offset += 4;
    return year - offset;
}

const std::array CompanyKinds{
    QStringLiteral("COMERCIAL"),     QStringLiteral("DISTRIBUIDORA"),  QStringLiteral("CONSTRUTORA"),
    QStringLiteral("AUTO PEÇAS"),    QStringLiteral("PAPELARIA"),      QStringLiteral("FARMÁCIA"),
    QStringLiteral("TRANSPORTES"),   QStringLiteral("INFORMÁTICA"),    QStringLiteral("MADEIREIRA"),
    QStringLiteral("AGROPECUÁRIA"),  QStringLiteral("FERRAGEM"),       QStringLiteral("GRÁFICA"),
    QStringLiteral("POSTO DE COMBUSTÍVEIS"), QStringLiteral("SUPERMERCADO"), QStringLiteral("MATERIAIS ELÉTRICOS"),
};
// LTDA is listed twice so that pick, which gives each position the same weight, returns it in two
// of five draws.
const std::array CompanySuffixes{QStringLiteral("LTDA"), QStringLiteral("LTDA"), QStringLiteral("ME"),
                                 QStringLiteral("EIRELI"), QStringLiteral("S.A.")};
const std::array MaleNames{QStringLiteral("JOÃO"),   QStringLiteral("JOSÉ"),    QStringLiteral("ANTÔNIO"),
                           QStringLiteral("CARLOS"), QStringLiteral("PAULO"),   QStringLiteral("LUIZ"),
                           QStringLiteral("ROBERTO"), QStringLiteral("GILBERTO")};
const std::array FemaleNames{QStringLiteral("MARIA"), QStringLiteral("ANA"),      QStringLiteral("FRANCISCA"),
                             QStringLiteral("LÚCIA"), QStringLiteral("MÁRCIA"),   QStringLiteral("FERNANDA"),
                             QStringLiteral("CLÁUDIA"), QStringLiteral("ELIANE")};
// One surname contains an apostrophe. It does no harm in the INSERTs because names are bound,
// never pasted into the SQL text.
const std::array Surnames{
    QStringLiteral("SILVA"),     QStringLiteral("SANTOS"),   QStringLiteral("OLIVEIRA"), QStringLiteral("SOUZA"),
    QStringLiteral("PEREIRA"),   QStringLiteral("FERREIRA"), QStringLiteral("RODRIGUES"), QStringLiteral("ALVES"),
    QStringLiteral("LIMA"),      QStringLiteral("GOMES"),    QStringLiteral("RIBEIRO"),  QStringLiteral("CARVALHO"),
    QStringLiteral("SCHMIDT"),   QStringLiteral("MÜLLER"),   QStringLiteral("WEBER"),    QStringLiteral("ZANELLA"),
    QStringLiteral("BORTOLINI"), QStringLiteral("DALL'AGNOL"), QStringLiteral("CONCEIÇÃO"), QStringLiteral("BECKER"),
};
const std::array Streets{
    QStringLiteral("RUA DAS FLORES"),         QStringLiteral("AVENIDA BRASIL"),
    QStringLiteral("RUA SETE DE SETEMBRO"),   QStringLiteral("RUA GETÚLIO VARGAS"),
    QStringLiteral("AVENIDA INDEPENDÊNCIA"),  QStringLiteral("RUA JÚLIO DE CASTILHOS"),
    QStringLiteral("RUA BENTO GONÇALVES"),    QStringLiteral("TRAVESSA SÃO JOSÉ"),
};
const std::array Districts{QStringLiteral("CENTRO"), QStringLiteral("SÃO CRISTÓVÃO"), QStringLiteral("PLANALTO"),
                           QStringLiteral("VILA NOVA"), QStringLiteral("INDUSTRIAL"), QStringLiteral("INTERIOR")};
// The people the court delivery names; the first persons of the register take these positions.
const std::array Positions{
    QStringLiteral("PREFEITO MUNICIPAL"),         QStringLiteral("CONTADOR"),
    QStringLiteral("CONTROLADOR INTERNO"),        QStringLiteral("SECRETÁRIO MUNICIPAL DA FAZENDA"),
    QStringLiteral("PRESIDENTE DA CÂMARA"),       QStringLiteral("DIRETOR EXECUTIVO DO RPPS"),
};

// cepPrefix holds the first two digits of the postal code; writeSuppliers draws the other six.
struct City { QString name; QString cepPrefix; QString areaCode; };

// Joins one or two given names from the same list with two surnames. The number of draws depends
// on the outcomes, so a change here shifts all later values of the stream in use.
QString personName(Rng &rng)
{
    const bool male = rng.chance(50);
    QString name = male ? rng.pick(MaleNames) : rng.pick(FemaleNames);
    if (rng.chance(30)) {
        const QString second = male ? rng.pick(MaleNames) : rng.pick(FemaleNames);
        // A second name equal to the first is dropped rather than drawn again.
        if (second != name) name += QLatin1Char(' ') + second;
    }
    QString last = rng.pick(Surnames);
    if (rng.chance(25)) last = QStringLiteral("DA SILVA");
    return name + QLatin1Char(' ') + rng.pick(Surnames) + QLatin1Char(' ') + last;
}

QString phone(Rng &rng, const QString &areaCode)
{
    return QStringLiteral("(%1) 3%2-%3").arg(areaCode, rng.digits(3), rng.digits(4));
}

// The digit after the dash is random too, not calculated from the others.
QString crc(Rng &rng) { return QStringLiteral("RS-0%1/O-%2").arg(rng.digits(5), rng.digits(1)); }

} // namespace

// Hashes the stream name and combines it with the seed, so streams with different names start from
// different engine states. The hash is written out because std::hash may differ between standard
// libraries.
Rng::Rng(std::uint64_t seed, std::string_view stream)
{
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a of the stream name
    for (char c : stream) {
        // The cast stops bytes above 127 from being sign-extended where char is signed, which
        // would make the seed depend on the platform.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    engine_.seed(seed ^ h);
}

int Rng::below(int n)
{
    // A range of one value, or an empty one, returns 0 without using the engine, which also avoids
    // a remainder by zero. So between(5, 5) gives 5 and leaves the stream where it was.
    return n <= 1 ? 0 : int(engine_() % std::uint64_t(n));
}

// Returns text because leading zeros count; each digit costs one draw.
QString Rng::digits(int count)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i) s += QChar(u'0' + below(10));
    return s;
}

// Expects exactly twelve unmasked digits, since the mask is cut at fixed positions. For
// 112223330001 the first sum is 102, remainder 3, digit 8; the second is 120, remainder 10, digit
// 1, giving 11.222.333/0001-81.
QString cnpjFromBase(const QString &base12)
{
    QString d = base12;
    d += QString::number(mod11Digit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The second digit also covers the first, so the first must already be appended; hence
    // thirteen weights.
    d += QString::number(mod11Digit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
}

// Works like cnpjFromBase on nine digits. For 123456789 the sums are 210 and 255, giving digits 0
// and 9 and the result 123.456.789-09.
QString cpfFromBase(const QString &base9)
{
    QString d = base9;
    d += QString::number(mod11Digit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(mod11Digit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
}

QString ibgeFromBase(const QString &base6)
{
    // Weights 1,2,1,2,1,2; the digits of each product are added.
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        const int p = base6.at(i).digitValue() * (i % 2 == 0 ? 1 : 2);
        // Adds the tens and units of the product, so 6 times 2 counts as 1 + 2 = 3.
        sum += p / 10 + p % 10;
    }
    // For 431637 the parts 4, 6, 1, 3, 3 and 5 add up to 22, so the digit is 8. The outer
    // remainder turns 10 into 0 when the sum is a multiple of ten.
    return base6 + QString::number((10 - sum % 10) % 10);
}

// All draws come from one stream, so inserting or reordering one changes the codes and numbers
// drawn after it. The writers must take these identities from the result, not draw their own, or
// the tables would disagree.
Municipality makeMunicipality(int year, Rng &rng)
{
    Municipality m;
    m.year = year;
    m.city = QStringLiteral("ARROIO DOS IPÊS");
    m.cityPlain = RemoveAcentos(m.city);
    m.ibgeCode = ibgeFromBase(QStringLiteral("43") + rng.digits(4));
    m.executiveCnpj = cnpjDigits(rng);
    m.chamberCnpj = cnpjDigits(rng);
    m.pensionCnpj = cnpjDigits(rng);
    m.address = QStringLiteral("PRAÇA DA MATRIZ, %1 - CENTRO").arg(rng.between(1, 400));
    return m;
}

// The unnamed parameters are unused but keep the signature that the Writer pointer in fill
// requires.
void writeVersion(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    insert(tx, QStringLiteral("INSERT INTO VERSAO (NROSCRIPT) VALUES (?)"), {SchemaVersion});
}

// Writes the row that fill looks for, so once it is committed a second run on the same database is
// refused. The year is stored as text in MEXER, and the CNPJ is the one writeEntities gives to the
// executive.
void writeClient(fb::Transaction &tx, const Municipality &m, int, Rng &rng)
{
    insert(tx,
           QStringLiteral("INSERT INTO CADCLI (CGC, CLNT1, CID, ENDERE, EST, MEXER, HABITANTES, EMPRESA, SEMXML, "
                          "CICLO_PPA, CONTROLE_RESERVA, PCASP, CIDADE_IBGE, BLOQBANCO) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {m.executiveCnpj, QStringLiteral("PREFEITURA MUNICIPAL DE ") + m.city, m.city, m.address,
            QStringLiteral("RS"), QString::number(m.year), rng.between(6000, 40000), int(Executive),
            QStringLiteral("N"), ppaCycleStart(m.year), QStringLiteral("N"), QStringLiteral("S"), m.ibgeCode,
            QStringLiteral("N")});
}

void writeSuiteParameters(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    // Revenue detail and payment-discount control as most clients run them.
    Inserter ins(tx, QStringLiteral("INSERT INTO CONFIG_VURM (MODULO, PARAMETRO, VALOR) VALUES (?, ?, ?)"));
    ins.row({QStringLiteral("CONTAS"), QStringLiteral("RECEITA_DETALHE"), QStringLiteral("S")});
    ins.row({QStringLiteral("CONTAS"), QStringLiteral("CTA_PAG_DESCO"), QStringLiteral("S")});
}

void writeEntities(fb::Transaction &tx, const Municipality &m, int, Rng &rng)
{
    struct Entity { int code; int kind; QString name; QString cnpj; QString address; };
    const std::array entities{
        Entity{Executive, 1, QStringLiteral("PREFEITURA MUNICIPAL DE ") + m.city, m.executiveCnpj, m.address},
        Entity{Chamber, 2, QStringLiteral("CÂMARA MUNICIPAL DE VEREADORES DE ") + m.city, m.chamberCnpj,
               QStringLiteral("RUA JÚLIO DE CASTILHOS, %1 - CENTRO").arg(rng.between(1, 400))},
        Entity{PensionScheme, 8, QStringLiteral("INSTITUTO DE PREVIDÊNCIA DE ") + m.city, m.pensionCnpj,
               QStringLiteral("AVENIDA BRASIL, %1 - CENTRO").arg(rng.between(1, 900))},
    };
    // Drawn once outside the loop so that the three entities carry the same CODMUNTCE.
    const int courtCityCode = rng.between(100, 999);
    Inserter ins(tx, QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CGC, ENDERECO, MNOME, INCORPORADO, "
                                    "CODAUDESP, CODMUNTCE, CRC_CONT, NOME_CONT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Entity &e : entities) {
        // The entity code is bound twice, to EMPRESA and to CODAUDESP. Name comes before kind
        // here, the reverse of the struct's field order.
        ins.row({e.code, e.name, e.kind, e.cnpj, e.address, QStringLiteral("T"), QStringLiteral("N"), e.code,
                courtCityCode, crc(rng), personName(rng)});
    }
}

void writeEntityGroups(fb::Transaction &tx, const Municipality &, int, Rng &)
{
    insert(tx, QStringLiteral("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (?, ?)"),
           {ConsolidatedGroup, QStringLiteral("CONSOLIDADO")});
    Inserter members(tx, QStringLiteral("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (?, ?)"));
    // These are the codes writeEntities stores in TABEMPRESA; an entity added there joins the
    // consolidated group only if it is listed here too.
    for (int member : {int(Executive), int(Chamber), int(PensionScheme)}) members.row({ConsolidatedGroup, member});
}

// Numbers suppliers from 1 without gaps, mixing companies and persons. The municipality's own city
// fills three of the eight entries in cities, so about three in eight suppliers are local.
void writeSuppliers(fb::Transaction &tx, const Municipality &m, int size, Rng &rng)
{
    const std::array cities{
        City{m.city, QStringLiteral("99"), QStringLiteral("54")},
        City{m.city, QStringLiteral("99"), QStringLiteral("54")},
        City{m.city, QStringLiteral("99"), QStringLiteral("54")},
        City{QStringLiteral("PORTO ALEGRE"), QStringLiteral("90"), QStringLiteral("51")},
        City{QStringLiteral("CAXIAS DO SUL"), QStringLiteral("95"), QStringLiteral("54")},
        City{QStringLiteral("PASSO FUNDO"), QStringLiteral("99"), QStringLiteral("54")},
        City{QStringLiteral("SANTA MARIA"), QStringLiteral("97"), QStringLiteral("55")},
        City{QStringLiteral("PELOTAS"), QStringLiteral("96"), QStringLiteral("53")},
    };
    Inserter ins(tx, QStringLiteral(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP, INEST, INSCIM, ENDER, BAIRRO, CEPCI, UF, CEP, TELEF, FAX, "
        "CONTATO, EMAIL, CARGO, CRCINSC, AUDESP_NUMERO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    // A size of zero or less counts as 1, so there are at least 25 suppliers; size 4 gives 100.
    const int count = 25 * std::max(1, size);
    QSet<QString> documents;
    int persons = 0;
    for (int codif = 1; codif <= count; ++codif) {
        const bool company = rng.chance(60);
        QString document;
        // Repeats until the document is new in this run. Only the number is drawn again; the
        // choice between company and person stands.
        do {
            document = company ? cnpjDigits(rng) : cpfFromBase(rng.digits(9));
        } while (documents.contains(document));
        documents.insert(document);

        const City &city = rng.pick(cities);
        const QString address = rng.pick(Streets) + QStringLiteral(", %1").arg(rng.between(1, 3000));
        const QString cep = city.cepPrefix + rng.digits(3) + QLatin1Char('-') + rng.digits(3);
        // Whatever the branches below leave unset stays a null QVariant and is stored as NULL,
        // such as the registrations of a person or the position of a company.
        QVariant name, stateReg, cityReg, fax, contact, email, position, crcNumber;
        if (company) {
            const QString owner = rng.pick(Surnames);
            name = rng.pick(CompanyKinds) + QLatin1Char(' ') + owner
                   + (rng.chance(25) ? QStringLiteral(" & ") + rng.pick(Surnames) : QString()) + QLatin1Char(' ')
                   + rng.pick(CompanySuffixes);
            stateReg = rng.digits(3) + QLatin1Char('/') + rng.digits(7);
            cityReg = rng.digits(6);
            if (rng.chance(20)) fax = phone(rng, city.areaCode);
            contact = personName(rng);
            email = QStringLiteral("contato%1@empresa-demo.com.br").arg(codif);
        } else {
            name = personName(rng);
            // persons counts the persons written before this one, so it serves as the index into
            // Positions; later persons get no position.
            if (persons < int(Positions.size())) {
                position = Positions[std::size_t(persons)];
                // Index 1 is CONTADOR, the only position that gets a CRC number, so this test
                // depends on the order of Positions.
                if (persons == 1) crcNumber = crc(rng);
            }
            ++persons;
        }
        // AUDESP_NUMERO takes the same document as INSMF without its mask.
        QString digitsOnly = document;
        digitsOnly.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        // CEPCI receives the city name; the postal code goes to CEP.
        ins.row({codif, name, document, company ? QStringLiteral("01") : QStringLiteral("02"), stateReg, cityReg,
                address, rng.pick(Districts), city.name, QStringLiteral("RS"), cep, phone(rng, city.areaCode), fax,
                contact, email, position, crcNumber, digitsOnly});
    }
}

void writeModuleParameters(fb::Transaction &tx, const Municipality &m, int, Rng &)
{
    // The row the program itself creates at its first start.
    insert(tx,
           QStringLiteral("INSERT INTO Lumadex_PARAM (SIAPC, CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, LICANO, MUNICIPIO, "
                          "CONTRATO_PAD) VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("S"), QStringLiteral("000"),
            QString::number(m.year), m.cityPlain, QStringLiteral("C")});
}

// Does not commit or roll back. An exception from the check or from a writer passes to the caller,
// who owns the transaction and decides its fate.
void fill(fb::Transaction &tx, const Options &options)
{
    {
        // The inner block ends the statement's life before the first writer runs.
        fb::Statement st(tx);
        st.prepare(QStringLiteral("SELECT COUNT(*) FROM CADCLI"));
        st.execute();
        if (st.fetch() && st.asInt64(0) > 0)
            throw std::runtime_error(
                QStringLiteral("A base de dados já tem um cliente (CADCLI): use uma base recém-criada.").toStdString());
    }
    // The identity has its own stream, so changes to the writers leave it untouched.
    Rng municipalityRng(BaseSeed, "MUNICIPIO");
    const Municipality m = makeMunicipality(options.year, municipalityRng);

    using Writer = void (*)(fb::Transaction &, const Municipality &, int, Rng &);
    // The text is the stream name, not a target: some writers fill several tables under one name.
    // Renaming an entry changes that writer's rows, and two entries with the same name would draw
    // the same sequence. Reordering changes only the order of the inserts, not the drawn values.
    const std::pair<std::string_view, Writer> writers[] = {
        {"VERSAO", writeVersion},           {"CADCLI", writeClient},
        {"CONFIG_VURM", writeSuiteParameters}, {"TABEMPRESA", writeEntities},
        {"TABEMPGRUPO", writeEntityGroups}, {"DESFOR", writeSuppliers},
        {"Lumadex_PARAM", writeModuleParameters},
        {"TABUNIDADE", writeBudgetUnits},   {"DESDIS", writeExpenseAllocations},
        {"DESCON", writeBankAccounts},      {"CADLIC", writeProcurements},
        {"CONTRATOS", writeContracts},      {"CADCONV", writeAgreements},
        {"DESPES", writeCommitments},       {"DESLIQ", writeLiquidations},
        {"RATEIO_PAGAMENTO", writePayments},
    };
    for (const auto &[table, write] : writers) {
        // Made anew for each writer, so the number of draws one makes has no effect on the next.
        Rng rng(BaseSeed, table);
        write(tx, m, options.size, rng);
    }
}

} // namespace demo
