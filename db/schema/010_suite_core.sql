/* Core tables of the accounting suite that the module reads: schema version, client record,
   suite parameters, entities and entity groups, coat of arms, suppliers and persons, and the
   procedure that sets the session's client context.
   Only the columns the module uses are kept here. */

CREATE TABLE VERSAO (
    NROSCRIPT            INTEGER NOT NULL
);

/* The client record: one row, the municipality whose database this is. */
CREATE TABLE CADCLI (
    CGC                  VARCHAR(18) NOT NULL,
    CLNT1                VARCHAR(80),
    CID                  VARCHAR(30),
    ENDERE               VARCHAR(200),
    EST                  VARCHAR(2),
    MEXER                VARCHAR(4),
    HABITANTES           INTEGER,
    EMPRESA              INTEGER,
    SEMXML               VARCHAR(1),
    CICLO_PPA            INTEGER,
    CONTROLE_RESERVA     VARCHAR(1),
    PCASP                VARCHAR(1),
    CIDADE_IBGE          VARCHAR(7),
    TRAVA                DATE,
    TRAVADIARIO          DATE,
    BLOQBANCO            VARCHAR(1),
    BLOQNOME             VARCHAR(50),
    BLOQMSG              VARCHAR(500),
    CONSTRAINT PK_CADCLI PRIMARY KEY (CGC)
);

/* Suite-wide parameters, one value per module and parameter name. */
CREATE TABLE CONFIG_VURM (
    MODULO               VARCHAR(30) NOT NULL,
    PARAMETRO            VARCHAR(60) NOT NULL,
    VALOR                VARCHAR(500),
    CONSTRAINT PK_CONFIG_VURM PRIMARY KEY (MODULO, PARAMETRO)
);

/* Accounting entities. TIPO 1 executive, 2 municipal chamber, 8 own pension scheme (others
   exist). TRAVA and TRAVADIARIO are the entity's posting and journal lock dates. */
CREATE TABLE TABEMPRESA (
    EMPRESA              INTEGER NOT NULL,
    NOME                 VARCHAR(80) NOT NULL,
    TIPO                 INTEGER,
    CGC                  VARCHAR(18),
    ENDERECO             VARCHAR(200),
    MNOME                VARCHAR(1),
    TRAVA                DATE,
    TRAVADIARIO          DATE,
    INCORPORADO          VARCHAR(1),
    CODAUDESP            INTEGER,
    CODMUNTCE            INTEGER,
    TIPO_TCE4            VARCHAR(4),
    CRC_CONT             VARCHAR(15),
    NOME_CONT            VARCHAR(50),
    CONSTRAINT PK_TABEMPRESA PRIMARY KEY (EMPRESA)
);

CREATE TABLE TABEMPGRUPO (
    GRUPO                INTEGER NOT NULL,
    DESCRICAO            VARCHAR(80),
    CONSTRAINT PK_TABEMPGRUPO PRIMARY KEY (GRUPO)
);

/* Members of the entity groups. */
CREATE TABLE TABEMPREL (
    GRUPO                INTEGER NOT NULL,
    EMPRESA              INTEGER NOT NULL,
    CONSTRAINT PK_TABEMPREL PRIMARY KEY (GRUPO, EMPRESA)
);

/* The coat of arms printed on report headers, shown when MOSTRA is 'S'. */
CREATE TABLE LOGO (
    LOGO                 BLOB SUB_TYPE BINARY,
    MOSTRA               CHAR(1)
);

/* Suppliers and persons. INSMF holds the CPF or CNPJ with its mask. CODTIP '01' is a legal
   entity, '02' a natural person. */
CREATE TABLE DESFOR (
    CODIF                INTEGER NOT NULL,
    NOME                 VARCHAR(80),
    INSMF                VARCHAR(18),
    CODTIP               VARCHAR(2),
    INEST                VARCHAR(20),
    INSCIM               VARCHAR(20),
    ENDER                VARCHAR(80),
    BAIRRO               VARCHAR(40),
    CEPCI                VARCHAR(40),
    UF                   VARCHAR(2),
    CEP                  VARCHAR(9),
    TELEF                VARCHAR(15),
    FAX                  VARCHAR(15),
    CONTATO              VARCHAR(40),
    EMAIL                VARCHAR(80),
    CARGO                VARCHAR(40),
    CRCINSC              VARCHAR(15),
    AUDESP_NUMERO        VARCHAR(20),
    CONSTRAINT PK_DESFOR PRIMARY KEY (CODIF)
);

CREATE INDEX IDX_DESFOR_NOME ON DESFOR (NOME);
CREATE INDEX IDX_DESFOR_INSMF ON DESFOR (INSMF);

/* Sets a variable of the session's context (the suite keeps the chosen client database in
   '_DB'), readable with RDB$GET_CONTEXT('USER_SESSION', name). */
SET TERM ^ ;

CREATE PROCEDURE SET_CONTEXTO (
    NOME                 VARCHAR(80),
    VALOR                VARCHAR(255)
)
AS
BEGIN
    RDB$SET_CONTEXT('USER_SESSION', :NOME, :VALOR);
END^

SET TERM ; ^
