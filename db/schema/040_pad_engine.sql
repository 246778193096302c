/* Tables of the accounting suite that the PAD export reads before and around its files: the
   journal in the court's chart of accounts, the chart itself, resource links, invoices of the
   liquidations, and the columns of the commitment and deduction registers that the checks read.
   Only the columns the module uses are kept here. */

/* The court's chart of accounts. TIPO 'S' synthetic, 'A' analytic. */
CREATE TABLE CONPLA_TCE (
    BALCO                VARCHAR(20) NOT NULL,
    TIPO                 CHAR(1),
    CONSTRAINT PK_CONPLA_TCE PRIMARY KEY (BALCO)
);

/* Journal lines in the court's chart. UG is the entity; IE the entry kind (up to 1 opening,
   2 to 30 movements, 31 to 34 closing); SEQ_SAGRES the accounting sequence number. */
CREATE TABLE CONDIA_TCE (
    UG                   INTEGER NOT NULL,
    BALCO                VARCHAR(20) NOT NULL,
    DATAE                DATE NOT NULL,
    IE                   INTEGER,
    EVENTO               VARCHAR(10),
    CHAVE                VARCHAR(30),
    SEQ_SAGRES           INTEGER,
    DEBIT                NUMERIC(15,2),
    CREDI                NUMERIC(15,2)
);

CREATE INDEX IDX_CONDIA_TCE_UG_DATAE ON CONDIA_TCE (UG, DATAE);

/* Resource links of the budget records. */
CREATE TABLE VINCODIGO (
    VINGRUPO             INTEGER NOT NULL,
    VINCODIGO            INTEGER NOT NULL,
    CONSTRAINT PK_VINCODIGO PRIMARY KEY (VINGRUPO, VINCODIGO)
);

/* Columns of the commitments, their budget records and the revenue deductions that the export's
   checks and repairs read. REFORCO 'S' marks a reinforcement of an earlier commitment; VINGRUPO
   and VINCODIGO the budget record's resource link; COD_TCE the court code of a deduction ('9'
   followed by its revenue code CODRE). */
ALTER TABLE DESDIS
    ADD VINGRUPO         INTEGER,
    ADD VINCODIGO        INTEGER;

ALTER TABLE DESPES
    ADD NEMPG            INTEGER,
    ADD CODIF            INTEGER,
    ADD DATAE            DATE,
    ADD VADEM            NUMERIC(15,2),
    ADD REFORCO          CHAR(1);

ALTER TABLE RECORC_DEDUCOES
    ADD CODRE            VARCHAR(30),
    ADD COD_TCE          VARCHAR(31);

/* Invoices of the liquidations; the court accepts one per liquidation. */
CREATE TABLE NOTA (
    PKEMP                INTEGER NOT NULL,
    NUMSUB               INTEGER NOT NULL,
    NOTA                 VARCHAR(20),
    SERIE                VARCHAR(5)
);

CREATE INDEX IDX_NOTA_LIQUIDACAO ON NOTA (PKEMP, NUMSUB);
