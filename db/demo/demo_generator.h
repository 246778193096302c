#pragma once
// Demo municipality: fills a database made by lumadex_mkdb with a small, believable client so
// the program can be run and measured without a real installation. Every table has its own
// generator, fed by its own random stream derived from a fixed seed, so the same size and year
// always give the same rows, and a generator added later never shifts what the others write.

#include <QString>
#include <cstdint>
#include <random>
#include <string_view>

namespace fb { class Transaction; }

namespace demo {

struct Options {
    int year = 2024;
    int size = 1; // scale of the volume tables (suppliers now)
};

// Random stream of one table. The mapping from the engine's output to a range is our own, so
// the rows do not depend on the standard library's distributions.
class Rng {
public:
    Rng(std::uint64_t seed, std::string_view stream);
    int below(int n); // 0 .. n-1
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    QString digits(int count);
    template <class List> const auto &pick(const List &list) { return list[std::size_t(below(int(std::size(list))))]; }

private:
    std::mt19937_64 engine_;
};

// What the generators share: the exercise and the municipality's identity.
struct Municipality {
    int year = 0;
    QString city;         // as the client record keeps it (capitals, accented)
    QString cityPlain;    // capitals without accents (module parameter MUNICIPIO)
    QString ibgeCode;
    QString executiveCnpj; // masked; also the client record's CGC
    QString chamberCnpj;
    QString pensionCnpj;
    QString address;
};

// Entity codes of the demo.
enum : int { Executive = 1, Chamber = 2, PensionScheme = 3 };
constexpr int ConsolidatedGroup = 1;
constexpr int SchemaVersion = 16410;

// Check digits and masks of Brazilian documents. base holds the digits without check digits.
QString cnpjFromBase(const QString &base12); // dd.ddd.ddd/dddd-dd
QString cpfFromBase(const QString &base9);   // ddd.ddd.ddd-dd
QString ibgeFromBase(const QString &base6);  // seven digits

Municipality makeMunicipality(int year, Rng &rng);

void writeVersion(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);
void writeClient(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);
void writeSuiteParameters(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);
void writeEntities(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);
void writeEntityGroups(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);
void writeSuppliers(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);
void writeModuleParameters(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);

// Runs every generator in one transaction; nothing is kept when one fails. Refuses a database
// that already holds a client record.
void fill(fb::Transaction &tx, const Options &options);

} // namespace demo
