/*
 * Holds the table of run items, built on first use and then shared by the whole process. An item's
 * index is its place in the table, and both public functions reach it through the same range
 * check. runItem hands out a reference into the table, so a writer swapped by setItemWriter shows
 * through references taken earlier.
 */
#include "pad/paditems.h"

#include "pad/writers/budgetwriters.h"

#include <array>
#include <stdexcept>

namespace pad {

namespace {

std::array<RunItem, kItemCount> &items()
{
    static std::array<RunItem, kItemCount> table = [] {
        struct Row { const char *name; QStringList files; bool notForChamber; bool decemberOnly; };
        // Row order fixes each item's index, and the two flags are notForChamber, then
        // decemberOnly. BVER_ENC, item 7, is the only December item. A surplus row does not
        // compile, but a missing one would leave a last item without name or files.
        const Row rows[kItemCount] = {
            {"EMPENHO", {QStringLiteral("EMPENHO.txt")}, false, false},
            {"LIQUIDAC", {QStringLiteral("LIQUIDAC.txt")}, false, false},
            {"PAGAMENT", {QStringLiteral("PAGAMENT.txt")}, false, false},
            {"BAL_REC", {QStringLiteral("BAL_REC.txt")}, true, false},
            {"RECEITA", {QStringLiteral("RECEITA.txt")}, true, false},
            {"BAL_DESP", {QStringLiteral("BAL_DESP.txt")}, false, false},
            {"BAL_VER", {QStringLiteral("BAL_VER.txt")}, false, false},
            {"BVER_ENC", {QStringLiteral("BVER_ENC.txt")}, false, true},
            {"RD_EXTRA", {QStringLiteral("RD_EXTRA.txt")}, false, false},
            {"DECRETO", {QStringLiteral("DECRETO.txt")}, false, false},
            {"ORGAO", {QStringLiteral("ORGAO.TXT")}, false, false},
            {"UNIORCAM", {QStringLiteral("UNIORCAM.TXT")}, false, false},
            {"FUNCAO", {QStringLiteral("FUNCAO.TXT")}, false, false},
            {"SUBFUNC", {QStringLiteral("SUBFUNC.TXT")}, false, false},
            {"PROGRAMA", {QStringLiteral("PROGRAMA.TXT")}, false, false},
            {"PROJATIV", {QStringLiteral("PROJATIV.TXT")}, false, false},
            {"RUBRICA", {QStringLiteral("RUBRICA.txt")}, false, false},
            {"RECURSO", {QStringLiteral("RECURSO.txt")}, false, false},
            {"CREDOR", {QStringLiteral("CREDOR.TXT")}, false, false},
            {"CTA_DISP", {QStringLiteral("CTA_DISP.txt")}, false, false},
            {"CTA_OPER", {QStringLiteral("CTA_OPER.txt")}, true, false},
            {"BREC_ANT", {QStringLiteral("BREC_ANT.TXT")}, true, false},
            {"REC_ANT", {QStringLiteral("REC_ANT.txt")}, true, false},
            {"BRUB_ANT", {QStringLiteral("BRUB_ANT.txt")}, false, false},
            {"BVER_ANT", {QStringLiteral("BVER_ANT.txt")}, false, false},
            {"BVMOVANT", {QStringLiteral("BVMOVANT.TXT")}, false, false},
            {"TCE_4111",
             {QStringLiteral("TCE_4111.txt"), QStringLiteral("CADASTRO.txt"), QStringLiteral("LEIAME.txt")},
             false, false},
        };
        std::array<RunItem, kItemCount> t;
        for (int i = 0; i < kItemCount; ++i) {
            t[std::size_t(i)].index = i;
            t[std::size_t(i)].name = QString::fromLatin1(rows[i].name);
            t[std::size_t(i)].files = rows[i].files;
            t[std::size_t(i)].notForChamber = rows[i].notForChamber;
            t[std::size_t(i)].decemberOnly = rows[i].decemberOnly;
        }
        // These indices follow the row order above and must change with it. The other items keep
        // an empty function, which throws std::bad_function_call when called, so test the writer
        // first.
        t[0].writer = EMPENHO;
        t[1].writer = LIQUIDAC;
        t[2].writer = PAGAMENT;
        return t;
    }();
    return table;
}

RunItem &item(int index)
{
    // Checked before the cast, which would turn -1 into a huge index that operator[] does not
    // catch.
    if (index < 0 || index >= kItemCount)
        throw std::out_of_range("PAD run item index out of range");
    return items()[std::size_t(index)];
}

} // namespace

const RunItem &runItem(int index)
{
    return item(index);
}

ItemWriter setItemWriter(int index, ItemWriter writer)
{
    // A bad index throws here, before anything has changed. The moved-from writer is in an
    // unspecified state until the next line replaces it; a caller can pass the returned one back
    // to restore it.
    ItemWriter previous = std::move(item(index).writer);
    item(index).writer = std::move(writer);
    return previous;
}

} // namespace pad
