#pragma once
// Demo budget execution: the budget units and expense allocations of the demo entities, their
// bank accounts, procurements, contracts and agreements, and one month (January of the
// exercise) of commitments, liquidations and payments, with payables of the year before.
// The volume of the month follows the size knob: 250 commitments, 375 liquidations and 500
// payment shares for each unit of size.

#include "demo_generator.h"

namespace demo {

struct BudgetVolume {
    int commitments = 0;
    int liquidations = 0;
    int paymentShares = 0;
};

BudgetVolume budgetVolume(int size);

void writeBudgetUnits(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);        // TABUNIDADE
void writeExpenseAllocations(fb::Transaction &tx, const Municipality &m, int size, Rng &rng); // VINCODIGO, DESDIS
void writeBankAccounts(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);       // DESCON
void writeProcurements(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);       // CADLIC, CADLICITACAO, CADLIC_COMPARTILHADA
void writeContracts(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);          // CONTRATOS
void writeAgreements(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);         // CADCONV, CADCONV_DETALHE
void writeCommitments(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);        // DESPES
void writeLiquidations(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);       // DESLIQ, NOTA
void writePayments(fb::Transaction &tx, const Municipality &m, int size, Rng &rng);           // DESSUB, RATEIO_PAGAMENTO

} // namespace demo
