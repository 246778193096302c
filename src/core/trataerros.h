#pragma once
// Where the suite's configuration file is read from, its [VURM] settings, and the directory codes
// ("D", "B", "DA", "TB", ...) that turn those settings into folders and database locations.
//
// Path texts are kept exactly as computed (the server's separator rules, "\" where the
// workstation's folders are meant): they are locations as the server or the user sees them.
// Only where a folder must exist does the text reach the file system, through nativePath().

#include <QString>

#include <functional>

// The folder, with its trailing separator, from which the configuration file FileName is read:
// the executable's folder, or on terminal servers (TERMINAL_SERVICES=S) the user's own copy,
// made once from the executable folder's file and never refreshed.
QString DiretorioConfiguracao(const QString &FileName);
// The folder or database location of a directory code (case-insensitive). May create folders;
// throws txt::FileError "Não é possível criar o diretório: <path>" when it cannot, and
// ConversionError when the year or a code's numeric suffix is not an integer.
QString RetornaDiretorio(const QString &Code);
// The value of an environment variable; empty when it does not exist.
QString LeVariavelAmbiente(const QString &Name);

// The [VURM] keys with their defaults applied. Ano and DLL always come from the file in the
// executable's folder: the per-user copy is never refreshed, and a year read from it would name
// last year's database while the folders follow the new year.
struct VurmSettings {
    QString ano;
    QString dll;
    QString servidor;
    QString servidorFotos;
    QString servidorTabdef;
    QString soServidor;
    QString caminhoBaseDados;
    QString caminhoBaseFotos;
    QString diretorioServidor;
    QString caminhoBaseDadosTabdef;
    QString diretorioServidorTabdef;
    QString diretorioServidorFotos;
    QString terminalServices;
};

VurmSettings LeConfiguracaoVurm();

// A key of the [Lumadex] section of VURM.INI in the executable's folder; the default when it is
// missing or blank.
QString LeConfiguracaoLumadex(const QString &chave, const QString &padrao);

// What a directory code resolves to: the location text, and the folder that must exist before
// it is used (empty when none), created with all missing levels or only its last one.
struct DirectoryCode {
    QString path;
    QString folderToCreate;
    bool allLevels = false;
};

// The code tables on given settings; no file is touched.
DirectoryCode ResolveDirectoryCode(const VurmSettings &settings, const QString &code);

// ROOT(x): x cut just after its first "VURM_8" (any case), that part written in upper case.
QString VurmRoot(const QString &path);

// ---- hooks of the application and of tests ----------------------------------------------------

// Called by every DiretorioConfiguracao: installs the application's exception handler. The
// application sets it at start-up; until then it does nothing.
void setExceptionHandlerInstaller(std::function<void()> installer);

// The executable's folder, with its trailing native separator. Tests point it at a folder of
// their own (an empty text goes back to the real one).
QString executableFolder();
void setExecutableFolder(const QString &folder);

// The user's application-data folder: APPDATA when it is set, else the user's configuration
// folder of this system (XDG). Without a trailing separator; empty when neither is known.
QString userDataFolder();
