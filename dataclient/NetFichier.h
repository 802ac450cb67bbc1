// Files of a network base and the formats they are laid out in.
//
// A file (TNetFichier) is one disk file of the base, named after the base
// with an extension of its own (".CIV"...), holding the data objects attached
// to it. Each read, write or verification pass binds the file's stream (the
// disk file, or one size-prefixed item of another formatter: the whole-base
// stream) and lays it out with a formatter whose class is chosen from the
// registry (TGestionnaireListeClasses):
//
//   class                       reads a file when         writes a file when
//   ClasseNetOldXiFormatter     first 16 bits 0xFFFF      it is not the control file
//   ClasseNetDatabaseFormatter  first 16 bits 0x0D0B      its extension is ".RYN"
//   (product control format)    extension ".SMP"          it is the control file
//
// The first registered class that accepts wins; the product's control-file
// format is registered by the timetable layer. Old format: the file's first
// data object alone, no header. Base file format: a 276-byte header (0B 0D
// 01 00, the 272-byte version record), the parameters of a parameter file,
// DATA blocks ("DATA", object name, class name, content) then CMD blocks
// (modification commands, run in place once read).
//
// Writing to disk goes to "<name>.tmp", renamed over the old file only when
// the whole pass succeeded and every byte of it reached the disk
// (ReplacementFileStream): a failed pass, or a write the system refuses
// (full disk, I/O error), leaves the previous file and is reported.
#pragma once

#include "dataclient/NetDonnee.h"
#include "messaging/OrdreReseau.h"
#include "runtime/Stream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TNetBase;
class TNetFichier;

// ---------------------------------------------------------------------------
// Formatters of a pass

class TNetFormatter : public TBinaryFormatter {
    QZ_CLASSE(TNetFormatter)
    // Works on the stream of the file's current binding (which must exist).
    explicit TNetFormatter(TNetFichier& fichier);

    TNetFichier& Fichier() const { return *fichier_; }

    virtual TErreurPossedee LireEnteteFichier() { return nullptr; }
    virtual bool TesterDonnee() { return false; }
    virtual TErreurPossedee LireDonnee(TCustomNetDonnee*& donnee)
    {
        donnee = nullptr;
        return nullptr;
    }
    virtual bool TesterCommande() { return false; }
    // The command read (owned by the caller).
    virtual TErreurPossedee LireCommande(std::unique_ptr<TOrdreReseau>& commande)
    {
        commande.reset();
        return nullptr;
    }
    virtual TErreurPossedee EcrireEnteteFichier() { return nullptr; }
    virtual TErreurPossedee EcrireDonnee(TCustomNetDonnee&) { return nullptr; }
    virtual TErreurPossedee EcrireCommande(TOrdreReseau&) { return nullptr; }

private:
    TNetFichier* fichier_;
};

// A formatter class: its two class-level tests and its maker.
struct TClasseNetFormatter {
    const char* Nom;
    bool (*AccepteFichier)(uint16_t entete, const std::string& extension);
    bool (*AccepteEcriture)(TNetFichier& fichier);
    std::unique_ptr<TNetFormatter> (*Creer)(TNetFichier& fichier);
};

// The registered formatter classes, in registration order.
class TGestionnaireListeClasses {
public:
    // A class already registered keeps its place.
    static void Enregistrer(const TClasseNetFormatter* classe);
    static int32_t Nombre();
    // nullptr when i is out of range.
    static const TClasseNetFormatter* Classe(int32_t i);
    // Empties the registry (end of program, tests).
    static void Vider();
};

// The first 16 bits of the file's bound stream (0 when it holds fewer than 2
// bytes; the position is kept) and its extension choose the reading class.
const TClasseNetFormatter* ChoisirClasseLecture(TNetFichier& fichier);
const TClasseNetFormatter* ChoisirClasseEcriture(TNetFichier& fichier);

extern const TClasseNetFormatter ClasseNetOldXiFormatter;
extern const TClasseNetFormatter ClasseNetDatabaseFormatter;

// Size of the base file header and its magic.
constexpr int32_t TailleEnteteFichierBase = 276;
constexpr uint16_t MagicFichierBase = 0x0D0B;

// ---------------------------------------------------------------------------
// Files

struct TypeEventsNetFichier {
    TypeEventId AvantLireFichier = 0, ApresLireFichier = 0, AvantEcrireFichier = 0, ApresEcrireFichier = 0,
                AvantVerifierFichier = 0, ApresVerifierFichier = 0;
};
const TypeEventsNetFichier& EventsNetFichier();

class TNetFichier : public TObjetEvent {
    QZ_CLASSE(TNetFichier)
    TNetFichier(TNetBase* base, std::string extension);
    ~TNetFichier() override;

    const std::string& Extension() const { return extension_; }
    // The extension, also put on the file name.
    void DefinirExtension(const std::string& extension);
    const std::string& NomFichier() const { return nom_; }
    // An empty name changes nothing; with prendreExtension a name that has
    // an extension gives the file that extension. The name then takes the
    // file's extension.
    virtual void DefinirNomFichier(const std::string& nom, bool prendreExtension);
    TNetBase* Base() const { return base_; }

    // Data objects in the order they were attached. AjouterDonnee returns the
    // position from 1, or 0 when an object of that name (case ignored) is
    // already there.
    int32_t AjouterDonnee(TCustomNetDonnee* d);
    void RetirerDonnee(TCustomNetDonnee* d);
    int32_t NombreDonnees() const { return static_cast<int32_t>(donnees_.size()); }
    TCustomNetDonnee* Donnee(int32_t i) const;
    const std::vector<TCustomNetDonnee*>& Donnees() const { return donnees_; }

    // Partial sending on every data object of the file.
    void ActiverEnvoiPartiel();
    void DesactiverEnvoiPartiel();

    bool Existe() const;
    // True when the disk file is gone (or was never there).
    bool Supprimer();
    // Binds the disk file (mode 1: read and write, otherwise read only);
    // already open: nothing. Errors: "Le fichier %s n'existe pas",
    // "Impossible d'ouvrir le fichier %s".
    TErreurPossedee Ouvrir(int32_t mode, bool reessayer);
    void Fermer();
    bool FichierOuvert() const { return flux_ != nullptr; }
    // The stream of the current binding (nullptr when closed).
    Stream* Flux() const { return flux_; }
    int64_t Taille();
    // Copies the whole content of the file into the formatter.
    void EcrireContenu(IFormatter& f);

    // The passes (see the header comment). With a formatter the file is one
    // size-prefixed item of it; a size-0 item is skipped.
    TErreurPossedee Lire(IFormatter* source, bool signaler);
    TErreurPossedee Ecrire(IFormatter* destination);
    TErreurPossedee Verifier(IFormatter* source);

    // The pass over one image held in memory (the stream paths of Lire and
    // Ecrire go through them): the image is bound and laid out by the chosen
    // formatter class. A file class with a format of its own may override
    // them instead of registering a formatter class.
    virtual TErreurPossedee LireImage(Stream& image);
    virtual TErreurPossedee EcrireImage(MemoryStream& image);

protected:
    virtual TErreurPossedee TraiterAvantLire();
    virtual TErreurPossedee TraiterApresLire();
    virtual TErreurPossedee TraiterAvantEcrire();
    virtual TErreurPossedee TraiterApresEcrire();
    virtual TErreurPossedee TraiterAvantVerifier();
    virtual TErreurPossedee TraiterApresVerifier();

private:
    struct Liaison {
        std::unique_ptr<Stream> possede;
        Stream* flux = nullptr;
    };
    void lier(Liaison l);
    Liaison delier();
    TErreurPossedee lireDonnees(TNetFormatter& f);
    TErreurPossedee lireCommandes(TNetFormatter& f);
    TErreurPossedee ecrireDonnees(TNetFormatter& f);
    TErreurPossedee verifierDonnees(TNetFormatter& f);
    TErreurPossedee passeLecture(bool verification);
    TErreurPossedee ecrirePasse(MemoryStream* image);

    TNetBase* base_;
    std::string extension_;
    std::string nom_;
    std::vector<TCustomNetDonnee*> donnees_;
    std::unique_ptr<Stream> possede_;
    Stream* flux_ = nullptr;
};

// A file that also carries a block of parameters right after its header.
class TNetFichierParametres : public TNetFichier {
    QZ_CLASSE(TNetFichierParametres)
    TNetFichierParametres(TNetBase* base, std::string extension) : TNetFichier(base, std::move(extension)) {}

    bool AvecParametres() const { return avecParametres_; }
    void DefinirAvecParametres(bool b) { avecParametres_ = b; }
    // Nothing here: no parameters.
    virtual TErreurPossedee LireParametres(IFormatter&, int32_t /*limite*/) { return nullptr; }
    virtual TErreurPossedee EcrireParametres(IFormatter&, int32_t /*limite*/) { return nullptr; }
    // On the open file: read from its position / write from position 0.
    TErreurPossedee RelireParametres();
    TErreurPossedee ReecrireParametres();

private:
    bool avecParametres_ = true;
};

// The control object: file 0 of every base, with the switches the base, its
// tables and the application use.
class TNetControleBase : public TNetFichierParametres {
    QZ_CLASSE(TNetControleBase)
    explicit TNetControleBase(TNetBase* base, std::string extension = ".SMP", bool suspendre = false)
        : TNetFichierParametres(base, std::move(extension)), suspendues_(suspendre)
    {
    }

    int32_t NombreOperations() const { return operations_; }
    bool OperationEnCours() const { return operations_ > 0; }
    void DebuterOperation(bool, bool, int32_t) {}
    void TerminerOperation(int32_t) {}

    // Whether pushed modification orders are let through; the data client
    // holds them while false. The hook (installed by the application shell)
    // is called on each change: true releases the held orders in arrival
    // order, false starts holding them.
    bool OrdresModifActifs() const { return ordresActifs_; }
    void DefinirOrdresModifActifs(bool actifs);
    static std::function<void(bool)>& CrochetOrdresModif();

    // While set, local changes of the tables run no change procedures.
    bool NotificationsSuspendues() const { return suspendues_; }
    void SuspendreNotifications(bool s) { suspendues_ = s; }

    bool BaseFermee() const { return fermee_; }
    void DefinirBaseFermee(bool b) { fermee_ = b; }

private:
    int32_t operations_ = 0;
    bool suspendues_ = false;
    bool fermee_ = true;
    bool ordresActifs_ = true;
};

// Whether a base received from the data server has been read: while false,
// pushed modification orders are dropped.
bool& BaseLue();

// Module initialisation: the file event ids and the two formatter classes of
// this layer (old format first, then the base file format).
void InitialiserNetFichier();
