#pragma once
// Puts the PAD windows behind their navigation items: the export window (SIAPC "Gerar
// Arquivos"), the parameters form (CONFIGURAÇÃO "Parâmetros") and the registration form
// (CADASTRO "Arq. Suplementares"). The program body calls it before the main window exists.

void RegistraJanelasPAD();
